// The brushes' arithmetic without a window: the tip built from size, softness and opacity, its
// radius, stamping along segments into a stroke mask, and what each brush writes from the mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/BrushStroke.h"

namespace {

CPixel Bgra(int b, int g, int r, int a)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

// A w x h channel of one value.
void Fill(CLPChannel* c, int w, int h, BYTE v)
{
    ASSERT_EQ(0, c->Create(w, h));
    memset(c->m_pData, v, c->m_nSize);
}

// A tip of known values: 3 x 3 with 200 in the middle, 100 at the sides, 50 in the corners.
void SmallTip(CLPChannel* tip)
{
    ASSERT_EQ(0, tip->Create(3, 3));
    const BYTE v[9] = {50, 100, 50, 100, 200, 100, 50, 100, 50};
    memcpy(tip->m_pData, v, 9);
}

BYTE At(const CLPChannel& c, int x, int y)
{
    return *c.GetPixelPtr(x, y);
}

const RECT kAll = {-1000, -1000, 1000, 1000};

TEST(BrushFalloff, FallsAsTheCubeOfTheDistance)
{
    BYTE f[100];
    brush::FillFalloff(f);
    EXPECT_EQ(255, f[0]);
    EXPECT_EQ(223, f[50]);
    EXPECT_EQ(147, f[75]);
    EXPECT_EQ(7, f[99]);
    EXPECT_TRUE(std::is_sorted(f, f + 100, [](BYTE a, BYTE b) { return a > b; }));
}

TEST(BrushTip, TheDefaultBrushIsASolidDiscToSevenSoftenedWithSigmaOneAndAHalf)
{
    // The unblurred disc of size 9: solid out to the whole distance 7, empty beyond.
    CLPChannel disc;
    ASSERT_TRUE(brush::DrawDisc(&disc, 512, 9));
    for (int d = 0; d <= 12; ++d)
        EXPECT_EQ(d <= 7 ? 255 : 0, At(disc, 256 + d, 256)) << "distance " << d;

    // Softness 0 keeps the disc: the tip is its bounding box, 15 x 15, all 255 on the axes.
    CLPChannel hard;
    ASSERT_TRUE(brush::BuildStamp(&hard, 9, 0));
    EXPECT_EQ(15u, hard.m_nWidth);
    EXPECT_EQ(15u, hard.m_nHeight);
    EXPECT_EQ(255, At(hard, 0, 7));
    EXPECT_EQ(0, At(hard, 0, 0));
    EXPECT_EQ(7, brush::ComputeRadius(hard));

    // Softness 50: the disc blurred with sigma 9 / 3 / 2 = 1.5 spreads past it, strongest 255
    // in the middle, weaker towards the edge, and the radius measured above 128 stays 7.
    CLPChannel soft;
    ASSERT_TRUE(brush::BuildStamp(&soft, 9, 50));
    EXPECT_GT(soft.m_nWidth, 15u);
    EXPECT_GT(soft.m_nHeight, 15u);
    const int cx = (int)soft.m_nWidth / 2, cy = (int)soft.m_nHeight / 2;
    EXPECT_EQ(255, At(soft, cx, cy));
    EXPECT_LT(At(soft, 0, cy), At(soft, 2, cy));
    EXPECT_EQ(7, brush::ComputeRadius(soft));
}

TEST(BrushTip, SizesOutOfRangeStillGiveATip)
{
    // Settings can hold anything: the smallest size still leaves a pixel, the largest fits.
    for (int size : {-1, 0, 1, 2, 255, 1000}) {
        CLPChannel tip;
        const int s = brush::ClampSize(size);
        EXPECT_TRUE(brush::BuildStamp(&tip, s, 50)) << "size " << size;
        EXPECT_NE(nullptr, tip.m_pData) << "size " << size;
    }
    EXPECT_EQ(1, brush::ClampSize(0));
    EXPECT_EQ(255, brush::ClampSize(256));
    EXPECT_EQ(0, brush::ClampPercent(-3));
    EXPECT_EQ(100, brush::ClampPercent(300));
    // A disc of size 0 is empty: no tip, and the old one stays.
    CLPChannel tip;
    SmallTip(&tip);
    EXPECT_FALSE(brush::BuildStamp(&tip, 0, 0));
    EXPECT_EQ(3u, tip.m_nWidth);
}

TEST(BrushStroke, AClickPlacesOneTipScaledByTheOpacityCentredOnThePixel)
{
    CLPChannel tip, mask;
    SmallTip(&tip);
    Fill(&mask, 8, 6, 0);
    BYTE f[100];
    brush::FillFalloff(f);
    const RECT r = brush::StampSegment(&mask, tip, f, 127, {4, 2}, {4, 2});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const int dx = x - 4, dy = y - 2;
            const int t = std::abs(dx) <= 1 && std::abs(dy) <= 1 ? tip.m_pData[(dy + 1) * 3 + dx + 1] : 0;
            // strength 255 * 127 / 255 = 127, then v * 127 / 255
            EXPECT_EQ(t * 127 / 255, At(mask, x, y)) << x << "," << y;
        }
    // One pixel of margin around the tip, right and bottom exclusive.
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(8, r.right);
    EXPECT_EQ(6, r.bottom);
}

