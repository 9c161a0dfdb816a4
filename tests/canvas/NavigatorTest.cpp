// The navigator: its slider scale, the thumbnail's size and place, showing and hiding with the
// corner button and a click outside, a click that centres the canvas on a point, the frame
// dragged over the thumbnail and the zoom slider.
#include "CanvasTestUtil.h"

#include <gtest/gtest.h>

using canvastest::CanvasFixture;
using testutil::CaptureClient;
using testutil::Pixels;

namespace {

LPARAM At(int x, int y)
{
    return MAKELPARAM((WORD)(short)x, (WORD)(short)y);
}

TEST(NavigatorScale, SliderPositionsAndZooms)
{
    const struct {
        int pos;
        double zoom;
    } toZoom[] = {{20, 0.1}, {35, 0.55}, {50, 1.0}, {56, 2.0}, {62, 3.0}, {79, 5.833333333333333}};
    for (const auto& c : toZoom)
        EXPECT_NEAR(c.zoom, CNavigatorWnd::SliderToZoom(c.pos), 1e-12) << c.pos;
    const struct {
        double zoom;
        int pos;
    } toPos[] = {{3.0, 62}, {0.5, 33}, {1.0, 50}, {0.1, 20}, {0.05, 20}, {6.0, 80}, {7.5, 80}, {10.0, 80}};
    for (const auto& c : toPos)
        EXPECT_EQ(c.pos, CNavigatorWnd::ZoomToSlider(c.zoom)) << c.zoom;
}

class NavigatorTest : public CanvasFixture {
protected:
    CNavigatorWnd& nav() { return view.Navigator(); }

    void ClickCorner()
    {
        const RECT rc = Client();
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(rc.right - 5, rc.bottom - 5));
        view.SendMessage(WM_LBUTTONUP, 0, At(rc.right - 5, rc.bottom - 5));
        PumpPending();
    }
};

TEST_F(NavigatorTest, ThumbnailKeepsThePicturesShapeInsideTheSquare)
{
    MakeBlocks(400, 100);
    nav().UpdateThumbnail();
    EXPECT_EQ(90u, nav().Thumbnail().m_nWidth);
    EXPECT_EQ(22u, nav().Thumbnail().m_nHeight);
    const RECT r = nav().GetThumbnailRect();
    EXPECT_EQ(4, r.left);
    EXPECT_EQ(38, r.top);
    EXPECT_EQ(96, r.right);
    EXPECT_EQ(62, r.bottom);
    // A picture a hundred times wider than high still gets a thumbnail one pixel high, so the
    // mappings through it have something to divide by.
    MakeBlocks(3000, 30);
    view.SetZoom(1.0, TRUE);
    nav().UpdateThumbnail();
    EXPECT_EQ(90u, nav().Thumbnail().m_nWidth);
    EXPECT_EQ(1u, nav().Thumbnail().m_nHeight);
    ClickCorner();
    ASSERT_TRUE(view.IsNavigatorShown());
    const RECT t = nav().GetThumbnailRect();
    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(t.left + 60, t.top + 1));
    nav().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(t.left + 70, t.top + 1));
    nav().SendMessage(WM_LBUTTONUP, 0, At(t.left + 70, t.top + 1));
    EXPECT_GT(view.GetOrigin().x, 0);
    ClickCorner();
}

TEST_F(NavigatorTest, CornerButtonShowsItAndAClickOutsideHidesIt)
{
    MakeBlocks(2000, 1500);
    ASSERT_TRUE(::IsWindowVisible(view.HorzBar().m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(nav().m_hWnd));
    ClickCorner();
    EXPECT_TRUE(view.IsNavigatorShown());
    EXPECT_TRUE(::IsWindowVisible(nav().m_hWnd));
    EXPECT_EQ(nav().m_hWnd, ::GetCapture());
    RECT wr;
    nav().GetWindowRect(&wr);
    view.ScreenToClient(&wr);
    const RECT rc = Client();
    EXPECT_EQ(rc.right - 117, wr.left);
    EXPECT_EQ(rc.bottom - 137, wr.top);
    EXPECT_EQ(100, wr.right - wr.left);
    EXPECT_EQ(120, wr.bottom - wr.top);
    view.UpdateWindow();
    nav().UpdateWindow();
    PumpPending();
    EXPECT_TRUE(testutil::SaveGallery(CaptureClient(view.m_hWnd, false), "canvas-navigator"));
    EXPECT_TRUE(testutil::SaveGallery(CaptureClient(nav().m_hWnd, false), "navigator"));

    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(-30, 40));
    EXPECT_FALSE(view.IsNavigatorShown());
    EXPECT_FALSE(::IsWindowVisible(nav().m_hWnd));
    EXPECT_NE(nav().m_hWnd, ::GetCapture());
}

