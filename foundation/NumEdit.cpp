/*
 * Edit field that swallows unwanted typed characters before they are dispatched: SetAllowedChars
 * stores the set, PreTranslateMessage tests each WM_CHAR against it, and OnCreate caps the length.
 */
#include "foundation/NumEdit.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CNumEdit, CEdit)
ON_WM_CREATE()
END_MESSAGE_MAP()

CNumEdit::CNumEdit()
{
    strcpy(m_szAllowed, "0123456789");
}

int CNumEdit::SetAllowedChars(LPCSTR lpszChars)
{
    const size_t n = strnlen(lpszChars, sizeof m_szAllowed - 1);
    memcpy(m_szAllowed, lpszChars, n);
    m_szAllowed[n] = 0;
    return (int)n + 1;
}

BOOL CNumEdit::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_CHAR) {
        const size_t n = strlen(m_szAllowed);
        const char ch = (char)(BYTE)pMsg->wParam;
        if (n == 0)
            return 1;
        // Character 8 is backspace, so it passes without being in the set; with "0123456789", 'a'
        // is swallowed by answering 1.
        if (ch != 8 && !memchr(m_szAllowed, ch, n))
            return 1;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

// Fields the program makes itself are short numbers; fields of a dialog template keep the
// template's own limit.
int CNumEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    SendMessage(EM_LIMITTEXT, 10);
    return 0;
}
