// The allocation shared by the image and channel types: the block holds the pixels plus 16
// bytes, and the data starts at the first 16-byte boundary after the block start (1..16
// bytes in), so processors can use aligned wide loads.
#pragma once

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace raster {

// The largest pixel area we allocate; larger products from file headers are refused.
const size_t kMaxBytes = 0x7FFFFFF0u - 16u;

inline size_t ByteSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel, bool* ok)
{
    // Divide before multiplying: two 32-bit factors times four can pass 2^64 and wrap small.
    *ok = width == 0 || height == 0 || bytesPerPixel == 0 ||
          (height <= kMaxBytes / width && bytesPerPixel <= kMaxBytes / (width * height));
    return *ok ? (size_t)(width * height * bytesPerPixel) : 0;
}

inline void* Allocate(size_t bytes, BYTE** data)
{
    void* block = malloc(bytes + 16);
    if (!block) {
        *data = nullptr;
        return nullptr;
    }
    uintptr_t p = (uintptr_t)block;
    *data = (BYTE*)((p + 16) & ~(uintptr_t)15);
    return block;
}

// Exchanges the rasters of two images or two channels (they share these field names).
template <class Raster>
void SwapFields(Raster& a, Raster& b)
{
    std::swap(a.m_pBlock, b.m_pBlock);
    std::swap(a.m_pData, b.m_pData);
    std::swap(a.m_nWidth, b.m_nWidth);
    std::swap(a.m_nHeight, b.m_nHeight);
    std::swap(a.m_nSize, b.m_nSize);
}

}  // namespace raster
