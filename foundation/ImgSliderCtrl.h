// A slider that paints itself: a thin channel with two gradient bars, a thumb icon and the
// current value as text. Clicking the value lets the user type a number.
#pragma once

#include "classlib/Afx.h"

// Asks the user for one line of text into pszBuffer (room for nMaxChars + 1 bytes); TRUE when
// confirmed. The dialogs point g_pfnRunInputBox at their RunInputBox when they start; while it
// is null a click on the slider's value does nothing.
typedef BOOL (*RunInputBoxProc)(char* pszBuffer, int nMaxChars, const char* pszTitle, const char* pszPrompt,
                                BOOL bAllowCancel, BOOL bPrefill);
extern RunInputBoxProc g_pfnRunInputBox;

class CImgSliderCtrl : public CSliderCtrl {
    DECLARE_DYNAMIC(CImgSliderCtrl)
public:
    CImgSliderCtrl();
    ~CImgSliderCtrl() override;

    // Moves the thumb (the control keeps it within its range) and repaints at once.
    void SetPosRedraw(int nPos);
    // The position itself when the range starts above or below 0; from 0 a quadratic scale
    // over the same range, max * (pos / max)^2.
    double GetDisplayValue();
    void Draw(CDC* pDC, BOOL bEnabled, int nPos);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CRect m_rcThumb;
    CRect m_rcValue;
    CFont m_Font;
    int m_bIntegerMode;
    int m_bShowValue;

protected:
    void OnPaint();
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Default handling of the message, then an immediate repaint.
    void DefaultAndRedraw();

    // Icon 286, loaded once and destroyed with the control.
    HICON m_hThumbIcon;
};
