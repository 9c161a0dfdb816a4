// The mask, matting, segmentation and geometry processors on a 12-megapixel photograph
// (4000 x 3000): a soft-edged subject in front of a textured backdrop.
#include "engine/InoutMatting.h"
#include "engine/MaskExpand.h"
#include "engine/MaskFeather.h"
#include "engine/PolygonToMask.h"
#include "engine/QuadWarp.h"
#include "engine/SnakeContour.h"
#include "engine/WatershedSegmenter.h"

#include "Versus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The frame is 12 million pixels, and it fixes every size below: channels hold kW * kH bytes,
// pictures four times that.
const int kW = 4000, kH = 3000;
const double kCx = kW / 2.0, kCy = kH / 2.0, kRadius = 1100.0;

// Distance from the centre with the vertical part stretched by 1.3, so a constant value traces an
// ellipse. At kRadius the rim lies 1100 pixels from the centre sideways but only about 846 (1100 /
// 1.3) up and down, well inside the frame.
double Distance(int x, int y)
{
    return std::hypot(x - kCx, (y - kCy) * 1.3);
}

const CLPImage& Picture()
{
    // Built on the first call and kept for later ones, with m_pData serving as the "already built"
    // mark. Callers fetch it before their timed loop, so the building is not measured.
    static CLPImage img;
    if (!img.m_pData) {
        img.Create(kW, kH);
        // A fixed seed gives the same grain in each run of the program, which keeps timings
        // comparable.
        uint32_t seed = 3;
        for (int y = 0; y < kH; ++y) {
            CPixel* row = img.GetBuffer(0, y);
            for (int x = 0; x < kW; ++x) {
                // Coverage of the subject: 1 up to distance 1096, 0 from 1100, linear between. At
                // 1098 it is (1100 - 1098) / 4 = 0.5.
                double a = (kRadius - Distance(x, y)) / 4.0;
                a = a < 0 ? 0 : (a > 1 ? 1 : a);
                // The unsigned product wraps modulo 2^32, which the generator relies on. The top
                // four bits give 0 to 15, so n runs from -8 to 7.
                seed = seed * 1664525u + 1013904223u;
                const int n = (int)(seed >> 28) - 8;
                const double wave = 40 * std::sin(x * 0.01) * std::cos(y * 0.013);
                // Blends subject value f over backdrop value b. Wave and grain are added to the
                // backdrop alone, so the subject's interior is flat and the texture fades out
                // across the rim. The clamp keeps the cast to BYTE from wrapping if the colours
                // are changed.
                auto mix = [&](double f, double b) {
                    const int v = (int)std::lround(a * f + (1 - a) * (b + wave + n));
                    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
                };
                row[x] = CPixel::FromBGRA(mix(120, 90), mix(160, 140), mix(210, 70), 255);
            }
        }
    }
    return img;
}

// The subject's matte, soft at its rim.
const CLPChannel& Matte()
{
    // Uses the same ramp as Picture, so matte and picture agree pixel for pixel. At distance 1098
    // the value is 0.5 * 255, truncated to 127. It is cached in the same way too.
    static CLPChannel ch;
    if (!ch.m_pData) {
        ch.Create(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double a = (kRadius - Distance(x, y)) / 4.0;
                *ch.GetPixelPtr(x, y) = (BYTE)(a <= 0 ? 0 : (a >= 1 ? 255 : a * 255));
            }
    }
    return ch;
}

// Inner and outer marks 60 pixels either side of the rim.
void Marks(CLPChannel* inside, CLPChannel* outside)
{
    // Both marks are filled shapes, and the outer one contains the inner. Below distance 1040 both
    // are 255, from 1160 on both are 0, and between them only the outer is set: that ring holds
    // the soft rim. The 60 is in Distance units, so straight up or down it is about 46 pixels.
    inside->Create(kW, kH);
    outside->Create(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d = Distance(x, y);
            *inside->GetPixelPtr(x, y) = d < kRadius - 60 ? 255 : 0;
            *outside->GetPixelPtr(x, y) = d < kRadius + 60 ? 255 : 0;
        }
}

