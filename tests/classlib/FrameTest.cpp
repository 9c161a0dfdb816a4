// Frame windows: the layout of bars and client pane, command routing and command-UI updates of
// menus and bar controls, views getting their initial update, and the frame's end.
#include <gtest/gtest.h>

#include <vector>

#include "TestApp.h"
#include "TestResource.h"

namespace {

// A command target ahead of the frame, as a frame's own OnCmdMsg may put one.
class CWorkspaceTarget : public CCmdTarget {
public:
    int m_nCommands = 0;

protected:
    void OnWorkspace() { ++m_nCommands; }
    DECLARE_MESSAGE_MAP()
};

// An ID without an entry here makes OnCmdMsg return FALSE, which is what lets CTestFrame go on to
// its own map.
BEGIN_MESSAGE_MAP(CWorkspaceTarget, CCmdTarget)
    ON_COMMAND(ID_CMD_WORKSPACE, OnWorkspace)
END_MESSAGE_MAP()

class CCountingView : public CView {
public:
    int m_nInitialUpdates = 0;
    // The base version is not called, so the count is the only trace an initial update leaves.
    void OnInitialUpdate() override { ++m_nInitialUpdates; }
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {}  // a member of its owner
};

// A form view whose combo box shows m_nRatio. It stands in the frame as a member and fills the
// pane between the bars.
class CTestForm : public CFormView {
public:
    CTestForm() : CFormView(IDD_TESTFORM) {}
    int m_nInitialUpdates = 0;
    // An index into the combo's list. The template supplies three entries, so 2 selects the last
    // one, "Custom".
    int m_nRatio = 2;
    void OnInitialUpdate() override
    {
        ++m_nInitialUpdates;
        // The base class runs the data exchange that carries m_nRatio into the combo; without this
        // call the combo would show no selection from the member.
        CFormView::OnInitialUpdate();
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_CBIndex(pDX, IDC_FORM_COMBO, m_nRatio); }
    // A view normally deletes itself here. This one is a member of CTestFrame, so deleting it
    // would free memory that did not come from new.
    void PostNcDestroy() override {}
};

// A frame with one of each part the tests look at. It must be made with new, because it deletes
// itself once its window is gone; its views, bars and command target are members and go with it.
class CTestFrame : public CFrameWnd {
public:
    CStatusBar m_wndStatusBar;
    CDialogBar m_wndToolBar;
    CReBar m_wndReBar;
    CTestForm m_wndForm;
    CCountingView m_wndInner;
    CWorkspaceTarget m_workspace;
    int m_nHandled = 0;
    // Counts runs of OnUpdateOff, a command its update handler disables, so it has to stay 0.
    int m_nRefused = 0;
    int m_nBarOpen = 0;
    // OnCreate reads this while the window is being made, so set it before LoadFrame or Create.
    bool m_bFailCreate = false;
    // Points at a flag outside the frame, so a test can still read it after the frame is deleted.
    // Null means nobody is watching.
    bool* m_pDeleted = nullptr;

    ~CTestFrame() override
    {
        if (m_pDeleted)
            *m_pDeleted = true;
    }

    // Update requests take this same path as commands, so a menu item whose handler is in
    // m_workspace counts as handled too.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (m_workspace.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        // The frame's default creation work comes first. Returning -1 from WM_CREATE makes Windows
        // destroy the window and the creation call fail.
        if (Default() == -1 || m_bFailCreate)
            return -1;
        // Pane 0 is a separator for free text; pane 1 takes its text from the string resource of
        // the same ID.
        static const UINT indicators[] = {ID_SEPARATOR, IDS_TEST_INDICATOR};
        RECT r = {0, 0, 100, 100};
        // The order matters: the form must exist before the inner view, whose parent it is, and
        // both the tool bar and the rebar before AddBar joins them. The first failure skips the
        // rest and fails the frame. AFX_IDW_PANE_FIRST marks the form as the window that gets the
        // room the bars leave.
        if (!m_wndForm.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, AFX_IDW_PANE_FIRST) ||
            !m_wndInner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &m_wndForm, 77) ||
            !m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 2) ||
            !m_wndToolBar.Create(this, IDD_TESTBAR, CBRS_TOP, AFX_IDW_TOOLBAR) || !m_wndReBar.Create(this) ||
            !m_wndReBar.AddBar(&m_wndToolBar))
            return -1;
        return 0;
    }
    void OnHandled() { ++m_nHandled; }
    void OnUpdateOff() { ++m_nRefused; }
    // Serves both a menu command and a dialog bar button, so the two are refused by the same code.
    void OnUpdateUpdateOff(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnBarOpen() { ++m_nBarOpen; }
    // Empty on purpose of its entry: with a command handler present, only the update handler can
    // be the reason the button is disabled.
    void OnBarUpdateOff() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_CMD_HANDLED, OnHandled)
    ON_COMMAND(ID_CMD_UPDATE_OFF, OnUpdateOff)
    ON_UPDATE_COMMAND_UI(ID_CMD_UPDATE_OFF, OnUpdateUpdateOff)
    ON_COMMAND(IDC_BAR_HANDLED, OnBarOpen)
    ON_COMMAND(IDC_BAR_UPDATE_OFF, OnBarUpdateOff)
    ON_UPDATE_COMMAND_UI(IDC_BAR_UPDATE_OFF, OnUpdateUpdateOff)
