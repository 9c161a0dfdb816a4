#include "engine/LensBlur.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace enginetest;

namespace {

// A disc of radius r around the iris centre.
void DiscIris(CLPChannel* iris, double r)
{
    FillChannel(iris, 64, 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::hypot(x - 31.5, y - 31.5) <= r)
                *iris->GetPixelPtr(x, y) = 255;
}

struct LensSetup {
    LensBlurParams params;
    CLPChannel depth;
    CLPChannel protect;

    LensSetup(int w, int h, int depthValue, double radius, int threshold = 255, int strength = 0)
    {
        DiscIris(&params.iris, 30);
        FillChannel(&depth, w, h, depthValue);
        params.pDepth = &depth;
        params.pProtect = nullptr;
        params.dRadius = radius;
        params.nThreshold = threshold;
        params.nStrength = strength;
    }
};

HRESULT Blur(CLensBlur& lens, CLPImage* src, CLPImage* dst, const LensBlurParams& params)
{
    lens.SetImages(src, dst);
    return lens.Process(&params);
}

TEST(LensBlur, ConstantPictureStaysConstant)
{
    const struct {
        const char* what;
        CPixel colour;
        double radius;
        int threshold, strength;
    } cases[] = {
        {"small kernels", Bgra(90, 120, 150, 255), 3, 255, 0},
        {"half-size pass", Bgra(90, 120, 150, 255), 40, 255, 0},
        // a white picture is all highlight: at full strength the boosted sums pass 2^31
        {"white at full strength", Bgra(255, 255, 255, 255), 31, 200, 100},
        {"white, threshold 254", Bgra(255, 255, 255, 255), 20, 254, 100},
    };
    for (const auto& c : cases) {
        CLPImage src, dst;
        FillImage(&src, 150, 130, c.colour);
        LensSetup s(150, 130, 255, c.radius, c.threshold, c.strength);
        CLensBlur lens;
        ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0) << c.what;
        int wrong = 0;
        for (size_t i = 0; i < 150 * 130; ++i)
            wrong += dst.m_pData[i] != c.colour || dst.m_pData[i].alpha != 255;
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(LensBlur, PointLightTakesTheIrisShape)
{
    // A triangle pointing up: a flip or a shift of the kernel shows at once.
    CLPImage src, dst;
    FillImage(&src, 101, 101, Bgra(0, 0, 0, 255));
    src.PutPixel(50, 50, Bgra(255, 255, 255, 255));
    LensSetup s(101, 101, 255, 10, 200, 100);  // kernel size 20
    FillChannel(&s.params.iris, 64, 64, 0);
    for (int y = 4; y < 60; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::abs(2 * x - 63) <= y)
                *s.params.iris.GetPixelPtr(x, y) = 255;
    CLensBlur lens;
    ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);

    const int h = 20;
    const auto& plane = lens.m_kernels[h];
    int weight = 0;
    for (int ky = 32 - h; ky < 32 + h; ++ky)
        for (int kx = 32 - h; kx < 32 + h; ++kx)
            weight += plane[ky][kx];
    ASSERT_GT(weight, 0);
    const int boosted = lens.m_highlight[255];
    EXPECT_EQ(boosted, 255 + 100 * 32 / 55 * 55);
    int lit = 0, litAbove = 0;
    for (int y = 20; y < 81; ++y)
        for (int x = 20; x < 81; ++x) {
            // pixel (x, y) gathers the light through the kernel entry at the light's offset
            const int ky = 32 + 50 - y, kx = 32 + 50 - x;
            const bool inWindow = ky >= 32 - h && ky < 32 + h && kx >= 32 - h && kx < 32 + h;
            const int v = inWindow ? plane[ky][kx] : 0;
            const int expected = std::min(255, v * boosted / weight);
            ASSERT_EQ(dst.GetPixel2(x, y).red, expected) << x << "," << y;
            ASSERT_EQ(dst.GetPixel2(x, y).blue, expected) << x << "," << y;
            if (expected) {
                ++lit;
                litAbove += y < 50;
            }
        }
    // the light spreads into the iris turned about its centre: the triangle's broad base
    // lies below the light in the kernel, so above it in the picture
    EXPECT_GT(lit, 100);
    EXPECT_GT(litAbove * 2, lit);
}

TEST(LensBlur, InFocusPicturesAreKept)
{
    // with a protect mask that protects nothing the prefilled copy is the source itself
    for (const bool withProtect : {false, true}) {
        CLPImage src, dst, original;
        NoiseImage(&src, 70, 50, 5);
        ASSERT_TRUE(original.DuplicateFrom(&src));
        LensSetup s(70, 50, 0, 20);
        if (withProtect) {
            FillChannel(&s.protect, 70, 50, 0);
            s.params.pProtect = &s.protect;
        }
        CLensBlur lens;
        ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);
        for (size_t i = 0; i < 70 * 50; ++i) {
            ASSERT_EQ(dst.m_pData[i], original.m_pData[i]) << i << " protect " << withProtect;
            ASSERT_EQ(dst.m_pData[i].alpha, 255) << i << " protect " << withProtect;
            ASSERT_EQ(src.m_pData[i].alpha, 255) << "the source ends opaque, protect " << withProtect;
        }
    }
}

