#include "engine/CubicResize.h"

#include "tests/engine/EngineTestUtil.h"

using namespace enginetest;

namespace {

// Blue, green, red and alpha of one pixel.
std::vector<int> Bytes(const CLPImage& img, int x, int y)
{
    const CPixel p = img.GetPixel2(x, y);
    return {p.blue, p.green, p.red, p.alpha};
}

HRESULT Cubic(CCubicResize& r, CLPImage* src, CLPImage* dst, int w, int h)
{
    int size[2] = {w, h};
    r.SetImages(src, dst);
    return r.Process(size);
}

TEST(CubicResize, SameSizeIsAnExactCopy)
{
    CLPImage src, dst;
    NoiseImage(&src, 13, 7, 5);
    CCubicResize r;
    ASSERT_EQ(Cubic(r, &src, &dst, 13, 7), 0);
    EXPECT_TRUE(SameBytes(src, dst));
    EXPECT_EQ(r.m_nWidth, 13);
    EXPECT_EQ(r.m_nHeight, 7);
}

// Merging lines of one colour keeps the colour exactly, with negative lobes or without.
TEST(CubicResize, OneColourStaysThatColour)
{
    CLPImage src;
    FillImage(&src, 17, 12, Bgra(37, 200, 3, 255));
    const struct {
        int w, h;
    } sizes[] = {{8, 12}, {40, 5}, {3, 31}, {1, 1}, {17, 2}, {60, 48}};
    for (const auto& s : sizes) {
        CCubicResize r;
        CLPImage dst;
        ASSERT_EQ(Cubic(r, &src, &dst, s.w, s.h), 0);
        ASSERT_EQ((int)dst.m_nWidth, s.w);
        ASSERT_EQ((int)dst.m_nHeight, s.h);
        for (size_t i = 0; i < (size_t)s.w * s.h; ++i)
            ASSERT_EQ(dst.m_pData[i].Value(), src.m_pData[0].Value()) << s.w << "x" << s.h << " at " << i;
    }
}

TEST(CubicResize, FilterShapeFollowsTheWidth)
{
    CLPImage src, dst;
    NoiseImage(&src, 20, 10, 1);
    CCubicResize r;
    ASSERT_EQ(Cubic(r, &src, &dst, 10, 30), 0);
    EXPECT_FLOAT_EQ(r.m_fB, 0.13f);
    EXPECT_FLOAT_EQ(r.m_fC, 1.25f);
    ASSERT_EQ(Cubic(r, &src, &dst, 20, 5), 0);
    EXPECT_FLOAT_EQ(r.m_fB, 0.33f);
    EXPECT_FLOAT_EQ(r.m_fC, 0.73f);
}

// Rows of one colour each, resized: the passes and the transposes keep rows as rows and in
// order, and the steps report their progress.
TEST(CubicResize, RowsStayRowsThroughBothPasses)
{
    CLPImage src, dst;
    ASSERT_EQ(src.Create(16, 6), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x)
            src.PutPixel(x, y, Bgra(40 * y, 255 - 40 * y, 7, 255));
    CCubicResize r;
    r.SetCallback(&ProgressLog::Record);
    r.SetProgressRange(0, 100);
    ProgressLog::Calls().clear();
    ASSERT_EQ(Cubic(r, &src, &dst, 7, 12), 0);
    EXPECT_EQ(ProgressLog::Values(), (std::vector<int>{40, 50, 90, 100}));
    for (int y = 0; y < 12; ++y) {
        for (int x = 1; x < 7; ++x)
            ASSERT_EQ(dst.GetPixel(x, y), dst.GetPixel(0, y)) << x << "," << y;
        if (y) {
            EXPECT_GE(dst.GetPixel2(0, y).blue, dst.GetPixel2(0, y - 1).blue) << "row " << y;
        }
    }
    // the filter's side lobes mix a little of the next row into the first
    EXPECT_LE(dst.GetPixel2(0, 0).blue, 5);
    EXPECT_GE(dst.GetPixel2(0, 0).green, 250);
}

// Shrinking a sharp edge: the negative lobes overshoot and are clamped to 0..255.
TEST(CubicResize, OvershootIsClamped)
{
    CLPImage src, dst;
    ASSERT_EQ(src.Create(40, 2), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 40; ++x)
            src.PutPixel(x, y, x < 20 ? Bgra(0, 0, 0, 255) : Bgra(255, 255, 255, 255));
    CCubicResize r;
    ASSERT_EQ(Cubic(r, &src, &dst, 13, 2), 0);
    // output x is centred on source x * 40 / 13; the edge lies between 19 and 20
    for (int x = 0; x < 13; ++x) {
        const int v = dst.GetPixel2(x, 0).blue;
        if (x * 40 / 13.0 < 19.5)
            EXPECT_LE(v, 127) << "dark side at " << x;
        else
            EXPECT_GE(v, 128) << "light side at " << x;
    }
    EXPECT_EQ(dst.GetPixel2(0, 0).blue, 0);
    EXPECT_EQ(dst.GetPixel2(5, 0).blue, 0) << "undershoot clamped to 0";
    EXPECT_EQ(dst.GetPixel2(12, 0).blue, 255);
}

// Six columns shrunk to three, worked by hand. The width shrinks, so B = 0.13 and C = 1.25;
// o = 2, s = 1.05 x 2 = 2.1, radius 4.2. Output column k is centred on source column 2k and
// reads columns trunc(max(0, 2k - 4.2)) .. trunc(min(5, 2k + 4.2)): 0..4, 0..5, 0..5.
// Weights h(d / 2.1) (the filter times 6) at d = 0, 1, 2, 3, 4:
//   5.74, 4.07236, 0.50773, -1.02531, -0.06145.
// Column 1 (centre 2), alpha 0 0 0 255 255 255:
//   positive, columns 0 1 2 3 4: (0, 0.508) + (0, 4.072) -> share trunc(0.508 x 256 / 4.580)
//   = 28, value 0, weight trunc(4.580 x 256) / 256 = 4.578; (0, 5.74) + (255, 4.072) ->
//   share 149, (149 x 0 + 107 x 255) / 256 = 106, weight 9.809; then (0, 4.578) + (106, 9.809)
//   -> share 81, value 72, weight 14.387; the odd column 4 last: (72, 14.387) + (255, 0.508)
//   -> share 247, value 78, weight 14.891. Negative: column 5 alone, 255 with 1.025.
//   (78 x 14.891 - 255 x 1.025) / (14.891 - 1.025) = 64.91 -> 65.
// Column 0 (centre 0): P = 0 with 10.31 against N = 255 with 1.086 -> -30 -> clamped to 0.
// Column 2 (centre 4): columns 0 and 1 are negative (0.061, 1.025), both 0 -> N = 0; the
// positive columns 2..5 merge to 246 -> 246 x 14.387 / (14.387 - 1.086) = 266.1 -> 255.
// The other bytes go the same way; blue, for one: column 0 takes 0 40 80 to P = 19 with
// 10.31 and 120 160 to N = 122 with 1.086, giving 6.88 -> 7. A height of one row is copied.
TEST(CubicResize, SixColumnsShrunkToThreeWorkedByHand)
{
    const int blue[6] = {0, 40, 80, 120, 160, 200};
    const int green[6] = {10, 30, 90, 200, 220, 250};
    const int red[6] = {255, 200, 150, 100, 50, 0};
    const int alpha[6] = {0, 0, 0, 255, 255, 255};
    CLPImage src, dst;
    ASSERT_EQ(src.Create(6, 1), 0);
    for (int x = 0; x < 6; ++x)
        src.PutPixel(x, 0, Bgra(blue[x], green[x], red[x], alpha[x]));
    CCubicResize r;
    ASSERT_EQ(Cubic(r, &src, &dst, 3, 1), 0);
    ASSERT_EQ(dst.m_nWidth, 3u);
    ASSERT_EQ(dst.m_nHeight, 1u);
    EXPECT_EQ(Bytes(dst, 0, 0), (std::vector<int>{7, 0, 242, 0}));
    EXPECT_EQ(Bytes(dst, 1, 0), (std::vector<int>{69, 93, 160, 65}));
    EXPECT_EQ(Bytes(dst, 2, 0), (std::vector<int>{166, 232, 41, 255}));

    // The same values down one column: the width stays, so B = 0.33 and C = 0.73, weights
    // 5.34, 3.65163, 0.59494, -0.55137, -0.03566. Alpha of row 1: positive 0 0 0 255 255 ->
    // 78 with 13.83, negative 255 with 0.551 -> (78 x 13.83 - 255 x 0.551) / 13.28 = 70.65
    // -> 71.
    CLPImage col, colDst;
    ASSERT_EQ(col.Create(1, 6), 0);
    for (int y = 0; y < 6; ++y)
        col.PutPixel(0, y, Bgra(blue[y], green[y], red[y], alpha[y]));
    ASSERT_EQ(Cubic(r, &col, &colDst, 1, 3), 0);
    ASSERT_EQ(colDst.m_nWidth, 1u);
    ASSERT_EQ(colDst.m_nHeight, 3u);
    EXPECT_EQ(Bytes(colDst, 0, 0), (std::vector<int>{13, 10, 234, 0}));
    EXPECT_EQ(Bytes(colDst, 0, 1), (std::vector<int>{74, 98, 154, 71}));
    EXPECT_EQ(Bytes(colDst, 0, 2), (std::vector<int>{162, 225, 46, 254}));
}

TEST(CubicResize, RefusesEmptySizesAndMissingInputs)
{
    CLPImage src, dst;
    NoiseImage(&src, 4, 4, 2);
    CCubicResize r;
    EXPECT_EQ(Cubic(r, &src, &dst, 0, 4), E_FAIL);
    EXPECT_EQ(Cubic(r, &src, &dst, 4, 0), E_FAIL);
    EXPECT_EQ(Cubic(r, &src, &dst, -3, 4), E_FAIL);
    r.SetImages(&src, &dst);
    EXPECT_EQ(r.Process(nullptr), E_FAIL);
    CLPImage empty;
    EXPECT_EQ(Cubic(r, &empty, &dst, 4, 4), E_FAIL);
}

}  // namespace
