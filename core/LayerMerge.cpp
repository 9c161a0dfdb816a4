#include "LayerMerge.h"

#include "LayerDoc.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

const char* const g_BlendKeys[BLEND_MODE_COUNT] = {"norm", "dark", "lite", "colr", "lum ", "mul ",
                                                   "scrn", "over", "hLit", "sLit", "diff"};

void BlendPixel(const BYTE* lower, const BYTE* upper, BYTE* out, int mode)
{
    switch (mode) {
    case BLEND_DARKEN:
        for (int c = 0; c < 3; c++)
            out[c] = std::min(lower[c], upper[c]);
        break;
    case BLEND_LIGHTEN:
        for (int c = 0; c < 3; c++)
            out[c] = std::max(lower[c], upper[c]);
        break;
    case BLEND_MULTIPLY:
        for (int c = 0; c < 3; c++)
            out[c] = (BYTE)((lower[c] * upper[c] + 127) / 255);
        break;
    case BLEND_SCREEN:
        for (int c = 0; c < 3; c++)
            out[c] = (BYTE)(255 - ((255 - lower[c]) * (255 - upper[c]) + 127) / 255);
        break;
    case BLEND_DIFFERENCE:
        for (int c = 0; c < 3; c++)
            out[c] = (BYTE)(lower[c] > upper[c] ? lower[c] - upper[c] : upper[c] - lower[c]);
        break;
    default:
        memcpy(out, upper, 4);
        break;
    }
}

BOOL BlendLayerOnto(CLPImage* dst, CLayer* layer)
{
    if (!layer->m_bVisible)
        return FALSE;
    const CLPImage& src = layer->m_Image;
    if (!src.m_pData || !dst->m_pData)
        return TRUE;
    // The part of the layer image that falls inside dst, in dst coordinates.
    long long x0 = std::max<long long>(layer->m_x, 0);
    long long y0 = std::max<long long>(layer->m_y, 0);
    long long x1 = std::min<long long>((long long)layer->m_x + src.m_nWidth, dst->m_nWidth);
    long long y1 = std::min<long long>((long long)layer->m_y + src.m_nHeight, dst->m_nHeight);
    const int mode = layer->m_nBlendMode;
    const int opacity = layer->m_nOpacity;
    for (long long y = y0; y < y1; y++) {
        BYTE* d = (BYTE*)dst->GetBuffer((int)x0, (int)y);
        const BYTE* s = (const BYTE*)src.GetBuffer((int)(x0 - layer->m_x), (int)(y - layer->m_y));
        for (long long x = x0; x < x1; x++, d += 4, s += 4) {
            BYTE b[4];
            BlendPixel(d, s, b, mode);
            OverOpaqueRounded(d, b, CoverageRounded(s[3], opacity));
        }
    }
    return TRUE;
}

BOOL MergeLayers(CLayerDoc* doc, CLPImage* dst, BOOL bSelAlpha)
{
    CLayer* bg = doc->GetLayer(0);
    if (!bg || !bg->m_Image.m_pData)
        return FALSE;
    const CLPImage& back = bg->m_Image;
    if (dst->Create(back.m_nWidth, back.m_nHeight) != 0)
        return FALSE;
    // The background is opaque colour whatever its own alpha, opacity or visibility.
    size_t count = (size_t)back.m_nWidth * back.m_nHeight;
    const CPixel* s = back.m_pData;
    CPixel* d = dst->m_pData;
    for (size_t i = 0; i < count; i++)
        d[i] = CPixel::FromBGRA(s[i].blue, s[i].green, s[i].red, 255);
    for (int i = 1; i < doc->GetLayerCount(); i++)
        BlendLayerOnto(dst, doc->GetLayer(i));
    if (bSelAlpha) {
        const CLPChannel& sel = doc->m_SelMask;
        for (UINT y = 0; y < dst->m_nHeight; y++) {
            CPixel* row = dst->GetBuffer(0, (int)y);
            bool rowInSel = sel.m_pData && y < sel.m_nHeight;
            for (UINT x = 0; x < dst->m_nWidth; x++)
                row[x].alpha = rowInSel && x < sel.m_nWidth ? *sel.GetPixelPtr((int)x, (int)y) : 0;
        }
    }
    return TRUE;
}

