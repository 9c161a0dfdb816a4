// CFrameWnd: a top-level window with a menu, control bars along its edges and one client pane
// (the child with id AFX_IDW_PANE_FIRST) filling what the bars leave. Commands from menus,
// accelerators and bar controls are routed through OnCmdMsg: the frame's own table, then the
// application's. Menu items and bar controls are enabled through CCmdUI updates.
#pragma once

#include "classlib/ControlBar.h"
#include "classlib/Wnd.h"

// Frame style: the title comes from the frame's string resource. Our frames never change their
// title by themselves; the bit only says where the first title comes from.
#define FWS_ADDTOTITLE 0x00008000L

#define AFX_IDW_PANE_FIRST 0xE900
#define WM_INITIALUPDATE 0x0364  // sent to every view once its frame has been made

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd() = default;

    static const RECT rectDefault;

    // Creates the window with the given menu resource (null: none). A frame whose creation fails
    // has gone through PostNcDestroy (a frame made with new has deleted itself): on FALSE the
    // caller must not touch the object again.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, void* pContext = nullptr);
    // Menu, icon and title (string nIDResource, up to its first '\n') from one resource id; then
    // every view inside the new frame gets WM_INITIALUPDATE. On FALSE as Create.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, void* pContext = nullptr);

    // Places the visible control bars along the top and bottom edges (top bars from the top
    // down, bottom bars from the bottom up, in their z-order) and gives the rest to the client
    // pane.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout() { m_bLayoutPending = TRUE; }

    // The bar with that id anywhere inside the frame, also one in a rebar band.
    CControlBar* GetControlBar(UINT nID) const;
    // Shows or hides the bar (with its band, for a bar in a rebar) and lays out the frame again,
    // now or at the next idle time.
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override;

    BOOL m_bAutoMenuEnable = TRUE;  // menu items whose command has no handler are disabled
    UINT m_nIDResource = 0;
    HMENU m_hMenuDefault = nullptr;

protected:
    BOOL m_bLayoutPending = FALSE;
    BOOL m_bInRecalcLayout = FALSE;

    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnDestroy();
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
