/*
 * Keeps a four-cornered frame in image coordinates and turns pointer input into changes of it. The
 * caller picks a handle with HitTest, snapshots the frame with BeginDrag, passes each pointer
 * position to Drag and closes with EndDrag. Two copies of the corners are held: m_pt as shown and
 * m_ptBase before rotation, tied together by m_dAngle and a centre at index 0 that both share.
 * Corner and edge drags in rotation mode edit the base and turn it into the shown corners;
 * otherwise they edit the shown corners directly. A drag that changes the frame ends in BuildMaps,
 * so the maps to and from the unit square follow the shown corners.
 */
#include "canvas/CropFrame.h"

#include "core/IImageView.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const double TWO_PI = 6.28318530718;

// The angle of (dx, dy) from the x axis, 0 .. 2 pi, growing towards positive y.
double AngleOf(double dx, double dy)
{
    // The arc cosine covers just 0 to pi, so the sign of dy picks the half turn: (0, 1) gives pi /
    // 2, while (0, -1) gives the same arc cosine and becomes 3 pi / 2. The vector must not be (0,
    // 0), which would divide by zero; Drag filters that case out before calling.
    double a = std::acos(dx / std::sqrt(dx * dx + dy * dy));
    if (dy < 0)
        a = TWO_PI - a;
    return a;
}

POINT Mid(POINT a, POINT b)
{
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

BOOL Near(int x, int y, POINT p, int t)
{
    // The comparison is strict, so a tolerance of 4 accepts offsets from -3 to 3 on each axis.
    return std::abs(x - (int)p.x) < t && std::abs(y - (int)p.y) < t;
}

// Solves the 6 x 6 system m * c = r in place by Gaussian elimination with partial pivoting;
// FALSE when it is singular.
BOOL Solve6(double m[6][7], double c[6])
{
    // Each row holds six coefficients and the right side in column 6. After this loop the matrix
    // is upper triangular. On a singular system c is left unwritten, which lets BuildMaps keep its
    // fallback coefficients.
    for (int col = 0; col < 6; ++col) {
        int best = col;
        for (int row = col + 1; row < 6; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[best][col]))
                best = row;
        // The limit is absolute, not relative to the matrix, so it suits rows of moderate size;
        // BuildMaps scales its coordinates to at most 1 in magnitude before it calls.
        if (std::fabs(m[best][col]) < 1e-12)
            return FALSE;
        if (best != col)
            for (int k = 0; k < 7; ++k)
                std::swap(m[col][k], m[best][k]);
        for (int row = col + 1; row < 6; ++row) {
            const double f = m[row][col] / m[col][col];
            for (int k = col; k < 7; ++k)
                m[row][k] -= f * m[col][k];
        }
    }
    // Back substitution from the last unknown up: when row r is reached, c[r + 1] to c[5] are
    // already final.
    for (int row = 5; row >= 0; --row) {
        double s = m[row][6];
        for (int k = row + 1; k < 6; ++k)
            s -= m[row][k] * c[k];
        c[row] = s / m[row][row];
    }
    return TRUE;
}

}  // namespace

CCropFrame::CCropFrame()
    : m_dAngle(0.0), m_bRotate(0), m_bFreeShape(0), m_bKeepRatio(0), m_dRatio(1.0), m_nHit(HIT_NONE),
      m_szImage{0, 0}, m_pView(nullptr), m_dDragAngle(0.0), m_nCursor(CURSOR_NONE)
{
    std::memset(m_pt, 0, sizeof(m_pt));
    std::memset(m_ptBase, 0, sizeof(m_ptBase));
    std::memset(m_ptDrag, 0, sizeof(m_ptDrag));
    for (int i = 0; i < 6; ++i)
        m_dInvU[i] = m_dInvV[i] = m_dFwdX[i] = m_dFwdY[i] = 0.0;
}

