// Pictures, comparisons and byte-level helpers shared by the codec tests. The pictures here
// are the ones tests/fixtures/make-fixtures.sh encoded into the fixture files.
#pragma once

#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace codectest {

using Bytes = std::vector<unsigned char>;

struct Rgba {
    int r, g, b, a;
};

// The 5x4 pattern, row by row.
inline const Rgba kPattern[4][5] = {
    {{255, 0, 0, 255}, {0, 255, 0, 200}, {0, 0, 255, 128}, {255, 255, 0, 64}, {0, 255, 255, 0}},
    {{255, 0, 255, 255}, {255, 255, 255, 10}, {0, 0, 0, 255}, {128, 64, 32, 250}, {32, 160, 224, 1}},
    {{64, 128, 192, 255}, {192, 64, 128, 255}, {16, 32, 48, 255}, {240, 220, 200, 255}, {100, 100, 100, 255}},
    {{90, 30, 150, 160}, {90, 30, 150, 160}, {90, 30, 150, 160}, {90, 30, 150, 160}, {90, 30, 150, 160}},
};
inline const int kGrey[4][5] = {
    {0, 16, 32, 48, 64}, {255, 240, 224, 208, 192}, {100, 101, 102, 103, 104}, {77, 77, 77, 77, 77}};

inline Rgba Pattern(int x, int y) { return kPattern[y][x]; }
inline Rgba PatternOpaque(int x, int y)
{
    Rgba p = kPattern[y][x];
    p.a = 255;
    return p;
}
// Opaque except (4,0), which is the one transparent pixel; its colour is not defined.
inline Rgba PatternBinaryAlpha(int x, int y)
{
    Rgba p = PatternOpaque(x, y);
    if (x == 4 && y == 0)
        p.a = 0;
    return p;
}
// The pattern through 16-bit pixels: the fixtures' writer kept floor(c * max / 255) and a
// reader must stretch that back over 0..255, so full scale stays 255.
inline int Through(int c, int max) { return c * max / 255 * 255 / max; }
inline Rgba Pattern555(int x, int y)
{
    Rgba p = PatternOpaque(x, y);
    return {Through(p.r, 31), Through(p.g, 31), Through(p.b, 31), 255};
}
inline Rgba Pattern565(int x, int y)
{
    Rgba p = PatternOpaque(x, y);
    return {Through(p.r, 31), Through(p.g, 63), Through(p.b, 31), 255};
}
inline Rgba Rows(int x, int y) { return {30 * y, 255 - 30 * y, 50 * x, 255}; }
inline Rgba Grey(int x, int y) { return {kGrey[y][x], kGrey[y][x], kGrey[y][x], 255}; }
inline Rgba Mono(int x, int y)
{
    int v = (x + 2 * y) % 3 == 0 ? 255 : 0;
    return {v, v, v, 255};
}
// 32x32 in flat 16x16 quadrants: red, green / blue, white.
inline Rgba Quadrants(int x, int y)
{
    static const Rgba q[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}}, {{0, 0, 255, 255}, {255, 255, 255, 255}}};
    return q[y / 16][x / 16];
}

// Quadrants away from the seams, which chroma upsampling smooths; alpha -1 skips a pixel.
inline Rgba QuadrantsInside(int x, int y)
{
    if (std::abs(2 * x - 31) < 8 || std::abs(2 * y - 31) < 8)
        return {0, 0, 0, -1};
    return Quadrants(x, y);
}

using Expect = Rgba (*)(int x, int y);

// Colour and alpha compared separately: colourFromAlpha skips the colour of pixels more
// transparent than that (a format may not keep it), alpha is compared everywhere unless
// checkAlpha is false.
inline ::testing::AssertionResult PixelsMatch(const CLPImage& img, int w, int h, Expect expect, int tolerance,
                                              int colourFromAlpha = 0, bool checkAlpha = true)
{
    if (!img.m_pData)
        return ::testing::AssertionFailure() << "no image";
    if ((int)img.m_nWidth != w || (int)img.m_nHeight != h)
        return ::testing::AssertionFailure() << "size " << img.m_nWidth << "x" << img.m_nHeight << ", expected " << w
                                             << "x" << h;
    std::ostringstream bad;
    int mismatches = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const CPixel p = img.GetPixel2(x, y);
            const Rgba e = expect(x, y);
            if (e.a < 0)
                continue;
            bool ok = !checkAlpha || p.alpha == e.a;
            if (e.a >= colourFromAlpha)
                ok = ok && std::abs(p.red - e.r) <= tolerance && std::abs(p.green - e.g) <= tolerance &&
                     std::abs(p.blue - e.b) <= tolerance;
            if (!ok && ++mismatches <= 4)
                bad << " (" << x << "," << y << ") got rgba(" << (int)p.red << "," << (int)p.green << ","
                    << (int)p.blue << "," << (int)p.alpha << ") want (" << e.r << "," << e.g << "," << e.b << ","
                    << e.a << ");";
        }
    }
    if (mismatches)
        return ::testing::AssertionFailure() << mismatches << " pixels differ:" << bad.str();
    return ::testing::AssertionSuccess();
}

