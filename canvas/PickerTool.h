// The eyedropper: a click on the canvas takes the colour of the merged picture there (all
// visible layers) as the current colour of the tool box's colour well.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/ToolBase.h"

class CColorWell;
class CCompositeDoc;

class CPickerTool : public CToolBase {
public:
    CPickerTool();

    int OnLButtonDown(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;

    // The document whose merged picture is read; the editor's own unless a test sets another.
    void SetDocument(CCompositeDoc* pDoc) { m_pDoc = pDoc; }

    CNullNormalProperty m_Panel;
    CColorWell* m_pColorWell;

private:
    CCompositeDoc* m_pDoc = nullptr;
};
