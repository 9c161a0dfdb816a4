/*
 * Hands bands of rows to an installed runner, or else runs them in order here until one fails.
 */
#include "BandRunner.h"

#include <atomic>

namespace imaging {

namespace {

std::atomic<BandRunner> g_runner{nullptr};

}  // namespace

void SetBandRunner(BandRunner runner)
{
    g_runner.store(runner);
}

bool RunBands(size_t rows, size_t minRows, BandWork work, void* ctx)
{
    if (BandRunner runner = g_runner.load())
        return runner(rows, minRows, work, ctx);
    if (minRows < 1)
        minRows = 1;
    // 10 rows with minRows 4 give [0, 4), [4, 8) and [8, 10).
    for (size_t y0 = 0; y0 < rows; y0 += minRows)
        if (!work(ctx, y0, rows - y0 < minRows ? rows : y0 + minRows))
            return false;
    return true;
}

}  // namespace imaging
