// The HSB and YUV pixel forms.
#include "LPImageCodec.h"

#include "Hue.h"

#include <cmath>

namespace {

BYTE ClampByte(int v)
{
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

void CLPImageCodec::RGB2HSB(CPixel* pixels, int count)
{
    // Brightness is the middle of the strongest and weakest channel and saturation their
    // spread: a pure colour sits at mid brightness (128) with full saturation, and greys with
    // a slight cast stay unsaturated at any brightness, as the key classification and the hue
    // strip expect.
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        int r = p.red, g = p.green, b = p.blue;
        int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
        int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
        p.red = (BYTE)lpimg::HueByte(r, g, b);
        p.green = (BYTE)(mx - mn);
        p.blue = (BYTE)((mx + mn + 1) / 2);
    }
}

void CLPImageCodec::HSB2RGB(CPixel* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        // RGB2HSB puts each sector of the strongest channel at its own centre: red -42..42
        // (negatives wrapped to 214..255), green 43..127 round 85, blue 128..212 round 170.
        const int h = p.red;
        // The brightness byte rounds the sum of the strongest and weakest channel up; aim
        // at the middle of the two sums it may stand for.
        const double sum = 2.0 * p.blue - 0.5;
        double v = (sum + p.green) / 2, mn = (sum - p.green) / 2;
        if (v > 255)
            v = 255;
        if (mn < 0)
            mn = 0;
        double c = v - mn;
        if (c < 0)
            c = 0;
        int sector;
        double t;
        if (h <= 42 || h >= 214) {
            sector = 0;
            t = h >= 214 ? h - 256 : h;
        } else if (h <= 127) {
            sector = 1;
            t = h - 85;
        } else {
            sector = 2;
            t = h - 170;
        }
        // the truncated hue lies up to one step below its true value
        if (t > 0)
            t += 0.5;
        else if (t < 0)
            t -= 0.5;
        double d = t * 6.0 / 255.0 * c;  // difference of the two weaker channels
        if (d > c)
            d = c;
        if (d < -c)
            d = -c;
        const double lowest = v - c;
        const double hi = d >= 0 ? lowest + d : lowest, lo = d >= 0 ? lowest : lowest - d;
        double r, g, b;
        switch (sector) {
        case 0: r = v; g = hi; b = lo; break;   // d = G - B
        case 1: g = v; b = hi; r = lo; break;   // d = B - R
        default: b = v; r = hi; g = lo; break;  // d = R - G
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
        int u = (-43 * r - 85 * g + 128 * b + 32768 + 128) >> 8;
        int v = (128 * r - 107 * g - 21 * b + 32768 + 128) >> 8;
        p.red = Luma(r, g, b);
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
