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

protected:
    DECLARE_MESSAGE_MAP()
};

extern CSplashDlg g_SplashDlg;
