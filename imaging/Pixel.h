// One 32-bit pixel: blue, green, red, alpha in memory order, which is also the little-endian
// 32-bit value with blue in the low byte. Every image, file and exchange relies on this order.
#pragma once

#include "WinTypes.h"

#include <cstring>

struct CPixel {
    BYTE blue;
    BYTE green;
    BYTE red;
    BYTE alpha;

    static CPixel FromValue(DWORD v)
    {
        CPixel p;
        p.blue = (BYTE)(v & 0xFF);
        p.green = (BYTE)((v >> 8) & 0xFF);
        p.red = (BYTE)((v >> 16) & 0xFF);
        p.alpha = (BYTE)(v >> 24);
        return p;
    }
    static CPixel FromBGRA(BYTE b, BYTE g, BYTE r, BYTE a)
    {
        CPixel p;
        p.blue = b;
        p.green = g;
        p.red = r;
        p.alpha = a;
        return p;
    }
    DWORD Value() const { return (DWORD)blue | ((DWORD)green << 8) | ((DWORD)red << 16) | ((DWORD)alpha << 24); }

    // Colour comparison; the alpha byte is not part of the colour.
    bool operator==(const CPixel& o) const { return blue == o.blue && green == o.green && red == o.red; }
    bool operator!=(const CPixel& o) const { return !(*this == o); }

    // Grey = (6G + 3R + B) / 10; GetGray keeps it in the alpha byte, where the matting code expects it.
    BYTE GetGray()
    {
        alpha = GetGray2();
        return alpha;
    }
    BYTE GetGray2() const { return (BYTE)((6 * green + 3 * red + blue) / 10); }

    // Colour distance |dB| + |dG| + |dR|, 0..765.
    int operator-(const CPixel& o) const
    {
        return Abs(blue - o.blue) + Abs(green - o.green) + Abs(red - o.red);
    }

    CPixel& operator-=(int n)
    {
        blue = Clamp((long long)blue - n);
        green = Clamp((long long)green - n);
        red = Clamp((long long)red - n);
        return *this;
    }
    CPixel& operator+=(int n)
    {
        blue = Clamp((long long)blue + n);
        green = Clamp((long long)green + n);
        red = Clamp((long long)red + n);
        return *this;
    }

private:
    static int Abs(int v) { return v < 0 ? -v : v; }
    static BYTE Clamp(long long v) { return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v)); }
};

static_assert(sizeof(CPixel) == 4, "a pixel is four bytes");
