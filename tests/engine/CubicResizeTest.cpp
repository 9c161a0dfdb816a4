#include "engine/CubicResize.h"

#include "tests/engine/EngineTestUtil.h"

using namespace enginetest;

namespace {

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
