// The native and the Windows builds must compute the same bytes. The processors that use
// floating point (filter weights, square roots, area boundaries, the cubic filter) are
// fingerprinted here against one set of constants, which every build checks.
#include "engine/BlueMatting.h"
#include "engine/CubicResize.h"
#include "engine/GaussBlur.h"
#include "engine/QuadWarp.h"
#include "imaging/Resize.h"

#include "tests/engine/EngineTestUtil.h"
#include "tests/common/Fingerprint.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace enginetest;

using testutil::ExpectFingerprint;
using testutil::Fnv;

namespace {

uint64_t FnvImage(const CLPImage& img)
{
    return testutil::FnvRaster(img, 4);
}

uint64_t FnvChannel(const CLPChannel& ch)
{
    return testutil::FnvRaster(ch, 1);
}

// The Gaussian blur of the image and of the channel at each sigma, hashed in turn.
uint64_t BlurHash(CLPImage& src, CLPChannel& ch, std::initializer_list<double> sigmas)
{
    uint64_t h = 0;
    for (double sigma : sigmas) {
        CGaussBlur blur;
        CLPImage bi;
        CLPChannel bc;
        blur.SetImages(&src, &bi);
        EXPECT_EQ(blur.Process(&sigma), 0) << sigma;
        blur.SetChannels(&ch, &bc);
        EXPECT_EQ(blur.ProcessChannel(&sigma), 0) << sigma;
        h = Fnv(&h, sizeof(h), FnvImage(bi) ^ FnvChannel(bc));
    }
    return h;
}

// A backdrop-and-subject picture in integers only: a blue backdrop with noise, a disc of
// skin colour with a ramped edge, and a dark shadow patch.
void MakeScene(CLPImage* img, int w, int h)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    uint32_t seed = 99;
    const int cx = w / 2, cy = h / 2, r = w / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = (int)(seed >> 28) - 8;
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            int a = (r * r - d2) / (2 * r);  // about the distance inside the edge
            a = a < 0 ? 0 : (a > 3 ? 3 : a);
            auto mix = [&](int f, int k) {
                const int v = (a * f + (3 - a) * (k + noise)) / 3;
                return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            CPixel p = CPixel::FromBGRA(mix(120, 200), mix(160, 60), mix(210, 20), 255);
            if (x > w - w / 5 && y > h - h / 5)
                p = CPixel::FromBGRA(40, 10, 10, 255);
            img->PutPixel(x, y, p);
        }
}

TEST(SameResults, ResizingAndBlur)
{
    CLPImage src;
    NoiseImage(&src, 61, 47, 17);
    CLPChannel ch;
    NoiseChannel(&ch, 61, 47, 18);

    CLPImage out;
    CCubicResize cubic;
    int half[2] = {30, 23}, more[2] = {97, 80};
    cubic.SetImages(&src, &out);
    ASSERT_EQ(cubic.Process(half), 0);
    ExpectFingerprint("cubic shrink", FnvImage(out), 0x131b0e8890f9048cull);
    ASSERT_EQ(cubic.Process(more), 0);
    ExpectFingerprint("cubic enlarge", FnvImage(out), 0x866b04fa4a2cde89ull);

    CLPImage area, taps;
    ASSERT_EQ(area.Create(17, 13), 0);
    ASSERT_EQ(ShrinkImageArea(&src, &area, 17, 13), 1);
    ExpectFingerprint("area shrink", FnvImage(area), 0x45f26b8cc389d22eull);
    CLPChannel careas;
    ASSERT_EQ(careas.Create(23, 19), 0);
    ASSERT_EQ(ShrinkChannelArea(&ch, &careas, 23, 19), 1);
    ExpectFingerprint("channel area shrink", FnvChannel(careas), 0xefcfdf3ab9dc1d60ull);
    ASSERT_EQ(taps.Create(26, 21), 0);
    ASSERT_EQ(ShrinkImage2Tap(&src, &taps, 26, 21), 1);
    ExpectFingerprint("two-tap shrink", FnvImage(taps), 0x4fdd44bfcd362e9ull);

    ExpectFingerprint("blur", BlurHash(src, ch, {0.7, 1.3, 2.5, 7.0}), 0x6083c918f73ad3ffull);
}

