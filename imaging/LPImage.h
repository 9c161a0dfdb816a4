// A 32-bit BGRA raster: rows top-down, no gap between rows, the first pixel on a 16-byte
// boundary. Creating one never clears it; whoever needs defined pixels fills them.
#pragma once

#include "ImageExport.h"
#include "Pixel.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>

class CLPChannel;

class FL_IMAGE_API CLPImage {
public:
    void* m_pBlock;   // what the allocator gave us
    CPixel* m_pData;  // first pixel, 16-byte aligned; NULL: no image
    UINT m_nWidth;
    UINT m_nHeight;
    UINT m_nSize;     // width * height * 4

    CLPImage();
    virtual ~CLPImage();
    CLPImage(const CLPImage&) = delete;
    CLPImage& operator=(const CLPImage&) = delete;

    long Create(UINT width, UINT height);
    void Free();
    int DuplicateFrom(const CLPImage* src);
    static CLPImage* CreateNewInstance();
    // Exchanges the rasters of two images (no pixel is copied).
    void SwapWith(CLPImage& other);

    FL_IMAGE_INLINE_API CPixel* GetBuffer(int x, int y) const
    {
        return m_pData + ((ptrdiff_t)y * m_nWidth + x);
    }
    FL_IMAGE_INLINE_API DWORD GetPixel(int x, int y) const { return GetBuffer(x, y)->Value(); }
    FL_IMAGE_INLINE_API CPixel GetPixel2(int x, int y) const { return *GetBuffer(x, y); }
    FL_IMAGE_INLINE_API void PutPixel(int x, int y, CPixel p) { *GetBuffer(x, y) = p; }
    CPixel GetSafePixel(int x, int y) const;
    FL_IMAGE_INLINE_API void GetSize(UINT& width, UINT& height) const
    {
        width = m_nWidth;
        height = m_nHeight;
    }
    FL_IMAGE_INLINE_API UINT GetAreaByteSize() const { return m_nSize; }

    int ChannelFrom(const CLPChannel* channel, int index);
    UINT BuildGrayChannel();
    CPixel GetAveragePixel() const;
    void ComputeLaplasToAlpha();

    // Minimal BMP support for the program's own pictures. Codes: 0 done, 2 cannot open the
    // file, 8 no memory for a row, 9 not a BMP we read or a short file, E_FAIL no memory.
    long LoadFromFile(const char* path);
    long SaveToFile(const char* path) const;
};

// Byte count of a raster, or 0 when it would not fit the allocator's limit (so that sizes
// read from files cannot wrap into a small block).
size_t RasterByteSize(UINT width, UINT height, UINT bytesPerPixel);

// The largest picture that a file may make us hold: 2^27 pixels, 512 MiB as BGRA (a
// 100-megapixel photograph fits, so does 16384 x 8192). The editor is a 32-bit process, with at
// most 4 GiB of address space (large-address-aware, on 64-bit Windows) that the program's code,
// heaps and their fragmentation share. A picture never lives alone: beside the layer's image
// there are the canvas composite that the merge thread draws, a processor's destination (or
// the cut-out work image) and the decoder's own buffers. Four rasters of this size take 2 GiB
// and still fit; of twice this size they would not. Every reader of outside files refuses a
// larger picture, and anything of any size that its data cannot fill, before allocating it.
const UINT MAX_RASTER_PIXELS = 1u << 27;

// Whether a width x height raster is within that limit (a side of 0 is no raster).
bool RasterWithinLimit(uint64_t width, uint64_t height);
