/*
 * Gathers image points while the button is down and fills them into the target mask on release.
 * BeginStroke sets m_bDragging and the first point, OnMouseMove adds the others, and EndStroke
 * closes the outline, has BuildMask fill it and commits. The same points feed OnViewRedrawn, so
 * they must stay in m_Points until the drag ends.
 */
#include "canvas/FreeSelTool.h"

#include <cstdlib>

#include "canvas/ToolPlatform.h"
#include "core/IImageView.h"
#include "engine/PolygonToMask.h"
#include "res/resource.h"

CFreeSelTool::CFreeSelTool() : CSelToolBase("helpfreesel", IDI_FREE_SEL)
{
    m_szTipKey = "freeseltip";
    // The lasso does not scroll the view: an outline drawn past the edge keeps its points
    // where the pointer was.
    m_bAutoScroll = FALSE;
}

// ---- the stroke ----

int CFreeSelTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    CSelToolBase::OnLButtonDown(nFlags, x, y);
    BeginStroke(x, y);
    return 0;
}

void CFreeSelTool::BeginStroke(int, int)
{
    if (!m_pView)
        return;
    // A nudge not yet recorded keeps its own step before the new edit.
    if (m_bMovePending)
        CommitMove();
    m_bDragging = TRUE;
    m_pTarget = GetTargetMask();
    CaptureMouse();
    // Only MODE_NEW drops the old selection at the press; the other modes keep it for BuildMask to
    // combine with.
    m_bClearedAtStart = HasTargetMask() && GetMode() == CPropSel::MODE_NEW;
    if (m_bClearedAtStart) {
        ClearTargetMask();
        Redraw();
    }
    m_Points.clear();
    m_Points.push_back(m_pView->ClientToImage(m_ptMouse.x, m_ptMouse.y));
}

int CFreeSelTool::OnMouseMove(UINT nFlags, int x, int y)
{
    if (!m_bDragging || !m_pView)
        return 0;
    // Added before DrawOverlay, which draws the segment that ends at the newest point.
    m_Points.push_back(m_pView->ClientToImage(x, y));
    CSelToolBase::OnMouseMove(nFlags, x, y);
    m_pView->DrawOverlay();
    return 0;
}

int CFreeSelTool::OnLButtonUp(UINT, int, int)
{
    EndStroke();
    return 0;
}

void CFreeSelTool::EndStroke()
{
    if (!m_bDragging)
        return;
    // Cleared before ReleaseMouse: losing the capture sends a message back to the view, and a
    // second EndStroke from there would return at once.
    m_bDragging = FALSE;
    // A click without a move gives two equal points here, too few to fill.
    if (!m_Points.empty())
        m_Points.push_back(m_Points.front());
    ReleaseMouse();
    BuildMask();
    // Emptied before Redraw, so that the repaint no longer draws the outline.
    m_Points.clear();
    // Nothing selected is no selection (an outline too short to fill leaves the cleared mask).
    if (!IsMaskNonEmpty())
        ClearTargetMask();
    Redraw();
    Commit();
}

void CFreeSelTool::AutoScroll()
{
    CSelToolBase::AutoScroll();
    if (!m_pView)
        return;
    // Converted before SetOrigin, while the pointer's client position still belongs to the old
    // origin.
    m_Points.push_back(m_pView->ClientToImage(m_ptMouse.x, m_ptMouse.y));
    m_pView->SetOrigin(m_ptScrollTarget.x, m_ptScrollTarget.y, TRUE);
}

// ---- the shape ----

void CFreeSelTool::ThinOutline(std::vector<POINT>& points)
{
    // Each pass works on what the last one kept. With t = 4 and (0,0) kept, (2,1) is 3 away and
    // goes, while (3,2) is 5 away and stays.
    for (int t = 4; points.size() > MAX_POINTS; ++t) {
        std::vector<POINT> kept;
        kept.reserve(points.size());
        kept.push_back(points.front());
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            const POINT& last = kept.back();
            if (std::llabs((long long)points[i].x - last.x) + std::llabs((long long)points[i].y - last.y) > t)
                kept.push_back(points[i]);
        }
        // The closing point stays however near it is, so the outline remains closed.
        if (points.size() > 1)
            kept.push_back(points.back());
        points.swap(kept);
    }
}

BOOL CFreeSelTool::BuildMask()
{
    if (m_Points.size() > MAX_POINTS)
        ThinOutline(m_Points);
    return CombineIntoMask([this](CLPChannel* channel) { return PolygonToMask(m_Points, channel) == 0; });
}

// ---- what the canvas shows ----

int CFreeSelTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    if (!pDC || !pDC->m_hDC || !m_pView || m_Points.size() < 2)
        return CXorOverlay::OnViewRedrawn(pDC, bErased);
    // The outline is not kept as overlay lines: a full repaint takes it away and it is drawn
    // whole again; between repaints each move adds its newest segment.
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    // White in XOR inverts the pixels below, so a segment drawn twice would vanish; that is why a
    // move draws just the newest one.
    HGDIOBJ hOldPen = pDC->SelectObject(::GetStockObject(WHITE_PEN));
    if (bErased) {
        const POINT first = m_pView->ImageToClient(m_Points[0].x, m_Points[0].y);
        pDC->MoveTo(first.x, first.y);
        for (size_t i = 1; i < m_Points.size(); ++i) {
            const POINT p = m_pView->ImageToClient(m_Points[i].x, m_Points[i].y);
            pDC->LineTo(p.x, p.y);
        }
        CXorOverlay::OnViewRedrawn(pDC, bErased);
    } else {
        const POINT& a = m_Points[m_Points.size() - 2];
        const POINT& b = m_Points.back();
        const POINT ca = m_pView->ImageToClient(a.x, a.y), cb = m_pView->ImageToClient(b.x, b.y);
        pDC->MoveTo(ca.x, ca.y);
        pDC->LineTo(cb.x, cb.y);
    }
    pDC->SelectObject(hOldPen);
    pDC->SetROP2(oldRop);
    return 0;
}

void CFreeSelTool::SetModeCursor()
{
    CToolPlatform& platform = ToolPlatform();
    // Indexed by the mode's number; a mode outside 0 to 2 gets the plain lasso.
    const UINT ids[3] = {IDC_LASSO_CURSOR, IDC_LASSO_ADD_CURSOR, IDC_LASSO_SUBTRACT_CURSOR};
    const int mode = GetMode();
    platform.SetCursor(platform.LoadCursor(ids[mode >= 0 && mode <= 2 ? mode : 0]));
}

BOOL CFreeSelTool::OnSetCursor(RECT, int, int)
{
    SetModeCursor();
    return TRUE;
}

int CFreeSelTool::OnKeyDown(UINT nChar, UINT nFlags)
{
    // The base class handles the key first, so that GetMode is asked afterwards.
    CSelToolBase::OnKeyDown(nChar, nFlags);
    SetModeCursor();
    return 0;
}

int CFreeSelTool::OnKeyUp(UINT nChar, UINT nFlags)
{
    CSelToolBase::OnKeyUp(nChar, nFlags);
    SetModeCursor();
    return 0;
}
