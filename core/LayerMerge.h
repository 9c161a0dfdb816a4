// Layer compositing: the one blend of two pixels, the whole-document merge behind the
// composite, flatten and the library's merge, and the coarse preview merge used while the
// user drags.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CLayer;
class CLayerDoc;

// Blend modes, numbered in the order of the PSD blend keys.
enum {
    BLEND_NORMAL = 0,
    BLEND_DARKEN = 1,
    BLEND_LIGHTEN = 2,
    BLEND_COLOR = 3,
    BLEND_LUMINOSITY = 4,
    BLEND_MULTIPLY = 5,
    BLEND_SCREEN = 6,
    BLEND_OVERLAY = 7,
    BLEND_HARD_LIGHT = 8,
    BLEND_SOFT_LIGHT = 9,
    BLEND_DIFFERENCE = 10,
    BLEND_MODE_COUNT = 11
};

// The four-character PSD key of each mode.
extern const char* const g_BlendKeys[BLEND_MODE_COUNT];

// Darken, lighten, multiply, screen and difference write blue, green and red and leave
// out's alpha alone; every other mode copies the upper pixel, alpha included.
void BlendPixel(const BYTE* lower, const BYTE* upper, BYTE* out, int mode);

// x / 255 for 0 <= x <= 65534 by a multiply-free shift: the products of two bytes with the
// +127 of rounding (at most 65152) are in range.
inline int Div255(int x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

// One colour channel of the blend of mode M: a lower, b upper. Modes without arithmetic of
// their own give the upper value.
template <int M>
inline int BlendChannel(int a, int b)
{
    switch (M) {
    case BLEND_DARKEN:
        return a < b ? a : b;
    case BLEND_LIGHTEN:
        return a > b ? a : b;
    case BLEND_MULTIPLY:
        return Div255(a * b + 127);
    case BLEND_SCREEN:
        return 255 - Div255((255 - a) * (255 - b) + 127);
    case BLEND_DIFFERENCE:
        return a > b ? a - b : b - a;
    default:
        return b;
    }
}

// The "over" step of compositing, one function for each rounding in use. c is the weight of
// the upper (already blended) colour, 0..255; only blue, green and red are written.
//
// The composite's: rounded to nearest, with the weight taken the same way.
inline int CoverageRounded(int alpha, int opacity)
{
    return Div255(alpha * opacity + 127);
}
// c = 255 gives b exactly and c = 0 leaves d: no case of its own.
inline void OverOpaqueRounded(BYTE* d, const BYTE* b, int c)
{
    for (int k = 0; k < 3; k++)
        d[k] = (BYTE)Div255(d[k] * (255 - c) + b[k] * c + 127);
}

// The layer-document library's folding and its taking of an edit: both divisions truncate.
inline int CoverageTruncated(int alpha, int opacity)
{
    return alpha * opacity / 255;
}
inline void OverOpaqueTruncated(BYTE* d, const BYTE* b, int c)
{
    for (int k = 0; k < 3; k++)
        d[k] = (BYTE)((d[k] * (255 - c) + b[k] * c) / 255);
}

// The drag preview's: shifts in place of the divisions, so the weight is at most 254 and an
// opaque layer still lets a trace of the colour below through.
inline int CoveragePreview(int alpha, int opacity)
{
    return (alpha * opacity + 127) >> 8;
}
inline void OverOpaquePreview(BYTE* d, const BYTE* b, int c)
{
    for (int k = 0; k < 3; k++)
        d[k] = (BYTE)((b[k] * c + d[k] * (255 - c)) >> 8);
}

// Over a lower pixel that is itself partly transparent (merging two layers into one, and the
// library's combining of the layers above the edited one): lower colour l with coverage
// lowerCov, the blended upper colour b with coverage upperCov (> 0). Writes the colour to out
// (which may be l) and returns the coverage of the result.
inline int OverTransparent(const BYTE* l, int lowerCov, const BYTE* b, int upperCov, BYTE* out)
{
    const int m = (lowerCov * (255 - upperCov) + 255 * upperCov) / 255;
    const int n = 255 * upperCov / m;
    for (int k = 0; k < 3; k++)
        out[k] = (BYTE)((b[k] * n + l[k] * (255 - n) + 127) / 255);
    return m;
}

BOOL MergeLayers(CLayerDoc* doc, CLPImage* dst, BOOL bSelAlpha);
BOOL BlendLayerOnto(CLPImage* dst, CLayer* layer);
BOOL MergeRect(CLayerDoc* doc, CLPImage* dst, RECT* rect, int step);
