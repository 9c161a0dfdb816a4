/*
 * Owns the layers and masks of a picture and carries out the edits that add, remove, reorder, trim
 * or resize them. Layer 0 is the background, whose image sets the canvas size; higher indexes lie
 * after it in the list. New pixels are prepared before the document changes, so a failed
 * allocation in an insertion or a canvas resize leaves it as it was. Edits such as InsertLayer,
 * DeleteLayer and ResizeCanvas take the document lock themselves, while RemoveAll, CreateFilled
 * and TakeContentFrom do not and leave that to their caller.
 */
#include "LayerDoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// "背景" and "图层%d" in GBK, spelled as bytes so no source or execution charset can change them.
const char kBackgroundName[] = "\xB1\xB3\xBE\xB0";
const char kLayerNameFormat[] = "\xCD\xBC\xB2\xE3%d";

// At this limit a canvas takes 20000 * 20000 * 4 = 1,600,000,000 bytes, which still fits a signed
// 32-bit count.
const UINT kMaxCanvasSide = 20000;

}  // namespace

CLayerDoc::CLayerDoc() : m_nWidth(0), m_nHeight(0), m_nCurLayer(0), m_nChangeCount(0) {}

CLayerDoc::~CLayerDoc()
{
    RemoveAll();
}

// Width and height stay as they were; only the content and the current index are reset.
void CLayerDoc::RemoveAll()
{
    for (CLayer* layer : m_Layers)
        delete layer;
    m_Layers.clear();
    for (CLPChannel* mask : m_Masks)
        delete mask;
    m_Masks.clear();
    m_SelMask.Free();
    m_nCurLayer = 0;
}

CLayer* CLayerDoc::GetLayer(int index) const
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return m_Layers[index];
}

int CLayerDoc::FindLayer(const CLayer* layer) const
{
    for (int i = 0; i < GetLayerCount(); i++)
        if (m_Layers[i] == layer)
            return i;
    return -1;
}

// Compares addresses, not pixels: it finds the layer that the given image object is part of.
int CLayerDoc::FindLayerByImage(const CLPImage* image) const
{
    for (int i = 0; i < GetLayerCount(); i++)
        if (&m_Layers[i]->m_Image == image)
            return i;
    return -1;
}

CLPChannel* CLayerDoc::GetMask(int index) const
{
    if (index < 0 || index >= GetMaskCount())
        return nullptr;
    return m_Masks[index];
}

// Counts the layers before the new one is added, so call it ahead of the insertion: the first
// layer gets the background name, the second the number 1. The longest result is well within a
// layer's 32 name bytes.
void CLayerDoc::MakeLayerName(char* buffer) const
{
    if (m_Layers.empty())
        strcpy(buffer, kBackgroundName);
    else
        sprintf(buffer, kLayerNameFormat, GetLayerCount());
}

CLayer* CLayerDoc::InsertNewLayer(int index, int kind)
{
    // An empty document accepts only -1; otherwise index must be an existing layer, after which
    // the new one is placed.
    if (m_Layers.empty() ? index != -1 : (index < 0 || index >= GetLayerCount()))
        return nullptr;
    CLayer* layer;
    if (kind == LAYER_KIND_IMAGE)
        layer = new (std::nothrow) CLayer;
    else if (kind == LAYER_KIND_TEXT)
        layer = new (std::nothrow) CTextLayer;
    else
        return nullptr;
    if (!layer)
        return nullptr;
    if (layer->m_Image.Create((UINT)m_nWidth, (UINT)m_nHeight) != 0) {
        delete layer;
        return nullptr;
    }
    memset(layer->m_Image.m_pData, 0, (size_t)layer->m_Image.m_nWidth * layer->m_Image.m_nHeight * 4);
    MakeLayerName(layer->m_szName);
    InsertLayer(layer, index);
    return layer;
}

