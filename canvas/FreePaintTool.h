// The paint brush of edit mode: a stroke paints the current colour into a layer of its own
// above the current layer, which is merged down into it when the stroke ends.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/BrushTool.h"

class CLayer;

class CFreePaintTool : public CBrushTool {
public:
    CFreePaintTool();
    ~CFreePaintTool() override;

    void ApplyStroke() override;
    void EndStroke() override;
    int BeginStroke() override;

    // The layer of the current stroke; NULL between strokes or when it could not be made.
    CLayer* m_pTempLayer;
    CNullProperty m_Panel;
};
