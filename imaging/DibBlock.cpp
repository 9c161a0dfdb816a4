#include "DibBlock.h"

#include "BmpHeader.h"
#include "ByteOrder.h"

#include <cstdint>
#include <cstring>

namespace {

const uint32_t kUncompressed = 0;  // BI_RGB

}  // namespace

BOOL ReadDibBlock(const BYTE* d, size_t n, CLPImage* image)
{
    BmpHeader h;
    // The 12-byte OS/2 header has no place on the clipboard: only the Windows form and its
    // longer versions, whose fields we need are all in the first 40 bytes.
    if (!d || !ReadBmpInfoHeader(d, n, BMP_FORM_BY_SIZE, &h) || h.infoSize < BMP_INFO_HEADER_BYTES)
        return FALSE;
    const uint32_t bits = h.bits;
    // 16 bits and masked colour fields (BI_BITFIELDS) are refused like every compression.
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || h.compression != kUncompressed)
        return FALSE;
    const int64_t absHeight = h.height < 0 ? -h.height : h.height;
    if (h.width < 1 || h.width > DIB_MAX_SIDE || absHeight < 1 || absHeight > DIB_MAX_SIDE)
        return FALSE;
    const uint32_t width = (uint32_t)h.width, height = (uint32_t)absHeight;

    // The colour table: as many entries as the header says, or the whole range of a palette
    // depth when it says 0. The pixels follow all of them, even entries past what the depth
    // can index (some programs write a longer table); the block-size check below bounds them.
    uint64_t entries = h.colorsUsed;
    if (bits <= 8 && entries == 0)
        entries = 1u << bits;
    const uint64_t stride = BmpStride(width, bits);
    const uint64_t tableAt = h.infoSize;
    const uint64_t rowsAt = tableAt + 4 * entries;
    if ((uint64_t)n < rowsAt || (uint64_t)n - rowsAt < stride * height)
        return FALSE;
    if (!RasterWithinLimit(width, height))
        return FALSE;

    // Indices beyond a short table read as opaque black rather than outside the block.
    CPixel palette[256];
    for (CPixel& p : palette)
        p = CPixel::FromBGRA(0, 0, 0, 255);
    if (bits <= 8) {
        // Only the entries an index can reach are of use.
        const uint64_t usable = entries < (1u << bits) ? entries : (1u << bits);
        for (uint64_t i = 0; i < usable; ++i) {
            const BYTE* e = d + tableAt + 4 * i;
            palette[i] = CPixel::FromBGRA(e[0], e[1], e[2], 255);
        }
    }

    CLPImage out;
    if (out.Create(width, height) != 0)
        return FALSE;
    BYTE anyAlpha = 0;
    for (uint32_t i = 0; i < height; ++i) {
        const BYTE* row = d + rowsAt + stride * i;
        // A positive height stores the bottom row first.
        CPixel* dst = out.GetBuffer(0, (int)(h.height > 0 ? height - 1 - i : i));
        switch (bits) {
        case 1:
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
            break;
        case 4:
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
            break;
        case 8:
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = palette[row[x]];
            break;
        case 24:
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = CPixel::FromBGRA(row[3 * x], row[3 * x + 1], row[3 * x + 2], 255);
            break;
        default:
            for (uint32_t x = 0; x < width; ++x) {
                dst[x] = CPixel::FromBGRA(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
                anyAlpha |= row[4 * x + 3];
            }
            break;
        }
    }
    // Most programs write 32-bit pictures with the fourth byte left 0: that is no transparency.
    if (bits == 32 && !anyAlpha) {
        CPixel* p = out.m_pData;
        for (size_t i = 0, count = (size_t)width * height; i < count; ++i)
            p[i].alpha = 255;
    }
    image->SwapWith(out);
    return TRUE;
}

size_t DibBlockBytes(const CLPImage& image, BOOL b32)
{
    if (!image.m_pData || image.m_nWidth == 0 || image.m_nHeight == 0)
        return 0;
    const uint64_t rows = BmpStride(image.m_nWidth, b32 ? 32 : 24) * image.m_nHeight;
    // Within what one allocation of the 32-bit program can hold.
    if (rows > 0x7FFFFFF0u - BMP_INFO_HEADER_BYTES)
        return 0;
    return (size_t)(BMP_INFO_HEADER_BYTES + rows);
}

BOOL WriteDibBlock(const CLPImage& image, BOOL b32, BYTE* out, size_t n)
{
    const size_t need = DibBlockBytes(image, b32);
    if (need == 0 || !out || n < need)
        return FALSE;
    const uint32_t bits = b32 ? 32 : 24;
    const uint32_t width = image.m_nWidth, height = image.m_nHeight;
    const size_t stride = (size_t)BmpStride(width, bits);
    memset(out, 0, BMP_INFO_HEADER_BYTES);
    PutLe32(out, BMP_INFO_HEADER_BYTES);
    PutLe32(out + 4, width);
    PutLe32(out + 8, height);
    PutLe16(out + 12, 1);
    PutLe16(out + 14, bits);
    PutLe32(out + 16, kUncompressed);
    PutLe32(out + 20, (uint32_t)(stride * height));
    // Resolution and colour counts stay 0.
    for (uint32_t i = 0; i < height; ++i) {
        // The image's top row comes last.
        const CPixel* src = image.GetBuffer(0, (int)(height - 1 - i));
        BYTE* row = out + BMP_INFO_HEADER_BYTES + stride * i;
        if (b32) {
            for (uint32_t x = 0; x < width; ++x) {
                row[4 * x] = src[x].blue;
                row[4 * x + 1] = src[x].green;
                row[4 * x + 2] = src[x].red;
                row[4 * x + 3] = src[x].alpha;
            }
        } else {
            memset(row, 0, stride);
            for (uint32_t x = 0; x < width; ++x) {
                row[3 * x] = src[x].blue;
                row[3 * x + 1] = src[x].green;
                row[3 * x + 2] = src[x].red;
            }
        }
    }
    return TRUE;
}
