// Resampling: nearest (mode 0) and the triangle filter (mode 1).
#include "tests/lpimg/CodecTestUtil.h"

using namespace codectest;

namespace {

const int kNearest = 0, kFiltered = 1;

// A fresh codec serves each call, so nothing carries over from one resample to the next. The
// result is 1 on success and 0 on refusal, unlike Create, which answers 0 on success.
int Resample(const CLPImage* src, CLPImage* dst, int w, int h, int mode)
{
    CLPImageCodec codec;
    return codec.Resample(src, dst, w, h, mode);
}

// An ASSERT in here returns from this helper alone, so a failed Create is recorded but the calling
// test runs on.
void Fill(CLPImage* img, int w, int h, CPixel p)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    for (int i = 0; i < w * h; ++i)
        img->m_pData[i] = p;
}

TEST(Resample, UniformPictureStaysExactlyUniform)
{
    const CPixel colour = CPixel::FromBGRA(77, 200, 10, 130);
    CLPImage src;
    Fill(&src, 7, 5, colour);
    // The sizes mix shrinking on one axis with growing on the other (7x5 to 3x11), a collapse to
    // one pixel and an unchanged size. Equality is exact, so filter weights that round to slightly
    // less than a whole would fail.
    const struct {
        int w, h;
    } sizes[] = {{3, 11}, {20, 2}, {1, 1}, {7, 5}, {64, 3}, {2, 40}};
    for (int mode : {kNearest, kFiltered}) {
        for (const auto& s : sizes) {
            CLPImage dst;
            ASSERT_EQ(Resample(&src, &dst, s.w, s.h, mode), 1);
            ASSERT_EQ((int)dst.m_nWidth, s.w);
            ASSERT_EQ((int)dst.m_nHeight, s.h);
            for (int i = 0; i < s.w * s.h; ++i)
                ASSERT_EQ(dst.m_pData[i].Value(), colour.Value()) << "mode " << mode << " " << s.w << "x" << s.h;
        }
    }
}

// The channel is a byte offset into the four-byte pixel, 0 to 3. The picture must not be empty,
// since the sum is divided by the pixel count.
double ChannelMean(const CLPImage& img, int channel)
{
    double sum = 0;
    const size_t n = (size_t)img.m_nWidth * img.m_nHeight;
    for (size_t i = 0; i < n; ++i)
        sum += ((const BYTE*)&img.m_pData[i])[channel];
    return sum / (double)n;
}

// Shrinking by a whole factor weighs every source pixel alike: the mean stays, and detail
// finer than the new pixels averages out instead of aliasing.
TEST(Resample, FilteredShrinkWeighsEverySourcePixel)
{
    CLPImage noise;
    MakeNoise(&noise, 18, 12, 5);
    // Both 18 and 12 divide by 2 and by 3, giving 9x6 and 6x4. The tolerance of one level leaves
    // room for rounding to bytes.
    for (int factor : {2, 3}) {
        CLPImage dst;
        ASSERT_EQ(Resample(&noise, &dst, 18 / factor, 12 / factor, kFiltered), 1);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(ChannelMean(dst, ch), ChannelMean(noise, ch), 1.0) << "factor " << factor << " channel " << ch;
    }

    // One lit column in four, shrunk four times: a quarter lit everywhere away from the
    // edges (nearest sampling gives all lit or all dark).
    CLPImage stripes, dst;
    Fill(&stripes, 32, 4, CPixel::FromBGRA(0, 0, 0, 255));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 32; x += 4)
            stripes.PutPixel(x, y, CPixel::FromBGRA(255, 255, 255, 255));
    ASSERT_EQ(Resample(&stripes, &dst, 8, 1, kFiltered), 1);
    // A triangle reaching four columns either side of a new pixel's centre meets two lit columns,
    // at distances 1.5 and 2.5. Their weights 0.625 and 0.375 add up to 1 out of a total of 4, so
    // 255 / 4 = 63.75.
    for (int x = 1; x < 7; ++x)
        EXPECT_NEAR(dst.GetPixel2(x, 0).green, 64, 1) << x;
}

TEST(Resample, HalvingKeepsEachBlockItsOwnColour)
{
    const CPixel block[2][2] = {{CPixel::FromBGRA(0, 0, 255, 255), CPixel::FromBGRA(0, 255, 0, 255)},
                                {CPixel::FromBGRA(255, 0, 0, 255), CPixel::FromBGRA(255, 255, 255, 255)}};
    CLPImage src;
    ASSERT_EQ(src.Create(4, 4), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.PutPixel(x, y, block[y / 2][x / 2]);
    for (int mode : {kNearest, kFiltered}) {
        CLPImage dst;
        ASSERT_EQ(Resample(&src, &dst, 2, 2, mode), 1);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                const CPixel p = dst.GetPixel2(x, y);
                if (mode == kNearest) {
                    EXPECT_EQ(p.Value(), block[y][x].Value());
                    continue;
                }
                // the filter reaches into the neighbours, but its own block dominates
                int nearest = -1, best = 1 << 30;
                // k counts the blocks row by row, so the block at x = 1, y = 0 is k = 1, matching
                // y * 2 + x below.
                for (int k = 0; k < 4; ++k) {
                    const int d = p - block[k / 2][k % 2];
                    if (d < best) {
                        best = d;
                        nearest = k;
                    }
                }
                EXPECT_EQ(nearest, y * 2 + x) << x << "," << y;
            }
        }
    }
}

