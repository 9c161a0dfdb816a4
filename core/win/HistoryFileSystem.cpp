/*
 * Reads the local time and lists a folder's files by name ending, through the Windows API.
 */
#include "core/HistoryFileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace histfs {

LocalTime Now()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

void ListHistoryFiles(const char* folder, std::vector<std::string>* names)
{
    ListFilesEndingIn(folder, ".twh", names);
}

void ListFilesEndingIn(const char* folder, const char* ending, std::vector<std::string>* names)
{
    names->clear();
    WIN32_FIND_DATAA fd;
    // The pattern is the folder, a star and the ending, so the folder must bring its own trailing
    // separator.
    HANDLE h = FindFirstFileA((std::string(folder) + "*" + ending).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // FindFirstFileA has already filled fd, so the first entry is handled before the next is
    // fetched.
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names->push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

}  // namespace histfs
