/*
 * Holds one 8-bit value per pixel and combines such masks by joining, subtracting and squaring.
 * m_pBlock is the allocation to free, m_pData the pixels in it, and a null m_pData means an empty
 * channel. Pixel loops run over m_nSize, which Create sets together with the sides.
 */
#include "LPChannel.h"

#include "LPImage.h"
#include "RasterBlock.h"

#include <cstring>

CLPChannel::CLPChannel() : m_pBlock(nullptr), m_pData(nullptr), m_nWidth(0), m_nHeight(0), m_nSize(0) {}

CLPChannel::~CLPChannel()
{
    Free();
}

// A channel already of this size keeps its block and old values, so callers must write every
// pixel.
long CLPChannel::Create(int width, int height)
{
    if (m_pData && (int)m_nWidth == width && (int)m_nHeight == height)
        return 0;
    Free();
    if (width < 0 || height < 0)
        return E_FAIL;
    bool ok;
    size_t bytes = raster::ByteSize((uint64_t)width, (uint64_t)height, 1, &ok);
    if (!ok)
        return E_FAIL;
    m_pBlock = raster::Allocate(bytes, &m_pData);
    if (!m_pBlock)
        return E_FAIL;
    m_nWidth = (UINT)width;
    m_nHeight = (UINT)height;
    m_nSize = (UINT)bytes;
    return 0;
}

// The sides and m_nSize keep their old values, so test m_pData, not them, for emptiness.
void CLPChannel::Free()
{
    free(m_pBlock);
    m_pBlock = nullptr;
    m_pData = nullptr;
}

void CLPChannel::SwapWith(CLPChannel& other)
{
    raster::SwapFields(*this, other);
}

int CLPChannel::CopyFrom(const CLPChannel* src)
{
    if (!src || !src->m_pData)
        return 0;
    if (src == this)
        return 1;
    if (Create((int)src->m_nWidth, (int)src->m_nHeight) != 0)
        return 0;
    memcpy(m_pData, src->m_pData, m_nSize);
    return 1;
}

int CLPChannel::FromImageChannel(const CLPImage* src, int index)
{
    if (!src || !src->m_pData || index < 0 || index > 3)
        return 0;
    if (Create((int)src->m_nWidth, (int)src->m_nHeight) != 0)
        return 0;
    // index picks one of a pixel's four bytes: 0 blue, 1 green, 2 red, 3 alpha.
    const BYTE* s = (const BYTE*)src->m_pData + index;
    for (UINT i = 0; i < m_nSize; ++i)
        m_pData[i] = s[(size_t)i * 4];
    return 1;
}

// An empty channel takes a copy of other. Otherwise each value keeps the share other leaves
// uncovered and other is added: 100 with 128 gives (127 * 100 + 255 * 128) / 255 = 177.
CLPChannel* CLPChannel::AddMask(const CLPChannel* other)
{
    if (!m_pData) {
        if (other && other->m_pData)
            CopyFrom(other);
        return this;
    }
    if (!SameSize(other))
        return this;
    const BYTE* a = other->m_pData;
    for (UINT i = 0; i < m_nSize; ++i) {
        int ai = a[i];
        if (ai == 255)
            m_pData[i] = 255;
        else if (ai != 0)
            m_pData[i] = (BYTE)(((255 - ai) * m_pData[i] + 255 * ai) / 255);
    }
    return this;
}

// Scales each value by what other leaves uncovered: 100 less 128 gives 127 * 100 / 255 = 49.
CLPChannel* CLPChannel::SubtractMask(const CLPChannel* other)
{
    if (!SameSize(other))
        return this;
    const BYTE* a = other->m_pData;
    for (UINT i = 0; i < m_nSize; ++i) {
        int ai = a[i];
        if (ai == 255)
            m_pData[i] = 0;
        else if (ai != 0)
            m_pData[i] = (BYTE)((255 - ai) * m_pData[i] / 255);
    }
    return this;
}

// 0 and 255 stay, values between fall: 128 becomes 64.
void CLPChannel::Square()
{
    if (!m_pData)
        return;
    for (UINT i = 0; i < m_nSize; ++i)
        m_pData[i] = (BYTE)(m_pData[i] * m_pData[i] / 255);
}

BOOL CLPChannel::IsEmpty() const
{
    if (!m_pData)
        return TRUE;
    for (UINT i = 0; i < m_nSize; ++i)
        if (m_pData[i])
            return FALSE;
    return TRUE;
}

long CLPChannel::SaveToBmpFile(const char* path) const
{
    if (!m_pData)
        return 2;
    CLPImage grey;
    if (grey.Create(m_nWidth, m_nHeight) != 0)
        return E_FAIL;
    for (UINT i = 0; i < m_nSize; ++i) {
        BYTE v = m_pData[i];
        grey.m_pData[i] = CPixel::FromBGRA(v, v, v, 255);
    }
    return grey.SaveToFile(path);
}
