// The canvas in a real window under Wine: what it shows of the document at several zooms, the
// scroll bars and the origin's limits, the marching ants, the input it hands to the tool, the
// XOR overlay, the merge thread's update message and the focus rule.
#include "CanvasTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/ImageSource.h"
#include "imaging/Resize.h"

using canvastest::BlockColour;
using canvastest::CanvasFixture;
using canvastest::RecordingTool;
using testutil::CaptureClient;
using testutil::Pixels;
using testutil::PixelOf;

namespace {

class ImageViewTest : public CanvasFixture {};

// The screen inside the image rectangle is the view buffer; the buffer at zoom 1 is the
// document's own pixels from the origin; the margin is the background and the frame is black.
TEST_F(ImageViewTest, ShowsTheDocumentAtEachZoom)
{
    MakeBlocks(900, 700);
    for (double zoom : {1.0, 0.5, 2.0, 0.3333333}) {
        SCOPED_TRACE(zoom);
        view.SetZoom(zoom, FALSE);
        view.SetOrigin(37, 21, TRUE);
        PumpPaint();
        const RECT ir = view.GetImageRect();
        const CLPImage* buf = view.GetViewBuffer();
        ASSERT_EQ(ir.right - ir.left, (int)buf->m_nWidth);
        ASSERT_EQ(ir.bottom - ir.top, (int)buf->m_nHeight);
        const Pixels shot = CaptureClient(view.m_hWnd, false);
        int wrong = 0;
        for (int y = ir.top; y < ir.bottom; ++y)
            for (int x = ir.left; x < ir.right; ++x)
                wrong += shot.At(x, y) != (buf->m_pData[(y - ir.top) * buf->m_nWidth + (x - ir.left)].Value() & 0xFFFFFF);
        EXPECT_EQ(0, wrong) << "screen pixels that are not the view buffer's";
        // Inside a block, well away from its border, the screen shows the colour of the block
        // that the shared conversion names for that point.
        int checked = 0;
        for (int y = ir.top + 2; y < ir.bottom - 2; y += 7)
            for (int x = ir.left + 2; x < ir.right - 2; x += 7) {
                const POINT p = view.ClientToImage(x, y);
                if (!canvastest::DeepInBlock(p, zoom))
                    continue;
                ++checked;
                ASSERT_TRUE(canvastest::NearColour(BlockColour(p.x, p.y), shot.At(x, y)))
                    << x << "," << y << " -> " << p.x << "," << p.y << ": " << std::hex << shot.At(x, y);
            }
        EXPECT_GT(checked, 50);
        // The buffer is the document's region from the origin, scaled by the resampler.
        CLPImage expected;
        const SIZE vs = {(LONG)buf->m_nWidth, (LONG)buf->m_nHeight};
        const RECT region = VisibleImageRect(view.GetOrigin(), zoom, vs.cx, vs.cy, 900, 700);
        ASSERT_EQ(1, ResizeImageRect(&doc.m_Composite, &expected, vs.cx, vs.cy, region.left, region.top,
                                     region.right - region.left, region.bottom - region.top));
        EXPECT_EQ(0, std::memcmp(expected.m_pData, buf->m_pData, (size_t)vs.cx * vs.cy * 4));
    }
    // A picture smaller than the view is centred in the background colour.
    view.SetZoom(0.25, TRUE);
    PumpPaint();
    const RECT ir = view.GetImageRect();
    ASSERT_GT(ir.left, 5);
    const Pixels shot = CaptureClient(view.m_hWnd, false);
    EXPECT_EQ(0x404040u, shot.At(ir.left - 3, (ir.top + ir.bottom) / 2));
    EXPECT_EQ(0x404040u, shot.At((ir.left + ir.right) / 2, ir.top - 3));
    EXPECT_EQ(0u, view.GetOrigin().x);
}

TEST_F(ImageViewTest, ScrollBarsFollowTheOriginWhichStaysInsideThePicture)
{
    MakeBlocks(1000, 800);
    view.SetZoom(1.0, FALSE);
    POINT o = view.SetOrigin(5000, 5000, TRUE);
    const SIZE vs = view.GetViewSize();
    EXPECT_EQ(1000 - vs.cx, o.x);
    EXPECT_EQ(800 - vs.cy, o.y);
    EXPECT_TRUE(::IsWindowVisible(view.HorzBar().m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(view.VertBar().m_hWnd));
    EXPECT_EQ(o.x, view.HorzBar().GetScrollPos());
    EXPECT_EQ(o.y, view.VertBar().GetScrollPos());

    view.SetOrigin(100, 100, TRUE);
    view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), (LPARAM)view.HorzBar().m_hWnd);
    EXPECT_EQ(100 + (int)(vs.cx / 1.0 + 0.5), view.GetOrigin().x);
    view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), (LPARAM)view.VertBar().m_hWnd);
    EXPECT_EQ(100 + 800 / 50, view.GetOrigin().y);
    EXPECT_EQ(view.GetOrigin().y, view.VertBar().GetScrollPos());
    view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), (LPARAM)view.VertBar().m_hWnd);
    view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), (LPARAM)view.VertBar().m_hWnd);
    EXPECT_EQ(0, view.GetOrigin().y);
    // Zoomed out until it fits: no bars, origin 0.
    view.ZoomToFit();
    EXPECT_FALSE(::IsWindowVisible(view.HorzBar().m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(view.VertBar().m_hWnd));
    EXPECT_EQ(0, view.GetOrigin().x);
    EXPECT_LT(view.GetZoom(), 0.5);
}

