// The restore-foreground brush of cut-out mode: a stroke pulls the work image back towards the
// layer being cut out and raises the matte, where too much was taken away. It records its own
// cut-out step.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/BrushTool.h"

class CFreeForePaintTool : public CBrushTool {
public:
    CFreeForePaintTool();
    ~CFreeForePaintTool() override;

    BOOL SkipsDocumentHistory() override;
    void ApplyStroke() override;
    void EndStroke() override;
    int BeginStroke() override;

    CLPChannel m_SavedMatte;
    CNullProperty m_Panel;
};
