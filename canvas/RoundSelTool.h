// The ellipse selection tool: the rectangle tool's drag, with the ellipse inscribed in the
// dragged box as its band and its shape. The ellipse's edge pixels take the share of 16
// sample points inside it, in steps of 16; pixels wholly inside are 255.
#pragma once

#include "canvas/RectSelTool.h"

class CRoundSelTool : public CRectSelTool {
public:
    CRoundSelTool();

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    void BuildOutline() override;
    BOOL ApplyToMask() override;

    // The dragged box (anchor and corner, the corner renewed from the pointer), as dragged:
    // left may lie right of right.
    RECT GetDragRect();
    // (x - cx)^2 / rx^2 + (y - cy)^2 / ry^2 for the ellipse of the box: 1 on its edge.
    double EllipseValue(double x, double y) const;
    // Every pixel of the box (edges included, clipped to the channel) takes the ellipse's
    // cover of it; pixels outside the box keep their value.
    void RasterizeEllipse(int left, int top, int right, int bottom, CLPChannel* channel) const;

    // The geometry of the last GetDragRect: radii and centre, integer halves toward zero.
    int m_nRx, m_nRy, m_nCx, m_nCy;
};
