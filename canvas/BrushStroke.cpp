/*
 * Makes brush tips, stamps them into a mask and turns that mask into pixels or matte values,
 * keeping nothing between calls. A tip starts as a disc, is blurred, cut and stretched, and
 * StampSegment then places it once for each pixel close enough to the segment. The rectangle it
 * returns can reach outside the picture, so the functions that write images or mattes clip it
 * themselves. Results computed from a saved copy can be written again over the same rectangle
 * while the mask grows, without the effect adding up.
 */
#include "canvas/BrushStroke.h"

#include "engine/GaussBlur.h"
#include "imaging/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brush {

int ClampSize(int size)
{
    return std::min(std::max(size, 1), (int)MAX_SIZE);
}

int ClampPercent(int percent)
{
    return std::min(std::max(percent, 0), 100);
}

void FillFalloff(BYTE falloff[100])
{
    for (int i = 0; i < 100; ++i) {
        const double t = i * 0.01;
        // The cube keeps the strength high near the line: entry 50 is (1 - 0.125) * 255, truncated
        // to 223.
        falloff[i] = (BYTE)(int)((1.0 - t * t * t) * 255.0);
    }
}

BOOL DrawDisc(CLPChannel* disc, int n, int size)
{
    if (disc->Create(n, n) != 0)
        return FALSE;
    const int half = n / 2;
    const double limit = size / 2.0;
    for (int y = -half; y < n - half; ++y) {
        BYTE* row = disc->GetPixelPtr(0, y + half);
        for (int x = -half; x < n - half; ++x) {
            // The distance is cut to a whole number before it picks the case. For size 1 the
            // centre pixel has d = 0, which is not below size - 1 = 0, so it is sampled rather
            // than solid.
            const int d = (int)std::sqrt((double)(x * x + y * y));
            int v;
            if (d < size - 1) {
                v = 255;
            } else if (d > size + 1) {
                v = 0;
            } else {
                int count = 0;
                for (int i = -2; i <= 1; ++i)
                    for (int j = -2; j <= 1; ++j) {
                        // The samples sit at -0.375, -0.125, 0.125 and 0.375 from the pixel's
                        // centre on both axes. For size 1 the centre pixel has 12 of its 16
                        // samples within 0.5, which gives 192.
                        const double px = x + i / 4.0 + 0.125, py = y + j / 4.0 + 0.125;
                        if (std::sqrt(px * px + py * py) < limit)
                            ++count;
                    }
                // All 16 samples would make 256, which wraps to 0 in a byte, hence the cap.
                v = std::min(16 * count, 255);
            }
            row[x + half] = (BYTE)v;
        }
    }
    return TRUE;
}

BOOL BuildTip(CLPChannel* tip, int n, int size, double sigma)
{
    CLPChannel disc, blurred;
    if (!DrawDisc(&disc, n, size))
        return FALSE;
    if (sigma < 0.01) {
        blurred.SwapWith(disc);
    } else {
        CGaussBlur blur;
        blur.SetChannels(&disc, &blurred);
        if (blur.ProcessChannel(&sigma) != 0 || !blurred.m_pData)
            return FALSE;
    }
    const int w = (int)blurred.m_nWidth, h = (int)blurred.m_nHeight;
    // The box starts inside out so that the first non-zero pixel sets all four sides; right and
    // bottom are exclusive.
    int left = w, top = h, right = 0, bottom = 0, peak = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = blurred.GetPixelPtr(0, y);
        for (int x = 0; x < w; ++x) {
            if (!row[x])
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            peak = std::max(peak, (int)row[x]);
        }
    }
    // A disc too small to leave a pixel: no tip to make, and nothing to stretch by.
    if (peak == 0)
        return FALSE;
    CLPChannel made;
    if (made.Create(right - left, bottom - top) != 0)
        return FALSE;
    for (int y = top; y < bottom; ++y) {
        const BYTE* src = blurred.GetPixelPtr(left, y);
        BYTE* dst = made.GetPixelPtr(0, y - top);
        // With a peak of 192, a value of 192 becomes 255 and 96 becomes 127. Without this a tip
        // weakened by the blur could not paint at full strength.
        for (int x = 0; x < right - left; ++x)
            dst[x] = (BYTE)(src[x] * 255 / peak);
    }
    tip->SwapWith(made);
    return TRUE;
}

