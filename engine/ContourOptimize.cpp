/*
 * Snaps the two marks to the picture's edges without leaving them half changed.
 * OptimizeContourMarks segments the work image and hands the labels to RefineMarks, which applies
 * the region rule and then the one-pixel steps to copies and swaps them in at the end.
 * RunContourOptimisation touches the document's modified state and the history only after that has
 * succeeded, so a failed run adds no step.
 */
#include "engine/ContourOptimize.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "engine/MaskExpand.h"
#include "engine/WatershedSegmenter.h"

namespace {

// A region with both bits set, or with neither, leaves the marks alone, so the tests compare the
// whole flag byte for equality instead of masking a bit.
enum { TOUCHES_INNER = 1, REACHES_OUTSIDE = 2 };

bool SameSize(const CLPImage& labels, const CLPChannel& mask)
{
    return mask.m_pData && mask.m_nWidth == labels.m_nWidth && mask.m_nHeight == labels.m_nHeight;
}

// One mask step through a scratch channel: mask becomes mask grown (radius > 0) or shrunk.
bool ExpandInto(CImageProcessor& expand, CLPChannel& mask, int radius)
{
    CLPChannel out;
    expand.SetChannels(&mask, &out);
    const HRESULT hr = expand.ProcessChannel(&radius);
    // Takes the pointer to out away from the processor before out goes out of scope, on the
    // failure path too.
    expand.SetChannels(nullptr, nullptr);
    if (hr != 0 || out.m_nWidth != mask.m_nWidth || out.m_nHeight != mask.m_nHeight || !out.m_pData)
        return false;
    mask.SwapWith(out);
    return true;
}

}  // namespace

BOOL ApplyRegionsToMarks(const CLPImage& labels, CLPChannel& inner, CLPChannel& outer)
{
    if (!labels.m_pData || !SameSize(labels, inner) || !SameSize(labels, outer))
        return FALSE;
    const UINT n = labels.m_nWidth * labels.m_nHeight;
    const CPixel* lab = labels.m_pData;
    DWORD top = 0;
    for (UINT i = 0; i < n; i++)
        top = std::max(top, lab[i].Value() & 0xFFFFFF);
    std::vector<BYTE> flags;
    try {
        // Sized by the largest label present, so every label masked to 24 bits is a valid index;
        // slot 0 exists but stays unused.
        flags.assign((size_t)top + 1, 0);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    BYTE* in = inner.m_pData;
    BYTE* out = outer.m_pData;
    for (UINT i = 0; i < n; i++) {
        const DWORD r = lab[i].Value() & 0xFFFFFF;
        if (r == 0)
            continue;
        if (in[i] != 0)
            flags[r] |= TOUCHES_INNER;
        if (out[i] == 0)
            flags[r] |= REACHES_OUTSIDE;
    }
    // This needs a second pass: a region's flags are final only when all its pixels have been
    // seen, and marks changed during the first pass would alter the flags still being gathered.
    for (UINT i = 0; i < n; i++) {
        const DWORD r = lab[i].Value() & 0xFFFFFF;
        if (r == 0)
            continue;
        if (flags[r] == TOUCHES_INNER)
            in[i] = 255;
        else if (flags[r] == REACHES_OUTSIDE)
            out[i] = 0;
    }
    return TRUE;
}

BOOL RefineMarks(const CLPImage& labels, CLPChannel& inner, CLPChannel& outer, CImageProcessor& expand)
{
    CLPChannel newInner, newOuter;
    if (!newInner.CopyFrom(&inner) || !newOuter.CopyFrom(&outer) || !ApplyRegionsToMarks(labels, newInner, newOuter) ||
        !ExpandInto(expand, newInner, -1) || !ExpandInto(expand, newOuter, 1))
        return FALSE;
    inner.SwapWith(newInner);
    outer.SwapWith(newOuter);
    return TRUE;
}

BOOL OptimizeContourMarks(CMatteDoc* doc)
{
    if (!doc)
        return FALSE;
    CLPChannel& inner = *doc->GetInnerMask();
    CLPChannel& outer = *doc->GetOuterMask();
    CLPImage* work = doc->GetWorkImage();
    if (!inner.m_pData || !outer.m_pData || !work->m_pData)
        return FALSE;
    CLPImage labels;
    CWatershedSegmenter segmenter;
    segmenter.SetImages(work, &labels);
    if (segmenter.Process(nullptr) != 0)
        return FALSE;
    CMaskExpand expand;
    return RefineMarks(labels, inner, outer, expand);
}

BOOL RunContourOptimisation(CMatteDoc* doc, CCutoutHistory* history, const char* name)
{
    if (!OptimizeContourMarks(doc))
        return FALSE;
    doc->SetModified();
    if (history)
        history->AddStep(doc, CUTOUT_STEP_PARTS, CUTOUT_INNER | CUTOUT_OUTER, name ? name : "");
    return TRUE;
}
