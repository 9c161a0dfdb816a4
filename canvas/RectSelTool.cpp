/*
 * Turns a mouse drag into a box in the selection mask. The press fixes the anchor, and moves and
 * automatic scrolling update the corner, both in image points. The release builds the outline,
 * combines it into the mask by the panel's mode and records one step. While dragging, the view's
 * redraw callback replaces the XOR band, and the cursor follows the mode.
 */
#include "canvas/RectSelTool.h"

#include "canvas/ToolPlatform.h"
#include "core/IImageView.h"
#include "engine/PolygonToMask.h"
#include "res/resource.h"

CRectSelTool::CRectSelTool() : CRectSelTool("helprectsel", IDI_RECT_SEL)
{
    m_szTipKey = "rectseltip";
}

CRectSelTool::CRectSelTool(const char* pszHelpKey, int nIconId)
    : CSelToolBase(pszHelpKey, nIconId), m_ptAnchor{0, 0}, m_ptCorner{0, 0}, m_ptDrawn{-1, -1}
{
    m_bAutoScroll = TRUE;
}

// ---- the drag ----

int CRectSelTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    CSelToolBase::OnLButtonDown(nFlags, x, y);
    // A second press during a drag is ignored, so the anchor stays where the drag began.
    if (m_bDragging || !m_pView)
        return 0;
    // A nudge not yet recorded keeps its own step before the new edit.
    if (m_bMovePending)
        CommitMove();
    m_bDragging = TRUE;
    m_bAutoScroll = TRUE;
    m_ptAnchor = m_ptCorner = m_pView->ClientToImage(x, y);
    CaptureMouse();
    m_Outline.clear();
    // A new selection replaces the old one from the start of the drag; the composite shows it
    // at the end.
    m_bClearedAtStart = GetMode() == CPropSel::MODE_NEW && HasTargetMask();
    if (m_bClearedAtStart)
        ClearTargetMask();
    return 0;
}

int CRectSelTool::OnMouseMove(UINT nFlags, int x, int y)
{
    if (!m_bDragging || !m_pView)
        return 0;
    CSelToolBase::OnMouseMove(nFlags, x, y);
    m_ptCorner = m_pView->ClientToImage(x, y);
    m_pView->DrawOverlay();
    return 0;
}

int CRectSelTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    // A release whose press was outside the view area ends nothing.
    if (!m_bDragging || !m_pView)
        return 0;
    CSelToolBase::OnMouseMove(nFlags, x, y);
    m_ptCorner = m_pView->ClientToImage(x, y);
    m_ptDrawn = m_ptCorner;
    // Ended before the redraw below, so that OnViewRedrawn draws no further band over the finished
    // selection.
    m_bDragging = FALSE;
    ReleaseMouse();
    BuildOutline();
    ApplyToMask();
    Redraw();
    // Subtracting a box that covers the whole selection, for instance, leaves the mask empty.
    if (IsMaskNonEmpty()) {
        Commit();
    } else {
        // Nothing left selected: no selection at all, recorded as such.
        ClearTargetMask();
        m_bMovePending = FALSE;
        AddSelectionStep("His_selectnone");
    }
    m_Outline.clear();
    return 0;
}

void CRectSelTool::AutoScroll()
{
    CSelToolBase::AutoScroll();
    if (!m_pView)
        return;
    // The origin must move first: the pointer may rest at the same client position, yet after the
    // scroll that position maps to another image point.
    m_pView->SetOrigin(m_ptScrollTarget.x, m_ptScrollTarget.y, FALSE);
    m_ptCorner = m_pView->ClientToImage(m_ptMouse.x, m_ptMouse.y);
    // The full repaint draws the band anew.
    m_pView->Redraw();
}

// ---- the shape ----

void CRectSelTool::BuildOutline()
{
    // Five points, the last closing the box. Anchor (10,20) and corner (50,40) give (10,20),
    // (50,20), (50,40), (10,40), (10,20); the corner may also lie left of or above the anchor.
    m_Outline.clear();
    m_Outline.push_back(m_ptAnchor);
    m_Outline.push_back(POINT{m_ptCorner.x, m_ptAnchor.y});
    m_Outline.push_back(m_ptCorner);
    m_Outline.push_back(POINT{m_ptAnchor.x, m_ptCorner.y});
    m_Outline.push_back(m_ptAnchor);
}

BOOL CRectSelTool::ApplyToMask()
{
    // PolygonToMask reports success as 0, which the callback turns into TRUE for CombineIntoMask.
    return CombineIntoMask([this](CLPChannel* channel) { return PolygonToMask(m_Outline, channel) == 0; });
}

// ---- what the canvas shows ----

void CRectSelTool::DrawBand(CDC* pDC)
{
    // The points are converted at each draw, so the band stays on the same picture area when the
    // view scrolls.
    const POINT a = m_pView->ImageToClient(m_ptAnchor.x, m_ptAnchor.y);
    const POINT c = m_pView->ImageToClient(m_ptCorner.x, m_ptCorner.y);
    DrawXorRect(pDC, a.x, a.y, c.x, c.y);
}

int CRectSelTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    CXorOverlay::OnViewRedrawn(pDC, bErased);
    if (!m_bDragging || !m_pView || (m_ptCorner.x == m_ptDrawn.x && m_ptCorner.y == m_ptDrawn.y))
        return 0;
    // The old band has to go before the new one is drawn, since XOR lines stay visible until they
    // are drawn a second time.
    EraseXorLines(pDC);
    DrawBand(pDC);
    return 0;
}

void CRectSelTool::SetModeCursor()
{
    CToolPlatform& platform = ToolPlatform();
    switch (GetMode()) {
    case CPropSel::MODE_ADD:
        platform.SetCursor(platform.LoadCursor(IDC_SEL_ADD_CURSOR));
        break;
    case CPropSel::MODE_SUBTRACT:
        platform.SetCursor(platform.LoadCursor(IDC_SEL_SUBTRACT_CURSOR));
        break;
    default:
        platform.SetCursor(platform.LoadStandardCursor(IDC_CROSS));
        break;
    }
}

BOOL CRectSelTool::OnSetCursor(RECT, int, int)
{
    SetModeCursor();
    return TRUE;
}

int CRectSelTool::OnKeyDown(UINT nChar, UINT nFlags)
{
    // The base class gets the key first, so the cursor is chosen from the mode in force after its
    // handling, without waiting for a mouse move.
    CSelToolBase::OnKeyDown(nChar, nFlags);
    SetModeCursor();
    return 0;
}

int CRectSelTool::OnKeyUp(UINT nChar, UINT nFlags)
{
    CSelToolBase::OnKeyUp(nChar, nFlags);
    SetModeCursor();
    return 0;
}
