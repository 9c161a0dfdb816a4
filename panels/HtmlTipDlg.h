// A modal dialog that shows a page of the program's help folder in the web-browser control,
// with a check that switches that tip off for good.
#pragma once

#include "foundation/SkinDialog.h"
#include "foundation/ButtonST.h"

class CHtmlTipDlg : public CSkinDialog {
public:
    explicit CHtmlTipDlg(CWnd* pParent = nullptr);
    enum { IDD = 250 };

    char m_szPath[512];
    char m_szKey[64];
    CButton m_NoMoreCheck;
    int m_bNoMore;
    CButtonST m_OkButton;
    CWebBrowser m_Browser;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy);
    // Places the browser, the button and the check for a client area of cx x cy.
    void LayOut(int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// Shows the page (a file name in the help folder) unless the [Int] setting lpszKey is 0;
// answers 1 when shown, 0 when switched off (or when the key or the page's path is too long
// for the dialog to hold, so that the setting could not be kept).
int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey);
