// The processors on a 12-megapixel photograph (4000 x 3000): a soft-edged subject on a blue
// backdrop with a little noise, so that the matting takes its usual paths.
#include "engine/BlueMatting.h"
#include "engine/CubicResize.h"
#include "engine/BandPool.h"
#include "engine/GaussBlur.h"
#include "imaging/Resize.h"

#include "Versus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Times resizing, blurring, keying and border colour estimation on one synthetic photograph and,
// where a partner is given, pairs the run with an OpenCV routine or a plain memory copy. The
// inputs are function-local statics built on first use: PhotoAlpha and HalfPhoto come from Photo,
// HalfAlpha from PhotoAlpha. Pairs are registered by the initialisers of two namespace-scope
// constants, so before main; the runs without a partner use BENCHMARK. main then builds the
// full-size inputs and hands over to bench::Main. Bodies take the shared pictures as const or work
// on a copy, so runs do not disturb each other.
const int kWidth = 4000, kHeight = 3000;

CPixel Rgb(int r, int g, int b)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, 255);
}

// One shared picture; building it costs more than some of the runs.
const CLPImage& Photo()
{
    static CLPImage photo;
    // The pixel pointer doubles as the "already built" flag, so the drawing below happens on the
    // first call and later calls return the same picture.
    if (!photo.m_pData) {
        photo.Create(kWidth, kHeight);
        const CPixel key = Rgb(20, 60, 200), subject = Rgb(210, 160, 120);
        uint32_t seed = 1;
        for (int y = 0; y < kHeight; ++y) {
            CPixel* row = photo.GetBuffer(0, y);
            for (int x = 0; x < kWidth; ++x) {
                // Scaling y by 1.3 makes the subject an ellipse around the centre: 1100 pixels to
                // either side, but about 846 (1100 / 1.3) up and down.
                const double d = std::hypot(x - kWidth / 2.0, (y - kHeight / 2.0) * 1.3);
                // Coverage climbs from 0 to 1 over three units of distance: d = 1100 gives 0,
                // 1098.5 gives 0.5, and 1097 or less is clamped to 1. This ramp supplies the
                // partly covered edge pixels that a matting has to solve.
                double a = (1100.0 - d) / 3.0;
                a = a < 0 ? 0 : (a > 1 ? 1 : a);
                seed = seed * 1664525u + 1013904223u;
                // The top four bits of the generator give 0..15, so the noise is -8..7. The fixed
                // seed makes the picture the same in every run.
                const int n = (int)(seed >> 28) - 8;
                auto mix = [&](int f, int k) {
                    // The noise is added to the backdrop only, so it fades out as coverage rises
                    // and the inner subject is flat. At half coverage without noise, red is 0.5 *
                    // 210 + 0.5 * 20 = 115.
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
    // One plane of the photograph, taken by channel index 1 and kept for all the single-channel
    // runs.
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

const CLPImage& HalfPhoto();
const CLPChannel& HalfAlpha();

void Report(benchmark::State& state)
{
    // Counts the photograph's 12 million pixels per iteration whatever size the run reads or
    // writes, so rates of different runs share one base. It has to follow the timed loop, when
    // iterations() holds the final count.
    state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}

// Each of these runs against the nearest OpenCV routine in the same run (Versus.h).

void OursResizeHalf(benchmark::State& state)
{
    CLPImage dst;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImageRect(&Photo(), &dst, kWidth / 2, kHeight / 2, 0, 0, -1, -1));
    Report(state);
}

// the blur's enlargement: a half-size copy back to full size
const CLPImage& HalfPhoto()
{
    // Made by the same call that OursResizeHalf times, giving 2000 x 1500.
    static CLPImage half;
    if (!half.m_pData)
        ResizeImageRect(&Photo(), &half, kWidth / 2, kHeight / 2, 0, 0, -1, -1);
    return half;
}

const CLPChannel& HalfAlpha()
{
    static CLPChannel half;
    if (!half.m_pData)
        ResizeChannelRect(&PhotoAlpha(), &half, kWidth / 2, kHeight / 2, 0, 0, -1, -1);
    return half;
}

void OursResizeDouble(benchmark::State& state)
{
    CLPImage dst;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImageRect(&HalfPhoto(), &dst, kWidth, kHeight, 0, 0, -1, -1));
    Report(state);
}

void OursResizeChannelDouble(benchmark::State& state)
{
    CLPChannel dst;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeChannelRect(&HalfAlpha(), &dst, kWidth, kHeight, 0, 0, -1, -1));
    Report(state);
}

// a side of one pixel: the box average
void OursResizeToOneRow(benchmark::State& state)
{
    CLPImage dst;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeImageRect(&Photo(), &dst, 400, 1, 0, 0, -1, -1));
    Report(state);
}

void OursShrinkImageArea(benchmark::State& state)
{
    CLPImage dst;
    // The destination is created at its final size ahead of the loop, so this allocation is not
    // timed. Both sides shrink by exactly 4.
    dst.Create(1000, 750);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkImageArea(&Photo(), &dst, 1000, 750));
    Report(state);
}

