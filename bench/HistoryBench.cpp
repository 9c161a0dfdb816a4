// What an undo step costs on a 12-megapixel layer (4000 x 3000): finding the changed box from
// the row and column sums, and recording a small brush stroke as a step.
#include "core/DiffCache.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "imaging/TempFile.h"

#include <benchmark/benchmark.h>

namespace {

const int kW = 4000, kH = 3000;

void FillPattern(CLPImage& img)
{
    uint32_t seed = 7;
    for (UINT i = 0; i < img.m_nWidth * img.m_nHeight; ++i) {
        seed = seed * 1664525u + 1013904223u;
        img.m_pData[i] = CPixel::FromValue(seed | 0xFF000000u);
    }
}

// One changed pixel: a full pass over the layer, and a 1 x 1 box.
void BM_DiffImageOnePixel(benchmark::State& state)
{
    CLPImage img;
    img.Create(kW, kH);
    FillPattern(img);
    CDiffCache cache;
    cache.InitFromImage(&img);
    uint32_t v = 0;
    for (auto _ : state) {
        img.PutPixel(1234, 2345, CPixel::FromValue(++v));
        const RECT r = cache.DiffImage(&img);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_DiffImageOnePixel)->Unit(benchmark::kMillisecond);

// A 100 x 100 stroke on the layer above the background, recorded as a pixel step.
void BM_RecordStrokeStep(benchmark::State& state)
{
    CLayerDoc doc;
    doc.CreateFilled(kW, kH, 0xFFFFFFFFu);
    CLayer* layer = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
    layer->m_Image.Create(kW, kH);
    FillPattern(layer->m_Image);
    CLayerHistory history;
    history.InitInFolder(GetTempFolder().c_str());
    history.AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open");
    uint32_t v = 0;
    for (auto _ : state) {
        ++v;
        for (int y = 1000; y < 1100; ++y)
            for (int x = 2000; x < 2100; ++x)
                layer->m_Image.PutPixel(x, y, CPixel::FromValue(v * 2654435761u));
        benchmark::DoNotOptimize(history.AddStep(&doc, HIS_LAYER_PIXELS, 1, "stroke"));
        if (history.GetStepCount() > 200) {
            state.PauseTiming();
            history.Reset();
            history.AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open");
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordStrokeStep)->Unit(benchmark::kMillisecond);

}  // namespace
