// Where the workspace puts its children: from left to right the tool box (only while the
// document has a layer), the canvas, the 8-pixel splitter column with the hide button in its
// middle, and the side-panel stack (only while the panel is shown).
#pragma once

#include "classlib/Afx.h"

struct WorkspaceLayout {
    CRect button;
    CRect stack;    // empty while the panel is hidden
    CRect toolbox;  // empty while there is no layer
    CRect canvas;
};

enum {
    WORKSPACE_TOOLBOX_WIDTH = 70,
    WORKSPACE_SPLITTER_WIDTH = 8,
    WORKSPACE_BUTTON_HEIGHT = 64,
    WORKSPACE_PANEL_MAX = 300,
    // A drag on the splitter of a hidden panel shows it only past this width.
    WORKSPACE_SHOW_DRAG = 10,
};

// The children of a w x h client area.
WorkspaceLayout LayOutWorkspace(int w, int h, int panelWidth, BOOL panelShown, BOOL hasLayer);

// The panel width raised to the stack's minimum, then lowered to the maximum.
int ClampPanelWidth(int width, int stackMinimum);

// A splitter drag to x in a client area w wide: the width it asks for, and whether it does
// anything at all (a hidden panel stays hidden until the drag is wide enough).
struct SplitterDrag {
    BOOL act;
    int width;
};
SplitterDrag DragSplitter(int w, int x, BOOL panelShown);
