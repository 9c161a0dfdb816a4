#include "engine/BlueMatting.h"
#include "engine/ColorKeyMatting.h"

#include "lpimg/LPImageCodec.h"
#include "tests/engine/EngineTestUtil.h"

#include <cmath>
#include <vector>

using namespace enginetest;

namespace {

CPixel Rgb(int r, int g, int b)
{
    return Bgra(b, g, r, 255);
}

// The backdrop pane's defaults.
BlueMattingParams Defaults(CPixel key)
{
    return BlueMattingParams{key, 50, 32, 255, TRUE, TRUE, TRUE, FALSE};
}

BlueMattingParams Plain(CPixel key, BOOL backCalc)
{
    return BlueMattingParams{key, 50, 0, 255, TRUE, backCalc, FALSE, FALSE};
}

// The key is classified on the codec's HSB form: saturation at least 13 and brightness
// above 32 and below 220 take the colour-key step, anything else is keyed by luma.
TEST(BlueMatting, SaturatedKeysGoToTheColourKeyStep)
{
    const struct {
        CPixel key;
        int brightness, saturation;
        BOOL colourKey;
    } cases[] = {
        {Rgb(0, 0, 255), 128, 255, TRUE},      // pure blue: mid brightness, full saturation
        {Rgb(20, 60, 200), 110, 180, TRUE},    {Rgb(40, 180, 50), 110, 140, TRUE},
        {Rgb(128, 128, 128), 128, 0, FALSE},   {Rgb(0, 0, 63), 32, 63, FALSE},
        {Rgb(0, 0, 65), 33, 65, TRUE},         {Rgb(255, 184, 184), 220, 71, FALSE},
        {Rgb(255, 182, 182), 219, 73, TRUE},   {Rgb(100, 100, 112), 106, 12, FALSE},
        {Rgb(100, 100, 113), 107, 13, TRUE},
        // paper with a slight cast, light or dark, is keyed as neutral
        {Rgb(213, 215, 218), 216, 5, FALSE},   {Rgb(40, 44, 48), 44, 8, FALSE},
    };
    for (const auto& c : cases) {
        CPixel hsb = c.key;
        CLPImageCodec::RGB2HSB(&hsb, 1);
        ASSERT_EQ(hsb.blue, c.brightness);
        ASSERT_EQ(hsb.green, c.saturation);
        CLPImage src, dst;
        NoiseImage(&src, 4, 3, 2);
        CBlueMatting m;
        m.SetImages(&src, &dst);
        BlueMattingParams p = Plain(c.key, TRUE);
        ASSERT_EQ(m.Process(&p), 0);
        EXPECT_EQ(m.m_bColorKey, c.colourKey) << (int)c.key.red << "," << (int)c.key.green << "," << (int)c.key.blue;
        EXPECT_EQ(dst.m_nWidth, 4u);
        EXPECT_EQ(dst.m_nHeight, 3u);
        EXPECT_EQ(m.m_alpha.m_nWidth, 4u);
    }
}

// Neutral key grey 128 at the default tolerance 32: scale 38, so a luma 38 away is opaque,
// 37 away is 37 * 255 / 38 = 248, and the key's own luma is transparent black.
TEST(BlueMatting, NeutralKeyByLumaDifference)
{
    CLPImage src, dst;
    ASSERT_EQ(src.Create(4, 1), 0);
    const int greys[] = {166, 165, 128, 90};
    for (int x = 0; x < 4; ++x)
        src.PutPixel(x, 0, Rgb(greys[x], greys[x], greys[x]));
    CBlueMatting m;
    EXPECT_EQ(m.GetTolerance(), 32);
    m.SetImages(&src, &dst);
    BlueMattingParams p = Plain(Rgb(128, 128, 128), FALSE);
    ASSERT_EQ(m.Process(&p), 0);
    EXPECT_EQ(ChannelValues(m.m_alpha), (std::vector<int>{255, 248, 0, 255}));
    EXPECT_EQ(dst.GetPixel(0, 0), Rgb(166, 166, 166).Value());
    EXPECT_EQ(dst.GetPixel2(1, 0).alpha, 248);
    EXPECT_EQ(dst.GetPixel(2, 0), 0u);

    // un-mixed: (165 x 255 - 128 x 7) / 248 = 166
    p = Plain(Rgb(128, 128, 128), TRUE);
    ASSERT_EQ(m.Process(&p), 0);
    EXPECT_EQ(dst.GetPixel2(1, 0).red, 166);
    EXPECT_EQ(dst.GetPixel2(0, 0).red, 166);

    // levels 32..255 on the destination only
    p.nLevelLow = 32;
    ASSERT_EQ(m.Process(&p), 0);
    EXPECT_EQ(dst.GetPixel2(1, 0).alpha, (248 - 32) * 255 / 223);
    EXPECT_EQ(m.m_alpha.m_pData[1], 248);
}

// The neutral tolerance sets the scale (2t - 100) / 3 + 50; -1 reads as 32; values outside
// 0..100 are held to it (at -26 the scale would be 0 and the division fail).
TEST(BlueMatting, NeutralToleranceScale)
{
    const struct {
        int tolerance, stored, diff, alpha;
    } cases[] = {
        {100, 100, 83, 255}, {100, 100, 38, 116},  // scale 83
        {0, 0, 17, 255},     {0, 0, 16, 240},      // scale 17
        {50, 50, 49, 249},   {-1, 32, 38, 255},    // scale 50; -1 becomes 32
        {-26, -26, 17, 255}, {-1000, -1000, 16, 240}, {500, 500, 82, 251},
    };
    for (const auto& c : cases) {
        CLPImage src, dst;
        FillImage(&src, 1, 1, Rgb(128 + c.diff, 128 + c.diff, 128 + c.diff));
        CBlueMatting m;
        m.SetTolerance(c.tolerance);
        m.SetImages(&src, &dst);
        BlueMattingParams p = Plain(Rgb(128, 128, 128), FALSE);
        ASSERT_EQ(m.Process(&p), 0);
        EXPECT_EQ(m.GetTolerance(), c.stored);
        BYTE curve[256];
        CColorKeyMatting::BuildSoftCurve(curve);
        EXPECT_EQ(m.m_alpha.m_pData[0], curve[c.alpha]) << "tolerance " << c.tolerance << " diff " << c.diff;
    }
}

// A blue backdrop with an opaque subject on the left and two dark shadow pixels: one next to
// the subject, one far from it. Without "include shadow" the far one is faded out.
TEST(BlueMatting, DarkPixelsAwayFromTheSubjectFade)
{
    const CPixel key = Rgb(20, 60, 200);
    CLPImage src;
    FillImage(&src, 40, 40, key);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 12; ++x)
            src.PutPixel(x, y, Rgb(210, 160, 120));
    const CPixel shadow = Rgb(10, 10, 40);  // grey 13
    src.PutPixel(12, 20, shadow);
    src.PutPixel(32, 20, shadow);

