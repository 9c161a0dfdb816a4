// The processors that run on the band pool, and the PNG writer, give, on several threads, the bytes and the
// progress reports of one thread, the reports from the calling thread alone; Esc at a
// report stops them where it stops them on one thread. Their AVX2 loops give the bytes of
// their SSE2 loops.
#include "core/Layer.h"
#include "core/LayerDoc.h"
#include "core/LayerMerge.h"
#include "engine/BandPool.h"
#include "engine/BlueMatting.h"
#include "engine/Cpu.h"
#include "engine/CubicResize.h"
#include "engine/GaussBlur.h"
#include "engine/InoutMatting.h"
#include "engine/LensBlur.h"
#include "engine/MaskExpand.h"
#include "engine/QuadWarp.h"
#include "engine/SmartInpaint.h"
#include "imaging/Resize.h"
#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"

#include "tests/engine/EngineTestUtil.h"

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace enginetest;
using engine::CBandPool;

namespace {

// A blue or grey backdrop with noise, a subject disc with a soft edge, fine strands of the
// subject's colour across the backdrop (edges for the refinement) and a dark patch.
void MakeScene(CLPImage* img, int w, int h, bool neutral)
{
    // A fatal ASSERT returns from MakeScene alone, so after a failed Create the caller carries on
    // with an image that was never filled.
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    // The seed is fixed, so each call with the same size and flag paints the same pixels. The
    // comparisons need that, since every run builds its own source picture.
    uint32_t seed = 7;
    const int cx = w / 2, cy = h / 2, r = w / 4;
    // These backdrop values are also the key colours that Cases passes to Keying: blue 200, green
    // 60, red 20, or 128 in all three.
    const int kb = neutral ? 128 : 200, kg = neutral ? 128 : 60, kr = neutral ? 128 : 20;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step: the unsigned product wraps modulo 2 to the 32nd, which
            // is well defined. It advances once per pixel in row order, so changing the loop order
            // would change the picture.
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15. One value serves
            // all three colours of a pixel.
            const int noise = (int)(seed >> 27) - 16;
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // Cover of the subject in eighths. For w = 263, r is 65: the quotient reaches 8 where
            // d2 is at most 4225 - 256 = 3969, which is 63 pixels from the centre, and falls to 0
            // just short of 65. The soft edge is thus about two pixels wide.
            int a = (r * r - d2) / (r / 2);
            a = a < 0 ? 0 : (a > 8 ? 8 : a);
            // Strands raise the cover to at least 5 eighths and leave the more solid part of the
            // disc as it is.
            if ((x + 2 * y) % 37 < 2 || (3 * x - y + 1000) % 53 == 0)
                a = a > 5 ? a : 5;
            // Weighs subject against noisy backdrop in eighths. With a = 5, f = 110, k = 200 and
            // no noise this is (550 + 600) / 8 = 143. At a = 8 the noise has no weight, so the
            // inside of the disc is one flat colour.
            auto mix = [&](int f, int k) {
                const int v = (a * f + (8 - a) * (k + noise)) / 8;
                return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            CPixel p = CPixel::FromBGRA(mix(110, kb), mix(150, kg), mix(220, kr), 255);
            // The dark patch overwrites whatever was mixed in the bottom right corner. For w = 263
            // it starts at x = 212, because w / 5 is 52.
            if (x > w - w / 5 && y > h - h / 5)
                p = CPixel::FromBGRA(30, 12, 10, 255);
            img->PutPixel(x, y, p);
        }
}

// Reports recorded with the thread they came from.
struct Reports {
    // The callback receives two integers and no context pointer, so what it records has to live in
    // statics reached through these functions.
    static std::vector<int>& Values()
    {
        static std::vector<int> v;
        return v;
    }
    static std::thread::id& Expected()
    {
        static std::thread::id id;
        return id;
    }
    // Once raised, this stays raised: RunOn clears Values but not this flag. One check after the
    // last case therefore covers every run before it.
    static bool& Elsewhere()
    {
        static bool b = false;
        return b;
    }
    // Drops the first argument, so reports of different kinds land in one list in the order they
    // arrive. The 0 it returns is the same for every report.
    static int Record(int, int value)
    {
        Values().push_back(value);
        if (std::this_thread::get_id() != Expected())
            Elsewhere() = true;
        return 0;
    }
};

// What one run leaves behind, copied out of the shared statics so that the next run can clear
// them.
struct Output {
    std::vector<BYTE> bytes;
    std::vector<int> reports;
};

// Copies the pixels, because the raster is a local of the run and is gone when the run returns.
// Callers pass 4 for an image and 1 for a channel. The size is worked out from width and height as
// one unbroken block, and the cast makes the product a size_t.
template <class Raster>
std::vector<BYTE> BytesOf(const Raster& r, int bytesPerSample)
{
    const BYTE* p = (const BYTE*)r.m_pData;
    return std::vector<BYTE>(p, p + (size_t)r.m_nWidth * r.m_nHeight * bytesPerSample);
}

// One processor run: sets the callback on its processor and returns what it made.
struct Case {
    const char* name;
    // Builds its sources afresh at each call, so a case that writes in place still starts from the
    // same input on the next run.
    std::function<std::vector<BYTE>(ProgressProc)> run;
};

BlueMattingParams Keying(CPixel key, bool shadow, bool jpeg, bool feather)
{
    BlueMattingParams p;
    // Zeroes the fields that are not set below, so no run depends on what was on the stack.
    memset(&p, 0, sizeof(p));
    p.crKey = key;
    p.nTolerance = 50;
    p.nLevelLow = 10;
    p.nLevelHigh = 240;
    p.bIncludeShadow = shadow;
    p.bBackCalc = TRUE;
    p.bJpegOptimize = jpeg;
    p.bFeather = feather;
    return p;
}

// Most of the lambdas here are factories: they take the settings of a case and return the function
// that runs it. The returned function captures by value, since it is called long after the factory
// has ended. Runs that leave the ProgressProc unnamed install no callback, so their report lists
// are empty and their bytes alone are compared.
std::vector<Case> Cases()
{
    auto keying = [](bool neutral, BlueMattingParams p) {
        return [neutral, p](ProgressProc report) {
            CLPImage src, dst;
            MakeScene(&src, 263, 331, neutral);
            CBlueMatting m;
            m.SetImages(&src, &dst);
            m.SetCallback(report);
            m.SetProgressRange(0, 100);
            // EXPECT rather than ASSERT: ASSERT leaves with a bare return, which does not compile
            // in a lambda that returns a vector. A failed run is recorded and still hands back its
            // bytes.
            EXPECT_EQ(m.Process(&p), 0);
            return BytesOf(dst, 4);
        };
    };
    auto blurImage = [](double sigma) {
        return [sigma](ProgressProc) {
            CLPImage src, dst;
            MakeScene(&src, 211, 389, false);
            CGaussBlur b;
            b.SetImages(&src, &dst);
            EXPECT_EQ(b.Process(&sigma), 0);
            return BytesOf(dst, 4);
        };
    };
    auto blurChannel = [](double sigma) {
        return [sigma](ProgressProc) {
            CLPChannel src, dst;
            NoiseChannel(&src, 307, 401, 5);
            CGaussBlur b;
            b.SetChannels(&src, &dst);
            EXPECT_EQ(b.ProcessChannel(&sigma), 0);
            return BytesOf(dst, 1);
        };
    };
    auto resize = [](int w, int h) {
        return [w, h](ProgressProc report) {
            CLPImage src, dst;
            MakeScene(&src, 240, 180, false);
            CCubicResize c;
            c.SetImages(&src, &dst);
            c.SetCallback(report);
            c.SetProgressRange(0, 100);
            const int size[2] = {w, h};
            EXPECT_EQ(c.Process(size), 0);
            return BytesOf(dst, 4);
        };
    };
    auto warp = [](BOOL absolute) {
        return [absolute](ProgressProc) {
            CLPImage src, dst;
            MakeScene(&src, 150, 120, false);
            QuadWarpParams p;
            memset(&p, 0, sizeof(p));
            const double ax[6] = {0.05, 0.02, 0.1, 0.8, 0.1, 0.02}, ay[6] = {0.01, 0.06, -0.1, 0.1, 0.8, 0.05};
            memcpy(p.ax, ax, sizeof(ax));
            memcpy(p.ay, ay, sizeof(ay));
            if (absolute)
                for (int i = 0; i < 6; ++i) {
                    // 40000 is 200 squared, so the first three coefficients shrink by the square
                    // of the factor used for the last three: 0.05 becomes 0.00000125, while 0.8
                    // becomes 0.004.
                    p.ax[i] /= i < 3 ? 40000.0 : 200.0;
                    p.ay[i] /= i < 3 ? 40000.0 : 200.0;
                }
            p.nWidth = 190;
            p.nHeight = 230;
            p.crFill = Bgra(1, 2, 3, 4);
            p.bAbsolute = absolute;
            p.nOffsetX = absolute ? -7 : 0;
            p.nOffsetY = absolute ? 5 : 0;
            CQuadWarp q;
            q.SetImages(&src, &dst);
            EXPECT_EQ(q.Process(&p), 0);
            return BytesOf(dst, 4);
        };
    };
    auto expand = [](int radius, bool inPlace) {
        return [radius, inPlace](ProgressProc report) {
            CLPChannel src, dst;
            NoiseChannel(&src, 233, 517, 11);
            // Turns even noise into rare peaks on a low ground: 251 to 255 become 255, and
            // everything else is divided by 4 and ends at 62 or below.
            for (UINT i = 0; i < src.m_nSize; ++i)
                src.m_pData[i] = src.m_pData[i] > 250 ? 255 : src.m_pData[i] / 4;
            CMaskExpand e;
            // In place, the source channel is also the destination, so the result has to be read
            // from src below and dst stays unused.
            e.SetChannels(&src, inPlace ? &src : &dst);
            e.SetCallback(report);
            e.SetProgressRange(0, 100);
            EXPECT_EQ(e.ProcessChannel(&radius), 0);
            return BytesOf(inPlace ? src : dst, 1);
        };
    };
    auto lens = [](double radius, int threshold, int strength, bool protect) {
        return [=](ProgressProc report) {
            CLPImage src, dst;
            MakeScene(&src, 150, 230, false);
            // 37 shares no factor with 150, so the 40 steps land in 40 different columns. Each
            // colour value is 245 or more, above the 200 to 240 that the cases pass as threshold.
            for (int i = 0; i < 40; ++i)  // highlights
                src.PutPixel((i * 37) % 150, (i * 53) % 230, Bgra(255, 250, 245, 255));
            LensBlurParams p;
            FillChannel(&p.iris, 64, 64, 0);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Coordinates are doubled so that the centre falls between pixels 31 and 32,
                    // which give -1 and 1. The disc is full to a radius of 25 pixels and has a rim
                    // at 120 out to 30.
                    const int d2 = (2 * x - 63) * (2 * x - 63) + (2 * y - 63) * (2 * y - 63);
                    *p.iris.GetPixelPtr(x, y) = (BYTE)(d2 < 50 * 50 ? 255 : (d2 < 60 * 60 ? 120 : 0));
                }
            // Depth is laid in blocks of 23 by 17 pixels at 0, 100 or 200, plus up to 49 of fine
            // variation, so the largest sum is 249 and fits a byte. The mask is a disc of radius
            // 30 about the picture's centre. The parameters hold only pointers to both, so they
            // must live until Process returns.
            CLPChannel depth, mask;
            FillChannel(&depth, 150, 230, 0);
            FillChannel(&mask, 150, 230, 0);
            for (int y = 0; y < 230; ++y)
                for (int x = 0; x < 150; ++x) {
                    *depth.GetPixelPtr(x, y) = (BYTE)(((x / 23 + y / 17) % 3) * 100 + (x * y) % 50);
                    *mask.GetPixelPtr(x, y) = (BYTE)((x - 75) * (x - 75) + (y - 115) * (y - 115) < 900 ? 255 : 0);
                }
            p.pDepth = &depth;
            p.pProtect = protect ? &mask : nullptr;
            p.dRadius = radius;
            p.nThreshold = threshold;
            p.nStrength = strength;
            CLensBlur* l = new CLensBlur;  // 256 KB of kernels
            l->SetImages(&src, &dst);
            l->SetCallback(report);
            l->SetProgressRange(0, 100);
            EXPECT_EQ(l->Process(&p), 0);
            delete l;
            return BytesOf(dst, 4);
        };
    };
    auto inpaint = [](int patch, BOOL blurHole, bool atTheBorder) {
        return [=](ProgressProc report) {
            CLPImage src, dst;
            MakeScene(&src, 180, 150, false);
            CLPChannel hole;
            FillChannel(&hole, 180, 150, 0);
            // The hole has a radius of 22, so a centre at x = 4 has it cut off by the left border,
            // with columns 0 to 25 left of it.
            const int cx = atTheBorder ? 4 : 90, cy = 70;
            for (int y = 0; y < 150; ++y)
                for (int x = 0; x < 180; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 22 * 22)
                        *hole.GetPixelPtr(x, y) = 255;
            InpaintParams p = {&hole, patch, 0, 1, blurHole};
            CSmartInpaint ip;
            ip.SetImages(&src, &dst);
            ip.SetCallback(report);
            ip.SetProgressRange(0, 100);
            EXPECT_EQ(ip.Process(&p), 0);
            return BytesOf(dst, 4);
        };
    };
    // Takes no settings, so this lambda is the run itself and not a factory.
    auto inout = [](ProgressProc report) {
        CLPImage src, dst;
        MakeScene(&src, 160, 200, false);
        CLPChannel inside, outside;
        FillChannel(&inside, 160, 200, 0);
        FillChannel(&outside, 160, 200, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 160; ++x) {
                // The subject disc of this scene has a radius of 160 / 4 = 40, so its soft edge
                // lies between the two circles, at 25 and 55. The outside channel is set within
                // the larger circle, which includes the inner disc.
                const int d2 = (x - 80) * (x - 80) + (y - 100) * (y - 100);
                *inside.GetPixelPtr(x, y) = (BYTE)(d2 < 25 * 25 ? 255 : 0);
                *outside.GetPixelPtr(x, y) = (BYTE)(d2 < 55 * 55 ? 255 : 0);
            }
        InoutParams p{&inside, &outside, 0, 0};
        CInoutMatting m;
        m.SetImages(&src, &dst);
        m.SetCallback(report);
        m.SetProgressRange(0, 100);
        EXPECT_EQ(m.Process(&p), 0);
        return BytesOf(dst, 4);
    };
    // layers of noise in every blend mode, some moved partly off the picture, some at part
    // opacity, over a background of noise; their alpha noise too, or discs of full cover
    // with soft rims in clear layers
    auto merge = [](bool discs) {
        return [discs](ProgressProc) {
            CLayerDoc doc;
            EXPECT_TRUE(doc.CreateFilled(301, 257, 0xff808080));
            // The noise covers all four bytes of each pixel, alpha included, and replaces the grey
            // fill.
            NoiseBytes((BYTE*)doc.GetLayer(0)->m_Image.m_pData, (size_t)301 * 257 * 4, 1);
            for (int i = 1; i < BLEND_MODE_COUNT; ++i) {
                // The index of the last layer is looked up again at each turn because the document
                // grows by one layer each time.
                CLayer* layer = doc.InsertNewLayer(doc.GetLayerCount() - 1, LAYER_KIND_IMAGE);
                // An empty result is what the thread-count test rejects before it compares
                // anything.
                if (!layer)
                    return std::vector<BYTE>();
                CLPImage& img = layer->m_Image;
                // The background used seed 1 and the layers start at 2, so no two layers hold the
                // same noise.
                NoiseBytes((BYTE*)img.m_pData, (size_t)img.m_nWidth * img.m_nHeight * 4, (uint32_t)i + 1);
                // With discs false the loop ends before its first row, and the noise stays in the
                // alpha.
                for (int y = 0; discs && y < (int)img.m_nHeight; ++y)
                    for (int x = 0; x < (int)img.m_nWidth; ++x) {
                        // Centres move down by 20 rows and radii grow by 9 from layer to layer, so
                        // the discs overlap in part.
                        const int d2 = (x - 150) * (x - 150) + (y - 20 * i) * (y - 20 * i), r2 = (40 + 9 * i) * (40 + 9 * i);
                        // The rim starts at 2000 / 8 = 250 and falls to 0 as d2 grows by 2000, so
                        // the value fits a byte.
                        img.GetBuffer(x, y)->alpha = (BYTE)(d2 < r2 ? 255 : (d2 < r2 + 2000 ? (r2 + 2000 - d2) / 8 : 0));
                    }
                layer->m_nBlendMode = (BYTE)i;
                layer->m_nOpacity = (BYTE)(i % 3 == 0 ? 140 : 255);
                // The signs vary with the index, so layers stick out on different sides: layer 3
                // goes to (39, -33) and layer 4 to (-28, 36).
                layer->m_x = i % 2 ? 13 * i : -7 * i;
                layer->m_y = i % 4 ? -11 * i : 9 * i;
            }
            CLPImage dst;
            EXPECT_TRUE(MergeLayers(&doc, &dst, FALSE));
            return BytesOf(dst, 4);
        };
    };
    auto bilinear = [](int w, int h, bool channel) {
        return [=](ProgressProc) {
            CLPImage src, dst;
            MakeScene(&src, 230, 190, false);
            if (!channel) {
                // The resize functions report success as 1, whereas the processors return 0.
                EXPECT_EQ(ResizeImageRect(&src, &dst, w, h, 7, 5, 200, 170), 1);
                return BytesOf(dst, 4);
            }
            CLPChannel ch, out;
            EXPECT_TRUE(ch.FromImageChannel(&src, 1));
            EXPECT_EQ(ResizeChannelRect(&ch, &out, w, h, 3, 0, -1, -1), 1);
            return BytesOf(out, 1);
        };
    };
    auto area = [](int w, int h, bool channel) {
        return [=](ProgressProc) {
            CLPImage src, dst;
            MakeScene(&src, 230, 390, false);
            if (!channel) {
                // The area functions are handed a destination already created at the target size;
                // ResizeImageRect above gets an empty one.
                EXPECT_EQ(dst.Create((UINT)w, (UINT)h), 0);
                EXPECT_EQ(ShrinkImageArea(&src, &dst, w, h), 1);
                return BytesOf(dst, 4);
            }
            CLPChannel ch, out;
            EXPECT_TRUE(ch.FromImageChannel(&src, 2));
            EXPECT_EQ(out.Create(w, h), 0);
            EXPECT_EQ(ShrinkChannelArea(&ch, &out, w, h), 1);
            return BytesOf(out, 1);
        };
    };
    // the PNG writer's file: its pieces deflated on the threads
    auto png = [](ProgressProc) {
        CLPImage src;
        MakeScene(&src, 1500, 400, false);
        // Every run saves under the same name and reads the file back at once, so the runs must
        // not overlap.
        const std::string path = testutil::ScratchPath("threads.png");
        CLPImageCodec codec;
        // Nonzero means success here. The comparison is of the compressed file and not of decoded
        // pixels, so a different division of the deflated data would show even if the picture were
        // the same.
        EXPECT_NE(codec.SaveFileWithAlpha(path.c_str(), &src), 0);
        std::vector<BYTE> bytes;
        EXPECT_TRUE(testutil::ReadFileBytes(path, &bytes));
        return bytes;
    };
    // The factors in the area names are source over target: 230 / 168 is about 1.37 and 390 / 134
    // about 2.9.
    return {
        {"PNG file", png},
        {"area image by 3", area(76, 130, false)},
        {"area image by 1.37 x 2.9", area(168, 134, false)},
        {"area channel by 2.2 x 1.1", area(104, 354, true)},
        {"bilinear image down", bilinear(71, 97, false)},
        {"bilinear image up", bilinear(517, 439, false)},
        {"bilinear channel down", bilinear(61, 83, true)},
        {"bilinear channel up", bilinear(431, 529, true)},
        {"merging layers", merge(false)},
        {"merging layers of discs", merge(true)},
        {"smart inpaint, patch 8", inpaint(8, FALSE, false)},
        {"smart inpaint, patch 16, soft edge", inpaint(16, TRUE, false)},
        {"smart inpaint, patch 26, at the border", inpaint(26, FALSE, true)},
        {"inside/outside matting", inout},
        {"lens blur", lens(9.5, 220, 30, false)},
        {"lens blur, tap by tap", lens(12, 240, 1000, false)},
        {"lens blur, half-size pass, protected", lens(40, 200, 20, true)},
        {"colour key, shadow cleaned, chroma smoothed, feathered", keying(false, Keying(Bgra(200, 60, 20, 255), false, true, true))},
        {"colour key with the shadow", keying(false, Keying(Bgra(200, 60, 20, 255), true, false, false))},
        {"neutral key, feathered", keying(true, Keying(Bgra(128, 128, 128, 255), false, false, true))},
        {"neutral key", keying(true, Keying(Bgra(128, 128, 128, 255), false, false, false))},
        {"Gaussian image sigma 2", blurImage(2.0)},
        {"Gaussian image sigma 9 (shrunk)", blurImage(9.0)},
        {"Gaussian channel sigma 0.5", blurChannel(0.5)},
        {"Gaussian channel sigma 2.4", blurChannel(2.4)},
        {"cubic down", resize(97, 61)},
        {"cubic up", resize(413, 301)},
        {"warp relative", warp(FALSE)},
        {"warp absolute", warp(TRUE)},
        {"expand radius 1", expand(1, false)},
        {"shrink radius 4 in place", expand(-4, true)},
        {"expand radius 40", expand(40, false)},
    };
}