inline bool Load(const std::string& path, CLPImage* img)
{
    CLPImageCodec codec;
    return codec.LoadFile(path.c_str(), img) != 0;
}

inline Bytes Fixture(const std::string& name)
{
    Bytes b;
    EXPECT_TRUE(testutil::ReadFileBytes(testutil::FixturePath(name), &b)) << name;
    return b;
}

// Deterministic pseudo-random bytes (a small LCG), the same on every platform.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    int Next()
    {
        s = s * 1664525u + 1013904223u;
        return (int)(s >> 24);
    }
};

// Noise on a gradient, every alpha from 0 to 255 present, for lossless round trips.
inline void MakeNoise(CLPImage* img, int w, int h, uint32_t seed)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    Lcg rnd(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->PutPixel(x, y, CPixel::FromBGRA((BYTE)rnd.Next(), (BYTE)(x * 255 / w), (BYTE)rnd.Next(),
                                                 (BYTE)((y * w + x) % 256)));
}

inline uint32_t Be16(const Bytes& b, size_t at) { return (uint32_t)b[at] << 8 | b[at + 1]; }
inline uint32_t Le16(const Bytes& b, size_t at) { return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8; }
inline uint32_t Le32(const Bytes& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
inline void PutLe16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}
inline void PutLe32(Bytes& b, size_t at, uint32_t v)
{
    PutLe16(b, at, v & 0xFFFF);
    PutLe16(b, at + 2, v >> 16);
}
inline void PutBe16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = (unsigned char)(v >> 8);
    b[at + 1] = (unsigned char)v;
}
inline void PutBe32(Bytes& b, size_t at, uint32_t v)
{
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xFFFF);
}

// Colour of palette entry i in RleBmp's files.
inline Rgba RlePaletteEntry(int i) { return {16 * i, 200 - 10 * i, 7 * i, 255}; }

// A run-length compressed bitmap: 8 bits (compression 1) or 4 bits (compression 2), w x h,
// a 16-entry palette of RlePaletteEntry and the compressed data as given.
inline Bytes RleBmp(int bits, int w, int h, const Bytes& data)
{
    const size_t pixels = 14 + 40 + 16 * 4;
    Bytes b(pixels + data.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(b, 2, (uint32_t)(pixels + data.size()));
    PutLe32(b, 10, (uint32_t)pixels);
    PutLe32(b, 14, 40);
    PutLe32(b, 18, (uint32_t)w);
    PutLe32(b, 22, (uint32_t)h);
    PutLe16(b, 26, 1);
    PutLe16(b, 28, (uint32_t)bits);
    PutLe32(b, 30, bits == 8 ? 1 : 2);
    PutLe32(b, 34, (uint32_t)data.size());
    PutLe32(b, 46, 16);
    for (int i = 0; i < 16; ++i) {
        const Rgba c = RlePaletteEntry(i);
        b[54 + 4 * i] = (unsigned char)c.b;
        b[54 + 4 * i + 1] = (unsigned char)c.g;
        b[54 + 4 * i + 2] = (unsigned char)c.r;
    }
    for (size_t i = 0; i < data.size(); ++i)
        b[pixels + i] = data[i];
    return b;
}

// Offset of the first JPEG marker with this code (the 0xFF byte), or 0.
inline size_t FindJpegMarker(const Bytes& b, int code)
{
    size_t p = 2;
    while (p + 4 <= b.size() && b[p] == 0xFF) {
        if (b[p + 1] == code)
            return p;
        if (b[p + 1] == 0xDA)  // entropy-coded data follows: no more headers
            return 0;
        p += 2 + Be16(b, p + 2);
    }
    return 0;
}

}  // namespace codectest
