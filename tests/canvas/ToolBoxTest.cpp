// The tool box under Wine, in a real window with stand-ins for the canvas, the tip pane and the
// main frame: the selection protocol with tools that refuse to go or to come, the grid and its
// hit test, the buttons and tool states of every mode, the mode switch and what it tells the
// frame, the preview background controls, building the matte on the real worker thread with its
// history step (judged by the build's own result, whatever job ran before its notice came), and
// the end of a plug-in run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DialogAnswerer.h"
#include "FakeBlueMattingPane.h"
#include "TestApp.h"
#include "ToolHarness.h"
#include "canvas/ToolBox.h"
#include "core/CutoutHistory.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "foundation/ProgressStatusBar.h"
#include "imaging/ByteOrder.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/WindowPixels.h"

using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

// ---- stand-ins ----

class FakeTip : public ITipPanel {
public:
    std::vector<std::string> tips;  // "slot|text|seconds|select"
    // Null text is written as "(null)", so a test can tell it from the empty text that is shown
    // when no tool is left ("0||-1|1").
    void ShowTip(int nSlot, LPCSTR lpszText, int nSeconds, BOOL bSelect) override
    {
        tips.push_back(std::to_string(nSlot) + "|" + (lpszText ? lpszText : "(null)") + "|" +
                       std::to_string(nSeconds) + "|" + (bSelect ? "1" : "0"));
    }
    std::string Last() const { return tips.empty() ? "" : tips.back(); }
};

class FakeHost : public IToolBoxHost {
public:
    // One log for the calls whose order matters, so a test can compare the whole sequence;
    // exitCodes is kept apart because the end of the process is judged on its own.
    std::vector<std::string> calls;
    BOOL bChooser = FALSE;
    int nChooserAnswer = IDCANCEL;
    int nChooserResult = 1;
    BOOL bPlugin = FALSE;
    std::string pluginFile;
    int nPluginBpp = 4;
    std::vector<int> exitCodes;

    void EnterCutoutMode() override { calls.push_back("enter"); }
    void LeaveCutoutMode() override { calls.push_back("leave"); }
    BOOL IsPluginMode() override { return bPlugin; }
    LPCSTR GetPluginFile() override { return pluginFile.c_str(); }
    int GetPluginBpp() override { return nPluginBpp; }
    void ShowMethodPane(int nPane, BOOL bShow) override
    {
        calls.push_back("show " + std::to_string(nPane) + (bShow ? " on" : " off"));
    }
    void ExpandMethodPane(int nPane) override { calls.push_back("expand " + std::to_string(nPane)); }
    BOOL HasMethodChooser() override { return bChooser; }
    int RunMethodChooser(int* pnResult) override
    {
        // The result is written whatever the answer is, so a tool box that took the result without
        // looking at IDCANCEL would be caught.
        calls.push_back("chooser");
        *pnResult = nChooserResult;
        return nChooserAnswer;
    }
    int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey) override
    {
        calls.push_back(std::string("html ") + lpszPage + " " + lpszKey);
        return 0;
    }
    // Records the code and returns, unlike a real end of the process, so the tool box runs on
    // after the call and its state can still be examined.
    void EndProcess(int nExitCode) override { exitCodes.push_back(nExitCode); }
    // Null in the plain fixture: the tool box then has to work without a single-colour pane.
    // ToolBoxWithPaneTest sets one before it hands the host over.
    IBlueMattingPane* pane = nullptr;
    IBlueMattingPane* GetBlueMattingPane() override { return pane; }
};

class FakeInoutPane : public IInoutPane {
public:
    int updates = 0;
    void UpdateControls() override { ++updates; }
};

// A tool whose answers to coming and going a test sets, and which counts both.
class FakeTool : public CToolBase {
public:
    explicit FakeTool(const char* helpKey = "helpcrop", int icon = IDI_TOOLBOX_SMALL_BUTTON, const char* tipKey = "croptip")
        : CToolBase(nullptr, helpKey, icon)
    {
        m_szTipKey = tipKey;
    }
    BOOL bActivate = TRUE;
    BOOL bDeactivate = TRUE;
    std::string helpText;
    int activations = 0;
    int deactivations = 0;
    BOOL Activate() override
    {
        ++activations;
        return bActivate;
    }
    BOOL Deactivate() override
    {
        ++deactivations;
        return bDeactivate;
    }
    const char* GetHelpText() override { return helpText.c_str(); }
};

std::string Text(const char* key)
{
    return (LPCSTR)g_AppContext.GetText(key);
}

