#include "engine/BlueMatting.h"
#include "engine/ColorKeyMatting.h"
#include "engine/GaussBlur.h"

#include "lpimg/LPImageCodec.h"
#include "tests/engine/EngineTestUtil.h"

#include <cmath>
#include <cstring>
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

// A tinted neutral key: yellowish white R 255, G 255, B 200 is brightness (255 + 200 + 1) / 2
// = 228, so it is keyed by luma although its saturation is 55. Its luma in the codec's YUV
// form is (77 x 255 + 150 x 255 + 29 x 200 + 128) >> 8 = 249 (the plain mean would be 236);
// a grey's luma is its value, and R 40, G 160, B 160 has (3080 + 24000 + 4640 + 128) >> 8 =
// 124. Scale 38 at the default tolerance.
TEST(BlueMatting, TintedNeutralKeyUsesTheCodecLuma)
{
    const struct {
        CPixel pixel;
        int raw;  // before the soft curve
    } cases[] = {
        {Rgb(255, 255, 200), 0},             // the key itself
        {Rgb(249, 249, 249), 0},             // same luma
        {Rgb(230, 230, 230), 19 * 255 / 38},  // 127
        {Rgb(211, 211, 211), 255},           // 38 away
        {Rgb(40, 160, 160), 255},            // far below the key
    };
    CLPImage src, dst;
    ASSERT_EQ(src.Create(5, 1), 0);
    for (int x = 0; x < 5; ++x)
        src.PutPixel(x, 0, cases[x].pixel);
    CBlueMatting m;
    m.SetImages(&src, &dst);
    BlueMattingParams p = Plain(Rgb(255, 255, 200), FALSE);
    ASSERT_EQ(m.Process(&p), 0);
    EXPECT_FALSE(m.m_bColorKey);
    BYTE curve[256];
    CColorKeyMatting::BuildSoftCurve(curve);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(m.m_alpha.m_pData[x], curve[cases[x].raw]) << "pixel " << x;
    EXPECT_EQ(dst.GetPixel(0, 0), 0u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0u);

    // under a grey key the tinted pixel's luma, not its mean (120), sets its alpha:
    // |124 - 128| = 4 -> 4 x 255 / 38 = 26
    FillImage(&src, 1, 1, Rgb(40, 160, 160));
    p = Plain(Rgb(128, 128, 128), FALSE);
    ASSERT_EQ(m.Process(&p), 0);
    EXPECT_EQ(m.m_alpha.m_pData[0], curve[26]);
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

// The fade itself, exactly. A subject of columns 0..11 is grown by one column (12) into the
// mask, whose blur (sigma 2) falls off over the next few columns; dark pixels 3 to 6 columns
// from the subject, where the blurred mask lies between 1 and 127, keep
// alpha x (2 x blurred) / 255, and anything that comes out below 16 becomes 0 (at 3 and 4
// columns the pixel keeps part of its alpha, at 5 and 6 it drops to 0).
TEST(BlueMatting, DarkFringeFadeFollowsTheBlurredMask)
{
    const CPixel key = Rgb(20, 60, 200);
    CLPImage src;
    FillImage(&src, 40, 40, key);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 12; ++x)
            src.PutPixel(x, y, Rgb(210, 160, 120));
    // dark pixels on rows of their own, far from the top and bottom
    const struct {
        int x, y;
    } dark[] = {{14, 8}, {15, 14}, {16, 20}, {17, 26}};
    for (const auto& d : dark)
        src.PutPixel(d.x, d.y, Rgb(10, 10, 40));  // grey 13

    BlueMattingParams p = Plain(key, TRUE);
    CLPImage kept, cleaned;
    CBlueMatting m;
    m.SetImages(&src, &kept);
    ASSERT_EQ(m.Process(&p), 0);
    p.bIncludeShadow = FALSE;
    m.SetImages(&src, &cleaned);
    ASSERT_EQ(m.Process(&p), 0);

    // The mask as the clean-up builds it from the alpha it is given, blurred with sigma 2.
    CLPChannel mask, blurred;
    ASSERT_EQ(mask.Create(40, 40), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            int v = kept.GetPixel2(x, y).alpha;
            if (v < 255 && x > 0 && y > 0 && x < 39 && y < 39) {
                bool touching = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && kept.GetPixel2(x + dx, y + dy).alpha == 255)
                            touching = true;
                v = touching ? 255 : 0;
            }
            *mask.GetPixelPtr(x, y) = (BYTE)v;
        }
    CGaussBlur blur;
    double sigma = 2.0;
    blur.SetChannels(&mask, &blurred);
    ASSERT_EQ(blur.ProcessChannel(&sigma), 0);

    int faded = 0, dropped = 0;
    for (const auto& d : dark) {
        const int b = *blurred.GetPixelPtr(d.x, d.y);
        const int a = kept.GetPixel2(d.x, d.y).alpha;
        ASSERT_GT(b, 0);
        ASSERT_LT(b, 128);
        ASSERT_GT(a, 128) << "the dark pixel is opaque enough before the clean-up";
        int want = a * (2 * b) / 255;
        if (want < 16) {
            want = 0;
            ++dropped;
        } else {
            ++faded;
        }
        EXPECT_EQ(cleaned.GetPixel2(d.x, d.y).alpha, want) << d.x << "," << d.y << " blurred " << b;
    }
    EXPECT_GT(faded, 0) << "some dark pixel keeps part of its alpha";
    EXPECT_GT(dropped, 0) << "some dark pixel falls below 16";
    // the backdrop and the subject are left as they were
    EXPECT_EQ(cleaned.GetPixel2(5, 20).alpha, kept.GetPixel2(5, 20).alpha);
    EXPECT_EQ(cleaned.GetPixel2(30, 20).alpha, kept.GetPixel2(30, 20).alpha);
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

