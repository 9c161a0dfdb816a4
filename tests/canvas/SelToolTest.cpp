// The selection tools' base and their panels: the keys (temporary add and subtract, Space's
// zoom, the arrow keys' nudge with its step), what leaving a tool does to an empty mask, the
// deferred redraw, the help text, and the mode panels in real windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SelToolFixture.h"
#include "TestApp.h"
#include "canvas/PropMagicSel.h"
#include "canvas/PropPolygonSel.h"
#include "canvas/PropSel.h"
#include "canvas/PropertyBar.h"
#include "canvas/SelToolBase.h"
#include "canvas/ToolBox.h"
#include "res/resource.h"

using namespace seltest;

namespace {

// Adds nothing to CSelToolBase but a help key, an icon and a tip key, so what these tests see is
// the base's own behaviour.
class TestSelTool : public CSelToolBase {
public:
    TestSelTool() : CSelToolBase("helprectsel", IDI_RECT_SEL) { m_szTipKey = "rectseltip"; }
};

// A 3 x 2 block at (5, 4) and one pixel at the right edge.
std::vector<BYTE> BlockAndEdge(int w, int h)
{
    // The lone pixel at (w - 1, 10) is there for the nudges: a step right must drop it, and a
    // shift that wrapped round would show it again in column 0.
    return MaskOf(w, h, [w](int x, int y) { return (x >= 5 && x < 8 && y >= 4 && y < 6) || (x == w - 1 && y == 10); });
}

// One keyboard event for the tables below: down picks OnKeyDown over OnKeyUp, and vk and flags are
// passed on unchanged.
struct Key {
    bool down;
    UINT vk;
    UINT flags;
};

// ---- keys ----

TEST_F(SelToolTest, ShiftAndCtrlSwitchToAddAndSubtractUntilAnyKeyIsReleased)
{
    const std::vector<BYTE> sel = BlockAndEdge(W, H);
    const struct Case {
        const char* name;
        bool withSelection;
        bool dragging;
        bool newAllowed;
        std::vector<Key> keys;
        // 0 is new, 1 add and 2 subtract, the same numbers the panel's buttons set.
        int wantMode;
    } cases[] = {
        {"Shift without a selection: nothing to add to", false, false, true, {{true, VK_SHIFT, 0}}, 0},
        {"Shift with a selection: add", true, false, true, {{true, VK_SHIFT, 0}}, 1},
        {"Ctrl with a selection: subtract", true, false, true, {{true, VK_CONTROL, 0}}, 2},
        {"both held: Shift wins", true, false, true, {{true, VK_CONTROL, 0}, {true, VK_SHIFT, 0}}, 1},
        {"Shift released: new again", true, false, true, {{true, VK_SHIFT, 0}, {false, VK_SHIFT, 0}}, 0},
        {"any release ends it", true, false, true, {{true, VK_SHIFT, 0}, {false, 'A', 0}}, 0},
        {"Ctrl pressed and released, then an arrow: no subtract", true, false, true,
         {{true, VK_CONTROL, 0}, {false, VK_CONTROL, 0}, {true, VK_RIGHT, 0}}, 0},
        {"during a drag the mode stays", true, true, true, {{true, VK_SHIFT, 0}}, 0},
        {"a panel without new goes back to subtract", true, false, false, {{true, VK_SHIFT, 0}, {false, VK_SHIFT, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is shared by all the cases, so each one sets its selection afresh; the
        // empty vector frees the mask instead of making a zero one.
        SetSelection(c.withSelection ? sel : std::vector<BYTE>());
        TestSelTool tool;
        // Set before the tool is activated and any key arrives. With FALSE the panel refuses mode
        // 0, which is why the last case ends in 2 where the same keys otherwise end in 0.
        tool.m_PropSel.m_bNewAllowed = c.newAllowed;
        view.SetTool(&tool);
        tool.Activate();
        // Set by hand rather than through mouse events, so the case depends on the key handling
        // alone.
        tool.m_bDragging = c.dragging;
        for (const Key& k : c.keys)
            k.down ? tool.OnKeyDown(k.vk, k.flags) : tool.OnKeyUp(k.vk, k.flags);
        EXPECT_EQ(c.wantMode, tool.GetMode());
        // The view outlives the tool, which is a local of this loop body, so it must let go of it
        // first.
        view.SetTool(nullptr);
    }
}

TEST_F(SelToolTest, AnArrowKeyNudgesTheMaskByOnePixelAndLeavingTheToolRecordsIt)
{
    const std::vector<BYTE> before = BlockAndEdge(W, H);
    const struct Case {
        UINT vk;
        // How far the mask's content moves, in image pixels; y grows downwards, so VK_UP is -1.
        int dx, dy;
    } cases[] = {{VK_LEFT, -1, 0}, {VK_UP, 0, -1}, {VK_RIGHT, 1, 0}, {VK_DOWN, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        SetSelection(before);
        // Gives the unmoved mask a step of its own, so that undoing the nudge has a state to
        // return to. The returned number grows from case to case, hence only the check for more
        // than 0.
        ASSERT_GT(History().AddStep(&Doc(), HIS_MASK_PIXELS, -1, "select"), 0);
        const int steps = History().GetStepCount();
        TestSelTool tool;
        view.SetTool(&tool);
        ASSERT_TRUE(tool.Activate());
        tool.OnKeyDown(c.vk, 0);
        // Each wanted pixel is looked up at the place it came from. For VK_RIGHT the block's
        // columns 5 to 7 become 6 to 8, column 0 would read sx = -1 and so stays 0, and the pixel
        // at column 39 is read by no one and disappears.
        const std::vector<BYTE> want = MaskOf(W, H, [&](int x, int y) {
            const int sx = x - c.dx, sy = y - c.dy;
            return sx >= 0 && sy >= 0 && sx < W && sy < H && before[(size_t)sy * W + sx];
        });
        EXPECT_EQ(Picture(want, W), Picture(Selection(), W)) << "what enters at the opposite edge is 0";
        EXPECT_EQ(steps, History().GetStepCount()) << "recorded when the tool is left";
        ASSERT_TRUE(tool.Deactivate());
        ASSERT_EQ(steps + 1, History().GetStepCount());
        EXPECT_EQ(std::string(g_AppContext.GetText("movesel")), LastStepName());
        // Undo and redo run after the tool has been left, so the recorded step alone must bring
        // back both masks.
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(Picture(before, W), Picture(Selection(), W));
        ASSERT_TRUE(History().Redo());
        EXPECT_EQ(Picture(want, W), Picture(Selection(), W));
        view.SetTool(nullptr);
    }
}

TEST_F(SelToolTest, ANudgeThatPushesTheWholeSelectionOffTheCanvasIsStillAStep)
{
    // Six pixels in the last column, rows 3 to 8: a single step to the right pushes every one of
    // them out.
    const std::vector<BYTE> before = MaskOf(W, H, [](int x, int y) { return x == W - 1 && y >= 3 && y < 9; });
    SetSelection(before);
    // Step 1 is the fixture's "open", so the selection is step 2 and the nudge has to become step
    // 3.
    ASSERT_EQ(2, History().AddStep(&Doc(), HIS_MASK_PIXELS, -1, "select"));
    TestSelTool tool;
    view.SetTool(&tool);
    tool.Activate();
    tool.OnKeyDown(VK_RIGHT, 0);
    tool.OnKeyUp(VK_RIGHT, 0);
    ASSERT_TRUE(tool.Deactivate());
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData) << "an all-zero mask becomes none";
    ASSERT_EQ(3, History().GetStepCount()) << "the nudge that emptied it keeps its step";
    EXPECT_EQ(std::string(g_AppContext.GetText("movesel")), LastStepName());
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Picture(before, W), Picture(Selection(), W)) << "undo gives the edge column back";
}

// The counterpart of the test above: the mask is just as empty on leaving, but no nudge emptied
// it, so the history must not grow.
TEST_F(SelToolTest, LeavingTheToolWithAnAllZeroMaskLeavesNoSelectionAndNoStep)
{
    // A full-sized vector of zeros, not an empty one: SetSelection then allocates a mask, and
    // m_pData is not null when the tool is activated.
    SetSelection(std::vector<BYTE>((size_t)W * H, 0));
    TestSelTool tool;
    view.SetTool(&tool);
    tool.Activate();
    ASSERT_TRUE(tool.Deactivate());
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
    EXPECT_EQ(1, History().GetStepCount());
}

TEST_F(SelToolTest, TheNudgedMaskIsRedrawnOnTheFifthTickOnly)
{
    SetSelection(BlockAndEdge(W, H));
    TestSelTool tool;
    view.SetTool(&tool);
    tool.Activate();
    // The tick counter is static and outlives the tools, so a count left by another test would
    // move the redraw to a different tick.
    CSelToolBase::s_nTicks = 0;
    // The document's change count stands for the merges; only its growth matters, since the set-up
    // may already have raised it.
    const int count0 = Doc().m_nChangeCount;
    tool.OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(count0, Doc().m_nChangeCount) << "the nudge itself does not merge";
    // Ticks 1 to 4 must leave the count alone and tick 5 raises it by one. Ticks 6 to 10 show that
    // it stays there: one nudge costs one redraw, not one every five ticks.
    for (int tick = 1; tick <= 10; ++tick) {
        tool.OnTimer();
        EXPECT_EQ(count0 + (tick >= 5 ? 1 : 0), Doc().m_nChangeCount) << "tick " << tick;
    }
    EXPECT_FALSE(tool.m_bDirty);
}

TEST_F(SelToolTest, SpaceZoomsToFourAroundThePointerAndBackOnRelease)
{
    const struct Case {
        const char* name;
        double zoom;
        // Client coordinates. At zoom 1 they are one more than the image's: {21, 16} is image
        // point (20, 15), {1, 16} lies in column 0, and {60, 16} would be column 59 of a picture
        // 40 wide.
        POINT pointer;
        bool zooms;
    } cases[] = {
        {"zoom 1", 1.0, {21, 16}, true},
        {"zoom 2 still zooms", 2.0, {33, 21}, true},
        {"zoom 3: already close enough", 3.0, {21, 16}, false},
        {"pointer on the picture's first column", 1.0, {1, 16}, false},
        {"pointer beyond the picture", 1.0, {60, 16}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One view serves all the cases, so zoom, origin and the record of zoom changes start
        // anew; otherwise the count of 1 below would include earlier cases.
        view.zoom = c.zoom;
        view.origin = POINT{0, 0};
        view.zoomsSet.clear();
        TestSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        // Key events carry no position, so the pointer is given to the tool by a move before Space
        // goes down.
        tool.OnMouseMove(0, c.pointer.x, c.pointer.y);
        // The image point under the pointer before zooming; it has to stay under the pointer after
        // zooming in and again after zooming back.
        const POINT q = view.ClientToImage(c.pointer.x, c.pointer.y);
        tool.OnKeyDown(VK_SPACE, 0);
        // the key repeats while held
        tool.OnKeyDown(VK_SPACE, 0x4000);
        // When Space did not zoom, its release has nothing to restore and must not touch the view
        // either.
        if (!c.zooms) {
            EXPECT_TRUE(view.zoomsSet.empty());
            tool.OnKeyUp(VK_SPACE, 0);
            EXPECT_TRUE(view.zoomsSet.empty());
            EXPECT_EQ(c.zoom, view.zoom);
            view.SetTool(nullptr);
            continue;
        }
        EXPECT_EQ(4.0, view.zoom);
        EXPECT_EQ(1u, view.zoomsSet.size()) << "a repeated key does not zoom again";
        POINT under = view.ClientToImage(c.pointer.x, c.pointer.y);
        EXPECT_EQ(q.x, under.x);
        EXPECT_EQ(q.y, under.y);
        // The release returns to the zoom the case began with, 1 or 2, not to a fixed one. The
        // flag is static, so if it stayed set the next tool would start with it.
        tool.OnKeyUp(VK_SPACE, 0);
        EXPECT_EQ(c.zoom, view.zoom);
        under = view.ClientToImage(c.pointer.x, c.pointer.y);
        EXPECT_EQ(q.x, under.x);
        EXPECT_EQ(q.y, under.y);
        EXPECT_FALSE(CSelToolBase::s_bSpaceZoomed);
        view.SetTool(nullptr);
    }
    view.zoom = 1.0;
    view.origin = POINT{0, 0};
}

TEST_F(SelToolTest, TheHelpTextEndsWithTheKeysHint)
{
    TestSelTool tool;
    const std::string want = std::string(g_AppContext.GetText("helprectsel")) + "\n\n" +
                             std::string(g_AppContext.GetText("normalseltip"));
    EXPECT_EQ(want, tool.GetHelpText());
    // Guards the comparison above, which would also hold if both texts were empty: the string
    // would then be just the two line breaks.
    EXPECT_GT(want.size(), 60u);
}

// ---- the panels ----

struct PanelWindow {
    // Gives a panel a real child window for the length of a test. The panel is declared before
    // this object, so the window is destroyed while the panel still exists.
    explicit PanelWindow(CPanelView& panel) : m_panel(panel)
    {
        ok = panel.Create("", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 80}, &MainWnd(), 20480) != FALSE;
        if (ok)
            panel.UpdateWindow();
    }
    ~PanelWindow()
    {
        // The handle is null when creation failed, and then there is nothing to destroy.
        if (m_panel.m_hWnd)
            m_panel.DestroyWindow();
    }
    CPanelView& m_panel;
    // Left for the test to assert on, because gtest's ASSERT_ macros cannot be used in a
    // constructor.
    bool ok;
};

TEST(SelPanels, TheModeButtonsSetTheModeAndShowItPressed)
{
    CPropSel panel;
    PanelWindow wnd(panel);
    ASSERT_TRUE(wnd.ok);
    ASSERT_NE(nullptr, panel.m_btnNew.m_hWnd) << "the template's buttons are bound";
    // PanelWindow has already called UpdateWindow, so the first paint is over without a message
    // loop running.
    EXPECT_NE(nullptr, panel.m_btnAdd.m_hIconActive) << "icons set at the first paint";
    const struct {
        // New comes last: the panel is in mode 2 by then, so its click has to change something to
        // pass.
        UINT id;
        int mode;
    } clicks[] = {{IDC_SEL_ADD, 1}, {IDC_SEL_SUBTRACT, 2}, {IDC_SEL_NEW, 0}};
    for (const auto& c : clicks) {
        // The message a button sends its parent when clicked: the id in the low word, BN_CLICKED
        // in the high word and the button's handle as LPARAM. No mouse input is needed.
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), (LPARAM)panel.GetDlgItem(c.id)->m_hWnd);
        EXPECT_EQ(c.mode, panel.GetMode());
        EXPECT_EQ(c.mode == 0, panel.m_btnNew.m_bPressed != 0);
        EXPECT_EQ(c.mode == 1, panel.m_btnAdd.m_bPressed != 0);
        EXPECT_EQ(c.mode == 2, panel.m_btnSubtract.m_bPressed != 0);
    }
}

TEST(SelPanels, APanelWithoutNewStartsOnSubtractWithNewGreyed)
{
    CPropSel panel;
    // Must come before the window is created, as the starting mode and the greyed button are
    // checked straight after that.
    panel.m_bNewAllowed = FALSE;
    PanelWindow wnd(panel);
    ASSERT_TRUE(wnd.ok);
    EXPECT_EQ(2, panel.GetMode());
    EXPECT_FALSE(panel.m_btnNew.IsWindowEnabled());
    panel.SetMode(0);
    EXPECT_EQ(2, panel.GetMode());
    EXPECT_TRUE(panel.m_btnSubtract.m_bPressed);
}

TEST(SelPanels, TheWandsToleranceFollowsItsEditOfTwoDigits)
{
    CPropMagicSel panel;
    // The default is there before any window is; creating the panel then carries it into the edit.
    EXPECT_EQ(CString("10"), panel.m_szTolerance);
    PanelWindow wnd(panel);
    ASSERT_TRUE(wnd.ok);
    CWnd* edit = panel.GetDlgItem(CPropMagicSel::IDC_TOLERANCE);
    ASSERT_NE(nullptr, edit);
    char text[16] = {};
    edit->GetWindowText(text, sizeof text);
    EXPECT_STREQ("10", text);
    // The limit holds for typing only; SetWindowText is not bound by it.
    EXPECT_EQ(2u, (UINT)edit->SendMessage(EM_GETLIMITTEXT));
    // Changing the text makes the edit notify its parent, and the member must follow from that
    // alone, with no call to the panel in between.
    edit->SetWindowText("37");
    EXPECT_EQ(CString("37"), panel.m_szTolerance);
    EXPECT_EQ(0, panel.GetMode()) << "the modes work as on the plain panel";
}

TEST(SelPanels, ThePolygonPanelsButtonsWaitForAPolygon)
{
    CPropPolygonSel panel;
    PanelWindow wnd(panel);
    ASSERT_TRUE(wnd.ok);
    ASSERT_NE(nullptr, panel.m_btnSnakeIn.m_hWnd);
    EXPECT_FALSE(panel.m_btnSnakeIn.IsWindowEnabled());
    EXPECT_FALSE(panel.m_btnSnakeOut.IsWindowEnabled());
    // A closed outline: the last point repeats the first.
    const std::vector<POINT> polygon = {{2, 2}, {20, 2}, {20, 20}, {2, 2}};
    TestSelTool tool;
    panel.SetTool(&tool, &polygon);
    EXPECT_TRUE(panel.m_btnSnakeIn.IsWindowEnabled());
    EXPECT_TRUE(panel.m_btnSnakeOut.IsWindowEnabled());
}

// ---- in the tool box ----

TEST(SelToolsInToolBox, LassoRectangleAndEllipseFollowEachOtherInEditModeEachWithItsOwnPanel)
{
    // A plain TEST, so the fixture's SetUp does not run and the texts and colours that the windows
    // need are loaded here.
    g_AppContext.InitWorkDir();
    if (g_AppContext.FindText("His_open") < 0)
        g_AppContext.LoadDefaultTexts();
    g_AppContext.m_Skin.LoadColors();
    CPropertyBar bar;
    testutil::FakeToolPlatform platform;
    testutil::FakeToolView view;
    CToolBox box;
    // The bar and the view are declared before the box and so are destroyed after it.
    box.SetPropertyBar(&bar);
    box.SetView(&view);
    ASSERT_TRUE(box.CreateEx(0, nullptr, "", WS_POPUP, 20, 20, 70, 420, nullptr, nullptr));
    const std::vector<CToolBase*>& edit = box.GetList(CToolBox::LIST_EDIT);
    const auto at = std::find(edit.begin(), edit.end(), static_cast<CToolBase*>(&box.m_FreeSelTool));
    ASSERT_TRUE(at != edit.end());
    // Makes sure two more entries follow the lasso before at[1] and at[2] are read.
    ASSERT_LE(at + 3, edit.end());
    EXPECT_EQ(static_cast<CToolBase*>(&box.m_RectSelTool), at[1]);
    EXPECT_EQ(static_cast<CToolBase*>(&box.m_RoundSelTool), at[2]);
    const struct {
        CSelToolBase* tool;
        const char* tip;
        int icon;
    } tools[] = {{&box.m_FreeSelTool, "freeseltip", IDI_FREE_SEL},
                 {&box.m_RectSelTool, "rectseltip", IDI_RECT_SEL},
                 {&box.m_RoundSelTool, "roundseltip", IDI_ROUND_SEL}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tip);
        EXPECT_STREQ(t.tip, t.tool->m_szTipKey);
        EXPECT_EQ(t.icon, t.tool->m_nIconId);
        EXPECT_EQ(static_cast<CPanelView*>(&t.tool->m_PropSel), t.tool->m_pPanel);
        // Counting, rather than finding, also catches a panel that was added twice.
        EXPECT_EQ(1, std::count(bar.m_Panels.begin(), bar.m_Panels.end(), t.tool->m_pPanel))
            << "its own panel in the property bar";
        for (const std::vector<CToolBase*>* other :
             {&box.GetList(CToolBox::LIST_COLOR_SCREEN), &box.GetList(CToolBox::LIST_CONTOURS)})
            EXPECT_EQ(0, std::count(other->begin(), other->end(), static_cast<CToolBase*>(t.tool)))
                << "edit mode only";
        // Choosing a tool in the box must also make it the one that receives the view's events.
        box.SelectTool(t.tool);
        EXPECT_EQ(static_cast<IToolEvents*>(t.tool), view.tool);
    }
    box.SelectTool(nullptr);
    box.DestroyWindow();
}

}  // namespace
