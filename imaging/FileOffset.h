// Positions in files past 2 GiB: the 32-bit program's long is 32 bits wide.
#pragma once

#include <cstdint>
#include <cstdio>
#ifndef _WIN32
#include <sys/types.h>
#endif

inline int Seek64(FILE* f, int64_t pos, int whence)
{
#ifdef _WIN32
    return _fseeki64(f, pos, whence);
#else
    return fseeko(f, (off_t)pos, whence);
#endif
}

inline int64_t Tell64(FILE* f)
{
#ifdef _WIN32
    return _ftelli64(f);
#else
    return (int64_t)ftello(f);
#endif
}

// Bytes from the position to the end of the file, the position kept; -1 when the file cannot
// tell (a pipe) or cannot be put back.
inline int64_t BytesLeft(FILE* f)
{
    const int64_t pos = Tell64(f);
    if (pos < 0 || Seek64(f, 0, SEEK_END) != 0)
        return -1;
    const int64_t end = Tell64(f);
    if (Seek64(f, pos, SEEK_SET) != 0 || end < pos)
        return -1;
    return end - pos;
}