TEST(BrushStroke, SegmentsPlaceTipsOnTheirLineAndTheMaskKeepsTheLarger)
{
    // A one-pixel tip shows exactly where tips were placed, and how strong.
    CLPChannel dot;
    ASSERT_EQ(0, dot.Create(1, 1));
    dot.m_pData[0] = 255;
    BYTE f[100];
    brush::FillFalloff(f);

    const struct {
        const char* name;
        POINT a, b;
    } cases[] = {
        {"along a row", {2, 3}, {9, 3}},
        {"along a column", {5, 1}, {5, 8}},
        {"backwards along a row", {9, 3}, {2, 3}},
    };
    for (const auto& c : cases) {
        CLPChannel mask;
        Fill(&mask, 12, 10, 0);
        brush::StampSegment(&mask, dot, f, 255, c.a, c.b);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool on = x >= std::min(c.a.x, c.b.x) && x <= std::max(c.a.x, c.b.x) &&
                                y >= std::min(c.a.y, c.b.y) && y <= std::max(c.a.y, c.b.y);
                EXPECT_EQ(on ? 255 : 0, At(mask, x, y)) << c.name << " at " << x << "," << y;
            }
    }

    // A diagonal: full strength on the line, weaker on the neighbours closer than a pixel,
    // nothing on the box's far corners.
    CLPChannel diag;
    Fill(&diag, 8, 8, 0);
    brush::StampSegment(&diag, dot, f, 255, {1, 1}, {5, 3});
    EXPECT_EQ(255, At(diag, 1, 1));
    EXPECT_EQ(255, At(diag, 3, 2));
    EXPECT_EQ(255, At(diag, 5, 3));
    // (2, 1) lies 0.447 from the line y = (x + 1) / 2: falloff[44]
    EXPECT_EQ(f[44], At(diag, 2, 1));
    EXPECT_EQ(0, At(diag, 5, 1));
    EXPECT_EQ(0, At(diag, 1, 3));

    // Crossing a place again keeps the stronger stamp, never the sum.
    CLPChannel tip, mask;
    SmallTip(&tip);
    Fill(&mask, 8, 8, 0);
    brush::StampSegment(&mask, tip, f, 255, {3, 3}, {3, 3});
    brush::StampSegment(&mask, tip, f, 255, {4, 3}, {4, 3});
    EXPECT_EQ(200, At(mask, 3, 3));
    EXPECT_EQ(200, At(mask, 4, 3));
    EXPECT_EQ(100, At(mask, 2, 3));
    EXPECT_EQ(100, At(mask, 4, 4)) << "a side of the second tip over a corner of the first";
}

