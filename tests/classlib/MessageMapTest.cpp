// Dispatch through message maps, reflection of notifications to the control that sent them,
// subclassing of existing windows and command routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApp.h"

namespace {

typedef std::vector<std::string> Log;

// Messages from WM_USER up are free for a window class's own use, so Windows gives these numbers
// no meaning here.
const UINT WM_BASE_ONLY = WM_USER + 1;
const UINT WM_BOTH = WM_USER + 2;
const UINT WM_NOBODY = WM_USER + 3;

// Logs the creation messages and answers two private ones with numbers that tell which handler
// ran: 11 and 12 here, 22 in the derived class.
class CBaseWnd : public CWnd {
public:
    Log log;
    int m_nPostNcDestroy = 0;
    BOOL m_bFailCreate = FALSE;

protected:
    LRESULT OnNcCreateMsg(WPARAM, LPARAM)
    {
        log.push_back("nccreate");
        // The default answer must be returned: a zero result from WM_NCCREATE would stop the
        // creation.
        return Default();
    }
    int OnCreate(LPCREATESTRUCT)
    {
        log.push_back("create");
        // With -1 Windows destroys the half-made window, and the creation call fails.
        return m_bFailCreate ? -1 : 0;
    }
    LRESULT OnBaseOnly(WPARAM, LPARAM) { return 11; }
    LRESULT OnBoth(WPARAM, LPARAM) { return 12; }
    // The tests keep these objects on the stack, so the end of the window is counted and nothing
    // is deleted.
    void PostNcDestroy() override { ++m_nPostNcDestroy; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_MESSAGE(WM_NCCREATE, OnNcCreateMsg)
    ON_WM_CREATE()
    ON_MESSAGE(WM_BASE_ONLY, OnBaseOnly)
    ON_MESSAGE(WM_BOTH, OnBoth)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
protected:
    // This hides the base's function rather than overriding it, as neither is virtual. The entry
    // in the derived map is what makes it win.
    LRESULT OnBoth(WPARAM, LPARAM) { return 22; }
    LRESULT OnSetText(WPARAM, LPARAM lParam)
    {
        log.push_back(std::string("settext ") + (LPCSTR)lParam);
        return Default();  // the window's own procedure stores the text
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_MESSAGE(WM_BOTH, OnBoth)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

TEST(MessageMap, CreationMessagesReachTheObject)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_CHILD, 0, 0, 10, 10, MainWnd().m_hWnd, (HMENU)1));
    // Checked before the log is indexed; later entries do not matter here.
    ASSERT_GE(wnd.log.size(), 2u);
    EXPECT_EQ("nccreate", wnd.log[0]);
    EXPECT_EQ("create", wnd.log[1]);
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));

    // Kept because m_hWnd is null once the window is gone, and the lookup below still needs the
    // old handle.
    HWND h = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

TEST(MessageMap, RefusedCreationLeavesNoWindowBehind)
{
    CDerivedWnd wnd;
    wnd.m_bFailCreate = TRUE;
    // The window gets through WM_NCCREATE before WM_CREATE refuses it, so the object was already
    // attached and has to be detached again, with one PostNcDestroy.
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "w", WS_CHILD, 0, 0, 10, 10, MainWnd().m_hWnd, (HMENU)1));
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

TEST(MessageMap, DerivedEntriesComeFirstThenTheBaseThenDefault)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_CHILD, 0, 0, 10, 10, MainWnd().m_hWnd, (HMENU)1));
    // WM_BASE_ONLY has no entry in the derived map and falls through to the base's 11; WM_BOTH is
    // in both and stops at the derived 22; WM_NOBODY ends in the default procedure, which answers
    // 0.
    struct Case {
        UINT message;
        LRESULT expected;
    } cases[] = {{WM_BASE_ONLY, 11}, {WM_BOTH, 22}, {WM_NOBODY, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, wnd.SendMessage(c.message)) << c.message;

    wnd.SetWindowText("abc");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ("abc", text);
    EXPECT_EQ("settext abc", wnd.log.back());
}

// ---- reflection ----

const UINT ID_OWNERDRAW = 10, ID_PLAIN = 11, ID_COLOURED = 12, ID_LIST = 13;

