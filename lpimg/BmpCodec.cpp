// Windows and OS/2 bitmaps: 1, 4 and 8 bits with a palette, 16 and 32 bits with or without
// bit fields, 24 bits; bottom-up or top-down; 8 and 4 bits run-length compressed.
#include "Formats.h"

#include "imaging/BmpHeader.h"

#include <cstring>

namespace lpimg {

namespace {

struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    void Set(uint32_t m)
    {
        mask = m;
        shift = 0;
        max = 0;
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
    }
    BYTE Get(uint32_t px, BYTE none) const
    {
        if (!mask)
            return none;
        uint64_t v = (px & mask) >> shift;
        return (BYTE)(v * 255 / max);
    }
};

// Pixels a run-length file may leave out, beyond those it draws. Skipped pixels take memory
// without any data behind them, so a few bytes could otherwise ask for the largest picture
// there is; real files skip little or nothing.
const uint64_t kMaxSkippedPixels = (uint64_t)1 << 22;

// Run-length compressed rows (compression 1 with 8 bits, 2 with 4 bits), bottom-up. Pixels
// the file skips (delta, end of line, end of bitmap) show what lies behind the picture, as
// they do when Windows draws it: they are left transparent. Runs that reach past a row's end
// are cut there; data that ends before the picture is complete is refused. Without an image
// the data is only checked, and *drawn counts the pixels it would draw.
bool DecodeRle(const BYTE* d, size_t n, size_t start, bool four, const CPixel palette[256], int64_t width,
               int64_t height, CLPImage* image, uint64_t* drawn)
{
    if (image)
        memset(image->m_pData, 0, (size_t)width * (size_t)height * 4);
    uint64_t count = 0;
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    size_t p = start;
    auto put = [&](int index) {
        if (x < width && y < height) {
            if (image)
                image->GetBuffer(0, (int)(height - 1 - y))[x] = palette[index];
            ++count;  // x only grows along a row and y only up: no pixel is drawn twice
        }
        ++x;
    };
    while (y < height) {
        if (n - p < 2)
            return false;
        const int run = d[p], value = d[p + 1];
        p += 2;
        if (run > 0) {  // a run: one index, or two alternating ones with 4 bits
            for (int i = 0; i < run && x < width; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            if (n - p < 2)
                return false;
            x += d[p];
            y += d[p + 1];
            p += 2;
        } else {  // value pixels stored as they are, padded to a 16-bit boundary
            const size_t bytes = four ? ((size_t)value + 1) / 2 : (size_t)value;
            if (n - p < bytes)
                return false;
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? d[p + i / 2] & 15 : d[p + i / 2] >> 4) : d[p + i]);
            p += (bytes + 1) & ~(size_t)1;
            if (p > n)
                p = n;
        }
    }
    if (drawn)
        *drawn = count;
    return true;
}

}  // namespace

