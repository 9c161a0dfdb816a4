// Placeholder: the HTML tip dialog is being written.
#include "panels/HtmlTipDlg.h"

#include <cstring>

CHtmlTipDlg::CHtmlTipDlg(CWnd* pParent) : CSkinDialog(IDD, pParent) {
    m_szPath[0] = 0;
    strcpy(m_szKey, "DefaultHtmlTip");
}

int ShowHtmlTip(LPCSTR, LPCSTR) { return 0; }