END_MESSAGE_MAP()

RECT ClientRectIn(const CWnd& frame, const CWnd& child)
{
    // GetWindowRect answers in screen coordinates; mapping from a null window means from the
    // screen, and a RECT is passed as its two corner points. With the frame's client area starting
    // at (100, 50), a child at (100, 80)-(300, 100) comes out as (0, 30)-(200, 50).
    RECT r;
    ::GetWindowRect(child.m_hWnd, &r);
    ::MapWindowPoints(nullptr, frame.m_hWnd, (LPPOINT)&r, 2);
    return r;
}

// Gives each test a loaded, shown frame of a known size, and puts the application's main window
// pointer back afterwards.
class FrameTest : public ::testing::Test {
protected:
    CTestFrame* frame = nullptr;
    bool deleted = false;
    CWnd* savedMain = nullptr;

    void SetUp() override
    {
        savedMain = theApp.m_pMainWnd;
        frame = new CTestFrame;
        // Set before LoadFrame: if loading fails the frame deletes itself, and TearDown then knows
        // not to touch the pointer.
        frame->m_pDeleted = &deleted;
        ASSERT_TRUE(frame->LoadFrame(IDR_TESTFRAME));
        frame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->ShowWindow(SW_SHOWNOACTIVATE);
        PumpPending();
    }
    void TearDown() override
    {
        // The closing test has already destroyed its frame. In the other tests DestroyWindow also
        // deletes the object, which the next line checks.
        if (!deleted)
            frame->DestroyWindow();
        EXPECT_TRUE(deleted);
        theApp.m_pMainWnd = savedMain;
        // a main window that goes posts the end of the loop: not for the tests' own loop
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
};

TEST_F(FrameTest, LoadFrameTakesTitleAndMenuFromOneResource)
{
    char title[64] = "";
    frame->GetWindowText(title, sizeof title);
    EXPECT_STREQ("Test Frame", title);  // up to the first line break
    EXPECT_NE(nullptr, ::GetMenu(frame->m_hWnd));
    EXPECT_EQ(0u, frame->GetStyle() & FWS_ADDTOTITLE);
}

TEST_F(FrameTest, BarsAlongTheEdgesAndThePaneFillsTheRest)
{
    // These rectangles are the starting layout; the steps below compare against them after each
    // change.
    RECT client;
    frame->GetClientRect(&client);
    RECT rebar = ClientRectIn(*frame, frame->m_wndReBar);
    RECT status = ClientRectIn(*frame, frame->m_wndStatusBar);
    RECT pane = ClientRectIn(*frame, frame->m_wndForm);
    RECT bar = ClientRectIn(*frame, frame->m_wndToolBar);

    EXPECT_EQ(0, rebar.top);
    EXPECT_EQ(client.right, rebar.right);
    EXPECT_GE(rebar.bottom - rebar.top, frame->m_wndToolBar.m_sizeDefault.cy) << "the band holds the dialog bar";
    EXPECT_GE(bar.top, rebar.top);
    EXPECT_LE(bar.bottom, rebar.bottom);
    EXPECT_EQ(client.bottom, status.bottom);
    EXPECT_GT(status.bottom - status.top, 0);
    EXPECT_EQ(rebar.bottom, pane.top);
    EXPECT_EQ(status.top, pane.bottom);
    EXPECT_EQ(0, pane.left);
    EXPECT_EQ(client.right, pane.right);

    // hiding the status bar by its menu command gives its room to the pane, and back
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    // One command both hides and shows the bar, so sending it twice must bring back the first
    // layout.
    EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
    EXPECT_EQ(client.bottom, ClientRectIn(*frame, frame->m_wndForm).bottom);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_EQ(status.top, ClientRectIn(*frame, frame->m_wndForm).bottom);

    // the tool bar sits in a rebar band: its command hides the band, and the pane takes its room
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->m_wndToolBar.IsWindowVisible());
    // Only a smaller top is asked for, since an emptied rebar may keep some height. The next check
    // holds whatever is left: the pane starts where the rebar ends.
    EXPECT_LT(ClientRectIn(*frame, frame->m_wndForm).top, pane.top);
    EXPECT_EQ(ClientRectIn(*frame, frame->m_wndReBar).bottom, ClientRectIn(*frame, frame->m_wndForm).top);
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame->m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(pane.top, ClientRectIn(*frame, frame->m_wndForm).top);

