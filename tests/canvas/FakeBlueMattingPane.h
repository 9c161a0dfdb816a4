// A stand-in for the single-colour pane: it records what the background picker and the tool
// box ask of it, in order, with the thread each call came on, and holds the parameter block
// with the pane's defaults.
#pragma once

#include <string>
#include <vector>

#include "canvas/BkPickerTool.h"
#include "canvas/BlueMattingPane.h"

namespace testutil {

class FakeBlueMattingPane : public IBlueMattingPane {
public:
    std::vector<std::string> calls;
    std::vector<DWORD> threads;  // the thread of each call
    BOOL bBatch = FALSE;
    CLPImage batchPhoto;
    CBkPickerTool* pPicker = nullptr;
    // Apply: greyed by the pane while its keying runs, enabled again by EnableApply.
    BOOL bApplyEnabled = TRUE;
    // tolerance 50, levels 32..255, shadow, back-calculation and JPG optimisation on, no feather
    BlueMattingParams params = {CPixel::FromValue(0), 50, 32, 255, TRUE, TRUE, TRUE, FALSE};

    BOOL IsBatchMode() override { return bBatch; }
    void UpdateNextButton() override { Record("UpdateNextButton"); }
    void UpdatePreview() override { Record("UpdatePreview"); }
    void ResetParams() override
    {
        Record("ResetParams");
        params.nTolerance = 50;
        params.bFeather = FALSE;
    }
    void EnableApply() override
    {
        Record("EnableApply");
        bApplyEnabled = TRUE;
    }
    // Apply as the pane answers it: a keying that runs, or has worked, greys it.
    void Apply()
    {
        if (pPicker && pPicker->RekeyFromLayer())
            bApplyEnabled = FALSE;
    }
    BlueMattingParams* GetParams() override { return &params; }
    const CLPImage* GetBatchPhoto() override { return &batchPhoto; }
    void ExpandInStack(BOOL bExpand) override { Record(bExpand ? "Expand" : "Collapse"); }
    void SetPickerTool(CBkPickerTool* pTool) override
    {
        Record("SetPickerTool");
        pPicker = pTool;
    }
    void ClearBatch() override { Record("ClearBatch"); }
    void ProcessBatchImage() override { Record("ProcessBatchImage"); }

    void Clear()
    {
        calls.clear();
        threads.clear();
    }

private:
    void Record(const char* call)
    {
        calls.push_back(call);
        threads.push_back(::GetCurrentThreadId());
    }
};

}  // namespace testutil
