/*
 * Checks that a bitmap held in one piece of memory (header, colour table, rows) turns into an
 * image and back. A test fills a Dib, with rows from PackRows or DirectRows; MakeDib lays it out
 * as bytes and Read hands them to ReadDibBlock. The pixels are then compared with the same palette
 * formula or kTop table that the rows were made from. Blocks that are refused must leave the image
 * as it was. The last test runs the other way, comparing WriteDibBlock's bytes with a block from
 * MakeDib before reading them back.
 */
#include "imaging/DibBlock.h"
#include "imaging/LPImage.h"
#include "tests/common/AllocWatch.h"

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

#include <cstdint>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The defaults are a plain 24-bit header for 3 x 2 pixels, and a test changes just what it is
// about. Nothing keeps the fields consistent: MakeDib writes contradictions as they stand, which
// is how the bad blocks are made.
struct Dib {
    uint32_t infoSize = 40;
    int32_t width = 3;
    int32_t height = 2;
    uint32_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB; written with a junk reserved byte
    Bytes rows;                     // exactly as stored, padding included
};

// A block as another program puts it on the clipboard: header (longer ones padded with junk),
// colour table, rows.
Bytes MakeDib(const Dib& d)
{
    Bytes b;
    testutil::PutLE32(b, d.infoSize);
    testutil::PutLE32(b, (uint32_t)d.width);
    testutil::PutLE32(b, (uint32_t)d.height);
    testutil::PutLE16(b, 1);
    testutil::PutLE16(b, d.bits);
    testutil::PutLE32(b, d.compression);
    testutil::PutLE32(b, 0xDEADBEEF);  // image size: nobody may rely on it
    testutil::PutLE32(b, 2835);
    testutil::PutLE32(b, 2835);
    testutil::PutLE32(b, d.colorsUsed);
    testutil::PutLE32(b, 0);
    // The 40 bytes above are written whatever infoSize says, so sizes 12 and 39 are false claims.
    // Size 108 gets 68 bytes of junk; for 0xFFFFFFF0 the limit of 1024 keeps the loop from filling
    // 4 GB.
    while (b.size() < d.infoSize && b.size() < 1024)  // a header size beyond the block stays unpadded
        b.push_back(0x5A);
    // A reader that passed the 0x77 on as alpha would fail the comparisons with Opaque.
    for (uint32_t e : d.palette)
        testutil::PutLE32(b, e | 0x77000000u);
    b.insert(b.end(), d.rows.begin(), d.rows.end());
    return b;
}

uint32_t PaletteColour(uint32_t i)
{
    // Blue is the index itself, so entries 0 to 255 all differ; entry 2 is 0xFD0602. Later entries
    // of a longer table are filler that no pixel uses.
    return ((255 - i) << 16) | ((3 * i & 255) << 8) | i;
}

std::vector<uint32_t> MakePalette(uint32_t n)
{
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < n; ++i)
        p.push_back(PaletteColour(i));
    return p;
}

