// The one Gaussian filter: an 8-bit channel or a 32-bit image (all four bytes alike) with a
// separable integer kernel. Sigmas above 2.5 blur a box-shrunk copy with sigma 1 or 2 and
// enlarge the result back. The parameter block of both runs is one double, sigma in pixels.
#pragma once

#include "ImageProcessor.h"

class CGaussBlur : public CImageProcessor {
public:
    CGaussBlur();
    ~CGaussBlur() override;

    HRESULT Process(const void* params) override;
    HRESULT ProcessChannel(const void* params) override;

    double m_dSigma;  // sigma of the current run, after the reduction
    int m_nFactor;    // box-shrink factor of the current run; 1 means none

    // Kernel of a sigma: weights indexed by offset + 16, normalised to about 2048 in total;
    // returns the tap count n (the kernel covers offsets -(n-1)..n-1).
    static int BuildKernel(double sigma, int weights[33]);

private:
    // Sets m_dSigma and m_nFactor from the requested sigma; false for a sigma that is not a
    // number.
    bool Reduce(double sigma);

    // The shrunk copy and its blur of the large sigmas, kept for the next run of the same
    // object (a preview or a brush runs again and again at one size).
    CLPImage m_shrunkImage, m_blurredImage;
    CLPChannel m_shrunkChannel, m_blurredChannel;
};