// A lasso of n points around the subject, wobbling as a hand does.
std::vector<POINT> Lasso(int n)
{
    std::vector<POINT> pts;
    for (int i = 0; i < n; ++i) {
        // The radius swings between 1.00 and 1.10 times kRadius, 1100 to 1210, so the outline
        // stays around the subject. Dividing by 1.3 in y undoes the stretch in Distance.
        const double t = 2 * 3.14159265358979 * i / n, r = kRadius * (1.05 + 0.05 * std::sin(17 * t));
        pts.push_back(POINT{(LONG)(kCx + r * std::cos(t)), (LONG)(kCy + r / 1.3 * std::sin(t))});
    }
    // Repeats the first point to close the outline, so Lasso(64) returns 65 points. n must be at
    // least 1, since front() needs an element.
    pts.push_back(pts.front());
    return pts;
}

// A run that fails returns early; its time would mean nothing, so the case is marked
// failed instead of measured.
bool Succeeded(benchmark::State& state, HRESULT hr)
{
    // Any non-zero code counts as failure, S_FALSE included. SkipWithError does not leave the
    // timing loop by itself, so callers must break when this returns false.
    if (hr != 0)
        state.SkipWithError("the run failed");
    return hr == 0;
}

// Counts the whole frame for each iteration, however few pixels the processor changed. These are
// items, not bytes, so the summary compares these pairs by time.
void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * (int64_t)kW * kH);
}

void OursMaskExpand(benchmark::State& state, int radius)
{
    // The source is copied once, outside the timing. The processor and dst live across iterations,
    // while SetChannels is inside the loop and so part of the measured time.
    CLPChannel src, dst;
    src.CopyFrom(&Matte());
    CMaskExpand e;
    for (auto _ : state) {
        e.SetChannels(&src, &dst);
        if (!Succeeded(state, e.ProcessChannel(&radius)))
            break;
    }
    Report(state);
}

void BM_MaskFeather(benchmark::State& state)
{
    CLPChannel src, dst;
    src.CopyFrom(&Matte());
    const FeatherParams p{8, TRUE, TRUE};
    CMaskFeather f;
    for (auto _ : state) {
        f.SetChannels(&src, &dst);
        if (!Succeeded(state, f.ProcessChannel(&p)))
            break;
    }
    Report(state);
}

// The channel is cleared before every run, as callers do.
void OursPolygonToMask(benchmark::State& state, int points)
{
    const std::vector<POINT> pts = Lasso(points);
    CLPChannel ch;
    ch.Create(kW, kH);
    for (auto _ : state) {
        // The clear is timed, as it is on the OpenCV side, so both carry the same extra cost. Rows
        // have no gaps, hence one block of kW * kH bytes.
        memset(ch.m_pData, 0, (size_t)kW * kH);
        if (!Succeeded(state, PolygonToMask(pts, &ch)))
            break;
    }
    Report(state);
}

// The bench's warps: a slightly rotated, keystoned crop of most of the picture (relative
// mode), and a free transform, a slight turn in fractions of the source per output pixel
// (absolute mode).
QuadWarpParams WarpParams(bool absolute)
{
    QuadWarpParams p;
    // Fields not assigned below stay zero.
    memset(&p, 0, sizeof(p));
    // Coefficients of s*s, t*t, s*t, s, t and 1, with s and t running from 0 to 1 across the
    // output. The corners land in the source at (100, 150), (3700, 60), (250, 2850) and (3650,
    // 2880), all inside the picture.
    const double ax[6] = {0, 0, -200, 3600, 150, 100}, ay[6] = {0, 0, 120, -90, 2700, 150};
    memcpy(p.ax, ax, sizeof(ax));
    memcpy(p.ay, ay, sizeof(ay));
    p.nWidth = kW;
    p.nHeight = kH;
    p.crFill = CPixel::FromBGRA(255, 255, 255, 255);
    p.bAbsolute = absolute;
    if (absolute) {
        // Here the variables are output pixels and the results fractions of the source. In source
        // pixels this is x' = 0.98x + 0.05y + 20 and y' = -0.04x + 0.97y + 30, so output (0, 0)
        // reads from (20, 30).
        const double bx[6] = {0, 0, 0, 0.98 / kW, 0.05 / kW, 20.0 / kW}, by[6] = {0, 0, 0, -0.04 / kH, 0.97 / kH, 30.0 / kH};
        memcpy(p.ax, bx, sizeof(bx));
        memcpy(p.ay, by, sizeof(by));
    }
    return p;
}

