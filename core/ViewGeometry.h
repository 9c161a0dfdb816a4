// The canvas's coordinate arithmetic, in one place: the canvas, the image sources and the
// tests all use these, so a tool's mouse position and what the source draws can never
// disagree by a pixel. Truncation is toward zero throughout, as the casts give it.
#pragma once

#include "imaging/WinTypes.h"

#include <algorithm>

// Length of a picture side on screen at a zoom (client pixels per image pixel).
inline int ZoomedLength(int size, double zoom)
{
    return (int)(size * zoom + 0.5);
}

// A client point to an image point. Points left of or above the image rectangle may give
// negative image coordinates; they are not clamped.
inline POINT ClientToImagePoint(int x, int y, const RECT& imageRect, double zoom, POINT origin)
{
    POINT p;
    p.x = (LONG)((x - imageRect.left) / zoom + 0.5) + origin.x;
    p.y = (LONG)((y - imageRect.top) / zoom + 0.5) + origin.y;
    return p;
}

inline POINT ImageToClientPoint(int x, int y, const RECT& imageRect, double zoom, POINT origin)
{
    POINT p;
    p.x = (LONG)((x - origin.x) * zoom + 0.5) + imageRect.left;
    p.y = (LONG)((y - origin.y) * zoom + 0.5) + imageRect.top;
    return p;
}

// Image pixels a buffer side of `length` client pixels spans, truncated, at least one.
inline int VisibleSpan(int length, double zoom)
{
    const double span = length / zoom;
    return span >= 2147483647.0 ? 2147483647 : std::max(1, (int)span);
}

// The picture region a view buffer of bufWidth x bufHeight shows: from the origin, the
// buffer's size divided by the zoom (truncated), clipped to the picture. At a zoom larger
// than the buffer the quotient would be 0; the pixel under the origin is still shown then.
// Empty (right <= left) when the origin lies outside the picture or the zoom is not positive.
inline RECT VisibleImageRect(POINT origin, double zoom, int bufWidth, int bufHeight, int picWidth, int picHeight)
{
    if (!(zoom > 0)) {
        RECT none = {0, 0, 0, 0};
        return none;
    }
    const int spanX = VisibleSpan(bufWidth, zoom);
    const int spanY = VisibleSpan(bufHeight, zoom);
    RECT r;
    r.left = std::max<LONG>(origin.x, 0);
    r.top = std::max<LONG>(origin.y, 0);
    r.right = (LONG)std::min<long long>(picWidth, (long long)origin.x + spanX);
    r.bottom = (LONG)std::min<long long>(picHeight, (long long)origin.y + spanY);
    return r;
}
