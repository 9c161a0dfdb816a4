// The text tool's option panel: empty; the text dialog opens beside it.
#pragma once

#include "canvas/PanelView.h"

class CPropText : public CPanelView {
    DECLARE_DYNCREATE(CPropText)
public:
    CPropText();

    // The panel window's left edge as a rectangle one pixel wide from its top to its bottom, on
    // the screen; all zero while the panel has no window.
    RECT GetAnchorRect() const;
};
