// The matte of the inside/outside cut-out: inside the inner contour is surely subject,
// outside the outer contour surely backdrop. Known colours are spread into the undecided
// band between the contours by repeated normalised Gaussian blurs, and each undecided pixel
// gets the alpha of its colour's position on the line from its local backdrop colour to
// its local subject colour. The result is a copy of the source whose alpha is the matte.
#pragma once

#include "ImageProcessor.h"

// Parameter block of CInoutMatting.
struct InoutParams {
    CLPChannel* pInside;   // inner contour mask: non-zero = known subject
    CLPChannel* pOutside;  // outer contour mask: 255 = inside the outer contour, else backdrop
    int32_t nUnused1;      // passed by the caller, no effect
    int32_t nUnused2;
};

class CInoutMatting : public CImageProcessor {
public:
    CInoutMatting();
    ~CInoutMatting() override;

    // Source and destination images set with SetImages. Returns 0, or E_FAIL for a missing
    // block or mask, masks of another size than the source (the destination is then left
    // as it was), no undecided pixel, or a failed image, channel or blur. The caller's masks
    // are not changed.
    HRESULT Process(const void* params) override;

    CLPChannel* m_pInside;
    CLPChannel* m_pOutside;
    CLPChannel m_background;  // 255 minus the outer mask
    CLPImage m_fore;          // spread subject colours, during a run
    CLPImage m_back;          // spread backdrop colours, during a run

private:
    // Spreads the colours of the pixels that `known` marks into `out`; progress runs from
    // `lo` to `lo + span` as the undecided pixels are reached.
    bool Spread(const CLPChannel& known, CLPImage* out, int lo, int span);
    void SolveAlpha();

    uint32_t m_nUndecided;
};
