// The one small pale green popup that shows a hint next to the mouse (the hover tip of skinned
// buttons, the tool name in the tool box). It hides itself once the mouse has moved away from
// where it appeared.
#pragma once

#include "classlib/Afx.h"

class CHelpTipWnd : public CDialog {
public:
    CHelpTipWnd();
    ~CHelpTipWnd() override;

    // Creates the font and the hidden window (template 242) under pParent, starts the 500 ms
    // timer. The two values are not read. 0 when the font or the window cannot be made.
    int Create(LPCSTR lpszText, int nUnused1, int nUnused2, CWnd* pParent);
    // Shows the text at (x, y) in screen coordinates; pNewParent, when given, becomes the
    // window's parent.
    void ShowAt(int x, int y, LPCSTR lpszText, CWnd* pNewParent);
    void SetText(LPCSTR lpszText);
    void Hide();
    CSize MeasureText();
    void MoveInside(int x, int y);

    char m_szText[512];
    COLORREF m_crBack;
    CFont m_Font;
    CWnd* m_pOwner;
    CPoint m_ptShown;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};
