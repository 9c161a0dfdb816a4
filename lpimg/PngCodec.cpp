// PNG through libpng's simplified interface, which does the palette, grey, 16-bit and
// transparency conversions into BGRA for us.
#include "Formats.h"

#include <cstdio>
#include <cstring>
#include <png.h>

namespace lpimg {

namespace {

// Deflate never packs more than 1032 bytes into one: a run of 258 repeated bytes costs at least
// two bits (a length code and a distance code of one bit each).
const uint64_t kMaxDeflateRatio = 1032;

// Whether the file is long enough for the compressed rows of the picture its header declares.
// libpng's reader checks nothing of the kind before the raster is asked for, and a few hundred
// bytes could otherwise ask for gigabytes.
bool DataCanFill(const BYTE* data, size_t size, uint64_t width, uint64_t height)
{
    // The header chunk comes first, as the library has checked: bit depth, then colour type.
    const uint64_t depth = data[24], type = data[25];
    const uint64_t samples = type == 2 ? 3 : (type == 4 ? 2 : (type == 6 ? 4 : 1));
    const uint64_t rowBits = width * samples * depth;
    // Each row's filter byte and pixels; an interlaced file has more rows, never fewer bytes.
    const uint64_t raw = height * (1 + (rowBits + 7) / 8);
    return (uint64_t)size * kMaxDeflateRatio >= raw;
}

}  // namespace

bool DecodePng(const BYTE* data, size_t size, CLPImage* image)
{
    png_image png;
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return Fail(image);
    png.format = PNG_FORMAT_BGRA;
    // Without a gAMA or sRGB chunk libpng takes 16-bit samples for linear light and would
    // brighten them on the way to 8 bits; such files are as sRGB as any other.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    if (size < 29 || !SizeAcceptable(png.width, png.height) || !DataCanFill(data, size, png.width, png.height) ||
        !CreateChecked(image, png.width, png.height)) {
        png_image_free(&png);
        return Fail(image);
    }
    if (!png_image_finish_read(&png, nullptr, image->m_pData, (png_int_32)(image->m_nWidth * 4), nullptr)) {
        png_image_free(&png);
        return Fail(image);
    }
    png_image_free(&png);
    return true;
}

bool EncodePng(const char* path, const CLPImage* image)
{
    if (image->m_nWidth == 0 || image->m_nHeight == 0 || image->m_nWidth > PNG_UINT_31_MAX / 4)
        return false;
    return WriteNewFile(path, [&](FILE* f) {
        png_image png;
        memset(&png, 0, sizeof(png));
        png.version = PNG_IMAGE_VERSION;
        png.width = image->m_nWidth;
        png.height = image->m_nHeight;
        png.format = PNG_FORMAT_BGRA;
        bool ok = png_image_write_to_stdio(&png, f, 0, image->m_pData, (png_int_32)(image->m_nWidth * 4), nullptr);
        png_image_free(&png);
        return ok;
    });
}

}  // namespace lpimg
