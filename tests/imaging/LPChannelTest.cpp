/*
 * Pins down how a raster of one byte per pixel allocates, copies, merges masks, squares and
 * reports emptiness, reading its public buffer and size fields directly. Each test builds its own
 * channels, so no state passes between tests. Create comes before bytes are written through
 * m_pData, which is null until then. The mask tables are turned into two one-row channels; one is
 * merged into the other in place and every column is compared with its expected byte.
 */
#include "imaging/LPChannel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A one-row channel holding the given bytes.
void MakeRow(CLPChannel& c, const std::vector<int>& bytes)
{
    // The assertion ends only this helper, which must return void for ASSERT_EQ to compile.
    ASSERT_EQ(0, c.Create((int)bytes.size(), 1));
    for (size_t i = 0; i < bytes.size(); ++i)
        c.m_pData[i] = (BYTE)bytes[i];
}

TEST(LPChannelCreate, SetsSizeAndAlignsDataInsideTheBlock)
{
    // 17x5 must give exactly 85 bytes, so rows carry no padding, and 0x0 must still succeed with a
    // non-null data pointer.
    const int sizes[][2] = {{1, 1}, {3, 2}, {17, 5}, {33, 31}, {0, 0}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        CLPChannel c;
        ASSERT_EQ(0, c.Create(s[0], s[1]));
        ASSERT_NE(nullptr, c.m_pData);
        // Data starts at the first multiple of 16 above the block address, so an aligned block at
        // 0x1000 gives 0x1010.
        uintptr_t block = (uintptr_t)c.m_pBlock, data = (uintptr_t)c.m_pData;
        EXPECT_EQ(0u, data % 16);
        EXPECT_GE(data, block + 1);
        EXPECT_LE(data, block + 16);
        EXPECT_EQ((UINT)s[0], c.m_nWidth);
        EXPECT_EQ((UINT)s[1], c.m_nHeight);
        EXPECT_EQ((UINT)(s[0] * s[1]), c.m_nSize);
        if (s[0] && s[1]) {
            *c.GetPixelPtr(s[0] - 1, s[1] - 1) = 7;
            EXPECT_EQ(7, c.m_pData[c.m_nSize - 1]);
            // (1, 1) is index width + 1; only addresses are compared, as for 1x1 that pixel lies
            // outside the raster.
            EXPECT_EQ(c.m_pData + s[0] + 1, c.GetPixelPtr(1, 1));
        }
    }
}

TEST(LPChannelCreate, SameSizeKeepsBytesOtherSizeReplaces)
{
    CLPChannel c;
    ASSERT_EQ(0, c.Create(4, 3));
    c.m_pData[11] = 200;
    BYTE* first = c.m_pData;
    ASSERT_EQ(0, c.Create(4, 3));
    EXPECT_EQ(first, c.m_pData);
    EXPECT_EQ(200, c.m_pData[11]);

    // 6x2 needs the same 12 bytes as 4x3, so a check on m_nSize alone would keep the old
    // dimensions.
    ASSERT_EQ(0, c.Create(6, 2));
    EXPECT_EQ(6u, c.m_nWidth);
    EXPECT_EQ(2u, c.m_nHeight);
    EXPECT_EQ(12u, c.m_nSize);
}

TEST(LPChannelCreate, RefusesNegativeAndOversizeAndLeavesNoBuffer)
{
    // The product of -2 and -2 is a plausible 4, so it cannot reveal the bad signs; 65536 * 40000
    // exceeds INT_MAX, and the last product wraps to 1 in 32 bits.
    const int sizes[][2] = {{-1, 5}, {5, -1}, {-2, -2}, {65536, 40000}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        CLPChannel c;
        // An existing raster shows that a refused size also releases the old buffer.
        ASSERT_EQ(0, c.Create(2, 2));
        EXPECT_EQ(E_FAIL, c.Create(s[0], s[1]));
        EXPECT_EQ(nullptr, c.m_pData);
        EXPECT_EQ(nullptr, c.m_pBlock);
        EXPECT_TRUE(c.IsEmpty());
    }
}

TEST(LPChannelCopy, CopiesBytesAndSizeIntoOwnBuffer)
{
    CLPChannel src;
    ASSERT_EQ(0, src.Create(3, 2));
    for (int i = 0; i < 6; ++i)
        src.m_pData[i] = (BYTE)(10 * i + 1);

    CLPChannel dst;
    ASSERT_EQ(0, dst.Create(50, 50));
    ASSERT_EQ(1, dst.CopyFrom(&src));
    EXPECT_NE(src.m_pData, dst.m_pData);
    EXPECT_EQ(3u, dst.m_nWidth);
    EXPECT_EQ(2u, dst.m_nHeight);
    EXPECT_EQ(6u, dst.m_nSize);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(10 * i + 1, dst.m_pData[i]);

    CLPChannel empty;
    EXPECT_EQ(0, dst.CopyFrom(&empty));
    EXPECT_EQ(0, dst.CopyFrom(nullptr));
    EXPECT_EQ(1, dst.CopyFrom(&dst));
    EXPECT_EQ(51, dst.m_pData[5]);
}

// One row per table: each column is a case with the mask byte p and the other channel's byte a.
struct MaskCase {
    int p, a, expected;
};

