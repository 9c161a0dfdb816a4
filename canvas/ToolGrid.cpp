/*
 * Keeps the lists of tool pointers and turns the current mode and method into one shown list,
 * which painting and hit testing both lay out through the same cell arithmetic. A click or a
 * pointer move is mapped to an enabled tool, which then becomes the current or the raised one.
 * Selecting a tool connects it to the canvas, the tip pane and the property bar, and a failed
 * selection disconnects all three. The view, tip pane and property bar may each be null, and that
 * part is then skipped.
 */
#include "canvas/ToolGrid.h"

#include "canvas/PanelView.h"
#include "canvas/PropertyBar.h"
#include "canvas/ToolBase.h"
#include "canvas/ToolBoxHost.h"
#include "core/IImageView.h"
#include "foundation/AppContext.h"
#include "foundation/ProgressStatusBar.h"

void CToolGrid::AddTool(CToolBase* pTool, int nList)
{
    // The common list cannot be asked for directly; it fills only through the contours branch
    // below.
    if (!pTool || nList < LIST_EDIT || nList > LIST_CONTOURS)
        return;
    m_Lists[nList].push_back(pTool);
    // Order matters: a tool added to the colour screen first and the contours second becomes
    // common, while the reverse order leaves it out.
    if (nList == LIST_CONTOURS) {
        const std::vector<CToolBase*>& screen = m_Lists[LIST_COLOR_SCREEN];
        for (CToolBase* p : screen)
            if (p == pTool) {
                m_Lists[LIST_COMMON].push_back(pTool);
                break;
            }
    }
}

void CToolGrid::ShowMode(BOOL bCutout, int nMethod)
{
    m_bCutout = bCutout;
    m_nMethod = nMethod;
}

int CToolGrid::GetShownList() const
{
    if (!m_bCutout)
        return LIST_EDIT;
    if (m_nMethod == 1)
        return LIST_COLOR_SCREEN;
    if (m_nMethod == 2)
        return LIST_CONTOURS;
    return LIST_COMMON;
}

int CToolGrid::GetTop() const
{
    return (m_bCutout && m_nMethod == 2) ? 95 : 75;
}

RECT CToolGrid::GetCellRect(int nIndex) const
{
    // Index 4 in edit mode gives column 1 and row 1, so left 25, top 95, right 44, bottom 114. The
    // pitch exceeds the size by one, leaving a one-pixel gap that hits no tool.
    const int column = nIndex % GRID_COLUMNS;
    const int row = nIndex / GRID_COLUMNS;
    RECT rc;
    rc.left = GRID_LEFT + CELL_PITCH * column;
    rc.top = GetTop() + CELL_PITCH * row;
    rc.right = rc.left + CELL_SIZE;
    rc.bottom = rc.top + CELL_SIZE;
    return rc;
}

CToolBase* CToolGrid::ToolFromPoint(POINT pt) const
{
    const std::vector<CToolBase*>& list = m_Lists[GetShownList()];
    for (size_t i = 0; i < list.size(); ++i) {
        RECT rc = GetCellRect((int)i);
        // A disabled tool keeps its cell, so the others do not shift, but a point in it counts as
        // empty.
        if (::PtInRect(&rc, pt))
            return list[i]->m_bEnabled ? list[i] : nullptr;
    }
    return nullptr;
}

// ---- selecting a tool ----

void CToolGrid::SelectTool(CToolBase* pTool)
{
    if (pTool == m_pCurrentTool)
        return;
    // A tool that cannot be left now (an unfinished edit it refuses to drop) ends the change
    // with no tool at all rather than the one asked for.
    if (m_pCurrentTool && !m_pCurrentTool->Deactivate())
        pTool = nullptr;
    // Set before Activate runs, so the tool already counts as current and is connected to the
    // canvas while it activates.
    m_pCurrentTool = pTool;
    if (m_pCurrentTool) {
        if (m_pView) {
            m_pView->SetOverlay(m_pCurrentTool->m_pOverlay);
            m_pView->SetTool(m_pCurrentTool->m_pEvents);
        }
        if (m_pTipPanel) {
            const char* help = m_pCurrentTool->GetHelpText();
            CString text = (help && *help) ? CString(help)
                                           : g_AppContext.GetText(m_pCurrentTool->m_szHelpKey ? m_pCurrentTool->m_szHelpKey : "");
            m_pTipPanel->ShowTip(0, text, -1, TRUE);
        }
        if (m_pPropertyBar)
            m_pPropertyBar->ShowPanel(m_pCurrentTool->m_pPanel);
        if (m_pCurrentTool->Activate()) {
            Repaint();
            return;
        }
        // A refused activation falls through to the same clearing as a null tool, undoing the
        // connections made above; Deactivate is not called for it.
        m_pCurrentTool = nullptr;
    }
    if (m_pView) {
        m_pView->SetOverlay(nullptr);
        m_pView->SetTool(nullptr);
    }
    if (m_pTipPanel)
        m_pTipPanel->ShowTip(0, "", -1, TRUE);
    if (m_pPropertyBar)
        m_pPropertyBar->ShowPanel(nullptr);
    Repaint();
}