// In the batch review the pane rewrites the key colour in its block while the worker runs a
// job on it. The run copies the block when it starts, and the colour-key step must key by that
// copy: a block changed during the run (here between the copy and the step, where the run asks
// for its callback) changes nothing.
class CBlockChangedDuringTheRun : public CBlueMatting {
public:
    BlueMattingParams* m_pCallersBlock = nullptr;
    ProgressProc GetCallback() override
    {
        if (m_pCallersBlock) {
            m_pCallersBlock->crKey = Rgb(200, 40, 30);
            m_pCallersBlock->nTolerance = 100;
            m_pCallersBlock->nLevelLow = 200;
        }
        return CBlueMatting::GetCallback();
    }
};

TEST(BlueMatting, ColourKeyStepKeysByTheRunsOwnCopyOfTheBlock)
{
    CLPImage src, expected, got;
    NoiseImage(&src, 40, 30, 5);
    const BlueMattingParams block = Defaults(Rgb(20, 60, 200));
    {
        CBlueMatting m;
        m.SetImages(&src, &expected);
        BlueMattingParams p = block;
        ASSERT_EQ(m.Process(&p), 0);
        ASSERT_TRUE(m.m_bColorKey);
    }
    CBlockChangedDuringTheRun m;
    m.SetImages(&src, &got);
    BlueMattingParams live = block;
    m.m_pCallersBlock = &live;
    ASSERT_EQ(m.Process(&live), 0);
    EXPECT_EQ(200, live.crKey.red) << "the block was changed during the run";
    ASSERT_EQ(expected.m_nSize, got.m_nSize);
    EXPECT_EQ(0, memcmp(expected.m_pData, got.m_pData, expected.m_nSize));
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

void PaintRect(CLPImage* img, int x0, int y0, int x1, int y1, CPixel p)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            img->PutPixel(x, y, p);
}

// The narrow band is 16 rows and columns at the top and left and 15 at the bottom and right.
// On a 300 x 300 picture that is 17639 pixels of X = (100, 100, 100), the inside being W =
// (100, 100, 132), exactly 32 from X and so left out of the second mean. A line of 269
// pixels of (100, 100, 255) inside the narrow band moves the first mean's blue to
// (17370 x 100 + 269 x 255) / 17639 = 102; W is then 30 away and counts, and the second mean
// over the wide band (87975 pixels, the line left out) is blue (17370 x 100 + 70336 x 132) /
// 87706 = 125. The same line just outside the band changes nothing.
TEST(EstimateBorderColor, NarrowBandEdges)
{
    const CPixel line = Rgb(100, 100, 255);
    const struct {
        const char* what;
        int x0, y0, x1, y1;
        int blue;
    } cases[] = {
        {"row 15, the last of the top band", 16, 15, 284, 15, 125},
        {"column 15, the last of the left band", 15, 16, 15, 284, 125},
        {"row 284, 16th from the bottom", 16, 284, 284, 284, 100},
        {"column 284, 16th from the right", 284, 16, 284, 284, 100},
        {"row 285, the first of the bottom band", 16, 285, 284, 285, 125},
        {"column 16, beside the left band", 16, 16, 16, 284, 100},
    };
    for (const auto& c : cases) {
        CLPImage img;
        FillImage(&img, 300, 300, Rgb(100, 100, 132));
        PaintRect(&img, 0, 0, 299, 15, Rgb(100, 100, 100));
        PaintRect(&img, 0, 0, 15, 299, Rgb(100, 100, 100));
        PaintRect(&img, 0, 285, 299, 299, Rgb(100, 100, 100));
        PaintRect(&img, 285, 0, 299, 299, Rgb(100, 100, 100));
        PaintRect(&img, c.x0, c.y0, c.x1, c.y1, line);
        EXPECT_EQ(EstimateBorderColor(&img).Value(), Rgb(100, 100, c.blue).Value()) << c.what;
    }
}

