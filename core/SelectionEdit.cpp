#include "core/SelectionEdit.h"

#include <cstdint>
#include <cstring>

#include "core/LayerDoc.h"

namespace {

// Makes the selection w x h with every byte fill, in a channel of its own first so that a
// failure leaves the old selection as it was.
bool FillSelection(CLayerDoc* doc, BYTE fill)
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

// c mixed with k: (wc * c + (255 - wc) * k) / 255.
inline BYTE Mix(int c, int k, int wc)
{
    return (BYTE)((wc * c + (255 - wc) * k) / 255);
}

}  // namespace

BOOL SelectWholeCanvas(CLayerDoc* doc)
{
    return doc && doc->GetLayerCount() > 0 && FillSelection(doc, 255);
}

BOOL DropSelection(CLayerDoc* doc)
{
    if (!doc || doc->GetLayerCount() == 0 || !doc->m_SelMask.m_pData)
        return FALSE;
    CDocLockScope lock(doc);
    doc->m_SelMask.Free();
    return TRUE;
}

BOOL InvertSelectionMask(CLayerDoc* doc)
{
    if (!doc || doc->GetLayerCount() == 0)
        return FALSE;
    if (!doc->m_SelMask.m_pData)
        return FillSelection(doc, 255);
    CDocLockScope lock(doc);
    CLPChannel& sel = doc->m_SelMask;
    bool any = false;
    for (UINT i = 0; i < sel.m_nSize; i++) {
        sel.m_pData[i] = (BYTE)(255 - sel.m_pData[i]);
        any = any || sel.m_pData[i] != 0;
    }
    if (!any)
        sel.Free();
    return TRUE;
}

BOOL DeleteBySelection(CLayerDoc* doc, DWORD colour, BOOL bInside)
{
    if (!doc || !doc->m_SelMask.m_pData)
        return FALSE;
    const int current = doc->GetCurLayerIndex();
    CLayer* layer = doc->GetCurLayer();
    if (!layer || !layer->m_Image.m_pData)
        return FALSE;
    const CLPChannel& sel = doc->m_SelMask;
    CLPImage& img = layer->m_Image;
    const int k[3] = {(int)(colour & 0xFF), (int)((colour >> 8) & 0xFF), (int)((colour >> 16) & 0xFF)};
    // the background lies at (0, 0)
    const int64_t ox = current == 0 ? 0 : layer->m_x, oy = current == 0 ? 0 : layer->m_y;
    CDocLockScope lock(doc);
    for (int y = 0; y < (int)img.m_nHeight; y++) {
        CPixel* row = img.GetBuffer(0, y);
        for (int x = 0; x < (int)img.m_nWidth; x++) {
            CPixel& p = row[x];
            const int m = SelectionAt(sel, ox + x, oy + y);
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
    return TRUE;
}

namespace {

// Puts colour on the current layer through a layer of the canvas's size above it whose alpha
// at canvas pixel i is alphaAt(i), merged down. A failed merge takes the added layer out
// again: a layer that no step records would stay in the document otherwise.
template <typename AlphaAt>
BOOL PaintOnCurrentLayer(CLayerDoc* doc, CPixel colour, BOOL bTrim, AlphaAt alphaAt)
{
    CDocLockScope lock(doc);
    const int current = doc->GetCurLayerIndex();
    CLayer* lower = doc->GetCurLayer();
    if (!lower)
        return FALSE;
    CLayer* paint = doc->InsertNewLayer(current, LAYER_KIND_IMAGE);
    if (!paint)
        return FALSE;
    CPixel* out = paint->m_Image.m_pData;
    const size_t count = (size_t)paint->m_Image.m_nWidth * paint->m_Image.m_nHeight;
    for (size_t i = 0; i < count; i++) {
        const int a = alphaAt(i);
        if (a > 0) {
            out[i] = colour;
            out[i].alpha = (BYTE)a;
        }
    }
    // A merge keeps only what shows: a hidden current layer would be replaced by the paint
    // alone. It is merged as if shown and hidden again afterwards.
    const int visible = lower->m_bVisible;
    lower->m_bVisible = 1;
    if (!doc->MergeDown(current + 1)) {
        lower->m_bVisible = visible;
        doc->DeleteLayer(current + 1);
        doc->SetCurLayerIndex(current);
        return FALSE;
    }
    CLayer* merged = doc->GetLayer(current);
    merged->m_bVisible = visible;
    // The background keeps the canvas's size and place.
    if (bTrim && current > 0)
        merged->TrimToContent();
    return TRUE;
}

}  // namespace

BOOL FillSelectionOnLayer(CLayerDoc* doc, CPixel colour, int opacity)
{
    if (!doc)
        return FALSE;
    const CLPChannel& sel = doc->m_SelMask;
    const bool canvasSized = sel.m_pData && (int)sel.m_nWidth == doc->m_nWidth && (int)sel.m_nHeight == doc->m_nHeight;
    return PaintOnCurrentLayer(doc, colour, TRUE, [&](size_t i) {
        return canvasSized ? sel.m_pData[i] * opacity / 100 : 0;
    });
}

BOOL StrokeSelectionOnLayer(CLayerDoc* doc, const CLPChannel& grown, CPixel colour, int opacity)
{
    if (!doc || !grown.m_pData || (int)grown.m_nWidth != doc->m_nWidth || (int)grown.m_nHeight != doc->m_nHeight)
        return FALSE;
    const CLPChannel& sel = doc->m_SelMask;
    const bool canvasSized = sel.m_pData && sel.m_nWidth == grown.m_nWidth && sel.m_nHeight == grown.m_nHeight;
    return PaintOnCurrentLayer(doc, colour, FALSE, [&](size_t i) {
        const int band = grown.m_pData[i] - (canvasSized ? sel.m_pData[i] : 0);
        return band > 0 ? band * opacity / 100 : 0;
    });
}