bool Shown(CWnd& w)
{
    // Looks at the window's own WS_VISIBLE bit. IsWindowVisible would also ask the parents and
    // answer FALSE for a shown button in a hidden tool box.
    return (::GetWindowLongPtrA(w.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void Click(CToolBox& box, POINT pt)
{
    // SendMessage returns after the window procedure has handled the message, so the selection can
    // be checked directly after Click. The point is in client coordinates, as GetCellRect gives
    // them.
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// The editor's context as its start-up leaves it, as far as the tool box uses it: the program's
// folder (the skin beside this program), the texts, the skin's colours and tile, the cut-out
// history and the worker thread.
void EnsureContext()
{
    // g_AppContext is shared by the tests of this program, so its start-up is done once and not
    // undone. Tests have to clean up what they change in its documents.
    static bool done = false;
    if (done)
        return;
    done = true;
    g_AppContext.InitWorkDir();
    g_AppContext.LoadDefaultTexts();
    g_AppContext.m_Skin.LoadColors();
    g_AppContext.m_Skin.LoadImage("panelbk.png");
    testutil::EnsureCutoutHistoryAndWorker();
}

// A matte document of w x h: a work image and its source, and the parts a test asks for.
struct MatteParts {
    bool inner = false, outer = false, matte = false;
};

// The document is given the address of this image, so it lives outside PrepareMatteDoc and stays
// valid after the function returns. TearDown takes it off the document again.
CLPImage g_Source;

// A failed ASSERT in here returns from this function, not from the test that called it; the
// failure is recorded and the test runs on. The left half of the picture is reddish and the right
// half bluish, given in the order blue, green, red, alpha.
void PrepareMatteDoc(int w, int h, MatteParts parts)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    doc.Reset();
    ASSERT_EQ(0, g_Source.Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g_Source.PutPixel(x, y, x < w / 2 ? CPixel::FromBGRA(30, 40, 220, 255) : CPixel::FromBGRA(220, 90, 30, 255));
    doc.SetSourceImage(&g_Source);
    ASSERT_TRUE(doc.m_WorkImage.DuplicateFrom(&g_Source));
    // outer: a band a fifth of the picture in from each edge; inner: the middle
    auto box = [&](CLPChannel& c, int inset) {
        // The inset comes from the width and is used for the height too. At 40 x 30 the outer mask
        // has inset 8 and covers x 8 to 31, y 8 to 21; the inner one has inset 13 and covers x 13
        // to 26, y 13 to 16. What lies between is the undecided band.
        ASSERT_EQ(0, c.Create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *c.GetPixelPtr(x, y) = (x >= inset && x < w - inset && y >= inset && y < h - inset) ? 255 : 0;
    };
    if (parts.outer)
        box(doc.m_OuterMask, w / 5);
    if (parts.inner)
        box(doc.m_InnerMask, w / 3);
    if (parts.matte) {
        ASSERT_EQ(0, doc.m_Matte.Create(w, h));
        for (UINT i = 0; i < doc.m_Matte.m_nSize; ++i)
            doc.m_Matte.m_pData[i] = (BYTE)(i % 2 ? 255 : 40);
    }
}

// Watches the job notices (WM_JOB_NOTIFY) of a tool box's window: counts those it has handled
// and, while held, keeps them back to be handed on later.
class JobNotices {
public:
    // Raised after the old window procedure has returned, so a test that waits for handled == 1
    // finds the tool box done with the notice.
    int handled = 0;
    bool hold = false;
    std::vector<std::pair<WPARAM, LPARAM>> held;

    explicit JobNotices(CWnd& wnd) : m_hWnd(wnd.m_hWnd)
    {
        ::SetPropA(m_hWnd, kProp, (HANDLE)this);
        // Proc finds its object through the window property, so the property is set before the
        // procedure is swapped in, and the destructor puts the old procedure back before it
        // removes the property. In the other order a message could reach Proc with no object
        // behind it.
        m_pfnOld = (WNDPROC)::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)Proc);
    }
    ~JobNotices()
    {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnOld);
        ::RemovePropA(m_hWnd, kProp);
    }
    // Hands the notices held back to the window.
    void Release()
    {
        // Cleared first: with hold still set, Proc would put each notice back into `held` while
        // the loop walks over it.
        hold = false;
        for (const auto& n : held)
            ::SendMessageA(m_hWnd, WM_JOB_NOTIFY, n.first, n.second);
        held.clear();
    }

private:
    static constexpr const char* kProp = "ToolBoxTestNotices";
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        JobNotices* self = (JobNotices*)::GetPropA(hWnd, kProp);
        // The notice is swallowed here, and the tool box sees nothing of it until Release. Notices
        // with another wParam than 1 pass through even while holding, uncounted.
        if (message == WM_JOB_NOTIFY && self->hold && wParam == 1) {
            self->held.emplace_back(wParam, lParam);
            return 0;
        }
        const LRESULT result = ::CallWindowProcA(self->m_pfnOld, hWnd, message, wParam, lParam);
        if (message == WM_JOB_NOTIFY && wParam == 1)
            ++self->handled;
        return result;
    }
    HWND m_hWnd;
    WNDPROC m_pfnOld;
};

// The fakes are declared before the box, so they are destroyed after it and the pointers it was
// given stay good for its whole life.
class ToolBoxTest : public ::testing::Test {
protected:
    FakeToolView view;
    FakeTip tip;
    FakeHost host;
    FakeInoutPane pane;
    CToolBox box;
    // The cell after the program's own tools of edit mode, where a test's tools start.
    int edit0 = 0;

    void SetUp() override
    {
        EnsureContext();
        g_AppContext.m_MatteDoc.Reset();
        // Freed as well, since a picture left by an earlier test would make the picture button
        // switch to it instead of asking for a file.
        g_AppContext.m_MatteDoc.m_BkPicture.Free();
        // The fakes are handed over before the window is created, so whatever creation asks of
        // them finds them in place.
        box.SetView(&view);
        box.SetTipPanel(&tip);
        box.SetHost(&host);
        box.SetInoutPane(&pane);
        ASSERT_TRUE(box.CreateEx(0, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, 20, 20, 70, 420, nullptr, nullptr));
        // Not activated: taking an active window away costs seconds under Wine.
        box.ShowWindow(SW_SHOWNOACTIVATE);
        PumpPending();
        edit0 = (int)box.GetList(CToolBox::LIST_EDIT).size();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, possibly before there was a window.
        if (box.m_hWnd)
            box.DestroyWindow();
        g_AppContext.m_MatteDoc.Reset();
        g_AppContext.m_MatteDoc.SetSourceImage(nullptr);
        PumpPending();
    }
};

// ---- selecting ----

TEST_F(ToolBoxTest, SelectingWiresTheToolToCanvasTipPaneAndRefusalsEndWithNoTool)
{
    // The order of a switch shows in the counts: the current tool is asked to go first, and the
    // new one is activated only if it agreed.
    FakeTool a, b, c;
    a.helpText = "own help";

    box.SelectTool(&a);
    EXPECT_EQ(&a, box.GetCurrentTool());
    EXPECT_EQ(static_cast<IToolEvents*>(&a), view.tool);
    EXPECT_EQ(static_cast<CXorOverlay*>(&a), view.overlay);
    EXPECT_EQ("0|own help|-1|1", tip.Last()) << "a tool's own text comes before its help key's";
    EXPECT_EQ(1, a.activations);

    // Selecting the current tool again does nothing.
    const size_t before = view.toolsSet.size();
    box.SelectTool(&a);
    EXPECT_EQ(before, view.toolsSet.size());
    EXPECT_EQ(1, a.activations);

    box.SelectTool(&b);
    EXPECT_EQ(&b, box.GetCurrentTool());
    EXPECT_EQ("0|" + Text("helpcrop") + "|-1|1", tip.Last());
    EXPECT_EQ(1, a.deactivations);

    // A tool that refuses to be left: no tool at all, not the one asked for.
    b.bDeactivate = FALSE;
    // c stays at zero activations because b's refusal ends the switch; yet b is not kept either,
    // so the tool box and the canvas end with nothing selected.
    box.SelectTool(&c);
    EXPECT_EQ(nullptr, box.GetCurrentTool());
    EXPECT_EQ(0, c.activations);
    EXPECT_EQ(nullptr, view.tool);
    EXPECT_EQ(nullptr, view.overlay);
    EXPECT_EQ("0||-1|1", tip.Last());

    // A tool that refuses to start: no tool, and the canvas holds neither its events nor its
    // overlay any more.
    c.bActivate = FALSE;
    box.SelectTool(&c);
    EXPECT_EQ(1, c.activations);
    EXPECT_EQ(nullptr, box.GetCurrentTool());
    ASSERT_GE(view.toolsSet.size(), 2u);
    // The last two entries are c's events and then null, so the tool was connected to the canvas
    // and taken off again because it refused.
    EXPECT_EQ(static_cast<IToolEvents*>(&c), view.toolsSet[view.toolsSet.size() - 2]);
    EXPECT_EQ(nullptr, view.tool);
    EXPECT_EQ(nullptr, view.overlay);
    EXPECT_EQ("0||-1|1", tip.Last());
}

TEST_F(ToolBoxTest, ClicksSelectTheToolOfTheCellAndAnEmptyOrDisabledCellDeselects)
{
    // After the tools the tool box registers itself.
    const int n0 = (int)box.GetList(CToolBox::LIST_EDIT).size();
    FakeTool a, b, disabled;
    box.AddTool(&a, CToolBox::LIST_EDIT);
    box.AddTool(&disabled, CToolBox::LIST_EDIT);
    box.AddTool(&b, CToolBox::LIST_EDIT);
    // Switched off after it was added: the tool keeps its place in the list, so b stays in cell n0
    // + 2 and the cell between is dead.
    disabled.m_bEnabled = FALSE;

    Click(box, Centre(box.GetCellRect(n0 + 2)));
    EXPECT_EQ(&b, box.GetCurrentTool());
    Click(box, Centre(box.GetCellRect(n0)));
    EXPECT_EQ(&a, box.GetCurrentTool());
    Click(box, Centre(box.GetCellRect(n0 + 1)));
    EXPECT_EQ(nullptr, box.GetCurrentTool()) << "a disabled tool's cell is empty";
    box.SelectTool(&a);
    Click(box, Centre(box.GetCellRect(n0 + 4)));
    EXPECT_EQ(nullptr, box.GetCurrentTool()) << "a cell without a tool";
    box.SelectTool(&a);
    // Cells are 19 wide at a step of 20 from x = 5, three to a row, so the last column ends at 64
    // and x = 66 misses the grid whatever the row.
    Click(box, POINT{66, 200});
    EXPECT_EQ(nullptr, box.GetCurrentTool()) << "outside the grid";
}

TEST_F(ToolBoxTest, GridStartsLowerForTheContoursAndEachModeShowsItsList)
{
    FakeTool picker, modify, zoom, out, edit;
    box.AddTool(&edit, CToolBox::LIST_EDIT);
    box.AddTool(&picker, CToolBox::LIST_COLOR_SCREEN);
    box.AddTool(&modify, CToolBox::LIST_COLOR_SCREEN);
    box.AddTool(&zoom, CToolBox::LIST_COLOR_SCREEN);
    box.AddTool(&out, CToolBox::LIST_CONTOURS);
    box.AddTool(&modify, CToolBox::LIST_CONTOURS);
    box.AddTool(&zoom, CToolBox::LIST_CONTOURS);
    // Only the tools of the colour screen that the contours share are common (after those of
    // the tool box's own that are).
    const std::vector<CToolBase*>& common = box.GetList(CToolBox::LIST_COMMON);
    ASSERT_GE(common.size(), 2u);
    // modify and zoom were put into both lists and so became common, in the order they were added;
    // picker and out are in one list each and did not. The tool box's own entries come first,
    // hence the look at the last two.
    EXPECT_EQ((std::vector<CToolBase*>{&modify, &zoom}), std::vector<CToolBase*>(common.end() - 2, common.end()));
    EXPECT_EQ(0, std::count(common.begin(), common.end(), &out));
    EXPECT_EQ(0, std::count(common.begin(), common.end(), &picker));

    // The method picks the list: 1 the colour screen, 2 the contours with the grid 20 lower, 4 the
    // common tools. Edit mode has no method and passes -1.
    struct Case {
        BOOL cutout;
        int method;
        int top;
        int list;  // the list shown, whose first tool is in the first cell
    } cases[] = {
        {FALSE, -1, 75, CToolBox::LIST_EDIT},
        {TRUE, 1, 75, CToolBox::LIST_COLOR_SCREEN},
        {TRUE, 2, 95, CToolBox::LIST_CONTOURS},
        {TRUE, 4, 75, CToolBox::LIST_COMMON},
    };
    EXPECT_EQ(&box.m_BkPickerTool, box.GetList(CToolBox::LIST_COLOR_SCREEN).front());
    for (const Case& c : cases) {
        if (c.cutout)
            box.SetMode(TRUE, c.method, FALSE);
        else
            box.SetMode(FALSE, -1, FALSE);
        SCOPED_TRACE(c.method);
        EXPECT_EQ(c.top, box.GetGridTop());
        const RECT first = box.GetCellRect(0);
        EXPECT_EQ((RECT{5, c.top, 24, c.top + 19}).top, first.top);
        EXPECT_EQ(5, first.left);
        EXPECT_EQ(24, first.right);
        EXPECT_EQ(c.top + 19, first.bottom);
        // Cell 4 is the second cell of the second row: with three to a row 4 = 1 * 3 + 1, so x = 5
        // + 20 and y = top + 20.
        const RECT fifth = box.GetCellRect(4);
        EXPECT_EQ(25, fifth.left);
        EXPECT_EQ(c.top + 20, fifth.top);
        EXPECT_EQ(44, fifth.right);
        EXPECT_EQ(c.top + 39, fifth.bottom);
        EXPECT_EQ(c.list, box.GetShownList());
        // (a tool that waits for a matte has an empty cell until there is one)
        CToolBase* firstTool = box.GetList(c.list).front();
        EXPECT_EQ(firstTool->m_bEnabled ? firstTool : nullptr, box.ToolFromPoint(POINT{5, c.top}));
        // The left and top edges belong to a cell and the right edge does not: (5, top) lies in
        // it, one pixel higher misses, and x = 24 is the one free column before the next cell at
        // 25.
        EXPECT_EQ(nullptr, box.ToolFromPoint(POINT{5, c.top - 1}));
        EXPECT_EQ(nullptr, box.ToolFromPoint(POINT{24, c.top})) << "the gap between cells";
    }
}

TEST_F(ToolBoxTest, HoverRaisesTheToolAndShowsItsNameInTheTipAndTheStatusBar)
{
    CProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&MainWnd()));
    const UINT indicators[] = {0};
    ASSERT_TRUE(bar.SetIndicators(indicators, 1));
    g_StatusBarLock.Lock();
    g_pStatusBar = &bar;
    g_StatusBarLock.Unlock();

    FakeTool crop, noTip("helpcrop", IDI_TOOLBOX_SMALL_BUTTON, nullptr);
    const int n0 = (int)box.GetList(CToolBox::LIST_EDIT).size();
    box.AddTool(&crop, CToolBox::LIST_EDIT);
    box.AddTool(&noTip, CToolBox::LIST_EDIT);
    const RECT cell = box.GetCellRect(n0);
    const POINT pt = Centre(cell);
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(&crop, box.GetHoverTool());
    EXPECT_EQ(Text("croptip"), (LPCSTR)bar.GetPaneText(0));
    EXPECT_EQ(Text("croptip"), g_HelpTip.m_szText);
    const testutil::Pixels raised = testutil::CaptureClient(box.m_hWnd, false);
    // The raised look is read from one pixel: the cell's top-left corner in the skin's light
    // colour. The pressed look in the gallery test has the dark colour there.
    EXPECT_EQ(testutil::PixelOf((COLORREF)g_AppContext.m_Skin.m_LightColor), raised.At(cell.left, cell.top));

    // A tool without a tip key changes nothing shown; an empty place clears both.
    const POINT second = Centre(box.GetCellRect(n0 + 1));
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(second.x, second.y));
    // The hover tool changes although the text does not, so the text still belongs to the first
    // tool.
    EXPECT_EQ(&noTip, box.GetHoverTool());
    EXPECT_EQ(Text("croptip"), (LPCSTR)bar.GetPaneText(0));
    // In edit mode (60, 300) is in the third column of row 11, from (300 - 75) / 20, which makes
    // it cell 35, far past the last tool.
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(60, 300));
    EXPECT_EQ(nullptr, box.GetHoverTool());
    EXPECT_EQ("", std::string((LPCSTR)bar.GetPaneText(0)));

    // Leaving the tool box straight from a tool (onto the canvas) takes the tip away too.
    box.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ASSERT_EQ(Text("croptip"), (LPCSTR)bar.GetPaneText(0));
    box.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(nullptr, box.GetHoverTool());
    EXPECT_EQ("", std::string((LPCSTR)bar.GetPaneText(0)));
    // The tip window may not exist at all, so its handle is tested before its visibility.
    EXPECT_FALSE(g_HelpTip.m_hWnd && ::IsWindowVisible(g_HelpTip.m_hWnd));

    g_StatusBarLock.Lock();
    g_pStatusBar = nullptr;
    g_StatusBarLock.Unlock();
    bar.DestroyWindow();
}

