// An RGB raster with 16 bits a channel, and its conversions to and from the 8-bit image.
// Exported for other programs; the editor itself does not use it.
#pragma once

#include "ImageExport.h"
#include "LPImage.h"
#include "Pixel.h"
#include "WinTypes.h"

#include <cstdint>

struct FL_IMAGE_API C16BitPixel {
    uint16_t blue;
    uint16_t green;
    uint16_t red;

    // Each channel v becomes (v + 128) >> 8, or 255 from 0xFF80 up; alpha 255.
    CPixel GetPixel() const;
    // Widening v << 8 (255 gives 0xFF00); alpha is dropped.
    C16BitPixel& operator=(CPixel p);
    FL_IMAGE_INLINE_API bool operator==(const C16BitPixel& o) const
    {
        return blue == o.blue && green == o.green && red == o.red;
    }
    FL_IMAGE_INLINE_API bool operator!=(const C16BitPixel& o) const { return !(*this == o); }
    FL_IMAGE_INLINE_API int GetGray() const { return (3 * red + 6 * green + blue) / 10; }
};
static_assert(sizeof(C16BitPixel) == 6, "16-bit pixel is three packed channels");

class FL_IMAGE_API C16BitBitmap {
public:
    C16BitPixel* m_pData;  // width * height pixels, rows top-down without gaps; NULL: empty
    int m_nWidth;
    int m_nHeight;

    C16BitBitmap();
    virtual ~C16BitBitmap();
    // Two bitmaps naming one buffer would both free it.
    C16BitBitmap(const C16BitBitmap&) = delete;
    C16BitBitmap& operator=(const C16BitBitmap&) = delete;

    void Free();
    int Create(int w, int h);
    FL_IMAGE_INLINE_API C16BitPixel* GetBuffer(int x, int y) const
    {
        return m_pData ? m_pData + ((ptrdiff_t)y * m_nWidth + x) : nullptr;
    }
    FL_IMAGE_INLINE_API C16BitPixel GetPixel(int x, int y) const { return *GetBuffer(x, y); }
    // Out-of-range coordinates read the nearest edge pixel, on either side.
    C16BitPixel SafeGetPixel(int x, int y) const;

    // Down to 8 bits; with bDither the rounding error is diffused to the right, lower and
    // lower-right neighbours (the 16-bit picture itself is not changed). 0 when there is
    // nothing to convert or dst cannot be created.
    int ConvertToSimpleBitmap(CLPImage* dst, BOOL bDither);
    // Dithered down-conversion written as a BMP file: the BMP writer's code, or E_FAIL.
    long SaveToBmpFile(const char* path);
    // Up from 8 bits: plain widening, or with bSmart the de-banding conversion that turns the
    // flat steps of an 8-bit picture into short ramps.
    int ConvertFromSimpleBitmap(CLPImage* src, BOOL bSmart);

    // One channel of one line of pixels step pixels apart: flat runs become short ramps.
    static void SmoothInChannel(uint16_t* p, int count, int step);

private:
    int SmartConvert(CLPImage* src);
    static void ConvertLine(C16BitPixel* dst, const CPixel* src, int count, int step);
};
