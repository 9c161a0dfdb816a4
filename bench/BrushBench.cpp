// A brush stroke on a 12-megapixel picture (4000 x 3000): 2000 pixels long, drawn with a soft
// brush 100 pixels across (size 50, softness 50), as the mouse gives it, in moves of 10 pixels.
// Each move stamps its segment into the stroke mask and writes the part it touched into the
// document (the paint brush's temporary layer, the selection eraser's matte), as the tools do.
// What a move costs should follow the brush, not the picture.
#include "canvas/BrushStroke.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const int kWidth = 4000, kHeight = 3000;
const int kLength = 2000, kMove = 10;

struct Stroke {
    CLPChannel mask, stamp;
    BYTE falloff[100];
    Stroke()
    {
        mask.Create(kWidth, kHeight);
        memset(mask.m_pData, 0, mask.m_nSize);
        brush::BuildStamp(&stamp, 50, 50);
        brush::FillFalloff(falloff);
    }
    // A gentle diagonal through the middle of the picture, as a hand draws it.
    template <class Apply>
    void Run(Apply apply)
    {
        memset(mask.m_pData, 0, mask.m_nSize);
        POINT last = {1000, 1000};
        for (int i = kMove; i <= kLength; i += kMove) {
            const POINT next = {1000 + i, 1000 + i / 2};
            const RECT dirty = brush::StampSegment(&mask, stamp, falloff, 255, last, next);
            apply(dirty);
            last = next;
        }
    }
};

void BM_BrushStroke_Paint(benchmark::State& state)
{
    Stroke stroke;
    CLPImage layer;
    layer.Create(kWidth, kHeight);
    memset(layer.m_pData, 0, (size_t)layer.m_nSize);
    const CLPChannel noSelection;
    const CPixel red = CPixel::FromBGRA(0, 0, 255, 255);
    for (auto _ : state) {
        stroke.Run([&](RECT dirty) { brush::PaintRect(&layer, stroke.mask, &noSelection, red, dirty); });
        benchmark::DoNotOptimize(layer.m_pData);
    }
    state.counters["moves"] = kLength / kMove;
    state.counters["ms_per_move"] =
        benchmark::Counter((double)(kLength / kMove) / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_BrushStroke_Paint)->Unit(benchmark::kMillisecond);

void BM_BrushStroke_EraseMatte(benchmark::State& state)
{
    Stroke stroke;
    CLPChannel matte, saved;
    matte.Create(kWidth, kHeight);
    memset(matte.m_pData, 200, matte.m_nSize);
    saved.CopyFrom(&matte);
    for (auto _ : state) {
        stroke.Run([&](RECT dirty) { brush::EraseMatteRect(&matte, saved, stroke.mask, dirty); });
        benchmark::DoNotOptimize(matte.m_pData);
    }
    state.counters["ms_per_move"] =
        benchmark::Counter((double)(kLength / kMove) / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_BrushStroke_EraseMatte)->Unit(benchmark::kMillisecond);

}  // namespace
