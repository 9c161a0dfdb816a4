// Reading a number from an edit while the user is still typing it.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "classlib/Afx.h"

// The whole number an edit holds, read without any message: FALSE while its text is no number
// yet (empty, a lone "-", more than an int holds), so that a handler that follows every key can
// wait for the next one. What is finally wrong is refused with OK, by the data exchange.
inline BOOL ReadEditInt(HWND hEdit, int* pValue)
{
    char text[32] = "";
    if (!hEdit || ::GetWindowTextLengthA(hEdit) >= (int)sizeof(text))
        return FALSE;
    ::GetWindowTextA(hEdit, text, (int)sizeof(text));
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return FALSE;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return FALSE;
    *pValue = (int)v;
    return TRUE;
}
