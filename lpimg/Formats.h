// The format readers and writers behind CLPImageCodec. Readers work on the whole file in
// memory and check every size against what is there; each returns false and leaves the
// image without a buffer when the data is bad, truncated or too large.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"
#include "imaging/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace lpimg {

// Sides of 1..LPIMG_MAX_SIDE whose raster is one the program can hold (RasterWithinLimit).
bool SizeAcceptable(uint64_t width, uint64_t height);
// Create the image at a checked size.
bool CreateChecked(CLPImage* image, uint64_t width, uint64_t height);
// Failure path of every reader: no half-decoded picture is handed back.
bool Fail(CLPImage* image);

bool LooksLikeTga(const BYTE* data, size_t size);

bool DecodeBmp(const BYTE* data, size_t size, CLPImage* image);
bool DecodeJpeg(const BYTE* data, size_t size, CLPImage* image);
bool DecodePng(const BYTE* data, size_t size, CLPImage* image);
bool DecodeGif(const BYTE* data, size_t size, CLPImage* image);
bool DecodeTiff(const BYTE* data, size_t size, CLPImage* image);
bool DecodeTga(const BYTE* data, size_t size, CLPImage* image);
bool DecodePcx(const BYTE* data, size_t size, CLPImage* image);

bool EncodeJpeg(const char* path, const CLPImage* image, int quality, bool fullChroma, int dpi);
bool EncodePng(const char* path, const CLPImage* image);
bool EncodeTiff(const char* path, const CLPImage* image);
bool EncodeTga(const char* path, const CLPImage* image);

// Writes a new file through write(FILE*); a failed write or close removes the file, so that
// no half picture is left looking saved.
template <class Writer>
bool WriteNewFile(const char* path, Writer write)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = write(f);
    if (fclose(f) != 0)
        ok = false;
    if (!ok)
        remove(path);
    return ok;
}


}  // namespace lpimg
