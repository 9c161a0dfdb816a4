// Smart inpaint, lens blur and the difference matte on 12-megapixel pictures (4000 x 3000).
// Registered with the other processor benchmarks; the main function is theirs.
#include "engine/DiffAlign.h"
#include "engine/LensBlur.h"
#include "engine/SmartInpaint.h"

#include "Versus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#ifdef FL_HAVE_OPENCV
#include <opencv2/photo.hpp>
#endif

namespace {

const int kWidth = 4000, kHeight = 3000;

// A textured scene: random colours on a 12-pixel lattice, interpolated, with a little grain.
CPixel SceneAt(int x, int y)
{
    auto lattice = [](int i, int j, int k) {
        uint32_t s = (uint32_t)i * 73856093u ^ (uint32_t)j * 19349663u ^ (uint32_t)k * 83492791u;
        s = s * 1664525u + 1013904223u;
        return 30 + (int)(s >> 24) * 190 / 255;
    };
    const int gx = x / 12, gy = y / 12, fx = x % 12, fy = y % 12;
    int c[3];
    for (int k = 0; k < 3; ++k) {
        const int top = lattice(gx, gy, k) * (12 - fx) + lattice(gx + 1, gy, k) * fx;
        const int bottom = lattice(gx, gy + 1, k) * (12 - fx) + lattice(gx + 1, gy + 1, k) * fx;
        c[k] = (top * (12 - fy) + bottom * fy) / 144 + ((x * 7 + y * 13) & 3);
    }
    return CPixel::FromBGRA((BYTE)c[0], (BYTE)c[1], (BYTE)c[2], 255);
}

void Fill(CLPImage* img, int dx, int dy)
{
    img->Create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        CPixel* row = img->GetBuffer(0, y);
        for (int x = 0; x < kWidth; ++x)
            row[x] = SceneAt(x - dx + 20, y - dy + 20);
    }
}

const CLPImage& Scene()
{
    static CLPImage scene;
    if (!scene.m_pData)
        Fill(&scene, 0, 0);
    return scene;
}

// An object of about 100 000 pixels in the middle of the scene, to be removed.
void HoleInScene(CLPImage* src, CLPChannel* hole)
{
    src->DuplicateFrom(&Scene());
    hole->Create(kWidth, kHeight);
    const int r = 178;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in = (x - 2000) * (x - 2000) + (y - 1500) * (y - 1500) <= r * r;
            *hole->GetPixelPtr(x, y) = in ? 255 : 0;
            if (in)
                src->PutPixel(x, y, CPixel::FromBGRA(0, 0, 255, 255));
        }
}

void OursSmartInpaint(benchmark::State& state, int patch)
{
    CLPImage src, dst;
    CLPChannel hole;
    HoleInScene(&src, &hole);
    CSmartInpaint inpaint;
    InpaintParams params = {&hole, patch, 0, 1, TRUE};
    for (auto _ : state) {
        inpaint.SetImages(&src, &dst);
        if (inpaint.Process(&params) != 0)
            state.SkipWithError("inpaint failed");
    }
}

#ifdef FL_HAVE_OPENCV
// OpenCV's inpainting of the same hole (Telea's method, on the colour planes).
void CvInpaint(benchmark::State& state)
{
    CLPImage src;
    CLPChannel hole;
    HoleInScene(&src, &hole);
    cv::Mat bgr, out;
    cv::cvtColor(bench::AsMat(src), bgr, cv::COLOR_BGRA2BGR);
    const cv::Mat mask = bench::AsMat(hole);
    for (auto _ : state) {
        cv::inpaint(bgr, mask, out, 5, cv::INPAINT_TELEA);
        benchmark::DoNotOptimize(out.data);
    }
}
#endif

