// The mask pane: a placeholder of the side-panel stack whose entry is never shown.
#pragma once

#include "canvas/PanelView.h"

class CTabMask : public CPanelView {
public:
    CTabMask();
    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;
};
