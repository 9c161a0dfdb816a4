// The smart adjust of the cut-out by inside and outside contours: re-estimates the matte under
// the brush from two reference colours. A click inside the inner contour takes the foreground
// colour, a click outside the outer contour the background colour (each the mean of the 3 x 3
// pixels of the layer being cut out around the point); painting over the undecided band between
// the contours then moves the matte toward where each pixel's colour lies between the two.
// Shift held only raises the matte, Ctrl held only lowers it. While the tool is chosen the
// canvas shows the known areas as the untouched picture. Every stroke is one step of the cut-out
// history.
#pragma once

#include "canvas/BrushTool.h"
#include "canvas/PropSmartAdj.h"
#include "imaging/LPImage.h"

class CSmartAdjustTool : public CBrushTool {
public:
    CSmartAdjustTool();

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    BOOL SkipsDocumentHistory() override;
    BOOL Activate() override;
    BOOL Deactivate() override;
    void ApplyStroke() override;
    void EndStroke() override;

    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    int OnKeyUp(UINT nChar, UINT nFlags) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnViewChanged() override;

    // The canvas's picture with the known areas shown unmatted.
    CLPImage m_Display;
    CPropSmartAdj m_Panel;
    // 1 while a stroke that this tool started runs.
    int m_bStroking;
    // 1 while the pointer is over the undecided band: the brush circle shows.
    int m_bBrushCursor;
    // Level to matte value.
    BYTE m_Ramp[256];

private:
    // The canvas shows the display image again, or nothing of its own.
    void ShowDisplay(BOOL bShow);
};
