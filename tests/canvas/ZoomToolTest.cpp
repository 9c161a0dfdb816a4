// The zoom tool against the stand-in canvas laid out as the real one: a click steps one zoom
// level with the clicked point brought to the middle, Shift and Ctrl switch the mode while they
// are held, a drag in pan mode moves the picture with the pointer as far as the canvas lets the
// origin go; and its panel's buttons under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "TestApp.h"
#include "ToolHarness.h"
#include "canvas/ImageSource.h"
#include "canvas/ViewLayout.h"
#include "canvas/ZoomTool.h"
#include "res/resource.h"

using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const int kClientW = 200, kClientH = 150;

// A canvas of 200 x 150 client pixels laid out by the canvas's own arithmetic, showing a
// picture of the size given, with the zoom tool on it.
class ZoomToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform{kClientW, kClientH};
    FakeToolView view{kClientW, kClientH};
    CImageSource source;
    CZoomTool tool;

    void Show(int width, int height, double zoom, POINT origin)
    {
        ASSERT_EQ(0, source.m_Image.Create((UINT)width, (UINT)height));
        memset(source.m_Image.m_pData, 0x80, source.m_Image.m_nSize);
        view.UseCanvasLayout(kClientW, kClientH);
        view.zoom = zoom;
        view.origin = origin;
        view.SetSource(&source);
        view.SetTool(&tool);
    }
    void SetUp() override { Show(1000, 800, 1.0, POINT{300, 200}); }
    void TearDown() override { view.SetSource(nullptr); }

    POINT ViewCentre() const
    {
        return POINT{(view.imageRect.left + view.imageRect.right) / 2, (view.imageRect.top + view.imageRect.bottom) / 2};
    }
    int Mode() const { return tool.m_Panel.GetMode(); }
};

TEST_F(ZoomToolTest, AClickStepsOneLevelAndBringsTheClickedPointToTheMiddle)
{
    const struct {
        int mode;
        double zoom;
        POINT click;
        double expected;
    } cases[] = {
        {CPropZoom::MODE_ZOOM_IN, 1.0, {40, 30}, 1.5},
        {CPropZoom::MODE_ZOOM_OUT, 1.0, {150, 110}, 0.6666667},
        {CPropZoom::MODE_ZOOM_IN, 3.0, {170, 20}, 4.0},
        {CPropZoom::MODE_ZOOM_OUT, 2.0, {20, 120}, 1.5},
        // between two levels: to the neighbouring one
        {CPropZoom::MODE_ZOOM_IN, 1.25, {100, 70}, 1.5},
        // the ends of the table stay, and the point still comes to the middle
        {CPropZoom::MODE_ZOOM_IN, 10.0, {30, 30}, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " from " << c.zoom);
        Show(1000, 800, c.zoom, POINT{300, 200});
        tool.m_Panel.SetMode(c.mode);
        const POINT picked = view.ClientToImage(c.click.x, c.click.y);
        EXPECT_EQ(1, tool.OnLButtonDown(MK_LBUTTON, c.click.x, c.click.y));
        tool.OnLButtonUp(0, c.click.x, c.click.y);
        EXPECT_DOUBLE_EQ(c.expected, view.zoom);
        // The clicked image point now shows in the middle of the view, to a pixel of the new zoom.
        const POINT at = view.ImageToClient(picked.x, picked.y);
        const POINT mid = ViewCentre();
        EXPECT_LE(std::abs(at.x - mid.x), (int)std::ceil(c.expected)) << at.x << " vs " << mid.x;
        EXPECT_LE(std::abs(at.y - mid.y), (int)std::ceil(c.expected)) << at.y << " vs " << mid.y;
        EXPECT_TRUE(platform.captureCalls.empty()) << "a zoom click takes no capture";
    }
}

TEST_F(ZoomToolTest, NearThePicturesEdgeTheOriginStopsWhereTheCanvasStopsIt)
{
    // Zooming in at the top-left corner cannot centre it: the picture's first pixel stays at the
    // view's corner and nothing beyond the picture shows.
    Show(1000, 800, 1.0, POINT{0, 0});
    tool.OnLButtonDown(MK_LBUTTON, 2, 2);
    EXPECT_DOUBLE_EQ(1.5, view.zoom);
    EXPECT_EQ(0, view.origin.x);
    EXPECT_EQ(0, view.origin.y);

    // A small picture sits centred in a grey margin: a click there only changes the level.
    Show(60, 40, 1.0, POINT{0, 0});
    ASSERT_GT(view.imageRect.left, 10);
    tool.OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_DOUBLE_EQ(1.5, view.zoom);
    EXPECT_EQ(ZoomedLength(60, 1.5), view.imageRect.right - view.imageRect.left) << "still centred, larger";
}