BOOL MergeRect(CLayerDoc* doc, CLPImage* dst, RECT* rect, int step)
{
    CLayer* bg = doc->GetLayer(0);
    if (!bg || !bg->m_Image.m_pData || step < 1)
        return FALSE;
    const CLPImage& back = bg->m_Image;
    const int bw = (int)back.m_nWidth, bh = (int)back.m_nHeight;
    if (rect->left > rect->right)
        std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom)
        std::swap(rect->top, rect->bottom);
    rect->left = std::max<LONG>(rect->left, 0);
    rect->top = std::max<LONG>(rect->top, 0);
    rect->right = std::min<LONG>(rect->right, bw);
    rect->bottom = std::min<LONG>(rect->bottom, bh);
    const int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
    if (rw < step || rh < step) {
        dst->Free();
        return TRUE;
    }
    int d = rw / step;
    const int cols = (long long)rect->left + (long long)step * (d + 1) > bw ? d : d + 1;
    d = rh / step;
    const int rows = (long long)rect->top + (long long)step * (d + 1) > bh ? d : d + 1;
    if (dst->Create((UINT)cols, (UINT)rows) != 0)
        return FALSE;

    for (int r = 0; r < rows; r++) {
        CPixel* out = dst->GetBuffer(0, r);
        for (int k = 0; k < cols; k++) {
            CPixel p = *back.GetBuffer(rect->left + k * step, rect->top + r * step);
            int m = p.alpha;
            if (m != 255) {
                // Laid over white.
                p.blue = (BYTE)((m * (p.blue - 255) + 65025) >> 8);
                p.green = (BYTE)((m * (p.green - 255) + 65025) >> 8);
                p.red = (BYTE)((m * (p.red - 255) + 65025) >> 8);
                p.alpha = 255;
            }
            out[k] = p;
        }
    }

    for (int i = 1; i < doc->GetLayerCount(); i++) {
        CLayer* layer = doc->GetLayer(i);
        if (!layer->m_bVisible || !layer->m_Image.m_pData)
            continue;
        const CLPImage& img = layer->m_Image;
        // Layer edges relative to the rect's top-left.
        const long long lx = (long long)layer->m_x - rect->left, ly = (long long)layer->m_y - rect->top;
        const long long firstCol = std::max<long long>(0, lx), firstRow = std::max<long long>(0, ly);
        // A sample index must stay below cols and rows even when the first column or row is
        // not a multiple of step (the edge of the picture shortens the grid by one).
        const long long colEnd = std::min({firstCol + (long long)step * cols, (long long)rw, lx + img.m_nWidth,
                                           (long long)step * cols});
        const long long rowEnd = std::min({firstRow + (long long)step * rows, (long long)rh, ly + img.m_nHeight,
                                           (long long)step * rows});
        const int mode = layer->m_nBlendMode, opacity = layer->m_nOpacity;
        for (long long row = firstRow; row < rowEnd; row += step) {
            const BYTE* src = (const BYTE*)img.GetBuffer(0, (int)(row - ly));
            BYTE* out = (BYTE*)dst->GetBuffer(0, (int)(row / step));
            for (long long col = firstCol; col < colEnd; col += step) {
                const BYTE* s = src + 4 * (col - lx);
                BYTE* o = out + 4 * (col / step);
                BYTE b[4];
                BlendPixel(o, s, b, mode);
                OverOpaquePreview(o, b, CoveragePreview(s[3], opacity));
            }
        }
    }
    return TRUE;
}

namespace {

// A layer's pixel at a canvas position, or NULL outside its image.
const BYTE* PixelAt(const CLayer* layer, int x, int y)
{
    const CLPImage& img = layer->m_Image;
    long long lx = (long long)x - layer->m_x, ly = (long long)y - layer->m_y;
    if (!img.m_pData || lx < 0 || ly < 0 || lx >= img.m_nWidth || ly >= img.m_nHeight)
        return nullptr;
    return (const BYTE*)img.GetBuffer((int)lx, (int)ly);
}

// Content rectangle in canvas coordinates; false when the layer has no visible pixel.
bool CanvasContent(const CLayer* layer, RECT* r)
{
    RECT c = layer->GetContentRect();
    if (c.right <= c.left || c.bottom <= c.top)
        return false;
    r->left = c.left + layer->m_x;
    r->top = c.top + layer->m_y;
    r->right = c.right + layer->m_x;
    r->bottom = c.bottom + layer->m_y;
    return true;
}

}  // namespace