void OursQuadWarp(benchmark::State& state, bool absolute)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Picture());
    const QuadWarpParams p = WarpParams(absolute);
    CQuadWarp q;
    for (auto _ : state) {
        q.SetImages(&src, &dst);
        if (!Succeeded(state, q.Process(&p)))
            break;
    }
    Report(state);
}

#ifdef FL_HAVE_OPENCV
// The nearest OpenCV warps: the perspective through the crop's four corners, and the affine
// map of the free transform, both bilinear.
void CvQuadWarp(benchmark::State& state, bool absolute)
{
    const QuadWarpParams p = WarpParams(absolute);
    const cv::Mat src = bench::AsMat(Picture());
    cv::Mat dst;
    auto poly = [](const double* a, double s, double t) {
        return a[0] * s * s + a[1] * t * t + a[2] * s * t + a[3] * s + a[4] * t + a[5];
    };
    cv::Mat m;
    if (!absolute) {
        cv::Point2f out[4], in[4];
        for (int k = 0; k < 4; ++k) {
            // The two bits of k give the corners in the order (0,0), (1,0), (0,1), (1,1); out and
            // in must keep the same order.
            const double s = k & 1, t = k >> 1;
            out[k] = cv::Point2f((float)(s * kW), (float)(t * kH));
            in[k] = cv::Point2f((float)poly(p.ax, s, t), (float)poly(p.ay, s, t));
        }
        // Maps output to source, which is why the warp below passes WARP_INVERSE_MAP: the matrix
        // is then used as it is instead of being inverted first.
        m = cv::getPerspectiveTransform(out, in);
    } else {
        // Multiplying by the source size turns fractions back into pixels: 0.98 / kW * kW = 0.98.
        m = (cv::Mat_<double>(2, 3) << p.ax[3] * kW, p.ax[4] * kW, p.ax[5] * kW, p.ay[3] * kH, p.ay[4] * kH,
             p.ay[5] * kH);
    }
    for (auto _ : state) {
        if (!absolute)
            cv::warpPerspective(src, dst, m, cv::Size(kW, kH), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                                cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255, 255));
        else
            cv::warpAffine(src, dst, m, cv::Size(kW, kH), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        benchmark::DoNotOptimize(dst.data);
    }
    Report(state);
}
#endif

#ifdef FL_HAVE_OPENCV
// The same square window, clipped at the edge as ours is (OpenCV's default border for these
// two never wins either).
void CvMaskExpand(benchmark::State& state, int radius)
{
    const cv::Mat src = bench::AsMat(Matte());
    // The sign of radius only picks dilate or erode; the window depends on its size. Radius 16 and
    // -16 both give 33 x 33.
    const int r = radius < 0 ? -radius : radius;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1));
    cv::Mat dst;
    for (auto _ : state) {
        if (radius > 0)
            cv::dilate(src, dst, element);
        else
            cv::erode(src, dst, element);
        benchmark::DoNotOptimize(dst.data);
    }
    Report(state);
}

// An anti-aliased fill of the same outline into a cleared channel.
void CvPolygonToMask(benchmark::State& state, int points)
{
    std::vector<cv::Point> pts;
    for (const POINT& p : Lasso(points))
        pts.push_back(cv::Point((int)p.x, (int)p.y));
    const std::vector<std::vector<cv::Point>> polys{pts};
    // Allocated without initial values; the memset in the loop clears it before each fill.
    cv::Mat ch(kH, kW, CV_8UC1);
    for (auto _ : state) {
        memset(ch.data, 0, (size_t)kW * kH);
        cv::fillPoly(ch, polys, cv::Scalar(255), cv::LINE_AA);
        benchmark::DoNotOptimize(ch.data);
    }
    Report(state);
}
#endif

