// The floating selection bar and the auxiliary dialog on a real canvas window.
#include <gtest/gtest.h>

#include "FrameTestUtil.h"
#include "canvas/ImageView.h"
#include "frame/SelOpsBar.h"
#include "res/resource.h"
#include "tests/foundation/WindowPixels.h"
#include "tests/panels/DialogScript.h"

namespace {

using frametest::FakeFrame;


class SelOpsBarTest : public ::testing::Test {
protected:
    FakeFrame frame;
    CImageView canvas;

    void SetUp() override
    {
        frametest::ResetDocument(40, 30, 0xFF808080);
        MainWnd().ShowWindow(SW_SHOWNORMAL);
        MainWnd().SetWindowPos(nullptr, 50, 40, 600, 400, SWP_NOZORDER);
        ASSERT_TRUE(canvas.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 310), &MainWnd(), 20490));
        frame.m_pCanvas = &canvas;
        frame.m_pWindow = &MainWnd();
        SetFrameCommands(&frame);
        // The flag is global and outlives a test, so it is set again before the bar is made; the
        // placement test counts on a first show.
        g_bSelOpsBarFirstShow = 1;
        ASSERT_TRUE(g_SelOpsBar.Create(&MainWnd()));
        ::SetForegroundWindow(MainWnd().m_hWnd);
        // The focus tests compare against the canvas, so it must hold the focus before the bar is
        // ever shown.
        canvas.SetFocus();
        PumpPending();
    }

    void TearDown() override
    {
        // A drag test that stops at a failed assertion can leave the mouse captured, which would
        // disturb the tests after it.
        if (::GetCapture())
            ::ReleaseCapture();
        g_SelOpsBar.DestroyWindow();
        canvas.DestroyWindow();
        // The frame is a member of the fixture and dies with it, so the global pointer must be
        // cleared here.
        SetFrameCommands(nullptr);
        g_AppContext.m_CompositeDoc.m_SelMask.Free();
        PumpPending();
    }

    // Selects the whole 40 by 30 document. The mask lives in the global context, which is why
    // TearDown frees it.
    static void Select()
    {
        CLPChannel& mask = g_AppContext.m_CompositeDoc.m_SelMask;
        ASSERT_EQ(0, mask.Create(40, 30));
        // One byte per pixel without row padding: 40 * 30 = 1200 bytes, all fully selected.
        memset(mask.m_pData, 255, 40 * 30);
    }

    static CRect BarRect()
    {
        CRect rc;
        g_SelOpsBar.GetWindowRect(&rc);
        return rc;
    }

    // Calls the timer handler directly, so the bar's visibility is up to date on return and no
    // test has to wait for the real timer.
    static void Tick() { g_SelOpsBar.OnTimer(123); }
};

TEST_F(SelOpsBarTest, FollowsTheSelectionOutsideCutoutModeOnly)
{
    EXPECT_FALSE(g_SelOpsBar.IsWindowVisible()) << "made hidden";
    Tick();
    EXPECT_FALSE(g_SelOpsBar.IsWindowVisible()) << "no selection";

    Select();
    // the bar's own half-second timer shows it
    EXPECT_TRUE(PumpUntil([] { return g_SelOpsBar.IsWindowVisible() != FALSE; }, 3000));

    // The selection stays in place while the mode changes, so only the flag can account for the
    // bar going and coming back.
    frame.m_bCutoutMode = TRUE;
    Tick();
    EXPECT_FALSE(g_SelOpsBar.IsWindowVisible()) << "cut-out mode, even with a selection";
    frame.m_bCutoutMode = FALSE;
    Tick();
    EXPECT_TRUE(g_SelOpsBar.IsWindowVisible());

    g_AppContext.m_CompositeDoc.m_SelMask.Free();
    Tick();
    EXPECT_FALSE(g_SelOpsBar.IsWindowVisible()) << "selection gone";
}

TEST_F(SelOpsBarTest, ShowingOrHoveringTakesNeitherTheActivationNorTheFocus)
{
    ASSERT_EQ(canvas.m_hWnd, ::GetFocus());
    // Recorded before the bar shows, because the check is that activation does not change,
    // whichever window has it.
    const HWND active = ::GetActiveWindow();
    Select();
    Tick();
    PumpPending();
    ASSERT_TRUE(g_SelOpsBar.IsWindowVisible());
    EXPECT_EQ(active, ::GetActiveWindow());
    EXPECT_EQ(canvas.m_hWnd, ::GetFocus());

    g_SelOpsBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    PumpPending();
    EXPECT_EQ(canvas.m_hWnd, ::GetFocus()) << "the canvas keeps the keys";
}

