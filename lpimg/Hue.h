// The hue byte on a 0..255 circle (red 0, green 85, blue 170, sectors of 255/6), shared by
// the HSB pixel form and the colour-key matting so that both agree on every key colour.
#pragma once

#include "imaging/Pixel.h"

#include <cstdint>

namespace lpimg {

// n / (6 k) truncated toward zero for |n| <= 65025 and 1 <= k <= 255, by a multiply: with
// m = ceil(2^32 / (6 k)), |n| m / 2^32 exceeds |n| / (6 k) by less than |n| / 2^32, below
// 1 / (6 k), the least gap from a quotient that is not whole to the next integer.
// The multipliers m by k (m[0] is 0).
inline const uint32_t* SixthsMultipliers()
{
    static const struct Table {
        uint32_t m[256];
        Table()
        {
            m[0] = 0;
            for (int i = 1; i < 256; ++i)
                m[i] = (uint32_t)((((uint64_t)1 << 32) + 6 * (uint64_t)i - 1) / (6 * (uint64_t)i));
        }
    } table;
    return table.m;
}

inline int DivideBySixths(int n, int k)
{
    const uint32_t q = (uint32_t)(((uint64_t)(uint32_t)(n < 0 ? -n : n) * SixthsMultipliers()[k]) >> 32);
    return n < 0 ? -(int)q : (int)q;
}

inline int HueByte(int r, int g, int b)
{
    const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    if (mx == mn)
        return 0;
    // (x * 255) / (6 (mx - mn)), truncated toward zero
    const int k = mx - mn;
    int h;
    if (r == mx)
        h = DivideBySixths((g - b) * 255, k);
    else if (g == mx)
        h = DivideBySixths((b - r) * 255, k) + 85;
    else
        h = DivideBySixths((r - g) * 255, k) - 86;
    return h & 255;
}

// HueByte of count pixels into hues, several at a time where the processor allows.
void HueBytes(const CPixel* pixels, int count, BYTE* hues);

}  // namespace lpimg