void ExpectMaskTable(const std::vector<MaskCase>& cases, bool add)
{
    std::vector<int> p, a;
    for (const MaskCase& c : cases) {
        p.push_back(c.p);
        a.push_back(c.a);
    }
    CLPChannel mask, other;
    MakeRow(mask, p);
    MakeRow(other, a);
    CLPChannel* result = add ? mask.AddMask(&other) : mask.SubtractMask(&other);
    EXPECT_EQ(&mask, result);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].expected, mask.m_pData[i]) << "p=" << cases[i].p << " a=" << cases[i].a;
        EXPECT_EQ(cases[i].a, other.m_pData[i]) << "the other channel must not change";
    }
}

TEST(LPChannelMask, AddMaskTable)
{
    // Adding computes ((255 - a) * p + 255 * a) / 255 and truncates: a = 0 keeps p, and 255 on
    // either side gives 255.
    ExpectMaskTable(
        {
            {128, 128, 191},  // (127*128 + 255*128) / 255
            {0, 255, 255},
            {17, 255, 255},
            {200, 0, 200},
            {0, 0, 0},
            {0, 1, 1},
            {255, 100, 255},
            {100, 254, 254},  // (1*100 + 255*254) / 255 = 254.4
        },
        true);
}

TEST(LPChannelMask, SubtractMaskTable)
{
    // Subtracting scales p by (255 - a) / 255 and truncates, so 25400 / 255 = 99.6 gives 99; a =
    // 255 clears the byte.
    ExpectMaskTable(
        {
            {200, 128, 99},  // 127*200 / 255
            {200, 255, 0},
            {255, 255, 0},
            {200, 0, 200},
            {255, 1, 254},
            {0, 128, 0},
            {255, 254, 1},
        },
        false);
}

TEST(LPChannelMask, SizeMismatchIsIgnored)
{
    // 2x3 and 3x2 hold the same byte count, so only the dimensions tell them apart.
    CLPChannel mask, other;
    ASSERT_EQ(0, mask.Create(2, 3));
    ASSERT_EQ(0, other.Create(3, 2));
    // With matching sizes, 255 would drive AddMask to 255 and SubtractMask to 0, so a surviving
    // 100 shows that neither touched the mask.
    for (int i = 0; i < 6; ++i) {
        mask.m_pData[i] = 100;
        other.m_pData[i] = 255;
    }
    EXPECT_EQ(&mask, mask.AddMask(&other));
    EXPECT_EQ(&mask, mask.SubtractMask(&other));
    CLPChannel none;
    EXPECT_EQ(&mask, mask.AddMask(&none));
    EXPECT_EQ(&mask, mask.SubtractMask(&none));
    EXPECT_EQ(&mask, mask.AddMask(nullptr));
    EXPECT_EQ(&mask, mask.SubtractMask(nullptr));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(100, mask.m_pData[i]);
    EXPECT_EQ(2u, mask.m_nWidth);
}

TEST(LPChannelMask, AddMaskToChannelWithoutBufferCopiesTheOther)
{
    CLPChannel other;
    ASSERT_EQ(0, other.Create(3, 2));
    for (int i = 0; i < 6; ++i)
        other.m_pData[i] = (BYTE)(i * 40);

    CLPChannel mask;
    EXPECT_EQ(&mask, mask.AddMask(&other));
    ASSERT_NE(nullptr, mask.m_pData);
    EXPECT_NE(other.m_pData, mask.m_pData);
    EXPECT_EQ(3u, mask.m_nWidth);
    EXPECT_EQ(2u, mask.m_nHeight);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i * 40, mask.m_pData[i]);

    CLPChannel none, alsoNone;
    none.AddMask(&alsoNone);
    none.AddMask(nullptr);
    EXPECT_EQ(nullptr, none.m_pData);
    // Unlike adding, subtracting from a missing buffer creates nothing.
    none.SubtractMask(&other);
    EXPECT_EQ(nullptr, none.m_pData);
}

TEST(LPChannelSquare, SquaresEveryByteOverFullScale)
{
    CLPChannel c;
    MakeRow(c, {0, 255, 128, 16, 15, 254});
    c.Square();
    // Each value is v * v / 255 truncated: 128 gives 16384 / 255 = 64, and 15 gives 225 / 255 = 0.
    const int expected[] = {0, 255, 64, 1, 0, 253};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], c.m_pData[i]) << i;
    CLPChannel none;
    none.Square();
    EXPECT_EQ(nullptr, none.m_pData);
}

TEST(LPChannelIsEmpty, TrueOnlyWithoutBufferOrWhenAllZero)
{
    CLPChannel c;
    EXPECT_TRUE(c.IsEmpty());
    ASSERT_EQ(0, c.Create(5, 3));
    for (UINT i = 0; i < c.m_nSize; ++i)
        c.m_pData[i] = 0;
    EXPECT_TRUE(c.IsEmpty());
    *c.GetPixelPtr(4, 2) = 1;  // the very last byte
    EXPECT_FALSE(c.IsEmpty());
    *c.GetPixelPtr(4, 2) = 0;
    *c.GetPixelPtr(0, 0) = 255;
    EXPECT_FALSE(c.IsEmpty());
    c.Free();
    EXPECT_EQ(nullptr, c.m_pBlock);
    EXPECT_TRUE(c.IsEmpty());
}

}  // namespace