POINT CCropFrame::Rotate(POINT p, POINT c, double angle)
{
    // The half added before the cast rounds coordinates at or above zero to the nearest pixel:
    // 10.6 becomes 11.1 and is cut to 11. With y growing downwards, a positive angle turns
    // clockwise on screen, the same sense in which AngleOf grows.
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double dx = (double)p.x - c.x, dy = (double)p.y - c.y;
    return POINT{(LONG)(dx * cs - dy * sn + c.x + 0.5), (LONG)(dx * sn + dy * cs + c.y + 0.5)};
}

POINT CCropFrame::ClampToImage(POINT p) const
{
    // The upper limits are the size itself, not size - 1: corners lie on pixel borders, so a frame
    // round a picture 800 wide runs from 0 to 800.
    if (p.x < 0)
        p.x = 0;
    if (p.x > m_szImage.cx)
        p.x = m_szImage.cx;
    if (p.y < 0)
        p.y = 0;
    if (p.y > m_szImage.cy)
        p.y = m_szImage.cy;
    return p;
}

void CCropFrame::RotateShownFromBase()
{
    // The shown corners are computed afresh from the base at the full angle, so rounding errors do
    // not add up over the many moves of one rotation.
    for (int i = 1; i <= 4; ++i)
        m_pt[i] = Rotate(m_ptBase[i], m_ptBase[0], m_dAngle);
}

void CCropFrame::UnrotateBaseFromShown()
{
    // The reverse step, needed when the centre or the shown corners changed while the picture of
    // the frame must stay put: it finds the base that, turned by m_dAngle about the new centre,
    // lands on the shown corners again, up to rounding.
    for (int i = 1; i <= 4; ++i)
        m_ptBase[i] = Rotate(m_pt[i], m_pt[0], -m_dAngle);
}

// ---- reset ----

void CCropFrame::Reset(int left, int top, int right, int bottom)
{
    m_pt[1] = POINT{left, top};
    m_pt[2] = POINT{right, top};
    m_pt[3] = POINT{right, bottom};
    m_pt[4] = POINT{left, bottom};
    m_pt[0] = POINT{(left + right) / 2, (top + bottom) / 2};
    m_dAngle = 0.0;
    // The fit reads m_szImage, so the owner has to set the picture size before it calls Reset.
    FitAspect();
    // The fit may have moved the corners: the centre and the unrotated copy follow them, or the
    // first drag in rotation mode would work on the frame as it was before the fit.
    m_pt[0] = POINT{(m_pt[1].x + m_pt[3].x) / 2, (m_pt[1].y + m_pt[3].y) / 2};
    std::memcpy(m_ptBase, m_pt, sizeof(m_pt));
    BuildMaps();
}

void CCropFrame::FitAspect()
{
    // A rotated frame may reach outside the picture and is not fitted. The ratio check also keeps
    // the divisions below away from zero.
    if (!m_bKeepRatio || m_bRotate || m_dRatio <= 0.0)
        return;
    int left = m_pt[1].x, top = m_pt[1].y, right = m_pt[3].x, bottom = m_pt[3].y;
    // What is cut from the width is taken from the height in proportion, half at the top and half
    // at the bottom. With ratio 2 and left at -40, a is 20 / 2 = 10: the width loses 40 and the
    // height 20, so the ratio holds.
    if (left < 0) {
        const int a = (int)(-left / m_dRatio) / 2;
        left = 0;
        top += a;
        bottom -= a;
    }
    if (right > m_szImage.cx) {
        const int a = (int)((right - m_szImage.cx) / m_dRatio) / 2;
        right = m_szImage.cx;
        top += a;
        bottom -= a;
    }
    // These tests run on the top and bottom that the side fits may already have pulled in. Here
    // the width follows the height: with ratio 2 and top at -20, a is 40 / 2 = 20, so 20 leaves
    // the height and 40 the width.
    if (top < 0) {
        const int a = (int)(-top * m_dRatio) / 2;
        top = 0;
        left += a;
        right -= a;
    }
    if (bottom > m_szImage.cy) {
        const int a = (int)((bottom - m_szImage.cy) * m_dRatio) / 2;
        bottom = m_szImage.cy;
        left += a;
        right -= a;
    }
    m_pt[1] = POINT{left, top};
    m_pt[2] = POINT{right, top};
    m_pt[3] = POINT{right, bottom};
    m_pt[4] = POINT{left, bottom};
}