TEST(LensBlur, KernelPlanesAreTheIrisAtEachSize)
{
    // A fully open iris: plane h is a solid square of side h + 1, centred in the table;
    // plane 0 (size 1) has no weight at all.
    CLPImage src, dst;
    FillImage(&src, 8, 8, Bgra(1, 2, 3, 255));
    LensSetup s(8, 8, 0, 1);
    FillChannel(&s.params.iris, 64, 64, 255);
    CLensBlur lens;
    ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);
    for (int h = 0; h < 64; ++h) {
        const int lo = h == 0 ? 64 : (63 - h) / 2, hi = h == 0 ? -1 : lo + h;
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = y >= lo && y <= hi && x >= lo && x <= hi;
                wrong += inside != (lens.m_kernels[h][y][x] != 0);
            }
        EXPECT_EQ(wrong, 0) << "plane " << h;
    }
    EXPECT_NE(lens.m_kernels[63][0][0], 0);
    EXPECT_NE(lens.m_kernels[63][63][63], 0);
}

TEST(LensBlur, HighlightCurve)
{
    const struct {
        int threshold, strength, at, expected;
    } cases[] = {
        {200, 10, 255, 530},  // k = 10 * 32 / 55 = 5: 255 + 5 * 55
        {200, 10, 199, 199},
        {200, 10, 200, 200},
        {255, 100, 255, 255},
        {254, 100, 255, 255 + 3200},
    };
    for (const auto& c : cases) {
        CLPImage src, dst;
        FillImage(&src, 8, 8, Bgra(1, 2, 3, 255));
        LensSetup s(8, 8, 0, 1, c.threshold, c.strength);
        CLensBlur lens;
        ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);
        EXPECT_EQ(lens.m_highlight[c.at], c.expected) << c.threshold << "/" << c.strength << " at " << c.at;
    }
}

TEST(LensBlur, LargeKernelsRunAtHalfSize)
{
    CLPImage src, dst;
    NoiseImage(&src, 81, 61, 9);
    LensSetup s(81, 61, 255, 40);  // kernel size 80 at depth 255
    CLensBlur lens;
    ProgressLog::Calls().clear();
    lens.SetCallback(&ProgressLog::Record);
    lens.SetProgressRange(0, 100);
    ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);
    EXPECT_EQ(lens.m_bHasLarge, 1);
    const std::vector<int> v = ProgressLog::Values();
    EXPECT_NE(std::find(v.begin(), v.end(), 30), v.end());
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_EQ(v.back(), 100);
}

TEST(LensBlur, ProtectedSubjectGivesWayToTheBackground)
{
    // a red subject on green, in focus and protected: its area shows the green around it
    CLPImage src, dst;
    FillImage(&src, 120, 100, Bgra(0, 160, 0, 255));
    for (int y = 40; y < 60; ++y)
        for (int x = 50; x < 70; ++x)
            src.PutPixel(x, y, Bgra(0, 0, 220, 255));
    LensSetup s(120, 100, 0, 6);
    FillChannel(&s.protect, 120, 100, 0);
    for (int y = 38; y < 62; ++y)
        for (int x = 48; x < 72; ++x)
            *s.protect.GetPixelPtr(x, y) = 255;
    s.params.pProtect = &s.protect;
    CLensBlur lens;
    ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);
    const CPixel centre = dst.GetPixel2(60, 50);
    EXPECT_GT(centre.green, 100);
    EXPECT_LT(centre.red, 40);
    EXPECT_EQ(centre.alpha, 255);
}

