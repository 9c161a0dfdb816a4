// The inner-contour sampling tool of the cut-out by inside and outside contours: each click adds
// one pixel to the inner contour, for thin parts of the subject that the inner contour's
// polygon cannot reach. Every added pixel is one step of the cut-out history.
#pragma once

#include "canvas/BrushProperty.h"
#include "canvas/ToolBase.h"

class CInjectTool : public CToolBase {
public:
    CInjectTool();

    // Refused, with a message, while there is no inner contour to add to.
    BOOL Activate() override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    // The cross where a click adds a pixel; elsewhere the canvas's own cursor.
    BOOL OnSetCursor(RECT rcView, int x, int y) override;

    // The empty panel: the tool has no options.
    CNullNormalProperty m_Panel;
};
