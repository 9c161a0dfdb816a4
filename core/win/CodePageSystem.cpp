/*
 * Converts one character to code page 936 with the Windows converter.
 */
#include "core/CodePageSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace codepage {

int CharToCodePage(const uint16_t* units, int count, char out[4])
{
    if (!IsValidCodePage(936))  // not installed on this system
        return -1;
    WCHAR in[2];
    const int n = count < 2 ? count : 2;
    for (int i = 0; i < n; i++)
        in[i] = (WCHAR)units[i];
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(936, 0, in, n, out, 4, NULL, &usedDefault);
    // A character the code page lacks would come out as the default character; the flag turns that
    // into 0.
    return usedDefault ? 0 : bytes;
}

}  // namespace codepage
