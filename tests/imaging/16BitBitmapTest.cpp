#include "imaging/16BitBitmap.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(C16BitPixel, RoundingWideningAndGrey)
{
    const struct {
        uint16_t in;
        BYTE out;
    } cases[] = {{0, 0}, {127, 0}, {128, 1}, {383, 1}, {384, 2}, {0xFF7F, 255}, {0xFF80, 255}, {0xFFFF, 255}};
    for (const auto& c : cases) {
        C16BitPixel p = {c.in, c.in, c.in};
        CPixel q = p.GetPixel();
        EXPECT_EQ(c.out, q.blue) << c.in;
        EXPECT_EQ(c.out, q.red) << c.in;
    }
    C16BitPixel w;
    w = CPixel::FromBGRA(255, 1, 0, 9);
    EXPECT_EQ(0xFF00, w.blue);
    EXPECT_EQ(0x0100, w.green);
    EXPECT_EQ(0, w.red);
    C16BitPixel g = {1000, 2000, 3000};  // blue, green, red
    EXPECT_EQ((3 * 3000 + 6 * 2000 + 1000) / 10, g.GetGray());
    C16BitPixel h = g;
    EXPECT_TRUE(h == g);
    h.red++;
    EXPECT_TRUE(h != g);
}

TEST(C16BitSmooth, RampsFlatStepsLeavesEdgesAndEnds)
{
    struct Case {
        std::vector<int> in, out;
    } cases[] = {
        {{2560, 2560, 2560, 2560, 2816, 2816, 2816, 2816, 3072}, {2560, 2560, 2560, 2624, 2688, 2752, 2816, 2880, 3072}},
        {{0, 0, 0, 2048, 2048, 4096, 4096}, {0, 0, 0, 2048, 2048, 4096, 4096}},  // steps of 2048 are edges
        {{1000}, {1000}},
        // single samples take the mean of their neighbours; the first one's left neighbour
        // is itself
        {{100, 300, 500}, {200, 300, 500}},
        {{100, 400, 500, 500}, {250, 300, 500, 500}},
    };
    for (const Case& c : cases) {
        // Interleaved as in a row of pixels: only the first channel of each pixel changes.
        std::vector<uint16_t> line(c.in.size() * 3, 7);
        for (size_t i = 0; i < c.in.size(); i++)
            line[3 * i] = (uint16_t)c.in[i];
        C16BitBitmap::SmoothInChannel(line.data(), (int)c.in.size(), 1);
        for (size_t i = 0; i < c.in.size(); i++) {
            EXPECT_EQ(c.out[i], line[3 * i]) << "sample " << i << " of case starting " << c.in[0];
            EXPECT_EQ(7, line[3 * i + 1]);
        }
    }
}

C16BitBitmap* Make(int w, int h, const std::vector<uint16_t>& blues)
{
    C16BitBitmap* b = new C16BitBitmap;
    EXPECT_EQ(1, b->Create(w, h));
    for (int i = 0; i < w * h; i++)
        b->m_pData[i] = C16BitPixel{blues[(size_t)i], 0, 0};
    return b;
}

TEST(C16BitConvert, DitherDiffusesErrorAndKeepsTheSource)
{
    // 2x2 of 120, blue only: plain rounding gives 0 everywhere. (0,0) passes +30 right, down
    // and down-right; the two 150s round to 1 and pass -26 each, leaving 98 at (1,1).
    std::unique_ptr<C16BitBitmap> b(Make(2, 2, {120, 120, 120, 120}));
    CLPImage out;
    ASSERT_EQ(1, b->ConvertToSimpleBitmap(&out, TRUE));
    const int want[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(want[i], out.m_pData[i].blue) << i;
        EXPECT_EQ(0, out.m_pData[i].alpha);
    }
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(120, b->m_pData[i].blue) << "the source changed";
    CLPImage again;
    ASSERT_EQ(1, b->ConvertToSimpleBitmap(&again, TRUE));
    EXPECT_EQ(0, memcmp(out.m_pData, again.m_pData, 16));

    CLPImage plain;
    ASSERT_EQ(1, b->ConvertToSimpleBitmap(&plain, FALSE));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0, plain.m_pData[i].blue);

    // 200 rounds to 1 and passes -14 to a neighbour of 5, which stops at 0 instead of
    // wrapping round to a bright value.
    std::unique_ptr<C16BitBitmap> c(Make(2, 1, {200, 5}));
    ASSERT_EQ(1, c->ConvertToSimpleBitmap(&out, TRUE));
    EXPECT_EQ(1, out.m_pData[0].blue);
    EXPECT_EQ(0, out.m_pData[1].blue);

    C16BitBitmap empty;
    EXPECT_EQ(0, empty.ConvertToSimpleBitmap(&out, TRUE));
    EXPECT_EQ(nullptr, empty.GetBuffer(0, 0));
}