TEST(BrushStroke, TipsAtTheEdgeAreCutAndTheRectangleIsNot)
{
    CLPChannel tip, mask;
    SmallTip(&tip);
    Fill(&mask, 4, 4, 0);
    BYTE f[100];
    brush::FillFalloff(f);
    const RECT r = brush::StampSegment(&mask, tip, f, 255, {0, 0}, {-5, 0});
    EXPECT_EQ(200, At(mask, 0, 0));
    EXPECT_EQ(100, At(mask, 1, 0));
    EXPECT_EQ(50, At(mask, 1, 1));
    EXPECT_EQ(0, At(mask, 2, 0));
    EXPECT_EQ(-7, r.left);
    const RECT clipped = brush::ClipRect(r, 4, 4);
    EXPECT_EQ(0, clipped.left);
    EXPECT_EQ(4, clipped.right);
}

// ---- what each brush writes ----

TEST(BrushApply, PaintGivesTheColourWithTheStrengthScaledByTheSelection)
{
    CLPChannel mask, sel, none;
    Fill(&mask, 3, 1, 0);
    mask.m_pData[0] = 255;
    mask.m_pData[1] = 100;
    Fill(&sel, 3, 1, 128);
    CLPImage layer;
    ASSERT_EQ(0, layer.Create(3, 1));
    for (int x = 0; x < 3; ++x)
        layer.PutPixel(x, 0, Bgra(9, 9, 9, 9));
    const CPixel red = Bgra(0, 0, 250, 255);

    brush::PaintRect(&layer, mask, &none, red, kAll);
    EXPECT_EQ(Bgra(0, 0, 250, 255).Value(), layer.GetPixel(0, 0));
    EXPECT_EQ(Bgra(0, 0, 250, 100).Value(), layer.GetPixel(1, 0));
    EXPECT_EQ(0u, layer.GetPixel(2, 0)) << "no strength: transparent black";

    brush::PaintRect(&layer, mask, &sel, red, kAll);
    EXPECT_EQ(255 * 128 / 255, layer.GetPixel2(0, 0).alpha);
    EXPECT_EQ(100 * 128 / 255, layer.GetPixel2(1, 0).alpha);
}