// The thread count and the AVX2 switch are process-wide, so they are set before the run and put
// back after it. There is no return in between, so a failed expectation inside the run cannot
// leave them changed for the next case.
Output RunOn(const Case& c, int threads, bool avx2 = true)
{
    CBandPool::Shared().SetThreads(threads);
    engine::AllowAvx2(avx2);
    Reports::Values().clear();
    // Must be set before the run, because Record compares each report's thread with it.
    Reports::Expected() = std::this_thread::get_id();
    Output out;
    out.bytes = c.run(&Reports::Record);
    out.reports = Reports::Values();
    CBandPool::Shared().SetThreads(0);
    engine::AllowAvx2(true);
    return out;
}

}  // namespace

TEST(ThreadedSameBytes, EveryThreadCountGivesOneThreadsBytesAndReports)
{
    // Cleared once for the whole test, so that a stray report in any case is still seen at the
    // end.
    Reports::Elsewhere() = false;
    for (const Case& c : Cases()) {
        const Output one = RunOn(c, 1);
        // Without this, two runs that both produced nothing would count as equal.
        ASSERT_FALSE(one.bytes.empty()) << c.name;
        for (int threads : {2, 5, 8}) {
            const Output many = RunOn(c, threads);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel vectors. The
            // report lists are compared with EXPECT_EQ, which shows their values.
            EXPECT_TRUE(many.bytes == one.bytes) << c.name << " on " << threads << " threads";
            EXPECT_EQ(many.reports, one.reports) << c.name << " on " << threads << " threads";
        }
    }
    EXPECT_FALSE(Reports::Elsewhere()) << "a report came from another thread than the caller's";
}