// ---- buttons and tool states ----

TEST_F(ToolBoxTest, ButtonsAndToolStatesFollowModeMethodAndMatte)
{
    FakeTool modify, out, in, inject, selErase, forePaint, smart;
    // The tool box switches its named tools through these pointers, so pointing them at fakes lets
    // the test read m_bEnabled without the program's own tools.
    box.m_pModifyPolygonTool = &modify;
    box.m_pOutPolygonTool = &out;
    box.m_pInPolygonTool = &in;
    box.m_pInjectTool = &inject;
    box.m_pSelEraseTool = &selErase;
    box.m_pForePaintTool = &forePaint;
    box.m_pSmartAdjustTool = &smart;
    CToolBase* const contourTools[] = {&out, &in, &inject};
    CToolBase* const matteTools[] = {&modify, &selErase, &forePaint, &smart};

    // With a matte the contour tools go off and the matte tools on, whatever the method. The build
    // button belongs to method 2 alone: shown there in both states, and enabled while there are
    // both contours but no matte.
    struct Case {
        int method;
        bool matte;
        bool buildShown, buildEnabled;
    } cases[] = {
        {1, false, false, false}, {1, true, false, false}, {2, false, true, true},
        {2, true, true, false},   {4, false, false, false}, {4, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + (c.matte ? " with a matte" : " without a matte"));
        // the matte after the mode switch: entering the single-colour method puts the layer back
        box.SetMode(TRUE, c.method, FALSE);
        PrepareMatteDoc(20, 15, MatteParts{true, true, c.matte});
        // Button i stands for background mode i + 1, so mode 3 has button 2 down. This holds with
        // and without a matte, even when the buttons are hidden.
        g_AppContext.m_MatteDoc.m_nBkMode = 3;
        box.UpdateButtons();
        EXPECT_EQ(c.buildShown, Shown(box.BuildButton()));
        if (c.buildShown) {
            EXPECT_EQ(c.buildEnabled, (bool)box.BuildButton().IsWindowEnabled());
        }
        for (CToolBase* t : contourTools)
            EXPECT_EQ(!c.matte, (bool)t->m_bEnabled);
        for (CToolBase* t : matteTools)
            EXPECT_EQ(c.matte, (bool)t->m_bEnabled);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.matte, Shown(box.BkModeButton(i))) << i;
            EXPECT_EQ(i == 2, (bool)box.BkModeButton(i).m_bPressed) << "the picture mode's button is down";
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.matte, Shown(box.SmallButton(i))) << i;
        EXPECT_FALSE(Shown(box.ColorWell()));
        EXPECT_TRUE(box.m_BkPickerTool.m_bEnabled) << "the picker follows no matte";
        EXPECT_EQ(IDI_TOOLBOX_LEAVE_CUTOUT, box.GetModeIcon());
        EXPECT_EQ(Text("leavesel"), box.ModeButton().m_szTip);
        EXPECT_TRUE(box.ModeButton().IsWindowEnabled()) << "leaving needs no chooser";
    }

    // The contours button waits for both contours.
    PrepareMatteDoc(20, 15, MatteParts{true, false, false});
    // Here the document is prepared before the switch and no UpdateButtons follows, so SetMode
    // itself has to bring the buttons up to date.
    box.SetMode(TRUE, 2, FALSE);
    EXPECT_TRUE(Shown(box.BuildButton()));
    EXPECT_FALSE(box.BuildButton().IsWindowEnabled());

    box.SetMode(FALSE, -1, FALSE);
    EXPECT_FALSE(Shown(box.BuildButton()));
    EXPECT_FALSE(modify.m_bEnabled);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Shown(box.BkModeButton(i)));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Shown(box.SmallButton(i)));
    EXPECT_TRUE(Shown(box.ColorWell()));
    EXPECT_EQ(IDI_TOOLBOX_ENTER_CUTOUT, box.GetModeIcon());
    EXPECT_EQ(Text("createsel"), box.ModeButton().m_szTip);
}