// Rows of palette indices (given top row first) packed at bits, stored bottom-up or top-down.
Bytes PackRows(const std::vector<std::vector<int>>& top, uint32_t bits, bool topDown)
{
    Bytes out;
    const size_t n = top.size();
    for (size_t k = 0; k < n; ++k) {
        // k counts rows as stored. Bottom-up, with two rows, k = 0 takes top[1].
        const std::vector<int>& row = top[topDown ? k : n - 1 - k];
        // A row is rounded up to whole 32-bit units: 10 pixels of 1 bit give (10 + 31) / 32 = 1
        // unit, 4 bytes.
        Bytes r(((bits * row.size() + 31) / 32) * 4, 0xEE);  // junk padding
        for (size_t x = 0; x < row.size(); ++x) {
            if (bits == 8) {
                r[x] = (unsigned char)row[x];
            } else {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 goes to byte 0
                // with shift 0 and x = 2 to byte 1 with shift 4; at 1 bit, x = 9 goes to byte 1
                // with shift 6.
                const size_t per = 8 / bits, at = x / per, shift = 8 - bits * (x % per + 1);
                // The first pixel of a byte clears the junk there, since the next line can only
                // add bits. Bytes that hold no pixel keep 0xEE.
                if (x % per == 0)
                    r[at] = 0;
                r[at] |= (unsigned char)(row[x] << shift);
            }
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Reads a block from a buffer of exactly its length, so that the sanitizers see any read past it.
bool Read(const Bytes& block, CLPImage* img)
{
    std::vector<unsigned char> exact(block.begin(), block.end());
    // An empty vector's data() may or may not be null, so the empty block is passed as null with
    // length 0 explicitly.
    return ReadDibBlock(exact.empty() ? nullptr : exact.data(), exact.size(), img) != FALSE;
}

DWORD Opaque(uint32_t rgb)
{
    return rgb | 0xFF000000u;
}

TEST(DibBlock, PaletteDepthsUseTheTableTheHeaderGives)
{
    // colorsUsed is what the header claims, tableEntries what is really written. A claim of 0
    // stands for the full table of the depth: 2, 16 or 256 entries.
    struct Case {
        uint32_t bits, colorsUsed, tableEntries;
        std::vector<std::vector<int>> top;  // indices, top row first
    } cases[] = {
        {1, 0, 2, {{1, 0, 1}, {0, 1, 1}}},
        {1, 2, 2, {{0, 0, 1}, {1, 1, 0}}},
        {4, 0, 16, {{15, 0, 9}, {1, 14, 2}}},
        {4, 2, 2, {{1, 0, 1}, {0, 0, 1}}},
        {8, 0, 256, {{255, 0, 128}, {1, 254, 7}}},
        {8, 2, 2, {{1, 1, 0}, {0, 1, 0}}},
        // Two bytes of pixels a row: the second byte's bits must be read too.
        {1, 0, 2, {{1, 0, 0, 1, 1, 0, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 1, 1, 1, 0}}},
        // Tables longer than the depth can index: the rows come after all of the entries.
        {4, 17, 17, {{15, 0, 9}, {1, 14, 2}}},
        {4, 256, 256, {{3, 15, 0}, {12, 7, 1}}},
        {8, 300, 300, {{255, 0, 128}, {1, 254, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, colour count " << c.colorsUsed << ", width "
                                        << c.top[0].size());
        Dib d;
        d.width = (int32_t)c.top[0].size();
        d.bits = c.bits;
        d.colorsUsed = c.colorsUsed;
        d.palette = MakePalette(c.tableEntries);
        d.rows = PackRows(c.top, c.bits, false);
        CLPImage img;
        ASSERT_TRUE(Read(MakeDib(d), &img));
        ASSERT_EQ((UINT)d.width, img.m_nWidth);
        ASSERT_EQ(2u, img.m_nHeight);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < d.width; ++x)
                EXPECT_EQ(Opaque(PaletteColour((uint32_t)c.top[y][x])), img.GetPixel(x, y)) << x << "," << y;
    }
}

TEST(DibBlock, IndexBeyondAShortTableIsOpaqueBlack)
{
    for (uint32_t bits : {4u, 8u}) {
        Dib d;
        d.bits = bits;
        d.colorsUsed = 2;
        d.palette = MakePalette(2);
        // 9 and 15 fit in the depth but not in the table of two. Looked up without a check, they
        // would take colours from the row bytes that follow the table.
        d.rows = PackRows({{1, 9, 0}, {15, 0, 1}}, bits, false);
        CLPImage img;
        ASSERT_TRUE(Read(MakeDib(d), &img)) << bits;
        EXPECT_EQ(Opaque(PaletteColour(1)), img.GetPixel(0, 0));
        // Entry 0 is pure red, so black here cannot come from falling back to the first entry.
        EXPECT_EQ(Opaque(0), img.GetPixel(1, 0));
        EXPECT_EQ(Opaque(0), img.GetPixel(0, 1));
        EXPECT_EQ(Opaque(PaletteColour(1)), img.GetPixel(2, 1));
    }
}

// Two rows of three pixels, top row first, as B, G, R, A.
const unsigned char kTop[2][3][4] = {
    {{1, 2, 3, 255}, {4, 5, 6, 128}, {7, 8, 9, 0}},
    {{10, 11, 12, 1}, {13, 14, 15, 77}, {16, 17, 18, 255}},
};

Bytes DirectRows(uint32_t bits, bool topDown, bool zeroFourth)
{
    Bytes out;
    for (int k = 0; k < 2; ++k) {
        // With two rows, 1 - k turns the order round: the bottom row is stored first.
        const int y = topDown ? k : 1 - k;
        for (int x = 0; x < 3; ++x) {
            out.insert(out.end(), kTop[y][x], kTop[y][x] + 3);
            if (bits == 32)
                out.push_back(zeroFourth ? 0 : kTop[y][x][3]);
        }
        if (bits == 24)
            out.insert(out.end(), 3, 0xEE);  // 9 bytes padded to 12
    }
    return out;
}

TEST(DibBlock, DirectColourRowsArriveTheRightWayUp)
{
    // keepAlpha is the expected result. The fourth bytes in kTop are mixed, so the 0 of pixel
    // (2,0) is a real alpha and stays 0; where all six are 0, each pixel must come out as 255.
    struct Case {
        uint32_t bits;
        bool topDown, zeroFourth, keepAlpha;
    } cases[] = {
        {24, false, false, false},
        {24, true, false, false},
        {32, false, false, true},
        {32, true, false, true},
        // Most programs leave the fourth byte 0: that is an opaque picture, not an invisible one.
        {32, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << c.topDown << ", zero fourth " << c.zeroFourth);
        Dib d;
        d.bits = c.bits;
        // A negative height says that the top row is stored first; the image is still 2 high.
        d.height = c.topDown ? -2 : 2;
        d.rows = DirectRows(c.bits, c.topDown, c.zeroFourth);
        CLPImage img;
        ASSERT_TRUE(Read(MakeDib(d), &img));
        ASSERT_EQ(3u, img.m_nWidth);
        ASSERT_EQ(2u, img.m_nHeight);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const unsigned char* p = kTop[y][x];
                CPixel want = CPixel::FromBGRA(p[0], p[1], p[2], c.keepAlpha ? p[3] : 255);
                EXPECT_EQ(want.Value(), img.GetPixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(DibBlock, LongerHeadersPlaceTheTableAfterTheirSize)
{
    // A reader that assumed a 40-byte header would take the 0x5A junk for colours or pixels.
    for (uint32_t size : {108u, 124u}) {
        Dib d;
        d.infoSize = size;
        d.bits = 8;
        d.colorsUsed = 3;
        d.palette = MakePalette(3);
        d.rows = PackRows({{2, 0, 1}, {1, 2, 0}}, 8, false);
        CLPImage img;
        ASSERT_TRUE(Read(MakeDib(d), &img)) << size;
        EXPECT_EQ(Opaque(PaletteColour(2)), img.GetPixel(0, 0));
        EXPECT_EQ(Opaque(PaletteColour(0)), img.GetPixel(2, 1));

        // The same Dib is used again, so count and table are both emptied: the rows now follow the
        // long header directly.
        d.bits = 24;
        d.colorsUsed = 0;
        d.palette.clear();
        d.rows = DirectRows(24, false, false);
        ASSERT_TRUE(Read(MakeDib(d), &img)) << size;
        EXPECT_EQ(Opaque(0x090807), img.GetPixel(2, 0));
    }
}

TEST(DibBlock, SidesUpToTheLimitAreTaken)
{
    Dib wide;
    wide.width = DIB_MAX_SIDE;
    wide.height = 1;
    // No padding is added, which is right only while DIB_MAX_SIDE is a multiple of 4. The tall
    // picture's rows are 3 bytes padded to 4.
    wide.rows.assign((size_t)DIB_MAX_SIDE * 3, 0x40);
    Dib tall;
    tall.width = 1;
    tall.height = -DIB_MAX_SIDE;
    tall.rows.assign((size_t)DIB_MAX_SIDE * 4, 0x40);
    for (const Dib& d : {wide, tall}) {
        CLPImage img;
        ASSERT_TRUE(Read(MakeDib(d), &img));
        // One side is 1, so the product is the other side.
        EXPECT_EQ(img.m_nWidth * img.m_nHeight, (UINT)DIB_MAX_SIDE);
        EXPECT_EQ(Opaque(0x404040), img.GetPixel(0, 0));
    }
}

TEST(DibBlock, RefusesWhatItDoesNotReadAndLeavesTheImage)
{
    Dib good;
    good.rows = DirectRows(24, false, false);
    // Each case changes its own copy of the good block. The lambdas must capture nothing, or they
    // would not convert to the function pointer.
    auto with = [&](void (*change)(Dib&)) {
        Dib d = good;
        change(d);
        return MakeDib(d);
    };
    // The 16-bit, bit-field and 20001 cases bring all their bytes (20001 x 3 = 60003, padded to
    // 60004), so they are not refused merely for being short. The table counts catch 32-bit
    // arithmetic: 0x40000000 entries of 4 bytes wrap to 0, which would make the 24-bit block look
    // valid. The lowest height has no positive counterpart in 32 bits.
    struct Case {
        const char* what;
        Bytes block;
    } cases[] = {
        {"16 bits", with([](Dib& d) { d.bits = 16; d.rows.assign(16, 0); })},
        {"bit fields", with([](Dib& d) { d.bits = 32; d.compression = 3; d.rows.assign(36, 0); })},
        {"run-length", with([](Dib& d) { d.bits = 8; d.compression = 1; })},
        {"2 bits", with([](Dib& d) { d.bits = 2; })},
        {"width 0", with([](Dib& d) { d.width = 0; })},
        {"height 0", with([](Dib& d) { d.height = 0; })},
        {"negative width", with([](Dib& d) { d.width = -3; })},
        {"width 20001", with([](Dib& d) { d.width = 20001; d.height = 1; d.rows.assign(60004, 0); })},
        {"height -20001", with([](Dib& d) { d.width = 1; d.height = -20001; d.rows.assign(80004, 0); })},
        {"lowest height", with([](Dib& d) { d.height = INT32_MIN; })},
        {"header size 12", with([](Dib& d) { d.infoSize = 12; })},
        {"header size 39", with([](Dib& d) { d.infoSize = 39; })},
        {"header size beyond the block", with([](Dib& d) { d.infoSize = 0xFFFFFFF0u; })},
        {"8-bit table of 2^32-1", with([](Dib& d) { d.bits = 8; d.colorsUsed = 0xFFFFFFFFu; })},
        {"24-bit table beyond the block", with([](Dib& d) { d.colorsUsed = 0x40000000u; })},
        // Claims a 1.6 GB picture in a block of a few bytes.
        {"huge sides, few bytes", with([](Dib& d) { d.bits = 32; d.width = 20000; d.height = 20000; })},
        {"no bytes", Bytes()},
    };
    for (const Case& c : cases) {
        CLPImage img;
        // 5 x 7 differs from the sizes the blocks claim, so an image created too early shows in
        // its sides as well as in the marked pixel.
        ASSERT_EQ(0, img.Create(5, 7));
        img.PutPixel(0, 0, CPixel::FromValue(0x12345678));
        testutil::AllocWatch watch;
        EXPECT_FALSE(Read(c.block, &img)) << c.what;
        if (testutil::AllocWatch::Available()) {
            // 1 MB leaves room for Read's own copy, about 80 KB at most here, and is far below the
            // 1.6 GB claimed.
            EXPECT_LT(watch.Largest(), (size_t)1 << 20) << c.what;
        }
        EXPECT_EQ(5u, img.m_nWidth) << c.what;
        EXPECT_EQ(7u, img.m_nHeight) << c.what;
        EXPECT_EQ(0x12345678u, img.GetPixel(0, 0)) << c.what;
    }
}

TEST(DibBlock, EveryShorterBlockIsRefused)
{
    Dib p1, p8, v5, d24, d32;
    p1.bits = 1;
    p1.palette = MakePalette(2);
    p1.rows = PackRows({{1, 0, 1}, {0, 1, 1}}, 1, false);
    p8.bits = 8;
    p8.colorsUsed = 5;
    p8.palette = MakePalette(5);
    p8.rows = PackRows({{4, 0, 1}, {0, 3, 2}}, 8, false);
    // Copied once p8 is complete; only the header size differs, which moves the table and rows
    // back by 84 bytes.
    v5 = p8;
    v5.infoSize = 124;
    d24.rows = DirectRows(24, false, false);
    d32.bits = 32;
    d32.height = -2;
    d32.rows = DirectRows(32, true, false);
    for (const Dib& d : {p1, p8, v5, d24, d32}) {
        const Bytes full = MakeDib(d);
        CLPImage img;
        ASSERT_TRUE(Read(full, &img)) << d.bits;
        // The cuts go from no bytes to one byte missing. In the padded blocks the last byte is
        // padding, so even that has to be present.
        for (size_t n = 0; n < full.size(); ++n)
            EXPECT_FALSE(Read(Bytes(full.begin(), full.begin() + (ptrdiff_t)n), &img)) << d.bits << " bits, " << n << " bytes";
    }
}

TEST(DibBlock, WrittenBlocksReadBackAsTheImage)
{
    CLPImage src;
    ASSERT_EQ(0, src.Create(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.PutPixel(x, y, CPixel::FromBGRA(kTop[y][x][0], kTop[y][x][1], kTop[y][x][2], kTop[y][x][3]));

    for (BOOL b32 : {TRUE, FALSE}) {
        SCOPED_TRACE(b32 ? "32 bits" : "24 bits");
        const size_t n = DibBlockBytes(src, b32);
        ASSERT_EQ(40u + 24u, n);  // a row is 3 x 4 bytes, or 9 padded to 12
        // A byte the writer left alone would keep 0xCC and show in the comparison with head.
        Bytes block(n, 0xCC);
        // One byte too few must be refused; the next call has exactly enough.
        ASSERT_FALSE(WriteDibBlock(src, b32, block.data(), n - 1));
        ASSERT_TRUE(WriteDibBlock(src, b32, block.data(), n));
        // The header other programs read: size 40, height positive (bottom-up), one plane,
        // uncompressed, the rows' byte count, no colour table.
        Dib want;
        want.bits = b32 ? 32 : 24;
        want.rows = DirectRows(want.bits, false, false);
        if (!b32) {
            // DirectRows pads with 0xEE, but the writer must pad with 0: bytes 9 to 11 and 21 to
            // 23 of the two 12-byte rows.
            for (size_t at : {9u, 10u, 11u, 21u, 22u, 23u})
                want.rows[at] = 0;
        }
        Bytes head = MakeDib(want);
        // MakeDib puts junk in the image size at offset 20; the writer must give the real 24, low
        // byte first.
        for (int i = 20; i < 24; ++i)
            head[i] = (unsigned char)(i == 20 ? 24 : 0);
        // Both resolutions, 2835 in MakeDib, are written as 0.
        for (int i = 24; i < 32; ++i)
            head[i] = 0;
        EXPECT_EQ(head, block);

        CLPImage back;
        ASSERT_TRUE(Read(block, &back));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                CPixel want = src.GetPixel2(x, y);
                // 24-bit rows carry no alpha, so the picture returns opaque. With 32 bits the
                // mixed alphas must survive, the 0 included.
                if (!b32)
                    want.alpha = 255;
                EXPECT_EQ(want.Value(), back.GetPixel(x, y)) << x << "," << y;
            }
        }
    }
}

}  // namespace
