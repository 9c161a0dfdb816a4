#include "frame/SelectionCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "engine/WatershedSegmenter.h"
#include "foundation/AppContext.h"

void RecordChange(CCompositeDoc* doc, int type, int param, const char* key)
{
    doc->OnLayersChanged();
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(doc, type, param, g_AppContext.GetTextBuf(key));
}

namespace {

bool HasSelection(const CCompositeDoc* doc)
{
    return doc->m_SelMask.m_pData != nullptr;
}

// The selection byte at a canvas point; outside the mask nothing is selected. The point is a
// layer's offset plus a pixel position, which may lie beyond the range of int.
inline BYTE SelAt(const CLPChannel& mask, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < (int64_t)mask.m_nWidth && y < (int64_t)mask.m_nHeight
               ? *mask.GetPixelPtr((int)x, (int)y)
               : 0;
}

// c mixed with k: (wc * c + (255 - wc) * k) / 255.
inline BYTE Mix(int c, int k, int wc)
{
    return (BYTE)((wc * c + (255 - wc) * k) / 255);
}

// Makes the selection w x h with every byte fill, in a channel of its own first so that a
// failure leaves the old selection as it was.
bool FillSelection(CCompositeDoc* doc, BYTE fill)
{
    const int w = doc->m_nWidth, h = doc->m_nHeight;
    CLPChannel& sel = doc->m_SelMask;
    if (sel.m_pData && (int)sel.m_nWidth == w && (int)sel.m_nHeight == h) {
        CDocLockScope lock(doc);
        memset(sel.m_pData, fill, sel.m_nSize);
        return true;
    }
    CLPChannel made;
    if (w <= 0 || h <= 0 || made.Create(w, h) != 0)
        return false;
    memset(made.m_pData, fill, made.m_nSize);
    CDocLockScope lock(doc);
    sel.SwapWith(made);
    return true;
}

}  // namespace

int SelectAll(CCompositeDoc* doc)
{
    if (!doc || doc->GetLayerCount() == 0 || !FillSelection(doc, 255))
        return 0;
    RecordChange(doc, HIS_MASK_PIXELS, -1, "His_select");
    return 1;
}

int SelectNone(CCompositeDoc* doc)
{
    if (!doc || doc->GetLayerCount() == 0 || !HasSelection(doc))
        return 0;
    {
        CDocLockScope lock(doc);
        doc->m_SelMask.Free();
    }
    RecordChange(doc, HIS_MASK_PIXELS, -1, "His_selectnone");
    return 1;
}

int InvertSelection(CCompositeDoc* doc)
{
    if (!doc || doc->GetLayerCount() == 0)
        return 0;
    // No selection is an empty one: its inverse is everything.
    if (!HasSelection(doc)) {
        if (!FillSelection(doc, 255))
            return 0;
    } else {
        CDocLockScope lock(doc);
        CLPChannel& sel = doc->m_SelMask;
        bool any = false;
        for (UINT i = 0; i < sel.m_nSize; i++) {
            sel.m_pData[i] = (BYTE)(255 - sel.m_pData[i]);
            any = any || sel.m_pData[i] != 0;
        }
        // Everything was selected: nothing is now.
        if (!any)
            sel.Free();
    }
    RecordChange(doc, HIS_MASK_PIXELS, -1, "His_select");
    return 1;
}

