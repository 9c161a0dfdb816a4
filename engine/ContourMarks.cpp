/*
 * Snaps two mark channels to labelled regions, and separately passes each through CMaskExpand with
 * radius -1 for inner and 1 for outer. Snapping surveys every pixel before writing, so a region's
 * verdict never depends on marks just changed.
 */
#include "engine/ContourMarks.h"

#include "engine/MaskExpand.h"

#include <vector>

namespace {

enum { TOUCHES_INNER = 1, REACHES_OUTSIDE = 2 };

}  // namespace

BOOL MoveMarksOntoRegions(const CLPImage* labels, int nRegions, CLPChannel* inner, CLPChannel* outer)
{
    if (!labels || !labels->m_pData || !inner || !inner->m_pData || !outer || !outer->m_pData || nRegions < 0)
        return FALSE;
    if (inner->m_nWidth != labels->m_nWidth || inner->m_nHeight != labels->m_nHeight ||
        outer->m_nWidth != labels->m_nWidth || outer->m_nHeight != labels->m_nHeight)
        return FALSE;
    const size_t n = (size_t)labels->m_nWidth * labels->m_nHeight;
    // Indexed directly by region number; slot 0 stays unused because label 0 means no region.
    std::vector<BYTE> flags((size_t)nRegions + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        // Only the low 24 bits hold the region number; the top byte is ignored.
        const DWORD k = labels->m_pData[i].Value() & 0xFFFFFF;
        if (k == 0 || k > (DWORD)nRegions)
            continue;
        if (inner->m_pData[i] != 0)
            flags[k] |= TOUCHES_INNER;
        if (outer->m_pData[i] == 0)
            flags[k] |= REACHES_OUTSIDE;
    }
    for (size_t i = 0; i < n; ++i) {
        const DWORD k = labels->m_pData[i].Value() & 0xFFFFFF;
        if (k == 0 || k > (DWORD)nRegions)
            continue;
        // Equality, not a bit test: a region with both flags (3) straddles the contour and keeps
        // its marks, as does one with neither.
        if (flags[k] == TOUCHES_INNER)
            inner->m_pData[i] = 255;
        else if (flags[k] == REACHES_OUTSIDE)
            outer->m_pData[i] = 0;
    }
    return TRUE;
}

HRESULT LoosenMarksByOnePixel(CLPChannel* inner, CLPChannel* outer)
{
    CMaskExpand expand;
    CLPChannel scratch;
    int radius = -1;
    expand.SetChannels(inner, &scratch);
    // The result lands in scratch, so it must be copied back before scratch is reused for outer.
    if (expand.ProcessChannel(&radius) != 0 || !inner->CopyFrom(&scratch))
        return E_FAIL;
    radius = 1;
    expand.SetChannels(outer, &scratch);
    if (expand.ProcessChannel(&radius) != 0 || !outer->CopyFrom(&scratch))
        return E_FAIL;
    return 0;
}
