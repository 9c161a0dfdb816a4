// The desaturate brush of edit mode: turns the painted part of the current layer toward grey, to
// take the colour cast a removed backdrop leaves on the edges out of them. Every stroke greys
// from the layer as it was when the stroke began and is one step of the layer history.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/BrushTool.h"
#include "imaging/LPImage.h"

class CLayer;

class CDesatTool : public CBrushTool {
public:
    CDesatTool();

    int BeginStroke() override;
    void ApplyStroke() override;
    void EndStroke() override;

    CNullProperty m_Panel;
    // The current layer's image when the stroke began.
    CLPImage m_SavedImage;

protected:
    // The layer the stroke greys: the current one when it began.
    CLayer* m_pLayer = nullptr;
};