// The wide band is 128 rows and columns at the top and left and 127 at the bottom and right.
// Here no pixel of the narrow band is near its mean (columns of blue 40 and 160 in turn,
// mean about 100) and the inside is far off too, so only a patch of (100, 100, 100) can
// count: inside the wide band it is the answer, outside it nothing counts and the answer is
// black.
TEST(EstimateBorderColor, WideBandEdges)
{
    const struct {
        const char* what;
        int x0, y0, x1, y1;
        bool counted;
    } cases[] = {
        {"row 127, the last of the top band", 128, 127, 172, 127, true},
        {"column 127, the last of the left band", 127, 128, 127, 172, true},
        {"row 172, 128th from the bottom", 128, 172, 172, 172, false},
        {"column 172, 128th from the right", 172, 128, 172, 172, false},
        {"row 173, the first of the bottom band", 128, 173, 172, 173, true},
        {"row 128, below the top band", 128, 128, 172, 128, false},
    };
    for (const auto& c : cases) {
        CLPImage img;
        ASSERT_EQ(img.Create(300, 300), 0);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                img.PutPixel(x, y, Rgb(100, 100, x % 2 ? 160 : 40));
        PaintRect(&img, 16, 16, 284, 284, Rgb(100, 100, 250));
        PaintRect(&img, c.x0, c.y0, c.x1, c.y1, Rgb(100, 100, 100));
        EXPECT_EQ(EstimateBorderColor(&img).Value(), (c.counted ? Rgb(100, 100, 100) : Rgb(0, 0, 0)).Value())
            << c.what;
    }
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

// Esc in the progress dialog sets the job's abort flag (CancelJob -> Abort) while the run goes
// on. The run must end with a failure wherever it is, the colour-key step included, and the
// next run on the same object must give what a fresh object gives.
TEST(BlueMatting, ACancelDuringTheRunEndsItWithAFailure)
{
    const struct {
        const char* name;
        CPixel key;
        BOOL shadow, jpeg, feather;
    } cases[] = {
        {"saturated, shadow kept", Rgb(20, 60, 200), TRUE, TRUE, FALSE},
        {"saturated, dark fringe cleaned", Rgb(20, 60, 200), FALSE, TRUE, TRUE},
        {"saturated, no chroma smoothing", Rgb(40, 180, 50), TRUE, FALSE, FALSE},
        {"neutral", Rgb(128, 128, 128), TRUE, TRUE, FALSE},
        {"neutral, feathered", Rgb(128, 128, 128), TRUE, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLPImage src, expected;
        NoiseImage(&src, 70, 130, 11);
        BlueMattingParams p = Defaults(c.key);
        p.bIncludeShadow = c.shadow;
        p.bJpegOptimize = c.jpeg;
        p.bFeather = c.feather;

        // How many reports a whole run makes.
        CBlueMatting reference;
        reference.SetImages(&src, &expected);
        reference.SetCallback(&abortat::Report);
        reference.SetProgressRange(0, 100);
        abortat::target = nullptr;
        abortat::reports = 0;
        ASSERT_EQ(reference.Process(&p), 0);
        const int reports = abortat::reports;
        ASSERT_GE(reports, 6);

        // Esc after any report but the two final ones (after which nothing is left to stop).
        CBlueMatting m;
        CLPImage dst;
        m.SetImages(&src, &dst);
        m.SetCallback(&abortat::Report);
        m.SetProgressRange(0, 100);
        for (int at = 1; at <= reports - 2; ++at) {
            abortat::target = &m;
            abortat::at = at;
            abortat::reports = 0;
            EXPECT_EQ(E_FAIL, m.Process(&p)) << "cancelled at report " << at;
            EXPECT_LT(abortat::reports, reports) << "the run went on after the cancel at report " << at;
        }
        abortat::target = nullptr;
        abortat::reports = 0;
        ASSERT_EQ(m.Process(&p), 0) << "a run after a cancelled one";
        EXPECT_TRUE(SameBytes(expected, dst));
        EXPECT_TRUE(SameBytes(reference.m_alpha, m.m_alpha));
    }
}