// The fill, smart inpaint and stroke buttons are live and each opens its dialog.
TEST_F(SelOpsBarTest, FillInpaintAndStrokeOpenTheirDialogs)
{
    Select();
    Tick();
    ASSERT_TRUE(g_SelOpsBar.IsWindowVisible());
    struct Row {
        int button;
        const char* caption;
    } rows[] = {
        {IDC_SELBAR_FILL, "填充选择区域"},
        {IDC_SELBAR_INPAINT, "智能修补"},
        {IDC_SELBAR_STROKE, "选区描边"},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(g_SelOpsBar.m_hWnd, row.button))) << row.caption;
    // The bar is a dialog too: out of the way, so that the user's part acts on the opened one.
    g_SelOpsBar.ShowWindow(SW_HIDE);
    // The script has to exist before the command is sent: the click runs a modal dialog, and
    // SendMessage returns only once the script has ended it. If no dialog opens, the caption stays
    // empty and the comparison fails.
    for (const Row& row : rows) {
        const HWND button = ::GetDlgItem(g_SelOpsBar.m_hWnd, row.button);
        std::string caption;
        dlgscript::DialogScript script({[&](CDialog* d) {
            caption = dlgscript::TextOf(d->m_hWnd);
            d->EndDialog(IDCANCEL);
        }});
        g_SelOpsBar.SendMessage(WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED), (LPARAM)button);
        EXPECT_EQ(row.caption, caption);
    }
}

TEST_F(SelOpsBarTest, AClickOnTheBarGivesTheKeysBackToTheCanvas)
{
    Select();
    Tick();
    ASSERT_TRUE(g_SelOpsBar.IsWindowVisible());
    // a click on the delete button, as the mouse makes it
    const HWND button = ::GetDlgItem(g_SelOpsBar.m_hWnd, IDC_SELBAR_DELETE);
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PumpPending();
    // A step of type 3 with parameter 0 is a pixel change in the bottom layer. Only the last step
    // is looked at here; the step count is checked in ButtonsRunTheirCommands.
    EXPECT_EQ(frametest::StepText(3, 0, g_AppContext.GetText("His_delete")), frametest::Steps().back())
        << "the click ran the delete";
    EXPECT_EQ(canvas.m_hWnd, ::GetFocus());

    // a drag by the bar's edge
    const CRect rc = BarRect();
    ::SetCursorPos(rc.left + 1, rc.top + 1);
    // The canvas already has the focus at this point, so the bar takes it first; otherwise the
    // final check would pass even if the click gave nothing back.
    g_SelOpsBar.SetFocus();
    g_SelOpsBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    g_SelOpsBar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(canvas.m_hWnd, ::GetFocus());
}

TEST_F(SelOpsBarTest, FirstShowSitsAtTheCanvasTopRightAndADragMovesItForGood)
{
    Select();
    Tick();
    CRect rcCanvas;
    canvas.GetWindowRect(&rcCanvas);
    CRect rc = BarRect();
    // The bar ends 20 pixels inside the canvas: with a canvas 400 wide, its right edge is 380 from
    // the canvas's left, and the tops are level.
    EXPECT_EQ(rcCanvas.right - 20, rc.right);
    EXPECT_EQ(rcCanvas.top, rc.top);

    // drag by (-70, 45) from a point of the bar between its buttons' row and its edge
    const CPoint start(rc.left + 1, rc.top + 1);
    ::SetCursorPos(start.x, start.y);
    g_SelOpsBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(g_SelOpsBar.m_hWnd, ::GetCapture());
    ::SetCursorPos(start.x - 70, start.y + 45);
    // The point in the message stays (1, 1) although the cursor has moved, so the shift of (-70,
    // 45) has to come from the cursor's screen position. That is why the real cursor is moved
    // before each message.
    g_SelOpsBar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 1));
    g_SelOpsBar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(nullptr, ::GetCapture());
    const CRect moved = BarRect();
    EXPECT_EQ(rc.left - 70, moved.left);
    EXPECT_EQ(rc.top + 45, moved.top);

    // the next selection shows it where the user put it
    g_AppContext.m_CompositeDoc.m_SelMask.Free();
    // This tick, with the mask freed, hides the bar. Without it the bar would simply stay visible
    // and the second show would not be exercised.
    Tick();
    Select();
    Tick();
    EXPECT_TRUE(g_SelOpsBar.IsWindowVisible());
    EXPECT_EQ(moved, BarRect());

    // Paints the bar and its child buttons at once, so that the picture captured next is complete.
    g_SelOpsBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    testutil::SaveGallery(testutil::CaptureClient(g_SelOpsBar.m_hWnd, false), "selection-bar");
}