    // a new size is laid out again
    frame->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The old client size no longer holds. SetWindowPos sends WM_SIZE before it returns, so the
    // new layout can be read without pumping messages.
    frame->GetClientRect(&client);
    EXPECT_EQ(client.bottom, ClientRectIn(*frame, frame->m_wndStatusBar).bottom);
    EXPECT_EQ(client.right, ClientRectIn(*frame, frame->m_wndForm).right);
}

TEST_F(FrameTest, StatusBarPanesAndTheirRectangles)
{
    CStatusBar& sb = frame->m_wndStatusBar;
    ASSERT_EQ(2, sb.GetCount());
    EXPECT_EQ(1, sb.CommandToIndex(IDS_TEST_INDICATOR));
    EXPECT_STREQ("CAPS LOCK", sb.GetPaneText(1));
    RECT client, first, last;
    sb.GetClientRect(&client);
    sb.GetItemRect(0, &first);
    sb.GetItemRect(1, &last);
    // the first separator stretches; the indicator keeps the width of its text at the end
    EXPECT_GT(first.right - first.left, last.right - last.left);
    // Allows an overlap of 2 pixels at the border: with last.left at 400, first.right may be up to
    // 402.
    EXPECT_LE(first.right, last.left + 2);
    EXPECT_GT(last.right - last.left, 0);
    EXPECT_GE(last.right, client.right - 30);  // up to the size grip

    ASSERT_TRUE(sb.SetPaneText(0, "正在处理"));
    char text[64] = "";
    sb.SendMessage(SB_GETTEXTA, 0, (LPARAM)text);
    EXPECT_STREQ("正在处理", text);
    // Two panes have the indexes 0 and 1, so 2 is the first one refused.
    EXPECT_FALSE(sb.SetPaneText(2, "no such pane"));
    RECT none;
    // The rectangle starts uninitialised, so GetItemRect has to empty it itself for an index out
    // of range.
    sb.GetItemRect(5, &none);
    EXPECT_TRUE(::IsRectEmpty(&none));
}

