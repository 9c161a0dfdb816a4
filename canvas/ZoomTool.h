// The zoom tool: a click zooms the canvas one level in or out at the clicked point, or, in pan
// mode, a drag moves the picture with the pointer. The panel chooses the mode; holding Shift
// zooms out and holding Ctrl pans until a key is released.
#pragma once

#include "canvas/PropZoom.h"
#include "canvas/ToolBase.h"

class CZoomTool : public CToolBase {
public:
    CZoomTool();

    // A temporary mode ends and a pan drag lets the mouse go: the panel does not keep showing a
    // mode that no key holds any more.
    BOOL Deactivate() override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    int OnKeyUp(UINT nChar, UINT nFlags) override;
    // The capture went to another window (a message box, another program): the drag is over.
    int OnCaptureChanged(HWND hWndNew) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;

    CPropZoom m_Panel;
    int m_bTempMode;
    int m_nSavedMode;
    int m_bPanning;
    POINT m_ptPanStart;
    POINT m_ptPanOrigin;

private:
    void EndPan();
};
