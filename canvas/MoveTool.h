// The move tool: drags the current layer, or nudges it with the arrow keys. A selection is
// lifted into a layer of its own first (a floating selection), which then moves; on the
// background a selection is needed. Moves are not recorded one by one: a pending move becomes
// one history step every three seconds of the canvas timer, when another layer starts moving,
// when the tool is left, and before another command records a step of its own.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/ToolBase.h"

class CLayer;
class CCompositeDoc;

class CMoveTool : public CToolBase {
public:
    CMoveTool();

    BOOL Activate() override;
    BOOL Deactivate() override;
    // The pending move is recorded now, before the step of the command about to run.
    void FinishPendingWork() override;

    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnTimer() override;
    // A capture taken away mid-drag (a message box, another window) ends the drag.
    int OnCaptureChanged(HWND hWndNew) override;

    // Moves the moving layer by (dx, dy) image pixels, choosing it first when there is none or
    // the document changed since it was chosen.
    void Move(int dx, int dy);
    // Lifts the selected pixels of the current layer into a new layer that becomes the moving
    // one (or takes the current layer itself when the selection covers it). FALSE when nothing
    // was lifted.
    BOOL FloatSelection();
    // Records the pending move as one step of the moving layer, when that layer is still the
    // document's; a move whose layer has gone (an undo, a delete, a merge since) is dropped.
    void CommitMove();

    CNullNormalProperty m_Panel;
    CLayer* m_pMoveLayer;
    int m_nLastChange;
    POINT m_ptLast;
    int m_bDragging;
    int m_bMoved;

    // Canvas timer ticks of the run, for the periodic commit.
    static int s_nTicks;

private:
    CCompositeDoc& Doc();
    // Whether m_pMoveLayer still names the layer this tool moved: a document changed by someone
    // else since may have freed it, and a new layer may have taken its address, so a layer
    // found there counts only when it is where this tool left it.
    int FindMoveLayer();
    void EndDrag();

    // Where the moving layer was left by the last move, and the document's change counter then.
    RECT m_rcMoved;
};
