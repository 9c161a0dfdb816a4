// A small modal box that asks for one line of text, with a title, a prompt, a length limit and
// leave to cancel chosen by the caller. The image slider uses it to let the user type a value.
#pragma once

#include "foundation/SkinDialog.h"

class CInputBoxDlg : public CSkinDialog {
public:
    explicit CInputBoxDlg(CWnd* pParent = nullptr);

    char m_szTitle[128];  // the window title
    int m_nMaxChars;      // the longest text the edit takes and the dialog accepts
    int m_bAllowCancel;   // FALSE: the cancel button is disabled and Esc and the close box do nothing
    CString m_strText;    // the edit
    CString m_strPrompt;  // the text above it

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

// Asks for a line of text into pszBuffer, which holds nMaxChars + 1 bytes; with bPrefill the
// edit starts with the buffer's text. TRUE when confirmed (the buffer then holds the answer);
// FALSE when cancelled, with the buffer untouched. pszTitle is cut to 127 characters.
BOOL RunInputBox(char* pszBuffer, int nMaxChars, const char* pszTitle, const char* pszPrompt, BOOL bAllowCancel,
                 BOOL bPrefill);

// Points the image slider's input hook (g_pfnRunInputBox) at RunInputBox.
void InstallInputBox();
