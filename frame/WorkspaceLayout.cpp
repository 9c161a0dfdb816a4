/*
 * Plain arithmetic in client coordinates; no window is touched here. The splitter column is cut
 * off first, and what lies left of it is shared by the tool box and the canvas.
 */
#include "frame/WorkspaceLayout.h"

WorkspaceLayout LayOutWorkspace(int w, int h, int panelWidth, BOOL panelShown, BOOL hasLayer)
{
    WorkspaceLayout l;
    const int buttonTop = h / 2 - WORKSPACE_BUTTON_HEIGHT / 2;
    int free;
    if (panelShown) {
        // With w 1000, h 600 and a 200 panel, the button spans 792 to 800 and 268 to 332, and the
        // stack starts at 800.
        const int buttonLeft = w - panelWidth - WORKSPACE_SPLITTER_WIDTH;
        l.button = CRect(buttonLeft, buttonTop, buttonLeft + WORKSPACE_SPLITTER_WIDTH, buttonTop + WORKSPACE_BUTTON_HEIGHT);
        l.stack = CRect(w - panelWidth, 0, w, h);
        free = buttonLeft;
    } else {
        free = w - WORKSPACE_SPLITTER_WIDTH;
        l.button = CRect(free, buttonTop, free + WORKSPACE_SPLITTER_WIDTH, buttonTop + WORKSPACE_BUTTON_HEIGHT);
        l.stack = CRect(0, 0, 0, 0);
    }
    if (hasLayer) {
        l.toolbox = CRect(0, 0, WORKSPACE_TOOLBOX_WIDTH, h);
        l.canvas = CRect(WORKSPACE_TOOLBOX_WIDTH, 0, free, h);
    } else {
        l.toolbox = CRect(0, 0, 0, 0);
        l.canvas = CRect(0, 0, free, h);
    }
    return l;
}

int ClampPanelWidth(int width, int stackMinimum)
{
    if (width < stackMinimum)
        width = stackMinimum;
    // Tested last, so the maximum wins over a larger stack minimum.
    if (width > WORKSPACE_PANEL_MAX)
        width = WORKSPACE_PANEL_MAX;
    return width;
}

SplitterDrag DragSplitter(int w, int x, BOOL panelShown)
{
    SplitterDrag d;
    // Half the splitter is taken off to keep its middle under the pointer: w 1000 and x 796 give
    // 200.
    d.width = w - x - WORKSPACE_SPLITTER_WIDTH / 2;
    d.act = panelShown || d.width > WORKSPACE_SHOW_DRAG;
    return d;
}
