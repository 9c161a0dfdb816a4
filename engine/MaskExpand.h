// Grows or shrinks a mask (selection, contour mark or matte) by a square maximum or minimum
// filter. The parameter block is one 32-bit int, the radius: above 0 expands, below 0
// shrinks by its magnitude, 0 copies.
#pragma once

#include "ImageProcessor.h"

#include <vector>

class CMaskExpand : public CImageProcessor {
public:
    CMaskExpand();
    ~CMaskExpand() override;

    // Source and destination channels set with SetChannels; the destination takes the
    // source's size. Returns 0, or E_FAIL on a missing channel or radius, a failed copy or
    // an abort (polled after every row).
    HRESULT ProcessChannel(const void* params) override;

    int m_nRadius;  // magnitude of the last run's radius
    BOOL m_bExpand;

private:
    // Work rows kept from one run to the next, and the copy of the source for a run in
    // place.
    std::vector<BYTE> m_block, m_row, m_column, m_padded;
    std::vector<const BYTE*> m_backward;
    CLPChannel m_copy;
};
