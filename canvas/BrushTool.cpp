/*
 * Runs a brush stroke from the mouse: a press starts it, moves stamp segments into a stroke mask,
 * and release, loss of capture or Deactivate ends it. Stamping happens on every move, while
 * ApplyStroke, which does nothing here, is called at a slower pace with m_rcDirty as the area to
 * write. m_rcPending gathers the areas between those calls, and m_rcStroke gathers the whole
 * stroke so that the next one knows what to clear. Activate has to succeed first, since a press is
 * ignored without a mask. The history position noted at the start tells later steps whether the
 * stroke still stands.
 */
#include "canvas/BrushTool.h"

#include "canvas/BrushProperty.h"
#include "canvas/BrushStroke.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/IImageView.h"
#include "core/IViewSource.h"
#include "core/LayerHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A painting move takes at least this long, so that a fast drag gives fewer, longer segments
// rather than more work than the canvas can show.
const DWORD kPaintInterval = 50;

const RECT kNoRect = {0, 0, 0, 0};

}  // namespace

CBrushTool::CBrushTool(CBrushProperty* pPanel, const char* pszHelpKey, int nIconId)
    : CToolBase(pPanel, pszHelpKey, nIconId), m_bPainting(FALSE), m_nBrushAlpha(255), m_ptLast{0, 0},
      m_ptCursor{0, 0}, m_nRadius(0), m_rcDirty(kNoRect), m_nStrokeHistoryMark(-1), m_rcStroke(kNoRect)
{
    memset(m_Falloff, 0, sizeof m_Falloff);
}

CBrushTool::~CBrushTool() = default;

BOOL CBrushTool::Activate()
{
    SIZE size = {0, 0};
    if (m_pView && m_pView->GetSource())
        size = m_pView->GetSource()->GetSize();
    // Measured from the tip as it is now; when the panel builds another one, it calls
    // RecomputeRadius through the owner set below.
    m_nRadius = ComputeRadius();
    if (m_pPanel)
        m_pPanel->SetOwner(this);
    if (m_StrokeMask.Create((int)size.cx, (int)size.cy) != 0)
        return FALSE;
    // The whole mask is zeroed by the first stroke.
    m_rcStroke = {0, 0, (LONG)size.cx, (LONG)size.cy};
    brush::FillFalloff(m_Falloff);
    return TRUE;
}

BOOL CBrushTool::Deactivate()
{
    // Finished before the mask is freed, because moves still held back have yet to be written from
    // it.
    if (m_bPainting)
        FinishStroke();
    m_StrokeMask.Free();
    return TRUE;
}

CHistoryFile* CBrushTool::StrokeHistory()
{
    if (SkipsDocumentHistory())
        return g_AppContext.m_pCutoutHistory;
    return g_AppContext.m_pLayerHistory;
}

BOOL CBrushTool::StrokeInterrupted()
{
    CHistoryFile* history = StrokeHistory();
    // With the mark taken at 4 and the history now at 3 or 5, something else has moved it and the
    // stroke's step no longer fits. Without a history a stroke never counts as interrupted.
    return history && m_nStrokeHistoryMark != history->GetCurrent();
}

int CBrushTool::BeginStroke()
{
    // Only what the last stroke touched can be other than zero.
    const RECT r = brush::ClipRect(m_rcStroke, (int)m_StrokeMask.m_nWidth, (int)m_StrokeMask.m_nHeight);
    for (LONG y = r.top; y < r.bottom; ++y)
        memset(m_StrokeMask.GetPixelPtr((int)r.left, (int)y), 0, (size_t)(r.right - r.left));
    m_rcStroke = kNoRect;
    m_rcDirty = kNoRect;
    CHistoryFile* history = StrokeHistory();
    m_nStrokeHistoryMark = history ? history->GetCurrent() : -1;
    return 0;
}

void CBrushTool::ApplyStroke()
{
}

