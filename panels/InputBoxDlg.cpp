#include "panels/InputBoxDlg.h"

#include <cstring>

#include "foundation/ImgSliderCtrl.h"
#include "res/resource.h"

CInputBoxDlg::CInputBoxDlg(CWnd* pParent)
    : CSkinDialog(IDD_INPUT_BOX, pParent), m_nMaxChars(32), m_bAllowCancel(FALSE)
{
    m_szTitle[0] = 0;
}

void CInputBoxDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_INPUT_TEXT, m_strText);
    DDV_MaxChars(pDX, m_strText, m_nMaxChars);
    DDX_Text(pDX, IDC_INPUT_PROMPT, m_strPrompt);
}

BOOL CInputBoxDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetWindowText(m_szTitle);
    if (!m_bAllowCancel) {
        CWnd* pCancel = GetDlgItem(IDCANCEL);
        if (pCancel)
            pCancel->EnableWindow(FALSE);
    }
    return TRUE;
}

void CInputBoxDlg::OnOK()
{
    // A text over the limit has had its refusal shown already; one message is enough.
    if (!UpdateData(TRUE))
        return;
    if (m_strText.IsEmpty()) {
        // the title is the question: show it again, and keep asking
        char title[256] = "";
        GetWindowText(title, (int)sizeof(title));
        MessageBox(title);
        return;
    }
    CSkinDialog::OnOK();
}

void CInputBoxDlg::OnCancel()
{
    if (m_bAllowCancel)
        CSkinDialog::OnCancel();
}

BOOL RunInputBox(char* pszBuffer, int nMaxChars, const char* pszTitle, const char* pszPrompt, BOOL bAllowCancel,
                 BOOL bPrefill)
{
    // A limit of 0 would let the edit take any length (its own limit 0 means none) and then
    // refuse every answer: a box that could never be closed when cancelling is not allowed.
    if (!pszBuffer || nMaxChars < 1)
        return FALSE;
    CInputBoxDlg dlg;
    dlg.m_nMaxChars = nMaxChars;
    if (pszTitle) {
        strncpy(dlg.m_szTitle, pszTitle, sizeof(dlg.m_szTitle) - 1);
        dlg.m_szTitle[sizeof(dlg.m_szTitle) - 1] = 0;
    }
    dlg.m_strPrompt = pszPrompt ? pszPrompt : "";
    dlg.m_bAllowCancel = bAllowCancel;
    // the buffer holds no more than the limit and its zero, whatever lies beyond
    if (bPrefill)
        dlg.m_strText = CString(pszBuffer, (int)strnlen(pszBuffer, (size_t)nMaxChars));
    if (dlg.DoModal() != IDOK)
        return FALSE;
    size_t n = (size_t)dlg.m_strText.GetLength();
    if (n > (size_t)nMaxChars)
        n = (size_t)nMaxChars;
    memcpy(pszBuffer, (const char*)dlg.m_strText, n);
    pszBuffer[n] = 0;
    return TRUE;
}

void InstallInputBox()
{
    g_pfnRunInputBox = RunInputBox;
}

namespace {

// The hook is set here at static initialisation (with the application's other global objects),
// so that any program linking the input box gets a working slider without doing more. A linker
// may leave out an object file that nothing refers to, though: the editor's start-up calls
// InstallInputBox itself, which also brings this file in.
struct InputBoxInstaller {
    InputBoxInstaller() { InstallInputBox(); }
};
InputBoxInstaller g_InputBoxInstaller __attribute__((init_priority(300)));

}  // namespace
