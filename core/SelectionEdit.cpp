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