// A button that handles its own notifications. Windows sends them to the parent, and the parent's
// default handling reflects them back to this object.
class CDrawButton : public CButton {
public:
    int m_nDrawn = 0;
    int m_nClicks = 0;
    void DrawItem(LPDRAWITEMSTRUCT) override { ++m_nDrawn; }

protected:
    void OnReflectedClick() { ++m_nClicks; }
    // The value put in pResult becomes the result of the WM_NOTIFY message, which lets a test see
    // who answered it.
    void OnReflectedNotify(NMHDR*, LRESULT* pResult)
    {
        ++m_nClicks;
        *pResult = 5;
    }
    DECLARE_MESSAGE_MAP()
};

// These plain reflect entries count as handling the notification, so the parent's own entries for
// the same button are not tried.
BEGIN_MESSAGE_MAP(CDrawButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
    ON_NOTIFY_REFLECT(NM_CLICK, OnReflectedNotify)
END_MESSAGE_MAP()

class CColouredStatic : public CStatic {
public:
    CBrush m_brush{RGB(1, 2, 3)};

protected:
    // A brush that is not null settles the matter in the control; null would leave the choice to
    // the parent. The brush is a member, so it stays valid as long as the control object does.
    HBRUSH CtlColor(CDC*, UINT) { return m_brush; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CTallList : public CListBox {
public:
    int m_nMeasured = 0;
    // Windows asks for the height of a fixed owner-drawn list's items while the list is being
    // created, so the request must find this object before Create has returned.
    void MeasureItem(LPMEASUREITEMSTRUCT p) override
    {
        ++m_nMeasured;
        p->itemHeight = 31;
    }
};

// Logs what it gets to handle itself. It has click and notify entries for both buttons, so a
// missing line in the log means that the control took the notification.
class CParentWnd : public CWnd {
public:
    Log log;

protected:
    void OnPlainClicked() { log.push_back("parent clicked plain"); }
    void OnOwnerDrawClicked() { log.push_back("parent clicked owner-drawn"); }
    void OnNotifyClick(NMHDR* p, LRESULT*) { log.push_back("parent notify " + std::to_string(p->idFrom)); }
    void OnDrawItem(int nID, LPDRAWITEMSTRUCT p)
    {
        // Logged before the default call, which leads to the control's DrawItem.
        log.push_back("parent drawitem " + std::to_string(nID));
        CWnd::OnDrawItem(nID, p);  // the default hands it to the control
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_BN_CLICKED(ID_PLAIN, OnPlainClicked)
    ON_BN_CLICKED(ID_OWNERDRAW, OnOwnerDrawClicked)
    ON_NOTIFY(NM_CLICK, ID_OWNERDRAW, OnNotifyClick)
    ON_NOTIFY(NM_CLICK, ID_PLAIN, OnNotifyClick)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class Reflection : public ::testing::Test {
protected:
    // The parent comes first because each control needs its window. As members are destroyed in
    // reverse order, the controls also go before the parent.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                    MainWnd().m_hWnd, (HMENU)2));
        ASSERT_TRUE(drawn.Create("drawn", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 80, 20), &parent, ID_OWNERDRAW));
        ASSERT_TRUE(plain.Create("plain", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 30, 80, 50), &parent, ID_PLAIN));
        ASSERT_TRUE(coloured.Create("text", WS_VISIBLE, CRect(0, 60, 80, 80), &parent, ID_COLOURED));
    }
    CParentWnd parent;
    CDrawButton drawn;
    CButton plain;
    CColouredStatic coloured;
};

TEST_F(Reflection, OwnerDrawReachesTheControlAfterTheParentsHandler)
{
    // Earlier painting may already have raised the count, so it starts again from 0 before a
    // redraw that is carried out at once.
    drawn.m_nDrawn = 0;
    drawn.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    EXPECT_GE(drawn.m_nDrawn, 1);
    ASSERT_FALSE(parent.log.empty());
    EXPECT_EQ("parent drawitem " + std::to_string(ID_OWNERDRAW), parent.log.back());
}

TEST_F(Reflection, CommandNotificationGoesToTheControlThatHandlesIt)
{
    drawn.SendMessage(BM_CLICK);
    plain.SendMessage(BM_CLICK);
    EXPECT_EQ(1, drawn.m_nClicks);
    Log clicks;
    // Owner drawing adds its own lines to the log, so only those that begin with the 14 characters
    // of "parent clicked" are compared.
    for (const std::string& s : parent.log)
        if (s.compare(0, 14, "parent clicked") == 0)
            clicks.push_back(s);
    EXPECT_EQ(Log{"parent clicked plain"}, clicks);
}

TEST_F(Reflection, NotifyGoesToTheControlThatHandlesIt)
{
    NMHDR hdr = {drawn.m_hWnd, ID_OWNERDRAW, (UINT)NM_CLICK};
    // The 5 was set by the button's reflected handler, so the result came back through the parent.
    EXPECT_EQ(5, parent.SendMessage(WM_NOTIFY, ID_OWNERDRAW, (LPARAM)&hdr));
    EXPECT_EQ(1, drawn.m_nClicks);
    NMHDR other = {plain.m_hWnd, ID_PLAIN, (UINT)NM_CLICK};
    parent.SendMessage(WM_NOTIFY, ID_PLAIN, (LPARAM)&other);
    // The whole log is compared: the first notification left no line in it, and the second, which
    // the plain button does not handle, left one.
    EXPECT_EQ(Log{"parent notify " + std::to_string(ID_PLAIN)}, parent.log);
}

TEST_F(Reflection, ControlColoursItselfOthersGetTheDefault)
{
    CClientDC dc(&coloured);
    LRESULT own = parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)coloured.m_hWnd);
    EXPECT_EQ((LRESULT)(HBRUSH)coloured.m_brush, own);
    // The plain button has no colour handler, so the parent's default brush comes back, which must
    // not be the one the static control owns.
    LRESULT other = parent.SendMessage(WM_CTLCOLORBTN, (WPARAM)dc.m_hDC, (LPARAM)plain.m_hWnd);
    EXPECT_NE(own, other);
}

