// What the layer pane does when the document changes, for 30 layers of 12 megapixels (4000 x
// 3000): its rows are brought up to date from the document. A change to one layer makes one
// thumbnail again; a change that touches no layer (a selection) makes none; the first look makes
// them all. Each must stay well under a frame's time for the editor to answer at once.
#include "canvas/LayerRows.h"
#include "core/Layer.h"
#include "core/LayerDoc.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

const int kW = 4000, kH = 3000, kLayers = 30;

struct Scene {
    CLayerDoc doc;
    bool ok = false;

    Scene()
    {
        if (!doc.CreateFilled(kW, kH, 0xFF808080))
            return;
        for (int i = 1; i < kLayers; i++) {
            CLayer* layer = doc.InsertNewLayer(i - 1, LAYER_KIND_IMAGE);
            if (!layer)
                return;
            // a band of its own colour across each layer, the rest transparent
            CLPImage& img = layer->m_Image;
            const int top = kH * i / kLayers, bottom = top + kH / kLayers;
            for (int y = top; y < bottom; y++)
                for (int x = 0; x < kW; x++)
                    img.PutPixel(x, y, CPixel::FromValue(0xFF000000u | (DWORD)(i * 0x050A0F)));
        }
        doc.SetCurLayerIndex(kLayers - 1);
        ok = true;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// One layer's pixels changed where its thumbnail samples them.
void BM_LayerPaneRefreshOneLayerChanged(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no memory for the document");
        return;
    }
    CLayerRowList rows;
    rows.Refresh(&s.doc);
    CLayer* layer = s.doc.GetLayer(kLayers / 2);
    DWORD v = 0;
    for (auto _ : state) {
        layer->m_Image.PutPixel(0, kH / 2, CPixel::FromValue(0xFF000000u | ++v));
        s.doc.m_nChangeCount++;
        benchmark::DoNotOptimize(rows.Refresh(&s.doc));
    }
    state.counters["thumbnails_made"] = rows.GetThumbnailsMade();
}
BENCHMARK(BM_LayerPaneRefreshOneLayerChanged)->Unit(benchmark::kMillisecond);

// The counter moved without any layer changing (a selection, the current layer).
void BM_LayerPaneRefreshNoLayerChanged(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no memory for the document");
        return;
    }
    CLayerRowList rows;
    rows.Refresh(&s.doc);
    for (auto _ : state) {
        s.doc.m_nChangeCount++;
        benchmark::DoNotOptimize(rows.Refresh(&s.doc));
    }
    state.counters["thumbnails_made"] = rows.GetThumbnailsMade();
}
BENCHMARK(BM_LayerPaneRefreshNoLayerChanged)->Unit(benchmark::kMillisecond);

// Every row made afresh: the pane's first look at the document.
void BM_LayerPaneRefreshAllRows(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError("no memory for the document");
        return;
    }
    for (auto _ : state) {
        CLayerRowList rows;
        s.doc.m_nChangeCount++;
        benchmark::DoNotOptimize(rows.Refresh(&s.doc));
    }
}
BENCHMARK(BM_LayerPaneRefreshAllRows)->Unit(benchmark::kMillisecond);

}  // namespace
