// PNG through libpng's simplified interface, which does the palette, grey, 16-bit and
// transparency conversions into BGRA for us.
#include "Formats.h"

#include <cstdio>
#include <cstring>
#include <png.h>

namespace lpimg {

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
    if (!CreateChecked(image, png.width, png.height)) {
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