// ---- handles ----

int CCropFrame::HandleTolerance() const
{
    if (!m_pView)
        return 4;
    // Handles are compared in image pixels but should feel the same size on screen, so the
    // tolerance grows as the view shrinks: zoom 0.25 gives 16, zoom 1 gives 4, and zoom 8 would
    // give 0 and is raised to 2.
    const double zoom = m_pView->GetZoom();
    int t = zoom > 0.0 ? (int)(4.0 / zoom) : 4;
    return t < 2 ? 2 : t;
}

CCropFrame::Cursor CCropFrame::DirectionCursor(POINT p) const
{
    // The direction is taken from the mean of the corners rather than from m_pt[0], since the
    // pivot may have been dragged far from the middle.
    const int cx = (int)(m_pt[1].x + m_pt[2].x + m_pt[3].x + m_pt[4].x) / 4;
    const int cy = (int)(m_pt[1].y + m_pt[2].y + m_pt[3].y + m_pt[4].y) / 4;
    const int dx = p.x - cx, dy = p.y - cy;
    if (dx == 0)
        return CURSOR_SIZENS;
    if (dy == 0)
        return CURSOR_SIZEWE;
    // Slopes below 0.2 count as horizontal and above 5 as vertical. A handle at (+100, +50) from
    // the middle has slope 0.5 and equal signs, which with y downwards is the NW-SE diagonal;
    // (+100, -50) gives NE-SW.
    const double r = std::fabs((double)dy) / std::fabs((double)dx);
    if (r < 0.2)
        return CURSOR_SIZEWE;
    // The borders themselves belong to the diagonal, so that no slope falls to the vertical
    // cursor by accident.
    if (r <= 5.0)
        return (dx > 0) == (dy > 0) ? CURSOR_SIZENWSE : CURSOR_SIZENESW;
    return CURSOR_SIZENS;
}

BOOL CCropFrame::HitTest(int x, int y)
{
    m_nHit = HIT_NONE;
    m_nCursor = CURSOR_NONE;
    const int t = HandleTolerance();
    // The order settles overlaps on a small frame: the pivot comes first, then corner 1, the
    // middle of edge 1, corner 2 and so on. The pivot can be hit just in rotation mode; otherwise
    // a point near it falls through to the later tests.
    for (int i = 0; i <= 4; ++i) {
        if (Near(x, y, m_pt[i], t)) {
            if (i >= 1) {
                m_nHit = i;
                m_nCursor = DirectionCursor(m_pt[i]);
                return TRUE;
            }
            if (m_bRotate) {
                m_nHit = HIT_PIVOT;
                m_nCursor = CURSOR_SIZEALL;
                return TRUE;
            }
        }
        // Free shape has no edge handles, because DragEdge moves two corners along one axis and so
        // relies on an upright rectangle in its working copy.
        if (!m_bFreeShape && i >= 1) {
            const POINT mid = Mid(m_pt[i], m_pt[i % 4 + 1]);
            if (Near(x, y, mid, t)) {
                m_nHit = HIT_EDGE + i;
                m_nCursor = DirectionCursor(mid);
                return TRUE;
            }
        }
    }
    if (Contains(x, y)) {
        m_nHit = HIT_MOVE;
        m_nCursor = CURSOR_MOVE;
        return TRUE;
    }
    // In rotation mode any point that hits nothing else turns the frame, so HitTest does not
    // answer FALSE there.
    if (m_bRotate) {
        m_nHit = HIT_ROTATE;
        m_nCursor = CURSOR_ROTATE;
        return TRUE;
    }
    return FALSE;
}

