#include "core/MagicWand.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/LayerDoc.h"

namespace {

// The part of a layer that lies on the canvas, in layer coordinates: [x0, x1) x [y0, y1).
struct Clip {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Clip LayerOnCanvas(const CLPImage& layer, int ox, int oy, const CLPChannel& canvas)
{
    const int64_t w = layer.m_nWidth, h = layer.m_nHeight;
    Clip c;
    c.x0 = (int)std::max<int64_t>(0, -(int64_t)ox);
    c.y0 = (int)std::max<int64_t>(0, -(int64_t)oy);
    c.x1 = (int)std::max<int64_t>(0, std::min<int64_t>(w, (int64_t)canvas.m_nWidth - ox));
    c.y1 = (int)std::max<int64_t>(0, std::min<int64_t>(h, (int64_t)canvas.m_nHeight - oy));
    return c;
}

// A row of the layer still to be looked at between two columns (inclusive), reached from the
// row y - dy, where those columns are a run already taken (dy 0: the seed, reached from nowhere).
struct Span {
    int y, x0, x1, dy;
};

}  // namespace

int MagicWandThreshold(const char* pszTolerance)
{
    int t = pszTolerance ? atoi(pszTolerance) : 0;
    t = std::min(std::max(t, 0), 99);
    // The double nearest 442 / 99: for t in 0..99 this is floor(442 * t / 99).
    return (int)(t * 4.464646464646465);
}

BOOL MagicWandFill(const CLPImage& layer, int ox, int oy, POINT seed, int threshold, CLPChannel& area)
{
    const Clip c = LayerOnCanvas(layer, ox, oy, area);
    if (c.Empty() || !layer.m_pData || !area.m_pData || seed.x < c.x0 || seed.x >= c.x1 || seed.y < c.y0 ||
        seed.y >= c.y1)
        return TRUE;
    const CPixel s = *layer.GetBuffer((int)seed.x, (int)seed.y);

    // A layer pixel is still open when its colour is admitted and its canvas place is not
    // marked yet; the mark is set as soon as its run is found, so no pixel is taken twice. m
    // is the canvas row of layer row y: layer column x lies at m[ox + x].
    auto open = [&](const CPixel* pix, const BYTE* m, int x) {
        return m[ox + x] == 0 && MagicWandAdmits(pix[x] - s, threshold);
    };

    std::vector<Span> todo;
    auto look = [&](int y, int x0, int x1, int dy) {
        if (y >= c.y0 && y < c.y1 && x0 <= x1)
            todo.push_back(Span{y, x0, x1, dy});
    };
    try {
        todo.push_back(Span{(int)seed.y, (int)seed.x, (int)seed.x, 0});
        while (!todo.empty()) {
            const Span sp = todo.back();
            todo.pop_back();
            const CPixel* pix = layer.GetBuffer(0, sp.y);
            BYTE* m = area.GetPixelPtr(0, oy + sp.y);
            int x = sp.x0;
            while (x <= sp.x1) {
                if (!open(pix, m, x)) {
                    x++;
                    continue;
                }
                // A run of open pixels, widened both ways beyond the span looked at and marked.
                int l = x, r = x;
                while (l > c.x0 && open(pix, m, l - 1))
                    l--;
                while (r + 1 < c.x1 && open(pix, m, r + 1))
                    r++;
                memset(m + (ox + l), 255, (size_t)(r - l + 1));
                // Onwards, the row beyond is looked at along the whole run; back towards the row
                // it came from, only where the run reaches past the run taken there.
                if (sp.dy == 0) {
                    look(sp.y - 1, l, r, -1);
                    look(sp.y + 1, l, r, 1);
                } else {
                    look(sp.y + sp.dy, l, r, sp.dy);
                    look(sp.y - sp.dy, l, sp.x0 - 1, -sp.dy);
                    look(sp.y - sp.dy, sp.x1 + 1, r, -sp.dy);
                }
                x = r + 2;
            }
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

void SelectTransparentArea(const CLPImage& layer, int ox, int oy, CLPChannel& area)
{
    if (!area.m_pData)
        return;
    memset(area.m_pData, 255, area.m_nSize);
    if (!layer.m_pData)
        return;
    const Clip c = LayerOnCanvas(layer, ox, oy, area);
    for (int y = c.y0; y < c.y1; y++) {
        const CPixel* pix = layer.GetBuffer(c.x0, y);
        BYTE* m = area.GetPixelPtr(ox + c.x0, oy + y);
        for (int x = c.x0; x < c.x1; x++, pix++, m++)
            if (pix->alpha != 0)
                *m = 0;
    }
}

BOOL MagicWandArea(CLayerDoc* doc, POINT seed, int threshold, CLPChannel& area, BOOL* pbOffCanvas)
{
    if (pbOffCanvas)
        *pbOffCanvas = FALSE;
    CLayer* layer = doc ? doc->GetCurLayer() : nullptr;
    if (!layer)
        return FALSE;
    const int w = doc->m_nWidth, h = doc->m_nHeight;
    if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h) {
        if (pbOffCanvas)
            *pbOffCanvas = TRUE;
        return FALSE;
    }
    if (area.Create(w, h) != 0)
        return FALSE;
    const CLPImage& img = layer->m_Image;
    const int64_t lx = (int64_t)seed.x - layer->m_x, ly = (int64_t)seed.y - layer->m_y;
    if (img.m_pData && lx >= 0 && ly >= 0 && lx < (int64_t)img.m_nWidth && ly < (int64_t)img.m_nHeight &&
        img.GetBuffer((int)lx, (int)ly)->alpha != 0) {
        memset(area.m_pData, 0, area.m_nSize);
        return MagicWandFill(img, layer->m_x, layer->m_y, POINT{(LONG)lx, (LONG)ly}, threshold, area);
    }
    SelectTransparentArea(img, layer->m_x, layer->m_y, area);
    return TRUE;
}

BOOL CombineWandArea(CLayerDoc* doc, CLPChannel& area, int mode)
{
    if (!doc || !area.m_pData)
        return FALSE;
    CLPChannel& sel = doc->m_SelMask;
    CDocLockScope lock(doc);
    switch (mode) {
    case WAND_ADD:
        // No selection yet: the area itself becomes it, with no copy to fail.
        if (sel.m_pData)
            sel.AddMask(&area);
        else
            sel.SwapWith(area);
        return TRUE;
    case WAND_SUBTRACT:
        if (sel.m_pData)
            sel.SubtractMask(&area);
        return TRUE;
    default:
        sel.SwapWith(area);
        area.Free();
        return TRUE;
    }
}