TEST_F(SelOpsBarTest, ADragEndsWhenAnotherWindowTakesTheMouse)
{
    Select();
    Tick();
    const CRect rc = BarRect();
    ::SetCursorPos(rc.left + 1, rc.top + 1);
    g_SelOpsBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    MainWnd().SetCapture();  // a message box, another program
    ::ReleaseCapture();
    ::SetCursorPos(rc.left + 60, rc.top + 60);
    // No button-up was sent and the move still carries MK_LBUTTON, so the lost capture is the only
    // sign that the drag is over. A bar that missed it would jump by 59 pixels each way.
    g_SelOpsBar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(rc, BarRect());
    EXPECT_EQ(0, g_SelOpsBar.m_bDragging);
}

TEST_F(SelOpsBarTest, ButtonsRunTheirCommands)
{
    const DWORD fore = 0xFF2040C0;
    g_AppContext.m_ForeColor = (int)fore;
    const struct {
        int id;
        const char* step;
        bool selectionAfter;
        DWORD backgroundAfter;
    } cases[] = {
        {IDC_SELBAR_SELECT_NONE, "His_selectnone", false, 0xFF808080},
        {IDC_SELBAR_DELETE, "His_delete", true, fore},
        {IDC_SELBAR_DELETE_OUTSIDE, "His_deleteinv", true, 0xFF808080},
    };
    for (const auto& c : cases) {
        // Every case starts from a grey document again, since the delete case recolours the layer
        // that the next case checks.
        frametest::ResetDocument(40, 30, 0xFF808080);
        Select();
        const int steps = (int)frametest::Steps().size();
        g_SelOpsBar.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), (LPARAM)::GetDlgItem(g_SelOpsBar.m_hWnd, c.id));
        const std::vector<std::string> after = frametest::Steps();
        ASSERT_EQ(steps + 1, (int)after.size()) << c.id;
        // Dropping the selection is recorded as type 5 with parameter -1, as it belongs to no
        // layer; both deletes are type 3 on layer 0.
        EXPECT_EQ(frametest::StepText(c.id == IDC_SELBAR_SELECT_NONE ? 5 : 3, c.id == IDC_SELBAR_SELECT_NONE ? -1 : 0,
                                      g_AppContext.GetText(c.step)),
                  after.back())
            << c.id;
        EXPECT_EQ(c.selectionAfter, g_AppContext.m_CompositeDoc.m_SelMask.m_pData != nullptr) << c.id;
        // The first pixel lies inside the selection, which covers everything. Delete therefore
        // turns it into the foreground colour, while delete outside finds no pixel to change and
        // leaves 0xFF808080, yet still adds its step.
        EXPECT_EQ(c.backgroundAfter, g_AppContext.m_CompositeDoc.GetLayer(0)->m_Image.m_pData[0].Value()) << c.id;
    }
}

TEST(AuxDialogTest, IsAHiddenChildAtTheParentsCorner)
{
    ASSERT_TRUE(g_AuxDlg.Create(&MainWnd()));
    EXPECT_EQ(MainWnd().m_hWnd, ::GetParent(g_AuxDlg.m_hWnd));
    EXPECT_TRUE(g_AuxDlg.GetStyle() & WS_CHILD);
    EXPECT_FALSE(g_AuxDlg.IsWindowVisible());
    CRect rc;
    g_AuxDlg.GetWindowRect(&rc);
    // The window rectangle is in screen coordinates; converted to the parent's client area it can
    // be compared with the fixed corner (0, 0, 100, 100).
    MainWnd().ScreenToClient(&rc);
    EXPECT_EQ(CRect(0, 0, 100, 100), rc);
    g_AuxDlg.DestroyWindow();
}

}  // namespace
