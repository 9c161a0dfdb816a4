/*
 * Turns stroke masks into pixel changes: a brush function returns early when a buffer it needs is
 * absent, limits its walk to where the rasters overlap, and uses the mask value as a blend weight
 * or alpha factor. Desaturate and clone also scale that value by a selection. Smart adjust
 * computes a level from colour distances and looks it up in a ramp filled beforehand.
 * InKnownContourArea decides both which pixels smart adjust leaves alone and which ones the
 * display shows unmatted, so painting and display agree on the undecided band. No state is kept
 * between calls.
 */
#include "canvas/BrushEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Layer.h"

namespace {

// area clipped to 0..width x 0..height; empty (right <= left or bottom <= top) when nothing is
// left.
RECT Clip(RECT area, long long width, long long height)
{
    // An area of -5..20 on a width of 12 becomes 0..12, while 15..20 becomes 15..12. Such reversed
    // bounds are not normalised, so callers must loop with < or test for them before computing a
    // length.
    RECT r;
    r.left = std::max<LONG>(area.left, 0);
    r.top = std::max<LONG>(area.top, 0);
    r.right = (LONG)std::min<long long>(area.right, width);
    r.bottom = (LONG)std::min<long long>(area.bottom, height);
    return r;
}

bool Has(const CLPChannel* c)
{
    return c && c->m_pData;
}

// A channel's value at a point; 0 outside it or without a buffer.
int ChannelAt(const CLPChannel& c, int x, int y)
{
    // The cast turns a negative coordinate into a huge unsigned one, so a single comparison per
    // axis rejects both sides.
    if (!c.m_pData || (UINT)x >= c.m_nWidth || (UINT)y >= c.m_nHeight)
        return 0;
    return *c.GetPixelPtr(x, y);
}

int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Colour distance without alpha, truncated to a whole number; the largest is 441, between black
// and white.
int Distance(CPixel a, CPixel b)
{
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return (int)std::sqrt((double)(dr * dr + dg * dg + db * db));
}

}  // namespace

// ---- desaturate ----

CPixel DesaturatePixel(CPixel s, int f)
{
    // Integer weights 1, 6 and 3 sum to 10, so grey stays within 0-255. Red 200, green 100, blue
    // 50 give grey 125; with f = 128 red becomes (128 * 125 + 127 * 200) / 255 = 162.
    const int grey = (s.blue + 6 * s.green + 3 * s.red) / 10;
    CPixel d;
    d.red = (BYTE)((f * grey + (255 - f) * s.red) / 255);
    d.green = (BYTE)((f * grey + (255 - f) * s.green) / 255);
    d.blue = (BYTE)((f * grey + (255 - f) * s.blue) / 255);
    d.alpha = s.alpha;
    return d;
}

void DesaturateStroke(const CLPChannel& stroke, const CLPChannel* selection, const CLPImage& saved, CLayer* layer,
                      RECT area)
{
    CLPImage& image = layer->m_Image;
    // The saved copy and the layer are read and written at the same index, so their sizes must
    // match.
    if (!stroke.m_pData || !saved.m_pData || !image.m_pData || saved.m_nWidth != image.m_nWidth ||
        saved.m_nHeight != image.m_nHeight)
        return;
    const bool hasSel = Has(selection);
    // Canvas points whose layer point lies in the layer's image.
    RECT inLayer = {layer->m_x, layer->m_y, (LONG)(layer->m_x + (long long)image.m_nWidth),
                    (LONG)(layer->m_y + (long long)image.m_nHeight)};
    // After both clips, x and y index the stroke directly, and subtracting the layer's origin
    // always lands inside the image.
    RECT r = Clip(area, stroke.m_nWidth, stroke.m_nHeight);
    r.left = std::max(r.left, inLayer.left);
    r.top = std::max(r.top, inLayer.top);
    r.right = std::min(r.right, inLayer.right);
    r.bottom = std::min(r.bottom, inLayer.bottom);
    for (int y = r.top; y < r.bottom; ++y) {
        const BYTE* s = stroke.GetPixelPtr(0, y);
        const CPixel* from = saved.GetBuffer(0, y - layer->m_y);
        CPixel* to = image.GetBuffer(0, y - layer->m_y);
        for (int x = r.left; x < r.right; ++x) {
            int f = s[x];
            if (f == 0)
                continue;
            if (hasSel) {
                const int sel = ChannelAt(*selection, x, y);
                if (sel == 0)
                    continue;
                f = f * sel / 255;
            }
            const int lx = x - layer->m_x;
            // Reading from the saved copy makes a repeated call replace its earlier result instead
            // of adding to it.
            to[lx] = DesaturatePixel(from[lx], f);
        }
    }
}