// Takes ownership of layer and puts it right after index. With 3 layers, index 1 inserts at 2, -1
// at the front, and 7 is clamped to the end.
void CLayerDoc::InsertLayer(CLayer* layer, int index)
{
    CDocLockScope lock(this);
    int at = std::min(std::max(index + 1, 0), GetLayerCount());
    m_Layers.insert(m_Layers.begin() + at, layer);
}

BOOL CLayerDoc::DuplicateLayer(int index)
{
    CLayer* src = GetLayer(index);
    if (!src)
        return FALSE;
    // The copy is a plain image layer even when the source is a text layer: it gets the pixels,
    // position, opacity and blend mode, but no editable text, and no mask is attached.
    CLayer* copy = new (std::nothrow) CLayer;
    if (!copy)
        return FALSE;
    if (!copy->m_Image.DuplicateFrom(&src->m_Image)) {
        delete copy;
        return FALSE;
    }
    copy->m_x = src->m_x;
    copy->m_y = src->m_y;
    copy->m_nOpacity = src->m_nOpacity;
    copy->m_nBlendMode = src->m_nBlendMode;
    MakeLayerName(copy->m_szName);
    InsertLayer(copy, index);
    return TRUE;
}

void CLayerDoc::DeleteLayer(int index)
{
    if (index < 0 || index >= GetLayerCount())
        return;
    CDocLockScope lock(this);
    delete m_Layers[index];
    m_Layers.erase(m_Layers.begin() + index);
    // Keeps the same layer current when one before it goes: with layer 2 current, deleting layer 1
    // makes it index 1. Deleting the current layer selects the one before it.
    if (m_nCurLayer >= index)
        m_nCurLayer--;
}

void CLayerDoc::DeleteLayerPtr(CLayer* layer)
{
    // A layer that is not in the document gives -1, which DeleteLayer ignores; the pointer is only
    // compared, never followed.
    DeleteLayer(FindLayer(layer));
}

CLPChannel* CLayerDoc::AddMask()
{
    CLPChannel* mask = new (std::nothrow) CLPChannel;
    if (!mask)
        return nullptr;
    m_Masks.push_back(mask);
    return mask;
}

void CLayerDoc::RemoveMask(CLPChannel* mask)
{
    CDocLockScope lock(this);
    auto it = std::find(m_Masks.begin(), m_Masks.end(), mask);
    if (it == m_Masks.end())
        return;
    // Layers only borrow their masks, so each reference is cleared before the mask is deleted;
    // otherwise they would point to freed memory.
    for (CLayer* layer : m_Layers)
        if (layer->m_pMask == mask)
            layer->m_pMask = nullptr;
    m_Masks.erase(it);
    delete mask;
}

BOOL CLayerDoc::CreateFilled(int width, int height, DWORD colour)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    CLayer* layer = new (std::nothrow) CLayer;
    if (!layer)
        return FALSE;
    if (layer->m_Image.Create((UINT)width, (UINT)height) != 0) {
        delete layer;
        return FALSE;
    }
    CPixel fill = CPixel::FromValue(colour);
    std::fill(layer->m_Image.m_pData, layer->m_Image.m_pData + (size_t)width * height, fill);
    MakeLayerName(layer->m_szName);
    m_Layers.push_back(layer);
    m_nWidth = width;
    m_nHeight = height;
    return TRUE;
}