TEST_F(NavigatorTest, ClickOnTheThumbnailCentresThatPoint)
{
    MakeBlocks(2000, 1500);
    ClickCorner();
    const RECT t = nav().GetThumbnailRect();
    const RECT frame = nav().ComputeFrameRect();
    // A point of the thumbnail away from the frame and from the picture's ends.
    const int x = t.left + 55, y = t.top + 40;
    ASSERT_FALSE(x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom);
    ASSERT_EQ(1, nav().HitTest(x, y));
    const RECT inner = {t.left + 1, t.top + 1, t.right - 1, t.bottom - 1};
    const int ix = (x - inner.left) * 2000 / (inner.right - inner.left);
    const int iy = (y - inner.top) * 1500 / (inner.bottom - inner.top);
    const RECT ir = view.GetImageRect();
    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    nav().SendMessage(WM_LBUTTONUP, 0, At(x, y));
    EXPECT_EQ(ix - (ir.right - ir.left) / 2, view.GetOrigin().x);
    EXPECT_EQ(iy - (ir.bottom - ir.top) / 2, view.GetOrigin().y);
    EXPECT_TRUE(view.IsNavigatorShown());
    ClickCorner();
}

TEST_F(NavigatorTest, DraggingTheFrameRepaintsTheCanvasOnlyOnRelease)
{
    MakeBlocks(2000, 1500);
    view.SetOrigin(0, 0, TRUE);
    ClickCorner();
    nav().UpdateWindow();
    const RECT frame = nav().ComputeFrameRect();
    const int x = (frame.left + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
    ASSERT_EQ(2, nav().HitTest(x, y));
    const Pixels before = CaptureClient(view.m_hWnd, false);
    const int tw = (int)nav().Thumbnail().m_nWidth, th = (int)nav().Thumbnail().m_nHeight;
    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    nav().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x + 6, y + 4));
    EXPECT_EQ(6 * 2000 / tw, view.GetOrigin().x);
    EXPECT_EQ(4 * 1500 / th, view.GetOrigin().y);
    PumpPending();
    const Pixels during = CaptureClient(view.m_hWnd, false);
    EXPECT_EQ(before.At(30, 30), during.At(30, 30)) << "the canvas moved before the release";
    EXPECT_EQ(before.At(200, 150), during.At(200, 150));
    nav().SendMessage(WM_LBUTTONUP, 0, At(x + 6, y + 4));
    PumpPending();
    const Pixels after = CaptureClient(view.m_hWnd, false);
    const POINT p = view.ClientToImage(200, 150);
    EXPECT_TRUE(canvastest::NearColour(canvastest::BlockColour(p.x, p.y), after.At(200, 150)) ||
                !canvastest::DeepInBlock(p, 1.0));
    EXPECT_NE(before.At(200, 150), after.At(200, 150));
    ClickCorner();
}

TEST_F(NavigatorTest, SliderSetsTheZoom)
{
    MakeBlocks(2000, 1500);
    ClickCorner();
    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(56, 110));  // on the track
    EXPECT_DOUBLE_EQ(2.0, view.GetZoom());
    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 110));  // left of it: four steps down
    EXPECT_DOUBLE_EQ(CNavigatorWnd::SliderToZoom(56 - 4), view.GetZoom());
    for (int i = 0; i < 10; ++i)
        nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(95, 110));  // right of it, up to the top
    EXPECT_DOUBLE_EQ(CNavigatorWnd::SliderToZoom(79), view.GetZoom());
    ClickCorner();
}

// A zoom or a move that leaves the canvas without scroll bars leaves it without the navigator:
// it must not come back on screen without the capture that lets a click outside close it.
TEST_F(NavigatorTest, ZoomingOutUntilThePictureFitsClosesIt)
{
    MakeBlocks(1200, 900);
    view.SetZoom(1.0, TRUE);
    ClickCorner();
    ASSERT_TRUE(view.IsNavigatorShown());
    for (int i = 0; i < 12 && view.IsNavigatorShown(); ++i)
        nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 110));
    EXPECT_LT(view.GetZoom(), 0.34);
    EXPECT_FALSE(view.IsNavigatorShown());
    EXPECT_FALSE(::IsWindowVisible(nav().m_hWnd));
    EXPECT_NE(nav().m_hWnd, ::GetCapture());
    EXPECT_FALSE(::IsWindowVisible(view.HorzBar().m_hWnd));
}

// Losing the mouse to another window (another program, a message box) closes it, and ends a
// frame drag that was under way.
TEST_F(NavigatorTest, LosingTheCaptureClosesIt)
{
    MakeBlocks(2000, 1500);
    ClickCorner();
    const RECT frame = nav().ComputeFrameRect();
    const int x = (frame.left + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
    nav().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    ::SetCapture(MainWnd().m_hWnd);
    PumpPending();
    EXPECT_FALSE(view.IsNavigatorShown());
    EXPECT_FALSE(::IsWindowVisible(nav().m_hWnd));
    ::ReleaseCapture();
    const POINT before = view.GetOrigin();
    nav().SendMessage(WM_MOUSEMOVE, 0, At(x + 8, y + 8));
    EXPECT_EQ(before.x, view.GetOrigin().x) << "the drag went on without its button";
    // It opens again as usual.
    ClickCorner();
    EXPECT_TRUE(view.IsNavigatorShown());
    EXPECT_EQ(nav().m_hWnd, ::GetCapture());
    ClickCorner();
}

}  // namespace