// Pictures wide enough that the resamplers, the blur and the warp run their many-pixels-at-
// once loops as well as the loose ends, with flat black and white parts beside the noise so
// that the clamps and the saturations come into play.
void PatchyImage(CLPImage* img, int w, int h)
{
    NoiseImage(img, w, h, 23);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((x / 9 + y / 7) % 3 == 0)
                img->PutPixel(x, y, (x / 9) % 2 ? Bgra(255, 255, 255, 255) : Bgra(0, 0, 0, 255));
        }
}

TEST(SameResults, WiderPicturesWithFlatAndNoisyParts)
{
    CLPImage src;
    PatchyImage(&src, 173, 61);
    CLPChannel ch;
    ch.FromImageChannel(&src, 1);

    uint64_t h = 0;
    auto add = [&h](uint64_t v) { h = Fnv(&h, sizeof(h), v); };
    const int rects[][6] = {{86, 30, 0, 0, -1, -1}, {401, 139, 0, 0, -1, -1}, {57, 44, 3, 5, 120, 56},
                            {333, 17, 40, 60, -1, 1}, {19, 250, 172, 0, 1, -1}};
    for (const auto& r : rects) {
        CLPImage out;
        ASSERT_EQ(ResizeImageRect(&src, &out, r[0], r[1], r[2], r[3], r[4], r[5]), 1);
        CLPChannel cout;
        ASSERT_EQ(ResizeChannelRect(&ch, &cout, r[0], r[1], r[2], r[3], r[4], r[5]), 1);
        add(FnvImage(out) ^ FnvChannel(cout));
    }
    ExpectFingerprint("bilinear and box", h, 0xfd346020d88aa9edull);

    h = 0;
    const int shrinks[][2] = {{43, 15}, {58, 20}, {100, 37}};
    for (const auto& s : shrinks) {
        CLPImage area;
        CLPChannel carea;
        ASSERT_EQ(area.Create((UINT)s[0], (UINT)s[1]), 0);
        ASSERT_EQ(carea.Create(s[0], s[1]), 0);
        ASSERT_EQ(ShrinkImageArea(&src, &area, s[0], s[1]), 1);
        ASSERT_EQ(ShrinkChannelArea(&ch, &carea, s[0], s[1]), 1);
        add(FnvImage(area) ^ FnvChannel(carea));
    }
    ExpectFingerprint("area", h, 0x4fcbe78da3244d66ull);

    h = 0;
    CCubicResize cubic;
    CLPImage cubicOut;
    cubic.SetImages(&src, &cubicOut);
    const int sizes[][2] = {{86, 30}, {260, 92}, {61, 150}, {300, 20}, {86, 30}};
    for (const auto& s : sizes) {
        ASSERT_EQ(cubic.Process(s), 0);
        add(FnvImage(cubicOut));
    }
    ExpectFingerprint("cubic", h, 0xc90d275848688f9full);

    ExpectFingerprint("blur", BlurHash(src, ch, {0.4, 1.0, 2.0, 2.5, 4.0}), 0x60ac8e9a29d7310dull);

    h = 0;
    QuadWarpParams p;
    memset(&p, 0, sizeof(p));
    const double ax[6] = {-20.5, 3.1, 14.2, 170.3, -6.9, 1.7}, ay[6] = {4.9, -12.3, 9.2, 3.3, 58.1, -2.9};
    memcpy(p.ax, ax, sizeof(ax));
    memcpy(p.ay, ay, sizeof(ay));
    p.nWidth = 151;
    p.nHeight = 67;
    p.crFill = Bgra(1, 2, 3, 4);
    CQuadWarp warp;
    CLPImage warped;
    warp.SetImages(&src, &warped);
    ASSERT_EQ(warp.Process(&p), 0);
    add(FnvImage(warped));
    for (int k = 0; k < 6; ++k) {
        p.ax[k] = ax[k] / 15000.0;
        p.ay[k] = ay[k] / 3500.0;
    }
    p.bAbsolute = TRUE;
    p.nOffsetX = -9;
    p.nOffsetY = 4;
    ASSERT_EQ(warp.Process(&p), 0);
    add(FnvImage(warped));
    ExpectFingerprint("warp", h, 0x94ae57b0fde51ba5ull);
}

