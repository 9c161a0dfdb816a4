// The warp, the inside/outside matte and the snake compute with floating point (maps,
// square roots, blur weights, energies); the native and the Windows builds must give the
// same bytes, so their results are fingerprinted against one set of constants.
#include "engine/InoutMatting.h"
#include "engine/QuadWarp.h"
#include "engine/SnakeContour.h"
#include "engine/WatershedSegmenter.h"

#include "tests/engine/EngineTestUtil.h"
#include "tests/common/Fingerprint.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace enginetest;

using testutil::ExpectFingerprint;
using testutil::FnvRaster;

namespace {

// Smooth colour with a dark blob, in integers only.
void Scene(CLPImage* img, int w, int h)
{
    // A fatal assertion needs a function returning void, so the picture comes back through the
    // pointer.
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d2 = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2);
            // The blob's radius is a third of the width: 30 pixels for the 90 x 70 scene, about 66
            // for the 200 x 160 one.
            const bool blob = d2 * 9 < w * w;
            img->PutPixel(x, y, blob ? Bgra(30 + x % 7, 40, 50 + y % 5, 255) : Bgra(200 - x, 120 + y, (x * y) % 256, 255));
        }
}

TEST(SameResults, WarpMatteSegmentsAndSnake)
{
    CLPImage src;
    Scene(&src, 90, 70);

    QuadWarpParams p;
    // Zeroes the mode flag and the offsets too, so the first warp runs in relative mode without an
    // offset.
    memset(&p, 0, sizeof(p));
    const double ax[6] = {3.1, -2.7, 4.4, 80.3, 6.9, 1.7}, ay[6] = {-1.9, 5.3, 2.2, 3.3, 60.1, 2.9};
    memcpy(p.ax, ax, sizeof(ax));
    memcpy(p.ay, ay, sizeof(ay));
    p.nWidth = 77;
    p.nHeight = 61;
    p.crFill = Bgra(1, 2, 3, 4);
    CQuadWarp warp;
    CLPImage rel, abs;
    warp.SetImages(&src, &rel);
    ASSERT_EQ(warp.Process(&p), 0);
    // Absolute mode yields fractions of the source size, not pixels, so the coefficients are
    // scaled down. The x term becomes 0.0803 per pixel, which soon leaves the source and brings in
    // the outside handling.
    for (int k = 0; k < 6; ++k) {
        p.ax[k] = ax[k] / 1000.0;
        p.ay[k] = ay[k] / 900.0;
    }
    p.bAbsolute = TRUE;
    p.nOffsetX = -7;
    p.nOffsetY = 5;
    warp.SetImages(&src, &abs);
    ASSERT_EQ(warp.Process(&p), 0);
    // One constant covers both modes, so a mismatch can come from either warp.
    ExpectFingerprint("warp", FnvRaster(rel, 4) ^ FnvRaster(abs, 4), 0x527c98781f27105eull);

    CLPChannel inside, outside;
    // large enough for the known colours to spread
    FillChannel(&inside, 200, 160, 0);
    FillChannel(&outside, 200, 160, 0);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) {
            // The masks differ in the ring from 20 to 60 pixels, which lies wholly within the dark
            // blob.
            const double d = std::hypot(x - 100, y - 80);
            *inside.GetPixelPtr(x, y) = d < 20 ? 255 : 0;
            *outside.GetPixelPtr(x, y) = d < 60 ? 255 : 0;
        }
    CLPImage big, matte;
    Scene(&big, 200, 160);
    CInoutMatting m;
    const InoutParams ip{&inside, &outside, 0, 0};
    m.SetImages(&big, &matte);
    ASSERT_EQ(m.Process(&ip), 0);
    ExpectFingerprint("inside/outside matte", FnvRaster(matte, 4), 0xe3a00cc171665713ull);

    CWatershedSegmenter seg;
    CLPImage labels;
    const int smooth = 30;
    seg.SetImages(&src, &labels);
    ASSERT_EQ(seg.Process(&smooth), 0);
    ExpectFingerprint("segments", FnvRaster(labels, 4), 0xb69e46d63132da0aull);

    // The first point is repeated at the end to close the outline, and the count passed on
    // includes it. The points start outside the blob, close to the picture's border.
    const std::vector<POINT> pts{{10, 3}, {45, 2}, {82, 4}, {84, 35}, {80, 66}, {44, 67}, {8, 64}, {5, 34}, {10, 3}};
    CLPChannel chSrc, chDst;
    // The source channel is blank; the picture reaches the snake through its parameters.
    FillChannel(&chSrc, 90, 70, 0);
    CSnakeContour snake;
    const SnakeParams sp{pts.data(), (int32_t)pts.size(), &src, FALSE, 8};
    snake.SetChannels(&chSrc, &chDst);
    ASSERT_EQ(snake.ProcessChannel(&sp), 0);
    ExpectFingerprint("snake", FnvRaster(chDst, 1), 0x343af5d90c3eb042ull);
}

}  // namespace
