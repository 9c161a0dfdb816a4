#include "engine/ColorKeyMatting.h"

#include "lpimg/LPImageCodec.h"
#include "tests/engine/EngineTestUtil.h"

#include <vector>

using namespace enginetest;

namespace {

CPixel Rgb(int r, int g, int b)
{
    return Bgra(b, g, r, 255);
}

BlueMattingParams Params(CPixel key, int tolerance, int low, int high, BOOL backCalc, BOOL jpeg, BOOL feather)
{
    return BlueMattingParams{key, tolerance, low, high, TRUE, backCalc, jpeg, feather};
}

TEST(ColorKeyMatting, HueCircleAgreesWithTheCodec)
{
    const struct {
        int r, g, b, hue;
    } cases[] = {
        {255, 0, 0, 0},   {0, 255, 0, 85},  {0, 0, 255, 170}, {255, 255, 0, 42}, {0, 255, 255, 127},
        {255, 0, 10, 255},  // (0 - 10) * 255 / 1530 = -1, taken modulo 256
        {128, 128, 128, 0}, {20, 60, 200, 161},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CColorKeyMatting::HueOf(c.r, c.g, c.b), c.hue) << c.r << "," << c.g << "," << c.b;
        CPixel p = Rgb(c.r, c.g, c.b);
        CLPImageCodec::RGB2HSB(&p, 1);
        EXPECT_EQ(p.red, c.hue) << "codec hue of " << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(CColorKeyMatting::HueDistance(10, 250), 16);
    EXPECT_EQ(CColorKeyMatting::HueDistance(0, 128), 128);
    EXPECT_EQ(CColorKeyMatting::HueDistance(0, 129), 127);
}

TEST(ColorKeyMatting, SoftCurve)
{
    BYTE curve[256];
    CColorKeyMatting::BuildSoftCurve(curve);
    const int at[][2] = {{0, 0}, {1, 15}, {35, 86}, {100, 136}, {128, 154}, {200, 205}, {248, 248}, {255, 255}};
    for (const auto& a : at)
        EXPECT_EQ(curve[a[0]], a[1]) << a[0];
}

struct KeyRun {
    CLPImage src, dst;
    CColorKeyMatting step;
    HRESULT Go(const BlueMattingParams& p)
    {
        step.SetImages(&src, &dst);
        return step.Process(&p);
    }
};

// The hue weight is a Gaussian of the hue distance with width s = tolerance * 32 / 100 + 1,
// the exponent divided in real numbers: 255 at 0, 154 at s, 34 at 2s.
TEST(ColorKeyMatting, HueWeightWidthFollowsTheTolerance)
{
    const struct {
        int tolerance, s;
    } cases[] = {{50, 17}, {0, 1}, {100, 33}};
    for (const auto& c : cases) {
        KeyRun r;
        FillImage(&r.src, 2, 2, Rgb(0, 0, 255));
        ASSERT_EQ(r.Go(Params(Rgb(0, 0, 255), c.tolerance, 0, 255, FALSE, FALSE, FALSE)), 0);
        EXPECT_EQ(r.step.m_gauss[0], 255);
        EXPECT_EQ(r.step.m_gauss[c.s], 154) << c.tolerance;
        EXPECT_EQ(r.step.m_gauss[2 * c.s], 34) << c.tolerance;
        EXPECT_EQ(r.step.m_keyHsb.red, 170);
    }
}

// Pure blue under a blue key has raw alpha 255 - 220 = 35; grey has no chroma and stays 255.
// Under ten pixels the threshold is the tolerance offset alone: (tolerance - 50) / 4.
TEST(ColorKeyMatting, RawAlphaAndToleranceOffset)
{
    const struct {
        int tolerance, alpha;
    } cases[] = {
        {50, 86},   // 35 * 255 / 252 = 35, soft curve 86
        {100, 73},  // t 12: 23 * 255 / 240 = 24, soft curve 73
        {0, 96},    // t -12: 47 * 255 / 264 = 45, soft curve 96
        {70, 80},   // t 5: 30 * 255 / 247 = 30, soft curve 80
    };
    for (const auto& c : cases) {
        KeyRun r;
        ASSERT_EQ(r.src.Create(2, 1), 0);
        r.src.PutPixel(0, 0, Rgb(0, 0, 255));
        r.src.PutPixel(1, 0, Rgb(90, 90, 90));
        ASSERT_EQ(r.Go(Params(Rgb(0, 0, 255), c.tolerance, 0, 255, FALSE, FALSE, FALSE)), 0);
        EXPECT_EQ(r.step.m_hue.m_pData[0], 170);
        EXPECT_EQ(r.step.m_alpha.m_pData[0], c.alpha) << c.tolerance;
        EXPECT_EQ(r.step.m_alpha.m_pData[1], 255) << c.tolerance;
        EXPECT_EQ(r.dst.GetPixel2(0, 0).alpha, c.alpha);
        EXPECT_EQ(r.dst.GetPixel2(0, 0).blue, 255) << "colour kept without back-calculation";
    }
}

// Ten pixels: the threshold is the first bin that holds a tenth of them, one past the blue
// pixel's raw 35, so that pixel is cut to 0 and comes out as transparent black.
TEST(ColorKeyMatting, HistogramThresholdCutsTheLowestTenth)
{
    KeyRun r;
    FillImage(&r.src, 5, 2, Rgb(90, 90, 90));
    r.src.PutPixel(3, 1, Rgb(0, 0, 255));
    ASSERT_EQ(r.Go(Params(Rgb(0, 0, 255), 50, 0, 255, TRUE, FALSE, FALSE)), 0);
    EXPECT_EQ(r.dst.GetPixel(3, 1), 0u);
    EXPECT_EQ(r.dst.GetPixel2(0, 0).Value(), Rgb(90, 90, 90).Value());
}

// Un-mixing a pixel of the key's hue at alpha 135 leaves (113, 113, 151); being of the key's
// hue it turns grey: (6 x 113 + 3 x 113 + 151) / 10 = 116. A hue far from the key keeps the
// un-mixed colour.
TEST(ColorKeyMatting, SpillOfTheKeyHueTurnsGrey)
{
    KeyRun r;
    ASSERT_EQ(r.src.Create(2, 1), 0);
    r.src.PutPixel(0, 0, Rgb(60, 60, 200));
    r.src.PutPixel(1, 0, Rgb(200, 60, 60));
    ASSERT_EQ(r.Go(Params(Rgb(0, 0, 255), 50, 0, 255, TRUE, FALSE, FALSE)), 0);
    const CPixel p = r.dst.GetPixel2(0, 0);
    EXPECT_EQ(p.red, 116);
    EXPECT_EQ(p.green, 116);
    EXPECT_EQ(p.blue, 116);
    EXPECT_EQ(p.alpha, 158);  // soft curve of 135
    EXPECT_EQ(r.dst.GetPixel(1, 0), Rgb(200, 60, 60).Value());
}

TEST(ColorKeyMatting, AlphaLevels)
{
    const struct {
        int low, high, alpha, grey;
    } cases[] = {{0, 255, 86, 255}, {32, 255, 61, 255}, {0, 100, 219, 255}, {100, 200, 0, 255}, {90, 90, 0, 255}};
    for (const auto& c : cases) {
        KeyRun r;
        ASSERT_EQ(r.src.Create(2, 1), 0);
        r.src.PutPixel(0, 0, Rgb(0, 0, 255));
        r.src.PutPixel(1, 0, Rgb(90, 90, 90));
        ASSERT_EQ(r.Go(Params(Rgb(0, 0, 255), 50, c.low, c.high, FALSE, FALSE, FALSE)), 0);
        EXPECT_EQ(r.dst.GetPixel2(0, 0).alpha, c.alpha) << c.low << ".." << c.high;
        EXPECT_EQ(r.dst.GetPixel2(1, 0).alpha, c.grey) << c.low << ".." << c.high;
        EXPECT_EQ(r.step.m_alpha.m_pData[0], 86) << "the levels leave the kept alpha alone";
    }
}

// The colour differences of the odd positions of each whole 2 x 2 block come from its even
// corners; the keying then reads the smoothed copy.
TEST(ColorKeyMatting, ChromaSmoothingInterpolatesTheOddPositions)
{
    KeyRun r;
    NoiseImage(&r.src, 5, 4, 21);
    ASSERT_EQ(r.Go(Params(Rgb(0, 0, 255), 50, 0, 255, FALSE, TRUE, FALSE)), 0);
    EXPECT_EQ(r.step.m_pSrcImage, &r.step.m_smoothed);

    CLPImage yuv;
    ASSERT_TRUE(yuv.DuplicateFrom(&r.src));
    CLPImageCodec::RGBToYUV(&yuv);
    auto at = [&](int x, int y, int b) -> BYTE& { return ((BYTE*)yuv.GetBuffer(x, y))[b]; };
    for (int y = 0; y + 2 < 4; y += 2)
        for (int x = 0; x + 2 < 5; x += 2)
            for (int b = 0; b < 2; ++b) {
                at(x + 1, y, b) = (BYTE)((at(x, y, b) + at(x + 2, y, b)) / 2);
                at(x, y + 1, b) = (BYTE)((at(x, y, b) + at(x, y + 2, b)) / 2);
                at(x + 1, y + 1, b) = (BYTE)((at(x, y, b) + at(x + 2, y, b) + at(x, y + 2, b) + at(x + 2, y + 2, b)) / 4);
            }
    CLPImageCodec::YUVToRGB(&yuv);
    EXPECT_TRUE(SameBytes(yuv, r.step.m_smoothed));

    // Run again as it stands, without SetImages: the smoothing starts from the caller's
    // picture again, not from the smoothed copy, so nothing changes; a run without smoothing
    // after that keys the caller's picture too.
    CLPImage first;
    ASSERT_TRUE(first.DuplicateFrom(&r.dst));
    const BlueMattingParams again = Params(Rgb(0, 0, 255), 50, 0, 255, FALSE, TRUE, FALSE);
    ASSERT_EQ(r.step.Process(&again), 0);
    EXPECT_TRUE(SameBytes(yuv, r.step.m_smoothed)) << "smoothed once, not twice";
    EXPECT_TRUE(SameBytes(first, r.dst));
    const BlueMattingParams plain = Params(Rgb(0, 0, 255), 50, 0, 255, FALSE, FALSE, FALSE);
    ASSERT_EQ(r.step.Process(&plain), 0);
    EXPECT_EQ(r.step.m_pSrcImage, &r.src);
    KeyRun fresh;
    ASSERT_TRUE(fresh.src.DuplicateFrom(&r.src));
    ASSERT_EQ(fresh.Go(plain), 0);
    EXPECT_TRUE(SameBytes(fresh.dst, r.dst));

    // two pixels wide: no whole block, only the round trip through the colour form
    KeyRun tiny;
    NoiseImage(&tiny.src, 2, 2, 5);
    ASSERT_EQ(tiny.Go(Params(Rgb(0, 0, 255), 50, 0, 255, FALSE, TRUE, FALSE)), 0);
    CLPImage trip;
    ASSERT_TRUE(trip.DuplicateFrom(&tiny.src));
    CLPImageCodec::RGBToYUV(&trip);
    CLPImageCodec::YUVToRGB(&trip);
    EXPECT_TRUE(SameBytes(trip, tiny.step.m_smoothed));
}

// Edge refinement worked by hand on 14 x 9 pixels of vertical stripes (every row alike),
// green key K = (0, 255, 0), hue 85; tolerance 50 (s = 17), no back-calculation, levels
// 0..255. Columns (R, G, B):
//   0, 2, 3, 13  A = (200, 40, 40)   hue 0, hd 85, weight 0: raw 255
//   1            T = (100, 104, 101) hue 95, hd 10, chroma 3, weight 214: raw 253
//   4            C = (50, 201, 10)   hue 77, hd 8: chroma 145.83, weight 228: raw 125
//   5..10        K                   chroma 220.55: raw 35
//   11, 12       Q = (100, 102, 100) hue 85, chroma 1.73: raw 254
// Threshold: 54 pixels at 35 reach the tenth (12), t = 36. Stretched: K 0, C (125 - 36) x 255
// / 216 = 105, the rest 255. Soft curve: C 139.
// Edge map, before the blur: the alpha gradient 3 x |A(x-1) - A(x+1)| / 2 times
// min(255, grey x 3 x hd(H(x-1), H(x+1)) / 64) / 255:
//   x 3: 174 x 255 (grey 88, hd(0, 77) = 77: 317) -> 174; x 4: 255 (grey 136, hd 85);
//   x 5: 208 x 57 / 255 = 46 (grey 153, hd 8); x 10 and 11: the alpha steps by 255 but the
//   hue on both sides is 85, so 0; everything else 0.
// After the blur and doubling, column 4 is 255. Its window takes only the A columns 2 and 3:
// T (hd 10) and C (hd 8) are too near the key's hue, K is transparent. F = A, and
// M = trunc|A - K| = 296, I = trunc|C - K| = 74, J = trunc|C - A| = 222;
// alpha = (74^2 + 296^2 - 222^2) x 255 / (2 x 296^2) = 63, colour F.
// Column 3 is its own foreground and stays (alpha 255); column 10 has no edge and stays
// transparent black.
TEST(ColorKeyMatting, EdgeRefinementWorkedByHand)
{
    const CPixel a = Rgb(200, 40, 40), t = Rgb(100, 104, 101), c = Rgb(50, 201, 10), k = Rgb(0, 255, 0),
                 q = Rgb(100, 102, 100);
    const CPixel columns[14] = {a, t, a, a, c, k, k, k, k, k, k, q, q, a};
    KeyRun r;
    ASSERT_EQ(r.src.Create(14, 9), 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 14; ++x)
            r.src.PutPixel(x, y, columns[x]);
    ASSERT_EQ(r.Go(Params(k, 50, 0, 255, FALSE, FALSE, FALSE)), 0);

    // the alpha before the refinement
    const int before[14] = {255, 255, 255, 255, 139, 0, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int x = 0; x < 14; ++x)
        EXPECT_EQ(*r.step.m_alpha.GetPixelPtr(x, 4), before[x]) << "column " << x;

    for (int y = 0; y < 9; ++y) {
        const bool refined = y >= 3 && y <= 5;
        EXPECT_EQ(r.dst.GetPixel(4, y), refined ? Bgra(40, 40, 200, 63).Value() : Bgra(10, 201, 50, 139).Value())
            << "edge pixel, row " << y;
        EXPECT_EQ(r.dst.GetPixel(3, y), a.Value()) << "row " << y;
        EXPECT_EQ(r.dst.GetPixel(10, y), 0u) << "row " << y;
        EXPECT_EQ(r.dst.GetPixel(11, y), q.Value()) << "row " << y;
        EXPECT_EQ(r.dst.GetPixel2(5, y).alpha, 0) << "row " << y;
    }
}

TEST(ColorKeyMatting, RefusesMissingInputs)
{
    KeyRun r;
    NoiseImage(&r.src, 3, 3, 1);
    r.step.SetImages(&r.src, &r.dst);
    EXPECT_EQ(r.step.Process(nullptr), E_FAIL);
    BlueMattingParams p = Params(Rgb(0, 0, 255), 50, 0, 255, TRUE, TRUE, TRUE);
    r.step.SetImages(&r.src, &r.src);
    EXPECT_EQ(r.step.Process(&p), E_FAIL);
    CLPImage empty;
    r.step.SetImages(&empty, &r.dst);
    EXPECT_EQ(r.step.Process(&p), E_FAIL);
}

}  // namespace
