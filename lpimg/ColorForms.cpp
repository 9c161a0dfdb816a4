// The HSB and YUV pixel forms. The hue byte is the one the matting code computes itself:
// sectors of 255/6, red at 0, green at 85, blue at 170, so both agree on every key colour.
#include "LPImageCodec.h"

#include <cmath>

namespace {

BYTE ClampByte(int v)
{
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

int HueByte(int r, int g, int b, int mx, int mn)
{
    if (mx == mn)
        return 0;
    int d = 6 * (mx - mn);
    int h;
    if (r == mx)
        h = (g - b) * 255 / d;
    else if (g == mx)
        h = (b - r) * 255 / d + 85;
    else
        h = (r - g) * 255 / d - 86;
    return h & 255;
}

}  // namespace

void CLPImageCodec::RGB2HSB(CPixel* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        int r = p.red, g = p.green, b = p.blue;
        int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
        int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
        p.red = (BYTE)HueByte(r, g, b, mx, mn);
        p.green = (BYTE)(mx ? (mx - mn) * 255 / mx : 0);
        p.blue = (BYTE)mx;
    }
}

void CLPImageCodec::HSB2RGB(CPixel* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        double v = p.blue, s = p.green / 255.0;
        // hue bytes run 0..255 round the circle; 255/6 per sector, as RGB2HSB made them
        double h6 = p.red * 6.0 / 255.0;
        if (h6 >= 6.0)
            h6 -= 6.0;
        int sector = (int)h6;
        double f = h6 - sector;
        double lo = v * (1.0 - s), dn = v * (1.0 - s * f), up = v * (1.0 - s * (1.0 - f));
        double r, g, b;
        switch (sector) {
        case 0: r = v; g = up; b = lo; break;
        case 1: r = dn; g = v; b = lo; break;
        case 2: r = lo; g = v; b = up; break;
        case 3: r = lo; g = dn; b = v; break;
        case 4: r = up; g = lo; b = v; break;
        default: r = v; g = lo; b = dn; break;
        }
        p.red = ClampByte((int)lround(r));
        p.green = ClampByte((int)lround(g));
        p.blue = ClampByte((int)lround(b));
    }
}

void CLPImageCodec::RGB2YUV(CPixel* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        int r = p.red, g = p.green, b = p.blue;
        // 8-bit fixed point of the usual full-range coefficients; the offset keeps the sums
        // positive so the shifts round the same way everywhere
        int y = (77 * r + 150 * g + 29 * b + 128) >> 8;
        int u = (-43 * r - 85 * g + 128 * b + 32768 + 128) >> 8;
        int v = (128 * r - 107 * g - 21 * b + 32768 + 128) >> 8;
        p.red = ClampByte(y);
        p.blue = ClampByte(u);
        p.green = ClampByte(v);
    }
}

void CLPImageCodec::YUV2RGB(CPixel* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        int y = p.red, u = p.blue - 128, v = p.green - 128;
        int r = y + ((359 * v + 128) >> 8);
        int g = y - ((88 * u + 183 * v - 128) >> 8);
        int b = y + ((454 * u + 128) >> 8);
        p.red = ClampByte(r);
        p.green = ClampByte(g);
        p.blue = ClampByte(b);
    }
}

void CLPImageCodec::RGBToYUV(CLPImage* image)
{
    if (image && image->m_pData)
        RGB2YUV(image->m_pData, (int)((size_t)image->m_nWidth * image->m_nHeight));
}

void CLPImageCodec::YUVToRGB(CLPImage* image)
{
    if (image && image->m_pData)
        YUV2RGB(image->m_pData, (int)((size_t)image->m_nWidth * image->m_nHeight));
}
