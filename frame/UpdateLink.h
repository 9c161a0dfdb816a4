// The what's-new page: the maker's page of the installed version's changes, opened in the
// user's web browser with the program's language and the channel the copy came through.
#pragma once

#include <string>

#include "classlib/Afx.h"

class CUpdateLink {
public:
    CUpdateLink();
    virtual ~CUpdateLink();

    void Enable(BOOL bEnable) { m_bEnabled = bEnable; }
    // When enabled: the page's address opened by the shell; its answer is not looked at.
    void OpenUpdateHistoryPage();
    // The "Channel" value of HKLM "Software\Morvane\Fennlight" in the 64-byte buffer (at most
    // 63 characters, ending after the bytes read), or the constant "Unknown" when the key or
    // the value is missing or longer than the buffer.
    LPCSTR GetChannel(char* pszBuffer);
    // The page's address: the server, "flnew.aspx?Ver=&Lang=1&Pub=" and the channel, escaped
    // for a query value.
    static std::string PageAddress(LPCSTR lpszChannel);
    // The channel escaped for a query value: everything but letters, digits and "-._~" as
    // %XX, so that no character of the registry value can end the value or add a parameter.
    static std::string EscapeQueryValue(LPCSTR lpszText);

    // How the page is opened; the tests put their own here.
    typedef HINSTANCE(WINAPI* PFN_SHELL_EXECUTE)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static PFN_SHELL_EXECUTE s_pfnShellExecute;

    int m_bEnabled;
};

extern CUpdateLink g_UpdateLink;
