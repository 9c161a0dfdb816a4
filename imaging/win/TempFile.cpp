/*
 * Finds the temporary folder and creates files exclusively, through the Win32 ANSI calls.
 */
#include "imaging/TempFile.h"
#include "imaging/TempFileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::string GetTempFolder()
{
    char buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof(buffer), buffer);
    // Zero means failure; a count beyond the buffer is the size needed, not a length written.
    if (n == 0 || n >= sizeof(buffer))
        return std::string();
    std::string folder(buffer, n);
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}

namespace imaging {

unsigned long CurrentProcessNumber()
{
    return GetCurrentProcessId();
}

CreateResult CreateNewFile(const char* path)
{
    // CREATE_NEW fails on a taken name, which is reported apart from other errors so that a caller
    // can try another.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? kExists : kCannotCreate;
    }
    CloseHandle(h);
    return kCreated;
}

}  // namespace imaging
