// The magic wand: one click selects the area of the current layer that is connected to the
// clicked pixel and close to it in colour; a click on a transparent pixel of the layer, or on
// the canvas beside it, selects every transparent or uncovered place instead. The area goes
// into the selection by the mode of the wand's own panel, whose tolerance (0 to 99) says how
// close a colour must be; each click is one history step.
#pragma once

#include "canvas/PropMagicSel.h"
#include "canvas/SelToolBase.h"

class CMagicSelTool : public CSelToolBase {
public:
    CMagicSelTool();

    int OnLButtonDown(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;

    // The area for m_ptSeed, combined into the selection by the mode. FALSE, with the
    // selection as it was, without a current layer or without memory for the area.
    virtual BOOL MagicSelect();

    // The mode a click combines by: Shift or Ctrl held over a selection (add, subtract), else
    // the wand's panel.
    int GetWandMode();

    // The colour-distance threshold of the last click and the clicked image point.
    int m_nThreshold;
    POINT m_ptSeed;
    CPropMagicSel m_PropMagicSel;
};