void CToolGrid::Repaint()
{
    // RDW_UPDATENOW paints before the call returns, so the caller's state must be set by then.
    if (m_pWnd && m_pWnd->m_hWnd)
        m_pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- the pointer ----

void CToolGrid::OnMouseMove(POINT point)
{
    CToolBase* pTool = ToolFromPoint(point);
    // Moves within one cell end here, so the tip and the painting change only when the raised tool
    // does.
    if (pTool == m_pHoverTool || !m_pWnd)
        return;
    m_pHoverTool = pTool;
    CRect rcWindow;
    m_pWnd->GetWindowRect(&rcWindow);
    POINT screen = point;
    m_pWnd->ClientToScreen(&screen);
    if (pTool && pTool->m_szTipKey && *pTool->m_szTipKey)
        ShowToolTip(g_AppContext.GetText(pTool->m_szTipKey), rcWindow.right + 1, screen.y);
    else if (!pTool)
        ShowToolTip("", rcWindow.right + 1, screen.y);
    Repaint();
    if (pTool) {
        // The pointer may leave straight onto the canvas: the tip must not stay over it.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_pWnd->m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
}

void CToolGrid::OnMouseLeave()
{
    if (m_pHoverTool) {
        // Forgetting the tool makes re-entry into the same cell count as a change, which requests
        // the next leave message.
        m_pHoverTool = nullptr;
        ShowToolTip("", 0, 0);
        Repaint();
    }
}

void CToolGrid::ShowToolTip(LPCSTR lpszText, int x, int y)
{
    // Held over both the test and the use of the status bar pointer.
    g_StatusBarLock.Lock();
    if (g_pStatusBar && g_pStatusBar->m_hWnd)
        g_pStatusBar->SetPaneText(0, lpszText, TRUE);
    g_StatusBarLock.Unlock();
    if (lpszText && *lpszText)
        g_HelpTip.ShowAt(x, y, lpszText, nullptr);
    else if (g_HelpTip.m_hWnd)
        g_HelpTip.Hide();
}

// ---- drawing ----

void CToolGrid::Draw(CDC* pDC) const
{
    const std::vector<CToolBase*>& list = m_Lists[GetShownList()];
    for (size_t i = 0; i < list.size(); ++i)
        DrawToolButton(pDC, list[i], GetCellRect((int)i));
}

void CToolGrid::DrawToolButton(CDC* pDC, CToolBase* pTool, const RECT& rc) const
{
    if (!pTool || !pTool->m_bEnabled)
        return;
    CSkin& skin = g_AppContext.m_Skin;
    // The current tool is tested first, so it stays sunken even under the pointer.
    if (pTool == m_pCurrentTool)
        pDC->Draw3dRect(&rc, (COLORREF)skin.m_BackDarkColor, (COLORREF)skin.m_BackLightColor);
    else if (pTool == m_pHoverTool)
        pDC->Draw3dRect(&rc, (COLORREF)skin.m_LightColor, (COLORREF)skin.m_BackDarkColor);
    else
        pDC->Draw3dRect(&rc, (COLORREF)skin.m_BackLightColor, (COLORREF)skin.m_BackColor);
    // Shared icons belong to the system's cache: loaded once, never destroyed here.
    HICON hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(pTool->m_nIconId), IMAGE_ICON, 16, 16,
                                      LR_SHARED);
    if (hIcon)
        ::DrawIconEx(pDC->m_hDC, rc.left + 2, rc.top + 2, hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}
