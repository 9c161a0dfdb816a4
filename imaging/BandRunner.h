// How the row loops of the layers below the engine (the resizes here, merging in core) run
// their bands of rows: work(ctx, y0, y1) for bands that together cover rows [0, rows), each
// independent of the others and at least minRows tall but the last, perhaps several at once
// on other threads. The engine's thread pool puts itself here at start-up; without it the
// bands run one after another on the calling thread.
#pragma once

#include <cstddef>

namespace imaging {

// false: the band failed (no memory); the run then answers false.
typedef bool (*BandWork)(void* ctx, size_t y0, size_t y1);
typedef bool (*BandRunner)(size_t rows, size_t minRows, BandWork work, void* ctx);

void SetBandRunner(BandRunner runner);

// True when every band ran and none failed.
bool RunBands(size_t rows, size_t minRows, BandWork work, void* ctx);

// The same with any callable bool(size_t y0, size_t y1).
template <class F>
bool RunBands(size_t rows, size_t minRows, F& f)
{
    return RunBands(rows, minRows, [](void* ctx, size_t y0, size_t y1) { return (*(F*)ctx)(y0, y1); }, &f);
}

}  // namespace imaging