BOOL CLayerDoc::ResizeCanvas(UINT w, UINT h, int dx, int dy, DWORD fill)
{
    if (w < 1 || w > kMaxCanvasSide || h < 1 || h > kMaxCanvasSide)
        return FALSE;
    CLayer* bg = GetLayer(0);
    if (!bg || !bg->m_Image.m_pData)
        return FALSE;
    CLPImage canvas;
    if (canvas.Create(w, h) != 0)
        return FALSE;
    const CLPImage& old = bg->m_Image;
    CPixel fillPixel = CPixel::FromValue(fill);
    for (int y = 0; y < (int)h; y++) {
        CPixel* row = canvas.GetBuffer(0, y);
        // (dx, dy) is where the old top left corner lands, so the source is found by subtracting
        // it. With dx = 50 and an old width of 100, columns 50 to 149 come from the old picture
        // and the rest get the fill.
        int sy = y - dy;
        bool rowInside = sy >= 0 && sy < (int)old.m_nHeight;
        for (int x = 0; x < (int)w; x++) {
            int sx = x - dx;
            row[x] = rowInside && sx >= 0 && sx < (int)old.m_nWidth ? *old.GetBuffer(sx, sy) : fillPixel;
        }
    }
    // Everything that can fail is done, so the lock covers just the exchange of pixels, offsets
    // and size. The selection is dropped because it was made for the old canvas.
    CDocLockScope lock(this);
    bg->m_Image.SwapWith(canvas);
    m_SelMask.Free();
    // The other layers keep their pixels and shift with the background, so they stay in place
    // relative to it.
    for (size_t i = 1; i < m_Layers.size(); i++) {
        m_Layers[i]->m_x += dx;
        m_Layers[i]->m_y += dy;
    }
    m_nWidth = (int)w;
    m_nHeight = (int)h;
    return TRUE;
}

BOOL CLayerDoc::ResizeCanvasAnchored(UINT w, UINT h, DWORD fill, int hAnchor, int vAnchor)
{
    if (w < 1 || w > kMaxCanvasSide || h < 1 || h > kMaxCanvasSide)
        return FALSE;
    // Anchor 0 keeps the left or top edge, 1 the centre, 2 the right or bottom edge. Going from
    // 100 to 300 gives 0, 100 or 200; a smaller canvas gives negative offsets, which crop.
    auto offset = [](int anchor, int newSize, int oldSize, int* d) {
        switch (anchor) {
        case 0: *d = 0; return true;
        case 1: *d = (newSize - oldSize) / 2; return true;
        case 2: *d = newSize - oldSize; return true;
        default: return false;
        }
    };
    int dx, dy;
    if (!offset(hAnchor, (int)w, m_nWidth, &dx) || !offset(vAnchor, (int)h, m_nHeight, &dy))
        return FALSE;
    return ResizeCanvas(w, h, dx, dy, fill);
}

void CLayerDoc::MoveLayer(int from, int to)
{
    CDocLockScope lock(this);
    if (from < 0 || to < 0 || from >= GetLayerCount() || to >= GetLayerCount())
        return;
    std::vector<CLayer*>& v = m_Layers;
    // The layers in between move one place to close the gap. In A B C D, moving 1 to 3 gives A C D
    // B, and moving 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else if (to < from)
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

void CLayerDoc::UpdateSizeFromBackground()
{
    CDocLockScope lock(this);
    if (CLayer* bg = GetLayer(0)) {
        m_nWidth = (int)bg->m_Image.m_nWidth;
        m_nHeight = (int)bg->m_Image.m_nHeight;
    }
    // A selection of another size does not fit the new canvas (the document stream refuses such
    // a document): a change of the canvas drops it.
    if (m_SelMask.m_pData && ((int)m_SelMask.m_nWidth != m_nWidth || (int)m_SelMask.m_nHeight != m_nHeight))
        m_SelMask.Free();
}

BOOL CLayerDoc::TrimLayers()
{
    CDocLockScope lock(this);
    // Starts at 1 because the background's image defines the canvas size. A failure stops the
    // loop, and layers trimmed before it stay trimmed.
    for (size_t i = 1; i < m_Layers.size(); i++)
        if (!m_Layers[i]->TrimToContent())
            return FALSE;
    return TRUE;
}

void CLayerDoc::TakeContentFrom(CLayerDoc* other)
{
    // Emptying this document first means the swaps hand other empty lists, so each layer and mask
    // keeps exactly one owner and other can be deleted afterwards.
    RemoveAll();
    m_Layers.swap(other->m_Layers);
    m_Masks.swap(other->m_Masks);
    m_SelMask.SwapWith(other->m_SelMask);
    m_nWidth = other->m_nWidth;
    m_nHeight = other->m_nHeight;
    m_nCurLayer = 0;
}