    BlueMattingParams p = Plain(key, TRUE);
    CLPImage kept, cleaned;
    CBlueMatting m;
    m.SetImages(&src, &kept);
    ASSERT_EQ(m.Process(&p), 0);
    p.bIncludeShadow = FALSE;
    m.SetImages(&src, &cleaned);
    ASSERT_EQ(m.Process(&p), 0);

    EXPECT_GT(kept.GetPixel2(32, 20).alpha, 128) << "kept with shadows included";
    EXPECT_EQ(cleaned.GetPixel2(32, 20).alpha, 0) << "far from the subject";
    EXPECT_EQ(cleaned.GetPixel2(12, 20).alpha, kept.GetPixel2(12, 20).alpha) << "next to the subject";
    EXPECT_EQ(cleaned.GetPixel2(5, 20).alpha, 255);
}

// A soft-edged disc (coverage falling from 1 to 0 over two pixels) composed over a blue and
// over a green backdrop with sensor noise of +-2, keyed with the pane's defaults and the key
// guessed from the border. Measured: mean error about 1.2 levels over the picture and 12 in
// the edge band; the bounds leave room for that and no more.
TEST(BlueMatting, CutsASyntheticSubjectCloseToItsCoverage)
{
    const CPixel backdrops[] = {Rgb(20, 60, 200), Rgb(40, 180, 50)};
    const CPixel subject = Rgb(210, 160, 120);
    const int w = 96, h = 96;
    for (const CPixel& key : backdrops) {
        CLPImage src;
        ASSERT_EQ(src.Create(w, h), 0);
        std::vector<double> cover((size_t)w * h);
        uint32_t seed = 7;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double d = std::hypot(x - w / 2 + 0.5, y - h / 2 + 0.5);
                double a = (w / 4.0 + 1.0 - d) / 2.0;
                a = a < 0 ? 0 : (a > 1 ? 1 : a);
                cover[(size_t)y * w + x] = a;
                auto mix = [&](int f, int k) {
                    seed = seed * 1664525u + 1013904223u;
                    const int noise = (int)(seed >> 24) % 5 - 2;
                    const long v = std::lround(a * f + (1 - a) * (k + noise));
                    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
                };
                src.PutPixel(x, y, CPixel::FromBGRA(mix(subject.blue, key.blue), mix(subject.green, key.green),
                                                    mix(subject.red, key.red), 255));
            }

        const CPixel guess = EstimateBorderColor(&src);
        EXPECT_LE(std::abs(guess.red - key.red) + std::abs(guess.green - key.green) + std::abs(guess.blue - key.blue), 3);
        CLPImage dst;
        CBlueMatting m;
        m.SetImages(&src, &dst);
        BlueMattingParams p = Defaults(guess);
        ASSERT_EQ(m.Process(&p), 0);
        ASSERT_TRUE(m.m_bColorKey);

        double error = 0, edgeError = 0;
        int edge = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (size_t)y * w + x;
                const double e = std::fabs(dst.m_pData[i].alpha - 255.0 * cover[i]);
                error += e;
                if (cover[i] > 0 && cover[i] < 1) {
                    edgeError += e;
                    ++edge;
                }
                const double d = std::hypot(x - w / 2 + 0.5, y - h / 2 + 0.5);
                if (d < w / 4.0 - 3) {
                    ASSERT_EQ(dst.m_pData[i].alpha, 255) << "inside at " << x << "," << y;
                }
                if (d > w / 4.0 + 4) {
                    ASSERT_LE(dst.m_pData[i].alpha, 32) << "backdrop at " << x << "," << y;
                }
            }
        EXPECT_LT(error / (w * h), 3.0);
        EXPECT_LT(edgeError / edge, 20.0);
        // the subject's colour survives in the opaque core
        const CPixel core = dst.GetPixel2(w / 2, h / 2);
        EXPECT_LE(std::abs(core.red - subject.red) + std::abs(core.green - subject.green) + std::abs(core.blue - subject.blue), 6);
    }
}

