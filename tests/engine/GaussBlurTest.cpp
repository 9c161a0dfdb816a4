/*
 * Checks the Gaussian blur of channels and images against hand-worked numbers, a plain reference
 * filter and simple means. Up to sigma 2.5 the picture is filtered at full size, and there the
 * tests demand exact equality. From sigma 3 on the cases go through a shrunk copy that is enlarged
 * again, so those tests look at the factor and the mean instead. Some tests run one processor
 * several times to show that no state carries over.
 */
#include "engine/GaussBlur.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace enginetest;

namespace {

// The run works on the channels set last, so they are set before each call.
HRESULT BlurChannel(CGaussBlur& g, CLPChannel* src, CLPChannel* dst, double sigma)
{
    g.SetChannels(src, dst);
    return g.ProcessChannel(&sigma);
}

HRESULT BlurImage(CGaussBlur& g, CLPImage* src, CLPImage* dst, double sigma)
{
    g.SetImages(src, dst);
    return g.Process(&sigma);
}

TEST(GaussBlur, KernelOfSigmaOne)
{
    // The centre weight sits at index 16, with room for 16 more on either side. The array starts
    // uninitialised, so the zeros checked below must be written by BuildKernel. The return value
    // counts the centre and one side: 4 means offsets -3 to 3.
    int k[33];
    ASSERT_EQ(CGaussBlur::BuildKernel(1.0, k), 4);
    // raw 1024, 621, 138, 11 (total 2564), scaled to 2048
    const int expected[] = {817, 496, 110, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(k[16 + i], expected[i]) << i;
        EXPECT_EQ(k[16 - i], expected[i]) << i;
    }
    for (int i = 4; i <= 16; ++i)
        EXPECT_EQ(k[16 + i], 0);
    EXPECT_EQ(CGaussBlur::BuildKernel(2.5, k), 10);
    EXPECT_EQ(CGaussBlur::BuildKernel(0.01, k), 1);
}

TEST(GaussBlur, LargeSigmasRunOnAShrunkCopy)
{
    // The rows above 2.5 fit factor = trunc(sigma / 3) + 1 and reduced = trunc(sigma / factor).
    // For 10 that is 3 + 1 = 4 and trunc(2.5) = 2. Up to 2.5 sigma keeps its fraction.
    const struct {
        double sigma, reduced;
        int factor;
    } cases[] = {{2.5, 2.5, 1}, {2.7, 2, 1}, {3, 1, 2}, {5, 2, 2}, {10, 2, 4}, {500, 2, 167}, {0.5, 0.5, 1}};
    CLPChannel src, dst;
    NoiseChannel(&src, 20, 20, 1);
    CGaussBlur g;
    for (const auto& c : cases) {
        ASSERT_EQ(BlurChannel(g, &src, &dst, c.sigma), 0) << c.sigma;
        EXPECT_EQ(g.m_dSigma, c.reduced) << c.sigma;
        EXPECT_EQ(g.m_nFactor, c.factor) << c.sigma;
    }
}

TEST(GaussBlur, ConstantStaysConstantUpToSigmaTwoAndAHalf)
{
    for (double sigma : {0.3, 0.5, 1.0, 1.5, 2.0, 2.5}) {
        // The first four sizes are shorter than the 19 taps of sigma 2.5, so both ends cut the
        // window at once. The truncated weights do not add up to 2048 (817 + 2 x 614 = 2045 at
        // sigma 1), so a constant survives only if the sum is divided by the weights actually
        // used.
        for (auto size : {std::pair<int, int>{7, 5}, {1, 9}, {9, 1}, {1, 1}, {30, 23}}) {
            CGaussBlur g;
            CLPChannel c, cd;
            FillChannel(&c, size.first, size.second, 201);
            ASSERT_EQ(BlurChannel(g, &c, &cd, sigma), 0);
            EXPECT_EQ(ChannelValues(cd), std::vector<int>((size_t)size.first * size.second, 201)) << sigma;
            CLPImage im, id;
            FillImage(&im, size.first, size.second, Bgra(1, 128, 254, 255));
            ASSERT_EQ(BlurImage(g, &im, &id, sigma), 0);
            for (size_t i = 0; i < (size_t)size.first * size.second; ++i)
                ASSERT_EQ(id.m_pData[i].Value(), im.m_pData[0].Value()) << sigma;
        }
    }
}

// Worked by hand with the sigma-1 weights 817, 496, 110, 8; the window is cut at the ends
// and divided by the weights it kept. A row and a column give the same numbers.
TEST(GaussBlur, BothPassesCutTheWindowAtTheEnds)
{
    // End: 110 x 255 / (817 + 496 + 110 + 8) = 28050 / 1431 = 19. Next: 496 x 255 / 1927 = 65.
    // Middle: 817 x 255 / 2029 = 102, where only the two weights of 8 fall outside.
    const std::vector<int> expected = {19, 65, 102, 65, 19};
    CGaussBlur g;
    CLPChannel col, row, out;
    SetChannel(&col, 1, 5, {0, 0, 255, 0, 0});
    ASSERT_EQ(BlurChannel(g, &col, &out, 1.0), 0);
    EXPECT_EQ(ChannelValues(out), expected);
    SetChannel(&row, 5, 1, {0, 0, 255, 0, 0});
    ASSERT_EQ(BlurChannel(g, &row, &out, 1.0), 0);
    EXPECT_EQ(ChannelValues(out), expected);

    CLPImage img, blurred;
    ASSERT_EQ(img.Create(5, 1), 0);
    for (int x = 0; x < 5; ++x)
        img.PutPixel(x, 0, x == 2 ? Bgra(255, 0, 255, 255) : Bgra(0, 0, 0, 255));
    ASSERT_EQ(BlurImage(g, &img, &blurred, 1.0), 0);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(blurred.GetPixel2(x, 0).blue, expected[x]);
        EXPECT_EQ(blurred.GetPixel2(x, 0).green, 0);
        EXPECT_EQ(blurred.GetPixel2(x, 0).red, expected[x]);
        EXPECT_EQ(blurred.GetPixel2(x, 0).alpha, 255);
    }
}

