/*
 * Builds a web address from a registry value and hands it to the shell. OpenUpdateHistoryPage
 * lends GetChannel a buffer from its own stack, PageAddress escapes the text it gets back and
 * appends it to the server and query, and s_pfnShellExecute receives the result. The channel may
 * point into that buffer, so it is good only while the buffer lives.
 */
#include "frame/UpdateLink.h"

#include <shellapi.h>

#include <cstdio>

namespace {

// The maker's web server, where the page lives.
const char kServer[] = "http://www.fennlight.com/";

}  // namespace

// After the worker thread and before the selection bar, as the program orders its globals.
CUpdateLink g_UpdateLink __attribute__((init_priority(305)));

CUpdateLink::PFN_SHELL_EXECUTE CUpdateLink::s_pfnShellExecute = ::ShellExecuteA;

CUpdateLink::CUpdateLink() : m_bEnabled(0)
{
    Enable(1);
}

CUpdateLink::~CUpdateLink() {}

LPCSTR CUpdateLink::GetChannel(char* pszBuffer)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvane\\Fennlight", 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return "Unknown";
    DWORD type = 0;
    DWORD size = 64;
    const LONG r = ::RegQueryValueExA(hKey, "Channel", nullptr, &type, (BYTE*)pszBuffer, &size);
    ::RegCloseKey(hKey);
    if (r != ERROR_SUCCESS)
        return "Unknown";
    // The registry need not store a terminating zero. Five bytes read put the zero at index 5; a
    // full 64 put it at 63, over the last byte.
    pszBuffer[size < 64 ? size : 63] = 0;
    return pszBuffer;
}

std::string CUpdateLink::EscapeQueryValue(LPCSTR lpszText)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so that a byte such as 0xE9 gives the digits at 14 and 9 and not a
    // negative index.
    for (const unsigned char* p = (const unsigned char*)lpszText; *p; ++p) {
        const unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string CUpdateLink::PageAddress(LPCSTR lpszChannel)
{
    char query[128];
    snprintf(query, sizeof query, "flnew.aspx?Ver=%s&Lang=%d&Pub=", "", 1);
    return std::string(kServer) + query + EscapeQueryValue(lpszChannel);
}

void CUpdateLink::OpenUpdateHistoryPage()
{
    if (!m_bEnabled)
        return;
    char channel[64];
    const std::string address = PageAddress(GetChannel(channel));
    s_pfnShellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}
