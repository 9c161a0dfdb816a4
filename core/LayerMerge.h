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

BOOL MergeLayers(CLayerDoc* doc, CLPImage* dst, BOOL bSelAlpha);
BOOL BlendLayerOnto(CLPImage* dst, CLayer* layer);
BOOL MergeRect(CLayerDoc* doc, CLPImage* dst, RECT* rect, int step);