TEST_F(ZoomToolTest, ShiftZoomsOutAndCtrlPansWhileHeldAndAnyReleaseEndsIt)
{
    const UINT zoomIn = IDC_ZOOM_IN_CURSOR, zoomOut = IDC_ZOOM_OUT_CURSOR, pan = IDC_ZOOM_PAN_CURSOR;
    // Each step: a key going down (TRUE) or up, what the tool answers, the mode after it and the
    // cursor it then shows (0: none set by the step).
    const struct Step {
        bool down;
        UINT key;
        int answer;
        int mode;
        UINT cursor;
    } zoomInSteps[] = {
        {true, VK_SHIFT, 1, CPropZoom::MODE_ZOOM_OUT, zoomOut},
        {true, VK_SHIFT, 0, CPropZoom::MODE_ZOOM_OUT, 0},    // the key repeats: nothing changes
        {true, VK_CONTROL, 0, CPropZoom::MODE_ZOOM_OUT, 0},  // no second switch while one is held
        {false, VK_CONTROL, 1, CPropZoom::MODE_ZOOM_IN, zoomIn},  // any release ends it
        {false, VK_SHIFT, 0, CPropZoom::MODE_ZOOM_IN, 0},
        {true, 'A', 1, CPropZoom::MODE_ZOOM_IN, 0},  // other keys change nothing
        {false, 'A', 0, CPropZoom::MODE_ZOOM_IN, 0},
    },
      zoomOutSteps[] = {
          {true, VK_CONTROL, 1, CPropZoom::MODE_PAN, pan},
          {true, VK_CONTROL, 0, CPropZoom::MODE_PAN, 0},
          {false, VK_CONTROL, 1, CPropZoom::MODE_ZOOM_OUT, zoomOut},
      };
    const struct {
        int start;
        const Step* steps;
        size_t count;
    } runs[] = {
        {CPropZoom::MODE_ZOOM_IN, zoomInSteps, sizeof zoomInSteps / sizeof zoomInSteps[0]},
        {CPropZoom::MODE_ZOOM_OUT, zoomOutSteps, sizeof zoomOutSteps / sizeof zoomOutSteps[0]},
    };
    for (const auto& run : runs) {
        tool.m_Panel.SetMode(run.start);
        for (size_t i = 0; i < run.count; ++i) {
            const Step& s = run.steps[i];
            SCOPED_TRACE(::testing::Message() << "start " << run.start << ", step " << i);
            platform.cursorsSet.clear();
            const int answer = s.down ? tool.OnKeyDown(s.key, 0) : tool.OnKeyUp(s.key, 0);
            EXPECT_EQ(s.answer, answer);
            EXPECT_EQ(s.mode, Mode());
            if (s.cursor) {
                ASSERT_EQ(1u, platform.cursorsSet.size());
                EXPECT_EQ(FakeToolPlatform::ResourceCursor(s.cursor), platform.cursorsSet[0]);
            } else {
                EXPECT_TRUE(platform.cursorsSet.empty());
            }
        }
    }
}

TEST_F(ZoomToolTest, WhileShiftIsHeldClicksZoomOutAndWhileCtrlIsHeldDragsPan)
{
    tool.OnKeyDown(VK_SHIFT, 0);
    tool.OnLButtonDown(MK_LBUTTON | MK_SHIFT, 100, 75);
    tool.OnLButtonUp(MK_SHIFT, 100, 75);
    EXPECT_DOUBLE_EQ(0.6666667, view.zoom);
    tool.OnKeyUp(VK_SHIFT, 0);
    tool.OnLButtonDown(MK_LBUTTON, 100, 75);
    EXPECT_DOUBLE_EQ(1.0, view.zoom) << "zooming in again once Shift is let go";

    tool.m_Panel.SetMode(CPropZoom::MODE_ZOOM_OUT);
    tool.OnKeyDown(VK_CONTROL, 0);
    const POINT before = view.origin;
    tool.OnLButtonDown(MK_LBUTTON | MK_CONTROL, 100, 75);
    tool.OnMouseMove(MK_LBUTTON | MK_CONTROL, 80, 65);
    tool.OnLButtonUp(MK_CONTROL, 80, 65);
    EXPECT_DOUBLE_EQ(1.0, view.zoom);
    EXPECT_EQ(before.x + 20, view.origin.x);
    EXPECT_EQ(before.y + 10, view.origin.y);
}

