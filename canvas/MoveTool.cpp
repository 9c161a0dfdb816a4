/*
 * Moves a layer, or a selection lifted out of one, by mouse and arrow keys. Both inputs end in
 * Move, which settles which layer moves, shifts its position and refreshes only the touched part
 * of the preview. m_bMoved marks a move not yet in the history; CommitMove turns it into a step
 * and runs the full merge. m_nLastChange is the document's change count as this tool last left it,
 * so a different count means that something else changed the document and the layer has to be
 * chosen or checked again.
 */
#include "canvas/MoveTool.h"

#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <algorithm>

int CMoveTool::s_nTicks = 0;

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT UnionRect(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

CMoveTool::CMoveTool()
    : CToolBase(&m_Panel, "movtoolhelp", IDI_MOVE_TOOL),
      m_pMoveLayer(nullptr),
      m_nLastChange(-1),
      m_ptLast{0, 0},
      m_bDragging(0),
      m_bMoved(0),
      m_rcMoved{0, 0, 0, 0}
{
    m_szTipKey = "movtooltip";
    m_Panel.SetOwner(this);
}

CCompositeDoc& CMoveTool::Doc()
{
    return g_AppContext.m_CompositeDoc;
}

BOOL CMoveTool::Activate()
{
    // Forgets the moving layer, so the first Move after activation chooses afresh from the
    // document's state at that time.
    m_nLastChange = -1;
    m_bDragging = 0;
    m_pMoveLayer = nullptr;
    m_bMoved = 0;
    return TRUE;
}

BOOL CMoveTool::Deactivate()
{
    if (m_bDragging)
        EndDrag();
    // The composite was only previewed while moving: the full merge comes now.
    const BOOL bOwnChange = Doc().m_nChangeCount == m_nLastChange;
    // This call yields a new change count. Ownership is tested before it; if the last change was
    // the tool's own, the new count is taken over, so that CommitMove below still recognises its
    // layer. Otherwise the mismatch stays and FindMoveLayer compares the position.
    const int count = Doc().OnLayersChanged();
    if (bOwnChange)
        m_nLastChange = count;
    CommitMove();
    m_pMoveLayer = nullptr;
    return TRUE;
}

void CMoveTool::FinishPendingWork()
{
    CommitMove();
}

BOOL CMoveTool::OnSetCursor(RECT, int, int)
{
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadStandardCursor(IDC_SIZEALL));
    return TRUE;
}

int CMoveTool::OnLButtonDown(UINT, int x, int y)
{
    CCompositeDoc& doc = Doc();
    // The background without a selection cannot move. The press ends here, since a drag would
    // bring up Move's message box on mouse movement.
    if (doc.GetCurLayerIndex() == 0 && !doc.m_SelMask.m_pData)
        return 1;
    m_bDragging = 1;
    if (m_pView)
        ToolPlatform().SetCapture(m_pView->GetHwnd());
    m_ptLast.x = x;
    m_ptLast.y = y;
    return 1;
}

int CMoveTool::OnMouseMove(UINT, int x, int y)
{
    if (!m_bDragging || !m_pView)
        return 0;
    // Whole image points are subtracted, not client distances scaled. A movement smaller than an
    // image pixel may give 0 now, but it is not lost: the differences add up to the full distance.
    const POINT a = m_pView->ClientToImage(x, y);
    const POINT b = m_pView->ClientToImage(m_ptLast.x, m_ptLast.y);
    Move(a.x - b.x, a.y - b.y);
    m_ptLast.x = x;
    m_ptLast.y = y;
    return 1;
}

void CMoveTool::EndDrag()
{
    // Cleared before the release, because releasing reports a capture change, and OnCaptureChanged
    // should then find no drag.
    m_bDragging = 0;
    HWND hView = m_pView ? m_pView->GetHwnd() : nullptr;
    if (hView && ToolPlatform().GetCapture() == hView)
        ToolPlatform().ReleaseCapture();
}

int CMoveTool::OnLButtonUp(UINT, int, int)
{
    if (m_bDragging)
        EndDrag();
    return 1;
}

int CMoveTool::OnCaptureChanged(HWND hWndNew)
{
    HWND hView = m_pView ? m_pView->GetHwnd() : nullptr;
    if (m_bDragging && hWndNew != hView)
        m_bDragging = 0;
    return 0;
}