BOOL BuildStamp(CLPChannel* stamp, int size, int softness)
{
    // Size 9 with softness 50 gives a sigma of 0.5 * 3 = 1.5; softness 0 gives 0, which makes
    // BuildTip skip the blur.
    return BuildTip(stamp, 512, size, (softness * 0.01) * (size * 0.3333333333333333));
}

int ComputeRadius(const CLPChannel& stamp)
{
    if (!stamp.m_pData)
        return 0;
    const int w = (int)stamp.m_nWidth, h = (int)stamp.m_nHeight;
    int radius = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = stamp.GetPixelPtr(0, y);
        // Distances start from (w / 2, h / 2), the same point PlaceTip puts on the stroke, so the
        // radius describes the tip as it is painted.
        const int dy = std::abs(y - h / 2);
        for (int x = 0; x < w; ++x)
            if (row[x] > 128) {
                const int dx = std::abs(x - w / 2);
                radius = std::max(radius, (int)std::sqrt((double)(dx * dx + dy * dy)));
            }
    }
    return radius;
}

namespace {

// One tip placed with its centre at (cx, cy), every value scaled by f / 255; the mask keeps the
// larger value.
void PlaceTip(CLPChannel* mask, const CLPChannel& stamp, int cx, int cy, unsigned f)
{
    const int mw = (int)mask->m_nWidth, mh = (int)mask->m_nHeight;
    const int sw = (int)stamp.m_nWidth, sh = (int)stamp.m_nHeight;
    const int x0 = cx - sw / 2, y0 = cy - sh / 2;
    // The part of the tip that falls on the mask, in tip columns. A tip 17 wide centred at column
    // 3 starts at x0 = -5, so its first 5 columns are skipped.
    const int sx0 = std::max(0, -x0), sx1 = std::min(sw, mw - x0);
    if (sx0 >= sx1)
        return;
    const int sy0 = std::max(0, -y0), sy1 = std::min(sh, mh - y0);
    for (int sy = sy0; sy < sy1; ++sy) {
        const BYTE* src = stamp.GetPixelPtr(0, sy);
        // Shifted by x0 so that sx indexes both rows; x0 may be negative, and starting at sx0
        // keeps the writes inside the row.
        BYTE* dst = mask->GetPixelPtr(x0, y0 + sy);
        for (int sx = sx0; sx < sx1; ++sx) {
            const BYTE v = (BYTE)Div255(src[sx] * f);
            // Taking the larger value instead of a sum keeps the many overlapping tips of one
            // stroke from building up beyond the stroke's strength.
            if (v > dst[sx])
                dst[sx] = v;
        }
    }
}

}  // namespace

RECT StampSegment(CLPChannel* mask, const CLPChannel& stamp, const BYTE falloff[100], BYTE alpha, POINT a, POINT b)
{
    const int sw = (int)stamp.m_nWidth, sh = (int)stamp.m_nHeight;
    const int hw = sw / 2, hh = sh / 2;
    const int minx = std::min(a.x, b.x), maxx = std::max(a.x, b.x);
    const int miny = std::min(a.y, b.y), maxy = std::max(a.y, b.y);
    double u, w, v;
    // The line is held as u * x + w * y + v = 0. A vertical one has no slope and needs its own
    // case, which also takes a single click (a equal to b): its one pixel has distance 0.
    if (a.x == b.x) {
        u = 1, w = 0, v = -a.x;
    } else if (a.y == b.y) {
        u = 0, w = 1, v = -a.y;
    } else {
        const double k = (double)(b.y - a.y) / (double)(b.x - a.x);
        u = k, w = -1, v = a.y - a.x * k;
    }
    const double norm = std::sqrt(u * u + w * w);
    if (mask && mask->m_pData && stamp.m_pData) {
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x) {
                // From (0, 0) to (4, 2) the slope is 0.5 and norm about 1.118. Pixel (1, 1) lies
                // 0.5 / 1.118 = 0.447 from the line and takes falloff[44] = 233. The test below
                // for d under 1 also keeps the index within the table's 100 entries.
                const double d = std::fabs(u * x + w * y + v) / norm;
                if (!(d < 1.0))
                    continue;
                const unsigned f = (unsigned)falloff[(int)(d * 100)] * alpha / 255;
                if (f)
                    PlaceTip(mask, stamp, x, y, f);
            }
    }
    RECT r;
    // Computed even when nothing could be stamped. For a click at column 100 with a tip 17 wide,
    // the tip covers columns 92 to 108 and the rectangle runs from 91 up to, not including, 111.
    r.left = minx - hw - 1;
    r.top = miny - hh - 1;
    r.right = maxx + 1 + sw - hw + 1;
    r.bottom = maxy + 1 + sh - hh + 1;
    return r;
}