TEST_F(Reflection, MeasureItemReachesAListBoxWhileItIsCreated)
{
    CTallList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(100, 0, 200, 100), &parent, ID_LIST));
    EXPECT_GE(list.m_nMeasured, 1);
    // This is the height MeasureItem filled in, so its answer reached Windows and was not just
    // counted.
    EXPECT_EQ(31, list.GetItemHeight(0));
}

// ---- subclassing an existing control ----

class CLoggingEdit : public CEdit {
public:
    Log log;
    void PreSubclassWindow() override { log.push_back("presubclass"); }

protected:
    void OnChar(UINT nChar, UINT, UINT)
    {
        log.push_back(std::string("char ") + (char)nChar);
        // Hands the character to the edit control's own procedure. Without it the key would be
        // logged but no text would appear.
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoggingEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(Subclassing, ExistingControlRoutesThroughTheObjectUntilReleased)
{
    const int id = 77;
    // Made with the plain Windows call, so no object belongs to it until SubclassDlgItem attaches
    // one.
    HWND h = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, MainWnd().m_hWnd,
                               (HMENU)(INT_PTR)id, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, h);
    // Remembered so the test can tell that releasing the window puts back exactly this procedure.
    LONG_PTR original = ::GetWindowLongPtrA(h, GWLP_WNDPROC);

    CLoggingEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(id, &MainWnd()));
    EXPECT_EQ(h, edit.m_hWnd);
    EXPECT_EQ(&edit, CWnd::FromHandlePermanent(h));
    ::SendMessageA(h, WM_CHAR, 'a', 1);
    EXPECT_EQ((Log{"presubclass", "char a"}), edit.log);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ("a", text);  // the edit's own procedure still did the typing

    CLoggingEdit second;
    // A window can belong to one permanent object at a time, and this one still belongs to edit.
    EXPECT_FALSE(second.SubclassWindow(h));