int CMoveTool::OnKeyDown(UINT nChar, UINT)
{
    const double zoom = m_pView ? m_pView->GetZoom() : 1.0;
    // One key press moves about one screen pixel but at least one image pixel: zoom 0.25 gives 4,
    // while zoom 2 gives 0.5, cut to 0 and raised to 1.
    int step = zoom > 0 ? (int)(1.0 / zoom) : 1;
    if (step < 1)
        step = 1;
    switch (nChar) {
    case VK_LEFT:
        Move(-step, 0);
        return 1;
    case VK_UP:
        Move(0, -step);
        return 1;
    case VK_RIGHT:
        Move(step, 0);
        return 1;
    case VK_DOWN:
        Move(0, step);
        return 1;
    default:
        return 0;
    }
}

int CMoveTool::OnTimer()
{
    ++s_nTicks;
    // This may fall in the middle of a drag: the distance so far becomes a step, and the drag goes
    // on with the same layer.
    if (s_nTicks % 30 == 0)
        CommitMove();
    if (s_nTicks > 10000)
        s_nTicks = 1;
    return 1;
}

int CMoveTool::FindMoveLayer()
{
    if (!m_pMoveLayer)
        return -1;
    CCompositeDoc& doc = Doc();
    const int index = doc.FindLayer(m_pMoveLayer);
    if (index < 0)
        return -1;
    // With an unchanged count the position needs no check. After a foreign change, a layer left at
    // (10, 10) and now found at (0, 0) does not count as the one moved.
    if (doc.m_nChangeCount != m_nLastChange && !SameRect(doc.GetLayer(index)->GetRect(), m_rcMoved))
        return -1;
    return index;
}

void CMoveTool::CommitMove()
{
    if (!m_bMoved)
        return;
    // Cleared before the checks, so a move that cannot be recorded is dropped once and not tried
    // again on later ticks.
    m_bMoved = 0;
    const int index = FindMoveLayer();
    // Covers both a layer no longer found (-1) and the background (0).
    if (index <= 0 || !g_AppContext.m_pLayerHistory)
        return;
    CCompositeDoc& doc = Doc();
    g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_ATTRIB, index, g_AppContext.GetText(m_szTipKey));
    // The moves were only previewed: the full merge, and the layer pane's picture of the layer,
    // come with the step. The tool's own change keeps its layer chosen.
    const BOOL bOwnChange = doc.m_nChangeCount == m_nLastChange;
    const int count = doc.OnLayersChanged();
    if (bOwnChange)
        m_nLastChange = count;
}

void CMoveTool::Move(int dx, int dy)
{
    CCompositeDoc& doc = Doc();
    if (!m_pMoveLayer || doc.m_nChangeCount != m_nLastChange) {
        // The layer moved before keeps its own step, recorded before anything this choice
        // records (the lifted selection's snapshot).
        CommitMove();
        // The early returns below must leave no old layer behind, or a later call could move it.
        m_pMoveLayer = nullptr;
        const BOOL bSelection = doc.m_SelMask.m_pData != nullptr;
        if (doc.GetCurLayerIndex() == 0 && !bSelection) {
            ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("moverror"), MB_OK);
            return;
        }
        if (bSelection) {
            // On success m_pMoveLayer is set, to the new layer or to the current one, so it can be
            // used below without a test.
            if (!FloatSelection())
                return;
        } else {
            m_pMoveLayer = doc.GetCurLayer();
            if (!m_pMoveLayer)
                return;
        }
        {
            CDocLockScope lock(&doc);
            doc.m_SelMask.Free();
        }
        // Taken after the lift has made its own changes; otherwise the next Move would see a
        // foreign count and choose again.
        m_nLastChange = doc.OnLayersChanged();
        m_rcMoved = m_pMoveLayer->GetRect();
    }
    // A zero move still chooses the layer and lifts the selection, but leaves nothing pending.
    if (dx == 0 && dy == 0)
        return;
    const RECT r1 = m_pMoveLayer->GetRect();
    {
        // Both coordinates change under one lock, so whoever reads under it never sees the layer
        // moved in only one direction.
        CDocLockScope lock(&doc);
        m_pMoveLayer->m_x += dx;
        m_pMoveLayer->m_y += dy;
    }
    m_rcMoved = m_pMoveLayer->GetRect();
    // Old and new place together: a layer spanning x 10 to 110, moved right by 5, refreshes 10 to
    // 115, including the strip it uncovered.
    doc.UpdatePreviewRect(UnionRect(r1, m_rcMoved), 1);
    m_bMoved = 1;
}

