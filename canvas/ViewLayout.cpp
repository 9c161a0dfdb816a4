#include "canvas/ViewLayout.h"

#include "core/IImageView.h"

#include <algorithm>
#include <cmath>

const double CViewLayout::kZoomLevels[16] = {0.1, 0.2, 0.3333333, 0.5, 0.6666667, 1, 1.5, 2,
                                             3,   4,   5,         6,   7,         8, 9, 10};

namespace {

// trunc(v), held inside int: at the smallest zooms a span of client pixels is a great many
// image pixels, and a conversion out of range would be undefined.
int TruncInt(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return (int)v;
}

// Image pixels that `length` client pixels show, rounded: trunc(length / zoom + 0.5).
int RoundedSpan(int length, double zoom)
{
    return TruncInt(length / zoom + 0.5);
}

}  // namespace

void CViewLayout::ClampOrigin()
{
    const int w = picture.cx, h = picture.cy;
    const int visW = RoundedSpan(clientWidth - 2, zoom);
    const int visH = RoundedSpan(clientHeight - 2, zoom);

    // The horizontal value the vertical step compares with: what step 2 used, or the plain
    // width when step 2 had nothing to do.
    int usedW = visW;
    if (!(origin.x > 0 && (long long)origin.x + RoundedSpan(ViewWidth(), zoom) <= w)) {
        // A vertical bar takes 16 pixels of width when the picture is taller than the client.
        usedW = visH < h ? RoundedSpan(clientWidth - 18, zoom) : visW;
        if ((long long)origin.x + usedW > w)
            origin.x = w - usedW;
        origin.x = std::max<LONG>(origin.x, 0);
    }
    if (!(origin.y > 0 && (long long)origin.y + RoundedSpan(ViewHeight(), zoom) <= h)) {
        const int visH2 = usedW < w ? RoundedSpan(clientHeight - 18, zoom) : visH;
        if ((long long)origin.y + visH2 > h)
            origin.y = h - visH2;
        origin.y = std::max<LONG>(origin.y, 0);
    }
}

void CViewLayout::UpdateScrollBars()
{
    if (clientWidth == 0)
        return;
    ClampOrigin();
    viewArea.left = 1;
    viewArea.top = 1;
    viewArea.right = clientWidth - 1;
    viewArea.bottom = clientHeight - 1;

    const double zw = picture.cx * zoom + 0.5;
    const double zh = picture.cy * zoom + 0.5;
    hBarShown = !(origin.x == 0 && ViewWidth() - 16 > zw);
    if (hBarShown)
        viewArea.bottom -= 16;
    vBarShown = !(origin.y == 0 && ViewHeight() - 16 > zh);
    if (vBarShown)
        viewArea.right -= 16;

    hBar = CanvasBarPlace();
    hBar.shown = hBarShown;
    if (hBarShown) {
        hBar.x = 1;
        hBar.y = clientHeight - 17;
        hBar.width = clientWidth - 67;
        hBar.height = 16;
        hBar.maxPos = picture.cx - 1;
        hBar.page = RoundedSpan(ViewWidth(), zoom);
        hBar.pos = origin.x;
    }
    vBar = CanvasBarPlace();
    vBar.shown = vBarShown;
    if (vBarShown) {
        vBar.x = clientWidth - 17;
        vBar.y = 1;
        vBar.width = 16;
        vBar.height = clientHeight - 17;
        vBar.maxPos = picture.cy - 1;
        vBar.page = RoundedSpan(ViewHeight(), zoom);
        vBar.pos = origin.y;
    }
}

void CViewLayout::UpdateLayout()
{
    const int zw = ZoomedLength(picture.cx, zoom);
    const int zh = ZoomedLength(picture.cy, zoom);
    // A picture smaller than the view (as it was laid out before; the whole client inside its
    // frame before the first layout) starts at its own edge.
    const bool first = viewArea.left == -1;
    if (zw < (first ? clientWidth - 2 : ViewWidth()))
        origin.x = 0;
    if (zh < (first ? clientHeight - 2 : ViewHeight()))
        origin.y = 0;
    UpdateScrollBars();
    if (viewArea.left == -1)
        return;
    // Centred on an axis means the whole picture shows there, from its edge. The view area may
    // have grown with this layout (a bar went away, the window grew) past a picture that the
    // earlier one did not hold; the bars are then decided again from the picture's edge.
    if ((zw < ViewWidth() && origin.x != 0) || (zh < ViewHeight() && origin.y != 0)) {
        if (zw < ViewWidth())
            origin.x = 0;
        if (zh < ViewHeight())
            origin.y = 0;
        UpdateScrollBars();
    }
    imageRect = viewArea;
    if (zw < ViewWidth()) {
        imageRect.left = (ViewWidth() - zw) / 2;
        imageRect.right = imageRect.left + zw;
    }
    if (zh < ViewHeight()) {
        imageRect.top = (ViewHeight() - zh) / 2;
        imageRect.bottom = imageRect.top + zh;
    }
}