TEST(LensBlur, PixelsWithoutWeightKeepThePicture)
{
    // An iris of one pixel vanishes at the small sizes: those kernels have no weight
    // and their pixels are left as they are, never as the protect pass's scratch.
    CLPImage src, dst, original;
    NoiseImage(&src, 40, 30, 3);
    for (size_t i = 0; i < 40 * 30; ++i)
        src.m_pData[i].alpha = 255;
    ASSERT_TRUE(original.DuplicateFrom(&src));
    LensSetup s(40, 30, 255, 0.6);  // kernel size 1 everywhere
    FillChannel(&s.params.iris, 64, 64, 0);
    *s.params.iris.GetPixelPtr(32, 32) = 255;
    FillChannel(&s.protect, 40, 30, 255);
    s.params.pProtect = &s.protect;
    CLensBlur lens;
    ASSERT_EQ(Blur(lens, &src, &dst, s.params), 0);
    EXPECT_TRUE(SameBytes(dst, original));
}

std::vector<DWORD> ImageValues(const CLPImage& img)
{
    std::vector<DWORD> v((size_t)img.m_nWidth * img.m_nHeight);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = img.m_pData[i].Value();
    return v;
}

// The gather as first written, tap by tap with the highlight test inside the loop, for
// kernel sizes below 64 (no half-size pass); the kernels and the highlight curve are the
// run's own. Pixels without weight keep what the destination held: the source.
std::vector<DWORD> GatherReference(const CLPImage& source, const CLPChannel& depth, double radius,
                                   const CLensBlur& lens)
{
    CLPImage src;
    EXPECT_TRUE(src.DuplicateFrom(&source));
    src.BuildGrayChannel();
    const int w = (int)src.m_nWidth, h = (int)src.m_nHeight;
    std::vector<DWORD> out(ImageValues(source));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double rd = std::trunc(std::pow(*depth.GetPixelPtr(x, y) / 255.0, 1.5) * radius * 2);
            const int r = (int)std::min(255.0, rd);
            EXPECT_LT(r, 64);
            if (r == 0) {
                CPixel p = *src.GetBuffer(x, y);
                p.alpha = 255;
                out[(size_t)y * w + x] = p.Value();
                continue;
            }
            int64_t sb = 0, sg = 0, sr = 0, weight = 0;
            for (int ky = std::max(0, 32 - r); ky < std::min(64, 32 + r); ++ky)
                for (int kx = std::max(0, 32 - r); kx < std::min(64, 32 + r); ++kx) {
                    const int ix = x + kx - 32, iy = y + ky - 32, v = lens.m_kernels[r][ky][kx];
                    if (ix < 0 || iy < 0 || ix >= w || iy >= h || !v)
                        continue;
                    const CPixel& p = *src.GetBuffer(ix, iy);
                    if (p.alpha <= 220) {
                        sb += v * p.blue;
                        sg += v * p.green;
                        sr += v * p.red;
                    } else {
                        sb += (int64_t)v * lens.m_highlight[p.blue];
                        sg += (int64_t)v * lens.m_highlight[p.green];
                        sr += (int64_t)v * lens.m_highlight[p.red];
                    }
                    weight += v;
                }
            if (weight == 0)
                continue;
            auto level = [weight](int64_t s) {
                const int64_t v = s / weight;
                return (BYTE)(v > 255 ? 255 : (v < 0 ? 0 : v));
            };
            out[(size_t)y * w + x] = CPixel::FromBGRA(level(sb), level(sg), level(sr), 255).Value();
        }
    return out;
}

// Depth in patches of one value and noise between them, so that neighbours share a kernel
// size or do not; bright spots above and below the highlight test's grey; irises with
// soft and hard edges; curves that stay small, grow large, or go below zero.
TEST(LensBlur, SameAsTheTapByTapGather)
{
    const struct {
        double radius;
        int threshold, strength;
        bool softIris;
    } cases[] = {
        {4, 230, 20, false}, {9.5, 200, 10, true}, {20, 255, 0, false}, {31, 180, 60, true},
        {12, 240, 1000, false}, {6, 200, -30, true}, {2, 0, 5, false},
    };
    uint32_t seed = 5;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return (int)((seed >> 8) % (uint32_t)range);
    };
    for (const auto& c : cases) {
        const int w = 90 + next(30), h = 60 + next(20);
        CLPImage src;
        NoiseImage(&src, w, h, (uint32_t)next(1000));
        for (int i = 0; i < 25; ++i) {  // highlights
            const int x = next(w), y = next(h);
            src.PutPixel(x, y, CPixel::FromBGRA(255, 250, 245, 255));
        }
        LensSetup s(w, h, 0, c.radius, c.threshold, c.strength);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *s.depth.GetPixelPtr(x, y) = (BYTE)(((x / 23 + y / 17) % 3 == 0) ? next(256) : 40 + 90 * ((x / 23 + y / 17) % 3));
        if (c.softIris)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    *s.params.iris.GetPixelPtr(x, y) = (BYTE)std::max(0.0, 255 - 9 * std::abs(std::hypot(x - 31.5, y - 31.5) - 20));
        CLPImage work, dst;
        ASSERT_TRUE(work.DuplicateFrom(&src));
        CLensBlur* lens = new CLensBlur;  // 256 KB of kernels
        ASSERT_EQ(Blur(*lens, &work, &dst, s.params), 0);
        EXPECT_EQ(ImageValues(dst), GatherReference(src, s.depth, c.radius, *lens)) << "radius " << c.radius;
        delete lens;
    }
}

