// An edit field that lets through only the characters of a given set (digits by default) and
// backspace, for the numeric fields of the size, feather, stroke, brush, text and printing
// dialogs. Typing is filtered where the message loop hands keys out; pasted text is not.
#pragma once

#include "classlib/Afx.h"

class CNumEdit : public CEdit {
public:
    CNumEdit();

    // The characters that may be typed, at most 31 of them; answers the bytes copied with the
    // terminating zero. An empty set lets nothing through, not even backspace.
    int SetAllowedChars(LPCSTR lpszChars);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    char m_szAllowed[32];

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};
