// The small colour picker at the foot of the tool box: the current painting colour in a large
// swatch, white and black beside it, and the six colours most recently replaced below. Clicking
// the large swatch opens the colour dialog; clicking any other swatch makes its colour current.
// The recent colours live in the settings file between runs.
#pragma once

#include "classlib/Afx.h"

class CColorWell : public CWnd {
public:
    CColorWell();
    // Stores the recent colours, then destroys the window.
    ~CColorWell() override;

    // Makes c (a pixel value, blue in the low byte) the current colour; the replaced colour
    // becomes the most recent one.
    void SetColor(int c);
    void DrawSwatch(CDC* pDC, const CRect* pRect, int nColor);

    int m_RecentColors[6];  // pixel values, most recent first
    CRect m_rcCurrent;
    CRect m_rcBlack;
    CRect m_rcWhite;
    CRect m_rcRecent[6];
    CRect* m_pHover;
    int m_bTracking;

protected:
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    // The capture can be taken away (the colour dialog, another window): the well stops
    // tracking so that the next move captures again, and drops its hover frame.
    void OnCaptureChanged(CWnd* pWnd);
    void OnClose();
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    // Whether m_RecentColors came from the settings file: a well whose window was never made
    // must not overwrite the stored colours with ones it never read.
    int m_bLoaded;
};
