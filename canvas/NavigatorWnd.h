// The canvas's small overview: a thumbnail of the whole picture with a frame around the part
// the canvas shows, and a zoom slider. A child of the canvas, hidden until the canvas's corner
// button shows it; while shown it holds the mouse capture and a click outside hides it.
#pragma once

#include "classlib/Afx.h"
#include "imaging/LPImage.h"

class CImageView;

class CNavigatorWnd : public CWnd {
public:
    CNavigatorWnd();
    ~CNavigatorWnd() override;

    // The zoom slider's scale: 20 is 0.1, 50 is 1, 80 would be 6.
    static double SliderToZoom(int x);
    static int ZoomToSlider(double zoom);

    void SetView(CImageView* pView);
    void Show(BOOL bShow);
    void UpdateThumbnail();
    // 0 nothing, 1 thumbnail outside the frame, 2 inside the frame, 3 left of the slider's
    // track, 4 on the track, 5 right of it.
    int HitTest(int x, int y);

    // The thumbnail's rectangle with its 1-pixel frame, in client coordinates.
    RECT GetThumbnailRect() const;
    // The visible-part frame for the canvas's current state, in client coordinates.
    RECT ComputeFrameRect();
    const CLPImage& Thumbnail() const { return m_Thumbnail; }

protected:
    void OnPaint();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

    void ShowAgain();

    RECT m_rcFrame;
    CImageView* m_pView;
    CLPImage m_Thumbnail;
    BOOL m_bDragging;
    POINT m_ptDragOrigin;
    POINT m_ptDragStart;
    POINT m_ptLastMove;
};