TEST(C16BitConvert, UpConversionPlainAndSmart)
{
    CLPImage src;
    ASSERT_EQ(0, src.Create(5, 3));
    for (int i = 0; i < 15; i++)
        src.m_pData[i] = CPixel::FromBGRA(40, 40, 255, 255);
    C16BitBitmap b;
    ASSERT_EQ(1, b.ConvertFromSimpleBitmap(&src, FALSE));
    EXPECT_EQ(0xFF00, b.GetPixel(4, 2).red);
    ASSERT_EQ(1, b.ConvertFromSimpleBitmap(&src, TRUE));  // a flat picture stays flat
    for (int i = 0; i < 15; i++)
        EXPECT_EQ((C16BitPixel{40 << 8, 40 << 8, 0xFF00}), b.m_pData[i]);

    // One row of three levels: the row pass ramps, the column pass (one pixel high) only
    // widens; the result is their mean.
    CLPImage row;
    ASSERT_EQ(0, row.Create(9, 1));
    const BYTE v[9] = {10, 10, 10, 10, 11, 11, 11, 11, 12};
    for (int i = 0; i < 9; i++)
        row.m_pData[i] = CPixel::FromBGRA(v[i], 0, 0, 255);
    ASSERT_EQ(1, b.ConvertFromSimpleBitmap(&row, TRUE));
    const int want[9] = {2560, 2560, 2560, 2592, 2752, 2784, 2816, 2848, 3072};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(want[i], b.m_pData[i].blue) << i;

    // The same levels down one column: the column pass ramps, the row pass only widens.
    CLPImage column;
    ASSERT_EQ(0, column.Create(1, 9));
    for (int i = 0; i < 9; i++)
        column.m_pData[i] = CPixel::FromBGRA(v[i], 0, 0, 255);
    ASSERT_EQ(1, b.ConvertFromSimpleBitmap(&column, TRUE));
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(want[i], b.GetPixel(0, i).blue) << i;

    CLPImage none;
    EXPECT_EQ(0, b.ConvertFromSimpleBitmap(&none, FALSE));
}

TEST(C16BitBitmap, CreateSafePixelAndBmp)
{
    C16BitBitmap b;
    EXPECT_EQ(0, b.Create(0, 5));
    EXPECT_EQ(0, b.Create(-3, 5));
    EXPECT_EQ(0, b.Create(70000, 70000));
    EXPECT_EQ(nullptr, b.m_pData);
    ASSERT_EQ(1, b.Create(3, 2));
    for (int i = 0; i < 6; i++)
        b.m_pData[i] = C16BitPixel{(uint16_t)(i * 256), 0, 0};
    EXPECT_EQ(0, b.SafeGetPixel(-1, -1).blue);
    EXPECT_EQ(5 * 256, b.SafeGetPixel(9, 9).blue);
    EXPECT_EQ(3 * 256, b.SafeGetPixel(-4, 1).blue);
    std::string path = testutil::ScratchPath("16bit.bmp");
    EXPECT_EQ(0, b.SaveToBmpFile(path.c_str()));
    CLPImage back;
    ASSERT_EQ(0, back.LoadFromFile(path.c_str()));
    EXPECT_EQ(5, back.GetPixel2(2, 1).blue);
}

}  // namespace