// Where the processor has AVX2, the wider loops give the bytes of the SSE2 ones, on one
// thread and on several.
TEST(ThreadedSameBytes, AvxGivesTheSse2Bytes)
{
    // RunOn leaves AVX2 allowed when it ends, so this test gets the same answer whether or not the
    // other has run first.
    if (!engine::UseAvx2())
        GTEST_SKIP() << "this processor has no AVX2";
    for (const Case& c : Cases()) {
        const Output sse2 = RunOn(c, 1, false);
        // A mismatch already on one thread points to the loops themselves; one that appears only
        // on four points to how they behave on the bands.
        for (int threads : {1, 4}) {
            const Output avx2 = RunOn(c, threads, true);
            EXPECT_TRUE(avx2.bytes == sse2.bytes) << c.name << " on " << threads << " threads";
        }
    }
}

// Esc at a report: the run fails and reports no more than it does on one thread, where Esc
// is looked at after the same reports.
TEST(ThreadedSameBytes, EscAtAReportStopsAsOnOneThread)
{
    CLPImage src, dst;
    MakeScene(&src, 263, 331, false);
    const BlueMattingParams p = Keying(Bgra(200, 60, 20, 255), false, true, true);
    CLPChannel ch, out;
    NoiseChannel(&ch, 200, 900, 3);
    // Runs one of two processors, stops it at report number at, and returns how many reports were
    // made in all. The pixels of a stopped run are not compared.
    auto escAt = [&](bool keying, int at, int threads) {
        CBandPool::Shared().SetThreads(threads);
        CBlueMatting m;
        CMaskExpand e;
        // The casts give both branches the base type, so one reference serves for the callback and
        // the stop. Both processors are set up, but only the chosen one is run.
        CImageProcessor& proc = keying ? (CImageProcessor&)m : (CImageProcessor&)e;
        m.SetImages(&src, &dst);
        e.SetChannels(&ch, &out);
        proc.SetCallback(&abortat::Report);
        proc.SetProgressRange(0, 100);
        // The callback finds its processor, stopping point and counter in these globals, so all
        // three must be set before the run. Resetting the counter keeps the reports of an earlier
        // run out of the returned number.
        abortat::target = &proc;
        abortat::at = at;
        abortat::reports = 0;
        int radius = 3;
        EXPECT_EQ(keying ? m.Process(&p) : e.ProcessChannel(&radius), E_FAIL) << "Esc at report " << at;
        // The processors are locals of this lambda, so the global pointer is cleared before they
        // go out of scope.
        abortat::target = nullptr;
        CBandPool::Shared().SetThreads(0);
        return abortat::reports;
    };
    // The compiler may evaluate the two calls in either order. That does not matter, since each
    // sets the thread count, target and counter for itself and restores the pool afterwards.
    for (int at : {1, 3, 8, 20, 33})
        EXPECT_EQ(escAt(true, at, 6), escAt(true, at, 1)) << "keying, Esc at report " << at;
    for (int at : {1, 4})
        EXPECT_EQ(escAt(false, at, 6), escAt(false, at, 1)) << "shrink, Esc at report " << at;

    // the lens blur's gather, its bands on the pool, with a half-size run inside
    CLPImage scene;
    MakeScene(&scene, 150, 600, false);
    auto lensEscAt = [&](int at, int threads) {
        CBandPool::Shared().SetThreads(threads);
        LensBlurParams p;
        FillChannel(&p.iris, 64, 64, 255);
        CLPChannel depth;
        FillChannel(&depth, 150, 600, 0);
        // The depth is split into two flat halves, 120 above and 255 below, so the upper and lower
        // bands meet different depths.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 150; ++x)
                *depth.GetPixelPtr(x, y) = (BYTE)(y < 300 ? 120 : 255);
        p.pDepth = &depth;
        p.pProtect = nullptr;
        p.dRadius = 40;
        p.nThreshold = 200;
        p.nStrength = 20;
        CLPImage work, out;
        // Each run gets its own copy, so nothing a stopped run did to its source can reach the
        // next one through the shared scene.
        EXPECT_TRUE(work.DuplicateFrom(&scene));
        CLensBlur* lens = new CLensBlur;  // 256 KB of kernels
        lens->SetImages(&work, &out);
        lens->SetCallback(&abortat::Report);
        lens->SetProgressRange(0, 100);
        abortat::target = lens;
        abortat::at = at;
        abortat::reports = 0;
        EXPECT_EQ(lens->Process(&p), E_FAIL) << "Esc at report " << at;
        // Cleared before the delete, so the global never points to a freed processor.
        abortat::target = nullptr;
        delete lens;
        CBandPool::Shared().SetThreads(0);
        return abortat::reports;
    };
    for (int at : {2, 6, 15, 30})
        EXPECT_EQ(lensEscAt(at, 6), lensEscAt(at, 1)) << "lens blur, Esc at report " << at;
}