BOOL CCropFrame::Contains(int x, int y) const
{
    return Contains(x, y, m_pt);
}

BOOL CCropFrame::Contains(int x, int y, const POINT pts[5])
{
    // Counts the edges that cross the point's row to its left. The crossing is compared in
    // 64-bit cross products, exact for any picture size and any slope: a nearly vertical edge
    // of a big photograph does not overflow, and a nearly horizontal one is not lost.
    int count = 0;
    // The centre at index 0 is skipped, and i % 4 + 1 closes the ring from corner 4 back to corner
    // 1.
    for (int i = 1; i <= 4; ++i) {
        const POINT p = pts[i], q = pts[i % 4 + 1];
        // The row range is half open. A corner shared by two edges running on downwards is
        // therefore counted once, and a horizontal edge, with lo equal to hi, is never counted.
        const int64_t lo = p.y < q.y ? p.y : q.y, hi = p.y < q.y ? q.y : p.y;
        if (!(lo <= y && y < hi))
            continue;
        if (p.x == q.x) {
            if (x > p.x)
                ++count;
            continue;
        }
        // x lies right of the edge's point at row y when
        // (x - px) * (qy - py) > (y - py) * (qx - px), for qy > py (reversed otherwise).
        const int64_t lhs = ((int64_t)x - p.x) * ((int64_t)q.y - p.y);
        // For the edge (0, 0) to (10, 20) and the point (6, 10), lhs is 6 * 20 = 120 and rhs is 10
        // * 10 = 100, so the point lies right of the edge, which crosses that row at x = 5.
        const int64_t rhs = ((int64_t)y - p.y) * ((int64_t)q.x - p.x);
        if (q.y > p.y ? lhs > rhs : lhs < rhs)
            ++count;
    }
    // An odd number of edges to the left means inside.
    return count & 1;
}

// ---- drags ----

void CCropFrame::BeginDrag()
{
    // Moves and rotations are measured from this snapshot, so each Drag call takes the whole
    // distance from the start and not the step since the last call.
    std::memcpy(m_ptDrag, m_pt, sizeof(m_pt));
    m_dDragAngle = m_dAngle;
}

BOOL CCropFrame::Drag(POINT s, POINT c)
{
    switch (m_nHit) {
    case HIT_PIVOT: {
        const POINT p = ClampToImage(c);
        // Both copies get the same pivot and the base is recomputed round it, so the shown corners
        // do not move.
        m_pt[0] = m_ptBase[0] = p;
        UnrotateBaseFromShown();
        break;
    }
    case 1:
    case 2:
    case 3:
    case 4:
        DragCorner(m_nHit, c);
        break;
    case HIT_MOVE: {
        int dx = c.x - s.x, dy = c.y - s.y;
        // The shift is cut so that the frame stops at the picture's border with its size
        // unchanged: with the left side at 30, a dx of -50 becomes -30. In rotation mode the frame
        // may leave the picture.
        if (!m_bRotate) {
            if (m_ptDrag[1].x + dx < 0)
                dx = -m_ptDrag[1].x;
            if (m_ptDrag[2].x + dx > m_szImage.cx)
                dx = m_szImage.cx - m_ptDrag[2].x;
            if (m_ptDrag[1].y + dy < 0)
                dy = -m_ptDrag[1].y;
            if (m_ptDrag[4].y + dy > m_szImage.cy)
                dy = m_szImage.cy - m_ptDrag[4].y;
        }
        for (int i = 0; i <= 4; ++i)
            m_pt[i] = POINT{m_ptDrag[i].x + dx, m_ptDrag[i].y + dy};
        m_ptBase[0] = m_pt[0];
        UnrotateBaseFromShown();
        break;
    }
    case HIT_ROTATE: {
        const POINT o = m_pt[0];
        // A pointer on the centre has no direction, and an unmoved pointer changes nothing.
        if ((s.x == o.x && s.y == o.y) || (c.x == o.x && c.y == o.y) || (s.x == c.x && s.y == c.y))
            break;
        // The angle turned since the press is added to the angle at the press: from 0.5 to 1.2
        // with a start of 0.3 gives 1.0. Passing the x axis shifts the difference by a full turn,
        // which sine and cosine do not notice.
        m_dAngle = AngleOf((double)c.x - o.x, (double)c.y - o.y) - AngleOf((double)s.x - o.x, (double)s.y - o.y) +
                   m_dDragAngle;
        RotateShownFromBase();
        break;
    }
    case HIT_EDGE + 1:
    case HIT_EDGE + 2:
    case HIT_EDGE + 3:
    case HIT_EDGE + 4:
        DragEdge(m_nHit, c);
        break;
    default:
        return FALSE;
    }
    BuildMaps();
    return TRUE;
}

