// The headers at the start of a BMP file: the 14-byte file header, then the information
// header, in the Windows form (40 bytes, or a longer one that begins the same way) or the old
// OS/2 form (12 bytes). Both readers of BMP files (our own pictures, and the codec library's
// reader of everyone's) take the fields from here.
#pragma once

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>

enum {
    BMP_FILE_HEADER_BYTES = 14,
    BMP_CORE_HEADER_BYTES = 12,
    BMP_INFO_HEADER_BYTES = 40,
};

struct BmpHeader {
    uint32_t pixelOffset;  // from the file header
    uint32_t infoSize;     // the information header's size field, as stored
    int64_t width;
    int64_t height;        // negative: rows top-down (the Windows form only)
    uint32_t planes;
    uint32_t bits;
    uint32_t compression;  // 0 in the OS/2 form
    uint32_t imageSize;
    uint32_t colorsUsed;   // 0 in the OS/2 form
};

// How the information header is taken: by its size field (12: the OS/2 form; 40 and more: the
// Windows form, which must then be there whole), or always as the 40-byte Windows form.
enum BmpHeaderForm { BMP_FORM_BY_SIZE, BMP_FORM_WINDOWS };

// Reads both headers from the first n bytes at d. FALSE when they are not all there or the size
// field names no form we read. The signature is the caller's to check.
BOOL ReadBmpHeader(const BYTE* d, size_t n, BmpHeaderForm form, BmpHeader* h);
// The same for the information header alone, the first n bytes at info (a device-independent
// bitmap in memory begins with it); pixelOffset is left as it was.
BOOL ReadBmpInfoHeader(const BYTE* info, size_t n, BmpHeaderForm form, BmpHeader* h);

// Bytes of one stored row: bits per pixel times width, rounded up to a multiple of 4 bytes.
inline uint64_t BmpStride(uint64_t width, uint32_t bits)
{
    return (bits * width + 31) / 32 * 4;
}
