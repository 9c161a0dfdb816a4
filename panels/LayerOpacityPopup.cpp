/*
 * Sends a slider's position to the owner pane as the opacity of one row. Open loads the slider and
 * the last sent value together; timer ticks, deactivation and Esc all send through Apply, which
 * drops a value already sent. Close lowers m_bOpen, after which Apply does nothing.
 */
#include "panels/LayerOpacityPopup.h"

#include "classlib/MessageMap.h"
#include "panels/TabLayer.h"

BEGIN_MESSAGE_MAP(CLayerOpacityPopup, CDialog)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_ACTIVATE()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CLayerOpacityPopup::CLayerOpacityPopup() : m_pOwnerPane(nullptr), m_nLastApplied(-1), m_nTicks(0), m_bOpen(FALSE)
{
}

int CLayerOpacityPopup::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_Slider.Create(WS_CHILD | WS_VISIBLE | TBS_NOTICKS, CRect(0, 0, WIDTH, HEIGHT), this, IDC_SLIDER))
        return -1;
    m_Slider.SetRange(0, 255, FALSE);
    m_Slider.SetPos(255);
    return 0;
}

int CLayerOpacityPopup::Apply(BOOL hold)
{
    // A nonzero hold keeps the value back without recording it, so a later call still sends it.
    if (!IsOpen() || hold || !m_pOwnerPane)
        return 0;
    const int pos = m_Slider.GetPos();
    if (pos == m_nLastApplied)
        return 0;
    m_nLastApplied = pos;
    m_pOwnerPane->SetLayerOpacity(m_pOwnerPane->GetOpacityPopupLayer(), pos);
    return 1;
}

void CLayerOpacityPopup::Open(int opacity)
{
    m_Slider.SetPos(opacity);
    m_nLastApplied = opacity;
    m_nTicks = 0;
    m_bOpen = TRUE;
    EnableWindow(TRUE);
    ShowWindow(SW_SHOW);
    m_Slider.SetFocus();
}

void CLayerOpacityPopup::Close()
{
    m_bOpen = FALSE;
    KillTimer(TIMER_APPLY);
    ShowWindow(SW_HIDE);
    EnableWindow(FALSE);
}

void CLayerOpacityPopup::InvalidateOwner()
{
    if (m_pOwnerPane && m_pOwnerPane->m_hWnd)
        m_pOwnerPane->InvalidateRect(nullptr, FALSE);
}

void CLayerOpacityPopup::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_APPLY) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (IsWindowVisible()) {
        // Ten visible ticks make one Apply: a drag from 200 to 180 within them sends 180 alone.
        if (++m_nTicks >= TICKS_PER_APPLY) {
            Apply(FALSE);
            m_nTicks = 0;
        }
        return;
    }
    if (KillTimer(TIMER_APPLY)) {
        Apply(FALSE);
        Close();
    }
}

void CLayerOpacityPopup::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CDialog::OnActivate(nState, pWndOther, bMinimized);
    if (nState != WA_INACTIVE || !IsOpen())
        return;
    KillTimer(TIMER_APPLY);
    // Apply has to run before Close, since it answers 0 once the popup counts as closed.
    Apply(FALSE);
    Close();
    InvalidateOwner();
}

void CLayerOpacityPopup::OnKillFocus(CWnd* pNewWnd)
{
    CDialog::OnKillFocus(pNewWnd);
    // The slider taking the focus is the popup keeping it.
    if (pNewWnd && pNewWnd->m_hWnd && (pNewWnd->m_hWnd == m_hWnd || ::IsChild(m_hWnd, pNewWnd->m_hWnd)))
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rc;
    GetWindowRect(&rc);
    // With the pointer still over the popup, the focus is taken back instead of closing.
    if (rc.PtInRect(pt)) {
        SetFocus();
        return;
    }
    Close();
    InvalidateOwner();
}

// Esc closes the popup the way a click elsewhere does, with the last change applied.
void CLayerOpacityPopup::OnCancel()
{
    Apply(FALSE);
    Close();
    InvalidateOwner();
}
