/*
 * Narrows a selection to whole picture segments by working on canvas-sized data. It first builds
 * one picture, has the segmenter label it, and from then on judges labels instead of single
 * pixels. One pass over the selection marks each label that touches an unselected pixel, and a
 * last pass rewrites the mask from those marks. The mask is written only in that last pass, so
 * every earlier return leaves the selection as it was.
 */
#include "engine/SegmentShrink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/CompositeDoc.h"
#include "core/SelectionEdit.h"
#include "engine/WatershedSegmenter.h"

BOOL ShrinkSelectionToSegments(CCompositeDoc* doc)
{
    if (!doc || !doc->m_SelMask.m_pData)
        return FALSE;
    CLayer* layer = doc->GetCurLayer();
    const int w = doc->m_nWidth, h = doc->m_nHeight;
    if (!layer || w <= 0 || h <= 0)
        return FALSE;

    // What the user sees of the current layer on the canvas, or, when it is hidden, the whole
    // picture.
    CLPImage picture;
    if (layer->m_bVisible) {
        if (picture.Create((UINT)w, (UINT)h) != 0)
            return FALSE;
        memset(picture.m_pData, 0, picture.m_nSize);
        const CLPImage& img = layer->m_Image;
        // in 64 bits: an offset may lie anywhere in the range of int
        const int64_t lx = layer->m_x, ly = layer->m_y;
        // Clips the layer to the canvas: a layer 10 wide at offset -3 on a canvas 8 wide gives x0
        // = 0 and x1 = 7, and its source columns start at 3.
        const int x0 = (int)std::max<int64_t>(0, lx), y0 = (int)std::max<int64_t>(0, ly);
        const int x1 = (int)std::min<int64_t>(w, lx + img.m_nWidth), y1 = (int)std::min<int64_t>(h, ly + img.m_nHeight);
        for (int y = y0; y < y1; y++) {
            const CPixel* src = img.GetBuffer((int)(x0 - lx), (int)(y - ly));
            CPixel* dst = picture.GetBuffer(x0, y);
            for (int x = x0; x < x1; x++, src++, dst++) {
                if (src->alpha) {
                    *dst = *src;
                    dst->alpha = 255;
                }
            }
        }
    } else {
        // The merge thread writes the composite while it holds the lock.
        CDocLockScope lock(doc);
        const CLPImage* composite = doc->GetComposite();
        if (!composite->m_pData || (int)composite->m_nWidth != w || (int)composite->m_nHeight != h ||
            !picture.DuplicateFrom(composite))
            return FALSE;
    }

    CLPImage labels;
    CWatershedSegmenter segmenter;
    segmenter.SetImages(&picture, &labels);
    if (segmenter.Process(nullptr) != 0 || (int)labels.m_nWidth != w || (int)labels.m_nHeight != h)
        return FALSE;
    picture.Free();

    // Regions with any pixel not selected (byte below 128) are left out.
    DWORD maxLabel = 0;
    // A label is the low 24 bits of a pixel. The largest one sizes the table below, so that every
    // label can index it.
    for (UINT i = 0; i < (UINT)w * (UINT)h; i++)
        maxLabel = std::max(maxLabel, labels.m_pData[i].Value() & 0xFFFFFF);
    std::vector<BYTE> outside((size_t)maxLabel + 1, 0);
    const CLPChannel& sel = doc->m_SelMask;
    for (int y = 0; y < h; y++) {
        const CPixel* row = labels.GetBuffer(0, y);
        for (int x = 0; x < w; x++)
            if (SelectionAt(sel, x, y) < 128)
                outside[row[x].Value() & 0xFFFFFF] = 1;
    }
    CDocLockScope lock(doc);
    CLPChannel& mask = doc->m_SelMask;
    for (int y = 0; y < (int)mask.m_nHeight; y++) {
        BYTE* out = mask.GetPixelPtr(0, y);
        for (int x = 0; x < (int)mask.m_nWidth; x++) {
            // The mask's size may differ from the canvas: what lies beyond the canvas counts as
            // label 0, which is never selected.
            const DWORD label = x < w && y < h ? labels.GetBuffer(x, y)->Value() & 0xFFFFFF : 0;
            out[x] = label != 0 && !outside[label] ? 255 : 0;
        }
    }
    return TRUE;
}
