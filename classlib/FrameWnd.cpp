/*
 * Runs a frame window from creation to self-deletion. LoadFrame collects the resources and goes
 * through Create; once the window stands, RecalcLayout divides the client area between the visible
 * bars and the pane, and runs again on resizing, on showing or hiding a bar, or at idle time when
 * a layout is pending. Menu commands that toggle bars and the updates that tick their items find
 * the bar through GetControlBar. The object belongs to its window: PostNcDestroy deletes it, so a
 * failed creation can also end its life.
 */
#include "classlib/FrameWnd.h"

#include "classlib/Menu.h"
#include "classlib/MessageMap.h"
#include "classlib/WinApp.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

const RECT CFrameWnd::rectDefault = {(LONG)CW_USEDEFAULT, (LONG)CW_USEDEFAULT, 0, 0};

// The ids from ID_VIEW_TOOLBAR to ID_VIEW_STATUS_BAR serve both as menu commands and as control
// ids: the two range handlers pass the id straight to GetControlBar, so a bar must be created with
// the id of its menu item.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // The walk starts at the parent, so a frame never answers itself. For a popup ::GetParent
    // gives the owner, which lets a dialog find the frame that owns it. Windows without a
    // permanent object are stepped over.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* p = FromHandlePermanent(h);
        if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    }
    return nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A class named by the caller is left alone. Otherwise one is registered with the icon of
    // m_nIDResource, which LoadFrame must therefore set before it calls Create.
    if (!cs.lpszClass) {
        HICON hIcon = m_nIDResource ? ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDResource)) : nullptr;
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1), hIcon);
        if (!cs.lpszClass)
            return FALSE;
    }
    // the frame styles are ours, not the window's
    cs.style &= ~(LONG)FWS_ADDTOTITLE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, void*)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (!hMenu) {
            // No window exists yet that could trigger PostNcDestroy, so it is called by hand to
            // keep the rule that a failed Create has already disposed of the frame.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_hMenuDefault = hMenu;
    // Clears the record of the last destroyed window, so that the comparison after a failed
    // CreateEx speaks of this attempt and not of an earlier object at the same address.
    ForgetLastNcDestroyed();
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu)) {
        // A window that got as far as WM_NCCREATE has been through WM_NCDESTROY and so through
        // PostNcDestroy already, whatever an override of it does: the object may be gone.
        if (LastNcDestroyed() != this) {
            // The window never took the menu over, so it has to be destroyed here. In the other
            // case members must not be touched, because the object may already be deleted.
            if (hMenu)
                ::DestroyMenu(hMenu);
            m_hMenuDefault = nullptr;
            PostNcDestroy();
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext)
{
    m_nIDResource = nIDResource;
    CString title;
    if (title.LoadString(nIDResource)) {
        // Only the first line of the string becomes the title: "Draw\nDocument" gives "Draw".
        // Without a string the title stays empty and creation goes on.
        int nl = title.Find('\n');
        if (nl >= 0)
            title = title.Left(nl);
    }
    // a missing menu resource is no error: the frame then has no menu
    LPCSTR lpszMenu = MAKEINTRESOURCEA(nIDResource);
    if (!::FindResourceA(AfxGetResourceHandle(), lpszMenu, (LPCSTR)RT_MENU))
        lpszMenu = nullptr;
    // After a failure nothing of this object may be used, hence the immediate return.
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, lpszMenu, 0, pContext))
        return FALSE;
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    RecalcLayout();
    return TRUE;
}

void CFrameWnd::PostNcDestroy()
{
    // frames are made with new and live as long as their window
    delete this;
}