TEST_F(ToolBoxTest, TheModeButtonIsGreyedInEditModeWhileThereIsNoMethodChooser)
{
    host.bChooser = FALSE;
    box.UpdateButtons();
    EXPECT_FALSE(box.ModeButton().IsWindowEnabled());
    host.bChooser = TRUE;
    box.UpdateButtons();
    EXPECT_TRUE(box.ModeButton().IsWindowEnabled());
}

// ---- the mode switch ----

TEST_F(ToolBoxTest, SetModeTellsTheFrameShowsThePanesAndLeavesNoTool)
{
    FakeTool tool;
    box.SelectTool(&tool);
    EXPECT_TRUE(box.SetMode(TRUE, 1, TRUE)) << "the answer of the final redraw";
    EXPECT_EQ(nullptr, box.GetCurrentTool());
    EXPECT_TRUE(box.IsCutout());
    EXPECT_EQ(1, box.GetMethod());
    EXPECT_TRUE(box.ModeButton().m_bPressed);
    // Pane 0 goes with method 1 and is shown before the frame hears "enter". On the way back the
    // frame hears "leave" first, and then both panes are hidden, whichever was shown.
    EXPECT_EQ((std::vector<std::string>{"show 0 on", "enter"}), host.calls);

    host.calls.clear();
    box.SelectTool(&tool);
    box.SetMode(FALSE, -1, TRUE);
    EXPECT_EQ(nullptr, box.GetCurrentTool());
    EXPECT_FALSE(box.IsCutout());
    EXPECT_FALSE(box.ModeButton().m_bPressed);
    EXPECT_EQ((std::vector<std::string>{"leave", "show 0 off", "show 1 off"}), host.calls);

    host.calls.clear();
    box.SetMode(TRUE, 2, FALSE);
    EXPECT_EQ((std::vector<std::string>{"show 1 on"}), host.calls) << "the frame is not told";
    host.calls.clear();
    box.SetMode(FALSE, -1, FALSE);
    EXPECT_EQ((std::vector<std::string>{"show 0 off", "show 1 off"}), host.calls);
    EXPECT_TRUE(host.exitCodes.empty());
}

TEST_F(ToolBoxTest, TheChoosersAnswerPicksTheMethodAndCancelStaysInEditMode)
{
    host.bChooser = TRUE;
    // The chooser's result is not the method itself: 3 enters method 1 with pane 0 expanded, and 4
    // enters without a pane. In the IDCANCEL row the method column is not compared, as the tool
    // box stays in edit mode.
    struct Case {
        int answer, result;
        bool cutout;
        int method;
        std::vector<std::string> calls;
    } cases[] = {
        {IDCANCEL, 2, false, 1, {"chooser"}},
        {IDOK, 2, true, 2, {"chooser", "show 1 on", "expand 1", "enter"}},
        {IDOK, 4, true, 4, {"chooser", "enter"}},
        {IDOK, 3, true, 1, {"chooser", "show 0 on", "expand 0", "enter"}},
        {IDOK, 1, true, 1, {"chooser", "show 0 on", "enter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + " " + std::to_string(c.result));
        box.SetMode(FALSE, -1, FALSE);
        host.calls.clear();
        host.nChooserAnswer = c.answer;
        host.nChooserResult = c.result;
        // Method -1 together with TRUE is the request to ask the chooser; a method given directly
        // skips it.
        box.SetMode(TRUE, -1, TRUE);
        EXPECT_EQ(c.cutout, (bool)box.IsCutout());
        EXPECT_EQ(c.cutout, (bool)box.ModeButton().m_bPressed);
        if (c.cutout) {
            EXPECT_EQ(c.method, box.GetMethod());
        }
        EXPECT_EQ(c.calls, host.calls);
    }
}

TEST_F(ToolBoxTest, TheModeButtonAsksForAMethodOnlyForAnOpaqueLayerAndLeavesCutoutMode)
{
    FakeToolPlatform platform;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        // The document is changed under its lock, and the block ends before the command is sent,
        // since the handler looks at the same document. Alpha 0x80 in the fill colour makes the
        // layer half transparent.
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(4, 3, 0x80336699));
    }
    host.bChooser = TRUE;
    host.nChooserAnswer = IDOK;
    host.nChooserResult = 4;
    platform.answers.push_back(IDOK);
    box.SendMessage(WM_COMMAND, CToolBox::ID_MODE_BUTTON, 0);
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ(Text("cantsel"), platform.boxes[0].text);
    EXPECT_TRUE(host.calls.empty()) << "no chooser for a layer with transparency";
    EXPECT_FALSE(box.IsCutout());

    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(4, 3, 0xFF336699));
    }
    box.SendMessage(WM_COMMAND, CToolBox::ID_MODE_BUTTON, 0);
    EXPECT_EQ((std::vector<std::string>{"chooser", "enter"}), host.calls);
    EXPECT_TRUE(box.IsCutout());
    EXPECT_EQ(4, box.GetMethod());

    host.calls.clear();
    box.SendMessage(WM_COMMAND, CToolBox::ID_MODE_BUTTON, 0);
    EXPECT_FALSE(box.IsCutout());
    EXPECT_EQ((std::vector<std::string>{"leave", "show 0 off", "show 1 off"}), host.calls);
    {
        // The composite document is outside what the fixture's TearDown resets, so the test
        // empties it itself.
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }
}