// Corner and edge drags work on the unrotated frame in rotation mode, with the pointer turned
// back about the centre; otherwise on the frame as shown, with the pointer kept on the picture.
POINT CCropFrame::WorkCopy(POINT p, POINT q[5]) const
{
    // The returned point and q are in the same coordinates. The centre at q[0] comes along, but
    // the callers write back just corners 1 to 4, so the centre stays fixed during the drag and is
    // moved by EndDrag.
    if (m_bRotate) {
        std::memcpy(q, m_ptBase, 5 * sizeof(POINT));
        return Rotate(p, m_pt[0], -m_dAngle);
    }
    std::memcpy(q, m_pt, 5 * sizeof(POINT));
    return ClampToImage(p);
}

void CCropFrame::DragCorner(int h, POINT p)
{
    POINT q[5];
    p = WorkCopy(p, q);
    auto mn = [](LONG a, LONG b) { return a < b ? a : b; };
    auto mx = [](LONG a, LONG b) { return a > b ? a : b; };
    if (m_bFreeShape) {
        // Each corner stays at least 4 pixels on its own side of the two corners across from it,
        // on both axes. With corners 2 and 3 at x = 200 and 180, corner 1 can go no further right
        // than 176.
        switch (h) {
        case 1:
            p.x = mn(p.x, mn(q[2].x, q[3].x) - 4);
            p.y = mn(p.y, mn(q[3].y, q[4].y) - 4);
            break;
        case 2:
            p.x = mx(p.x, mx(q[1].x, q[4].x) + 4);
            p.y = mn(p.y, mn(q[3].y, q[4].y) - 4);
            break;
        case 3:
            p.x = mx(p.x, mx(q[1].x, q[4].x) + 4);
            p.y = mx(p.y, mx(q[2].y, q[1].y) + 4);
            break;
        default:
            p.x = mn(p.x, mn(q[2].x, q[3].x) - 4);
            p.y = mx(p.y, mx(q[2].y, q[1].y) + 4);
            break;
        }
        const POINT old = q[h];
        q[h] = p;
        // A concave frame cannot be straightened: the corner stays where it was.
        const POINT d13 = Mid(q[1], q[3]), d24 = Mid(q[2], q[4]);
        // In a convex frame both diagonals run inside, so both midpoints do too; in a concave one
        // a diagonal passes outside and its midpoint fails.
        if (!Contains(d13.x, d13.y, q) || !Contains(d24.x, d24.y, q))
            q[h] = old;
    } else {
        // With a fixed ratio the pointer's y decides and its x is replaced. For corner 1 with
        // corner 2 at x = 300, corner 4 at y = 200, the pointer at y = 100 and ratio 1.5, x
        // becomes 300 - 150 = 150.
        if (m_bKeepRatio) {
            switch (h) {
            case 1:
                p.x = (LONG)(q[2].x - (q[4].y - p.y) * m_dRatio);
                break;
            case 2:
                p.x = (LONG)((q[3].y - p.y) * m_dRatio + q[1].x);
                break;
            case 3:
                p.x = (LONG)((p.y - q[2].y) * m_dRatio + q[4].x);
                break;
            default:
                p.x = (LONG)(q[3].x - (p.y - q[1].y) * m_dRatio);
                break;
            }
        }
        // The limits leave the rectangle at least one pixel wide and high and stop a corner from
        // crossing its opposite. The two neighbours then take over the shared coordinate, which
        // keeps the frame upright.
        switch (h) {
        case 1:
            p.x = mn(p.x, q[2].x - 1);
            p.y = mn(p.y, q[4].y - 1);
            q[4].x = p.x;
            q[2].y = p.y;
            break;
        case 2:
            p.x = mx(p.x, q[1].x + 1);
            p.y = mn(p.y, q[3].y - 1);
            q[3].x = p.x;
            q[1].y = p.y;
            break;
        case 3:
            p.y = mx(p.y, q[2].y + 1);
            p.x = mx(p.x, q[4].x + 1);
            q[2].x = p.x;
            q[4].y = p.y;
            break;
        default:
            p.x = mn(p.x, q[3].x - 1);
            p.y = mx(p.y, q[1].y + 1);
            q[1].x = p.x;
            q[3].y = p.y;
            break;
        }
        q[h] = p;
    }
    // The edited corners go back to the copy WorkCopy took them from. FitAspect runs just for the
    // unrotated frame, where a width derived from the ratio may have passed the picture's border.
    if (m_bRotate) {
        std::memcpy(m_ptBase + 1, q + 1, 4 * sizeof(POINT));
        RotateShownFromBase();
    } else {
        std::memcpy(m_pt + 1, q + 1, 4 * sizeof(POINT));
        FitAspect();
    }
}