RECT ClipRect(RECT r, int w, int h)
{
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, w);
    r.bottom = std::min<LONG>(r.bottom, h);
    // A rectangle wholly outside would come out reversed: columns 700 to 720 in a width of 640
    // become 700 to 640. Raising right to left makes it empty, so widths taken from it are not
    // negative.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

namespace {

bool HasSelection(const CLPChannel* sel)
{
    return sel && sel->m_pData;
}

}  // namespace

void PaintRect(CLPImage* layer, const CLPChannel& mask, const CLPChannel* sel, CPixel colour, RECT rect)
{
    if (!layer || !layer->m_pData || !mask.m_pData)
        return;
    const bool bSel = HasSelection(sel);
    int w = (int)std::min(layer->m_nWidth, mask.m_nWidth), h = (int)std::min(layer->m_nHeight, mask.m_nHeight);
    RECT r = ClipRect(rect, w, h);
    for (int y = r.top; y < r.bottom; ++y) {
        const BYTE* m = mask.GetPixelPtr(0, y);
        // Rows below the selection get a null pointer and selW = 0, so where there is a selection,
        // nothing is painted beyond its edges.
        const BYTE* s = bSel && y < (int)sel->m_nHeight ? sel->GetPixelPtr(0, y) : nullptr;
        const int selW = s ? (int)sel->m_nWidth : 0;
        CPixel* dst = layer->GetBuffer(0, y);
        for (int x = r.left; x < r.right; ++x) {
            unsigned f;
            if (bSel)
                f = x < selW ? Div255((unsigned)m[x] * s[x]) : 0;
            else
                f = m[x];
            // The pixel is replaced, not blended, so the layer holds just this stroke and a
            // repeated call gives the same result. Mask 200 with selection 128 gives alpha 100.
            if (f) {
                CPixel p = colour;
                p.alpha = (BYTE)f;
                dst[x] = p;
            } else {
                dst[x] = CPixel::FromBGRA(0, 0, 0, 0);
            }
        }
    }
}

void EraseRect(CLPImage* layer, const CLPImage& saved, int lx, int ly, BOOL bBackground, const CLPChannel& mask,
               const CLPChannel* sel, CPixel colour, RECT rect)
{
    if (!layer || !layer->m_pData || !saved.m_pData || !mask.m_pData)
        return;
    const bool bSel = HasSelection(sel);
    // The canvas pixels that have a layer pixel, a saved pixel and a mask value.
    const int lw = (int)std::min(layer->m_nWidth, saved.m_nWidth), lh = (int)std::min(layer->m_nHeight, saved.m_nHeight);
    RECT r = ClipRect(rect, (int)mask.m_nWidth, (int)mask.m_nHeight);
    r.left = std::max<LONG>(r.left, lx);
    r.top = std::max<LONG>(r.top, ly);
    r.right = std::min<LONG>(r.right, (LONG)lx + lw);
    r.bottom = std::min<LONG>(r.bottom, (LONG)ly + lh);
    for (int y = r.top; y < r.bottom; ++y) {
        const BYTE* m = mask.GetPixelPtr(0, y);
        const BYTE* s = bSel && y < (int)sel->m_nHeight ? sel->GetPixelPtr(0, y) : nullptr;
        const int selW = s ? (int)sel->m_nWidth : 0;
        // Both rows are shifted by the layer's offset so that the canvas column x indexes layer,
        // saved copy and mask alike. The clipping above keeps x at lx or more.
        const CPixel* src = saved.GetBuffer(0, y - ly) - lx;
        CPixel* dst = layer->GetBuffer(0, y - ly) - lx;
        for (int x = r.left; x < r.right; ++x) {
            if (!m[x])
                continue;
            unsigned f = m[x];
            if (bSel) {
                const unsigned sv = x < selW ? s[x] : 0;
                if (!sv)
                    continue;
                f = Div255(f * sv);
            }
            // The start value comes from the saved copy, not from the layer, so a pixel passed
            // over repeatedly is erased once by its mask value. On a normal layer, strength 51
            // lowers alpha 200 to 204 * 200 / 255 = 160.
            const CPixel S = src[x];
            CPixel out;
            if (bBackground) {
                out.blue = (BYTE)Div255(colour.blue * f + S.blue * (255 - f));
                out.green = (BYTE)Div255(colour.green * f + S.green * (255 - f));
                out.red = (BYTE)Div255(colour.red * f + S.red * (255 - f));
                out.alpha = 255;
            } else {
                out = S;
                out.alpha = (BYTE)Div255((255 - f) * S.alpha);
            }
            dst[x] = out;
        }
    }
}