// The initialiser runs before main and registers the pairs as a side effect; the value itself is
// not read, hence maybe_unused.
[[maybe_unused]] const int kPairs = [] {
    using S = benchmark::State;
    bench::Pair("QuadWarp/crop", [](S& s) { OursQuadWarp(s, false); },
                FL_WITH_OPENCV([](S& s) { CvQuadWarp(s, false); }));
    bench::Pair("QuadWarp/free transform", [](S& s) { OursQuadWarp(s, true); },
                FL_WITH_OPENCV([](S& s) { CvQuadWarp(s, true); }));
    for (int radius : {1, 16, 32, -16}) {
        const std::string name = "MaskExpand/radius " + std::to_string(radius);
        // radius is captured by value because the bodies run long after this loop has ended.
        bench::Pair(name.c_str(), [radius](S& s) { OursMaskExpand(s, radius); },
                    FL_WITH_OPENCV([radius](S& s) { CvMaskExpand(s, radius); }));
    }
    bench::Pair("PolygonToMask/16 points", [](S& s) { OursPolygonToMask(s, 16); },
                FL_WITH_OPENCV([](S& s) { CvPolygonToMask(s, 16); }));
    bench::Pair("PolygonToMask/1000 points", [](S& s) { OursPolygonToMask(s, 1000); },
                FL_WITH_OPENCV([](S& s) { CvPolygonToMask(s, 1000); }));
    return 0;
}();

void OursInoutMatting(benchmark::State& state)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Picture());
    CLPChannel inside, outside;
    Marks(&inside, &outside);
    // Holds pointers to the two marks, so they must outlive the loop.
    const InoutParams p{&inside, &outside, 0, 0};
    CInoutMatting m;
    for (auto _ : state) {
        m.SetImages(&src, &dst);
        if (!Succeeded(state, m.Process(&p)))
            break;
    }
    Report(state);
}

// No OpenCV routine does this: ours alone, on 1 and 4 threads.
[[maybe_unused]] const int kInoutPairs = [] {
    // With a null reference only our side is registered, and "-" merely fills the name column of
    // the summary.
    bench::PairWith("InoutMatting", OursInoutMatting, "-", nullptr);
    return 0;
}();

void BM_WatershedSegmenter(benchmark::State& state)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Picture());
    CWatershedSegmenter s;
    // Taken from the Arg values at registration. One iteration is requested there, so each
    // smoothness is timed on a single run.
    const int smoothness = (int)state.range(0);
    for (auto _ : state) {
        s.SetImages(&src, &dst);
        if (!Succeeded(state, s.Process(&smoothness)))
            break;
    }
    Report(state);
}

void BM_SnakeContour(benchmark::State& state)
{
    CLPImage img;
    img.DuplicateFrom(&Picture());
    const std::vector<POINT> pts = Lasso(64);
    CLPChannel src, dst;
    src.Create(kW, kH);
    // Borrows the points and the picture, so pts and img must stay alive and pts must not grow
    // while p is in use.
    const SnakeParams p{pts.data(), (int32_t)pts.size(), &img, FALSE, 16};
    CSnakeContour s;
    for (auto _ : state) {
        s.SetChannels(&src, &dst);
        if (!Succeeded(state, s.ProcessChannel(&p)))
            break;
    }
    Report(state);
}

}  // namespace

// Registered directly rather than through bench::Pair, so these benchmarks appear in the console
// output but not in the summary.
BENCHMARK(BM_MaskFeather)->Unit(benchmark::kMillisecond);
// lasso points
// smoothness: 10 the commands' default, 50 the inside/outside pane's
BENCHMARK(BM_WatershedSegmenter)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SnakeContour)->Unit(benchmark::kMillisecond);
