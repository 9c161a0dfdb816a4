// Resamples an image through a pair of second-degree polynomials, so that any
// quadrilateral of the source (a rotated or perspective crop frame, a freely transformed
// layer) becomes a rectangular output.
#pragma once

#include "ImageProcessor.h"

#include "imaging/Pixel.h"

// Parameter block of CQuadWarp, 120 bytes.
struct QuadWarpParams {
    double ax[6];     // source x for the terms s^2, t^2, s*t, s, t, 1
    double ay[6];     // source y, the same terms
    int32_t nWidth;   // output size
    int32_t nHeight;
    CPixel crFill;    // relative mode: colour outside the source
    BOOL bAbsolute;   // 0 relative mode, else absolute mode
    int32_t nOffsetX; // absolute mode: added to the output column
    int32_t nOffsetY; // absolute mode: added to the output row
};
static_assert(sizeof(QuadWarpParams) == 120, "the warp's parameter block is 120 bytes");

class CQuadWarp : public CImageProcessor {
public:
    CQuadWarp();
    ~CQuadWarp() override;

    // Relative mode: output pixel (x, y) samples the source at the polynomials of
    // (x / width, y / height), opaque, the fill colour outside. Absolute mode: the
    // polynomials of (x + offset x, y + offset y) give fractions of the source size, and
    // the output fades to transparent where it leaves the source. Creates the destination
    // at nWidth x nHeight; returns 0 or E_FAIL.
    HRESULT Process(const void* params) override;

    QuadWarpParams m_params;
};