TEST(BrushApply, EraseLowersAlphaOrPaintsTheBackgroundFromTheSavedLayer)
{
    // A layer at offset (2, 1) on a 5 x 3 canvas, partly off the canvas on the right: its
    // pixel (x, y) lies under canvas pixel (x + 2, y + 1).
    CLPImage saved, layer;
    ASSERT_EQ(0, saved.Create(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            saved.PutPixel(x, y, Bgra(10 * x, 20, 100, 200));
    ASSERT_TRUE(layer.DuplicateFrom(&saved));
    CLPChannel mask, sel;
    Fill(&mask, 5, 3, 255);
    *mask.GetPixelPtr(3, 1) = 100;
    *mask.GetPixelPtr(2, 2) = 0;
    const CPixel white = Bgra(255, 255, 255, 255);

    // Twice over: the second pass starts again from the saved layer.
    for (int pass = 0; pass < 2; ++pass)
        brush::EraseRect(&layer, saved, 2, 1, FALSE, mask, nullptr, white, kAll);
    EXPECT_EQ(0, layer.GetPixel2(0, 0).alpha);
    EXPECT_EQ((255 - 100) * 200 / 255, layer.GetPixel2(1, 0).alpha);
    EXPECT_EQ(10, layer.GetPixel2(1, 0).blue) << "the colour stays";
    EXPECT_EQ(200, layer.GetPixel2(0, 1).alpha) << "no strength there";
    EXPECT_EQ(200, layer.GetPixel2(3, 0).alpha) << "off the canvas";
    EXPECT_EQ(200, layer.GetPixel2(3, 1).alpha) << "off the canvas";

    // Under a selection of 0 nothing changes; the background goes towards the colour, opaque.
    Fill(&sel, 5, 3, 255);
    *sel.GetPixelPtr(2, 1) = 0;
    ASSERT_TRUE(layer.DuplicateFrom(&saved));
    brush::EraseRect(&layer, saved, 2, 1, TRUE, mask, &sel, white, kAll);
    EXPECT_EQ(saved.GetPixel(0, 0), layer.GetPixel(0, 0)) << "unselected";
    EXPECT_EQ(white.Value(), layer.GetPixel(1, 1)) << "full strength: the colour";
    const CPixel half = layer.GetPixel2(1, 0);
    EXPECT_EQ((255 * 100 + 10 * 155) / 255, half.blue);
    EXPECT_EQ((255 * 100 + 100 * 155) / 255, half.red);
    EXPECT_EQ(255, half.alpha);
}

TEST(BrushApply, RestorePullsTheWorkTowardsTheSourceAndRaisesTheMatte)
{
    CLPImage work, source;
    ASSERT_EQ(0, work.Create(3, 1));
    ASSERT_EQ(0, source.Create(3, 1));
    CLPChannel matte, saved, mask;
    Fill(&matte, 3, 1, 0);
    Fill(&saved, 3, 1, 40);
    Fill(&mask, 3, 1, 0);
    mask.m_pData[0] = 255;
    mask.m_pData[1] = 51;
    for (int x = 0; x < 3; ++x) {
        work.PutPixel(x, 0, Bgra(0, 0, 0, 0));
        source.PutPixel(x, 0, Bgra(200, 100, 50, 255));
    }
    brush::RestoreRect(&work, &matte, source, saved, mask, kAll);
    EXPECT_EQ(Bgra(200, 100, 50, 255).Value(), work.GetPixel(0, 0));
    EXPECT_EQ(255, matte.m_pData[0]);
    const BYTE a = (BYTE)((40 * 204 + 255 * 51) / 255);
    EXPECT_EQ(Bgra(200 * 51 / 255, 100 * 51 / 255, 50 * 51 / 255, a).Value(), work.GetPixel(1, 0));
    EXPECT_EQ(a, matte.m_pData[1]);
    EXPECT_EQ(0u, work.GetPixel(2, 0)) << "no strength, untouched";
    EXPECT_EQ(0, matte.m_pData[2]);
    // Again: the work pixel is pulled further, the matte still comes from the saved one.
    brush::RestoreRect(&work, &matte, source, saved, mask, kAll);
    EXPECT_EQ((200 * 51 + 40 * 204) / 255, work.GetPixel2(1, 0).blue);
    EXPECT_EQ(a, matte.m_pData[1]);
}

TEST(BrushApply, TheSelectionEraserLowersTheSavedMatte)
{
    CLPChannel matte, saved, mask;
    Fill(&saved, 3, 1, 200);
    Fill(&matte, 3, 1, 200);
    Fill(&mask, 3, 1, 0);
    mask.m_pData[0] = 255;
    mask.m_pData[1] = 100;
    for (int pass = 0; pass < 2; ++pass)
        brush::EraseMatteRect(&matte, saved, mask, kAll);
    EXPECT_EQ(0, matte.m_pData[0]);
    EXPECT_EQ(155 * 200 / 255, matte.m_pData[1]);
    EXPECT_EQ(200, matte.m_pData[2]);
}

TEST(BrushApply, OnlyTheRectangleIsWritten)
{
    CLPChannel matte, saved, mask;
    Fill(&saved, 6, 6, 200);
    Fill(&matte, 6, 6, 200);
    Fill(&mask, 6, 6, 255);
    brush::EraseMatteRect(&matte, saved, mask, RECT{1, 2, 3, 4});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(x >= 1 && x < 3 && y >= 2 && y < 4 ? 0 : 200, At(matte, x, y)) << x << "," << y;
}

}  // namespace
