// Scales a whole image with a separable cubic filter; the image-size dialog and printing use
// it. The parameter block is two ints, the new width then the new height.
#pragma once

#include "ImageProcessor.h"

class CCubicResize : public CImageProcessor {
public:
    CCubicResize();
    ~CCubicResize() override;

    // Source and destination set with SetImages. Returns 0 or E_FAIL.
    HRESULT Process(const void* params) override;

    int m_nWidth;
    int m_nHeight;
    // Filter shape of the last run: sharper when the width shrinks.
    float m_fB;
    float m_fC;
};
