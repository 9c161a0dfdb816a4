/*
 * Checks a four-byte BGRA pixel: its memory order and packed value, comparison, colour distance,
 * clamped brightness changes and weighted grey. Apart from the layout test, each test walks a
 * table of cases that carry their own pixels, so no case depends on another. Where alpha matters,
 * results are compared byte by byte, because pixel equality leaves it out.
 */
#include "imaging/Pixel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

CPixel Bgra(int b, int g, int r, int a)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

// Comparing four separate bytes also catches a changed alpha and names the channel that differs.
void ExpectBgra(const CPixel& p, int b, int g, int r, int a)
{
    EXPECT_EQ(b, p.blue);
    EXPECT_EQ(g, p.green);
    EXPECT_EQ(r, p.red);
    EXPECT_EQ(a, p.alpha);
}

TEST(PixelLayout, MemoryOrderAndValueAreLittleEndianBgra)
{
    CPixel p = Bgra(0x11, 0x22, 0x33, 0x44);
    BYTE bytes[4];
    // Copying the object's bytes shows the order in memory, which the named fields alone would not
    // reveal.
    memcpy(bytes, &p, 4);
    EXPECT_EQ(0x11, bytes[0]);
    EXPECT_EQ(0x22, bytes[1]);
    EXPECT_EQ(0x33, bytes[2]);
    EXPECT_EQ(0x44, bytes[3]);
    EXPECT_EQ(0x44332211u, p.Value());

    ExpectBgra(CPixel::FromValue(0xA1B2C3D4u), 0xD4, 0xC3, 0xB2, 0xA1);
    EXPECT_EQ(0xFF00FF01u, CPixel::FromValue(0xFF00FF01u).Value());
}

TEST(PixelCompare, EqualityIgnoresAlphaOnly)
{
    struct Case {
        CPixel a, b;
        bool equal;
    } cases[] = {
        {Bgra(1, 2, 3, 255), Bgra(1, 2, 3, 0), true},
        {Bgra(1, 2, 3, 7), Bgra(1, 2, 3, 7), true},
        {Bgra(1, 2, 3, 0), Bgra(2, 2, 3, 0), false},
        {Bgra(1, 2, 3, 0), Bgra(1, 9, 3, 0), false},
        {Bgra(1, 2, 3, 0), Bgra(1, 2, 4, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.a.Value() << " vs " << c.b.Value());
        // Both operators are checked, so that they cannot disagree about the same pair.
        EXPECT_EQ(c.equal, c.a == c.b);
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

TEST(PixelDistance, SumsAbsoluteColourDifferences)
{
    // The second pair gives 20 + 0 + 20 = 40; without absolute values the differences would cancel
    // to 0. The maximum, 3 * 255 = 765, does not fit in a byte.
    struct Case {
        CPixel a, b;
        int distance;
    } cases[] = {
        {Bgra(0, 0, 0, 0), Bgra(255, 255, 255, 255), 765},
        {Bgra(10, 20, 30, 0), Bgra(30, 20, 10, 0), 40},  // differences of both signs
        {Bgra(5, 6, 7, 0), Bgra(5, 6, 7, 255), 0},       // alpha is not a colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.a.Value() << " vs " << c.b.Value());
        EXPECT_EQ(c.distance, c.a - c.b);
        EXPECT_EQ(c.distance, c.b - c.a);
    }
}

TEST(PixelArithmetic, AddAndSubtractClampEachColourAndKeepAlpha)
{
    // The extreme values guard against overflow: neither 1 + INT_MAX nor -INT_MIN fits in an int,
    // so subtracting cannot simply add the negated number.
    struct Case {
        const char* name;
        CPixel start;
        bool add;
        int n;
        CPixel expected;
    } cases[] = {
        {"add 300 saturates", Bgra(10, 250, 0, 77), true, 300, Bgra(255, 255, 255, 77)},
        {"add 5 per channel", Bgra(10, 250, 0, 77), true, 5, Bgra(15, 255, 5, 77)},
        {"add negative", Bgra(10, 250, 0, 77), true, -20, Bgra(0, 230, 0, 77)},
        {"subtract 20 from 10", Bgra(10, 30, 200, 3), false, 20, Bgra(0, 10, 180, 3)},
        {"subtract negative", Bgra(10, 30, 250, 3), false, -10, Bgra(20, 40, 255, 3)},
        {"add INT_MAX", Bgra(1, 128, 254, 0), true, INT_MAX, Bgra(255, 255, 255, 0)},
        {"add INT_MIN", Bgra(1, 128, 254, 0), true, INT_MIN, Bgra(0, 0, 0, 0)},
        {"subtract INT_MIN", Bgra(1, 128, 254, 0), false, INT_MIN, Bgra(255, 255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPixel p = c.start;
        // Taking the address of the result shows that the operators return the pixel itself, not a
        // copy.
        CPixel* self = c.add ? &(p += c.n) : &(p -= c.n);
        EXPECT_EQ(&p, self);
        ExpectBgra(p, c.expected.blue, c.expected.green, c.expected.red, c.expected.alpha);
    }
}

TEST(PixelGray, WeightsGreenRedBlueSixThreeOneAndTruncates)
{
    // The weights add up to 10, so white gives 2550 / 10 = 255 and the grey still fits in a byte.
    struct Case {
        CPixel p;
        int gray;
    } cases[] = {
        {Bgra(0, 10, 0, 0), 6},
        {Bgra(0, 0, 10, 0), 3},
        {Bgra(10, 0, 0, 0), 1},
        {Bgra(9, 0, 0, 0), 0},  // 0.9 truncates
        {Bgra(10, 20, 30, 0), 22},
        {Bgra(255, 255, 255, 0), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.p.Value());
        // Alpha 99 matches none of the expected greys, so a stored grey would be noticed.
        CPixel kept = c.p;
        kept.alpha = 99;
        EXPECT_EQ(c.gray, kept.GetGray2());
        EXPECT_EQ(99, kept.alpha) << "GetGray2 must not store";

        // GetGray returns the same number as GetGray2 but also writes it to alpha, so it works on
        // its own copy.
        CPixel stored = kept;
        EXPECT_EQ(c.gray, stored.GetGray());
        ExpectBgra(stored, c.p.blue, c.p.green, c.p.red, c.gray);
    }
}

}  // namespace
