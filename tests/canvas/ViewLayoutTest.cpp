// The canvas's arithmetic without a window: layout and scroll bars, origin clamping, the zoom
// table, scrolling, zoom to fit and the marching ants' mask.
#include "canvas/ViewLayout.h"

#include <gtest/gtest.h>

namespace {

CViewLayout Laid(int cw, int ch, int w, int h, double zoom, int ox = 0, int oy = 0)
{
    CViewLayout l;
    l.clientWidth = cw;
    l.clientHeight = ch;
    l.picture = SIZE{w, h};
    l.zoom = zoom;
    l.origin = POINT{ox, oy};
    l.UpdateLayout();
    return l;
}

TEST(ViewLayout, PlacesThePictureAndDecidesTheBars)
{
    struct Case {
        int cw, ch, w, h;
        double zoom;
        bool hBar, vBar;
        RECT view, image;
    } cases[] = {
        // Smaller than the view on both axes: centred, no bars.
        {402, 302, 100, 50, 1.0, false, false, {1, 1, 401, 301}, {150, 125, 250, 175}},
        // Zoomed down to fit: 0.5 of 600 x 400 is 300 x 200.
        {402, 302, 600, 400, 0.5, false, false, {1, 1, 401, 301}, {50, 50, 350, 250}},
        // Wider than the view only: the horizontal bar takes 16 pixels of height.
        {402, 302, 1000, 100, 1.0, true, false, {1, 1, 401, 285}, {1, 92, 401, 192}},
        // Taller only: the vertical bar takes 16 pixels of width.
        {402, 302, 100, 1000, 1.0, false, true, {1, 1, 385, 301}, {142, 1, 242, 301}},
        // Larger on both axes: both bars, the picture fills the view.
        {402, 302, 1000, 1000, 1.0, true, true, {1, 1, 385, 285}, {1, 1, 385, 285}},
        // Just too wide once the vertical bar is there: the bar needs view width - 16 > w + 0.5.
        {402, 302, 384, 1000, 1.0, true, true, {1, 1, 385, 285}, {1, 1, 385, 285}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.zoom);
        CViewLayout l = Laid(c.cw, c.ch, c.w, c.h, c.zoom);
        EXPECT_EQ(c.hBar, !!l.hBarShown);
        EXPECT_EQ(c.vBar, !!l.vBarShown);
        EXPECT_EQ(c.view.left, l.viewArea.left);
        EXPECT_EQ(c.view.top, l.viewArea.top);
        EXPECT_EQ(c.view.right, l.viewArea.right);
        EXPECT_EQ(c.view.bottom, l.viewArea.bottom);
        EXPECT_EQ(c.image.left, l.imageRect.left);
        EXPECT_EQ(c.image.top, l.imageRect.top);
        EXPECT_EQ(c.image.right, l.imageRect.right);
        EXPECT_EQ(c.image.bottom, l.imageRect.bottom);
    }
}

// The window grows past a picture that was scrolled: the picture comes back to its edge and
// the bar goes in the same layout.
TEST(ViewLayout, GrowingPastAScrolledPictureDropsItsBar)
{
    CViewLayout l = Laid(402, 302, 600, 200, 1.0, 150, 0);
    ASSERT_TRUE(l.hBarShown);
    ASSERT_EQ(150, l.origin.x);
    l.clientWidth = 802;
    l.UpdateLayout();
    EXPECT_EQ(0, l.origin.x);
    EXPECT_FALSE(l.hBarShown);
    EXPECT_FALSE(l.hBar.shown);
    EXPECT_EQ(1, l.viewArea.left);
    EXPECT_EQ(301, l.viewArea.bottom);
    EXPECT_EQ((800 - 600) / 2, l.imageRect.left);
}

TEST(ViewLayout, BarsShowRangePageAndPosition)
{
    CViewLayout l = Laid(402, 302, 2000, 1500, 2.0, 300, 200);
    ASSERT_TRUE(l.hBarShown && l.vBarShown);
    EXPECT_EQ(1, l.hBar.x);
    EXPECT_EQ(302 - 17, l.hBar.y);
    EXPECT_EQ(402 - 67, l.hBar.width);
    EXPECT_EQ(1999, l.hBar.maxPos);
    EXPECT_EQ((int)(384 / 2.0 + 0.5), l.hBar.page);
    EXPECT_EQ(300, l.hBar.pos);
    EXPECT_EQ(402 - 17, l.vBar.x);
    EXPECT_EQ(302 - 17, l.vBar.height);
    EXPECT_EQ(1499, l.vBar.maxPos);
    EXPECT_EQ(142, l.vBar.page);
    EXPECT_EQ(200, l.vBar.pos);
}

TEST(ViewLayout, OriginStaysInsideThePicture)
{
    // Far past the end: the last view-full of the picture, bars counted.
    CViewLayout l = Laid(402, 302, 1000, 800, 1.0, 5000, 5000);
    EXPECT_EQ(1000 - 384, l.origin.x);
    EXPECT_EQ(800 - 284, l.origin.y);
    // Negative: back to 0.
    l = Laid(402, 302, 1000, 800, 1.0, -40, -7);
    EXPECT_EQ(0, l.origin.x);
    EXPECT_EQ(0, l.origin.y);
    // A picture smaller than the view is always shown from its corner.
    l = Laid(402, 302, 100, 100, 1.0, 30, 30);
    EXPECT_EQ(0, l.origin.x);
    EXPECT_EQ(0, l.origin.y);
    // A visible region already inside the picture is left alone.
    l = Laid(402, 302, 1000, 800, 1.0, 100, 100);
    EXPECT_EQ(100, l.origin.x);
    EXPECT_EQ(100, l.origin.y);
}

TEST(ViewLayout, ClientAndImagePointsAtTheImageCorner)
{
    for (double zoom : {1.0, 0.5, 2.0, 0.3333333}) {
        SCOPED_TRACE(zoom);
        CViewLayout l = Laid(402, 302, 5000, 5000, zoom, 120, 80);
        const RECT r = l.imageRect;
        POINT p = l.ClientToImage(r.left, r.top);
        EXPECT_EQ(l.origin.x, p.x);
        EXPECT_EQ(l.origin.y, p.y);
        if (zoom >= 1) {
            p = l.ClientToImage(r.left - 1, r.top);
            EXPECT_EQ(l.origin.x, p.x);
        }
        // Far inside, the round trip lands within one image pixel's width on screen.
        POINT c = l.ImageToClient(l.ClientToImage(r.left + 201, r.top + 151).x, l.ClientToImage(r.left + 201, r.top + 151).y);
        EXPECT_LE(std::abs(c.x - (r.left + 201)), (int)(1 / zoom) + 1);
        EXPECT_LE(std::abs(c.y - (r.top + 151)), (int)(1 / zoom) + 1);
    }
    CViewLayout l = Laid(402, 302, 5000, 5000, 1.0, 120, 80);
    EXPECT_EQ(119, l.ClientToImage(l.imageRect.left - 2, l.imageRect.top).x);
}

TEST(ViewLayout, ZoomTableSteps)
{
    struct Case {
        double from;
        BOOL in;
        double to;
    } cases[] = {
        {10, TRUE, 10},     {0.1, FALSE, 0.1}, {0.25, TRUE, 0.3333333}, {0.25, FALSE, 0.2},
        {1, TRUE, 1.5},     {1, FALSE, 0.6666667}, {1.2, TRUE, 1.5},  {1.2, FALSE, 1},
        {0.05, FALSE, 0.1}, {0.05, TRUE, 0.1}, {25, TRUE, 10},        {25, FALSE, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.to, CViewLayout::NextZoom(c.from, c.in)) << c.from << (c.in ? " in" : " out");
}

TEST(ViewLayout, ZoomingAtAPointBringsItToTheMiddle)
{
    CViewLayout l = Laid(402, 302, 4000, 3000, 1.0, 500, 400);
    const RECT before = l.imageRect;
    const POINT p = l.ClientToImage(60, 70);
    const double newZoom = CViewLayout::NextZoom(l.zoom, TRUE);
    l.origin = l.OriginCentring(p, newZoom);
    l.zoom = newZoom;
    l.UpdateLayout();
    const POINT mid = l.ClientToImage((before.left + before.right) / 2, (before.top + before.bottom) / 2);
    EXPECT_NEAR(p.x, mid.x, 1);
    EXPECT_NEAR(p.y, mid.y, 1);
}

TEST(ViewLayout, ScrollingByLinesPagesAndThumb)
{
    // A view area 301 x 301 at zoom 2: the horizontal page rounds (151), the vertical truncates.
    CViewLayout l = Laid(303 + 16, 303 + 16, 4000, 4000, 2.0, 1000, 1000);
    ASSERT_EQ(301, l.ViewWidth());
    ASSERT_EQ(301, l.ViewHeight());
    ASSERT_TRUE(l.Scroll(TRUE, CANVAS_SB_PAGEDOWN, 0));
    EXPECT_EQ(1151, l.origin.x);
    ASSERT_TRUE(l.Scroll(FALSE, CANVAS_SB_PAGEUP, 0));
    EXPECT_EQ(850, l.origin.y);
    ASSERT_TRUE(l.Scroll(TRUE, CANVAS_SB_LINEUP, 0));
    EXPECT_EQ(1151 - 80, l.origin.x);
    ASSERT_TRUE(l.Scroll(FALSE, CANVAS_SB_THUMBTRACK, 3990));
    EXPECT_EQ(4000 - 150, l.origin.y);
    ASSERT_TRUE(l.Scroll(FALSE, CANVAS_SB_THUMBPOSITION, 12));
    EXPECT_EQ(12, l.origin.y);
    ASSERT_TRUE(l.Scroll(FALSE, CANVAS_SB_PAGEUP, 0));
    EXPECT_EQ(0, l.origin.y);
    // Top, bottom and end of scroll do nothing at all.
    for (int code : {6, 7, 8})
        EXPECT_FALSE(l.Scroll(TRUE, code, 0));
    EXPECT_EQ(1071, l.origin.x);
    // A picture narrower than 50 pixels still moves by one, either way.
    CViewLayout small = Laid(60, 60, 30, 30, 4.0, 5, 5);
    const LONG start = small.origin.x;
    ASSERT_TRUE(small.Scroll(TRUE, CANVAS_SB_LINEDOWN, 0));
    EXPECT_EQ(start + 1, small.origin.x);
    ASSERT_TRUE(small.Scroll(TRUE, CANVAS_SB_LINEUP, 0));
    EXPECT_EQ(start, small.origin.x);
}

TEST(ViewLayout, FitZoomShowsTheWholePicture)
{
    CViewLayout l = Laid(402, 302, 4000, 1000, 1.0);
    double z = 0;
    ASSERT_TRUE(l.FitZoom(&z));
    EXPECT_DOUBLE_EQ((l.ViewWidth() - 2) / 4000.0, z);
    l = Laid(402, 302, 1000, 4000, 1.0);
    ASSERT_TRUE(l.FitZoom(&z));
    EXPECT_DOUBLE_EQ((l.ViewHeight() - 2) / 4000.0, z);
    // No picture, no layout yet, or no room: no zoom at all rather than an infinite or negative
    // one.
    z = 7;
    EXPECT_FALSE(Laid(402, 302, 0, 0, 1.0).FitZoom(&z));
    EXPECT_FALSE(CViewLayout().FitZoom(&z));
    EXPECT_FALSE(Laid(3, 3, 500, 500, 1.0).FitZoom(&z));
    EXPECT_EQ(7, z);
}

// A view buffer whose alpha marks a rectangle [x0, x1) x [y0, y1).
void Mark(CLPImage& img, int w, int h, int x0, int y0, int x1, int y1)
{
    img.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.PutPixel(x, y, CPixel::FromValue((x >= x0 && x < x1 && y >= y0 && y < y1) ? 0xFF808080u : 0x00808080u));
}

TEST(AntsMask, MarksTheEdgeOfTheMarkedArea)
{
    CLPImage buf;
    Mark(buf, 20, 20, 5, 5, 15, 12);
    CLPChannel mask;
    ASSERT_TRUE(BuildAntsMask(buf, &mask, 1.0, POINT{0, 0}, SIZE{20, 20}));
    int marked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool edge = x >= 5 && x < 15 && y >= 5 && y < 12 && (x == 5 || x == 14 || y == 5 || y == 11);
            EXPECT_EQ(edge ? 255 : 0, mask.m_pData[y * 20 + x]) << x << "," << y;
            marked += edge;
        }
    EXPECT_EQ(2 * 10 + 2 * 5, marked);
    // Nothing marked: no ants.
    CLPImage none;
    Mark(none, 8, 8, 0, 0, 0, 0);
    EXPECT_FALSE(BuildAntsMask(none, &mask, 1.0, POINT{0, 0}, SIZE{8, 8}));
}

TEST(AntsMask, AtTheBufferBorderOnlyWhereThePictureEnds)
{
    // Everything selected. Shown whole, the ants run round the buffer's border.
    CLPChannel mask;
    CLPImage all;
    Mark(all, 10, 10, 0, 0, 10, 10);
    ASSERT_TRUE(BuildAntsMask(all, &mask, 1.0, POINT{0, 0}, SIZE{10, 10}));
    EXPECT_EQ(255, mask.m_pData[0]);
    EXPECT_EQ(255, mask.m_pData[9 * 10 + 5]);
    EXPECT_EQ(0, mask.m_pData[5 * 10 + 5]);
    // The middle of a larger picture: the selection goes on beyond the view, so no ants.
    EXPECT_FALSE(BuildAntsMask(all, &mask, 1.0, POINT{50, 50}, SIZE{200, 200}));
    // Scrolled to the right end: ants along the right border only.
    ASSERT_TRUE(BuildAntsMask(all, &mask, 1.0, POINT{190, 50}, SIZE{200, 200}));
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(255, mask.m_pData[y * 10 + 9]) << y;
        EXPECT_EQ(0, mask.m_pData[y * 10 + 0]) << y;
    }
    // Zoomed in at the top of the picture, scrolled right: the top border has ants, the left
    // border below it does not, even for the rows that still show the picture's first row.
    ASSERT_TRUE(BuildAntsMask(all, &mask, 4.0, POINT{40, 0}, SIZE{200, 200}));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(255, mask.m_pData[x]) << x;
    for (int y = 1; y < 10; ++y)
        EXPECT_EQ(0, mask.m_pData[y * 10]) << y;
}

TEST(AntsMask, DashesFourLongMoveOneStepAPhase)
{
    // Along a row the colour changes every four pixels, and one phase later the pattern has
    // moved by one pixel.
    for (unsigned n = 0; n < 8; ++n) {
        int runs = 0;
        for (int j = 1; j < 16; ++j)
            runs += AntsPixelIsBlack(0, j, n) != AntsPixelIsBlack(0, j - 1, n);
        EXPECT_GE(runs, 3);
        EXPECT_LE(runs, 4);
    }
    int moved = 0;
    for (int j = 0; j < 16; ++j)
        moved += AntsPixelIsBlack(0, j, 1) == AntsPixelIsBlack(0, j + 1, 0);
    EXPECT_GE(moved, 12);
}

}  // namespace
