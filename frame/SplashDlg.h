// The splash window, which is also the About box and, with its flag set, shows a hidden note.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Dialog.h"
#include "imaging/LPImage.h"

class CSplashDlg : public CDialog {
public:
    CSplashDlg();
    ~CSplashDlg() override;
    enum { IDD = 100 };

    CLPImage m_Picture;
    BOOL m_bHiddenNote = FALSE;

    // Loads the splash picture from the skin folder and fits the window to it, topmost and
    // centred on the screen. Without the picture the program cannot go on: it ends at once
    // with exit code -1.
    BOOL OnInitDialog() override;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

extern CSplashDlg g_SplashDlg;
