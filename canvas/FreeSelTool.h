// The lasso: while the left button is held every mouse position becomes a point of an outline
// drawn in XOR on the canvas; on release the outline is closed, thinned when it is very long,
// and goes into the selection by the panel's mode as one history step.
#pragma once

#include <vector>

#include "canvas/SelToolBase.h"

class CFreeSelTool : public CSelToolBase {
public:
    // Outlines longer than this are thinned before they are filled.
    enum { MAX_POINTS = 1000 };

    CFreeSelTool();

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    void AutoScroll() override;

    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    int OnKeyUp(UINT nChar, UINT nFlags) override;

    void BeginStroke(int x, int y);
    void EndStroke();
    // The closed outline into the selection by the panel's mode. FALSE when memory runs out or
    // the outline cannot be filled (fewer than 3 points).
    BOOL BuildMask();
    // Keeps the first point, every point further than t (|dx| + |dy|) from the last one kept,
    // and the last point; t starts at 4 and grows by one a pass until at most MAX_POINTS
    // remain.
    static void ThinOutline(std::vector<POINT>& points);

    // The outline in image points.
    std::vector<POINT> m_Points;

protected:
    void SetModeCursor();
};