BOOL CViewLayout::Scroll(BOOL bHorizontal, int nCode, int nPos)
{
    const int size = bHorizontal ? picture.cx : picture.cy;
    const int line = std::max(size / 50, 1);
    // The horizontal page is rounded, the vertical one truncated.
    const int page = bHorizontal ? RoundedSpan(ViewWidth(), zoom) : TruncInt(ViewHeight() / zoom);
    long long pos = bHorizontal ? origin.x : origin.y;
    switch (nCode) {
    case CANVAS_SB_LINEUP:
        pos -= line;
        break;
    case CANVAS_SB_LINEDOWN:
        pos += line;
        break;
    case CANVAS_SB_PAGEUP:
        pos -= page;
        break;
    case CANVAS_SB_PAGEDOWN:
        pos += page;
        break;
    case CANVAS_SB_THUMBPOSITION:
    case CANVAS_SB_THUMBTRACK:
        pos = nPos;
        break;
    default:
        return FALSE;
    }
    pos = std::max<long long>(pos, 0);
    if (pos > 0 && pos + page > size)
        pos = std::max<long long>((long long)size - page, 0);
    (bHorizontal ? origin.x : origin.y) = (LONG)std::min<long long>(pos, INT32_MAX);
    return TRUE;
}

double CViewLayout::NextZoom(double zoom, BOOL bZoomIn)
{
    if (bZoomIn) {
        for (double level : kZoomLevels)
            if (level > zoom)
                return level;
        return kZoomLevels[15];
    }
    for (int i = 15; i >= 0; --i)
        if (kZoomLevels[i] < zoom)
            return kZoomLevels[i];
    return kZoomLevels[0];
}

POINT CViewLayout::OriginCentring(POINT p, double newZoom) const
{
    POINT o;
    o.x = p.x + TruncInt(((imageRect.left - imageRect.right) * 0.5) / newZoom);
    o.y = p.y + TruncInt(((imageRect.top - imageRect.bottom) * 0.5) / newZoom);
    return o;
}

BOOL CViewLayout::FitZoom(double* pZoom) const
{
    const int w = picture.cx, h = picture.cy;
    const int vw = ViewWidth(), vh = ViewHeight();
    // Without a picture or without room for one pixel there is no zoom that shows it: the
    // quotient would be infinite, zero or negative.
    if (w <= 0 || h <= 0 || viewArea.left == -1)
        return FALSE;
    const double z = (double)vh * w > (double)vw * h ? (double)(vw - 2) / w : (double)(vh - 2) / h;
    if (!(z > 0) || !std::isfinite(z))
        return FALSE;
    *pZoom = z;
    return TRUE;
}

void ZoomViewAtPoint(IImageView* pView, BOOL bZoomIn, int x, int y)
{
    if (!pView || !pView->GetSource())
        return;
    const double newZoom = CViewLayout::NextZoom(pView->GetZoom(), bZoomIn);
    // The centring uses the picture's rectangle at the old level, where the point was taken.
    CViewLayout layout;
    layout.imageRect = pView->GetImageRect();
    const RECT& r = layout.imageRect;
    if (!(x >= r.left && x < r.right && y >= r.top && y < r.bottom)) {
        pView->SetZoom(newZoom, TRUE);
        return;
    }
    const POINT o = layout.OriginCentring(pView->ClientToImage(x, y), newZoom);
    pView->SetZoom(newZoom, FALSE);
    pView->SetOrigin(o.x, o.y, TRUE);
}

BOOL BuildAntsMask(const CLPImage& buffer, CLPChannel* pMask, double zoom, POINT origin, SIZE picture)
{
    if (!buffer.m_pData || buffer.m_nWidth == 0 || buffer.m_nHeight == 0)
        return FALSE;
    const int W = (int)buffer.m_nWidth, H = (int)buffer.m_nHeight;
    if (pMask->Create((UINT)W, (UINT)H) != 0)
        return FALSE;
    BYTE* mask = pMask->m_pData;
    std::fill(mask, mask + (size_t)W * H, (BYTE)0);

    // Whether the picture's own edge lies just beyond the buffer's border on each side: there
    // the marked area ends with the picture, and the ants run along the border.
    const int leftX = TruncInt(-1 / zoom) + origin.x;
    const int rightX = TruncInt(W / zoom) + origin.x;
    const int topY = TruncInt(-1 / zoom) + origin.y;
    const int bottomY = TruncInt(H / zoom) + origin.y;
    const bool leftEdge = leftX <= 0 || leftX >= picture.cx;
    const bool rightEdge = rightX <= 0 || rightX >= picture.cx;
    const bool topEdge = topY <= 0 || topY >= picture.cy;
    const bool bottomEdge = bottomY <= 0 || bottomY >= picture.cy;

    const BYTE* px = (const BYTE*)buffer.m_pData;
    auto alpha = [&](int x, int y) { return px[((size_t)y * W + x) * 4 + 3]; };
    BOOL present = FALSE;
    for (int y = 0; y < H; ++y) {
        const bool interiorRow = y > 0 && y < H - 1;
        for (int x = 0; x < W; ++x) {
            if (alpha(x, y) < 127)
                continue;
            bool mark;
            if (interiorRow && x > 0 && x < W - 1) {
                mark = alpha(x - 1, y) <= 127 || alpha(x + 1, y) <= 127 || alpha(x, y - 1) <= 127 ||
                       alpha(x, y + 1) <= 127;
            } else {
                // On the buffer's border: a neighbour beyond it counts as outside only where the
                // picture ends there; the neighbours inside the buffer count as anywhere else.
                mark = (x == 0 ? leftEdge : alpha(x - 1, y) <= 127) ||
                       (x == W - 1 ? rightEdge : alpha(x + 1, y) <= 127) ||
                       (y == 0 ? topEdge : alpha(x, y - 1) <= 127) ||
                       (y == H - 1 ? bottomEdge : alpha(x, y + 1) <= 127);
            }
            if (mark) {
                mask[(size_t)y * W + x] = 255;
                present = TRUE;
            }
        }
    }
    return present;
}