bool DecodeBmp(const BYTE* d, size_t n, CLPImage* image)
{
    BmpHeader head;
    if (!ReadBmpHeader(d, n, BMP_FORM_BY_SIZE, &head))
        return Fail(image);
    const uint32_t pixelOffset = head.pixelOffset;
    const uint32_t hdr = head.infoSize;
    int64_t width = head.width, height = head.height;
    const uint32_t bits = head.bits, compression = head.compression, used = head.colorsUsed;
    // The OS/2 form's palette entries have no fourth byte.
    const size_t entrySize = hdr == BMP_CORE_HEADER_BYTES ? 3 : 4;
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (!SizeAcceptable(width < 0 ? 0 : width, height))
        return Fail(image);

    size_t pos = 14 + hdr;
    Field r, g, b, a;
    bool useAlphaByte = false;
    if (compression == 3 || compression == 6) {
        if (bits != 16 && bits != 32)
            return Fail(image);
        const BYTE* m;
        if (hdr >= 52) {
            m = d + 54;
        } else {
            size_t maskBytes = compression == 6 ? 16 : 12;
            if (n < pos + maskBytes)
                return Fail(image);
            m = d + pos;
            pos += maskBytes;
        }
        r.Set(GetLe32(m));
        g.Set(GetLe32(m + 4));
        b.Set(GetLe32(m + 8));
        if (hdr >= 56 || (hdr < 52 && compression == 6))
            a.Set(GetLe32(m + 12));
    } else if (compression == 1 || compression == 2) {
        // Run-length data is bottom-up only, with 8 bits for the one and 4 for the other.
        if (bits != (compression == 1 ? 8u : 4u) || topDown)
            return Fail(image);
    } else if (compression != 0) {
        return Fail(image);
    } else if (bits == 16) {
        r.Set(0x7C00);
        g.Set(0x03E0);
        b.Set(0x001F);
    } else if (bits == 32) {
        useAlphaByte = true;
    } else if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        return Fail(image);
    }

    CPixel palette[256];
    for (CPixel& c : palette)
        c = CPixel::FromBGRA(0, 0, 0, 255);
    if (bits <= 8) {
        size_t entries = (size_t)1 << bits;
        if (used && used < entries)
            entries = used;
        if (n < pos + entries * entrySize)
            return Fail(image);
        for (size_t i = 0; i < entries; ++i) {
            const BYTE* e = d + pos + i * entrySize;
            palette[i] = CPixel::FromBGRA(e[0], e[1], e[2], 255);
        }
        pos += entries * entrySize;
    }

    const uint64_t stride = BmpStride((uint64_t)width, bits);
    // Pixels start where the header says; writers that leave the field 0 put them right
    // after the palette.
    size_t start = pixelOffset == 0 ? pos : pixelOffset;
    const bool rle = compression == 1 || compression == 2;
    if (start < 14 + 12 || start > n || (!rle && (uint64_t)(n - start) < stride * height))
        return Fail(image);
    if (rle) {
        // The data is checked, and what it draws counted, before the picture is allocated.
        uint64_t drawn = 0;
        if (!DecodeRle(d, n, start, compression == 2, palette, width, height, nullptr, &drawn) ||
            (uint64_t)width * (uint64_t)height - drawn > kMaxSkippedPixels || !CreateChecked(image, width, height) ||
            !DecodeRle(d, n, start, compression == 2, palette, width, height, image, nullptr))
            return Fail(image);
        return true;
    }
    if (!CreateChecked(image, width, height))
        return Fail(image);

    bool anyAlpha = false;
    for (int64_t row = 0; row < height; ++row) {
        const BYTE* s = d + start + row * stride;
        CPixel* out = image->GetBuffer(0, (int)(topDown ? row : height - 1 - row));
        for (int64_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                out[x] = palette[(s[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = palette[(s[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                break;
            case 8:
                out[x] = palette[s[x]];
                break;
            case 16: {
                uint32_t px = GetLe16(s + 2 * x);
                out[x] = CPixel::FromBGRA(b.Get(px, 0), g.Get(px, 0), r.Get(px, 0), a.Get(px, 255));
                anyAlpha |= out[x].alpha != 0;
                break;
            }
            case 24:
                out[x] = CPixel::FromBGRA(s[3 * x], s[3 * x + 1], s[3 * x + 2], 255);
                break;
            default: {
                const BYTE* p = s + 4 * x;
                if (useAlphaByte) {
                    out[x] = CPixel::FromBGRA(p[0], p[1], p[2], p[3]);
                    anyAlpha |= p[3] != 0;
                } else {
                    uint32_t px = GetLe32(p);
                    out[x] = CPixel::FromBGRA(b.Get(px, 0), g.Get(px, 0), r.Get(px, 0), a.Get(px, 255));
                    anyAlpha |= out[x].alpha != 0;
                }
                break;
            }
            }
        }
    }
    // Most 32-bit files leave the fourth byte zero, and some declare an alpha mask all the
    // same: alpha that is zero everywhere is padding, not transparency.
    if ((useAlphaByte || a.mask) && !anyAlpha) {
        size_t count = (size_t)width * height;
        for (size_t i = 0; i < count; ++i)
            image->m_pData[i].alpha = 255;
    }
    return true;
}

}  // namespace lpimg
