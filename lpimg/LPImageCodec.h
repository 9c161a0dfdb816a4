// The codec library: file type detection, decoding of common picture formats into 32-bit
// BGRA images (alpha 255 where the format has none), encoding, resampling and the HSB and
// YUV pixel forms. Callers make a local object for each use; it holds no state.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "imaging/WinTypes.h"

// Kinds answered by GetFileType.
enum LPImageKind : UINT {
    LPKIND_UNKNOWN = 0,
    LPKIND_BMP = 1,
    LPKIND_JPEG = 2,
    LPKIND_PNG = 3,
    LPKIND_GIF = 4,
    LPKIND_TIFF = 5,
    LPKIND_TGA = 6,
    LPKIND_PCX = 7,
    LPKIND_CANNOT_OPEN = 10,
    LPKIND_PROJECT = 253,  // "FLPD" project document
    LPKIND_PSD = 254,      // "8BPS"
};

// Largest picture side any decoder accepts; the byte size is further limited by the raster
// allocator.
const UINT LPIMG_MAX_SIDE = 65535;

class CLPImageCodec {
public:
    static UINT GetFileType(const char* path);

    // Non-zero on success. On failure the image is left without a buffer.
    int LoadFile(const char* path, CLPImage* image);
    // BMP, TIFF or TGA, chosen by the path's extension.
    int SaveFile(const char* path, const CLPImage* image);
    // PNG keeping the alpha.
    int SaveFileWithAlpha(const char* path, const CLPImage* image);
    // quality 0..100, or 101..200 for quality - 100 without chroma subsampling; resolution
    // in dots per inch.
    int SaveJpegFile(const char* path, const CLPImage* image, int quality, int resolution);
    // Creates dst at width x height and resamples src into it. Mode 0 nearest, 1 filtered.
    int Resample(const CLPImage* src, CLPImage* dst, int width, int height, int mode);

    // In place, count pixels: brightness (byte 0), saturation (byte 1), hue (byte 2, red 0,
    // green 85, blue 170), each 0..255; alpha is kept.
    static void RGB2HSB(CPixel* pixels, int count);
    static void HSB2RGB(CPixel* pixels, int count);
    // In place: luma in byte 2, the colour differences U and V (offset by 128) in bytes 0
    // and 1; alpha is kept.
    static void RGB2YUV(CPixel* pixels, int count);
    static void YUV2RGB(CPixel* pixels, int count);
    // The luma byte of RGB2YUV alone, for keys that need nothing else.
    static BYTE Luma(int r, int g, int b)
    {
        // 8-bit fixed point of the usual full-range coefficients; at most 255
        return (BYTE)((77 * r + 150 * g + 29 * b + 128) >> 8);
    }
    static void RGBToYUV(CLPImage* image);
    static void YUVToRGB(CLPImage* image);
};
