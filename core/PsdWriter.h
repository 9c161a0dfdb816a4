// Writes one BGRA image as an 8-bit RGB PSD file with a single layer that carries the
// image's transparency, followed by the flattened picture with an alpha plane.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CPsdWriter {
public:
    // 1 when the whole file was written; 0 when it cannot be created or written (no partial
    // file is left behind) or the image is empty or larger than the format allows.
    BOOL Write(const char* path, CLPImage* image);
    // The layer info (its length field, the layer count, the one layer record and the four
    // channels) in a new zero-filled block of the image's byte size + 374 bytes, which the
    // caller frees; *length receives the bytes used. NULL when out of memory.
    BYTE* BuildLayerInfo(CLPImage* image, int* length);
};