BOOL CLayerDoc::MergeDown(int index)
{
    if (index <= 0 || index >= GetLayerCount())
        return TRUE;
    CLayer* lower = m_Layers[index - 1];
    CLayer* upper = m_Layers[index];

    // What the two layers show together: a hidden layer adds nothing (the background is
    // always drawn); two hidden layers are merged as they are and stay hidden.
    bool bothHidden = !upper->m_bVisible && !lower->m_bVisible && index > 1;
    bool useUpper = upper->m_bVisible || bothHidden;
    bool useLower = lower->m_bVisible || bothHidden || index == 1;

    RECT r;
    if (index == 1) {
        r = {0, 0, (LONG)lower->m_Image.m_nWidth, (LONG)lower->m_Image.m_nHeight};
    } else {
        RECT lr, ur;
        bool hasL = CanvasContent(lower, &lr), hasU = CanvasContent(upper, &ur);
        if (hasL && hasU)
            r = {std::min(lr.left, ur.left), std::min(lr.top, ur.top), std::max(lr.right, ur.right),
                 std::max(lr.bottom, ur.bottom)};
        else if (hasL || hasU)
            r = hasL ? lr : ur;
        else  // nothing to show: an empty layer where the lower one was
            r = {lower->m_x, lower->m_y, lower->m_x + 1, lower->m_y + 1};
    }

    const long long width = (long long)r.right - r.left, height = (long long)r.bottom - r.top;
    if (width > INT_MAX || height > INT_MAX)
        return FALSE;
    CLayer* merged = new (std::nothrow) CLayer;
    if (!merged)
        return FALSE;
    if (merged->m_Image.Create((UINT)width, (UINT)height) != 0) {
        delete merged;
        return FALSE;
    }
    memcpy(merged->m_szName, lower->m_szName, sizeof merged->m_szName);
    // When only the upper layer shows, its mode is the one that keeps the look.
    merged->m_nBlendMode = useLower ? lower->m_nBlendMode : upper->m_nBlendMode;
    // Each layer's opacity is folded into the merged pixels' alpha, so the merged layer
    // itself is fully opaque and the picture looks as it did before the merge.
    merged->m_nOpacity = 255;
    merged->m_bVisible = bothHidden ? 0 : 1;
    merged->m_x = r.left;
    merged->m_y = r.top;

    const int lowerOpacity = lower->m_nOpacity, upperOpacity = upper->m_nOpacity, upperMode = upper->m_nBlendMode;
    for (int y = r.top; y < r.bottom; y++) {
        BYTE* out = (BYTE*)merged->m_Image.GetBuffer(0, y - r.top);
        for (int x = r.left; x < r.right; x++, out += 4) {
            const BYTE* L = useLower ? PixelAt(lower, x, y) : nullptr;
            const BYTE* U = useUpper ? PixelAt(upper, x, y) : nullptr;
            // The background is drawn as opaque colour whatever its alpha and opacity.
            int lw = !L ? 0 : index == 1 ? 255 : L[3] * lowerOpacity / 255;
            int iw = U ? U[3] * upperOpacity / 255 : 0;
            if (!L && !U) {
                memset(out, 0, 4);
            } else if (!U || (L && iw <= 0)) {
                memcpy(out, L, 3);
                out[3] = (BYTE)lw;
            } else if (!L) {
                memcpy(out, U, 3);
                out[3] = (BYTE)iw;
            } else {
                BYTE b[4];
                memcpy(b, L, 4);
                BlendPixel(L, U, b, upperMode);
                out[3] = (BYTE)OverTransparent(L, lw, b, iw, out);
            }
        }
    }

    CDocLockScope lock(this);
    m_Layers[index - 1] = merged;
    m_Layers.erase(m_Layers.begin() + index);
    delete lower;
    delete upper;
    return TRUE;
}

BOOL CLayerDoc::Flatten()
{
    CLayer* flat = new (std::nothrow) CLayer;
    if (!flat)
        return FALSE;
    if (!MergeLayers(this, &flat->m_Image, FALSE)) {
        delete flat;
        return FALSE;
    }
    MakeLayerName(flat->m_szName);
    // The selection goes inside the lock too: the merge thread may be reading it.
    CDocLockScope lock(this);
    RemoveAll();
    m_Layers.push_back(flat);
    m_nWidth = (int)flat->m_Image.m_nWidth;
    m_nHeight = (int)flat->m_Image.m_nHeight;
    return TRUE;
}