    EXPECT_EQ(h, edit.UnsubclassWindow());
    EXPECT_EQ(original, ::GetWindowLongPtrA(h, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    ::SendMessageA(h, WM_CHAR, 'b', 1);
    // Still the two entries from before: the 'b' went straight to the control's own procedure.
    EXPECT_EQ(2u, edit.log.size());

    // Once edit has let go, the same window can be taken by another object.
    ASSERT_TRUE(second.SubclassWindow(h));
    ::DestroyWindow(h);
    EXPECT_EQ(nullptr, second.m_hWnd);  // detached when its window went
}

// ---- command routing ----

const UINT ID_CMD = 100, ID_RANGE_FIRST = 200, ID_RANGE_LAST = 209, ID_HELPER = 300, ID_NONE = 500;

class CHelperTarget : public CCmdTarget {
public:
    // Must be set before a command arrives, since OnHelper uses it without a check.
    Log* pLog = nullptr;

protected:
    void OnHelper() { pLog->push_back("helper"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelperTarget, CCmdTarget)
    ON_COMMAND(ID_HELPER, OnHelper)
END_MESSAGE_MAP()

class CCommandWnd : public CWnd {
public:
    Log log;
    BOOL m_bCmdEnabled = TRUE;
    CHelperTarget helper;

    // a helper object first, then this window, then the application
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override
    {
        // The first target that returns TRUE ends the search. Update requests come through here as
        // well, which is how a menu item learns that the helper handles it.
        if (helper.OnCmdMsg(nID, nCode, pExtra, pInfo))
            return TRUE;
        if (CWnd::OnCmdMsg(nID, nCode, pExtra, pInfo))
            return TRUE;
        return AfxGetApp()->OnCmdMsg(nID, nCode, pExtra, pInfo);
    }

protected:
    void OnCmd() { log.push_back("cmd"); }
    void OnRange(UINT nID) { log.push_back("range " + std::to_string(nID)); }
    void OnUpdateCmd(CCmdUI* pCmdUI)
    {
        // Enabling and checking are separate states, so an item can end up greyed and checked at
        // once.
        pCmdUI->Enable(m_bCmdEnabled);
        pCmdUI->SetCheck(1);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(ID_CMD, OnCmd)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_UPDATE_COMMAND_UI(ID_CMD, OnUpdateCmd)
END_MESSAGE_MAP()

TEST(CommandRouting, CommandsReachTheirHandlers)
{
    CCommandWnd wnd;
    wnd.helper.pLog = &wnd.log;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "cmd", WS_CHILD, 0, 0, 10, 10, MainWnd().m_hWnd, (HMENU)3));
    int appCommands = theApp.m_nTestCommands;
    // The range includes both ends: 200 and 209 reach OnRange, 210 reaches nobody. The
    // application's command leaves the window's log empty and shows up only in the application's
    // count.
    struct Case {
        UINT id;
        const char* expected;  // null: nobody in the window's chain
    } cases[] = {
        {ID_CMD, "cmd"},
        {ID_RANGE_FIRST, "range 200"},
        {ID_RANGE_LAST, "range 209"},
        {ID_RANGE_LAST + 1, nullptr},
        {ID_HELPER, "helper"},
        {ID_TEST_APP_COMMAND, nullptr},
    };
    for (const Case& c : cases) {
        wnd.log.clear();
        // A notification code of 0 with no control handle is how a menu choice looks.
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(c.expected ? Log{c.expected} : Log{}, wnd.log) << c.id;
    }
    EXPECT_EQ(appCommands + 1, theApp.m_nTestCommands);

    // a command whose update handler disables it does not run from a menu or a key
    wnd.log.clear();
    wnd.m_bCmdEnabled = FALSE;
    // The 1 in the high word marks an accelerator key. The command is refused before OnCmd runs,
    // so the log stays empty.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD, 1), 0);
    EXPECT_TRUE(wnd.log.empty());
}

TEST(CommandRouting, MenuItemsFollowTheirUpdateHandlers)
{
    // No window is created: the updates only need the object's OnCmdMsg.
    CCommandWnd wnd;
    wnd.helper.pLog = &wnd.log;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_CMD, "cmd");
    menu.AppendMenu(MF_STRING, ID_NONE, "none");
    menu.AppendMenu(MF_STRING, ID_HELPER, "helper");
    wnd.m_bCmdEnabled = FALSE;
    CCmdUI state;
    state.m_pMenu = &menu;
    // Each item needs both values: m_nID finds the update handler, and m_nIndex is the position of
    // the item to change.
    for (UINT i = 0; i < 3; ++i) {
        state.m_nIndex = i;
        state.m_nID = menu.GetMenuItemID((int)i);
        // TRUE disables an item for which no command handler is found, as happens to ID_NONE.
        state.DoUpdate(&wnd, TRUE);
    }
    EXPECT_TRUE(menu.GetMenuState(ID_CMD, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(ID_CMD, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(ID_NONE, MF_BYCOMMAND) & MF_GRAYED);     // nobody handles it
    EXPECT_FALSE(menu.GetMenuState(ID_HELPER, MF_BYCOMMAND) & MF_GRAYED);  // the helper does
}

}  // namespace
