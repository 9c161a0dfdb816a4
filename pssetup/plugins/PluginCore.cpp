/*
 * Stateless helpers that work on buffers the caller owns and sizes, with the byte order of the
 * exchange header fixed by shifts and not by the machine.
 */
#include "pssetup/plugins/PluginCore.h"

#include <string.h>

namespace plugin {

void CopyErrorText(unsigned char* pDest, const char* pszText)
{
    size_t n = pszText ? strlen(pszText) : 0;
    // Keeps the length within its single byte: 300 characters become 255.
    if (n > kErrorStringSize - 1)
        n = kErrorStringSize - 1;
    pDest[0] = (unsigned char)n;
    if (n)
        memcpy(pDest + 1, pszText, n);
    // A text of 255 characters fills the buffer: a zero after it would land outside.
    if (n + 1 < kErrorStringSize)
        pDest[n + 1] = 0;
}

void PutExchangeHeader(unsigned char* pHeader, int32_t w, int32_t h)
{
    const uint32_t v[2] = {(uint32_t)w, (uint32_t)h};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            pHeader[i * 4 + b] = (unsigned char)(v[i] >> (8 * b));
}

void GetExchangeHeader(const unsigned char* pHeader, int32_t* pW, int32_t* pH)
{
    // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
    // reach an int's sign bit.
    uint32_t v[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            v[i] |= (uint32_t)pHeader[i * 4 + b] << (8 * b);
    *pW = (int32_t)v[0];
    *pH = (int32_t)v[1];
}

bool ResultFits(uint64_t nFileSize, int32_t fileW, int32_t fileH, int32_t w, int32_t h)
{
    if (fileW != w || fileH != h || w <= 0 || h <= 0)
        return false;
    // Computed in 64 bits, which even the largest int32_t sides cannot overflow; 2 x 3 needs 8 +
    // 24 = 32 bytes.
    return nFileSize == kExchangeHeaderSize + (uint64_t)w * (uint64_t)h * 4;
}

// The rows must not overlap: red is written before blue is read.
void PremultiplyRow(const unsigned char* pBgra, unsigned char* pRgba, int32_t w)
{
    for (int32_t x = 0; x < w; ++x, pBgra += 4, pRgba += 4) {
        const unsigned a = pBgra[3];
        for (int c = 0; c < 3; ++c) {
            // Adding 128 rounds the quotient: 100 at alpha 130 gives 13128 / 255 = 51, not 50.
            const unsigned v = ((unsigned)pBgra[2 - c] * a + 128) / 255;
            pRgba[c] = (unsigned char)(v < 255 ? v : 255);
        }
        pRgba[3] = (unsigned char)a;
    }
}

}  // namespace plugin