void RestoreRect(CLPImage* work, CLPChannel* matte, const CLPImage& source, const CLPChannel& savedMatte,
                 const CLPChannel& mask, RECT rect)
{
    if (!work || !work->m_pData || !matte || !matte->m_pData || !source.m_pData || !savedMatte.m_pData ||
        !mask.m_pData)
        return;
    int w = (int)std::min({work->m_nWidth, matte->m_nWidth, source.m_nWidth, savedMatte.m_nWidth, mask.m_nWidth});
    int h = (int)std::min(
        {work->m_nHeight, matte->m_nHeight, source.m_nHeight, savedMatte.m_nHeight, mask.m_nHeight});
    const RECT r = ClipRect(rect, w, h);
    for (int y = r.top; y < r.bottom; ++y) {
        const BYTE* m = mask.GetPixelPtr(0, y);
        const BYTE* saved = savedMatte.GetPixelPtr(0, y);
        const CPixel* o = source.GetBuffer(0, y);
        CPixel* W = work->GetBuffer(0, y);
        BYTE* M = matte->GetPixelPtr(0, y);
        for (int x = r.left; x < r.right; ++x) {
            const unsigned s = m[x];
            if (!s)
                continue;
            // The colour starts from the current work pixel, so each further call over the same
            // place brings it closer to the source. The matte below starts from its saved copy and
            // does not add up in this way.
            CPixel p = W[x];
            p.blue = (BYTE)Div255(o[x].blue * s + p.blue * (255 - s));
            p.green = (BYTE)Div255(o[x].green * s + p.green * (255 - s));
            p.red = (BYTE)Div255(o[x].red * s + p.red * (255 - s));
            // A saved value of 100 with strength 51 becomes (100 * 204 + 255 * 51) / 255 = 131;
            // the result is never below the saved value. Matte and work alpha get the same byte,
            // which keeps them in step.
            const BYTE a = (BYTE)Div255(saved[x] * (255 - s) + 255 * s);
            p.alpha = a;
            W[x] = p;
            M[x] = a;
        }
    }
}

void EraseMatteRect(CLPChannel* matte, const CLPChannel& savedMatte, const CLPChannel& mask, RECT rect)
{
    if (!matte || !matte->m_pData || !savedMatte.m_pData || !mask.m_pData)
        return;
    const int w = (int)std::min({matte->m_nWidth, savedMatte.m_nWidth, mask.m_nWidth});
    const int h = (int)std::min({matte->m_nHeight, savedMatte.m_nHeight, mask.m_nHeight});
    const RECT r = ClipRect(rect, w, h);
    for (int y = r.top; y < r.bottom; ++y) {
        const BYTE* m = mask.GetPixelPtr(0, y);
        const BYTE* saved = savedMatte.GetPixelPtr(0, y);
        BYTE* M = matte->GetPixelPtr(0, y);
        // Unlike the other erasers' loops this one skips no pixel: mask 0 writes the saved value
        // back exactly, and mask 255 gives 0.
        for (int x = r.left; x < r.right; ++x)
            M[x] = (BYTE)Div255((255u - m[x]) * saved[x]);
    }
}

}  // namespace brush