void OursShrinkChannelArea(benchmark::State& state)
{
    CLPChannel dst;
    // The height shrinks by exactly 3, but 4000 / 1333 is slightly more than 3, so the horizontal
    // ratio is not whole.
    dst.Create(1333, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkChannelArea(&PhotoAlpha(), &dst, 1333, 1000));
    Report(state);
}

// Takes the same sizes as OursShrinkImageArea, so the two ways of shrinking can be compared
// directly.
void BM_ShrinkImage2Tap(benchmark::State& state)
{
    CLPImage dst;
    dst.Create(1000, 750);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkImage2Tap(&Photo(), &dst, 1000, 750));
    Report(state);
}

void OursCubic(benchmark::State& state, int w, int h)
{
    CLPImage src, dst;
    // A copy of its own, so that the shared photograph is not what the processor is given.
    src.DuplicateFrom(&Photo());
    CCubicResize r;
    // Process takes its parameters through a pointer: here the target width, then the height.
    int size[2] = {w, h};
    for (auto _ : state) {
        r.SetImages(&src, &dst);
        benchmark::DoNotOptimize(r.Process(size));
    }
    Report(state);
}

void OursGaussChannel(benchmark::State& state, double sigma)
{
    CLPChannel src, dst;
    src.CopyFrom(&PhotoAlpha());
    CGaussBlur blur;
    for (auto _ : state) {
        blur.SetChannels(&src, &dst);
        benchmark::DoNotOptimize(blur.ProcessChannel(&sigma));
    }
    Report(state);
}

void OursGaussImage(benchmark::State& state, double sigma)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Photo());
    CGaussBlur blur;
    for (auto _ : state) {
        blur.SetImages(&src, &dst);
        benchmark::DoNotOptimize(blur.Process(&sigma));
    }
    Report(state);
}

void BM_GaussBlurChannel(benchmark::State& state)
{
    // Benchmark arguments are whole numbers, so sigma travels in tenths: 25 becomes 2.5.
    OursGaussChannel(state, state.range(0) / 10.0);
}

void BM_GaussBlurImage(benchmark::State& state)
{
    OursGaussImage(state, state.range(0) / 10.0);
}

