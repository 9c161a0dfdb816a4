/*
 * Moves one file over another, and pushes a stream's data to the disk.
 */
#include "imaging/FileMove.h"

#include <io.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

BOOL MoveFileOver(const char* from, const char* to)
{
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? TRUE : FALSE;
}

BOOL FlushFileToDisk(FILE* fp)
{
    if (!fp || fflush(fp) != 0)
        return FALSE;
    // FlushFileBuffers needs the system handle behind the stream.
    const intptr_t handle = _get_osfhandle(_fileno(fp));
    return handle != -1 && FlushFileBuffers((HANDLE)handle) ? TRUE : FALSE;
}
