// The processors on a 12-megapixel photograph (4000 x 3000): a soft-edged subject on a blue
// backdrop with a little noise, so that the matting takes its usual paths.
#include "engine/BlueMatting.h"
#include "engine/CubicResize.h"
#include "engine/GaussBlur.h"
#include "imaging/Resize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

const int kWidth = 4000, kHeight = 3000;

CPixel Rgb(int r, int g, int b)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, 255);
}

// One shared picture; building it costs more than some of the runs.
const CLPImage& Photo()
{
    static CLPImage photo;
    if (!photo.m_pData) {
        photo.Create(kWidth, kHeight);
        const CPixel key = Rgb(20, 60, 200), subject = Rgb(210, 160, 120);
        uint32_t seed = 1;
        for (int y = 0; y < kHeight; ++y) {
            CPixel* row = photo.GetBuffer(0, y);
            for (int x = 0; x < kWidth; ++x) {
                const double d = std::hypot(x - kWidth / 2.0, (y - kHeight / 2.0) * 1.3);
                double a = (1100.0 - d) / 3.0;
                a = a < 0 ? 0 : (a > 1 ? 1 : a);
                seed = seed * 1664525u + 1013904223u;
                const int n = (int)(seed >> 28) - 8;
                auto mix = [&](int f, int k) {
                    const int v = (int)std::lround(a * f + (1 - a) * (k + n));
                    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
                };
                row[x] = CPixel::FromBGRA(mix(subject.blue, key.blue), mix(subject.green, key.green),
                                          mix(subject.red, key.red), 255);
            }
        }
    }
    return photo;
}

const CLPChannel& PhotoAlpha()
{
    static CLPChannel channel;
    if (!channel.m_pData)
        channel.FromImageChannel(&Photo(), 1);
    return channel;
}

// Builds the shared inputs before the first timed loop.
void Warm()
{
    Photo();
    PhotoAlpha();
}

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}

void BM_ResizeImageHalf(benchmark::State& state)
{
    CLPImage dst;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImageRect(&Photo(), &dst, kWidth / 2, kHeight / 2, 0, 0, -1, -1));
    Report(state);
}

void BM_ResizeImageDouble(benchmark::State& state)
{
    // the blur's enlargement: a half-size copy back to full size
    CLPImage half, dst;
    ResizeImageRect(&Photo(), &half, kWidth / 2, kHeight / 2, 0, 0, -1, -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImageRect(&half, &dst, kWidth, kHeight, 0, 0, -1, -1));
    Report(state);
}

void BM_ResizeChannelDouble(benchmark::State& state)
{
    CLPChannel half, dst;
    ResizeChannelRect(&PhotoAlpha(), &half, kWidth / 2, kHeight / 2, 0, 0, -1, -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeChannelRect(&half, &dst, kWidth, kHeight, 0, 0, -1, -1));
    Report(state);
}

void BM_ResizeImageToOneRow(benchmark::State& state)
{
    CLPImage dst;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImageRect(&Photo(), &dst, 400, 1, 0, 0, -1, -1));
    Report(state);
}

void BM_ShrinkImageArea(benchmark::State& state)
{
    CLPImage dst;
    dst.Create(1000, 750);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkImageArea(&Photo(), &dst, 1000, 750));
    Report(state);
}

void BM_ShrinkChannelArea(benchmark::State& state)
{
    CLPChannel dst;
    dst.Create(1333, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkChannelArea(&PhotoAlpha(), &dst, 1333, 1000));
    Report(state);
}

void BM_ShrinkImage2Tap(benchmark::State& state)
{
    CLPImage dst;
    dst.Create(1000, 750);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkImage2Tap(&Photo(), &dst, 1000, 750));
    Report(state);
}

void BM_CubicResizeHalf(benchmark::State& state)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Photo());
    CCubicResize r;
    int size[2] = {kWidth / 2, kHeight / 2};
    for (auto _ : state) {
        r.SetImages(&src, &dst);
        benchmark::DoNotOptimize(r.Process(size));
    }
    Report(state);
}

void BM_GaussBlurChannel(benchmark::State& state)
{
    CLPChannel src, dst;
    src.CopyFrom(&PhotoAlpha());
    const double sigma = state.range(0) / 10.0;
    CGaussBlur blur;
    for (auto _ : state) {
        blur.SetChannels(&src, &dst);
        benchmark::DoNotOptimize(blur.ProcessChannel(&sigma));
    }
    Report(state);
}

void BM_GaussBlurImage(benchmark::State& state)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Photo());
    const double sigma = state.range(0) / 10.0;
    CGaussBlur blur;
    for (auto _ : state) {
        blur.SetImages(&src, &dst);
        benchmark::DoNotOptimize(blur.Process(&sigma));
    }
    Report(state);
}

void Matting(benchmark::State& state, CPixel key, BOOL includeShadow)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Photo());
    CBlueMatting m;
    BlueMattingParams p{key, 50, 32, 255, includeShadow, TRUE, TRUE, FALSE};
    for (auto _ : state) {
        m.SetImages(&src, &dst);
        benchmark::DoNotOptimize(m.Process(&p));
    }
    Report(state);
}

void BM_BlueMattingColourKey(benchmark::State& state)
{
    Matting(state, Rgb(20, 60, 200), TRUE);
}

void BM_BlueMattingColourKeyCleanFringe(benchmark::State& state)
{
    Matting(state, Rgb(20, 60, 200), FALSE);
}

void BM_BlueMattingNeutral(benchmark::State& state)
{
    Matting(state, Rgb(128, 128, 128), TRUE);
}

void BM_EstimateBorderColor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EstimateBorderColor(&Photo()).Value());
}

}  // namespace

BENCHMARK(BM_ResizeImageHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeImageDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeChannelDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeImageToOneRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkImageArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkChannelArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkImage2Tap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubicResizeHalf)->Unit(benchmark::kMillisecond);
// sigma in tenths: full-size kernels up to 2.5, shrunk copies above
BENCHMARK(BM_GaussBlurChannel)->Arg(10)->Arg(25)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussBlurImage)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlueMattingColourKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlueMattingColourKeyCleanFringe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlueMattingNeutral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateBorderColor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Warm();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