BOOL CMoveTool::FloatSelection()
{
    CCompositeDoc& doc = Doc();
    CLayer* c = doc.GetCurLayer();
    // A reference, not a copy: once m_SelMask is freed these pixels are gone, so the lift must be
    // finished first.
    const CLPChannel& sel = doc.m_SelMask;
    if (!c || !c->m_Image.m_pData || !sel.m_pData)
        return FALSE;
    const int cur = doc.GetCurLayerIndex();
    const int cw = (int)c->m_Image.m_nWidth, ch = (int)c->m_Image.m_nHeight;
    const int sw = (int)sel.m_nWidth, sh = (int)sel.m_nHeight;

    // A selection that holds every visible pixel of a layer lying wholly on the canvas moves
    // that layer itself.
    if (cur > 0 && c->m_x >= 0 && c->m_y >= 0 && c->m_x + cw <= sw && c->m_y + ch <= sh) {
        bool covered = true;
        for (int y = 0; y < ch && covered; ++y) {
            const CPixel* row = c->m_Image.GetBuffer(0, y);
            const BYTE* s = sel.GetPixelPtr(c->m_x, c->m_y + y);
            // Transparent pixels do not matter; one visible pixel with a mask value below 255 is
            // enough to need a real lift.
            for (int x = 0; x < cw; ++x)
                if (row[x].alpha && s[x] != 255) {
                    covered = false;
                    break;
                }
        }
        if (covered) {
            // No pixels change on this path, so no snapshot is recorded; the later move gets its
            // own step from CommitMove.
            m_pMoveLayer = c;
            CDocLockScope lock(&doc);
            doc.m_SelMask.Free();
            return TRUE;
        }
    }

    // The canvas pixels where the selection and the layer meet.
    const int x0 = std::max(0, c->m_x), y0 = std::max(0, c->m_y);
    // Ends are exclusive. On a canvas 100 wide, a layer 60 wide at x = -20 gives x 0 to 40, read
    // from the layer's column 20 on.
    const int x1 = std::min(sw, c->m_x + cw), y1 = std::min(sh, c->m_y + ch);
    // The merge thread reads the layers' pixels while it merges.
    CDocLockScope lock(&doc);
    // The code below counts on the new layer standing at cur + 1 and on its image being addressed
    // by canvas coordinates.
    CLayer* n = doc.InsertNewLayer(cur, LAYER_KIND_IMAGE);
    if (!n)
        return FALSE;
    bool lifted = false;
    for (int y = y0; y < y1; ++y) {
        const CPixel* src = c->m_Image.GetBuffer(x0 - c->m_x, y - c->m_y);
        const BYTE* s = sel.GetPixelPtr(x0, y);
        CPixel* dst = n->m_Image.GetBuffer(x0, y);
        for (int x = 0; x < x1 - x0; ++x) {
            // Alpha is split by the mask: alpha 200 under mask 128 lifts 200 * 128 / 255 = 100.
            // The colour is copied unscaled.
            const BYTE a = (BYTE)(src[x].alpha * s[x] / 255);
            dst[x] = src[x];
            dst[x].alpha = a;
            lifted |= a > 0;
        }
    }
    if (!lifted) {
        // Nothing to lift: the layer keeps every pixel as it was.
        doc.DeleteLayer(cur + 1);
        doc.SetCurLayerIndex(cur);
        m_pMoveLayer = nullptr;
        return FALSE;
    }
    const CPixel fore = CPixel::FromValue((DWORD)g_AppContext.m_ForeColor);
    for (int y = y0; y < y1; ++y) {
        CPixel* row = c->m_Image.GetBuffer(x0 - c->m_x, y - c->m_y);
        const CPixel* liftedRow = n->m_Image.GetBuffer(x0, y);
        for (int x = 0; x < x1 - x0; ++x) {
            // What stays is found by subtraction, so rounding loses no alpha: 200 less 100 leaves
            // 100. On an opaque background pixel d weighs the old colour instead: blue 200 with d
            // = 155 over a fore blue of 0 becomes 121.
            const int d = row[x].alpha - liftedRow[x].alpha;
            if (cur > 0) {
                row[x].alpha = (BYTE)d;
            } else {
                // The background cannot be transparent: what was lifted takes the current
                // colour.
                row[x].blue = (BYTE)((row[x].blue * d + fore.blue * (255 - d)) / 255);
                row[x].green = (BYTE)((row[x].green * d + fore.green * (255 - d)) / 255);
                row[x].red = (BYTE)((row[x].red * d + fore.red * (255 - d)) / 255);
            }
        }
    }
    doc.SetCurLayerIndex(cur + 1);
    // Trimmed only after the loops, which address the new image by canvas coordinates.
    n->TrimToContent();
    doc.m_SelMask.Free();
    m_pMoveLayer = n;
    // Recorded with the lift complete and the mask gone, so undo can treat the lift apart from the
    // move that follows.
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, g_AppContext.GetText(m_szTipKey));
    return TRUE;
}
