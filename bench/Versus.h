// Our processors side by side with a reference that does the same work, timed in the same
// run: the nearest OpenCV routine (when the benchmark is built with OpenCV), or memcpy for
// the merge's throughput. At the end the program prints ours / reference for every pair.
//
// A bench file registers its pairs once, at start-up:
//
//     [[maybe_unused]] const int kPairs = [] {
//         bench::Pair("GaussBlur/channel/sigma2", OursFn, FL_WITH_OPENCV(OpenCVFn));
//         return 0;
//     }();
//
// with the OpenCV side written inside #ifdef FL_HAVE_OPENCV. Each side is an ordinary
// benchmark body; the pair runs as "Vs/<name>/ours" then "Vs/<name>/OpenCV", one after the
// other, so that both see the same machine; then both again on four threads.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

#include <benchmark/benchmark.h>

#include <functional>

#ifdef FL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define FL_WITH_OPENCV(...) __VA_ARGS__
#else
#define FL_WITH_OPENCV(...) nullptr
#endif

namespace bench {

using Body = std::function<void(benchmark::State&)>;

// Ours against the OpenCV routine; without OpenCV (reference null) only ours runs.
void Pair(const char* name, Body ours, Body opencv);
// Ours against another reference, by name. Where both sides report bytes processed
// (SetBytesProcessed), the summary also gives ours as a fraction of the reference's
// throughput.
void PairWith(const char* name, Body ours, const char* refName, Body reference);

// Threads for our processors (the engine's band pool) and for OpenCV alike. Each side of a
// pair runs once on 1 thread and once on 4, with "/1t" and "/4t" at the end of its name.
void SetThreads(int n);

// Runs the benchmarks selected on the command line and prints the summary of the pairs.
int Main(int argc, char** argv);

#ifdef FL_HAVE_OPENCV
// Our pictures as OpenCV matrices over the same memory: rows top-down without gaps, the
// image as blue, green, red, alpha.
inline cv::Mat AsMat(const CLPImage& img)
{
    return cv::Mat((int)img.m_nHeight, (int)img.m_nWidth, CV_8UC4, img.m_pData);
}
inline cv::Mat AsMat(const CLPChannel& ch)
{
    return cv::Mat((int)ch.m_nHeight, (int)ch.m_nWidth, CV_8UC1, ch.m_pData);
}
#endif

}  // namespace bench