void CCropFrame::DragEdge(int h, POINT p)
{
    POINT q[5];
    p = WorkCopy(p, q);
    int left = q[1].x, top = q[1].y, right = q[3].x, bottom = q[3].y;
    switch (h) {
    case HIT_EDGE + 1:
        top = p.y < bottom - 1 ? p.y : bottom - 1;
        q[1].y = q[2].y = top;
        break;
    case HIT_EDGE + 2:
        right = p.x > left + 1 ? p.x : left + 1;
        q[2].x = q[3].x = right;
        break;
    case HIT_EDGE + 3:
        bottom = p.y > top + 1 ? p.y : top + 1;
        q[3].y = q[4].y = bottom;
        break;
    default:
        left = p.x < right - 1 ? p.x : right - 1;
        q[4].x = q[1].x = left;
        break;
    }
    // The dimension not dragged is adjusted evenly on both sides. Pulling the right edge to a
    // width of 300 at ratio 1.5 wants a height of 200; from 100, u is 50, so top rises and bottom
    // falls by 50. A negative u shrinks it.
    if (m_bKeepRatio && m_dRatio > 0.0) {
        if (h == HIT_EDGE + 2 || h == HIT_EDGE + 4) {
            const int u = ((int)((right - left) / m_dRatio + 0.5) + top - bottom) / 2;
            top -= u;
            bottom += u;
        } else {
            const int u = ((int)((bottom - top) * m_dRatio + 0.5) + left - right) / 2;
            left -= u;
            right += u;
        }
        q[1] = POINT{left, top};
        q[2] = POINT{right, top};
        q[3] = POINT{right, bottom};
        q[4] = POINT{left, bottom};
    }
    if (m_bRotate) {
        std::memcpy(m_ptBase + 1, q + 1, 4 * sizeof(POINT));
        RotateShownFromBase();
    } else {
        std::memcpy(m_pt + 1, q + 1, 4 * sizeof(POINT));
        FitAspect();
    }
}