TEST_F(ImageViewTest, AntsRunOnTheSelectionsVisibleBorderOnly)
{
    MakeBlocks(300, 250);
    Select(40, 30, 120, 90);
    view.SetZoom(1.0, TRUE);
    PumpPaint();
    ASSERT_TRUE(view.AntsPresent());
    {
        // At least two steps of the ants: they step at every fourth tick of the canvas.
        RecordingTool ticker;
        view.SetTool(&ticker);
        EXPECT_TRUE(canvastest::WaitFor([&] { return ticker.ticks >= 8; }));
        view.SetTool(nullptr);
    }
    const RECT ir = view.GetImageRect();
    const Pixels shot = CaptureClient(view.m_hWnd, false);
    auto isAnt = [](DWORD v) { return v == 0 || v == 0xFFFFFF; };
    int antsOnEdge = 0, antsElsewhere = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool edge = x >= 40 && x < 120 && y >= 30 && y < 90 && (x == 40 || x == 119 || y == 30 || y == 89);
            const DWORD v = shot.At(ir.left + x, ir.top + y);
            if (edge)
                antsOnEdge += isAnt(v);
            else
                antsElsewhere += isAnt(v);
        }
    EXPECT_EQ(2 * 80 + 2 * 58, antsOnEdge);
    EXPECT_EQ(0, antsElsewhere);
    EXPECT_TRUE(SaveGalleryShot("canvas-ants"));
    {
        // With a tool's rubber band over it, for the picture.
        RecordingTool tool;
        view.SetOverlay(&tool);
        CClientDC dc(&view);
        tool.DrawXorRect(&dc, ir.left + 90, ir.top + 60, ir.left + 220, ir.top + 170);
        EXPECT_TRUE(SaveGalleryShot("canvas-ants-overlay"));
        tool.EraseXorLines(&dc);
        view.SetOverlay(nullptr);
    }

    // Everything selected and the view in the middle of a larger picture: the selection goes
    // on beyond every side of the view, so there are no ants at all.
    MakeBlocks(2000, 2000);
    Select(0, 0, 2000, 2000);
    view.SetZoom(1.0, FALSE);
    view.SetOrigin(700, 700, TRUE);
    EXPECT_FALSE(view.AntsPresent());
    // At the picture's right edge they run down that border only.
    view.SetOrigin(5000, 700, TRUE);
    ASSERT_TRUE(view.AntsPresent());
    const CLPChannel& mask = view.AntsMask();
    EXPECT_EQ(255, mask.m_pData[10 * mask.m_nWidth + mask.m_nWidth - 1]);
    EXPECT_EQ(0, mask.m_pData[10 * mask.m_nWidth]);
}