// ---- clone stamp ----

void CloneStroke(const CLPChannel& stroke, const CLPChannel* selection, const CLayer& source, POINT offset,
                 CLPImage* temp, RECT area)
{
    const CLPImage& src = source.m_Image;
    if (!stroke.m_pData || !temp->m_pData)
        return;
    const bool hasSel = Has(selection);
    RECT r = Clip(area, std::min(stroke.m_nWidth, temp->m_nWidth), std::min(stroke.m_nHeight, temp->m_nHeight));
    // A reversed range must stop here: the row clearing below converts the width to size_t, where
    // a negative number would become enormous.
    if (r.right <= r.left)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        CPixel* out = temp->GetBuffer(0, y);
        // Canvas row to source row: row 50 with the layer at 10 and an offset of 15 reads row 25.
        // The 64-bit type keeps the subtraction from overflowing.
        const long long sy = (long long)y - source.m_y - offset.y;
        if (!src.m_pData || sy < 0 || sy >= src.m_nHeight) {
            memset(out + r.left, 0, (size_t)(r.right - r.left) * sizeof(CPixel));
            continue;
        }
        const BYTE* s = stroke.GetPixelPtr(0, y);
        const CPixel* in = src.GetBuffer(0, (int)sy);
        for (int x = r.left; x < r.right; ++x) {
            int f = s[x];
            if (f > 0 && hasSel)
                f = f * ChannelAt(*selection, x, y) / 255;
            const long long sx = (long long)x - source.m_x - offset.x;
            if (f > 0 && sx >= 0 && sx < src.m_nWidth) {
                CPixel p = in[sx];
                p.alpha = (BYTE)(p.alpha * f / 255);
                out[x] = p;
            } else {
                // Pixels without paint are written too, so nothing from an earlier call remains in
                // the clipped area.
                out[x] = CPixel::FromValue(0);
            }
        }
    }
}

// ---- smart adjust ----

int SmartAdjustLevel(CPixel fore, CPixel back, CPixel p)
{
    // The last formula projects P onto the line from B to F using the three side lengths. With F
    // and B 100 apart and P between them, 25 from B and 75 from F, it gives (625 - 5625 + 10000) *
    // 255 / 20000 = 63. Closer than 16, the pair is too short a baseline, and identical colours
    // would divide by zero, so the ratio of the two distances is used.
    const int dFB = Distance(fore, back), dPB = Distance(p, back), dPF = Distance(p, fore);
    int a;
    if (dPF + dPB == 0)
        a = 255;
    else if (dFB < 16)
        a = dPB * 255 / (dPF + dPB);
    else
        a = (dPB * dPB - dPF * dPF + dFB * dFB) * 255 / (2 * dFB * dFB);
    a = a < 0 ? -a : a;
    // The cap keeps the level a valid index into the 256-entry ramp.
    return a > 255 ? 255 : a;
}

void BuildSmartAdjustRamp(BYTE ramp[256])
{
    // 8160 is 255 * 32 and 192 is 224 - 32, so the slope starts at 0 and meets 255; level 128
    // gives 127.
    for (int i = 0; i < 256; ++i)
        ramp[i] = (BYTE)(i <= 32 ? 0 : i >= 224 ? 255 : (255 * i - 8160) / 192);
}