void CCropFrame::EndDrag()
{
    // A move has already carried the centre along, and a pivot the user placed must survive a
    // rotation, so neither is recentred.
    if (!((m_nHit >= 1 && m_nHit <= 4) || (m_nHit >= HIT_EDGE + 1 && m_nHit <= HIT_EDGE + 4)))
        return;
    const POINT c{(m_pt[1].x + m_pt[2].x + m_pt[3].x + m_pt[4].x) / 4, (m_pt[1].y + m_pt[2].y + m_pt[3].y + m_pt[4].y) / 4};
    // The shown corners stay as they are, so the maps remain valid and just the base is recomputed
    // for the new centre.
    m_pt[0] = m_ptBase[0] = c;
    UnrotateBaseFromShown();
}

void CCropFrame::MoveBy(int dx, int dy)
{
    // The move goes through Drag to share its border limits and the rebuilding of the maps; the
    // handle is put back afterwards. BeginDrag must come first, or the shift starts from an older
    // snapshot.
    const int hit = m_nHit;
    m_nHit = HIT_MOVE;
    Drag(POINT{0, 0}, POINT{dx, dy});
    m_nHit = hit;
}

// ---- the maps ----

void CCropFrame::MapToUnit(int x, int y, double* u, double* v) const
{
    const double X = x, Y = y;
    // The order of the terms must match the rows built in BuildMaps. Points outside the frame are
    // not clamped and may give values outside 0 to 1.
    const double t[6] = {X * X, Y * Y, X * Y, X, Y, 1.0};
    double su = 0.0, sv = 0.0;
    for (int i = 0; i < 6; ++i) {
        su += m_dInvU[i] * t[i];
        sv += m_dInvV[i] * t[i];
    }
    *u = su;
    *v = sv;
}

int CCropFrame::EdgeLength(int i) const
{
    // Index 0 is the top edge, 1 the right, 2 the bottom and 3 the left, which runs from corner 4
    // back to corner 1.
    const POINT p = m_pt[i + 1], q = m_pt[(i + 1) % 4 + 1];
    const double dx = (double)q.x - p.x, dy = (double)q.y - p.y;
    return (int)std::sqrt(dx * dx + dy * dy);
}