TEST(ToolBoxCutout, OnlyAnOpaqueLayerMayBeCutOut)
{
    // A plain test without the fixture, as CanEnterCutout is static and needs no window; the
    // context still has to be set up by hand.
    EnsureContext();
    FakeToolPlatform platform;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }
    EXPECT_FALSE(CToolBox::CanEnterCutout()) << "no layer";
    EXPECT_TRUE(platform.boxes.empty()) << "without a message";

    {
        CDocLockScope lock(&doc);
        ASSERT_TRUE(doc.CreateFilled(7, 5, 0xFF336699));
    }
    EXPECT_TRUE(CToolBox::CanEnterCutout());
    EXPECT_TRUE(platform.boxes.empty());

    {
        CDocLockScope lock(&doc);
        // Alpha 0xFE is one below opaque, and (6, 4) is the last pixel of a 7 x 5 image. A check
        // that looked at some of the pixels, or tolerated nearly opaque ones, would fail here.
        doc.GetCurLayer()->m_Image.PutPixel(6, 4, CPixel::FromValue(0xFE336699));
    }
    platform.answers.push_back(IDOK);
    EXPECT_FALSE(CToolBox::CanEnterCutout()) << "the last pixel alone is transparent";
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ(Text("cantsel"), platform.boxes[0].text);
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }
}

// ---- the preview background ----

TEST_F(ToolBoxTest, SwatchesShowTheBackgroundColourAndBothCheckerboardStyles)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    EXPECT_EQ(2, doc.m_nBkMode) << "the checkerboard at start";
    const CLPImage& colour = box.ColorSwatch();
    ASSERT_EQ(40u, colour.m_nWidth);
    ASSERT_EQ(16u, colour.m_nHeight);
    // The stored colour is in the order blue, green, red, alpha, the order FromBGRA takes. First
    // and last pixel, (0, 0) and (39, 15), stand for the whole 40 x 16 swatch.
    const DWORD bk = CPixel::FromBGRA(doc.m_BkColor[0], doc.m_BkColor[1], doc.m_BkColor[2], doc.m_BkColor[3]).Value();
    EXPECT_EQ(bk, colour.GetPixel(0, 0));
    EXPECT_EQ(bk, colour.GetPixel(39, 15));

    // The squares are 4 pixels wide, and a pixel is light when x / 4 + y / 4 is even: (39, 15)
    // gives 9 + 3 = 12, light; (39, 11) gives 9 + 2 = 11, dark.
    struct Cell {
        int x, y;
        bool light;
    } cells[] = {{0, 0, true}, {3, 3, true}, {4, 0, false}, {0, 4, false}, {4, 4, true}, {39, 15, true}, {39, 11, false}, {36, 12, true}};
    // Two passes see both styles and toggle twice, which leaves the document's setting as it was
    // found.
    for (int pass = 0; pass < 2; ++pass) {
        const bool grey = doc.m_bCheckerGrey != 0;
        const CLPImage& checker = box.CheckerSwatch();
        for (const Cell& c : cells)
            EXPECT_EQ(c.light ? (grey ? 0xFFC0C0C0u : 0xFFFFFFFFu) : (grey ? 0xFF606060u : 0xFF000000u),
                      checker.GetPixel(c.x, c.y))
                << c.x << "," << c.y << (grey ? " grey" : " black and white");
        box.SendMessage(WM_COMMAND, CToolBox::ID_TOGGLE_CHECKER, 0);
        EXPECT_NE(grey, doc.m_bCheckerGrey != 0);
    }
}

class ColorAnswer : public DialogAnswerer {
public:
    ColorAnswer() : DialogAnswerer(IDOK) {}
    int initial[3] = {-1, -1, -1};

protected:
    void Fill(HWND hDlg) override
    {
        const int rgb[3] = {10, 20, 30};
        for (int i = 0; i < 3; ++i) {
            // What the dialog opened with is read before the new value goes into the same field,
            // which lets the test check both directions of the conversion.
            initial[i] = (int)::GetDlgItemInt(hDlg, 706 + i, nullptr, FALSE);
            ::SetDlgItemInt(hDlg, 706 + i, (UINT)rgb[i], FALSE);
        }
    }
};

TEST_F(ToolBoxTest, TheColourDialogsColourBecomesThePixelOrderBackground)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    // Three different values make a swap of red and blue visible: the dialog must open with 100,
    // 150, 200, and its answer 10, 20, 30 must be stored as 30, 20, 10.
    const BYTE start[4] = {200, 150, 100, 255};  // blue, green, red, alpha
    memcpy(doc.m_BkColor, start, 4);
    ColorAnswer answer;
    box.SendMessage(WM_COMMAND, CToolBox::ID_PICK_BK_COLOR, 0);
    ASSERT_EQ(1, answer.m_nDialogs);
    EXPECT_EQ(100, answer.initial[0]) << "red";
    EXPECT_EQ(150, answer.initial[1]);
    EXPECT_EQ(200, answer.initial[2]) << "blue";
    EXPECT_EQ(30, doc.m_BkColor[0]) << "blue";
    EXPECT_EQ(20, doc.m_BkColor[1]);
    EXPECT_EQ(10, doc.m_BkColor[2]) << "red";
    EXPECT_EQ(255, doc.m_BkColor[3]);
    EXPECT_EQ(0xFF0A141Eu, box.ColorSwatch().GetPixel(5, 5));
}

TEST_F(ToolBoxTest, HoldingTheSourceViewButtonShowsTheSourceUntilReleaseOrCaptureLoss)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    box.SetMode(TRUE, 1, FALSE);
    box.UpdateWindow();
    EXPECT_FALSE(box.IsSourceViewAvailable()) << "no matte, no button";

    PrepareMatteDoc(20, 15, MatteParts{false, false, true});
    // Mode 4 is neither the start value 2 nor the source view's 5, so the return to it proves that
    // the mode was remembered and not set to a default.
    doc.m_nBkMode = 4;
    box.UpdateButtons();
    ASSERT_TRUE(box.IsSourceViewAvailable());
    RECT client;
    box.GetClientRect(&client);
    const RECT rc = box.GetSourceViewRect();
    EXPECT_EQ(5, rc.left);
    EXPECT_EQ(client.bottom - 106, rc.top);
    EXPECT_EQ(50, rc.right);
    EXPECT_EQ(client.bottom - 86, rc.bottom);
    const POINT pt = Centre(rc);

    // released with the button
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(5, doc.m_nBkMode);
    EXPECT_TRUE(box.IsSourceViewPressed());
    EXPECT_EQ(box.m_hWnd, ::GetCapture());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(box.BkModeButton(i).m_bPressed) << "no background mode button for the source";
    box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(4, doc.m_nBkMode);
    EXPECT_FALSE(box.IsSourceViewPressed());
    EXPECT_EQ(nullptr, ::GetCapture());

    // the capture taken away while held
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(5, doc.m_nBkMode);
    ::ReleaseCapture();
    // Losing the capture has to end the hold by itself, because the button's release may then go
    // to another window.
    EXPECT_EQ(4, doc.m_nBkMode);
    EXPECT_FALSE(box.IsSourceViewPressed());
    // The release that arrives afterwards finds nothing pressed and must not restore the mode a
    // second time.
    box.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(4, doc.m_nBkMode);
}

class FileAnswer : public DialogAnswerer {
public:
    explicit FileAnswer(std::string name) : DialogAnswerer(IDOK), m_name(std::move(name)) {}

protected:
    void Fill(HWND hDlg) override
    {
        // The file name field has one of two control numbers, so the second is tried when the
        // dialog has no control with the first.
        HWND hName = ::GetDlgItem(hDlg, 0x47C);
        if (!hName)
            hName = ::GetDlgItem(hDlg, 0x480);
        ::SetWindowTextA(hName, m_name.c_str());
    }

private:
    std::string m_name;
};

