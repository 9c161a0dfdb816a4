// The magic wand and the contour optimisation on a 12-megapixel photograph (4000 x 3000): a
// subject in front of a backdrop that is flat but for a little noise, so that one click of the
// wand takes the whole backdrop, about nine of the twelve million pixels.
#include "core/CompositeDoc.h"
#include "core/MagicWand.h"
#include "core/MatteDoc.h"
#include "engine/ContourOptimize.h"

#include "Versus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const int kW = 4000, kH = 3000;
const double kCx = kW / 2.0, kCy = kH / 2.0, kRadius = 1100.0;

double Distance(int x, int y)
{
    return std::hypot(x - kCx, (y - kCy) * 1.3);
}

// The backdrop: blue-grey with noise of +-8 on each channel; the subject a warm disc.
const CLPImage& Picture()
{
    static CLPImage img;
    if (!img.m_pData) {
        img.Create(kW, kH);
        uint32_t seed = 5;
        for (int y = 0; y < kH; ++y) {
            CPixel* row = img.GetBuffer(0, y);
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = (int)(seed >> 28) - 8;
                row[x] = Distance(x, y) < kRadius ? CPixel::FromBGRA(70, 140, 210, 255)
                                                   : CPixel::FromBGRA((BYTE)(160 + n), (BYTE)(130 - n), (BYTE)(110 + n / 2), 255);
            }
        }
    }
    return img;
}

// One click of the wand on the backdrop at tolerance 10: the fill of about nine million pixels
// into a cleared canvas-sized channel.
void WandFill(benchmark::State& state)
{
    const CLPImage& img = Picture();
    CLPChannel area;
    area.Create(kW, kH);
    for (auto _ : state) {
        memset(area.m_pData, 0, area.m_nSize);
        MagicWandFill(img, 0, 0, POINT{0, 0}, MagicWandThreshold("10"), area);
        benchmark::DoNotOptimize(area.m_pData);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 4);
}

#ifdef FL_HAVE_OPENCV
// The nearest routine: a 4-connected fill of the mask only, each channel within 14 of the
// seed's (the wand compares the sum of the three differences with 44).
void WandFillOpenCV(benchmark::State& state)
{
    static cv::Mat bgr;
    if (bgr.empty())
        cv::cvtColor(bench::AsMat(Picture()), bgr, cv::COLOR_BGRA2BGR);
    cv::Mat mask(kH + 2, kW + 2, CV_8UC1);
    for (auto _ : state) {
        mask.setTo(0);
        cv::floodFill(bgr, mask, cv::Point(0, 0), cv::Scalar(), nullptr, cv::Scalar(14, 14, 14), cv::Scalar(14, 14, 14),
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        benchmark::DoNotOptimize(mask.data);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kW * kH * 4);
}
#endif

[[maybe_unused]] const int kPairs = [] {
    bench::Pair("MagicWand/fill/backdrop", WandFill, FL_WITH_OPENCV(WandFillOpenCV));
    return 0;
}();

// The worst picture for the fill: one colour, every pixel taken, through the whole click's
// work in the document (the area made, filled and taken over by the selection).
void BM_MagicWandWholeCanvas(benchmark::State& state)
{
    CLayerDoc doc;
    doc.CreateFilled(kW, kH, 0xFF808080);
    for (auto _ : state) {
        CLPChannel area;
        BOOL off = FALSE;
        MagicWandArea(&doc, POINT{kW / 2, kH / 2}, 44, area, &off);
        CombineWandArea(&doc, area, WAND_NEW);
        benchmark::DoNotOptimize(doc.m_SelMask.m_pData);
    }
}

// The contour optimisation on the user-interface thread: segmentation of the work image, the
// region rule and the one-pixel shrink and grow of the marks, which lie 60 pixels either side
// of the subject's rim.
void BM_ContourOptimize(benchmark::State& state)
{
    CMatteDoc doc;
    doc.m_WorkImage.DuplicateFrom(&Picture());
    CLPChannel inner, outer;
    inner.Create(kW, kH);
    outer.Create(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d = Distance(x, y);
            *inner.GetPixelPtr(x, y) = d < kRadius - 60 ? 255 : 0;
            *outer.GetPixelPtr(x, y) = d < kRadius + 60 ? 255 : 0;
        }
    for (auto _ : state) {
        state.PauseTiming();
        doc.m_InnerMask.CopyFrom(&inner);
        doc.m_OuterMask.CopyFrom(&outer);
        state.ResumeTiming();
        if (!OptimizeContourMarks(&doc))
            state.SkipWithError("the optimisation failed");
    }
}

}  // namespace

BENCHMARK(BM_MagicWandWholeCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourOptimize)->Unit(benchmark::kMillisecond);