void CCropFrame::BuildMaps()
{
    const POINT* c = m_pt;
    const POINT T = Mid(c[1], c[2]), L = Mid(c[1], c[4]);

    // The inverse map: the axis-aligned one as long as the systems give nothing better.
    for (int i = 0; i < 6; ++i)
        m_dInvU[i] = m_dInvV[i] = 0.0;
    // A plain scale and shift: with corners at x = 100 and 300, u is (x - 100) / 200, so x = 150
    // gives 0.25. A side of zero length leaves its coefficients at zero instead of dividing by it.
    if (c[2].x != c[1].x) {
        m_dInvU[3] = 1.0 / ((double)c[2].x - c[1].x);
        m_dInvU[5] = -(double)c[1].x / ((double)c[2].x - c[1].x);
    }
    if (c[4].y != c[1].y) {
        m_dInvV[4] = 1.0 / ((double)c[4].y - c[1].y);
        m_dInvV[5] = -(double)c[1].y / ((double)c[4].y - c[1].y);
    }

    // Six points, each mapped to its place on the unit square. The systems are solved in
    // coordinates moved to corner 1 and scaled to the frame's size, which keeps them well
    // conditioned on big photographs; the coefficients are then expanded back to image
    // coordinates. The solution is the same polynomial either way.
    const POINT pts[6] = {c[1], c[2], c[3], c[4], T, L};
    const double us[6] = {0, 1, 1, 0, 0.5, 0};
    const double vs[6] = {0, 0, 1, 1, 0, 0.5};
    const double ox = c[1].x, oy = c[1].y;
    // Starting at 1 keeps the division below valid even when the points coincide.
    double s = 1.0;
    for (const POINT& p : pts)
        s = std::fmax(s, std::fmax(std::fabs(p.x - ox), std::fabs(p.y - oy)));
    double mu[6][7], mv[6][7];
    for (int r = 0; r < 6; ++r) {
        const double X = (pts[r].x - ox) / s, Y = (pts[r].y - oy) / s;
        const double row[6] = {X * X, Y * Y, X * Y, X, Y, 1.0};
        for (int k = 0; k < 6; ++k)
            mu[r][k] = mv[r][k] = row[k];
        mu[r][6] = us[r];
        mv[r][6] = vs[r];
    }
    auto expand = [&](const double k[6], double out[6]) {
        // k: A X^2 + B Y^2 + C X Y + D X + E Y + F with X = (x - ox) / s, Y = (y - oy) / s.
        const double A = k[0] / (s * s), B = k[1] / (s * s), C = k[2] / (s * s), D = k[3] / s, E = k[4] / s, F = k[5];
        out[0] = A;
        out[1] = B;
        out[2] = C;
        out[3] = -2.0 * A * ox - C * oy + D;
        out[4] = -2.0 * B * oy - C * ox + E;
        out[5] = A * ox * ox + B * oy * oy + C * ox * oy - D * ox - E * oy + F;
    };
    // The two systems share their left side but each needs its own copy, since Solve6 overwrites
    // it. A frame whose points coincide or lie on one line has no solution, and the fallback
    // stays.
    double k[6];
    if (Solve6(mu, k))
        expand(k, m_dInvU);
    if (Solve6(mv, k))
        expand(k, m_dInvV);

    // The forward map in closed form: through the corners at the unit corners, T at (0.5, 0)
    // and L at (0, 0.5).
    auto forward = [](double x1, double x2, double x3, double x4, double tx, double lx, double out[6]) {
        // The polynomial is a u^2 + b v^2 + cc u v + d u + e v + f. For x1 = 100, x2 = 300 and tx
        // = 200, d is 800 - 300 - 300 = 200 and a is 0, a straight run; a and b differ from zero
        // when a midpoint is off the middle.
        const double f = x1;
        const double d = 4.0 * tx - 3.0 * x1 - x2;
        const double a = (x2 - x1) - d;
        const double e = 4.0 * lx - 3.0 * x1 - x4;
        const double b = (x4 - x1) - e;
        const double cc = (x3 - x1) - a - b - d - e;
        out[0] = a;
        out[1] = b;
        out[2] = cc;
        out[3] = d;
        out[4] = e;
        out[5] = f;
    };
    forward(c[1].x, c[2].x, c[3].x, c[4].x, T.x, L.x, m_dFwdX);
    forward(c[1].y, c[2].y, c[3].y, c[4].y, T.y, L.y, m_dFwdY);
}

BOOL CCropFrame::GetStatusValues(int v[6]) const
{
    const POINT* p = m_pt;
    // The test is exact, so a corner one pixel off already counts as no rectangle.
    if (!(p[1].x == p[4].x && p[2].x == p[3].x && p[1].y == p[2].y && p[3].y == p[4].y))
        return FALSE;
    v[0] = std::abs((int)(p[1].x - p[3].x));
    v[1] = std::abs((int)(p[3].y - p[1].y));
    v[2] = p[1].x < p[3].x ? p[1].x : p[3].x;
    v[3] = p[1].x < p[3].x ? p[3].x : p[1].x;
    v[4] = p[1].y < p[3].y ? p[1].y : p[3].y;
    v[5] = p[1].y < p[3].y ? p[3].y : p[1].y;
    return TRUE;
}

RECT CCropFrame::GetBounds() const
{
    RECT r = {m_pt[1].x, m_pt[1].y, m_pt[1].x, m_pt[1].y};
    for (int i = 2; i <= 4; ++i) {
        if (m_pt[i].x < r.left)
            r.left = m_pt[i].x;
        if (m_pt[i].x > r.right)
            r.right = m_pt[i].x;
        if (m_pt[i].y < r.top)
            r.top = m_pt[i].y;
        if (m_pt[i].y > r.bottom)
            r.bottom = m_pt[i].y;
    }
    return r;
}