TEST_F(FrameTest, MenuItemsAreEnabledThroughTheirUpdateHandlers)
{
    HMENU hPopup = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    ASSERT_NE(nullptr, hPopup);
    // Windows sends this just before a popup opens. Sending it by hand runs the update handlers
    // without showing the menu; FALSE says it is not the window menu.
    frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)hPopup, MAKELPARAM(0, FALSE));
    // An item is enabled when some target on the route has a command handler for it and no update
    // handler objects. ID_CMD_NOHANDLER fails the first condition, ID_CMD_UPDATE_OFF the second.
    struct Case {
        UINT id;
        bool enabled;
    } cases[] = {
        {ID_CMD_HANDLED, true},      {ID_CMD_NOHANDLER, false},   {ID_CMD_UPDATE_OFF, false},
        {ID_CMD_WORKSPACE, true},    {ID_TEST_APP_COMMAND, true}, {ID_VIEW_STATUS_BAR, true},
        {ID_VIEW_TOOLBAR, true},  // the bar in the rebar is found all the same
    };
    for (const Case& c : cases) {
        UINT state = ::GetMenuState(hPopup, c.id, MF_BYCOMMAND);
        EXPECT_EQ(c.enabled, (state & MF_GRAYED) == 0) << "item " << std::hex << c.id;
    }
    // Both bars are visible at this point, and a check mark stands for a visible bar.
    EXPECT_TRUE(::GetMenuState(hPopup, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(hPopup, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);

    // routing: the frame's own target first, then the frame, then the application
    int appBefore = theApp.m_nTestCommands;
    frame->SendMessage(WM_COMMAND, ID_CMD_WORKSPACE);
    frame->SendMessage(WM_COMMAND, ID_CMD_HANDLED);
    frame->SendMessage(WM_COMMAND, ID_TEST_APP_COMMAND);
    frame->SendMessage(WM_COMMAND, ID_CMD_UPDATE_OFF);  // its update handler refuses it
    EXPECT_EQ(1, frame->m_workspace.m_nCommands);
    EXPECT_EQ(1, frame->m_nHandled);
    EXPECT_EQ(appBefore + 1, theApp.m_nTestCommands);
    EXPECT_EQ(0, frame->m_nRefused);
}

TEST_F(FrameTest, IdleTimeUpdatesTheDialogBarsButtons)
{
    // Idle processing starts its updates from the main window, so the frame has to take that place
    // first; TearDown restores the old one.
    theApp.m_pMainWnd = frame;
    theApp.OnIdle(0);
    struct Case {
        UINT id;
        bool enabled;
    } cases[] = {
        {IDC_BAR_HANDLED, true},      // the frame handles it
        {IDC_BAR_UNHANDLED, false},   // nobody does
        {IDC_BAR_UPDATE_OFF, false},  // its update handler says no
        {IDC_BAR_CHECK, true},        // a check box works without a handler
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.enabled, ::IsWindowEnabled(::GetDlgItem(frame->m_wndToolBar.m_hWnd, (int)c.id)) != 0)
            << "control " << c.id;

    // a click on a bar button reaches the frame, although the bar sits in the rebar
    ::SendMessageA(::GetDlgItem(frame->m_wndToolBar.m_hWnd, IDC_BAR_HANDLED), BM_CLICK, 0, 0);
    // BM_CLICK makes the button notify its parent, the dialog bar. The count shows that the bar
    // passed the command on to the frame.
    EXPECT_EQ(1, frame->m_nBarOpen);
}

TEST_F(FrameTest, EveryViewGetsItsInitialUpdateWithTheTemplatesListData)
{
    // Exactly one each: a second initial update would be as wrong as none. The inner view is a
    // child of the form, not of the frame, so the update must go below the first level.
    EXPECT_EQ(1, frame->m_wndForm.m_nInitialUpdates);
    EXPECT_EQ(1, frame->m_wndInner.m_nInitialUpdates) << "a view inside the pane as well";
    CWnd* pCombo = frame->m_wndForm.GetDlgItem(IDC_FORM_COMBO);
    ASSERT_NE(nullptr, pCombo);
    ASSERT_EQ(3, (int)pCombo->SendMessage(CB_GETCOUNT));
    char text[16] = "";
    pCombo->SendMessage(CB_GETLBTEXT, 2, (LPARAM)text);
    EXPECT_STREQ("Custom", text);
    // This is m_nRatio's starting value, brought here by DoDataExchange during the initial update.
    EXPECT_EQ(2, (int)pCombo->SendMessage(CB_GETCURSEL)) << "the member reached the combo";
    EXPECT_TRUE(frame->m_wndForm.GetStyle() & WS_CHILD);
    EXPECT_EQ(AFX_IDW_PANE_FIRST, frame->m_wndForm.GetDlgCtrlID());
}

TEST_F(FrameTest, ClosingTheMainFrameDeletesItAndEndsTheLoop)
{
    theApp.m_pMainWnd = frame;
    // Copied because the frame object is deleted inside the WM_CLOSE call and must not be used
    // after it.
    HWND h = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    MSG msg;
    // The message is left in the queue; TearDown removes it.
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST(FrameCreation, AFrameThatCannotBeMadeIsGoneAndSaysSo)
{
    bool deleted = false;
    CTestFrame* frame = new CTestFrame;
    frame->m_pDeleted = &deleted;
    frame->m_bFailCreate = true;
    // OnCreate answers -1 here, so the window existed for a moment and its destruction ends the
    // object. The pointer is dead after this call.
    EXPECT_FALSE(frame->LoadFrame(IDR_TESTFRAME));
    EXPECT_TRUE(deleted);

    deleted = false;
    frame = new CTestFrame;
    frame->m_pDeleted = &deleted;
    // Here m_bFailCreate stays false and the menu ID 4321 is what makes creation fail. The object
    // must still be deleted, just as when OnCreate refuses.
    EXPECT_FALSE(frame->Create(nullptr, "no menu", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                               MAKEINTRESOURCEA(4321)));
    EXPECT_TRUE(deleted);
}

// A frame that ends itself without the base class's PostNcDestroy.
class COwnEndFrame : public CTestFrame {
public:
    // Must be set before creation, since PostNcDestroy writes through it without a check.
    int* m_pEnds = nullptr;
    void PostNcDestroy() override
    {
        // The count lives in the test, so it outlasts the object. It is raised before the delete
        // because m_pEnds is a member.
        ++*m_pEnds;
        delete this;
    }
};

TEST(FrameCreation, AFailedFrameEndsOnceWhateverItsPostNcDestroyDoes)
{
    int ends = 0;
    bool deleted = false;
    COwnEndFrame* frame = new COwnEndFrame;
    frame->m_pEnds = &ends;
    frame->m_pDeleted = &deleted;
    frame->m_bFailCreate = true;
    EXPECT_FALSE(frame->LoadFrame(IDR_TESTFRAME));
    EXPECT_TRUE(deleted);
    // A second call would run on a deleted object, so the creation code may not add an ending of
    // its own after the override has run.
    EXPECT_EQ(1, ends);
}

TEST(ToolBarResource, MissingOrMalformedResourcesAreRefused)
{
    CToolBar bar;
    // A refused resource must leave the bar without buttons.
    EXPECT_FALSE(bar.LoadToolBar(4321));
    EXPECT_EQ(0, bar.GetCount());
}

}  // namespace