TEST_F(ToolBoxTest, ABackgroundPictureThatCannotBeLoadedKeepsModeAndPicture)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    PrepareMatteDoc(20, 15, MatteParts{false, false, true});
    box.SetMode(TRUE, 1, FALSE);
    doc.m_nBkMode = 2;

    // A picture the codec reads: mode 3.
    const std::string good = testutil::ScratchPath("toolbox-bk.bmp");
    CLPImage picture;
    ASSERT_EQ(0, picture.Create(6, 4));
    for (UINT i = 0; i < picture.m_nWidth * picture.m_nHeight; ++i)
        picture.m_pData[i] = CPixel::FromValue(0xFF204060);
    ASSERT_EQ(0, picture.SaveToFile(good.c_str()));
    {
        // The answerer has to live while the command runs: the dialog is modal inside SendMessage,
        // and Fill types the name into it. The block ends its life right after.
        FileAnswer answer(good);
        box.SendMessage(WM_COMMAND, CToolBox::ID_BK_PICTURE, 0);
        ASSERT_EQ(1, answer.m_nDialogs) << "no picture yet: the picture button asks for one";
    }
    EXPECT_EQ(3, doc.m_nBkMode);
    ASSERT_NE(nullptr, doc.m_BkPicture.m_pData);
    EXPECT_EQ(6u, doc.m_BkPicture.m_nWidth);

    // Not a picture: a message, and mode and picture stay.
    const std::string bad = testutil::ScratchPath("toolbox-bk-bad.png");
    // 64 bytes of the letter A under a .png name: the file is there, but its contents are no
    // picture.
    ASSERT_TRUE(testutil::WriteFileBytes(bad, std::vector<unsigned char>(64, 0x41)));
    doc.m_nBkMode = 4;
    FakeToolPlatform platform;
    platform.answers.push_back(IDOK);
    {
        FileAnswer answer(bad);
        box.SendMessage(WM_COMMAND, CToolBox::ID_CHOOSE_BK_PICTURE, 0);
        ASSERT_EQ(1, answer.m_nDialogs);
    }
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ(Text("can't open"), platform.boxes[0].text);
    EXPECT_EQ(nullptr, platform.boxes[0].hOwner) << "owned by the main window";
    EXPECT_EQ(4, doc.m_nBkMode);
    ASSERT_NE(nullptr, doc.m_BkPicture.m_pData);
    EXPECT_EQ(6u, doc.m_BkPicture.m_nWidth);

    // With a picture loaded the picture button only switches to it.
    box.SendMessage(WM_COMMAND, CToolBox::ID_BK_PICTURE, 0);
    EXPECT_EQ(3, doc.m_nBkMode);
    remove(good.c_str());
    remove(bad.c_str());
}

// ---- building the matte from the contours ----

TEST_F(ToolBoxTest, BuildingTheMatteRecordsOneStepThatHoldsTheMatteAndAFailedJobRecordsNone)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    CCutoutHistory& history = *g_AppContext.m_pCutoutHistory;
    struct Case {
        const char* name;
        bool succeeds;
    } cases[] = {{"contours with a band between them", true}, {"no undecided pixel", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareMatteDoc(40, 30, MatteParts{true, true, false});
        if (!c.succeeds) {
            ASSERT_TRUE(doc.m_OuterMask.CopyFrom(&doc.m_InnerMask));  // nothing left to decide
        }
        box.SetMode(TRUE, 2, FALSE);
        // The button asks whether both contours exist and a matte does not, so it is enabled for
        // the hopeless case too; the failure shows later, in the job's result.
        ASSERT_TRUE(box.BuildButton().IsWindowEnabled());
        // The history starts with a snapshot of the state without a matte. It is the step Undo
        // goes back to below, and it makes the count 1 after a failure and 2 after a success.
        ASSERT_TRUE(history.Reset());
        ASSERT_EQ(1, history.AddStep(&doc, HISTORY_SNAPSHOT, 0, "start"));
        // Emptied here because SetMode has already logged "show 1 on" and may have refreshed the
        // pane.
        host.calls.clear();
        pane.updates = 0;

        // Set up before the command, so the build's notice cannot come before anyone counts. It is
        // made anew for each case, and its destructor gives the window its own procedure back,
        // also when `continue` leaves the loop body.
        JobNotices notices(box);
        box.SendMessage(WM_COMMAND, CToolBox::ID_BUILD_SELECTION, 0);
        // The result comes as a posted message after the progress dialog has gone.
        ASSERT_TRUE(PumpUntil([&] { return notices.handled == 1; }));

        if (!c.succeeds) {
            EXPECT_EQ(1, history.GetStepCount()) << "a failed job records no step";
            EXPECT_EQ(nullptr, doc.m_Matte.m_pData);
            EXPECT_TRUE(host.calls.empty());
            continue;
        }
        ASSERT_EQ(2, history.GetStepCount());
        EXPECT_STREQ(Text("His_inout").c_str(), history.GetStep(1).szName);
        ASSERT_NE(nullptr, doc.m_Matte.m_pData);
        // At 40 x 30 the inner mask covers x 13 to 26 and y 13 to 16, so (20, 15) is surely
        // foreground; the outer one begins at 8, so (1, 1) is surely background.
        EXPECT_EQ(255, *doc.m_Matte.GetPixelPtr(20, 15)) << "inside the inner contour";
        EXPECT_EQ(0, *doc.m_Matte.GetPixelPtr(1, 1)) << "outside the outer contour";
        CLPChannel built;
        // Copied now, because Undo takes the matte away and Redo has to bring back the same bytes.
        ASSERT_TRUE(built.CopyFrom(&doc.m_Matte));
        EXPECT_EQ((std::vector<std::string>{"html checkresult.htm Check Result"}), host.calls);
        EXPECT_EQ(1, pane.updates);
        EXPECT_FALSE(box.BuildButton().IsWindowEnabled()) << "the matte exists now";

        // Back to the start and forward again: the recorded step brings the matte back.
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(nullptr, doc.m_Matte.m_pData);
        ASSERT_TRUE(history.Redo());
        ASSERT_NE(nullptr, doc.m_Matte.m_pData);
        EXPECT_EQ(0, memcmp(built.m_pData, doc.m_Matte.m_pData, built.m_nSize));
    }
}

// The notice of a build is handled after another job, whose result differs, has run: the build
// is still judged by its own result.
TEST_F(ToolBoxTest, ABuildsNoticeHandledAfterAnotherJobStillTakesItsOwnResult)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    CCutoutHistory& history = *g_AppContext.m_pCutoutHistory;
    PrepareMatteDoc(40, 30, MatteParts{true, true, false});
    box.SetMode(TRUE, 2, FALSE);
    ASSERT_TRUE(history.Reset());
    ASSERT_EQ(1, history.AddStep(&doc, HISTORY_SNAPSHOT, 0, "start"));
    host.calls.clear();

    JobNotices notices(box);
    // Set before the command is sent. The build then runs to its end, but the tool box does not
    // learn of it until Release, which leaves room for the second job.
    notices.hold = true;
    box.SendMessage(WM_COMMAND, CToolBox::ID_BUILD_SELECTION, 0);
    ASSERT_TRUE(PumpUntil([&] { return notices.held.size() == 1; }));
    ASSERT_EQ(0, g_ProcessThread.GetResult()) << "the build worked";
    // Another job, refused: the worker's last answer is now a failure.
    EXPECT_EQ(-1, g_ProcessThread.StartJob(box.m_hWnd, nullptr, nullptr, 0, 0, 100, 1));
    // The job with null arguments is refused with -1 and leaves a failure as the worker's last
    // result. A tool box that read this shared result when handling the notice would take the good
    // build for a failed one and record no step.
    ASSERT_NE(0, g_ProcessThread.GetResult());

    notices.Release();
    EXPECT_EQ(2, history.GetStepCount()) << "the build's own result counts";
    EXPECT_NE(nullptr, doc.m_Matte.m_pData);
    EXPECT_EQ((std::vector<std::string>{"html checkresult.htm Check Result"}), host.calls);
}

// ---- the background picker and the single-colour pane ----

class ToolBoxWithPaneTest : public ToolBoxTest {
protected:
    // The base fixture's `box` exists beside paneBox with its own host, whose pane is null, so the
    // calls logged in bluePane come from paneBox.
    testutil::FakeBlueMattingPane bluePane;
    FakeHost paneHost;
    CToolBox paneBox;