// The plain separable filter, column by column, as a reference for the row-wise pass.
std::vector<int> ReferenceBlur(const std::vector<int>& in, int w, int h, int lanes, double sigma)
{
    int k[33];
    const int n = CGaussBlur::BuildKernel(sigma, k);
    // Blurs along one direction: count is the length of a line in that direction, lines the number
    // of such lines. lanes is 1 for a channel and 4 for the interleaved bytes of an image.
    auto pass = [&](const std::vector<int>& src, int count, int lines, bool horizontal) {
        std::vector<int> dst(src.size());
        for (int line = 0; line < lines; ++line)
            for (int l = 0; l < lanes; ++l)
                for (int i = 0; i < count; ++i) {
                    int acc = 0, sum = 0;
                    for (int p = std::max(0, i - n + 1); p <= std::min(count, i + n) - 1; ++p) {
                        const size_t at = horizontal ? ((size_t)line * w + p) * lanes + l : ((size_t)p * w + line) * lanes + l;
                        acc += k[16 + p - i] * src[at];
                        sum += k[16 + p - i];
                    }
                    const size_t at = horizontal ? ((size_t)line * w + i) * lanes + l : ((size_t)i * w + line) * lanes + l;
                    // Truncates after each pass, so the column pass works on integers already
                    // rounded down. That makes the order, rows first, part of the result.
                    dst[at] = acc / sum;
                }
        return dst;
    };
    return pass(pass(in, w, h, true), h, w, false);
}

TEST(GaussBlur, SameAsThePlainColumnFilter)
{
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {13, 9}, {3, 20}, {25, 2}};
    for (double sigma : {0.6, 1.0, 1.7, 2.5}) {
        for (const auto& s : sizes) {
            CGaussBlur g;
            CLPChannel c, cd;
            NoiseChannel(&c, s.w, s.h, (uint32_t)(s.w * 31 + s.h));
            ASSERT_EQ(BlurChannel(g, &c, &cd, sigma), 0);
            EXPECT_EQ(ChannelValues(cd), ReferenceBlur(ChannelValues(c), s.w, s.h, 1, sigma)) << sigma << " " << s.w << "x" << s.h;

            CLPImage im, id;
            NoiseImage(&im, s.w, s.h, (uint32_t)(s.w * 7 + s.h));
            ASSERT_EQ(BlurImage(g, &im, &id, sigma), 0);
            const BYTE* ib = (const BYTE*)im.m_pData;
            const BYTE* ob = (const BYTE*)id.m_pData;
            const size_t n = (size_t)s.w * s.h * 4;
            EXPECT_EQ(std::vector<int>(ob, ob + n), ReferenceBlur(std::vector<int>(ib, ib + n), s.w, s.h, 4, sigma))
                << sigma << " " << s.w << "x" << s.h;
        }
    }
}

