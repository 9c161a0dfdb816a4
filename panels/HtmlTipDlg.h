// A modal dialog that shows a page of the program's help folder in the web-browser control,
// with a check that switches that tip off for good.
#pragma once

#include "foundation/SkinDialog.h"

class CHtmlTipDlg : public CSkinDialog {
public:
    explicit CHtmlTipDlg(CWnd* pParent = nullptr);
    enum { IDD = 250 };

    char m_szPath[512];
    char m_szKey[64];
};

// Shows the page (a file name in the help folder) unless the [Int] setting lpszKey is 0;
// answers 1 when shown, 0 when switched off.
int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey);
