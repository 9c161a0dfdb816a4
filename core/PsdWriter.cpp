#include "PsdWriter.h"

#include "imaging/ByteOrder.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const UINT kMaxSide = 30000;

// Big-endian fields, each returning where the next one goes.
BYTE* Put16(BYTE* p, uint32_t v)
{
    PutBe16(p, v);
    return p + 2;
}

BYTE* Put32(BYTE* p, uint32_t v)
{
    PutBe32(p, v);
    return p + 4;
}

// Image byte order is blue, green, red, alpha; the file's channels are alpha, red, green,
// blue.
const int kChannelIds[4] = {-1, 0, 1, 2};
const int kChannelBytes[4] = {3, 2, 1, 0};

void PutPlane(BYTE* out, const CLPImage* image, int byteIndex)
{
    size_t n = (size_t)image->m_nWidth * image->m_nHeight;
    const BYTE* s = (const BYTE*)image->m_pData + byteIndex;
    for (size_t i = 0; i < n; i++)
        out[i] = s[4 * i];
}

}  // namespace

BYTE* CPsdWriter::BuildLayerInfo(CLPImage* image, int* length)
{
    const uint32_t w = image->m_nWidth, h = image->m_nHeight;
    const uint32_t n = w * h;
    const uint32_t c = (n + 2 + 1) & ~1u;  // compression field, the bytes, a pad to even
    BYTE* block = (BYTE*)calloc((size_t)n * 4 + 374, 1);
    if (!block)
        return nullptr;
    BYTE* p = block;
    p = Put32(p, 4 * c + 120);
    p = Put16(p, 0xFFFF);  // -1: one layer, whose first alpha channel is the merged transparency
    p = Put32(p, 0);
    p = Put32(p, 0);
    p = Put32(p, h);
    p = Put32(p, w);
    p = Put16(p, 4);
    for (int i = 0; i < 4; i++) {
        p = Put16(p, (uint16_t)(int16_t)kChannelIds[i]);
        p = Put32(p, c);
    }
    memcpy(p, "8BIMnorm", 8);
    p += 8;
    *p++ = 255;   // opacity
    *p++ = 0;     // clipping
    *p++ = 0x20;  // flags
    *p++ = 0;     // filler
    p = Put32(p, 60);
    p = Put32(p, 0);   // no layer mask
    p = Put32(p, 40);  // ten blending ranges, each passing everything
    for (int i = 0; i < 10; i++) {
        static const BYTE range[4] = {0x00, 0x00, 0xFF, 0xFF};
        memcpy(p, range, 4);
        p += 4;
    }
    *p = 9;
    memcpy(p + 1, "Fennlight", 9);
    p += 12;
    for (int i = 0; i < 4; i++) {
        p = Put16(p, 0);  // raw
        PutPlane(p, image, kChannelBytes[i]);
        p += c - 2;  // the pad byte is already zero
    }
    *length = (int)(p - block);
    return block;
}

BOOL CPsdWriter::Write(const char* path, CLPImage* image)
{
    if (!image || !image->m_pData || image->m_nWidth < 1 || image->m_nHeight < 1 || image->m_nWidth > kMaxSide ||
        image->m_nHeight > kMaxSide)
        return FALSE;
    // The layer section's length must fit its 32-bit field and our block size an int.
    const uint64_t n = (uint64_t)image->m_nWidth * image->m_nHeight;
    if (4 * n + 374 > (uint64_t)INT_MAX)
        return FALSE;
    FILE* f = fopen(path, "wb");
    if (!f)
        return FALSE;
    BYTE* block = nullptr;
    bool ok = false;
    do {
        BYTE head[34];
        BYTE* p = head;
        memcpy(p, "8BPS", 4);
        p = Put16(p + 4, 1);
        memset(p, 0, 6);
        p = Put16(p + 6, 4);
        p = Put32(p, image->m_nHeight);
        p = Put32(p, image->m_nWidth);
        p = Put16(p, 8);
        p = Put16(p, 3);
        p = Put32(p, 0);  // colour mode data
        Put32(p, 0);      // image resources
        if (fwrite(head, 1, sizeof head, f) != sizeof head)
            break;
        int length;
        block = BuildLayerInfo(image, &length);
        if (!block)
            break;
        BYTE len[4];
        Put32(len, (uint32_t)length + 4);
        if (fwrite(len, 1, 4, f) != 4 || fwrite(block, 1, (size_t)length, f) != (size_t)length)
            break;
        BYTE tail[6];
        Put32(tail, 0);  // global layer mask
        Put16(tail + 4, 0);  // merged image, raw
        if (fwrite(tail, 1, sizeof tail, f) != sizeof tail)
            break;
        // The block is large enough to hold the four merged planes.
        static const int kMergedBytes[4] = {2, 1, 0, 3};  // red, green, blue, alpha
        for (int i = 0; i < 4; i++)
            PutPlane(block + i * (size_t)n, image, kMergedBytes[i]);
        ok = fwrite(block, 1, 4 * (size_t)n, f) == 4 * (size_t)n;
    } while (false);
    free(block);
    if (fclose(f) != 0)
        ok = false;
    if (!ok)
        remove(path);
    return ok ? TRUE : FALSE;
}