TEST_F(ImageViewTest, InputReachesTheToolWhereItShould)
{
    MakeBlocks(1000, 800);
    RecordingTool tool;
    view.SetTool(&tool);
    EXPECT_EQ(&view, static_cast<IImageView*>(tool.m_pView));
    for (double zoom : {1.0, 0.5, 2.0, 0.3333333}) {
        view.SetZoom(zoom, FALSE);
        view.SetOrigin(40, 30, TRUE);
        tool.events.clear();
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 90));
        view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(121, 95));
        view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(121, 95));
        ASSERT_EQ(3u, tool.events.size()) << zoom;
        EXPECT_EQ("down 120,90", tool.events[0]);
        EXPECT_EQ("move 121,95", tool.events[1]);
        EXPECT_EQ("up 121,95", tool.events[2]);
        // The tool's image point is the one the canvas shows under the pointer.
        const POINT p = view.ClientToImage(120, 90);
        const RECT ir = view.GetImageRect();
        EXPECT_EQ((int)((120 - ir.left) / zoom + 0.5) + view.GetOrigin().x, p.x) << zoom;
    }
    // A press in the grey margin or on the corner button never reaches the tool; a release
    // there does.
    view.SetZoom(1.0, FALSE);
    view.SetOrigin(0, 0, TRUE);
    tool.events.clear();
    const RECT client = Client();
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 40, client.bottom - 5));  // bar strip
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));                                  // frame
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    ASSERT_EQ(1u, tool.events.size());
    EXPECT_EQ("up 0,0", tool.events[0]);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 5, client.bottom - 5));  // corner
    EXPECT_EQ(1u, tool.events.size());
    EXPECT_TRUE(view.IsNavigatorShown());
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 5, client.bottom - 5));
    EXPECT_FALSE(view.IsNavigatorShown());
    // Keys, right button, double click and the timer go to the tool.
    tool.events.clear();
    view.SendMessage(WM_KEYDOWN, VK_SPACE, MAKELPARAM(1, 0x39));
    view.SendMessage(WM_KEYUP, VK_SPACE, MAKELPARAM(1, 0xC039));
    view.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 60));
    view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(50, 60));
    view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 60));
    const int ticks = tool.ticks;
    view.SendMessage(WM_TIMER, 123, 0);
    const std::vector<std::string> expected = {"keydown 32 57", "keyup 32 49209", "rdown 50,60", "rup 50,60",
                                               "dblclk 50,60"};
    EXPECT_EQ(expected, tool.events);
    EXPECT_EQ(ticks + 1, tool.ticks);
    view.SetTool(nullptr);
}

// A repaint reuses the view buffer while zoom and origin stay; a change of either, a resize or
// a refresh rebuilds it, and the tool hears of every rebuild.
TEST_F(ImageViewTest, BufferIsRebuiltOnlyWhenTheViewChanged)
{
    MakeBlocks(1000, 800);
    RecordingTool tool;
    view.SetTool(&tool);
    view.SetOrigin(40, 30, TRUE);
    const int after = tool.viewChanges;
    view.Redraw();
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(after, tool.viewChanges);
    view.SetOrigin(60, 30, TRUE);
    EXPECT_EQ(after + 1, tool.viewChanges);
    view.SetZoom(2.0, TRUE);
    EXPECT_EQ(after + 2, tool.viewChanges);
    view.Refresh();
    EXPECT_EQ(after + 3, tool.viewChanges);
    view.MoveWindow(0, 0, 380, 290, TRUE);
    PumpPaint();
    EXPECT_EQ(after + 4, tool.viewChanges);
    view.SetTool(nullptr);
}

