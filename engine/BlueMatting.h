// Cut-out of a subject photographed in front of a single-colour backdrop: the result is a
// copy of the photograph whose alpha is the matte. A saturated key colour goes to the
// colour-key step (CColorKeyMatting); a neutral one (grey, near black or white) is keyed
// here by luma difference.
#pragma once

#include "ImageProcessor.h"

#include "imaging/Pixel.h"

#include <memory>

// Parameter block of CBlueMatting and CColorKeyMatting: eight 32-bit fields.
struct BlueMattingParams {
    CPixel crKey;        // key (backdrop) colour
    int32_t nTolerance;  // 0..100, colour-key step only
    int32_t nLevelLow;   // alpha level mapped to 0
    int32_t nLevelHigh;  // alpha level mapped to 255, above nLevelLow
    BOOL bIncludeShadow; // keep dark pixels away from the subject
    BOOL bBackCalc;      // un-mix the key colour from partly transparent pixels
    BOOL bJpegOptimize;  // smooth the chroma before keying
    BOOL bFeather;       // erode the alpha by a blurred copy
};
static_assert(sizeof(BlueMattingParams) == 32, "eight 32-bit fields");

class CColorKeyMatting;

class CBlueMatting : public CImageProcessor {
public:
    CBlueMatting();
    ~CBlueMatting() override;

    // Source and destination set with SetImages; the destination becomes a 32-bit image of
    // the source's size. Returns 0 or E_FAIL.
    HRESULT Process(const void* params) override;

    int GetTolerance() const { return m_nNeutralTolerance; }
    void SetTolerance(int tolerance) { m_nNeutralTolerance = tolerance; }

    BlueMattingParams m_params;
    BYTE m_softCurve[256];
    int m_nNeutralTolerance;  // 0..100; -1 is read as 32
    BOOL m_bColorKey;         // the key colour of the last run was saturated
    // After a run: the alpha after the soft curve, before the alpha levels (for a saturated
    // key also before edge refinement and clean-up), for the level histogram.
    CLPChannel m_alpha;

private:
    // fill: write the alpha of every pixel into m_alpha; without it only m_lumaAlpha is made
    // and the composing takes each alpha from the pixel's luma itself. false when there is no
    // memory or the run was cancelled.
    bool NeutralAlpha(bool fill);
    // false when the run was cancelled on the way
    bool Compose(bool fromLuma);
    BYTE m_lumaAlpha[256];  // the neutral key's alpha of each luma
    // mask and blurred: work channels, their contents not needed. false on failure or cancel.
    bool CleanDarkFringe(CLPChannel& mask, CLPChannel& blurred);
    // The colour-key step, kept between runs so that its work pictures (smoothed copy, hue,
    // alpha) are reused while the picture size stays the same; made at the first saturated key.
    std::unique_ptr<CColorKeyMatting> m_pColorKey;
};

// A guess of the backdrop colour from the picture's border, with alpha 255; black when
// nothing qualifies.
CPixel EstimateBorderColor(const CLPImage* image);
