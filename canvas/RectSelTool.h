// The rectangle selection tool: a drag draws a rubber band on the canvas; on release the box
// goes into the selection by the panel's mode (new, add, subtract) as one history step. The
// ellipse tool (CRoundSelTool) is the same drag with another outline and another fill.
#pragma once

#include <vector>

#include "canvas/SelToolBase.h"

class CRectSelTool : public CSelToolBase {
public:
    CRectSelTool();

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    // Scrolls the view one step while the drag is past its edge; the corner follows the
    // pointer onto the part of the picture scrolled in.
    void AutoScroll() override;
    // The outline of the dragged shape in image points, into m_Outline.
    virtual void BuildOutline();
    // The dragged shape into the selection by the panel's mode. FALSE when memory runs out or
    // the shape cannot be filled.
    virtual BOOL ApplyToMask();

    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    int OnKeyUp(UINT nChar, UINT nFlags) override;

    // Where the drag began and where the pointer is, in image points.
    POINT m_ptAnchor;
    POINT m_ptCorner;
    // The corner at the end of the last drag: no band is drawn while the corner stays there.
    POINT m_ptDrawn;
    std::vector<POINT> m_Outline;

protected:
    CRectSelTool(const char* pszHelpKey, int nIconId);
    // The cursor of the panel's mode.
    void SetModeCursor();
    // The box between anchor and corner, as the band shows it.
    void DrawBand(CDC* pDC);
};
