#include "canvas/ZoomTool.h"

#include "canvas/ToolPlatform.h"
#include "canvas/ViewLayout.h"
#include "core/IImageView.h"
#include "res/resource.h"

CZoomTool::CZoomTool()
    : CToolBase(&m_Panel, "zoomhelp", IDI_ZOOM_TOOL), m_bTempMode(0), m_nSavedMode(CPropZoom::MODE_ZOOM_IN),
      m_bPanning(0), m_ptPanStart{0, 0}, m_ptPanOrigin{0, 0}
{
    m_szTipKey = "zoom";
    m_Panel.SetOwner(this);
}

BOOL CZoomTool::Deactivate()
{
    EndPan();
    if (m_bTempMode) {
        m_Panel.SetMode(m_nSavedMode);
        m_bTempMode = 0;
    }
    return TRUE;
}

int CZoomTool::OnLButtonDown(UINT, int x, int y)
{
    if (!m_pView)
        return 1;
    switch (m_Panel.GetMode()) {
    case CPropZoom::MODE_ZOOM_IN:
    case CPropZoom::MODE_ZOOM_OUT:
        ZoomViewAtPoint(m_pView, m_Panel.GetMode() == CPropZoom::MODE_ZOOM_IN, x, y);
        break;
    case CPropZoom::MODE_PAN:
        ToolPlatform().SetCapture(m_pView->GetHwnd());
        m_ptPanStart = POINT{x, y};
        m_ptPanOrigin = m_pView->GetOrigin();
        m_bPanning = 1;
        break;
    default:
        break;
    }
    return 1;
}

int CZoomTool::OnMouseMove(UINT nFlags, int x, int y)
{
    if (!m_bPanning || !m_pView)
        return 0;
    // The button was let go where no release reached the tool (the capture was taken away): the
    // drag is over, and a plain move must not scroll.
    if (!(nFlags & MK_LBUTTON)) {
        EndPan();
        return 1;
    }
    const double zoom = m_pView->GetZoom();
    // The picture follows the pointer: a drag to the right shows more of the left.
    const int dx = (int)((x - m_ptPanStart.x) / zoom);
    const int dy = (int)((y - m_ptPanStart.y) / zoom);
    m_pView->SetOrigin(m_ptPanOrigin.x - dx, m_ptPanOrigin.y - dy, TRUE);
    return 1;
}

int CZoomTool::OnLButtonUp(UINT, int, int)
{
    if (!m_bPanning)
        return 0;
    EndPan();
    return 1;
}

int CZoomTool::OnCaptureChanged(HWND hWndNew)
{
    if (!m_bPanning || (m_pView && hWndNew == m_pView->GetHwnd()))
        return 0;
    // Not released here: the capture is another window's now.
    m_bPanning = 0;
    return 1;
}

void CZoomTool::EndPan()
{
    if (!m_bPanning)
        return;
    m_bPanning = 0;
    ToolPlatform().ReleaseCapture();
}

int CZoomTool::OnKeyDown(UINT nChar, UINT)
{
    // A held key repeats its key-down: the mode it switched to stays, and the mode to return to
    // stays the one chosen on the panel.
    if (m_bTempMode)
        return 0;
    int nTemp;
    if (nChar == VK_CONTROL)
        nTemp = CPropZoom::MODE_PAN;
    else if (nChar == VK_SHIFT)
        nTemp = CPropZoom::MODE_ZOOM_OUT;
    else
        return 1;
    m_nSavedMode = m_Panel.GetMode();
    m_Panel.SetMode(nTemp);
    m_bTempMode = 1;
    OnSetCursor(RECT{0, 0, 0, 0}, 0, 0);
    return 1;
}

int CZoomTool::OnKeyUp(UINT, UINT)
{
    if (!m_bTempMode)
        return 0;
    m_Panel.SetMode(m_nSavedMode);
    OnSetCursor(RECT{0, 0, 0, 0}, 0, 0);
    m_bTempMode = 0;
    return 1;
}

BOOL CZoomTool::OnSetCursor(RECT, int, int)
{
    UINT nCursor = IDC_ZOOM_IN_CURSOR;
    if (m_Panel.GetMode() == CPropZoom::MODE_ZOOM_OUT)
        nCursor = IDC_ZOOM_OUT_CURSOR;
    else if (m_Panel.GetMode() == CPropZoom::MODE_PAN)
        nCursor = IDC_ZOOM_PAN_CURSOR;
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadCursor(nCursor));
    return TRUE;
}