#ifdef FL_HAVE_OPENCV
void CvResize(benchmark::State& state, const cv::Mat& src, int w, int h, int interpolation)
{
    cv::Mat dst;
    for (auto _ : state) {
        // The zero scale factors make OpenCV derive the scale from the target size. It allocates
        // dst on the first pass and reuses it afterwards, since size and type stay the same.
        cv::resize(src, dst, cv::Size(w, h), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
    }
    Report(state);
}

// The same number of taps as our kernel of that sigma.
void CvGauss(benchmark::State& state, const cv::Mat& src, double sigma)
{
    int kernel[33];
    const int n = CGaussBlur::BuildKernel(sigma, kernel);
    cv::Mat dst;
    for (auto _ : state) {
        // From n weights the full width is 2n - 1, which is odd as OpenCV demands; n = 7 would
        // give 13 taps.
        cv::GaussianBlur(src, dst, cv::Size(2 * n - 1, 2 * n - 1), sigma, sigma, cv::BORDER_REFLECT_101);
        benchmark::DoNotOptimize(dst.data);
    }
    Report(state);
}
#endif

// The resizes that mostly move memory, each against a copy that moves as many bytes: both
// sides count what they read plus what they write, and the copy's two buffers together are
// as big as the resize's source and destination, so that neither side runs from the cache
// more than the other. The copy runs in bands on as many threads as the resize.
bench::Body Moving(bench::Body ours, int64_t bytes)
{
    // Captures by value, because the returned body runs long after this call has ended. The byte
    // count is set after ours has finished its loop, when the iteration total is known.
    return [ours, bytes](benchmark::State& state) {
        ours(state);
        state.SetBytesProcessed(state.iterations() * bytes);
    };
}

bench::Body CopyOf(int64_t bytes)
{
    return [bytes](benchmark::State& state) {
        // Half of the bytes are read and half written, so each buffer gets half. For 60,000,000
        // bytes that is 30,000,000 per buffer, or 457.8 chunks of 65536, rounded up to 458.
        const size_t half = (size_t)bytes / 2, chunk = 65536;
        // Filling both vectors touches their memory before the timing starts, so first-use page
        // faults stay out of the loop.
        std::vector<BYTE> from(half, 1), to(half, 0);
        const int chunks = (int)((half + chunk - 1) / chunk);
        for (auto _ : state) {
            engine::CBandPool::Shared().Run(chunks, 1, [&](int, int c0, int c1) {
                // Each call copies chunks c0 up to but not including c1. The minimum cuts the last
                // chunk short at the end of the buffer.
                const size_t begin = (size_t)c0 * chunk, end = std::min(half, (size_t)c1 * chunk);
                memcpy(to.data() + begin, from.data() + begin, end - begin);
                return true;
            });
            benchmark::DoNotOptimize(to.data());
            // Makes the compiler assume that the copied bytes are read, so it cannot drop the
            // memcpy.
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * bytes);
    };
}

void PairWithCopy(const char* name, bench::Body ours, int64_t bytes)
{
    // Both sides get the same byte count, so their bytes per second compare directly.
    bench::PairWith(name, Moving(std::move(ours), bytes), "memcpy", CopyOf(bytes));
}

// The constant exists for its initialiser, which registers the pairs during static initialisation;
// the returned 0 is just a value to store. The lambdas put off touching any picture until a run.
// CvResize and CvGauss are compiled only with FL_HAVE_OPENCV, so they are named only inside
// FL_WITH_OPENCV.
[[maybe_unused]] const int kPairs = [] {
    using S = benchmark::State;
    bench::Pair("ResizeBilinear/half", OursResizeHalf, FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(Photo()), kWidth / 2, kHeight / 2, cv::INTER_LINEAR);
                }));
    bench::Pair("ResizeBilinear/double", OursResizeDouble, FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(HalfPhoto()), kWidth, kHeight, cv::INTER_LINEAR);
                }));
    bench::Pair("ResizeBilinear/double/channel", OursResizeChannelDouble, FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(HalfAlpha()), kWidth, kHeight, cv::INTER_LINEAR);
                }));
    bench::Pair("ResizeBox/to one row", OursResizeToOneRow, FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(Photo()), 400, 1, cv::INTER_AREA);
                }));
    bench::Pair("ResizeArea/quarter", OursShrinkImageArea, FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(Photo()), 1000, 750, cv::INTER_AREA);
                }));
    bench::Pair("ResizeArea/by 3/channel", OursShrinkChannelArea, FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(PhotoAlpha()), 1333, 1000, cv::INTER_AREA);
                }));
    // Multiplying before dividing keeps the integer sizes exact: 6000 x 4500.
    bench::Pair("ResizeCubic/x1.5", [](S& s) { OursCubic(s, kWidth * 3 / 2, kHeight * 3 / 2); },
                FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(Photo()), kWidth * 3 / 2, kHeight * 3 / 2, cv::INTER_CUBIC);
                }));
    bench::Pair("ResizeCubic/half", [](S& s) { OursCubic(s, kWidth / 2, kHeight / 2); },
                FL_WITH_OPENCV([](S& s) {
                    CvResize(s, bench::AsMat(Photo()), kWidth / 2, kHeight / 2, cv::INTER_CUBIC);
                }));
    bench::Pair("GaussBlur/sigma 2/channel", [](S& s) { OursGaussChannel(s, 2.0); },
                FL_WITH_OPENCV([](S& s) { CvGauss(s, bench::AsMat(PhotoAlpha()), 2.0); }));
    bench::Pair("GaussBlur/sigma 2/BGRA", [](S& s) { OursGaussImage(s, 2.0); },
                FL_WITH_OPENCV([](S& s) { CvGauss(s, bench::AsMat(Photo()), 2.0); }));
    return 0;
}();