namespace {

// Deletes what the selection covers (bInside) or what it leaves out, in the current layer. Each
// pixel keeps the weight w of itself: 255 - m inside, m outside, m the selection byte at its
// canvas place (0 beyond the selection's rectangle, also off the canvas). The background has no
// transparency, so it takes the colour as far as it is deleted; an upper layer loses alpha.
int DeleteWithSelection(CCompositeDoc* doc, DWORD colour, bool bInside, const char* key)
{
    if (!doc || !HasSelection(doc))
        return 1;
    const int current = doc->GetCurLayerIndex();
    CLayer* layer = doc->GetCurLayer();
    if (!layer || !layer->m_Image.m_pData)
        return 1;
    const CLPChannel& sel = doc->m_SelMask;
    CLPImage& img = layer->m_Image;
    const int k[3] = {(int)(colour & 0xFF), (int)((colour >> 8) & 0xFF), (int)((colour >> 16) & 0xFF)};
    // the background lies at (0, 0)
    const int64_t ox = current == 0 ? 0 : layer->m_x, oy = current == 0 ? 0 : layer->m_y;
    {
        CDocLockScope lock(doc);
        for (int y = 0; y < (int)img.m_nHeight; y++) {
            CPixel* row = img.GetBuffer(0, y);
            for (int x = 0; x < (int)img.m_nWidth; x++) {
                CPixel& p = row[x];
                const int m = SelAt(sel, ox + x, oy + y);
                const int w = bInside ? 255 - m : m;
                if (current == 0) {
                    p.blue = Mix(p.blue, k[0], w);
                    p.green = Mix(p.green, k[1], w);
                    p.red = Mix(p.red, k[2], w);
                } else {
                    p.alpha = (BYTE)(p.alpha * w / 255);
                }
            }
        }
    }
    RecordChange(doc, HIS_LAYER_PIXELS, current, key);
    return 1;
}

}  // namespace

int DeleteSelection(CCompositeDoc* doc, DWORD colour)
{
    return DeleteWithSelection(doc, colour, true, "His_delete");
}

int DeleteOutsideSelection(CCompositeDoc* doc, DWORD colour)
{
    return DeleteWithSelection(doc, colour, false, "His_deleteinv");
}

int SmartShrinkSelection(CCompositeDoc* doc)
{
    if (!doc || !HasSelection(doc))
        return 0;
    CLayer* layer = doc->GetCurLayer();
    const int w = doc->m_nWidth, h = doc->m_nHeight;
    if (!layer || w <= 0 || h <= 0)
        return 0;

    // What the user sees of the current layer on the canvas, or, when it is hidden, the whole
    // picture.
    CLPImage picture;
    if (layer->m_bVisible) {
        if (picture.Create((UINT)w, (UINT)h) != 0)
            return 0;
        memset(picture.m_pData, 0, picture.m_nSize);
        const CLPImage& img = layer->m_Image;
        // in 64 bits: an offset may lie anywhere in the range of int
        const int64_t lx = layer->m_x, ly = layer->m_y;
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
            return 0;
    }

    CLPImage labels;
    CWatershedSegmenter segmenter;
    segmenter.SetImages(&picture, &labels);
    if (segmenter.Process(nullptr) != 0 || (int)labels.m_nWidth != w || (int)labels.m_nHeight != h)
        return 0;
    picture.Free();

    // Regions with any pixel not selected (byte below 128) are left out.
    DWORD maxLabel = 0;
    for (UINT i = 0; i < (UINT)w * (UINT)h; i++)
        maxLabel = std::max(maxLabel, labels.m_pData[i].Value() & 0xFFFFFF);
    std::vector<BYTE> outside((size_t)maxLabel + 1, 0);
    const CLPChannel& sel = doc->m_SelMask;
    for (int y = 0; y < h; y++) {
        const CPixel* row = labels.GetBuffer(0, y);
        for (int x = 0; x < w; x++)
            if (SelAt(sel, x, y) < 128)
                outside[row[x].Value() & 0xFFFFFF] = 1;
    }
    {
        CDocLockScope lock(doc);
        CLPChannel& mask = doc->m_SelMask;
        for (int y = 0; y < (int)mask.m_nHeight; y++) {
            BYTE* out = mask.GetPixelPtr(0, y);
            for (int x = 0; x < (int)mask.m_nWidth; x++) {
                const DWORD label = x < w && y < h ? labels.GetBuffer(x, y)->Value() & 0xFFFFFF : 0;
                out[x] = label != 0 && !outside[label] ? 255 : 0;
            }
        }
    }
    RecordChange(doc, HIS_MASK_PIXELS, -1, "smartin");
    return 1;
}