TEST(SameResults, Matting)
{
    CLPImage scene;
    MakeScene(&scene, 80, 64);
    const BlueMattingParams cases[] = {
        {Bgra(200, 60, 20, 255), 50, 32, 255, TRUE, TRUE, TRUE, FALSE},
        {Bgra(200, 60, 20, 255), 70, 10, 240, FALSE, TRUE, FALSE, TRUE},
        {Bgra(128, 128, 128, 255), 50, 32, 255, TRUE, TRUE, TRUE, TRUE},
        {Bgra(140, 140, 140, 255), 50, 20, 230, TRUE, TRUE, TRUE, FALSE},
        {Bgra(90, 90, 90, 255), 50, 0, 255, TRUE, FALSE, TRUE, FALSE},
    };
    const char* names[] = {"colour key", "colour key, fringe clean-up, feather", "neutral key",
                           "neutral key, levels, no feather", "neutral key, no back-calculation"};
    const uint64_t want[] = {0x6089088a6f9d9f10ull, 0xe8ae8664f1fdf1ecull, 0x8838ee2b25923c8eull, 0xd3960f0732848725ull,
                             0x923c4c3aaf1c246dull};
    for (int i = 0; i < 5; ++i) {
        CLPImage dst;
        CBlueMatting m;
        m.SetImages(&scene, &dst);
        ASSERT_EQ(m.Process(&cases[i]), 0);
        ExpectFingerprint(names[i], FnvImage(dst) ^ FnvChannel(m.m_alpha), want[i]);
    }
    ExpectFingerprint("border colour", EstimateBorderColor(&scene).Value(), 0xff133bc7ull);
}

// Saturated keys of several hues on noise, whose pixels take every hue, chroma and brightness:
// the hue weighing, the square root of the chroma, the histogram threshold, the un-mixing and
// the chroma smoothing all run over their whole range. One object run over all the cases in
// turn, pictures of two sizes among them, gives what a fresh object gives each time. (The
// tolerances are those whose hue weights the other fingerprints already pin on every build.)
TEST(SameResults, ColourKeyOnNoise)
{
    CLPImage noise, small;
    NoiseImage(&noise, 97, 61, 31);
    NoiseImage(&small, 33, 20, 32);
    const BlueMattingParams cases[] = {
        {Bgra(200, 60, 20, 255), 50, 32, 255, TRUE, TRUE, TRUE, FALSE},
        {Bgra(30, 220, 40, 255), 70, 0, 255, TRUE, TRUE, FALSE, FALSE},
        {Bgra(30, 220, 40, 255), 50, 10, 200, FALSE, FALSE, TRUE, TRUE},
        {Bgra(20, 40, 230, 255), 70, 0, 255, TRUE, TRUE, TRUE, TRUE},
        {Bgra(220, 30, 210, 255), 50, 50, 60, FALSE, TRUE, FALSE, FALSE},
        {Bgra(90, 90, 90, 255), 50, 32, 255, TRUE, TRUE, TRUE, FALSE},  // neutral, between
        {Bgra(200, 160, 20, 255), 70, 32, 255, TRUE, TRUE, TRUE, FALSE},
    };
    const int n = (int)(sizeof(cases) / sizeof(cases[0]));
    uint64_t h = 0;
    std::vector<uint64_t> fresh;
    for (int i = 0; i < n; ++i) {
        CLPImage dst;
        CBlueMatting m;
        m.SetImages(i % 3 == 2 ? &small : &noise, &dst);
        ASSERT_EQ(m.Process(&cases[i]), 0);
        fresh.push_back(FnvImage(dst) ^ FnvChannel(m.m_alpha));
        h = Fnv(&h, sizeof(h), fresh.back());
    }
    ExpectFingerprint("colour keys on noise", h, 0x752520c5f7b8cfdfull);

    CBlueMatting again;
    CLPImage dst;
    for (int i = 0; i < n; ++i) {
        again.SetImages(i % 3 == 2 ? &small : &noise, &dst);
        ASSERT_EQ(again.Process(&cases[i]), 0);
        EXPECT_EQ(FnvImage(dst) ^ FnvChannel(again.m_alpha), fresh[i]) << "case " << i << " on a reused object";
    }
}

}  // namespace
