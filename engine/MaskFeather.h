// Softens the cut-out matte: optionally shrinks it by one pixel, blurs it, and optionally
// keeps the blur to the inside of the subject, so that fine outside detail such as hair
// keeps its unblurred edge.
#pragma once

#include "ImageProcessor.h"

// Parameter block of CMaskFeather: three 32-bit fields.
struct FeatherParams {
    int32_t nRadius;    // blur radius, used as sigma; 0 or less: no blur
    BOOL bInsideOnly;   // feather only inside the subject
    BOOL bShrinkFirst;  // shrink the matte by one pixel first
};
static_assert(sizeof(FeatherParams) == 12, "three 32-bit fields");

class CMaskFeather : public CImageProcessor {
public:
    CMaskFeather();
    ~CMaskFeather() override;

    // Source and destination channels set with SetChannels; they must be two objects,
    // since the last step reads the source after the destination is written. Returns 0 or
    // E_FAIL.
    HRESULT ProcessChannel(const void* params) override;

    FeatherParams m_params;
};
