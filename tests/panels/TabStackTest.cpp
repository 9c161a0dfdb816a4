// The side-panel stack: the panes it takes, where captions and open panes go, how it fits a
// short column (closing panes, then lowering heights, never below a floor), saving and putting
// back the arrangement, and a click on a caption's title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PanelTestUtil.h"
#include "canvas/PanelView.h"
#include "panels/TabStack.h"
#include "res/resource.h"

namespace {

// A pane on the empty auxiliary template that asks for the size it is given and paints itself
// in one colour, so that a picture shows where it went.
class CFakePane : public CPanelView {
public:
    CFakePane() : CPanelView(IDD_AUX_DIALOG) {}
    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override
    {
        pMaximum->cx = 250;
        pMaximum->cy = 400;
        *pPreferred = m_Preferred;
    }
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, m_Colour);
    }
    SIZE m_Preferred = {160, 200};
    COLORREF m_Colour = RGB(250, 250, 250);
};

// The stack with its entries open to the test, to set up an arrangement directly.
class CTestStack : public CTabStack {
public:
    TabStackEntry& Entry(int i) { return m_Entries[i]; }
    BOOL IsCreated() const { return m_bCreated; }
};

struct PaneSize {
    const char* title;
    int width;
    int height;
};

// The editor's panes, in the order the workspace adds them, with their preferred sizes.
const std::vector<PaneSize> kEditorPanes = {
    {"图层", 200, 198},    {"选区", 160, 201},     {"历史", 160, 200},
    {"帮助和提示", 160, 199}, {"算法设置", 160, 180}, {"算法设置", 200, 220},
};
enum { LAYER, MASK, HISTORY, WIZARD, BLUE, INOUT };

const int kColumnWidth = 220;

// Panes and their stack, the panes first so that they outlive the stack's window.
struct Column {
    CFakePane panes[CTabStack::MAX_PANES + 1];
    CTestStack stack;

    // Adds the panes and makes the stack a visible child of host, cx x cy.
    bool Make(CWnd* host, const std::vector<PaneSize>& panesWanted, int cx, int cy)
    {
        static const COLORREF colours[] = {RGB(214, 90, 80), RGB(90, 90, 214), RGB(80, 170, 110),
                                           RGB(230, 190, 70), RGB(150, 90, 190), RGB(60, 170, 190)};
        for (size_t i = 0; i < panesWanted.size(); ++i) {
            panes[i].m_Preferred = {panesWanted[i].width, panesWanted[i].height};
            panes[i].m_Colour = colours[i % 6];
            stack.AddPane(&panes[i], panesWanted[i].title);
        }
        return stack.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), host, 20481) != FALSE;
    }

    // One letter per entry: O open, C closed, and in lower case the same for an entry that
    // is not shown.
    void SetState(const char* state)
    {
        for (int i = 0; state[i]; ++i) {
            stack.Entry(i).expanded = (state[i] == 'O' || state[i] == 'o') ? 1 : 0;
            stack.Entry(i).shown = (state[i] == 'O' || state[i] == 'C') ? 1 : 0;
        }
    }
    std::string State()
    {
        std::string s;
        for (int i = 0; i < stack.GetPaneCount(); ++i) {
            const TabStackEntry& e = stack.GetEntry(i);
            s += e.shown ? (e.expanded ? 'O' : 'C') : (e.expanded ? 'o' : 'c');
        }
        return s;
    }
    std::vector<int> Heights()
    {
        std::vector<int> h;
        for (int i = 0; i < stack.GetPaneCount(); ++i)
            h.push_back(stack.GetEntry(i).height);
        return h;
    }
    void Resize(int cx, int cy)
    {
        stack.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
};

// Where a child window lies in the stack's client area.
CRect RectIn(const CWnd& parent, const CWnd& child)
{
    CRect rc;
    ::GetWindowRect(child.m_hWnd, &rc);
    ::MapWindowPoints(nullptr, parent.m_hWnd, (LPPOINT)&rc, 2);
    return rc;
}