void Matting(benchmark::State& state, CPixel key, BOOL includeShadow)
{
    CLPImage src, dst;
    src.DuplicateFrom(&Photo());
    CBlueMatting m;
    // Apart from the key and the shadow flag, these are the values of kPaneDefaults in
    // BlueMattingBench.cpp.
    BlueMattingParams p{key, 50, 32, 255, includeShadow, TRUE, TRUE, FALSE};
    for (auto _ : state) {
        m.SetImages(&src, &dst);
        benchmark::DoNotOptimize(m.Process(&p));
    }
    Report(state);
}

#ifdef FL_HAVE_OPENCV
// A simple chain of OpenCV steps that keys the same photograph: for a saturated key the hue
// distance to the key weighs the saturation, a table stretches it into the matte, a light
// blur softens it and it goes into the alpha of a copy of the photograph (with the fringe
// clean-up, a 3 x 3 dilation, a sigma 2 blur and a minimum follow); for a neutral key the
// luma distance through a table.
void CvMatting(benchmark::State& state, CPixel key, bool colourKey, bool cleanFringe)
{
    const cv::Mat src = bench::AsMat(Photo());
    // The key goes through the same conversion as the photograph, as a picture of one pixel, so
    // that its hue or luma is on the same scale as the values it is compared with.
    cv::Mat keyPixel(1, 1, CV_8UC3, cv::Scalar(key.blue, key.green, key.red)), keyConv;
    cv::cvtColor(keyPixel, keyConv, colourKey ? cv::COLOR_BGR2HSV_FULL : cv::COLOR_BGR2YCrCb);
    const int keyValue = keyConv.at<cv::Vec3b>(0, 0)[0];
    cv::Mat weight(1, 256, CV_8U), stretch(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) {
        // Hue is a circle of 256 steps, so a plain difference above 128 is the long way round: 250
        // really means 6.
        const int d = i > 128 ? 256 - i : i;
        // A bell curve of width 17: distance 0 keeps the full 255, distance 17 leaves 154.
        weight.at<BYTE>(i) = (BYTE)(255.0 * std::exp(-(double)d * d / (2.0 * 17 * 17)));
        // For a colour key, values up to 40 become 0 and values from 252 up become 255. For a
        // neutral key, a luma difference of 10 gives 67, and 38 or more gives 255.
        stretch.at<BYTE>(i) = (BYTE)std::min(255, colourKey ? std::max(0, (i - 40) * 255 / 212) : i * 255 / 38);
    }
    cv::Mat bgr, conv, planes[3], dist, alpha, dst, grown, blurred;
    const int toAlpha[] = {0, 3};
    for (auto _ : state) {
        cv::cvtColor(src, bgr, cv::COLOR_BGRA2BGR);
        if (colourKey) {
            cv::cvtColor(bgr, conv, cv::COLOR_BGR2HSV_FULL);
            cv::split(conv, planes);
            cv::absdiff(planes[0], cv::Scalar(keyValue), dist);
            cv::LUT(dist, weight, dist);
            // Dividing by 255 keeps the product in byte range. The result is high where a pixel is
            // saturated and near the key's hue, so it is inverted next to make the backdrop
            // transparent. The key (20, 60, 200) has a saturation near 230, which inverts to about
            // 25 and is stretched to 0.
            cv::multiply(planes[1], dist, alpha, 1.0 / 255);
            cv::subtract(cv::Scalar(255), alpha, alpha);
            cv::LUT(alpha, stretch, alpha);
            cv::GaussianBlur(alpha, alpha, cv::Size(3, 3), 0.5);
        } else {
            cv::cvtColor(bgr, conv, cv::COLOR_BGR2YCrCb);
            cv::extractChannel(conv, dist, 0);
            cv::absdiff(dist, cv::Scalar(keyValue), dist);
            cv::LUT(dist, stretch, alpha);
        }
        if (cleanFringe) {
            cv::dilate(alpha, grown, cv::Mat());
            cv::GaussianBlur(grown, blurred, cv::Size(13, 13), 2.0);
            // The minimum can only lower alpha: the solid interior stays at 255, while values
            // close to the edge are pulled down.
            cv::min(alpha, blurred, alpha);
        }
        // Copied afresh in each iteration because the next call overwrites the alpha channel,
        // channel 3, which must not happen to the shared photograph.
        src.copyTo(dst);
        cv::mixChannels(&alpha, 1, &dst, 1, toAlpha, 1);
        benchmark::DoNotOptimize(dst.data);
    }
    Report(state);
}
#endif

