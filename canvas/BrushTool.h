// The base of every painting tool: a left-button drag becomes a stroke mask, the strength of
// the stroke at every pixel of the view source, by stamping the brush tip along each mouse
// segment; the brush follows the cursor as an XOR circle. A subclass prepares its work in
// BeginStroke, writes the mask into its document in ApplyStroke (within m_rcDirty, the part the
// last segment touched) and records its step in EndStroke. The tip and the opacity come from the
// tool's option panel, a CBrushProperty.
#pragma once

class CLayer;

#include "canvas/ToolBase.h"
#include "imaging/LPChannel.h"

class CBrushProperty;
class CHistoryFile;

class CBrushTool : public CToolBase {
public:
    CBrushTool(CBrushProperty* pPanel, const char* pszHelpKey, int nIconId);

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    ~CBrushTool() override;
    BOOL Activate() override;
    // Ends a stroke still in progress first, so that leaving the tool mid-drag (Esc) finishes
    // it as a release would.
    BOOL Deactivate() override;
    virtual void ApplyStroke();
    virtual void EndStroke();
    virtual int BeginStroke();

    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnViewChanged() override;
    // Losing the capture mid-stroke ends the stroke as a release would.
    int OnCaptureChanged(HWND hWndNew) override;

    // Stamps the tip along a segment given in client points; sets m_rcDirty.
    void StrokeSegment(int x0, int y0, int x1, int y1);
    int ComputeRadius();
    void RecomputeRadius();

    BOOL m_bPainting;
    CLPChannel m_StrokeMask;
    CLPChannel m_Stamp;
    BYTE m_nBrushAlpha;
    POINT m_ptLast;
    BYTE m_Falloff[100];
    POINT m_ptCursor;
    int m_nRadius;
    RECT m_rcDirty;

protected:
    // The history this tool's steps go to: the cut-out history for a tool that records its own.
    CHistoryFile* StrokeHistory();
    // Whether the history has moved to another step since the stroke began (an undo during the
    // drag): the documents no longer hold what the stroke started from, so it writes nothing
    // further and records no step.
    BOOL StrokeInterrupted();
    // The step every edit-mode brush records: the layer of that index, named by the tip key.
    void RecordLayerStep(int nLayerIndex);
    // The matte document's matte as the stroke begins, which the cut-out brushes work from
    // (saved freed when there is none).
    static void SaveMatte(CLPChannel* saved);
    // The stroke ends (release, lost capture, deactivation): capture released, EndStroke.
    void FinishStroke();
    // What the moves since the last update stamped, written into the document and shown.
    void PaintPendingMove();
    // A stroke's temporary layer merged into the layer under it, which keeps its own visibility
    // (a merge keeps only what shows: a hidden layer would be replaced by the paint alone).
    // Answers the merged layer's index; -1 when the stroke was interrupted or the layer is gone
    // (whatever removed it deleted it), or when it could not be merged (it is then removed
    // rather than left as a layer no step records).
    int MergeStrokeLayer(CLayer* pTempLayer);

    int m_nStrokeHistoryMark;
    // The pace of writing the stroke: when it was last written, and the part of the stroke mask
    // the moves since then stamped.
    DWORD m_nLastPaint = 0;
    RECT m_rcPending = {0, 0, 0, 0};
    BOOL m_bPendingMove = FALSE;
    // The part of the stroke mask the current stroke has touched, zeroed again by the next one.
    RECT m_rcStroke;
};
