#include "imaging/Resize.h"

#include "tests/engine/EngineTestUtil.h"

#include <vector>

using namespace enginetest;

namespace {

struct Rgba {
    int b, g, r, a;
};

void ExpectPixel(const CLPImage& img, int x, int y, Rgba e)
{
    const CPixel p = img.GetPixel2(x, y);
    EXPECT_EQ(p.blue, e.b) << "at " << x << "," << y;
    EXPECT_EQ(p.green, e.g) << "at " << x << "," << y;
    EXPECT_EQ(p.red, e.r) << "at " << x << "," << y;
    EXPECT_EQ(p.alpha, e.a) << "at " << x << "," << y;
}

// Enlarging one colour by a half: the doubled half-products lose a little, the colour bias
// puts some of it back, and the last row (no row below it) is computed in full precision.
TEST(ResizeImageRect, EnlargesOneColourWithTheFixedPointLosses)
{
    CLPImage src, dst;
    FillImage(&src, 2, 2, Bgra(100, 100, 100, 255));
    ASSERT_EQ(ResizeImageRect(&src, &dst, 3, 3, 0, 0, -1, -1), 1);
    ASSERT_EQ(dst.m_nWidth, 3u);
    ASSERT_EQ(dst.m_nHeight, 3u);
    for (int y = 0; y < 2; ++y) {
        ExpectPixel(dst, 0, y, {98, 98, 98, 252});
        ExpectPixel(dst, 1, y, {98, 98, 98, 250});
        ExpectPixel(dst, 2, y, {98, 98, 98, 252});
    }
    for (int x = 0; x < 3; ++x)
        ExpectPixel(dst, x, 2, {99, 99, 99, 253});

    // The same rectangle with a row below it in the image: the last output row is an
    // ordinary interpolation whose lower neighbour has weight 0.
    CLPImage taller, dst2;
    FillImage(&taller, 2, 3, Bgra(100, 100, 100, 255));
    ASSERT_EQ(ResizeImageRect(&taller, &dst2, 3, 3, 0, 0, 2, 2), 1);
    ExpectPixel(dst2, 0, 2, {98, 98, 98, 252});
    ExpectPixel(dst2, 1, 2, {98, 98, 98, 250});

    CLPImage white, dst3;
    FillImage(&white, 2, 2, Bgra(255, 255, 255, 255));
    ASSERT_EQ(ResizeImageRect(&white, &dst3, 3, 3, 0, 0, -1, -1), 1);
    ExpectPixel(dst3, 0, 0, {254, 254, 254, 252});
}

TEST(ResizeImageRect, EmptySizeGivesOneWhitePixel)
{
    CLPImage src, dst;
    FillImage(&src, 4, 4, Bgra(1, 2, 3, 4));
    for (auto size : {std::pair<int, int>{0, 5}, {5, 0}, {0, 0}}) {
        ASSERT_EQ(ResizeImageRect(&src, &dst, size.first, size.second, 0, 0, -1, -1), 1);
        ASSERT_EQ(dst.m_nWidth, 1u);
        ASSERT_EQ(dst.m_nHeight, 1u);
        EXPECT_EQ(dst.m_pData[0].Value(), 0xFFFFFFFFu);
    }
    CLPChannel csrc, cdst;
    FillChannel(&csrc, 4, 4, 7);
    ASSERT_EQ(ResizeChannelRect(&csrc, &cdst, 0, 5, 0, 0, -1, -1), 1);
    EXPECT_EQ(cdst.m_nWidth, 0u);
    EXPECT_EQ(cdst.m_nHeight, 5u);
}

// A side of one pixel, in or out, is a box average: each output is the mean of the source
// pixels mapped onto it; no division by w - 1 or h - 1.
TEST(ResizeImageRect, OnePixelSideIsABoxAverage)
{
    CLPImage src, dst;
    NoiseImage(&src, 120, 60, 3);
    ASSERT_EQ(ResizeImageRect(&src, &dst, 20, 1, 10, 5, 100, 50), 1);
    ASSERT_EQ(dst.m_nWidth, 20u);
    ASSERT_EQ(dst.m_nHeight, 1u);
    for (int X = 0; X < 20; ++X) {
        for (int b = 0; b < 4; ++b) {
            unsigned sum = 0;
            for (int y = 5; y < 55; ++y)
                for (int x = 10 + 5 * X; x < 15 + 5 * X; ++x)
                    sum += ((const BYTE*)src.GetBuffer(x, y))[b];
            EXPECT_EQ(((const BYTE*)dst.GetBuffer(X, 0))[b], sum / 250) << "column " << X << " byte " << b;
        }
    }

    // a one-pixel-wide rectangle enlarged: every output row repeats its source row's pixel
    CLPImage col, tall;
    ASSERT_EQ(col.Create(3, 2), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            col.PutPixel(x, y, Bgra(10 * x + y, 50, 60, 70));
    ASSERT_EQ(ResizeImageRect(&col, &tall, 4, 4, 2, 0, 1, -1), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ExpectPixel(tall, x, y, {20 + y / 2, 50, 60, 70});

    CLPChannel c, c1;
    SetChannel(&c, 4, 2, {10, 20, 30, 40, 50, 60, 70, 80});
    ASSERT_EQ(ResizeChannelRect(&c, &c1, 1, 2, 0, 0, -1, -1), 1);
    EXPECT_EQ(ChannelValues(c1), (std::vector<int>{25, 65}));
    ASSERT_EQ(ResizeChannelRect(&c, &c1, 2, 1, 0, 0, -1, -1), 1);
    EXPECT_EQ(ChannelValues(c1), (std::vector<int>{35, 55}));
}

// Worked by hand from the channel formula; the rectangle reaches the last column and row,
// where the right neighbour has weight 0 and must not be read (under the sanitizers this is
// one byte past the buffer).
TEST(ResizeChannelRect, BilinearValuesAtTheImageEdges)
{
    CLPChannel src, dst;
    SetChannel(&src, 2, 2, {0, 100, 200, 50});
    ASSERT_EQ(ResizeChannelRect(&src, &dst, 3, 3, 0, 0, -1, -1), 1);
    EXPECT_EQ(ChannelValues(dst), (std::vector<int>{0, 49, 99, 99, 86, 73, 198, 123, 49}));

    // the image's last row alone
    CLPChannel wide, out;
    SetChannel(&wide, 3, 2, {1, 2, 3, 200, 100, 0});
    ASSERT_EQ(ResizeChannelRect(&wide, &out, 5, 2, 0, 1, -1, 1), 1);
    // (L * (255 - f) + R * f) * 255 / 65536 with f 0, 128, 0, 128, 0
    EXPECT_EQ(ChannelValues(out), (std::vector<int>{198, 148, 99, 49, 0, 198, 148, 99, 49, 0}));
}

// -1 reaches the right or bottom edge from any corner; a rectangle that does not lie inside
// the source is refused instead of read.
TEST(ResizeRect, MinusOneMeansToTheEdgeAndOutsideRectanglesAreRefused)
{
    CLPImage img;
    NoiseImage(&img, 9, 7, 11);
    CLPChannel ch;
    NoiseChannel(&ch, 9, 7, 12);
    const struct {
        int x0, y0, rw, rh, w, h;
    } rects[] = {{0, 0, 9, 7, 5, 4}, {3, 2, 6, 5, 11, 13}, {8, 6, 1, 1, 3, 2}, {2, 6, 7, 1, 4, 3}, {8, 0, 1, 7, 2, 9}};
    for (const auto& r : rects) {
        CLPImage a, b;
        ASSERT_EQ(ResizeImageRect(&img, &a, r.w, r.h, r.x0, r.y0, r.rw, r.rh), 1);
        ASSERT_EQ(ResizeImageRect(&img, &b, r.w, r.h, r.x0, r.y0, -1, -1), 1);
        EXPECT_TRUE(SameBytes(a, b)) << r.x0 << "," << r.y0;
        CLPChannel c, d;
        ASSERT_EQ(ResizeChannelRect(&ch, &c, r.w, r.h, r.x0, r.y0, r.rw, r.rh), 1);
        ASSERT_EQ(ResizeChannelRect(&ch, &d, r.w, r.h, r.x0, r.y0, r.rw, -1), 1);
        EXPECT_TRUE(SameBytes(c, d)) << r.x0 << "," << r.y0;
    }
    // corners of an enlargement of the lower-right part land on the rectangle's corners
    CLPChannel part;
    ASSERT_EQ(ResizeChannelRect(&ch, &part, 7, 9, 3, 2, -1, -1), 1);
    EXPECT_EQ(*part.GetPixelPtr(0, 0), (*ch.GetPixelPtr(3, 2) * 255 * 255) >> 16);

    const struct {
        int x0, y0, rw, rh;
    } bad[] = {{0, 0, 10, 7}, {0, 0, 9, 8}, {-1, 0, 3, 3}, {0, -1, 3, 3}, {9, 0, -1, 3}, {0, 7, 3, -1}, {2, 2, 0, 3}, {2, 2, 3, 0}};
    for (const auto& r : bad) {
        CLPImage a;
        CLPChannel c;
        EXPECT_EQ(ResizeImageRect(&img, &a, 4, 4, r.x0, r.y0, r.rw, r.rh), 0) << r.x0 << "," << r.y0 << " " << r.rw << "x" << r.rh;
        EXPECT_EQ(ResizeImageRect(&img, &a, 1, 4, r.x0, r.y0, r.rw, r.rh), 0);
        EXPECT_EQ(ResizeChannelRect(&ch, &c, 4, 4, r.x0, r.y0, r.rw, r.rh), 0);
        EXPECT_EQ(ResizeChannelRect(&ch, &c, 4, 1, r.x0, r.y0, r.rw, r.rh), 0);
    }
    CLPImage self;
    NoiseImage(&self, 4, 4, 1);
    EXPECT_EQ(ResizeImageRect(&self, &self, 8, 8, 0, 0, -1, -1), 0) << "resizing into itself";
}

// A photograph wider than 4096 pixels: x * (rw - 1) * 256 passes 2^31, and a 32-bit fraction
// would weigh the neighbours wrongly. Columns alternate black and white, so every output
// shows its weight: it must stay near the interpolation at x * (rw - 1) / (w - 1).
TEST(ResizeRect, WideEnlargementWeighsNeighboursRightly)
{
    const int sw = 2144, w = 4288;
    CLPChannel ch, out;
    ASSERT_EQ(ch.Create(sw, 2), 0);
    CLPImage img, big;
    ASSERT_EQ(img.Create(sw, 2), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < sw; ++x) {
            const int v = x % 2 ? 255 : 0;
            *ch.GetPixelPtr(x, y) = (BYTE)v;
            img.PutPixel(x, y, Bgra(v, v, v, v));
        }
    ASSERT_EQ(ResizeChannelRect(&ch, &out, w, 2, 0, 0, -1, -1), 1);
    ASSERT_EQ(ResizeImageRect(&img, &big, w, 2, 0, 0, -1, -1), 1);
    for (int x = 0; x < w; ++x) {
        const double p = x * (double)(sw - 1) / (w - 1);
        const int i = (int)p;
        const double t = p - i;
        const double l = i % 2 ? 255 : 0, r = i + 1 < sw ? ((i + 1) % 2 ? 255 : 0) : l;
        const double ideal = l * (1 - t) + r * t;
        // 8-bit weights and the 255 x 255 / 65536 scale lose up to 3; the image's doubled
        // half-products up to 10
        ASSERT_NEAR(*out.GetPixelPtr(x, 0), ideal, 3.0) << "channel at " << x;
        ASSERT_NEAR(*out.GetPixelPtr(x, 1), ideal, 3.0) << "channel at " << x;
        ASSERT_NEAR(big.GetPixel2(x, 0).alpha, ideal, 10.0) << "image at " << x;
    }
}

TEST(ShrinkArea, AveragesByCoveredArea)
{
    CLPChannel c, out;
    FillChannel(&c, 9, 6, 200);
    ASSERT_EQ(out.Create(3, 2), 0);
    ASSERT_EQ(ShrinkChannelArea(&c, &out, 3, 2), 1);
    EXPECT_EQ(ChannelValues(out), (std::vector<int>(6, 200)));

    // 1.5 source pixels an output pixel: the middle one is split half and half
    SetChannel(&c, 3, 1, {30, 60, 90});
    ASSERT_EQ(out.Create(2, 1), 0);
    ASSERT_EQ(ShrinkChannelArea(&c, &out, 2, 1), 1);
    EXPECT_EQ(ChannelValues(out), (std::vector<int>{40, 80}));

    CLPImage img, shrunk;
    ASSERT_EQ(img.Create(3, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            img.PutPixel(x, y, Bgra(30 * (x + 1), 30 * (y + 1), 255, 7));
    ASSERT_EQ(shrunk.Create(2, 2), 0);
    ASSERT_EQ(ShrinkImageArea(&img, &shrunk, 2, 2), 1);
    ExpectPixel(shrunk, 0, 0, {40, 40, 255, 7});
    ExpectPixel(shrunk, 1, 0, {80, 40, 255, 7});
    ExpectPixel(shrunk, 1, 1, {80, 80, 255, 7});

    // a 12-megapixel-sized sum does not wrap: one output pixel from a large constant area
    CLPChannel large, one;
    FillChannel(&large, 3000, 1500, 255);
    ASSERT_EQ(one.Create(1, 1), 0);
    ASSERT_EQ(ShrinkChannelArea(&large, &one, 1, 1), 1);
    EXPECT_EQ(one.m_pData[0], 255);

    // sizes that do not fit are refused
    ASSERT_EQ(out.Create(4, 1), 0);
    EXPECT_EQ(ShrinkChannelArea(&c, &out, 4, 1), 0) << "larger than the source";
    EXPECT_EQ(ShrinkChannelArea(&c, &out, 2, 1), 0) << "destination not created at that size";
    EXPECT_EQ(ShrinkChannelArea(&c, &out, 0, 1), 0);
}

// Ten by ten into three by three, each row 75 185 170 40 115 190 150 200 185 20. sx = sy =
// 10 / 3 in single precision; D = trunc(11.111111 x 1024) = 11377. The boundary at 3.3333
// splits pixel 3 into 342 before and trunc(0.6667 x 1024) = 682 beyond; the one at 6.6667
// splits pixel 6 into 683 and trunc(0.3333 x 1024) = 341. Output (0, 1), rows 3 (682), 4, 5
// (whole) and 6 (683) of columns 0..2 (sum 430) and column 3 (40, 342 of it):
//   rows 4, 5: 2 x (430 x 1024 + 40 x 342) = 908000
//   row 3: 430 x 682 + trunc(40 x 342 x 682 / 1024) = 293260 + 9111
//   row 6: 430 x 683 + trunc(40 x 342 x 683 / 1024) = 293690 + 9124
//   1513185 / 11377 = 133 (with a rounded divisor 11378 it would be 132).
// Output (0, 0) takes rows 0..2 whole and 342 of row 3: 133 too (132 with the splits
// rounded, 683 beyond the first boundary).
TEST(ShrinkArea, TenIntoThreeWorkedByHand)
{
    const int row[10] = {75, 185, 170, 40, 115, 190, 150, 200, 185, 20};
    CLPChannel c, out;
    ASSERT_EQ(c.Create(10, 10), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            *c.GetPixelPtr(x, y) = (BYTE)row[x];
    ASSERT_EQ(out.Create(3, 3), 0);
    ASSERT_EQ(ShrinkChannelArea(&c, &out, 3, 3), 1);
    EXPECT_EQ(ChannelValues(out), (std::vector<int>{133, 129, 136, 133, 129, 136, 133, 129, 136}));

    // the image form, the row running down green instead
    CLPImage img, shrunk;
    ASSERT_EQ(img.Create(10, 10), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.PutPixel(x, y, Bgra(row[x], row[y], 0, 255));
    ASSERT_EQ(shrunk.Create(3, 3), 0);
    ASSERT_EQ(ShrinkImageArea(&img, &shrunk, 3, 3), 1);
    const int col[3] = {133, 129, 136};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(shrunk.GetPixel2(x, y).blue, col[x]) << x << "," << y;
            EXPECT_EQ(shrunk.GetPixel2(x, y).green, col[y]) << x << "," << y;
        }
}

TEST(ShrinkImage2Tap, BlendsTwoSamplesPerAxis)
{
    CLPImage img, out;
    ASSERT_EQ(img.Create(3, 1), 0);
    img.PutPixel(0, 0, Bgra(30, 0, 0, 255));
    img.PutPixel(1, 0, Bgra(60, 100, 0, 255));
    img.PutPixel(2, 0, Bgra(90, 201, 0, 255));
    ASSERT_EQ(out.Create(2, 1), 0);
    ASSERT_EQ(ShrinkImage2Tap(&img, &out, 2, 1), 1);
    ExpectPixel(out, 0, 0, {30, 0, 0, 255});
    ExpectPixel(out, 1, 0, {75, 150, 0, 255});

    CLPImage col, half;
    ASSERT_EQ(col.Create(1, 4), 0);
    for (int y = 0; y < 4; ++y)
        col.PutPixel(0, y, Bgra(10 * y, 0, 0, 0));
    ASSERT_EQ(half.Create(1, 3), 0);
    ASSERT_EQ(ShrinkImage2Tap(&col, &half, 1, 3), 1);
    // rows at 0, 4/3 and 8/3: weights 256, 170 and 85 on the first row of each pair
    EXPECT_EQ(half.GetPixel2(0, 0).blue, 0);
    EXPECT_EQ(half.GetPixel2(0, 1).blue, (10 * 170 + 20 * 86) / 256);
    EXPECT_EQ(half.GetPixel2(0, 2).blue, (20 * 85 + 30 * 171) / 256);

    // Ten into three: a = 10/3 gives c0 = 3, c1 = 6 and wc = trunc(0.6667 x 256) = 170;
    // a = 20/3 gives c0 = 6, c1 = trunc(10) held to 9, wc = trunc(0.3333 x 256) = 85.
    // Columns 3 and 6 are 200 and 60: (200 x 170 + 60 x 86) / 256 = 152 (153 with wc 171);
    // (60 x 85 + 90 x 171) / 256 = 80. Rows the same way, down green.
    const int ten[10] = {0, 10, 20, 200, 40, 50, 60, 70, 80, 90};
    CLPImage big, three;
    ASSERT_EQ(big.Create(10, 10), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            big.PutPixel(x, y, Bgra(ten[x], ten[y], 0, 255));
    ASSERT_EQ(three.Create(3, 3), 0);
    ASSERT_EQ(ShrinkImage2Tap(&big, &three, 3, 3), 1);
    const int want[3] = {0, 152, 80};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(three.GetPixel2(x, y).blue, want[x]) << x << "," << y;
            EXPECT_EQ(three.GetPixel2(x, y).green, want[y]) << x << "," << y;
        }

    ASSERT_EQ(out.Create(3, 3), 0);
    EXPECT_EQ(ShrinkImage2Tap(&img, &out, 2, 1), 0) << "destination not created at that size";
}

}  // namespace
