// The single-colour keying as the background picker starts it: a 12-megapixel photograph
// (4000 x 3000) of a subject before a saturated blue backdrop, with noise, keyed with the
// single-colour pane's defaults (tolerance 50, levels 32..255, shadow kept, back-calculation
// and JPG optimisation on, no feathering). Besides the time, the peak memory of a run: the
// growth of the process's resident peak over what was resident before, read from
// /proc/self/status after the kernel has been told to start the peak afresh (clear_refs 5).
// The first run on a new processor makes its work pictures; later runs reuse them. Both on 1
// and on 4 threads of the engine's pool.
//
// Then the batch review's work on 20 photographs of that size, one after another as the
// worker takes them: each read from a JPEG file, keyed, and written as a PNG with its alpha,
// on 1 and on 4 threads, with the time each of the three steps took.
#include "engine/BandPool.h"
#include "engine/BlueMatting.h"
#include "lpimg/LPImageCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const int kWidth = 4000, kHeight = 3000;

CPixel Rgb(int r, int g, int b)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, 255);
}

const CPixel kBackdrop = Rgb(24, 70, 210);

// A head-and-shoulders shape with a soft edge, some texture on the subject and noise
// everywhere, as a camera gives it.
const CLPImage& Photo()
{
    static CLPImage photo;
    if (!photo.m_pData) {
        if (photo.Create(kWidth, kHeight) != 0)
            return photo;
        uint32_t seed = 17;
        for (int y = 0; y < kHeight; ++y) {
            CPixel* row = photo.GetBuffer(0, y);
            for (int x = 0; x < kWidth; ++x) {
                const double head = 700.0 - std::hypot(x - 2000.0, (y - 1100.0) * 1.2);
                const double body = y > 1700 ? 1300.0 - std::fabs(x - 2000.0) - (3000 - y) * 0.3 : -1e9;
                const double inside = head > body ? head : body;
                double a = inside / 2.5;
                a = a < 0 ? 0 : (a > 1 ? 1 : a);
                seed = seed * 1664525u + 1013904223u;
                const int n = (int)(seed >> 27) - 16;
                const int shade = (int)(40 * std::sin(x * 0.01) * std::cos(y * 0.013));
                auto mix = [&](int f, int k) {
                    const int v = (int)std::lround(a * (f + shade) + (1 - a) * k) + n / 2;
                    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
                };
                row[x] = CPixel::FromBGRA(mix(120, kBackdrop.blue), mix(150, kBackdrop.green), mix(200, kBackdrop.red),
                                          255);
            }
        }
    }
    return photo;
}

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:"); -1 when not readable.
long StatusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof(line), f))
        if (std::strncmp(line, key, n) == 0) {
            kb = std::atol(line + n);
            break;
        }
    std::fclose(f);
    return kb;
}

// Starts the resident peak afresh at what is resident now.
bool ResetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

const BlueMattingParams kPaneDefaults = {kBackdrop, 50, 32, 255, TRUE, TRUE, TRUE, FALSE};

void BM_BlueMattingPaneDefaults(benchmark::State& state)
{
    engine::CBandPool::Shared().SetThreads((int)state.range(0));
    const CLPImage& photo = Photo();
    if (!photo.m_pData) {
        state.SkipWithError("no memory for the photograph");
        return;
    }
    CLPImage src;
    if (!src.DuplicateFrom(&photo)) {
        state.SkipWithError("no memory for the photograph");
        return;
    }
    const double mib = 1024.0;
    CLPImage dst;
    CBlueMatting m;
    BlueMattingParams p = kPaneDefaults;

    // The first run on a new processor, the destination included; then a run that reuses it all.
    double firstPeak = -1, laterPeak = -1;
    for (double* peak : {&firstPeak, &laterPeak}) {
        const bool reset = ResetPeak();
        const long before = StatusKb("VmRSS:");
        m.SetImages(&src, &dst);
        if (m.Process(&p) != 0) {
            state.SkipWithError("the keying failed");
            return;
        }
        const long after = StatusKb("VmHWM:");
        if (reset && before >= 0 && after >= 0)
            *peak = (after - before) / mib;
    }

    for (auto _ : state) {
        m.SetImages(&src, &dst);
        benchmark::DoNotOptimize(m.Process(&p));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
    state.counters["peak_MiB_first_run"] = firstPeak;
    state.counters["peak_MiB_later_runs"] = laterPeak;
    state.counters["key_is_colour"] = m.m_bColorKey ? 1 : 0;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_BatchCutout(benchmark::State& state)
{
    engine::CBandPool::Shared().SetThreads((int)state.range(0));
    const int kPhotos = 20;
    char dir[] = "/tmp/fl-batch-XXXXXX";
    if (!Photo().m_pData || !mkdtemp(dir)) {
        state.SkipWithError("no photograph or no folder for the batch");
        return;
    }
    const std::string in = std::string(dir) + "/photo.jpg", out = std::string(dir) + "/cut.png";
    CLPImageCodec codec;
    if (!codec.SaveJpegFile(in.c_str(), &Photo(), 90, 72)) {
        state.SkipWithError("the photograph was not written");
        return;
    }
    double decode = 0, key = 0, write = 0;
    CLPImage src, dst;
    CBlueMatting m;
    for (auto _ : state) {
        for (int i = 0; i < kPhotos; ++i) {
            auto t = std::chrono::steady_clock::now();
            if (!codec.LoadFile(in.c_str(), &src)) {
                state.SkipWithError("the photograph was not read");
                break;
            }
            decode += Seconds(t);
            t = std::chrono::steady_clock::now();
            BlueMattingParams p = kPaneDefaults;
            m.SetImages(&src, &dst);
            if (m.Process(&p) != 0) {
                state.SkipWithError("the keying failed");
                break;
            }
            key += Seconds(t);
            t = std::chrono::steady_clock::now();
            if (!codec.SaveFileWithAlpha(out.c_str(), &dst)) {
                state.SkipWithError("the cut-out was not written");
                break;
            }
            write += Seconds(t);
        }
    }
    const double runs = (double)state.iterations() * kPhotos;
    state.counters["decode_ms"] = decode / runs * 1e3;
    state.counters["key_ms"] = key / runs * 1e3;
    state.counters["write_ms"] = write / runs * 1e3;
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
}

}  // namespace

BENCHMARK(BM_BlueMattingPaneDefaults)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchCutout)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
