// Out-of-focus blur as a lens makes it: every pixel is spread over the shape of the iris at a
// size that follows a depth map, and bright spots are boosted so that highlights bloom into
// that shape. A protect mask marks the subject, whose area is first filled from the
// background around it so that its colours do not bleed into the blur. Sizes of 64 and more
// are computed on a half-size copy.
#pragma once

#include "ImageProcessor.h"

// Parameter block of CLensBlur: 48 bytes in the 32-bit program.
struct LensBlurParams {
    CLPChannel iris;        // 64 x 64 iris shape, 0 outside the aperture
    CLPChannel* pDepth;     // source-sized depth: 0 in focus, 255 farthest; required
    CLPChannel* pProtect;   // source-sized protect mask, 65 or more protected; may be null
    double dRadius;         // blur radius at depth 255
    int32_t nThreshold;     // highlight threshold, 0..255
    int32_t nStrength;      // highlight strength
};
static_assert(sizeof(void*) != 4 || sizeof(LensBlurParams) == 48, "the block's 32-bit layout");

class CLensBlur : public CImageProcessor {
public:
    static constexpr int kIrisSize = 64;
    static constexpr int kPlanes = 64;

    CLensBlur();
    ~CLensBlur() override;

    // Source and destination set with SetImages. Returns 0 or E_FAIL; E_FAIL too when Abort
    // stopped the run, the destination then half made. The source's alpha ends as 255
    // (callers pass a copy).
    HRESULT Process(const void* params) override;

    CLPChannel m_iris;
    CLPChannel* m_pDepth;
    CLPChannel* m_pProtect;
    double m_dRadius;
    int m_nThreshold;
    int m_nStrength;
    CLPImage m_prefilled;   // the source with the protected area filled from around it
    int m_nPixels;
    CLPChannel m_radius;    // kernel size of each pixel
    int m_bHasLarge;        // some kernel size is 64 or more
    CLPImage m_halfSrc;
    CLPImage m_halfResult;
    CLPChannel m_halfDepth;
    BYTE m_kernels[kPlanes][kIrisSize][kIrisSize];  // plane h: the iris at size h + 1, centred
    int m_highlight[256];

private:
    HRESULT Run(const void* params);
    // Whether Abort was called on this run (on the outer run for the half-size pass's own).
    bool Cancelled();
    bool Prefill(CLPImage* src);
    bool BuildKernels();
    void BuildHighlight();
    bool HalfSizePass(CLPImage* src);
    // false when the run was cancelled between its bands of rows
    bool Convolve(CLPImage* src);
    bool ConvolveTaps(CLPImage* src);

    // The run whose Abort the worker calls, while this one makes its half-size picture.
    CLensBlur* m_pOuter = nullptr;
};
