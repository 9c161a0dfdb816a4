/*
 * Reads BMP header fields out of a byte buffer, checking the length before each group of reads.
 * ReadBmpHeader takes the pixel offset and passes the rest to ReadBmpInfoHeader, which also serves
 * callers holding only the information header.
 */
#include "BmpHeader.h"

#include "ByteOrder.h"

namespace {

// Longest information header we take; the fields we read are all in its first 40 bytes.
const uint32_t kMaxInfoBytes = 1024;

}  // namespace

BOOL ReadBmpHeader(const BYTE* d, size_t n, BmpHeaderForm form, BmpHeader* h)
{
    if (n < BMP_FILE_HEADER_BYTES + BMP_CORE_HEADER_BYTES)
        return FALSE;
    h->pixelOffset = GetLe32(d + 10);
    return ReadBmpInfoHeader(d + BMP_FILE_HEADER_BYTES, n - BMP_FILE_HEADER_BYTES, form, h);
}

BOOL ReadBmpInfoHeader(const BYTE* info, size_t n, BmpHeaderForm form, BmpHeader* h)
{
    if (n < BMP_CORE_HEADER_BYTES)
        return FALSE;
    h->infoSize = GetLe32(info);
    if (form == BMP_FORM_BY_SIZE && h->infoSize == BMP_CORE_HEADER_BYTES) {
        // Sides are unsigned 16-bit here: this form has no top-down rows.
        h->width = GetLe16(info + 4);
        h->height = GetLe16(info + 6);
        h->planes = GetLe16(info + 8);
        h->bits = GetLe16(info + 10);
        h->compression = 0;
        h->imageSize = 0;
        h->colorsUsed = 0;
        return TRUE;
    }
    if (form == BMP_FORM_BY_SIZE && (h->infoSize < BMP_INFO_HEADER_BYTES || h->infoSize > kMaxInfoBytes))
        return FALSE;
    // BMP_FORM_WINDOWS asks for 40 bytes whatever the size field says; by size, the whole stated
    // header must be present.
    const size_t need = form == BMP_FORM_BY_SIZE ? h->infoSize : (uint32_t)BMP_INFO_HEADER_BYTES;
    if (n < need)
        return FALSE;
    // The int32_t cast keeps the sign; the 64-bit field lets a caller negate even -2147483648
    // without overflow.
    h->width = (int32_t)GetLe32(info + 4);
    h->height = (int32_t)GetLe32(info + 8);
    h->planes = GetLe16(info + 12);
    h->bits = GetLe16(info + 14);
    h->compression = GetLe32(info + 16);
    h->imageSize = GetLe32(info + 20);
    h->colorsUsed = GetLe32(info + 32);
    return TRUE;
}