TEST(GaussBlur, TinySigmaCopiesAndTheFactorIsResetEachRun)
{
    CLPChannel c, cd, fresh;
    NoiseChannel(&c, 16, 12, 9);
    CGaussBlur g;
    ASSERT_EQ(BlurChannel(g, &c, &cd, 0.005), 0);
    EXPECT_TRUE(SameBytes(c, cd));

    // The run at sigma 10 leaves a factor of 4 behind. The next one at 0.5 has to set it back to 1
    // and match a processor that has never run before.
    ASSERT_EQ(BlurChannel(g, &c, &cd, 10.0), 0);
    ASSERT_EQ(BlurChannel(g, &c, &cd, 0.5), 0);
    EXPECT_EQ(g.m_nFactor, 1);
    CGaussBlur other;
    ASSERT_EQ(BlurChannel(other, &c, &fresh, 0.5), 0);
    EXPECT_TRUE(SameBytes(cd, fresh));
}

// Factor 2 on a 3 x 3 image: the shrunk copy is the mean of the top-left 2 x 2 block, and
// enlarging one pixel is a box average that repeats it.
TEST(GaussBlur, ThreeByThreeImageAtSigmaFive)
{
    CLPImage img, out;
    NoiseImage(&img, 3, 3, 4);
    CGaussBlur g;
    ASSERT_EQ(BlurImage(g, &img, &out, 5.0), 0);
    ASSERT_EQ(g.m_nFactor, 2);
    ASSERT_EQ(out.m_nWidth, 3u);
    ASSERT_EQ(out.m_nHeight, 3u);
    for (int b = 0; b < 4; ++b) {
        int sum = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                sum += ((const BYTE*)img.GetBuffer(x, y))[b];
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(((const BYTE*)&out.m_pData[i])[b], sum / 4) << "byte " << b;
    }
}

// A radius far larger than the picture (the feather dialog allows sigma 500): the shrunk copy
// would have no pixels. It is kept at one pixel, the mean of the whole picture.
TEST(GaussBlur, SigmaBeyondThePictureBlursToItsMean)
{
    // At sigma 500 the factor is 167. 150 / 167 gives 0 in both directions, while 300 x 2 gives 1
    // column and 0 rows, so a shortage on one side only is covered too.
    for (auto size : {std::pair<int, int>{150, 150}, {5, 5}, {1, 1}, {300, 2}}) {
        CLPChannel c, cd;
        NoiseChannel(&c, size.first, size.second, 3);
        unsigned sum = 0;
        for (int v : ChannelValues(c))
            sum += (unsigned)v;
        const unsigned mean = sum / (unsigned)(size.first * size.second);
        CGaussBlur g;
        ASSERT_EQ(BlurChannel(g, &c, &cd, 500.0), 0);
        ASSERT_EQ((int)cd.m_nWidth, size.first);
        ASSERT_EQ((int)cd.m_nHeight, size.second);
        if (size.first == 1 && size.second == 1) {
            EXPECT_EQ(cd.m_pData[0], c.m_pData[0]);
        }
        // a one-pixel channel enlarged bilinearly comes out at mean * 255 * 255 / 65536
        if (size.first > 1 && size.second > 1 && size.first < 167 && size.second < 167) {
            // The enlargement costs a level: a mean of 128 gives 128 x 65025 = 8323200, and
            // shifted right by 16 that is 127.
            EXPECT_EQ(ChannelValues(cd), std::vector<int>(cd.m_nSize, (int)(mean * 65025 >> 16))) << size.first;
        }

        CLPImage im, id;
        FillImage(&im, size.first, size.second, Bgra(10, 20, 30, 40));
        ASSERT_EQ(BlurImage(g, &im, &id, 500.0), 0);
        // An image comes back exact, unlike the channel above. m_nSize counts bytes here, hence
        // the division by 4.
        for (size_t i = 0; i < id.m_nSize / 4; ++i)
            ASSERT_EQ(id.m_pData[i].Value(), im.m_pData[0].Value());
    }
}

TEST(GaussBlur, RefusesMissingInputsAndBlurringInPlace)
{
    CLPChannel c, cd;
    NoiseChannel(&c, 4, 4, 1);
    CGaussBlur g;
    g.SetChannels(&c, &cd);
    EXPECT_EQ(g.ProcessChannel(nullptr), E_FAIL);
    EXPECT_EQ(BlurChannel(g, &c, &c, 1.0), E_FAIL);
    EXPECT_EQ(BlurChannel(g, &c, nullptr, 1.0), E_FAIL);
    double nan = std::numeric_limits<double>::quiet_NaN();
    // The call before left a null destination. Valid channels are set again so that NaN is the
    // only reason left to refuse.
    g.SetChannels(&c, &cd);
    EXPECT_EQ(g.ProcessChannel(&nan), E_FAIL);
    CLPImage im;
    NoiseImage(&im, 2, 2, 1);
    EXPECT_EQ(BlurImage(g, &im, &im, 1.0), E_FAIL);
}

}  // namespace
