// What the background picker and the tool box need of the single-colour-backdrop pane, which
// lives with the side panes above them: its parameter block, its previews, its place in the
// side-panel stack and its batch review.
#pragma once

#include "classlib/Afx.h"
#include "engine/BlueMatting.h"
#include "imaging/LPImage.h"

class CBkPickerTool;

class IBlueMattingPane {
public:
    virtual ~IBlueMattingPane() {}
    // TRUE while the batch list is not empty.
    virtual BOOL IsBatchMode() = 0;
    virtual void UpdateNextButton() = 0;
    // The strip of hues the current parameters remove.
    virtual void UpdatePreview() = 0;
    // Feather off, tolerance 50.
    virtual void ResetParams() = 0;
    virtual void EnableApply() = 0;
    // The pane's parameter block with the controls' values read in; the caller sets crKey
    // before it starts a run with it.
    virtual BlueMattingParams* GetParams() = 0;
    // The batch photograph being reviewed, as it was loaded (empty before the first one and once
    // the batch has ended).
    virtual const CLPImage* GetBatchPhoto() = 0;
    // Opens (TRUE) or closes the pane in the side-panel stack.
    virtual void ExpandInStack(BOOL bExpand) = 0;
    // The tool box wires the picker and the pane to each other.
    virtual void SetPickerTool(CBkPickerTool* pTool) = 0;
    // A normal cut-out: the batch list is emptied and batch mode ends.
    virtual void ClearBatch() = 0;
    // Keys out the current batch photograph on the worker thread.
    virtual void ProcessBatchImage() = 0;
};
