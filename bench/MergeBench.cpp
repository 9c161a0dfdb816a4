// Merging a document of ten 12-megapixel layers (4000 x 3000) into one picture, against
// memcpy of one layer: the summary gives the merge's reading speed as a fraction of the
// machine's copying speed on as many threads.
#include "Versus.h"

#include "core/Layer.h"
#include "core/LayerDoc.h"
#include "core/LayerMerge.h"
#include "engine/BandPool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int kW = 4000, kH = 3000, kLayers = 10;
const size_t kLayerBytes = (size_t)kW * kH * 4;

// A background and nine layers, each a soft-edged disc of colour at its own place, fully
// transparent elsewhere; a few layers at part opacity.
CLayerDoc& Document()
{
    static CLayerDoc doc;
    if (doc.GetLayerCount() == 0) {
        doc.CreateFilled(kW, kH, 0xff808080);
        uint32_t seed = 7;
        for (int i = 1; i < kLayers; ++i) {
            CLayer* layer = doc.InsertNewLayer(doc.GetLayerCount() - 1, LAYER_KIND_IMAGE);
            if (!layer)
                return doc;
            layer->m_nOpacity = (BYTE)(i % 3 == 0 ? 160 : 255);
            const double cx = kW * (0.2 + 0.07 * i), cy = kH * (0.3 + 0.05 * i), r = 600.0 + 80 * i;
            for (int y = 0; y < kH; ++y) {
                CPixel* row = layer->m_Image.GetBuffer(0, y);
                for (int x = 0; x < kW; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    double a = (r - std::hypot(x - cx, y - cy)) / 20.0;
                    a = a < 0 ? 0 : (a > 1 ? 1 : a);
                    row[x] = CPixel::FromBGRA((BYTE)(seed >> 8), (BYTE)(seed >> 16), (BYTE)(seed >> 24),
                                              (BYTE)(a * 255));
                }
            }
        }
    }
    return doc;
}

void OursMerge(benchmark::State& state)
{
    CLayerDoc& doc = Document();
    if (doc.GetLayerCount() != kLayers) {
        state.SkipWithError("no memory for the layers");
        return;
    }
    CLPImage dst;
    for (auto _ : state) {
        if (!MergeLayers(&doc, &dst, FALSE)) {
            state.SkipWithError("the merge failed");
            break;
        }
        benchmark::DoNotOptimize(dst.m_pData);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)(kLayerBytes * kLayers));
}

// memcpy of one layer, in bands on as many threads as the merge has: the machine's copying
// speed on that many cores.
void Memcpy(benchmark::State& state)
{
    std::vector<BYTE> from(kLayerBytes, 1), to(kLayerBytes, 0);
    const size_t rowBytes = (size_t)kW * 4;
    for (auto _ : state) {
        engine::CBandPool::Shared().Run(kH, 1, [&](int, int y0, int y1) {
            memcpy(to.data() + (size_t)y0 * rowBytes, from.data() + (size_t)y0 * rowBytes, (size_t)(y1 - y0) * rowBytes);
            return true;
        });
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kLayerBytes);
}

[[maybe_unused]] const int kPairs = [] {
    bench::PairWith("Merge/ten layers", OursMerge, "memcpy", Memcpy);
    return 0;
}();

}  // namespace