void CFrameWnd::OnDestroy()
{
    // the menu in the window goes with it; the default one may have been swapped out
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault && !CMenu::FromHandlePermanent(m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
    Default();
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

// The application is asked only when the frame's own map declines, so a handler in the frame hides
// one for the same command in the application.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- layout ----

namespace {
struct BarSearch {
    UINT nID;
    CControlBar* pFound;
};

// Returning TRUE continues the enumeration. A window with the right id that is not a CControlBar
// is passed over, and the first real bar ends the search.
BOOL CALLBACK FindBar(HWND h, LPARAM lParam)
{
    BarSearch* pSearch = (BarSearch*)lParam;
    if ((UINT)::GetDlgCtrlID(h) != pSearch->nID)
        return TRUE;
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (!p || !p->IsKindOf(RUNTIME_CLASS(CControlBar)))
        return TRUE;
    pSearch->pFound = static_cast<CControlBar*>(p);
    return FALSE;
}
}  // namespace

// A bar put in a rebar band is the rebar's child, so the search goes through every descendant.
CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    if (!m_hWnd)
        return nullptr;
    BarSearch search = {nID, nullptr};
    ::EnumChildWindows(m_hWnd, FindBar, (LPARAM)&search);
    return search.pFound;
}

// Each bar cuts its height off the remaining rectangle and the pane gets what is left. In an 800
// by 600 client area, a top bar of 28 and a bottom bar of 20 leave the pane at (0, 28) with 800 by
// 552. Only direct children are visited, so bars inside a rebar are left to it.
void CFrameWnd::RecalcLayout(BOOL)
{
    // ::MoveWindow sends size messages at once, and their handlers may ask for a layout again;
    // such a nested call is dropped.
    if (!m_hWnd || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    m_bLayoutPending = FALSE;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    HWND hPane = nullptr;
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        UINT nID = (UINT)::GetDlgCtrlID(h);
        // The pane is only remembered here, since its rectangle is not known until every bar has
        // been placed, wherever it stands in the z-order.
        if (nID == AFX_IDW_PANE_FIRST) {
            hPane = h;
            continue;
        }
        // ::IsWindowVisible also requires the frame itself to be visible, so bars take no room
        // while the frame is hidden.
        if (nID < AFX_IDW_CONTROLBAR_FIRST || nID > AFX_IDW_CONTROLBAR_LAST || !::IsWindowVisible(h))
            continue;
        CWnd* p = FromHandlePermanent(h);
        if (!p || !p->IsKindOf(RUNTIME_CLASS(CControlBar)))
            continue;
        CControlBar* pBar = static_cast<CControlBar*>(p);
        DWORD align = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
        int width = rc.right - rc.left;
        if (align & CBRS_ALIGN_BOTTOM) {
            CSize size = pBar->CalcFixedLayout(TRUE, TRUE);
            // The height is cut to the room left, so in a very small window the rectangle shrinks
            // to zero height but never turns inside out.
            int cy = size.cy < rc.bottom - rc.top ? size.cy : rc.bottom - rc.top;
            ::MoveWindow(h, rc.left, rc.bottom - cy, width, cy, TRUE);
            rc.bottom -= cy;
        } else if (align & CBRS_ALIGN_TOP) {
            CSize size = pBar->CalcFixedLayout(TRUE, TRUE);
            int cy = size.cy < rc.bottom - rc.top ? size.cy : rc.bottom - rc.top;
            ::MoveWindow(h, rc.left, rc.top, width, cy, TRUE);
            rc.top += cy;
        }
    }
    if (hPane)
        ::MoveWindow(hPane, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    Default();
    // A minimized frame has no useful client area; laying it out would squeeze the pane to
    // nothing.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    // A bar in a rebar band goes with its band, whose room the rebar then gives up.
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(pBar->m_hWnd));
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CReBar)))
        static_cast<CReBar*>(pParent)->ShowBar(pBar, bShow);
    ::ShowWindow(pBar->m_hWnd, bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // The bar's visibility is changed before this point because RecalcLayout reads it. A delayed
    // layout is only marked, which merges several changes into one pass at idle time.
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

void CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (pBar)
        ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    // With no such bar in the frame the menu item is greyed, matching OnBarCheck, which then does
    // nothing.
    if (!pBar) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(pBar->IsVisible());
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // The frame passes the keyboard focus on to its pane, so that activating the window lets the
    // user type there.
    HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (hPane)
        ::SetFocus(hPane);
    else
        Default();
}

// ---- command-UI updates ----

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    Default();
    if (bSysMenu || !pPopupMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    // The items are updated just before the popup appears, one after another through the same
    // CCmdUI, whose index and id move along with the loop.
    state.m_nIndexMax = (UINT)pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID((int)state.m_nIndex);
        // separators and drop-downs have no command of their own
        if (state.m_nID == 0 || state.m_nID == (UINT)-1)
            continue;
        state.m_pSubMenu = nullptr;
        // system commands belong to the window manager
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // RecalcLayout clears the pending mark itself, so an ordinary layout in between also settles a
    // delayed one.
    if (m_bLayoutPending)
        RecalcLayout();
    return 0;
}