// Esc at any report ends the run with E_FAIL at once: no report after the one that saw it,
// whether it comes in the protect pass, the half-size run inside or a band of the gather.
// The opaque source keeps no grey in its alpha, and the same processor then runs whole to the same bytes.
TEST(LensBlur, EscStopsTheRunAtTheReportItCameAt)
{
    const struct {
        const char* what;
        double radius;
        int strength;
        bool protect;
    } cases[] = {
        {"summed gather", 9, 20, false},
        {"tap by tap gather", 12, 1000, false},
        {"protected, half-size pass", 40, 20, true},
    };
    for (const auto& c : cases) {
        CLPImage original;
        NoiseImage(&original, 90, 400, 3);
        for (size_t i = 0; i < (size_t)90 * 400; ++i)
            original.m_pData[i].alpha = 255;
        LensSetup s(90, 400, 255, c.radius, 200, c.strength);
        FillChannel(&s.protect, 90, 400, 0);
        for (int y = 150; y < 250; ++y)
            for (int x = 30; x < 60; ++x)
                *s.protect.GetPixelPtr(x, y) = 255;
        if (c.protect)
            s.params.pProtect = &s.protect;
        CLensBlur* lens = new CLensBlur;  // 256 KB of kernels
        lens->SetCallback(&abortat::Report);
        lens->SetProgressRange(0, 100);
        abortat::target = nullptr;
        abortat::reports = 0;
        CLPImage work, whole;
        ASSERT_TRUE(work.DuplicateFrom(&original));
        ASSERT_EQ(Blur(*lens, &work, &whole, s.params), 0) << c.what;
        const int reports = abortat::reports;
        ASSERT_GT(reports, 12) << c.what;
        for (int at : {1, 2, 5, reports / 2, reports - 1}) {
            abortat::target = lens;
            abortat::at = at;
            abortat::reports = 0;
            CLPImage dst;
            ASSERT_TRUE(work.DuplicateFrom(&original));
            EXPECT_EQ(Blur(*lens, &work, &dst, s.params), E_FAIL) << c.what << ", Esc at report " << at;
            EXPECT_EQ(abortat::reports, at) << c.what << ", Esc at report " << at;
            int seeThrough = 0;
            for (size_t i = 0; i < (size_t)90 * 400; ++i)
                seeThrough += work.m_pData[i].alpha != 255;
            EXPECT_EQ(seeThrough, 0) << c.what << ", Esc at report " << at;
        }
        abortat::target = nullptr;
        CLPImage again;
        ASSERT_TRUE(work.DuplicateFrom(&original));
        ASSERT_EQ(Blur(*lens, &work, &again, s.params), 0) << c.what << ": the Esc was spent";
        EXPECT_TRUE(SameBytes(again, whole)) << c.what;
        delete lens;
    }
}

TEST(LensBlur, RefusesMissingOrMismatchedInputs)
{
    CLPImage src, dst;
    FillImage(&src, 20, 20, Bgra(1, 2, 3, 255));
    CLensBlur lens;

    LensSetup noDepth(20, 20, 0, 5);
    noDepth.params.pDepth = nullptr;
    EXPECT_EQ(Blur(lens, &src, &dst, noDepth.params), E_FAIL);

    LensSetup wrongDepth(21, 20, 0, 5);
    EXPECT_EQ(Blur(lens, &src, &dst, wrongDepth.params), E_FAIL);

    LensSetup smallIris(20, 20, 0, 5);
    FillChannel(&smallIris.params.iris, 32, 32, 255);
    EXPECT_EQ(Blur(lens, &src, &dst, smallIris.params), E_FAIL);

    LensSetup endless(20, 20, 255, HUGE_VAL);
    EXPECT_EQ(Blur(lens, &src, &dst, endless.params), E_FAIL);

    LensSetup good(20, 20, 0, 5);
    lens.SetImages(&src, &dst);
    EXPECT_EQ(lens.Process(nullptr), E_FAIL);
    EXPECT_EQ(Blur(lens, &src, &src, good.params), E_FAIL) << "in place";
    EXPECT_EQ(Blur(lens, &src, &dst, good.params), 0);
}

}  // namespace