TEST_F(ZoomToolTest, APanDragMovesTheOriginAgainstTheDragByItsLengthOverTheZoom)
{
    Show(1000, 800, 2.0, POINT{200, 150});
    tool.m_Panel.SetMode(CPropZoom::MODE_PAN);
    EXPECT_EQ(1, tool.OnLButtonDown(MK_LBUTTON, 150, 100));
    EXPECT_EQ(view.GetHwnd(), platform.capture);
    const struct {
        POINT to;
        POINT origin;
    } moves[] = {
        {{50, 100}, {250, 150}},   // 100 pixels left at zoom 2: 50 image pixels right
        {{150, 100}, {200, 150}},  // back where it began
        {{153, 97}, {199, 151}},   // 1.5 truncated to 1 each way
        {{120, 140}, {215, 130}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(::testing::Message() << "to " << m.to.x << "," << m.to.y);
        EXPECT_EQ(1, tool.OnMouseMove(MK_LBUTTON, m.to.x, m.to.y));
        EXPECT_EQ(m.origin.x, view.origin.x);
        EXPECT_EQ(m.origin.y, view.origin.y);
    }
    EXPECT_GT(view.redraws, 0);
    EXPECT_EQ(1, tool.OnLButtonUp(0, 120, 140));
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_EQ(0, tool.OnMouseMove(0, 0, 0)) << "a plain move after the drag does nothing";
    EXPECT_EQ(0, tool.OnLButtonUp(0, 0, 0));
    EXPECT_EQ(215, view.origin.x);
}

TEST_F(ZoomToolTest, APanStopsWhereTheCanvasStopsTheOriginAtEitherEnd)
{
    Show(1000, 800, 2.0, POINT{200, 150});
    tool.m_Panel.SetMode(CPropZoom::MODE_PAN);
    tool.OnLButtonDown(MK_LBUTTON, 100, 70);
    // Far right and down: the picture's first pixel stops at the view's top-left corner.
    tool.OnMouseMove(MK_LBUTTON, 100 + 3000, 70 + 3000);
    EXPECT_EQ(0, view.origin.x);
    EXPECT_EQ(0, view.origin.y);
    EXPECT_EQ(0, view.ClientToImage(view.viewArea.left, view.viewArea.top).x);
    // Far left and up: the picture's far corner stops at the view's far corner.
    tool.OnMouseMove(MK_LBUTTON, 100 - 3000, 70 - 3000);
    const POINT end = view.ImageToClient(1000, 800);
    EXPECT_EQ(view.viewArea.right, end.x);
    EXPECT_EQ(view.viewArea.bottom, end.y);
    // Back to the start: the drag is measured from where it began, whatever was clamped between.
    tool.OnMouseMove(MK_LBUTTON, 100, 70);
    EXPECT_EQ(200, view.origin.x);
    EXPECT_EQ(150, view.origin.y);
    tool.OnLButtonUp(0, 100, 70);
}

TEST_F(ZoomToolTest, ADragWhoseReleaseWasLostOrALeftToolEndsThePanAndTheHeldMode)
{
    tool.m_Panel.SetMode(CPropZoom::MODE_PAN);
    tool.OnLButtonDown(MK_LBUTTON, 100, 70);
    tool.OnMouseMove(MK_LBUTTON, 90, 70);
    const POINT dragged = view.origin;
    // The release went elsewhere (the capture was taken away): the next move comes without the
    // button and must not scroll.
    EXPECT_EQ(1, tool.OnMouseMove(0, 40, 20));
    EXPECT_EQ(dragged.x, view.origin.x);
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_EQ(0, tool.OnMouseMove(MK_LBUTTON, 10, 10)) << "no drag without a press";
    EXPECT_EQ(dragged.x, view.origin.x);

    // The capture taken by another window ends the drag, and the tool does not take it back
    // from that window.
    tool.OnLButtonDown(MK_LBUTTON, 100, 70);
    platform.captureCalls.clear();
    EXPECT_EQ(1, tool.OnCaptureChanged(nullptr));
    EXPECT_EQ(0, tool.OnMouseMove(MK_LBUTTON, 10, 10));
    EXPECT_EQ(dragged.x, view.origin.x);
    EXPECT_TRUE(platform.captureCalls.empty());
    EXPECT_EQ(0, tool.OnLButtonUp(0, 10, 10));

    // Leaving the tool while Ctrl holds the pan mode and a drag runs: the panel is back in the
    // mode the user chose, and the mouse is let go.
    tool.m_Panel.SetMode(CPropZoom::MODE_ZOOM_OUT);
    tool.OnKeyDown(VK_CONTROL, 0);
    tool.OnLButtonDown(MK_LBUTTON, 100, 70);
    ASSERT_NE(nullptr, platform.capture);
    EXPECT_TRUE(tool.Deactivate());
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_EQ(CPropZoom::MODE_ZOOM_OUT, Mode());
    EXPECT_EQ(0, tool.OnKeyUp(VK_CONTROL, 0)) << "nothing held any more";
    EXPECT_EQ(CPropZoom::MODE_ZOOM_OUT, Mode());
}

TEST_F(ZoomToolTest, TheCursorTellsTheMode)
{
    const struct {
        int mode;
        UINT cursor;
    } cases[] = {
        {CPropZoom::MODE_ZOOM_IN, IDC_ZOOM_IN_CURSOR},
        {CPropZoom::MODE_ZOOM_OUT, IDC_ZOOM_OUT_CURSOR},
        {CPropZoom::MODE_PAN, IDC_ZOOM_PAN_CURSOR},
    };
    for (const auto& c : cases) {
        tool.m_Panel.SetMode(c.mode);
        EXPECT_TRUE(tool.OnSetCursor(view.viewArea, 50, 50));
        EXPECT_EQ(FakeToolPlatform::ResourceCursor(c.cursor), platform.cursor) << c.mode;
    }
    // The cursors and icons the tool and its panel show are in the program's resources.
    HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
    for (UINT id : {IDC_ZOOM_IN_CURSOR, IDC_ZOOM_OUT_CURSOR, IDC_ZOOM_PAN_CURSOR})
        EXPECT_NE(nullptr, ::LoadCursorA(hInstance, MAKEINTRESOURCEA(id))) << id;
    for (UINT id : {IDI_ZOOM_TOOL, IDI_ZOOM_IN, IDI_ZOOM_OUT, IDI_ZOOM_PAN}) {
        HICON hIcon = (HICON)::LoadImageA(hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR);
        EXPECT_NE(nullptr, hIcon) << id;
        if (hIcon)
            ::DestroyIcon(hIcon);
    }
}

// ---- the panel, as a window ----

TEST(PropZoom, ButtonsChooseTheModeAndShowItPressed)
{
    CPropZoom panel;
    ASSERT_TRUE(panel.Create("", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 80}, &MainWnd(), 20481));
    // A mode chosen before the first paint (a key held as the tool came up) is the one shown.
    panel.SetMode(CPropZoom::MODE_PAN);
    panel.UpdateWindow();
    PumpPending();
    EXPECT_EQ(CPropZoom::MODE_PAN, panel.GetMode());
    EXPECT_NE(nullptr, panel.m_btnPan.m_hIconNormal) << "the buttons have their icons";

    const struct {
        UINT id;
        int mode;
    } clicks[] = {{IDC_ZOOM_OUT, CPropZoom::MODE_ZOOM_OUT}, {IDC_ZOOM_PAN, CPropZoom::MODE_PAN},
                  {IDC_ZOOM_IN, CPropZoom::MODE_ZOOM_IN}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.id);
        ::SendMessageA(::GetDlgItem(panel.m_hWnd, (int)c.id), BM_CLICK, 0, 0);
        EXPECT_EQ(c.mode, panel.GetMode());
        EXPECT_EQ(c.mode == CPropZoom::MODE_ZOOM_OUT, !!panel.m_btnZoomOut.m_bPressed);
        EXPECT_EQ(c.mode == CPropZoom::MODE_ZOOM_IN, !!panel.m_btnZoomIn.m_bPressed);
        EXPECT_EQ(c.mode == CPropZoom::MODE_PAN, !!panel.m_btnPan.m_bPressed);
    }
    panel.DestroyWindow();
}

}  // namespace