    void SetUp() override
    {
        ToolBoxTest::SetUp();
        // The host knows the pane before the tool box is created, as the tool box hands its picker
        // to the pane while it is being set up.
        paneHost.pane = &bluePane;
        paneHost.bChooser = TRUE;
        paneHost.nChooserAnswer = IDOK;
        paneBox.SetView(&view);
        paneBox.SetTipPanel(&tip);
        paneBox.SetHost(&paneHost);
        ASSERT_TRUE(paneBox.CreateEx(0, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, 100, 20, 70, 420, nullptr, nullptr));
        paneBox.ShowWindow(SW_SHOWNOACTIVATE);
        PumpPending();
    }
    void TearDown() override
    {
        if (paneBox.m_hWnd)
            paneBox.DestroyWindow();
        ToolBoxTest::TearDown();
    }
};

TEST_F(ToolBoxWithPaneTest, ThePickerLeadsTheColourScreenAndMeetsThePane)
{
    ASSERT_FALSE(paneBox.GetList(CToolBox::LIST_COLOR_SCREEN).empty());
    EXPECT_EQ(&paneBox.m_BkPickerTool, paneBox.GetList(CToolBox::LIST_COLOR_SCREEN)[0]);
    EXPECT_EQ(&paneBox.m_BkPickerTool, bluePane.pPicker);
    EXPECT_EQ(std::vector<std::string>{"SetPickerTool"}, bluePane.calls);
}

// The batch's first photograph is keyed by a job that reads the pane's parameter block while
// it runs: the picker's reset, which rewrites that block, has to come before the job starts.
TEST_F(ToolBoxWithPaneTest, EnteringTheSingleColourMethodResetsThePickerBeforeABatchStarts)
{
    // In the batch row ResetParams has to stand before ProcessBatchImage. For one photograph the
    // old batch is cleared first and nothing is processed; a method given directly leaves the
    // batch alone, and the contours do not touch the pane.
    struct Case {
        const char* name;
        int method;  // -1: the chooser's answer decides
        int result;
        std::vector<std::string> paneCalls;
        std::vector<std::string> hostCalls;
    } cases[] = {
        {"batch", -1, 3, {"ResetParams", "ProcessBatchImage"}, {"chooser", "show 0 on", "expand 0"}},
        {"one photograph", -1, 1, {"ClearBatch", "ResetParams"}, {"chooser", "show 0 on"}},
        {"method 1 given", 1, 0, {"ResetParams"}, {"show 0 on"}},
        {"contours", -1, 2, {}, {"chooser", "show 1 on", "expand 1"}},
        {"method 2 given", 2, 0, {}, {"show 1 on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paneBox.SetMode(FALSE, -1, FALSE);
        // The return to edit mode logs host calls of its own, so both logs are emptied between it
        // and the switch under test.
        bluePane.Clear();
        paneHost.calls.clear();
        paneHost.nChooserResult = c.result;
        paneBox.SetMode(TRUE, c.method, FALSE);
        EXPECT_EQ(c.paneCalls, bluePane.calls);
        EXPECT_EQ(c.hostCalls, paneHost.calls);
    }
}

TEST_F(ToolBoxWithPaneTest, AKeyingByThePickerRedrawsTheButtonsAndShowsTheCheckResultPage)
{
    CCompositeDoc& composite = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&composite);
        composite.RemoveAll();
        ASSERT_TRUE(composite.CreateFilled(40, 30, 0xFF143CC8));
    }
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    ASSERT_TRUE(doc.BeginLayer(&composite));
    paneBox.SetMode(TRUE, 1, FALSE);
    paneBox.SelectTool(&paneBox.m_BkPickerTool);
    EXPECT_EQ(static_cast<IToolEvents*>(&paneBox.m_BkPickerTool), view.tool);
    EXPECT_FALSE(Shown(paneBox.BkModeButton(0)));
    paneHost.calls.clear();

    // The tool's handler takes client coordinates, so the image point (5, 5) is converted with the
    // view's own zoom and origin.
    const POINT at = view.ImageToClient(5, 5);
    paneBox.m_BkPickerTool.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    // The check-result page comes from a message the picker posts once it has taken the result.
    ASSERT_TRUE(PumpUntil([&] { return !paneBox.m_BkPickerTool.IsKeying() && !paneHost.calls.empty(); }));
    // Handles what is still queued, so that a second check-result page, if one were posted, would
    // show in the log.
    PumpPending();

    ASSERT_NE(nullptr, doc.m_Matte.m_pData);
    EXPECT_TRUE(Shown(paneBox.BkModeButton(0))) << "the buttons follow the new matte";
    EXPECT_EQ((std::vector<std::string>{"html checkresult.htm Check Result"}), paneHost.calls);

    paneBox.SelectTool(nullptr);
    {
        CDocLockScope lock(&composite);
        composite.RemoveAll();
    }
}

// ---- the end of a plug-in run ----

TEST_F(ToolBoxTest, LeavingAPluginRunWritesTheResultOrStaysWhenItCannot)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    host.bPlugin = TRUE;
    const std::string exchange = testutil::ScratchPath("toolbox-plugin.tmp");
    // A folder that does not exist makes creating the file fail, with no need for locked files or
    // rights.
    const std::string missing = testutil::ScratchPath("no-such-folder\\toolbox-plugin.tmp");
    // No matte ends the program without a question. IDNO ends it too, but without a file; IDCANCEL
    // stays. IDYES ends it after the file has been written and stays when the file could not be
    // made.
    struct Case {
        const char* name;
        bool matte;
        int answer;       // 0: no question
        std::string path;
        bool ends;
        bool written;
        bool error;
    } cases[] = {
        {"no matte", false, 0, exchange, true, false, false},
        {"cancel", true, IDCANCEL, exchange, false, false, false},
        {"no", true, IDNO, exchange, true, false, false},
        {"yes", true, IDYES, exchange, true, true, false},
        {"yes, but the file cannot be made", true, IDYES, missing, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove(exchange.c_str());
        // the matte after the mode switch: entering the single-colour method puts the layer back
        box.SetMode(TRUE, 1, FALSE);
        PrepareMatteDoc(6, 5, MatteParts{false, false, c.matte});
        host.exitCodes.clear();
        host.calls.clear();
        host.pluginFile = c.path;
        FakeToolPlatform platform;
        if (c.answer)
            platform.answers.push_back(c.answer);
        if (c.error)
            platform.answers.push_back(IDOK);

        EXPECT_EQ(0, box.SetMode(FALSE, -1, TRUE));

        if (c.answer) {
            ASSERT_GE(platform.boxes.size(), 1u);
            EXPECT_EQ(Text("pluginask"), platform.boxes[0].text);
            EXPECT_EQ(box.m_hWnd, platform.boxes[0].hOwner);
            // The low four bits hold the button set; masking leaves out an icon flag such as
            // MB_ICONQUESTION.
            EXPECT_EQ((UINT)MB_YESNOCANCEL, platform.boxes[0].nType & 0xF);
        } else {
            EXPECT_TRUE(platform.boxes.empty());
        }
        // The exit code 0 must have been reported once. EndProcess returns here, which is why the
        // tool box can still be in cut-out mode after an ending case.
        EXPECT_EQ(c.ends ? std::vector<int>{0} : std::vector<int>{}, host.exitCodes);
        EXPECT_TRUE(box.IsCutout()) << "only the end of the program leaves a plug-in run's cut-out mode";
        EXPECT_TRUE(host.calls.empty()) << "the frame is not told to leave";
        EXPECT_EQ(c.written, testutil::FileExists(exchange));
        if (c.error) {
            ASSERT_EQ(2u, platform.boxes.size()) << "a result that was not written is reported";
            EXPECT_EQ(Text("saveerr"), platform.boxes[1].text);
        }
        if (c.written) {
            std::vector<unsigned char> bytes;
            ASSERT_TRUE(testutil::ReadFileBytes(exchange, &bytes));
            // Width and height as two 32-bit little-endian numbers, then 4 bytes a pixel: 8 + 6 *
            // 5 * 4 = 128 bytes. Pixel 1 begins at byte 12 and has its matte value, 255, at byte
            // 15.
            ASSERT_EQ(8u + 6 * 5 * 4, bytes.size());
            EXPECT_EQ(6u, GetLe32(bytes.data()));
            EXPECT_EQ(5u, GetLe32(bytes.data() + 4));
            for (int i = 0; i < 30; ++i) {
                const CPixel work = doc.m_WorkImage.m_pData[i];
                EXPECT_EQ(work.blue, bytes[8 + i * 4]);
                EXPECT_EQ(work.red, bytes[8 + i * 4 + 2]);
                EXPECT_EQ(doc.m_Matte.m_pData[i], bytes[8 + i * 4 + 3]) << "the matte is the alpha";
            }
        }
        // With plug-in mode off the tool box really leaves cut-out mode; left on, this call would
        // go through the question and the end of the program again.
        host.bPlugin = FALSE;
        box.SetMode(FALSE, -1, FALSE);
        host.bPlugin = TRUE;
    }
    remove(exchange.c_str());
}

