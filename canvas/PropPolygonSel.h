// The polygon tools' panel with two contour-fitting buttons: "fit inwards" snaps the last
// polygon the tool applied to the edges of the current layer and puts the result in the
// selection; "fit outwards" has no action. The polygon tools carry it; the tool box does not
// show it, so it only acts once a tool hands it itself and its last polygon (SetTool).
#pragma once

#include <vector>

#include "canvas/PropSel.h"
#include "engine/SnakeContour.h"
#include "imaging/LPChannel.h"

class CSelToolBase;

class CPropPolygonSel : public CPropSel {
    DECLARE_DYNCREATE(CPropPolygonSel)
public:
    enum { IDC_SNAKE_OUT = 43013, IDC_SNAKE_IN = 43014 };

    CPropPolygonSel();

    // The tool the panel works for and the polygon it last applied (closed, image points).
    void SetTool(CSelToolBase* pTool, const std::vector<POINT>* pLastPolygon);
    // Both buttons enabled when the tool's last polygon has points.
    void UpdateButtons();

    CSnakeContour m_Snake;
    CButtonST m_btnSnakeIn;
    CButtonST m_btnSnakeOut;
    CSelToolBase* m_pTool;
    const std::vector<POINT>* m_pLastPolygon;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSnakeIn();
    DECLARE_MESSAGE_MAP()
};