void SmartAdjustStroke(const CLPChannel& stroke, const CLPChannel& inner, const CLPChannel& outer,
                       const CLPImage& source, CPixel fore, CPixel back, int mode, const BYTE ramp[256],
                       CLPChannel* matte, CLPImage* work)
{
    if (!stroke.m_pData || !matte->m_pData || !source.m_pData)
        return;
    // A work image of another size is ignored entirely, both for the comparison and for the alpha
    // update.
    const bool hasWork = work->m_pData && work->m_nWidth == matte->m_nWidth && work->m_nHeight == matte->m_nHeight;
    const UINT w = std::min({stroke.m_nWidth, matte->m_nWidth, source.m_nWidth});
    const UINT h = std::min({stroke.m_nHeight, matte->m_nHeight, source.m_nHeight});
    for (UINT y = 0; y < h; ++y) {
        const BYTE* s = stroke.GetPixelPtr(0, (int)y);
        BYTE* m = matte->GetPixelPtr(0, (int)y);
        const CPixel* o = source.GetBuffer(0, (int)y);
        const CPixel* wp = hasWork ? work->GetBuffer(0, (int)y) : nullptr;
        for (UINT x = 0; x < w; ++x) {
            const int sv = s[x];
            if (sv == 0)
                continue;
            if (InKnownContourArea(inner, outer, (int)x, (int)y))
                continue;
            const int v = ramp[SmartAdjustLevel(fore, back, o[x])];
            // Without a work image to compare with, the matte itself is what the stroke may
            // only raise or lower.
            const int current = wp ? wp[x].alpha : m[x];
            if ((mode == SMARTADJ_RAISE && v < current) || (mode == SMARTADJ_LOWER && v > current))
                continue;
            // With strength 128, matte 100 and target 200 the result is 150, and a second
            // application gives 175.
            m[x] = (BYTE)(((255 - sv) * m[x] + v * sv) / 255);
        }
    }
    if (hasWork)
        work->ChannelFrom(matte, 3);
}

BOOL InKnownContourArea(const CLPChannel& inner, const CLPChannel& outer, int x, int y)
{
    // A missing inner mask reads as 0 and marks nothing. A missing outer mask needs its own test,
    // since its 0 would otherwise make every point known.
    return ChannelAt(inner, x, y) != 0 || (outer.m_pData && ChannelAt(outer, x, y) != 255);
}

BYTE ClampedChannelValue(const CLPChannel& channel, int x, int y)
{
    // Checked before clamping, because an empty channel would give an upper bound of -1.
    if (!channel.m_pData || channel.m_nWidth == 0 || channel.m_nHeight == 0)
        return 0;
    return *channel.GetPixelPtr(ClampInt(x, 0, (int)channel.m_nWidth - 1), ClampInt(y, 0, (int)channel.m_nHeight - 1));
}

CPixel MeanAround3x3(const CLPImage& image, int x, int y)
{
    if (!image.m_pData || image.m_nWidth == 0 || image.m_nHeight == 0)
        return CPixel::FromBGRA(0, 0, 0, 255);
    const int w = (int)image.m_nWidth, h = (int)image.m_nHeight;
    x = ClampInt(x, 0, w - 1);
    y = ClampInt(y, 0, h - 1);
    int b = 0, g = 0, r = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // In a corner, the corner pixel counts four times, its two edge neighbours twice each
            // and the diagonal one once, so the divisor stays 9.
            const CPixel p = image.GetPixel2(ClampInt(x + dx, 0, w - 1), ClampInt(y + dy, 0, h - 1));
            b += p.blue;
            g += p.green;
            r += p.red;
        }
    return CPixel::FromBGRA((BYTE)(b / 9), (BYTE)(g / 9), (BYTE)(r / 9), 255);
}

void ShowContoursUnmatted(CLPImage* display, const int* columns, const int* rows, const CLPChannel& inner,
                          const CLPChannel& outer, const CLPImage& source)
{
    if (!display->m_pData || !source.m_pData || source.m_nWidth == 0 || source.m_nHeight == 0)
        return;
    const int w = (int)source.m_nWidth, h = (int)source.m_nHeight;
    for (UINT j = 0; j < display->m_nHeight; ++j) {
        // The tables need an entry for each display row and column. The contours are tested at the
        // clamped point, the same one the colour is taken from.
        const int iy = ClampInt(rows[j], 0, h - 1);
        CPixel* out = display->GetBuffer(0, (int)j);
        for (UINT i = 0; i < display->m_nWidth; ++i) {
            const int ix = ClampInt(columns[i], 0, w - 1);
            if (!InKnownContourArea(inner, outer, ix, iy))
                continue;
            CPixel p = source.GetPixel2(ix, iy);
            p.alpha = 255;
            out[i] = p;
        }
    }
}

// ---- inner-contour sampling ----

BOOL CanAddToInnerContour(const CLPChannel& inner, const CLPChannel& outer, int x, int y)
{
    if (!inner.m_pData || x < 1 || y < 1 || x >= (int)inner.m_nWidth || y >= (int)inner.m_nHeight)
        return FALSE;
    if (outer.m_pData && ChannelAt(outer, x, y) != 255)
        return FALSE;
    // Partly set values, 1 to 254, may still be added, although InKnownContourArea already counts
    // them as inside.
    return *inner.GetPixelPtr(x, y) < 255;
}