void CBrushTool::RecordLayerStep(int nLayerIndex)
{
    if (!g_AppContext.m_pLayerHistory || StrokeInterrupted())
        return;
    g_AppContext.m_pLayerHistory->AddStep(&g_AppContext.m_CompositeDoc, HIS_LAYER_BOTH, nLayerIndex,
                                          g_AppContext.GetText(m_szTipKey));
}

void CBrushTool::SaveMatte(CLPChannel* saved)
{
    const CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
    // On failure the copy is left without pixels, which brush::EraseMatteRect and
    // brush::RestoreRect answer by doing nothing, rather than working from an older matte.
    if (!matte->m_pData || !saved->CopyFrom(matte))
        saved->Free();
}

int CBrushTool::MergeStrokeLayer(CLayer* pTempLayer)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    if (!pTempLayer || StrokeInterrupted())
        return -1;
    // Held until the function returns, so that the index found here still names the same layer
    // when it is merged or deleted.
    CDocLockScope lock(&doc);
    const int index = doc.FindLayer(pTempLayer);
    // Index 0 has no layer beneath it to merge into.
    if (index < 1)
        return -1;
    CLayer* lower = doc.GetLayer(index - 1);
    // The merge runs with the lower layer switched on, and both ways out put its own flag back.
    // When the merge fails the temporary layer is deleted, so the stroke leaves no extra layer
    // behind.
    const int visible = lower->m_bVisible;
    lower->m_bVisible = 1;
    if (!doc.MergeDown(index)) {
        lower->m_bVisible = visible;
        doc.DeleteLayer(index);
        return -1;
    }
    // Looked up again instead of using lower, so nothing depends on that pointer outliving the
    // merge.
    doc.GetLayer(index - 1)->m_bVisible = visible;
    return index - 1;
}

void CBrushTool::EndStroke()
{
    if (SkipsDocumentHistory())
        return;
    RecordLayerStep(g_AppContext.m_CompositeDoc.GetCurLayerIndex());
}

void CBrushTool::StrokeSegment(int x0, int y0, int x1, int y1)
{
    if (!m_pView)
        return;
    const POINT a = m_pView->ClientToImage(x0, y0);
    const POINT b = m_pView->ClientToImage(x1, y1);
    m_rcDirty = brush::StampSegment(&m_StrokeMask, m_Stamp, m_Falloff, m_nBrushAlpha, a, b);
    // An empty rectangle is replaced, not joined: joining with kNoRect would stretch the area to
    // the picture's corner at (0, 0).
    if (m_rcStroke.right <= m_rcStroke.left || m_rcStroke.bottom <= m_rcStroke.top) {
        m_rcStroke = m_rcDirty;
    } else {
        m_rcStroke.left = std::min(m_rcStroke.left, m_rcDirty.left);
        m_rcStroke.top = std::min(m_rcStroke.top, m_rcDirty.top);
        m_rcStroke.right = std::max(m_rcStroke.right, m_rcDirty.right);
        m_rcStroke.bottom = std::max(m_rcStroke.bottom, m_rcDirty.bottom);
    }
}

int CBrushTool::ComputeRadius()
{
    return brush::ComputeRadius(m_Stamp);
}

void CBrushTool::RecomputeRadius()
{
    m_nRadius = ComputeRadius();
}

int CBrushTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    CXorOverlay::OnViewRedrawn(pDC, bErased);
    EraseXorLines(pDC);
    if (!m_pView)
        return 0;
    const double r = m_pView->GetZoom() * m_nRadius;
    if (r < 1.0)
        return 0;
    // More sides for a larger circle: r = 3 gives 12 lines, and from r = 8 on it stays at 32. The
    // radius is scaled by the zoom because the cursor is in window coordinates.
    const int n = std::min((int)(4.0 * r), 32);
    const double step = 6.28318530718 / n;
    double a = 0.0;
    for (int i = 0; i < n; ++i, a += step) {
        const int xa = (int)(m_ptCursor.x + r * std::cos(a) + 0.5), ya = (int)(m_ptCursor.y + r * std::sin(a) + 0.5);
        const int xb = (int)(m_ptCursor.x + r * std::cos(a + step) + 0.5);
        const int yb = (int)(m_ptCursor.y + r * std::sin(a + step) + 0.5);
        DrawXorLine(pDC, xa, ya, xb, yb);
    }
    return 0;
}

