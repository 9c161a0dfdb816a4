// PCX files: 1, 2, 4 and 8 bits a plane, one to four planes, run-length encoded or raw.
// 8-bit single-plane files take the 256-colour palette at the end of the file, and are
// damaged without it.
#include "Formats.h"

#include <vector>

namespace lpimg {

bool DecodePcx(const BYTE* d, size_t n, CLPImage* image)
{
    if (n < 128 || d[0] != 0x0A || d[2] > 1)
        return Fail(image);
    const uint32_t bits = d[3], planes = d[65], bytesPerLine = GetLe16(d + 66);
    const uint32_t xmin = GetLe16(d + 4), ymin = GetLe16(d + 6), xmax = GetLe16(d + 8), ymax = GetLe16(d + 10);
    if (xmax < xmin || ymax < ymin)
        return Fail(image);
    const uint64_t w = (uint64_t)xmax - xmin + 1, h = (uint64_t)ymax - ymin + 1;
    const bool known = (bits == 8 && (planes == 1 || planes == 3 || planes == 4)) ||
                       (bits == 1 && (planes == 1 || planes == 2 || planes == 3 || planes == 4)) ||
                       ((bits == 2 || bits == 4) && planes == 1);
    if (!known || (uint64_t)bytesPerLine * 8 < w * bits || !SizeAcceptable(w, h))
        return Fail(image);

    CPixel palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = CPixel::FromBGRA((BYTE)i, (BYTE)i, (BYTE)i, 255);
    size_t dataEnd = n;
    if (bits == 8 && planes == 1) {
        // Indices without their colours are no picture: a file whose palette block was cut
        // off is refused rather than shown as grey levels.
        if (n < 128 + 769 || d[n - 769] != 0x0C)
            return Fail(image);
        const BYTE* p = d + n - 768;
        for (int i = 0; i < 256; ++i)
            palette[i] = CPixel::FromBGRA(p[3 * i + 2], p[3 * i + 1], p[3 * i], 255);
        dataEnd = n - 769;
    } else if (bits * planes <= 4) {
        const BYTE* p = d + 16;
        for (int i = 0; i < 16; ++i)
            palette[i] = CPixel::FromBGRA(p[3 * i + 2], p[3 * i + 1], p[3 * i], 255);
        if (bits == 1 && planes == 1) {
            palette[0] = CPixel::FromBGRA(0, 0, 0, 255);
            palette[1] = CPixel::FromBGRA(255, 255, 255, 255);
        }
    }

    const size_t lineBytes = (size_t)bytesPerLine * planes;
    const bool rle = d[2] == 1;
    // A run byte pair yields at most 63 bytes: a file too short for that cannot hold the
    // picture, and is refused before the raster is allocated.
    const uint64_t total = (uint64_t)lineBytes * h;
    if (dataEnd - 128 < (rle ? total / 63 : total) || !CreateChecked(image, w, h))
        return Fail(image);
    std::vector<BYTE> line(lineBytes);
    size_t pos = 128;
    size_t pending = 0;  // bytes of a run that continue on the next line
    BYTE pendingValue = 0;
    for (uint64_t y = 0; y < h; ++y) {
        size_t filled = 0;
        while (filled < lineBytes) {
            if (pending) {
                size_t k = pending < lineBytes - filled ? pending : lineBytes - filled;
                for (size_t i = 0; i < k; ++i)
                    line[filled++] = pendingValue;
                pending -= k;
                continue;
            }
            if (pos >= dataEnd)
                return Fail(image);
            BYTE b = d[pos++];
            if (rle && b >= 0xC0) {
                if (pos >= dataEnd)
                    return Fail(image);
                pending = b & 0x3F;
                pendingValue = d[pos++];
            } else {
                line[filled++] = b;
            }
        }
        CPixel* out = image->GetBuffer(0, (int)y);
        for (uint64_t x = 0; x < w; ++x) {
            if (bits == 8 && planes >= 3) {
                const BYTE* l = line.data();
                out[x] = CPixel::FromBGRA(l[2 * bytesPerLine + x], l[bytesPerLine + x], l[x],
                                          planes == 4 ? l[3 * bytesPerLine + x] : 255);
            } else if (bits == 8) {
                out[x] = palette[line[x]];
            } else if (bits == 1) {
                int index = 0;
                for (uint32_t p = 0; p < planes; ++p)
                    index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
                out[x] = palette[index];
            } else {
                const uint32_t perByte = 8 / bits;
                int shift = (int)(8 - bits * (x % perByte + 1));
                out[x] = palette[(line[x / perByte] >> shift) & ((1 << bits) - 1)];
            }
        }
    }
    return true;
}

}  // namespace lpimg
