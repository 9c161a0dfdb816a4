// The base of every tool that edits a selection-like mask: the rectangle, the ellipse, the
// lasso, the polygons and the magic wand. It owns the mode panel (new, add, subtract), finds the
// mask the tool edits (the layered document's selection unless a tool says otherwise), and
// gives every such tool the same keys: Shift and Ctrl switch to add and subtract for the next
// edit, Space zooms to 4x around the pointer while held, the arrow keys nudge the whole mask by
// one pixel. It also scrolls the view while a drag runs past its edge, redraws the document at
// most every fifth timer tick, and records one history step per finished edit.
#pragma once

#include <cstring>

#include "canvas/PropSel.h"
#include "canvas/ToolBase.h"
#include "core/CompositeDoc.h"
#include "imaging/LPChannel.h"

// Whether the matte document holds a cut-out worth applying or handing back: a matte with at
// least one byte below 255.
BOOL IsSelectionPartial();

class CSelToolBase : public CToolBase {
public:
    CSelToolBase(const char* pszHelpKey, int nIconId);
    ~CSelToolBase() override;

    const char* GetHelpText() override;
    BOOL Activate() override;
    BOOL Deactivate() override;

    // Computes m_ptScrollTarget: the view's origin moved by 64 image pixels along each axis
    // that m_nScrollDirX and m_nScrollDirY name. The base does not scroll; tools that do
    // override this.
    virtual void AutoScroll();
    // Makes the edited mask show: the base has the composite merged anew (the selection is its
    // alpha); tools on the matte document's masks mark that document changed instead.
    virtual void Redraw();
    // The mask the tool edits: the layered document's selection, unless a tool says otherwise.
    virtual CLPChannel* GetTargetMask();
    // Records a pending nudge of the mask as its own step.
    virtual void CommitMove();
    // Records the finished edit as one step; answers the step count, or 0 when the tool keeps
    // its own history.
    virtual int Commit();
    // The mode the next edit combines by (0 new, 1 add, 2 subtract): the mode panel's. A tool
    // that shows a panel of its own instead answers that panel's.
    virtual int GetMode() { return m_PropSel.GetMode(); }

    // The canvas's events the base keeps track of. Tools that override them call these first.
    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    int OnKeyUp(UINT nChar, UINT nFlags) override;
    int OnTimer() override;

    // m_pTarget resolved when still unset; TRUE when the mask holds pixels.
    BOOL HasTargetMask();
    // Frees the mask's pixels under the document lock; TRUE when there were any.
    BOOL ClearTargetMask();
    // The mask exists and at least one byte is not 0.
    BOOL IsMaskNonEmpty();
    // Space pressed (TRUE) or released (FALSE): the temporary 4x zoom around the pointer.
    void SpaceZoom(BOOL bDown);
    // Moves every byte of the mask by (dx, dy); what enters at the opposite edge is 0.
    void MoveMask(int dx, int dy);
    // From m_ptMouse: which way the view should scroll while a drag is past its edge.
    void UpdateAutoScrollDir();
    // The size of the picture the view shows (the canvas), (0, 0) without one.
    SIZE GetCanvasSize();

    // How the finished edit goes into the mask by the panel's mode: new replaces it, add and
    // subtract combine it with what is there. shape is a cleared canvas-sized channel that
    // fill has drawn the edit into; new mode lets fill draw straight into the cleared mask.
    // The mask is made at the canvas's size first when it has no pixels. Runs under the
    // document lock. FALSE when memory runs out or fill fails; the mask is then left as fill
    // or the failure left it.
    template <class Fill>
    BOOL CombineIntoMask(Fill fill);

    CPropSel m_PropSel;
    CLPChannel* m_pTarget;
    BOOL m_bDirty;
    BOOL m_bMovePending;
    BOOL m_bMoveAllowed;
    char m_szHelp[1024];
    BOOL m_bDragging;
    // The edit in progress cleared the old mask when it began (new mode).
    BOOL m_bClearedAtStart = FALSE;
    BOOL m_bAutoScroll;
    // 0 none, 1 add (Shift), 2 subtract (Ctrl); the polygon tools also keep 3 here while the
    // pointer is on their first vertex.
    int m_nTempMode;
    // Bit 1 Shift held, bit 0 Ctrl held.
    BYTE m_nKeyFlags;
    // 0 none, 1 towards the left or top, 2 towards the right or bottom.
    int m_nScrollDirX;
    int m_nScrollDirY;
    POINT m_ptMouse;
    POINT m_ptScrollTarget;

    // The state shared by all selection tools: the tick counter and the temporary zoom.
    static int s_nTicks;
    static BOOL s_bSpaceZoomed;
    static double s_dSavedZoom;
    static POINT s_ptSavedOrigin;

protected:
    // Captures the mouse for the view's window, and gives it back.
    void CaptureMouse();
    void ReleaseMouse();
    // The document the selection tools' edits lock and record in.
    static CCompositeDoc& Doc();
    // Records a step of the selection in the layer history; 0 without a history.
    static int AddSelectionStep(const char* pszTextKey);
};

template <class Fill>
BOOL CSelToolBase::CombineIntoMask(Fill fill)
{
    m_pTarget = GetTargetMask();
    if (!m_pTarget)
        return FALSE;
    const SIZE size = GetCanvasSize();
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    CDocLockScope lock(&Doc());
    if (!m_pTarget->m_pData) {
        if (m_pTarget->Create(size.cx, size.cy) != 0)
            return FALSE;
        memset(m_pTarget->m_pData, 0, m_pTarget->m_nSize);
    }
    const int mode = GetMode();
    if (mode == 0) {
        memset(m_pTarget->m_pData, 0, m_pTarget->m_nSize);
        return fill(m_pTarget);
    }
    CLPChannel shape;
    if (shape.Create((int)m_pTarget->m_nWidth, (int)m_pTarget->m_nHeight) != 0)
        return FALSE;
    memset(shape.m_pData, 0, shape.m_nSize);
    if (!fill(&shape))
        return FALSE;
    if (mode == 1)
        m_pTarget->AddMask(&shape);
    else
        m_pTarget->SubtractMask(&shape);
    return TRUE;
}
