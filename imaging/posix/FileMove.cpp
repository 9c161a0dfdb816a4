/*
 * Renames over an existing target in one step, and empties the stdio buffer before fsync.
 */
#include "imaging/FileMove.h"

#include <cstdio>
#include <unistd.h>

BOOL MoveFileOver(const char* from, const char* to)
{
    return rename(from, to) == 0 ? TRUE : FALSE;
}

BOOL FlushFileToDisk(FILE* fp)
{
    return fp && fflush(fp) == 0 && fsync(fileno(fp)) == 0 ? TRUE : FALSE;
}