// Progress of the whole run, the colour-key step's share included, rises to 100.
TEST(BlueMatting, ProgressRisesToOneHundred)
{
    const struct {
        CPixel key;
        BOOL shadow;
    } cases[] = {{Rgb(20, 60, 200), TRUE}, {Rgb(20, 60, 200), FALSE}, {Rgb(128, 128, 128), TRUE}};
    for (const auto& c : cases) {
        CLPImage src, dst;
        NoiseImage(&src, 50, 90, 3);
        CBlueMatting m;
        m.SetImages(&src, &dst);
        m.SetCallback(&ProgressLog::Record);
        m.SetProgressRange(0, 100);
        ProgressLog::Calls().clear();
        BlueMattingParams p = Defaults(c.key);
        p.bIncludeShadow = c.shadow;
        p.bFeather = TRUE;
        ASSERT_EQ(m.Process(&p), 0);
        const std::vector<int> v = ProgressLog::Values();
        ASSERT_FALSE(v.empty());
        for (size_t i = 1; i < v.size(); ++i)
            ASSERT_LE(v[i - 1], v[i]) << "report " << i;
        EXPECT_GE(v.front(), 0);
        EXPECT_EQ(v.back(), 100);
    }
}

TEST(BlueMatting, RefusesMissingInputs)
{
    CLPImage src, dst, empty;
    NoiseImage(&src, 3, 3, 1);
    CBlueMatting m;
    m.SetImages(&src, &dst);
    EXPECT_EQ(m.Process(nullptr), E_FAIL);
    BlueMattingParams p = Defaults(Rgb(0, 0, 255));
    m.SetImages(&src, &src);
    EXPECT_EQ(m.Process(&p), E_FAIL);
    m.SetImages(&empty, &dst);
    EXPECT_EQ(m.Process(&p), E_FAIL);
    m.SetImages(&src, nullptr);
    EXPECT_EQ(m.Process(&p), E_FAIL);
}

TEST(EstimateBorderColor, MeanOfTheBackdropAlongTheBorder)
{
    CLPImage img;
    FillImage(&img, 300, 200, Rgb(20, 40, 200));
    EXPECT_EQ(EstimateBorderColor(&img).Value(), Rgb(20, 40, 200).Value());
    FillImage(&img, 10, 10, Rgb(1, 2, 3));
    EXPECT_EQ(EstimateBorderColor(&img).Value(), Rgb(1, 2, 3).Value());
    FillImage(&img, 1, 1, Rgb(9, 8, 7));
    EXPECT_EQ(EstimateBorderColor(&img).Value(), Rgb(9, 8, 7).Value());

    // a subject reaching into the wide band but not the narrow one is left out of the mean
    FillImage(&img, 300, 300, Rgb(20, 40, 200));
    for (int y = 40; y < 260; ++y)
        for (int x = 40; x < 260; ++x)
            img.PutPixel(x, y, Rgb(250, 200, 10));
    EXPECT_EQ(EstimateBorderColor(&img).Value(), Rgb(20, 40, 200).Value());

    // two halves far apart: nothing lies near the first mean
    ASSERT_EQ(img.Create(400, 400), 0);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            img.PutPixel(x, y, x < 200 ? Rgb(255, 0, 0) : Rgb(255, 255, 255));
    EXPECT_EQ(EstimateBorderColor(&img).Value(), Rgb(0, 0, 0).Value());

    CLPImage none;
    EXPECT_EQ(EstimateBorderColor(&none).Value(), Rgb(0, 0, 0).Value());
    ASSERT_EQ(none.Create(5, 0), 0);
    EXPECT_EQ(EstimateBorderColor(&none).Value(), Rgb(0, 0, 0).Value());
    EXPECT_EQ(EstimateBorderColor(nullptr).Value(), Rgb(0, 0, 0).Value());
}

}  // namespace
