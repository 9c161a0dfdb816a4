// The layer eraser of edit mode: a stroke lowers the current layer's alpha, or on the
// background layer paints towards the current colour, always from the layer as it was when the
// stroke began. It shares the selection eraser's icon, panel and settings.
#pragma once

#include "canvas/SelEraseTool.h"
#include "imaging/LPImage.h"

class CLayer;

class CEraseTool : public CSelEraseTool {
public:
    CEraseTool();
    ~CEraseTool() override;

    BOOL SkipsDocumentHistory() override;
    // Refuses a hidden current layer with a message.
    BOOL Activate() override;
    void ApplyStroke() override;
    void EndStroke() override;
    int BeginStroke() override;

    CLPImage m_SavedImage;
    // The layer being erased; NULL when there is none.
    CLayer* m_pLayer;
};
