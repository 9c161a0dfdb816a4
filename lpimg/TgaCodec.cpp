// Targa files: colour-mapped, true-colour and grey, raw or run-length encoded, with either
// origin. We write 32-bit uncompressed files with the top-left origin and 8 alpha bits.
#include "Formats.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace lpimg {

namespace {

// Reads Targa data from memory into a CLPImage and writes one back to a path. Recognition and
// decoding share the same header check, so a file that fails it is refused before anything past
// the header is read. Decoding moves one position forward through id field, colour map and pixel
// data, checking the bytes left before each step, and stores pixels in file order. Only then are
// rows and columns mirrored to put the origin at the top left. Encoding needs no such step, as it
// writes rows from the top down.
struct Header {
    uint32_t idLength, mapType, type, mapFirst, mapLength, mapDepth, width, height, depth, descriptor;
};

// Reads up to d[17], so the caller must have checked for 18 bytes first. Bytes 8 to 11, the
// picture's position on a screen, are ignored.
Header ReadHeader(const BYTE* d)
{
    return Header{d[0], d[1], d[2], GetLe16(d + 3), GetLe16(d + 5), d[7], GetLe16(d + 12), GetLe16(d + 14), d[16], d[17]};
}

bool ValidHeader(const Header& h)
{
    const bool mapped = h.type == 1 || h.type == 9;
    const bool rgb = h.type == 2 || h.type == 10;
    const bool grey = h.type == 3 || h.type == 11;
    if (!(mapped || rgb || grey) || h.mapType > 1 || h.width == 0 || h.height == 0 || (h.descriptor & 0xC0))
        return false;
    // A true-colour or grey file may carry a map too, so its entry depth is checked whatever the
    // type: the decoder still has to step over it.
    if (h.mapType == 1 && h.mapDepth != 15 && h.mapDepth != 16 && h.mapDepth != 24 && h.mapDepth != 32)
        return false;
    if (mapped)
        return h.mapType == 1 && h.depth == 8 && h.mapLength >= 1;
    if (rgb)
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    return h.depth == 8 || h.depth == 16;
}

// Five-bit channels are scaled so that 31 becomes 255, rounding down: 16 gives 16 * 255 / 31 =
// 131. The top bit of a 16-bit pixel counts as alpha only when alphaBits is set; otherwise the
// pixel is opaque.
CPixel Colour(const BYTE* s, uint32_t depth, bool alphaBits)
{
    switch (depth) {
    case 15:
    case 16: {
        uint32_t v = GetLe16(s);
        BYTE r = (BYTE)(((v >> 10) & 31) * 255 / 31), g = (BYTE)(((v >> 5) & 31) * 255 / 31), b = (BYTE)((v & 31) * 255 / 31);
        return CPixel::FromBGRA(b, g, r, depth == 16 && alphaBits && !(v & 0x8000) ? 0 : 255);
    }
    case 24:
        return CPixel::FromBGRA(s[0], s[1], s[2], 255);
    default:
        return CPixel::FromBGRA(s[0], s[1], s[2], alphaBits ? s[3] : 255);
    }
}

}  // namespace

// The format has no signature at its start, so a plausible header is the whole test. The length is
// compared first because ReadHeader does not check it.
bool LooksLikeTga(const BYTE* d, size_t n)
{
    return n >= 18 && ValidHeader(ReadHeader(d));
}