int CBrushTool::OnLButtonDown(UINT, int x, int y)
{
    if (m_bPainting || !m_StrokeMask.m_pData)
        return 0;
    m_bPainting = TRUE;
    if (m_pView)
        ToolPlatform().SetCapture(m_pView->GetHwnd());
    m_ptLast = {x, y};
    m_ptCursor = {x, y};
    m_bPendingMove = FALSE;
    BeginStroke();
    // Both ends are the same point, so a click without any movement still places the tip.
    StrokeSegment(x, y, x, y);
    ApplyStroke();
    m_nLastPaint = ToolPlatform().TickCount();
    return 0;
}

int CBrushTool::OnMouseMove(UINT, int x, int y)
{
    m_ptCursor = {x, y};
    if (!m_bPainting) {
        if (m_pView)
            m_pView->DrawOverlay();
        return 0;
    }
    // Every move is stamped into the stroke mask at once (that costs what the brush covers);
    // writing the stroke into the document and showing it is paced to one update per 50 ms
    // without holding the window up: the next update (or the end of the stroke) writes what
    // the moves in between stamped.
    StrokeSegment(m_ptLast.x, m_ptLast.y, x, y);
    m_ptLast = {x, y};
    if (!m_bPendingMove) {
        m_rcPending = m_rcDirty;
    } else {
        m_rcPending.left = std::min(m_rcPending.left, m_rcDirty.left);
        m_rcPending.top = std::min(m_rcPending.top, m_rcDirty.top);
        m_rcPending.right = std::max(m_rcPending.right, m_rcDirty.right);
        m_rcPending.bottom = std::max(m_rcPending.bottom, m_rcDirty.bottom);
    }
    m_bPendingMove = TRUE;
    if (ToolPlatform().TickCount() - m_nLastPaint < kPaintInterval)
        return 0;
    PaintPendingMove();
    return 0;
}

void CBrushTool::PaintPendingMove()
{
    if (!m_bPendingMove)
        return;
    m_bPendingMove = FALSE;
    // ApplyStroke has to cover all moves since the last update, not just the latest segment that
    // m_rcDirty holds.
    m_rcDirty = m_rcPending;
    ApplyStroke();
    OnViewChanged();
    if (m_pView)
        m_pView->Redraw();
    // Taken after the redraw, so a slow redraw does not use up the pause before the next update.
    m_nLastPaint = ToolPlatform().TickCount();
}

void CBrushTool::FinishStroke()
{
    // What the last moves stamped, held back by the pace, is written before the stroke ends.
    PaintPendingMove();
    // Cleared first: releasing the capture tells this tool again that it is gone.
    m_bPainting = FALSE;
    CToolPlatform& platform = ToolPlatform();
    // After a loss of capture another window may hold it, and that one must not be released.
    if (m_pView && platform.GetCapture() == m_pView->GetHwnd())
        platform.ReleaseCapture();
    EndStroke();
}

int CBrushTool::OnLButtonUp(UINT, int, int)
{
    if (m_bPainting)
        FinishStroke();
    return 0;
}

int CBrushTool::OnCaptureChanged(HWND hWndNew)
{
    // Capture passing to the view's own window is no loss, so the stroke goes on.
    if (m_bPainting && (!m_pView || hWndNew != m_pView->GetHwnd()))
        FinishStroke();
    return 0;
}

BOOL CBrushTool::OnSetCursor(RECT, int, int)
{
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadStandardCursor(IDC_CROSS));
    return TRUE;
}

int CBrushTool::OnViewChanged()
{
    return 0;
}