TEST_F(ImageViewTest, WheelZoomsUnlessTheToolTakesIt)
{
    MakeBlocks(1000, 800);
    RecordingTool tool;
    view.SetTool(&tool);
    view.SetZoom(1.0, FALSE);
    view.SetOrigin(200, 200, TRUE);
    POINT screen = {150, 120};
    view.ClientToScreen(&screen);
    const POINT pointed = view.ClientToImage(150, 120);
    const RECT before = view.GetImageRect();
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(1.5, view.GetZoom());
    const POINT mid = view.ClientToImage((before.left + before.right) / 2, (before.top + before.bottom) / 2);
    EXPECT_NEAR(pointed.x, mid.x, 1);
    EXPECT_NEAR(pointed.y, mid.y, 1);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(1.0, view.GetZoom());
    tool.takeWheel = TRUE;
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(1.0, view.GetZoom());
    EXPECT_EQ("wheel 120", tool.events.back());
    // Off the table (zoom to fit), the wheel goes to the neighbouring level.
    tool.takeWheel = FALSE;
    view.SetZoom(0.42, TRUE);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(0.5, view.GetZoom());
    view.SetTool(nullptr);
}

TEST_F(ImageViewTest, CursorGoesToTheToolOnlyOverTheViewArea)
{
    MakeBlocks(1000, 800);
    RecordingTool tool;
    view.SetTool(&tool);
    tool.takeCursor = TRUE;
    POINT inside = {100, 100};
    view.ClientToScreen(&inside);
    ::SetCursorPos(inside.x, inside.y);
    EXPECT_TRUE(view.SendMessage(WM_SETCURSOR, (WPARAM)view.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    ASSERT_FALSE(tool.events.empty());
    EXPECT_EQ("cursor 100,100", tool.events.back());
    tool.events.clear();
    const RECT client = Client();
    POINT outside = {client.right - 5, client.bottom - 5};
    view.ClientToScreen(&outside);
    ::SetCursorPos(outside.x, outside.y);
    view.SendMessage(WM_SETCURSOR, (WPARAM)view.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(tool.events.empty());
    view.SetTool(nullptr);
}

TEST_F(ImageViewTest, OverlayEraseGivesBackTheCanvasExactly)
{
    MakeBlocks(600, 500);
    RecordingTool tool;
    view.SetOverlay(&tool);
    view.SetTool(&tool);
    view.SetOrigin(10, 10, TRUE);
    PumpPaint();
    const Pixels before = CaptureClient(view.m_hWnd, false);
    {
        CClientDC dc(&view);
        tool.DrawXorRect(&dc, 30, 40, 200, 160);
        tool.DrawXorLine(&dc, 30, 40, 200, 160);
    }
    const Pixels drawn = CaptureClient(view.m_hWnd, false);
    EXPECT_NE(before.At(100, 40), drawn.At(100, 40));
    EXPECT_EQ(before.At(100, 40) ^ 0xFFFFFF, drawn.At(100, 40));
    EXPECT_TRUE(SaveGalleryShot("canvas-overlay"));
    {
        CClientDC dc(&view);
        tool.EraseXorLines(&dc);
    }
    EXPECT_TRUE(before == CaptureClient(view.m_hWnd, false));
    // A full repaint leaves no XOR line on screen, and the overlay forgets its lines.
    {
        CClientDC dc(&view);
        tool.DrawXorRect(&dc, 30, 40, 200, 160);
    }
    view.Redraw();
    EXPECT_TRUE(tool.Segments().empty());
    EXPECT_TRUE(before == CaptureClient(view.m_hWnd, false));
    view.SetOverlay(nullptr);
    view.SetTool(nullptr);
}

TEST_F(ImageViewTest, TheMergeThreadsMessageRefreshesTheCanvas)
{
    CCompositeDoc doc(TRUE);
    ASSERT_TRUE(doc.CreateFilled(200, 150, 0xFF3060C0));
    view.SetSource(&doc);
    ASSERT_TRUE(canvastest::WaitFor([&] {
        PumpPaint();
        return canvastest::NearColour(
            CaptureClient(view.m_hWnd, false).At(view.GetImageRect().left + 5, view.GetImageRect().top + 5), 0x3060C0u);
    }));
    doc.Lock(TRUE);
    CLPImage& img = doc.GetLayer(0)->m_Image;
    std::fill(img.m_pData, img.m_pData + (size_t)img.m_nWidth * img.m_nHeight, CPixel::FromValue(0xFF10A050));
    doc.Lock(FALSE);
    doc.OnLayersChanged();
    EXPECT_TRUE(canvastest::WaitFor([&] {
        PumpPaint();
        return canvastest::NearColour(
            CaptureClient(view.m_hWnd, false).At(view.GetImageRect().left + 5, view.GetImageRect().top + 5), 0x10A050u);
    }));
    view.SetSource(nullptr);
    doc.SetView(nullptr);
}

TEST_F(ImageViewTest, WithoutASourceOrAUsableZoomNothingChanges)
{
    view.SetSource(nullptr);
    PumpPaint();
    const Pixels black = CaptureClient(view.m_hWnd, false);
    EXPECT_EQ(0u, black.At(50, 50));
    EXPECT_EQ(-2147467259.0, view.SetZoom(2.0, TRUE));
    POINT o = view.SetOrigin(30, 30, TRUE);
    EXPECT_EQ(0, o.x);
    view.ZoomAtPoint(TRUE, 50, 50);
    view.ZoomToFit();

    MakeBlocks(300, 200);
    view.SetZoom(1.0, TRUE);
    // Zero, negative and not-a-number zooms would make the picture's size infinite or negative.
    for (double bad : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(-2147467259.0, view.SetZoom(bad, TRUE));
    EXPECT_EQ(1.0, view.GetZoom());
    // An empty picture has nothing to fit.
    CCompositeDoc empty(FALSE);
    view.SetSource(&empty);
    view.ZoomToFit();
    EXPECT_EQ(1.0, view.GetZoom());
    EXPECT_FALSE(::IsWindowVisible(view.HorzBar().m_hWnd));
    view.SetSource(nullptr);
}

// Moving the pointer over the canvas gives it the keys, but not while the user types into an
// edit field.
TEST_F(ImageViewTest, PointerTakesTheFocusExceptFromAnEditField)
{
    MakeBlocks(300, 200);
    ::SetForegroundWindow(MainWnd().m_hWnd);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(450, 10, 550, 30), &MainWnd(), 901));
    ::SetFocus(nullptr);
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(view.m_hWnd, ::GetFocus());
    edit.SetFocus();
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(60, 50));
    EXPECT_EQ(edit.m_hWnd, ::GetFocus());
    // A click on the picture does take the keys.
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
    EXPECT_EQ(view.m_hWnd, ::GetFocus());
    edit.DestroyWindow();
}

// The JPEG preview's plain picture: shown like any source, never with ants.
TEST_F(ImageViewTest, ShowsAPlainImageSourceWithoutAnts)
{
    CImageSource source;
    ASSERT_EQ(0, source.m_Image.Create(300, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            source.m_Image.m_pData[y * 300 + x] = CPixel::FromValue(BlockColour(x, y));
    view.SetSource(&source);
    view.SetZoom(1.0, TRUE);
    PumpPaint();
    EXPECT_EQ(&view, static_cast<IImageView*>(source.m_pView));
    EXPECT_FALSE(view.AntsPresent());
    const RECT ir = view.GetImageRect();
    EXPECT_EQ(300, ir.right - ir.left);
    const Pixels shot = CaptureClient(view.m_hWnd, false);
    EXPECT_TRUE(canvastest::NearColour(BlockColour(40, 40), shot.At(ir.left + 40, ir.top + 40)));
    view.SetSource(nullptr);
}

// The tool hears when the canvas loses the capture it took for a drag, and to which window.
TEST_F(ImageViewTest, TheToolHearsThatTheCaptureWent)
{
    struct CaptureTool : RecordingTool {
        std::vector<HWND> lost;
        int OnCaptureChanged(HWND hWndNew) override
        {
            lost.push_back(hWndNew);
            return 0;
        }
    } tool;
    MakeBlocks(200, 150);
    view.SetTool(&tool);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ::SetCapture(view.m_hWnd);
    ::SetCapture(other.m_hWnd);
    ASSERT_EQ(1u, tool.lost.size());
    EXPECT_EQ(other.m_hWnd, tool.lost[0]);
    ::SetCapture(view.m_hWnd);
    ::ReleaseCapture();
    ASSERT_EQ(2u, tool.lost.size());
    EXPECT_EQ(nullptr, tool.lost[1]);
    view.SetTool(nullptr);
    other.DestroyWindow();
}

}  // namespace