// The colour key equals the backdrop that Photo() paints, before noise. Turning the shadow flag
// off on our side is matched by the fringe clean-up on the OpenCV side.
[[maybe_unused]] const int kMattingPairs = [] {
    using S = benchmark::State;
    bench::Pair("Matting/colour key", [](S& s) { Matting(s, Rgb(20, 60, 200), TRUE); },
                FL_WITH_OPENCV([](S& s) { CvMatting(s, Rgb(20, 60, 200), true, false); }));
    bench::Pair("Matting/colour key, fringe", [](S& s) { Matting(s, Rgb(20, 60, 200), FALSE); },
                FL_WITH_OPENCV([](S& s) { CvMatting(s, Rgb(20, 60, 200), true, true); }));
    bench::Pair("Matting/neutral key", [](S& s) { Matting(s, Rgb(128, 128, 128), TRUE); },
                FL_WITH_OPENCV([](S& s) { CvMatting(s, Rgb(128, 128, 128), false, false); }));
    // source plus destination bytes
    const int64_t photo = (int64_t)kWidth * kHeight * 4, alpha = (int64_t)kWidth * kHeight;
    // The half-size source has a quarter of the photograph's bytes: 12,000,000 read plus
    // 48,000,000 written.
    PairWithCopy("Moved/bilinear double", OursResizeDouble, photo / 4 + photo);
    PairWithCopy("Moved/bilinear double/channel", OursResizeChannelDouble, alpha / 4 + alpha);
    PairWithCopy("Moved/area quarter", OursShrinkImageArea, photo + 1000 * 750 * 4);
    PairWithCopy("Moved/area by 3/channel", OursShrinkChannelArea, alpha + 1333 * 1000);
    return 0;
}();

void BM_EstimateBorderColor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EstimateBorderColor(&Photo()).Value());
}

}  // namespace

BENCHMARK(BM_ShrinkImage2Tap)->Unit(benchmark::kMillisecond);
// sigma in tenths: full-size kernels up to 2.5, shrunk copies above
BENCHMARK(BM_GaussBlurChannel)->Arg(10)->Arg(25)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussBlurImage)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateBorderColor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the runs, since many bodies call Photo() or PhotoAlpha() inside their timed
    // loop and the first of them would otherwise be charged for drawing the picture.
    Warm();
    return bench::Main(argc, argv);
}
