// An 8-bit raster, the mask type: 0 outside, 255 inside, partial coverage between. A channel
// without a buffer means "none" (no selection, no mask).
#pragma once

#include "WinTypes.h"

#include <cstddef>

class CLPImage;

class CLPChannel {
public:
    void* m_pBlock;
    BYTE* m_pData;  // 16-byte aligned; NULL: no channel
    UINT m_nWidth;
    UINT m_nHeight;
    UINT m_nSize;   // width * height

    CLPChannel();
    virtual ~CLPChannel();
    CLPChannel(const CLPChannel&) = delete;
    CLPChannel& operator=(const CLPChannel&) = delete;

    long Create(int width, int height);
    void Free();
    BYTE* GetPixelPtr(int x, int y) const { return m_pData + ((ptrdiff_t)y * m_nWidth + x); }
    int CopyFrom(const CLPChannel* src);
    // Exchanges the rasters of two channels (no byte is copied).
    void SwapWith(CLPChannel& other);
    int FromImageChannel(const CLPImage* src, int index);
    CLPChannel* AddMask(const CLPChannel* other);
    CLPChannel* SubtractMask(const CLPChannel* other);
    void Square();
    BOOL IsEmpty() const;
    long SaveToBmpFile(const char* path) const;

private:
    bool SameSize(const CLPChannel* other) const
    {
        return other && other->m_pData && m_pData && other->m_nWidth == m_nWidth && other->m_nHeight == m_nHeight;
    }
};
