// The crop tool: the user draws a frame on the canvas, an axis-aligned rectangle held to the
// panel's aspect ratio or, with free shape, any convex quadrilateral, and cuts the document to
// it: the rectangle's pixels, or the quadrilateral straightened by the warp (perspective
// correction). While a frame is shown the outside is dimmed, the status bar shows its size, the
// arrow keys nudge it and a double-click or the panel's apply button crops. The free transform
// tool derives from it and uses its mouse handling, frame, overlay and panel.
#pragma once

#include "canvas/CropFrame.h"
#include "canvas/PropCrop.h"
#include "canvas/ToolBase.h"
#include "engine/QuadWarp.h"
#include "imaging/LPImage.h"

class CToolBox;

class CCropTool : public CToolBase {
public:
    // m_nState.
    enum { STATE_NONE = 0, STATE_DRAWING = 1, STATE_SHOWN = 2, STATE_DRAGGING = 3 };

    CCropTool();

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    ~CCropTool() override;
    BOOL Activate() override;
    BOOL Deactivate() override;
    // Crops to the frame shown and records the step (a step that changes nothing without one).
    virtual void Apply();
    // The panel's free-shape check or ratio changed.
    virtual void OnPanelChanged();

    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    int OnKeyDown(UINT nChar, UINT nFlags) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnLButtonDblClk(UINT nFlags, int x, int y) override;
    int OnViewChanged() override;
    // The capture went elsewhere during a drag: the drag ends as a release would end it.
    int OnCaptureChanged(HWND hWndNew) override;

    // The tool box the panel's apply button leaves the tool through (set at registration).
    void SetToolBox(CToolBox* pToolBox) { m_pToolBox = pToolBox; }

    CPropCrop m_Panel;
    int m_nState;
    POINT m_ptStart;
    POINT m_ptEnd;
    CLPImage m_Display;
    CQuadWarp m_Warp;
    CCropFrame m_Frame;

    CToolBox* m_pToolBox;

protected:
    // Both crops; FALSE after the "expect" message, with the document as it was.
    BOOL CropRectangle();
    BOOL CropPerspective();
    // The end point of a new frame: on the ratio's line, or clamped to the picture.
    POINT ConstrainEnd(POINT pt) const;
    void AutoScroll(int x, int y);
    void DrawFrame(CDC* pDC);
    // The frame's size in the status bar's first pane, or an empty pane for a frame that is not
    // an axis-aligned rectangle.
    void ShowFrameStatus();
    void ShowMessage(const char* pszKey);
    SIZE SourceSize() const;
    void EndCapture();

    // The end point the rubber band was last drawn to.
    POINT m_ptDrawn;
    // When drawing last scrolled the canvas.
    int m_bScrolled;
    DWORD m_dwLastScroll;
};