TEST(Resample, EnlargingKeepsCornersAndInterpolatesBetween)
{
    CLPImage src;
    ASSERT_EQ(src.Create(3, 3), 0);
    // With i at most 8 the values stay within a byte (240, 55, 192 and 108 at the end), so none
    // wraps round.
    for (int i = 0; i < 9; ++i)
        src.m_pData[i] = CPixel::FromBGRA((BYTE)(i * 30), (BYTE)(255 - i * 25), (BYTE)(i * i * 3), (BYTE)(100 + i));
    for (int mode : {kNearest, kFiltered}) {
        for (int w : {8, 9, 31}) {
            CLPImage dst;
            ASSERT_EQ(Resample(&src, &dst, w, 7, mode), 1);
            // Corners stay exact under the filter too: at width 8 the first new centre falls at
            // 0.5 * 3 / 8 = 0.19, more than one source pixel from the second centre at 1.5.
            EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(0, 0));
            EXPECT_EQ(dst.GetPixel(w - 1, 0), src.GetPixel(2, 0));
            EXPECT_EQ(dst.GetPixel(0, 6), src.GetPixel(0, 2));
            EXPECT_EQ(dst.GetPixel(w - 1, 6), src.GetPixel(2, 2));
        }
    }
    // Nearest repeats pixels; the filter ramps smoothly from black to white.
    CLPImage two, dst;
    ASSERT_EQ(two.Create(2, 1), 0);
    two.PutPixel(0, 0, CPixel::FromBGRA(0, 0, 0, 255));
    two.PutPixel(1, 0, CPixel::FromBGRA(255, 255, 255, 255));
    ASSERT_EQ(Resample(&two, &dst, 8, 2, kNearest), 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.GetPixel2(x, 1).red, x < 4 ? 0 : 255) << x;
    // dst still holds the 8x2 result, so this call must also replace an existing picture.
    ASSERT_EQ(Resample(&two, &dst, 8, 1, kFiltered), 1);
    for (int x = 1; x < 8; ++x)
        EXPECT_LE(dst.GetPixel2(x - 1, 0).red, dst.GetPixel2(x, 0).red) << x;
    // The middle pixels have their centres at 0.875 and 1.125, between the source centres 0.5 and
    // 1.5, so both must be blends. Nearest sampling would pass the ramp check above but fail here.
    EXPECT_GT(dst.GetPixel2(3, 0).red, 0);
    EXPECT_LT(dst.GetPixel2(4, 0).red, 255);
}

TEST(Resample, InvalidArgumentsAreRefused)
{
    CLPImage src, empty, dst;
    MakeNoise(&src, 4, 3, 1);
    // Each row spoils one argument and keeps the others valid, so a failure points at a single
    // check. In the last row both sides are positive and only their product, ten thousand million
    // pixels, is too large.
    const struct {
        const CLPImage* src;
        CLPImage* dst;
        int w, h, mode;
    } cases[] = {
        {nullptr, &dst, 2, 2, kFiltered}, {&src, nullptr, 2, 2, kFiltered}, {&empty, &dst, 2, 2, kFiltered},
        {&src, &dst, 0, 2, kFiltered},    {&src, &dst, 2, 0, kNearest},     {&src, &dst, -3, 2, kFiltered},
        {&src, &dst, 2, -1, kNearest},    {&src, &dst, 2, 2, 2},            {&src, &dst, 2, 2, -1},
        {&src, &dst, 100000, 100000, kFiltered},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(Resample(cases[i].src, cases[i].dst, cases[i].w, cases[i].h, cases[i].mode), 0) << "case " << i;
}

TEST(Resample, IntoItselfMatchesIntoAnother)
{
    for (int mode : {kNearest, kFiltered}) {
        for (const auto& size : {std::make_pair(3, 2), std::make_pair(11, 9)}) {
            CLPImage img, copy, expect;
            MakeNoise(&img, 6, 5, 21);
            // The in-place call overwrites its source, so the expected picture comes from a
            // duplicate. One size shrinks and one grows, so the result needs both less and more
            // room than the source.
            ASSERT_TRUE(copy.DuplicateFrom(&img));
            ASSERT_EQ(Resample(&copy, &expect, size.first, size.second, mode), 1);
            ASSERT_EQ(Resample(&img, &img, size.first, size.second, mode), 1);
            ASSERT_EQ(img.m_nWidth, expect.m_nWidth);
            ASSERT_EQ(img.m_nHeight, expect.m_nHeight);
            for (int i = 0; i < size.first * size.second; ++i)
                ASSERT_EQ(img.m_pData[i].Value(), expect.m_pData[i].Value()) << "mode " << mode << " pixel " << i;
        }
    }
}

}  // namespace
