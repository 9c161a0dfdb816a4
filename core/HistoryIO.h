// Little-endian 32-bit fields of history payloads and blocks, read and written one by one so
// that every build stores the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>

namespace histio {

inline bool WriteU32(FILE* fp, uint32_t v)
{
    const unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                                (unsigned char)(v >> 24)};
    return fwrite(b, 1, 4, fp) == 4;
}

inline bool ReadU32(FILE* fp, uint32_t* v)
{
    unsigned char b[4];
    if (fread(b, 1, 4, fp) != 4)
        return false;
    *v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
    return true;
}

inline bool WriteI32(FILE* fp, int32_t v)
{
    return WriteU32(fp, (uint32_t)v);
}

inline bool ReadI32(FILE* fp, int32_t* v)
{
    uint32_t u;
    if (!ReadU32(fp, &u))
        return false;
    *v = (int32_t)u;
    return true;
}

}  // namespace histio
