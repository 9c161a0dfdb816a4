// What the canvas does on a repaint that needs a new view buffer, for a 12-megapixel document
// (4000 x 3000) shown at fit zoom in a 1600 x 1000 view: the document draws the visible part
// into the buffer, and the canvas finds the marching ants' pixels in the buffer's alpha (an
// elliptical selection). Interactive use needs both well under a frame's time.
#include "canvas/ViewLayout.h"
#include "core/CompositeDoc.h"
#include "core/LayerMerge.h"
#include "tests/common/FakeImageView.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

const int kW = 4000, kH = 3000;
const int kClientW = 1600, kClientH = 1000;

struct Scene {
    CCompositeDoc doc{FALSE};
    testutil::FakeImageView view;
    CViewLayout layout;
    bool ok = false;

    Scene()
    {
        if (!doc.CreateFilled(kW, kH, 0xFF808080))
            return;
        CLPImage& img = doc.GetLayer(0)->m_Image;
        uint32_t seed = 11;
        for (size_t i = 0; i < (size_t)kW * kH; ++i) {
            seed = seed * 1664525u + 1013904223u;
            img.m_pData[i] = CPixel::FromValue(0xFF000000u | (seed >> 8));
        }
        if (doc.m_SelMask.Create(kW, kH) != 0)
            return;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double dx = (x - kW / 2) / (kW * 0.4), dy = (y - kH / 2) / (kH * 0.4);
                doc.m_SelMask.m_pData[(size_t)y * kW + x] = dx * dx + dy * dy <= 1 ? 255 : 0;
            }
        if (!MergeLayers(&doc, &doc.m_Composite, TRUE))
            return;
        layout.clientWidth = kClientW;
        layout.clientHeight = kClientH;
        layout.picture = SIZE{kW, kH};
        layout.UpdateLayout();
        double zoom;
        if (!layout.FitZoom(&zoom))
            return;
        layout.zoom = zoom;
        layout.UpdateLayout();
        view.zoom = layout.zoom;
        view.origin = layout.origin;
        view.imageRect = layout.imageRect;
        doc.SetView(&view);
        ok = true;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The view buffer at the image rectangle's size, as the canvas makes it; FALSE (the benchmark
// skipped) without the memory for the document or the buffer.
bool ReadyBuffer(benchmark::State& state, Scene& s, CLPImage* buf)
{
    if (!s.ok) {
        state.SkipWithError("no memory for the document");
        return false;
    }
    const RECT r = s.layout.imageRect;
    if (buf->Create(r.right - r.left, r.bottom - r.top) != 0) {
        state.SkipWithError("no memory for the buffer");
        return false;
    }
    return true;
}

void ViewBufferFill(benchmark::State& state)
{
    Scene& s = TheScene();
    CLPImage buf;
    if (!ReadyBuffer(state, s, &buf))
        return;
    for (auto _ : state) {
        s.doc.Draw(&buf);
        benchmark::DoNotOptimize(buf.m_pData);
    }
    state.counters["buffer_px"] = (double)buf.m_nWidth * buf.m_nHeight;
}
BENCHMARK(ViewBufferFill)->Unit(benchmark::kMillisecond);

void AntsMaskBuild(benchmark::State& state)
{
    Scene& s = TheScene();
    CLPImage buf;
    if (!ReadyBuffer(state, s, &buf))
        return;
    s.doc.Draw(&buf);
    CLPChannel mask;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildAntsMask(buf, &mask, s.layout.zoom, s.layout.origin, s.layout.picture));
}
BENCHMARK(AntsMaskBuild)->Unit(benchmark::kMillisecond);

}  // namespace