bool Visible(const CWnd& w)
{
    return (::GetWindowLongPtrA(w.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string RectText(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class TabStackTest : public ::testing::Test {
protected:
    // A top-level window tall enough for a whole column.
    CWnd host;
    char savedWorkDir[sizeof(g_AppContext.m_szWorkDir)];

    void SetUp() override
    {
        paneltest::EnsureSkin();
        // the captions read their tile from the skin folder beside the program, as in the editor
        memcpy(savedWorkDir, g_AppContext.m_szWorkDir, sizeof savedWorkDir);
        char exe[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, exe, sizeof exe);
        std::string dir(exe);
        dir.resize(dir.find_last_of('\\') + 1);
        ASSERT_LT(dir.size(), sizeof g_AppContext.m_szWorkDir);
        strcpy(g_AppContext.m_szWorkDir, dir.c_str());
        ::SetCursorPos(1200, 1000);  // the real mouse stays out of the way
        ASSERT_TRUE(host.CreateEx(0, nullptr, "stack host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 760, nullptr, 0));
    }
    void TearDown() override
    {
        if (::GetCapture())
            ::ReleaseCapture();
        host.DestroyWindow();
        PumpPending();
        memcpy(g_AppContext.m_szWorkDir, savedWorkDir, sizeof savedWorkDir);
    }
};

// Panes are taken up to the sixteenth, closed, at their preferred height, and shown unless
// they are the selection's pane; a title is cut to 31 bytes, never inside a GBK character.
TEST_F(TabStackTest, AddPaneKeepsSixteenPanesAndCutsTitlesWhole)
{
    const std::string a30(30, 'a'), a29(29, 'a');
    std::string gbk16, gbk15, low16, low15;
    for (int i = 0; i < 16; ++i) {
        gbk16 += "中";
        low16 += "\x81\x40";  // a lead byte below 0xA1 and a trail byte that looks like '@'
        if (i < 15) {
            gbk15 += "中";
            low15 += "\x81\x40";
        }
    }
    struct Case {
        std::string title;
        std::string kept;
        int shown;
    } cases[] = {
        {std::string(40, 'a'), std::string(31, 'a'), 1},
        {a30 + "中", a30, 1},
        {"a" + gbk15, "a" + gbk15, 1},
        {gbk16, gbk15, 1},
        {a29 + "中b", a29 + "中", 1},
        {low16, low15, 1},
        {"选区", "选区", 0},
        {"SELECTION", "SELECTION", 0},
        {"Selections", "Selections", 1},
        {"", "", 1},
        {"图层", "图层", 1},
        {"历史", "历史", 1},
        {"帮助和提示", "帮助和提示", 1},
        {"算法设置", "算法设置", 1},
        {"算法设置", "算法设置", 1},
        {"sixteenth", "sixteenth", 1},
        {"seventeenth", "", 0},
    };
    static_assert(sizeof cases / sizeof cases[0] == CTabStack::MAX_PANES + 1, "one pane too many");

    Column col;
    for (int i = 0; i <= CTabStack::MAX_PANES; ++i) {
        col.panes[i].m_Preferred = {100 + i, 30 + i};
        col.stack.AddPane(&col.panes[i], cases[i].title.c_str());
    }
    // the widest pane is a hidden one: the column is never narrower than any pane
    col.panes[6].m_Preferred.cx = 240;
    ASSERT_EQ(CTabStack::MAX_PANES, col.stack.GetPaneCount());
    EXPECT_EQ(240, col.stack.GetMaxPaneWidth());
    for (int i = 0; i < CTabStack::MAX_PANES; ++i) {
        const TabStackEntry& e = col.stack.GetEntry(i);
        EXPECT_EQ(cases[i].kept, e.title) << i;
        EXPECT_EQ(cases[i].shown, e.shown) << i;
        EXPECT_EQ(0, e.expanded) << i;
        EXPECT_EQ(30 + i, e.height) << i;
        EXPECT_EQ(&col.panes[i], e.pane) << i;
    }

    // Every pane and caption is made hidden, numbered by its entry, the caption titled.
    ASSERT_TRUE(col.stack.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 700), &host, 20481));
    EXPECT_TRUE(col.stack.IsCreated());
    EXPECT_NE(nullptr, col.stack.GetCaptionFont()->m_hObject);
    for (int i = 0; i < CTabStack::MAX_PANES; ++i) {
        CTabCaption* caption = col.stack.GetCaption(i);
        ASSERT_NE(nullptr, col.panes[i].m_hWnd) << i;
        EXPECT_EQ(CTabStack::PANE_FIRST_ID + i, ::GetDlgCtrlID(col.panes[i].m_hWnd)) << i;
        EXPECT_EQ(CTabStack::CAPTION_FIRST_ID + i, ::GetDlgCtrlID(caption->m_hWnd)) << i;
        EXPECT_EQ(col.stack.m_hWnd, ::GetParent(col.panes[i].m_hWnd)) << i;
        EXPECT_FALSE(Visible(col.panes[i])) << i;
        char text[64] = "";
        ::GetWindowTextA(caption->m_hWnd, text, sizeof text);
        EXPECT_EQ(cases[i].kept, text) << i;
        // the creation's own fit shows the captions of the shown entries, closed
        EXPECT_EQ(cases[i].shown != 0, Visible(*caption)) << i;
        EXPECT_EQ(cases[i].shown ? i : -1, col.stack.FindCaption(caption)) << i;
    }
    EXPECT_EQ(nullptr, col.panes[CTabStack::MAX_PANES].m_hWnd);
}

// The fit, from an arrangement set up directly and then a toggle (the toggled pane is kept)
// or a fit that keeps none. The editor's panes: layer 198, selection 201 (never shown),
// history 200, tips 199, single-colour 180, inside/outside 220; each entry counts a 20-pixel
// caption and each open pane 4 pixels more than its height.
TEST_F(TabStackTest, FitClosesTheSmallestOtherOpenPaneThenLowersHeights)
{
    const int kFit = -1;
    const std::vector<PaneSize> kEqual = {{"A", 160, 150}, {"B", 160, 150}, {"C", 160, 150}};
    const std::vector<PaneSize> kWithSelection = {{"A", 160, 100}, {"选区", 160, 100}, {"B", 160, 100}};
    const std::vector<PaneSize> kSmall = {{"A", 160, 60}, {"B", 160, 40}, {"C", 160, 30}};
    const std::vector<PaneSize> kTiny = {{"A", 160, 12}, {"B", 160, 100}};
    struct Case {
        const char* what;
        std::vector<PaneSize> panes;
        const char* before;
        int height;  // the column's
        int toggle;  // the entry toggled, or kFit
        const char* after;
        std::vector<int> heights;
    } cases[] = {
        {"a column taller than the stack changes nothing", kEditorPanes, "OcOOcc", 671, kFit, "OcOOcc",
         {198, 201, 200, 199, 180, 220}},
        {"a column just as tall as the stack is fitted", kEditorPanes, "OcOOcc", 670, kFit, "CcOOcc",
         {198, 201, 200, 199, 180, 220}},
        {"opening a pane closes the smallest other open one", kEditorPanes, "CcOOcc", 500, LAYER, "OcOCcc",
         {198, 201, 200, 199, 180, 220}},
        {"the pane just opened stays open though it is the smallest", kEditorPanes, "CcOOcc", 300, LAYER,
         "OcCCcc", {198, 201, 200, 199, 180, 220}},
        {"on a tie the first goes; the rest lose overflow / open + 1", kEqual, "OOC", 360, 2, "COO",
         {150, 145, 145}},
        {"hidden open panes are never closed but lose height too", kEditorPanes, "CcCCoc", 150, LAYER, "OcCCoc",
         {141, 201, 200, 199, 123, 220}},
        {"an overflow below the open count leaves the heights", kEditorPanes, "OcOCcc", 668, WIZARD, "OcOOcc",
         {198, 201, 200, 199, 180, 220}},
        {"an overflow of the open count takes 2 pixels from each", kEditorPanes, "OcOCcc", 667, WIZARD,
         "OcOOcc", {196, 201, 198, 197, 180, 220}},
        {"the never-shown selection entry still counts its caption", kWithSelection, "OcC", 150, 2, "CcO",
         {100, 100, 100}},
        {"a lone open pane in a very short column keeps a floor", kEditorPanes, "CcCCcc", 30, LAYER, "OcCCcc",
         {CTabStack::MIN_PANE_HEIGHT, 201, 200, 199, 180, 220}},
        {"each open pane stops at the floor on its own", kSmall, "Coo", 30, 0, "Ooo",
         {41, 21, CTabStack::MIN_PANE_HEIGHT}},
        {"a pane already below the floor is not raised", kTiny, "CC", 30, 0, "OC", {12, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Column col;
        ASSERT_TRUE(col.Make(&host, c.panes, kColumnWidth, c.height));
        col.SetState(c.before);
        if (c.toggle == kFit)
            col.stack.FitPanes(-1);
        else
            col.stack.TogglePane(c.toggle);
        EXPECT_EQ(c.after, col.State());
        EXPECT_EQ(c.heights, col.Heights());
        // fitting the same column again takes no height below the floor
        col.stack.FitPanes(-1);
        for (size_t i = 0; i < c.panes.size(); ++i)
            EXPECT_GE(col.stack.GetEntry((int)i).height, std::min<int>(c.panes[i].height, CTabStack::MIN_PANE_HEIGHT))
                << i;
    }
}

// Captions follow one another down the column; an open pane starts 1 pixel below its caption
// and the next caption 3 pixels below the pane; entries not shown take no room.
TEST_F(TabStackTest, CaptionsAndOpenPanesArePlacedDownTheColumn)
{
    Column col;
    ASSERT_TRUE(col.Make(&host, kEditorPanes, kColumnWidth, 700));
    col.SetState("OcCOoC");
    col.stack.RepositionPanes();

    struct Place {
        int entry;
        bool captionShown;
        CRect caption;
        bool paneShown;
        CRect pane;
    } places[] = {
        {LAYER, true, CRect(1, 1, 219, 21), true, CRect(1, 22, 219, 220)},
        {MASK, false, CRect(), false, CRect()},
        {HISTORY, true, CRect(1, 223, 219, 243), false, CRect()},
        {WIZARD, true, CRect(1, 243, 219, 263), true, CRect(1, 264, 219, 463)},
        {BLUE, false, CRect(), false, CRect()},
        {INOUT, true, CRect(1, 466, 219, 486), false, CRect()},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.entry);
        CTabCaption& caption = *col.stack.GetCaption(p.entry);
        EXPECT_EQ(p.captionShown, Visible(caption));
        EXPECT_EQ(p.paneShown, Visible(col.panes[p.entry]));
        if (p.captionShown) {
            EXPECT_EQ(RectText(p.caption), RectText(RectIn(col.stack, caption)));
            EXPECT_EQ(RectText(p.caption), RectText(col.stack.GetCaptionRect(p.entry)));
        }
        if (p.paneShown) {
            EXPECT_EQ(RectText(p.pane), RectText(RectIn(col.stack, col.panes[p.entry])));
        }
    }
    // the whole stack's height, below the last caption
    EXPECT_EQ(486, col.stack.GetCaptionRect(col.stack.GetPaneCount()).top);

    // Hiding an open pane takes its caption away at once and the pane at the stack's paint.
    col.stack.ShowPane(&col.panes[WIZARD], FALSE);
    EXPECT_FALSE(Visible(*col.stack.GetCaption(WIZARD)));
    EXPECT_FALSE(Visible(col.panes[WIZARD]));
    EXPECT_EQ(RectText(CRect(1, 243, 219, 263)), RectText(RectIn(col.stack, *col.stack.GetCaption(INOUT))));

    // A hidden stack (the workspace's panel put away) still hides what must not come back.
    col.stack.ShowWindow(SW_HIDE);
    col.stack.ShowPane(&col.panes[HISTORY], FALSE);
    col.stack.ShowWindow(SW_SHOW);
    col.stack.UpdateWindow();
    EXPECT_FALSE(::IsWindowVisible(col.stack.GetCaption(HISTORY)->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(col.stack.GetCaption(LAYER)->m_hWnd));
}

// Heights lowered by a fit stay low when the column grows again; the arrangement saved before
// cut-out mode comes back whole.
TEST_F(TabStackTest, LoweredHeightsStayLowUntilTheSavedArrangementIsRestored)
{
    Column col;
    ASSERT_TRUE(col.Make(&host, kEditorPanes, kColumnWidth, 700));
    col.stack.ShowPane(&col.panes[BLUE], FALSE);
    col.stack.ShowPane(&col.panes[INOUT], FALSE);
    col.stack.TogglePaneOf(&col.panes[WIZARD]);
    col.stack.TogglePaneOf(&col.panes[LAYER]);
    col.stack.TogglePaneOf(&col.panes[HISTORY]);
    ASSERT_EQ("OcOOcc", col.State());
    col.stack.SavePaneStates();

    col.Resize(kColumnWidth, 300);  // every open pane closes
    EXPECT_EQ("CcCCcc", col.State());
    col.Resize(kColumnWidth, 200);
    col.stack.TogglePane(LAYER);  // kept open, 64 pixels lower
    EXPECT_EQ("OcCCcc", col.State());
    EXPECT_EQ(134, col.stack.GetEntry(LAYER).height);

    col.Resize(kColumnWidth, 700);
    EXPECT_EQ("OcCCcc", col.State());
    EXPECT_EQ(134, col.stack.GetEntry(LAYER).height);
    EXPECT_EQ(RectText(CRect(1, 22, 219, 156)), RectText(RectIn(col.stack, col.panes[LAYER])));

    col.stack.RestorePaneStates();
    EXPECT_EQ("OcOOcc", col.State());
    EXPECT_EQ((std::vector<int>{198, 201, 200, 199, 180, 220}), col.Heights());
    EXPECT_EQ(RectText(CRect(1, 22, 219, 220)), RectText(RectIn(col.stack, col.panes[LAYER])));
    EXPECT_TRUE(Visible(col.panes[HISTORY]));
    EXPECT_TRUE(Visible(col.panes[WIZARD]));
}

// A resize fits and places the panes only when the column is at least as wide as the widest
// pane and has some height.
TEST_F(TabStackTest, ResizeFitsOnlyAWideEnoughColumnWithHeight)
{
    struct Case {
        int cx, cy;
        bool fitted;
    } cases[] = {{199, 400, false}, {kColumnWidth, 0, false}, {200, 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
        Column col;
        ASSERT_TRUE(col.Make(&host, kEditorPanes, kColumnWidth, 700));
        col.SetState("OcOOcc");
        col.stack.RepositionPanes();
        const CRect wizardCaption = RectIn(col.stack, *col.stack.GetCaption(WIZARD));
        col.Resize(c.cx, c.cy);
        EXPECT_EQ(c.fitted ? "CcOCcc" : "OcOOcc", col.State());
        EXPECT_EQ(RectText(c.fitted ? CRect(1, 245, c.cx - 1, 265) : wizardCaption),
                  RectText(RectIn(col.stack, *col.stack.GetCaption(WIZARD))));
    }
}

// The tip pane opens itself through ExpandPane, which leaves an entry that is not shown alone;
// the main frame's first tick toggles panes whether shown or not.
TEST_F(TabStackTest, ExpandPaneSkipsHiddenEntriesAndTogglePaneOfDoesNot)
{
    Column col;
    ASSERT_TRUE(col.Make(&host, kEditorPanes, kColumnWidth, 700));
    struct Step {
        const char* what;
        int pane;
        int expand;  // -1: TogglePaneOf
        const char* after;
    } steps[] = {
        {"a hidden entry is not opened", MASK, 1, "CcCCCC"},
        {"a hidden entry is toggled", MASK, -1, "CoCCCC"},
        {"a hidden entry is not closed", MASK, 0, "CoCCCC"},
        {"a shown entry opens", WIZARD, 1, "CoCOCC"},
        {"an open entry stays open", WIZARD, 1, "CoCOCC"},
        {"and closes", WIZARD, 0, "CoCCCC"},
        {"toggled open", HISTORY, -1, "CoOCCC"},
        {"toggled closed", HISTORY, -1, "CoCCCC"},
    };
    for (const Step& s : steps) {
        if (s.expand < 0)
            col.stack.TogglePaneOf(&col.panes[s.pane]);
        else
            col.stack.ExpandPane(&col.panes[s.pane], s.expand);
        EXPECT_EQ(s.after, col.State()) << s.what;
    }
    EXPECT_FALSE(Visible(col.panes[HISTORY]));
    EXPECT_FALSE(Visible(col.panes[MASK]));
}

// A click toggles the pane only inside the title's hot rectangle, (4, 4)-(20 + w, 16) with w
// the title's width in the caption's default font; moving the mouse captures it, and leaving
// the caption lets it go.
TEST_F(TabStackTest, ClickOnTheTitleTogglesThePane)
{
    Column col;
    ASSERT_TRUE(col.Make(&host, {{"图层", 200, 198}, {"历史", 160, 200}}, kColumnWidth, 700));
    CTabCaption& caption = *col.stack.GetCaption(0);
    caption.RedrawWindow();
    int w = 0;
    {
        HDC hdc = ::GetDC(caption.m_hWnd);
        SIZE s = {0, 0};
        ::GetTextExtentPoint32A(hdc, "图层", 4, &s);
        ::ReleaseDC(caption.m_hWnd, hdc);
        w = s.cx;
    }
    ASSERT_GT(w, 0);
    EXPECT_EQ(RectText(CRect(4, 4, 20 + w, 16)), RectText(caption.m_rcHot));

    HCURSOR hand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
    struct Case {
        const char* what;
        CPoint at;
        bool toggles;
    } cases[] = {
        {"on the mark", CPoint(6, 8), true},
        {"on the title", CPoint(24, 10), true},
        {"the hot rectangle's last pixel", CPoint(19 + w, 15), true},
        {"just right of the title", CPoint(20 + w, 10), false},
        {"far right of the title", CPoint(150, 10), false},
        {"left of the mark", CPoint(3, 10), false},
        {"below the title", CPoint(10, 16), false},
        {"the hot rectangle's first pixel", CPoint(4, 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = col.stack.GetEntry(0).expanded;
        const LPARAM at = MAKELPARAM(c.at.x, c.at.y);
        caption.SendMessage(WM_MOUSEMOVE, 0, at);
        EXPECT_EQ(caption.m_hWnd, ::GetCapture());
        EXPECT_EQ(c.toggles ? hand : ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), ::GetCursor());
        caption.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        caption.SendMessage(WM_LBUTTONUP, 0, at);
        EXPECT_EQ(c.toggles ? !before : before, col.stack.GetEntry(0).expanded);
        EXPECT_EQ(0, col.stack.GetEntry(1).expanded);
    }

    // leaving the caption releases the mouse and the title
    caption.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 30));
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_FALSE(caption.m_bHovered);
}

// Another window taking the mouse (a dialog opening over the caption) ends the hover: the
// caption would otherwise never hear the mouse leave and keep its title underlined.
TEST_F(TabStackTest, CaptionLetsGoOfTheTitleWhenAnotherWindowTakesTheMouse)
{
    Column col;
    ASSERT_TRUE(col.Make(&host, {{"图层", 200, 198}}, kColumnWidth, 300));
    CTabCaption& caption = *col.stack.GetCaption(0);
    caption.RedrawWindow();
    caption.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 10));
    ASSERT_EQ(caption.m_hWnd, ::GetCapture());
    ASSERT_TRUE(caption.m_bHovered);
    host.SetCapture();
    EXPECT_FALSE(caption.m_bHovered);
    ::ReleaseCapture();
    // the next move over the caption takes the mouse again
    caption.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 10));
    EXPECT_EQ(caption.m_hWnd, ::GetCapture());
    EXPECT_TRUE(caption.m_bHovered);
    caption.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 30));
}