[[maybe_unused]] const int kInpaintPairs = [] {
    using S = benchmark::State;
    bench::Pair("SmartInpaint/patch 16", [](S& s) { OursSmartInpaint(s, 16); }, FL_WITH_OPENCV(CvInpaint));
    bench::Pair("SmartInpaint/patch 32", [](S& s) { OursSmartInpaint(s, 32); }, FL_WITH_OPENCV(CvInpaint));
    return 0;
}();

// Flat depth at a given radius, and a ground plane (depth growing towards the bottom).
void LensBlur(benchmark::State& state, bool plane, int radius)
{
    CLPImage src, dst;
    LensBlurParams params;
    params.iris.Create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            *params.iris.GetPixelPtr(x, y) = std::hypot(x - 31.5, y - 31.5) <= 30 ? 255 : 0;
    CLPChannel depth;
    depth.Create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            *depth.GetPixelPtr(x, y) = (BYTE)(plane ? (y > kHeight / 2 ? (y - kHeight / 2) * 255 / (kHeight / 2) : 0) : 255);
    params.pDepth = &depth;
    params.pProtect = nullptr;
    params.dRadius = (double)radius;
    params.nThreshold = 230;
    params.nStrength = 20;
    CLensBlur* lens = new CLensBlur;  // 256 KB of kernels
    for (auto _ : state) {
        state.PauseTiming();
        src.DuplicateFrom(&Scene());  // the run makes its source opaque
        state.ResumeTiming();
        lens->SetImages(&src, &dst);
        if (lens->Process(&params) != 0)
            state.SkipWithError("lens blur failed");
    }
    delete lens;
}

void OursLensBlurFlat(benchmark::State& state, int radius)
{
    LensBlur(state, false, radius);
}

#ifdef FL_HAVE_OPENCV
// A flat depth at radius r spreads every pixel over the iris at about 2r + 1 pixels across:
// the same disc, normalised, as a plain filter over the picture.
void CvDiscFilter(benchmark::State& state, int radius)
{
    const int d = 2 * radius + 1;
    cv::Mat disc(d, d, CV_32F, cv::Scalar(0));
    cv::circle(disc, cv::Point(radius, radius), radius, cv::Scalar(1), cv::FILLED);
    disc /= cv::sum(disc)[0];
    const cv::Mat src = bench::AsMat(Scene());
    cv::Mat dst;
    for (auto _ : state) {
        cv::filter2D(src, dst, -1, disc);
        benchmark::DoNotOptimize(dst.data);
    }
}
#endif

[[maybe_unused]] const int kPairs = [] {
    using S = benchmark::State;
    // radius 4: kernels up to 8; 40: everything at half size
    bench::Pair("LensBlur/radius 4", [](S& s) { OursLensBlurFlat(s, 4); },
                FL_WITH_OPENCV([](S& s) { CvDiscFilter(s, 4); }));
    bench::Pair("LensBlur/radius 40", [](S& s) { OursLensBlurFlat(s, 40); },
                FL_WITH_OPENCV([](S& s) { CvDiscFilter(s, 40); }));
    return 0;
}();

void BM_LensBlurGroundPlane(benchmark::State& state)
{
    LensBlur(state, true, (int)state.range(0));
}

// The subject shot moved by (6, -4) against the background shot, a subject in the middle.
void BM_DiffAlign(benchmark::State& state)
{
    CLPImage subject, reference, dst;
    reference.DuplicateFrom(&Scene());
    Fill(&subject, 6, -4);
    for (int y = 1100; y < 1900; ++y)
        for (int x = 1600; x < 2400; ++x)
            subject.PutPixel(x, y, CPixel::FromBGRA(250, 250, 250, 255));
    CDiffAlign align;
    DiffAlignParams params = {&reference, 20, 20};
    for (auto _ : state) {
        align.SetImages(&subject, &dst);
        if (align.Process(&params) != 0)
            state.SkipWithError("alignment failed");
    }
}

}  // namespace

// cell sizes 8 (full-size search), 16 and 32 (shrunk search)
BENCHMARK(BM_LensBlurGroundPlane)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffAlign)->Unit(benchmark::kMillisecond);