bool DecodeTga(const BYTE* d, size_t n, CLPImage* image)
{
    if (!LooksLikeTga(d, n))
        return Fail(image);
    const Header h = ReadHeader(d);
    const bool alphaBits = (h.descriptor & 0x0F) != 0;
    size_t pos = 18 + h.idLength;
    // Keeps pos at or below n, so that the later n - pos cannot wrap around.
    if (pos > n)
        return Fail(image);

    std::vector<CPixel> map;
    if (h.mapType == 1) {
        const size_t entry = (h.mapDepth + 7) / 8;
        if (n < pos + entry * h.mapLength)
            return Fail(image);
        // Pixel indices count from zero, not from mapFirst, so the entries below mapFirst exist as
        // opaque black.
        map.resize(h.mapFirst + h.mapLength, CPixel::FromBGRA(0, 0, 0, 255));
        for (uint32_t i = 0; i < h.mapLength; ++i)
            map[h.mapFirst + i] = Colour(d + pos + i * entry, h.mapDepth, alphaBits);
        pos += entry * h.mapLength;
    }
    const bool rle = h.type >= 9;
    const size_t bpp = (h.depth + 7) / 8;
    const size_t count = (size_t)h.width * h.height;
    // Even fully run-length encoded, every 128 pixels cost a packet: a file too short for
    // that cannot hold the picture, and is refused before the raster is allocated.
    const size_t least = rle ? (count + 127) / 128 * (1 + bpp) : count * bpp;
    // For 1000 run-length encoded pixels of 24 bits, least is 8 packets of 4 bytes, 32 bytes.
    if (n - pos < least || !CreateChecked(image, h.width, h.height))
        return Fail(image);

    const bool mapped = h.type == 1 || h.type == 9;
    const bool grey = h.type == 3 || h.type == 11;
    auto decode = [&](const BYTE* s) -> CPixel {
        if (mapped)
            return s[0] < map.size() ? map[s[0]] : CPixel::FromBGRA(0, 0, 0, 255);
        if (grey)
            return CPixel::FromBGRA(s[0], s[0], s[0], h.depth == 16 ? s[1] : 255);
        return Colour(s, h.depth, alphaBits);
    };

    // Pixels in file order first, then put in place for the origin.
    CPixel* out = image->m_pData;
    size_t done = 0;
    while (done < count) {
        size_t run = 1;
        bool repeat = false;
        if (rle) {
            if (pos >= n)
                return Fail(image);
            // The low seven bits hold the length less one: 0x83 repeats one pixel 4 times, 0x03 is
            // followed by 4 separate pixels.
            run = (d[pos] & 0x7F) + 1;
            repeat = (d[pos] & 0x80) != 0;
            ++pos;
            if (run > count - done)
                run = count - done;  // a packet crossing the end is cut off there
        } else {
            // Raw data is handled as a single packet spanning the picture, so the loop runs once.
            run = count;
        }
        const size_t need = repeat ? bpp : bpp * run;
        if (n - pos < need)
            return Fail(image);
        for (size_t i = 0; i < run; ++i)
            out[done + i] = decode(d + pos + (repeat ? 0 : i * bpp));
        pos += need;
        done += run;
    }

    const bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    const int w = (int)h.width, ht = (int)h.height;
    // Swapping stops at half the height; with an odd number of rows the middle one stays put.
    if (!topDown) {
        for (int y = 0; y < ht / 2; ++y) {
            CPixel* a = image->GetBuffer(0, y);
            CPixel* b = image->GetBuffer(0, ht - 1 - y);
            for (int x = 0; x < w; ++x) {
                CPixel t = a[x];
                a[x] = b[x];
                b[x] = t;
            }
        }
    }
    if (rightToLeft) {
        for (int y = 0; y < ht; ++y) {
            CPixel* row = image->GetBuffer(0, y);
            for (int x = 0; x < w / 2; ++x) {
                CPixel t = row[x];
                row[x] = row[w - 1 - x];
                row[w - 1 - x] = t;
            }
        }
    }
    return true;
}

bool EncodeTga(const char* path, const CLPImage* image)
{
    const UINT w = image->m_nWidth, h = image->m_nHeight;
    // The header stores each dimension in 16 bits.
    if (!w || !h || w > 65535 || h > 65535)
        return false;
    return WriteNewFile(path, [&](FILE* f) {
        BYTE hdr[18];
        // The zeroed id length and map fields mean that pixels start right after the 18 header
        // bytes.
        memset(hdr, 0, sizeof(hdr));
        hdr[2] = 2;  // uncompressed true colour
        hdr[12] = (BYTE)w;
        hdr[13] = (BYTE)(w >> 8);
        hdr[14] = (BYTE)h;
        hdr[15] = (BYTE)(h >> 8);
        hdr[16] = 32;
        hdr[17] = 0x28;  // top-left origin, 8 alpha bits
        bool ok = fwrite(hdr, 1, sizeof(hdr), f) == sizeof(hdr);
        // BGRA in memory is the file's own pixel order
        for (UINT y = 0; ok && y < h; ++y)
            ok = fwrite(image->GetBuffer(0, (int)y), 4, w, f) == w;
        static const BYTE footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                        'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
        return ok && fwrite(footer, 1, sizeof(footer), f) == sizeof(footer);
    });
}

}  // namespace lpimg
