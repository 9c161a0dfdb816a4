// The selection eraser of cut-out mode: a stroke lowers the matte, from the matte as it was when
// the stroke began, so that going over a place again never erases deeper than the strongest
// stamp. It records its own cut-out step.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/BrushTool.h"

class CSelEraseTool : public CBrushTool {
public:
    CSelEraseTool();
    ~CSelEraseTool() override;

    BOOL SkipsDocumentHistory() override;
    void ApplyStroke() override;
    void EndStroke() override;
    int BeginStroke() override;

    CNullProperty m_Panel;
    CLPChannel m_SavedMatte;
};