TEST(ToolBoxIcons, TheButtonsIconsLoadAtTheirOwnSizes)
{
    struct Case {
        int id, width, height;
    } cases[] = {{IDI_TOOLBOX_ENTER_CUTOUT, 32, 32},
                 {IDI_TOOLBOX_LEAVE_CUTOUT, 32, 32},
                 {IDI_TOOLBOX_BUILD_SELECTION, 64, 26},
                 {IDI_TOOLBOX_SMALL_BUTTON, 16, 16}};
    for (const Case& c : cases) {
        // Size 0 by 0 without LR_DEFAULTSIZE takes the icon's own size from the resource; LoadIcon
        // would scale to the system's icon size and hide a wrong resource.
        HICON hIcon = (HICON)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id), IMAGE_ICON, 0, 0,
                                          LR_DEFAULTCOLOR);
        ASSERT_NE(nullptr, hIcon) << c.id;
        ICONINFO ii = {};
        // GetIconInfo makes copies of the two bitmaps that belong to the caller, so both are
        // deleted below, apart from the icon itself.
        ASSERT_TRUE(::GetIconInfo(hIcon, &ii));
        BITMAP bm = {};
        ::GetObjectA(ii.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(c.width, bm.bmWidth) << c.id;
        EXPECT_EQ(c.height, bm.bmHeight) << c.id;
        ::DeleteObject(ii.hbmColor);
        ::DeleteObject(ii.hbmMask);
        ::DestroyIcon(hIcon);
    }
}

// ---- pictures ----

TEST_F(ToolBoxTest, GalleryEditAndCutoutMode)
{
    FakeTool tools[8];
    const int n0 = (int)box.GetList(CToolBox::LIST_EDIT).size();
    for (int i = 0; i < 8; ++i) {
        tools[i].m_nIconId = i % 2 ? IDI_TOOLBOX_ENTER_CUTOUT : IDI_TOOLBOX_LEAVE_CUTOUT;
        box.AddTool(&tools[i], i < 5 ? CToolBox::LIST_EDIT : CToolBox::LIST_CONTOURS);
    }
    host.bChooser = TRUE;
    box.SelectTool(&tools[1]);
    box.UpdateButtons();
    PumpPending();
    testutil::Pixels edit = testutil::CaptureClient(box.m_hWnd, false);
    EXPECT_TRUE(testutil::SaveGallery(edit, "toolbox-edit"));
    // the current tool's cell is drawn pressed: its top-left edge dark
    const RECT cell = box.GetCellRect(n0 + 1);
    EXPECT_EQ(testutil::PixelOf((COLORREF)g_AppContext.m_Skin.m_BackDarkColor), edit.At(cell.left, cell.top));

    PrepareMatteDoc(20, 15, MatteParts{true, true, true});
    box.SetMode(TRUE, 2, FALSE);
    PumpPending();
    testutil::Pixels cutout = testutil::CaptureClient(box.m_hWnd, false);
    EXPECT_TRUE(testutil::SaveGallery(cutout, "toolbox-cutout"));
    const RECT rc = box.GetSourceViewRect();
    // The search stays one pixel inside the button, so a dark border cannot pass for text.
    EXPECT_TRUE(testutil::HasDarkPixel(cutout, rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1))
        << "the source-view button's text";
}

// The polygons: the plain one in edit mode, the outer and inner contour polygons first in the
// contours, the matte-modifying one in both cut-out lists (so common to the other methods),
// each named where the tool states follow the matte and each with its own mode panel.
TEST_F(ToolBoxTest, ThePolygonToolsAreInTheirListsAndTheirStatesFollowTheMatte)
{
    const auto& edit = box.GetList(CToolBox::LIST_EDIT);
    EXPECT_NE(edit.end(), std::find(edit.begin(), edit.end(), &box.m_PolygonSelTool));
    const auto& contours = box.GetList(CToolBox::LIST_CONTOURS);
    ASSERT_GE(contours.size(), 3u);
    EXPECT_EQ(&box.m_OutPolygonTool, contours[0]);
    EXPECT_EQ(&box.m_InPolygonTool, contours[1]);
    for (int list : {(int)CToolBox::LIST_COLOR_SCREEN, (int)CToolBox::LIST_CONTOURS, (int)CToolBox::LIST_COMMON}) {
        const auto& tools = box.GetList(list);
        EXPECT_NE(tools.end(), std::find(tools.begin(), tools.end(), &box.m_ModifyPolygonTool)) << list;
    }
    EXPECT_EQ(&box.m_OutPolygonTool, box.m_pOutPolygonTool);
    EXPECT_EQ(&box.m_InPolygonTool, box.m_pInPolygonTool);
    EXPECT_EQ(&box.m_ModifyPolygonTool, box.m_pModifyPolygonTool);
    EXPECT_NE(box.m_OutPolygonTool.m_pPanel, box.m_InPolygonTool.m_pPanel);

    box.SetMode(TRUE, 2, FALSE);
    PrepareMatteDoc(20, 15, MatteParts{true, true, false});
    box.UpdateButtons();
    EXPECT_TRUE(box.m_OutPolygonTool.m_bEnabled);
    EXPECT_FALSE(box.m_ModifyPolygonTool.m_bEnabled);
    PrepareMatteDoc(20, 15, MatteParts{true, true, true});
    box.UpdateButtons();
    EXPECT_FALSE(box.m_InPolygonTool.m_bEnabled);
    EXPECT_TRUE(box.m_ModifyPolygonTool.m_bEnabled);
    box.SetMode(FALSE, -1, FALSE);
}

// The zoom tool is last in every cut-out list and in edit mode, where the eyedropper follows it
// and picks into the tool box's own colour well.
TEST_F(ToolBoxTest, TheZoomToolIsInEveryListAndTheEyedropperFeedsTheWell)
{
    for (int list : {CToolBox::LIST_COLOR_SCREEN, CToolBox::LIST_CONTOURS, CToolBox::LIST_COMMON}) {
        const std::vector<CToolBase*>& tools = box.GetList(list);
        ASSERT_FALSE(tools.empty());
        EXPECT_EQ(&box.m_ZoomTool, tools.back()) << list;
        EXPECT_EQ(tools.end(), std::find(tools.begin(), tools.end(), &box.m_PickerTool)) << list;
    }
    const std::vector<CToolBase*>& edit = box.GetList(CToolBox::LIST_EDIT);
    const auto zoom = std::find(edit.begin(), edit.end(), &box.m_ZoomTool);
    ASSERT_NE(edit.end(), zoom);
    // Checked before the dereference below, as the zoom tool could be the last entry.
    ASSERT_NE(edit.end(), zoom + 1);
    EXPECT_EQ(&box.m_PickerTool, *(zoom + 1));
    EXPECT_EQ(&box.ColorWell(), box.m_PickerTool.m_pColorWell);
    // m_pPanel holds a pointer to the base part, so the panel's address is cast before the
    // comparison.
    EXPECT_EQ(static_cast<CPanelView*>(&box.m_ZoomTool.m_Panel), box.m_ZoomTool.m_pPanel);
}

}  // namespace