// A stack of three panes, two open and one closed, as the editor shows it.
TEST_F(TabStackTest, Gallery)
{
    Column col;
    ASSERT_TRUE(col.Make(&host, {{"图层", 200, 120}, {"历史", 160, 90}, {"帮助和提示", 160, 120}}, kColumnWidth,
                         330));
    col.stack.TogglePane(0);
    col.stack.TogglePane(2);
    ASSERT_EQ("OCO", col.State());
    // the mouse over the first title, to show its underline
    col.stack.GetCaption(0)->RedrawWindow();
    col.stack.GetCaption(0)->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(24, 10));
    const testutil::Pixels shot = paneltest::Shot(&col.stack);
    EXPECT_TRUE(testutil::SaveGallery(shot, "tab_stack"));

    // An open pane starts 1 pixel below its caption; the row between shows the stack's ground.
    ASSERT_EQ(kColumnWidth, shot.width);
    EXPECT_EQ(testutil::PixelOf(col.panes[0].m_Colour), shot.At(100, 22));
    EXPECT_NE(testutil::PixelOf(col.panes[0].m_Colour), shot.At(100, 21));
    EXPECT_EQ(testutil::PixelOf(col.panes[2].m_Colour), shot.At(100, 190));
    // the captions wear the skin's bar tile, not the plain ground it falls back to
    EXPECT_NE(testutil::PixelOf((COLORREF)g_AppContext.m_Skin.m_BackColor), shot.At(100, 10));
}

}  // namespace
