/*
 * Shows a thumbnail of the picture with a frame around the part visible on the canvas and a zoom
 * slider below, and turns clicks and drags on them into a new origin or zoom of the view. Show
 * prepares the thumbnail and takes the mouse capture, so that clicks elsewhere arrive here too.
 * OnPaint stores the frame in m_rcFrame and HitTest reads it, so hits follow what was last
 * painted. A frame drag begins in OnLButtonDown, shifts the view's origin in OnMouseMove, and has
 * the canvas redrawn in OnLButtonUp.
 */
#include "canvas/NavigatorWnd.h"

#include "canvas/ImageView.h"
#include "foundation/TopDownDib.h"

#include <algorithm>

namespace {

const int kThumbMax = 90;  // the thumbnail's longer side
const int kSquare = 100;   // the square that holds it

// Right and bottom edges lie outside, as usual for a RECT, so an empty rectangle contains no
// point.
bool InRect(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

BEGIN_MESSAGE_MAP(CNavigatorWnd, CWnd)
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CNavigatorWnd::CNavigatorWnd() : m_pView(nullptr), m_bDragging(FALSE)
{
    m_rcFrame = RECT{0, 0, 0, 0};
    m_ptDragOrigin = POINT{0, 0};
    m_ptDragStart = POINT{0, 0};
    // A place outside the client area, so that the first move over the window is not dismissed as
    // a repeat.
    m_ptLastMove = POINT{-1, -1};
}

CNavigatorWnd::~CNavigatorWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// The track runs from 20 to 80 with zoom 1 at 50, and each half has its own linear scale: 20 gives
// 0.1, 35 gives 0.55, 56 gives 2 and 80 gives 6. The position is not limited here, so callers must
// keep it on the track.
double CNavigatorWnd::SliderToZoom(int x)
{
    if (x == 50)
        return 1.0;
    if (x < 50)
        return 0.1 + (x - 20) * 0.03;
    return 1 + (x - 50) * 0.16666666666666666;
}

int CNavigatorWnd::ZoomToSlider(double zoom)
{
    if (zoom < 0.1)
        zoom = 0.1;
    if (zoom > 6)
        return 80;
    if (zoom == 1)
        return 50;
    if (zoom > 1)
        return 50 + (int)((zoom - 1) * 6);
    return 20 + (int)((zoom - 0.1) * 33.333333333333336);
}

void CNavigatorWnd::SetView(CImageView* pView)
{
    m_pView = pView;
}

void CNavigatorWnd::Show(BOOL bShow)
{
    if (!m_hWnd)
        return;
    if (bShow) {
        // Made before the window appears, so that its first paint already has the current picture.
        UpdateThumbnail();
        ShowWindow(SW_SHOW);
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetCapture();
    } else {
        m_bDragging = FALSE;
        // Hidden before the capture is released: the release sends WM_CAPTURECHANGED, and
        // OnCaptureChanged ignores it only for a window that is no longer visible.
        ShowWindow(SW_HIDE);
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

void CNavigatorWnd::UpdateThumbnail()
{
    // Without a view, a source or a positive size, the previous thumbnail stays.
    IViewSource* source = m_pView ? m_pView->GetSource() : nullptr;
    if (!source)
        return;
    const SIZE size = source->GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // A very long picture would give a thumbnail side of 0, and every mapping through the
    // thumbnail would then divide by it: the short side keeps at least one pixel.
    long long tw, th;
    // The longer side becomes 90 and the other follows: 1000 x 500 gives 90 x 45. For 10000 x 50
    // the height works out as 0 and is raised to 1 below.
    if (size.cy < size.cx) {
        tw = kThumbMax;
        th = (long long)size.cy * kThumbMax / size.cx;
    } else {
        tw = (long long)size.cx * kThumbMax / size.cy;
        th = kThumbMax;
    }
    source->DrawScaled(&m_Thumbnail, (int)std::max(tw, 1LL), (int)std::max(th, 1LL));
}

RECT CNavigatorWnd::GetThumbnailRect() const
{
    const int tw = (int)m_Thumbnail.m_nWidth, th = (int)m_Thumbnail.m_nHeight;
    RECT r;
    // The rectangle includes a border of one pixel. A 90 x 45 thumbnail gives left 4, top 26,
    // right 96, bottom 73, with the picture itself starting at (5, 27).
    r.left = (kSquare - tw) / 2 - 1;
    r.top = (kSquare - th) / 2 - 1;
    r.right = r.left + tw + 2;
    r.bottom = r.top + th + 2;
    return r;
}

RECT CNavigatorWnd::ComputeFrameRect()
{
    RECT r = {0, 0, 0, 0};
    IViewSource* source = m_pView ? m_pView->GetSource() : nullptr;
    const int tw = (int)m_Thumbnail.m_nWidth, th = (int)m_Thumbnail.m_nHeight;
    if (!source || !m_Thumbnail.m_pData || tw <= 0 || th <= 0)
        return r;
    const SIZE size = source->GetSize();
    // Image pixels per thumbnail pixel. For a picture 900 wide on a 90 wide thumbnail this is 10;
    // with origin 200 and a view 400 wide at zoom 2, the frame runs from 20 to 40, and centring
    // shifts it to 25 to 45.
    const double sx = (double)size.cx / tw, sy = (double)size.cy / th;
    const POINT o = m_pView->GetOrigin();
    const double zoom = m_pView->GetZoom();
    const SIZE view = m_pView->GetViewSize();
    r.left = (int)(o.x / sx);
    r.right = (int)((view.cx / zoom + o.x) / sx);
    r.top = (int)(o.y / sy);
    r.bottom = (int)((view.cy / zoom + o.y) / sy);
    // Limited while still in thumbnail coordinates, before the shift; a view reaching past the
    // picture would otherwise push the frame off it.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, tw);
    r.bottom = std::min<LONG>(r.bottom, th);
    const int dx = (kSquare - tw) / 2, dy = (kSquare - th) / 2;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// Gives 1 for the thumbnail outside the frame, 2 inside the frame, 3 and 5 for the strips left and
// right of the slider, 4 for the track and 0 for the rest of the square. Below the square only x
// counts, so a click need not hit the handle or a mark.
int CNavigatorWnd::HitTest(int x, int y)
{
    if (InRect(GetThumbnailRect(), x, y))
        return InRect(m_rcFrame, x, y) ? 2 : 1;
    if (y <= kSquare)
        return 0;
    if (x < 20)
        return 3;
    if (x > 80)
        return 5;
    return 4;
}

void CNavigatorWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, 0xFAFAFA);
    CBrush black, white;
    black.CreateSolidBrush(0);
    white.CreateSolidBrush(0xFFFFFF);
    dc.FrameRect(&client, &black);

    const RECT thumb = GetThumbnailRect();
    if (m_Thumbnail.m_pData) {
        dc.FrameRect(&thumb, &black);
        // Taking off the border leaves the thumbnail's own size, so it is drawn without scaling.
        DrawTopDownDib(dc.m_hDC, thumb.left + 1, thumb.top + 1, thumb.right - thumb.left - 2,
                       thumb.bottom - thumb.top - 2, m_Thumbnail.m_pData, (int)m_Thumbnail.m_nWidth,
                       (int)m_Thumbnail.m_nHeight, COLORONCOLOR);
        m_rcFrame = ComputeFrameRect();
        dc.FrameRect(&m_rcFrame, &white);
        // A black line inside the white one keeps the frame visible on dark and light pictures; a
        // frame too small to hold it has only the white one.
        RECT inner = {m_rcFrame.left + 1, m_rcFrame.top + 1, m_rcFrame.right - 1, m_rcFrame.bottom - 1};
        if (inner.right > inner.left && inner.bottom > inner.top)
            dc.FrameRect(&inner, &black);
    }

    // The zoom slider: a track, the handle at the zoom's place, and a small and a large mark
    // for zooming out and in.
    dc.FillSolidRect(20, 109, 60, 2, 0x808080);
    // The handle is five pixels wide and centred on this position; without a view it rests at 50,
    // the place of zoom 1.
    const int pos = m_pView ? ZoomToSlider(m_pView->GetZoom()) : 50;
    RECT handle = {pos - 2, 105, pos + 3, 115};
    dc.FillSolidRect(&handle, 0xE0E0E0);
    dc.FrameRect(&handle, &black);
    dc.FillSolidRect(9, 107, 4, 4, 0x808080);
    dc.FillSolidRect(7, 109, 4, 4, 0);
    dc.FillSolidRect(87, 104, 8, 8, 0x808080);
    dc.FillSolidRect(84, 107, 8, 8, 0);
}

BOOL CNavigatorWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // The cursor chosen on the last move stays.
    return TRUE;
}

void CNavigatorWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!m_pView)
        return;
    RECT client;
    GetClientRect(&client);
    if (!InRect(client, point.x, point.y)) {
        // The navigator holds the capture while shown: a click anywhere else closes it.
        Show(FALSE);
        m_pView->OnNavigatorHidden();
        return;
    }
    IViewSource* source = m_pView->GetSource();
    if (!source)
        return;
    const SIZE size = source->GetSize();
    switch (HitTest(point.x, point.y)) {
    case 1: {
        // Its border is taken off next, so that clicks are measured from the picture's first
        // pixel.
        RECT r = GetThumbnailRect();
        ::InflateRect(&r, -1, -1);
        const int rw = r.right - r.left, rh = r.bottom - r.top;
        if (rw <= 0 || rh <= 0)
            return;
        // Scales the click to the image: 30 pixels into a 90 wide thumbnail of a 900 wide picture
        // is 300. The product is 64-bit, so large pictures do not overflow it.
        const int ix = (int)((long long)(point.x - r.left) * size.cx / rw);
        const int iy = (int)((long long)(point.y - r.top) * size.cy / rh);
        const RECT image = m_pView->GetImageRect();
        const double zoom = m_pView->GetZoom();
        // Puts the clicked point in the middle by taking off half the shown extent in image
        // pixels: with a rectangle 400 wide at zoom 2 that is 100, so 300 becomes 200.
        const int ox = ix + (int)(-((image.right - image.left) / 2) / zoom);
        const int oy = iy + (int)(-((image.bottom - image.top) / 2) / zoom);
        ShowWindow(SW_HIDE);
        m_pView->SetOrigin(ox, oy, TRUE);
        ShowAgain();
        break;
    }
    case 2:
        m_bDragging = TRUE;
        // Start point and origin are both kept, so each move is worked out from the start and
        // rounding does not build up.
        m_ptDragStart = point;
        m_ptDragOrigin = m_pView->GetOrigin();
        break;
    case 3:
    case 4:
    case 5: {
        const int hit = HitTest(point.x, point.y);
        int pos;
        // The side strips step four slider positions from the current zoom: from zoom 1 down to
        // 46, which is 0.88, or up to 54, about 1.67. Positions are held to 20 to 79, so the
        // slider reaches about 5.83 at most.
        if (hit == 3)
            pos = std::max(ZoomToSlider(m_pView->GetZoom()) - 4, 20);
        else if (hit == 5)
            pos = std::min(ZoomToSlider(m_pView->GetZoom()) + 4, 79);
        else
            pos = std::min(std::max((int)point.x, 20), 79);
        ShowWindow(SW_HIDE);
        m_pView->SetZoom(SliderToZoom(pos), TRUE);
        ShowAgain();
        break;
    }
    default:
        break;
    }
}

void CNavigatorWnd::OnMouseMove(UINT, CPoint point)
{
    // Windows can send a move message although the pointer stayed where it was; such repeats need
    // no work.
    if (point.x == m_ptLastMove.x && point.y == m_ptLastMove.y)
        return;
    m_ptLastMove = point;
    if (m_bDragging && m_pView) {
        ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_SIZEALL));
        IViewSource* source = m_pView->GetSource();
        const int tw = (int)m_Thumbnail.m_nWidth, th = (int)m_Thumbnail.m_nHeight;
        if (!source || tw <= 0 || th <= 0)
            return;
        const SIZE size = source->GetSize();
        // A drag of 10 pixels on a 90 wide thumbnail of a 900 wide picture shifts the origin by
        // 100.
        const int ox = m_ptDragOrigin.x + (int)((long long)(point.x - m_ptDragStart.x) * size.cx / tw);
        const int oy = m_ptDragOrigin.y + (int)((long long)(point.y - m_ptDragStart.y) * size.cy / th);
        // The canvas follows when the button is released; the frame follows at once.
        m_pView->SetOrigin(ox, oy, FALSE);
        // Painting at once also recomputes m_rcFrame from the origin just set.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    LPCSTR cursor = IDC_ARROW;
    switch (HitTest(point.x, point.y)) {
    case 1:
        cursor = IDC_CROSS;
        break;
    case 2:
        cursor = IDC_SIZEALL;
        break;
    default:
        break;
    }
    ::SetCursor(::LoadCursorA(nullptr, cursor));
}

void CNavigatorWnd::ShowAgain()
{
    // The new zoom or origin may have left the canvas without scroll bars, and with them
    // without the navigator: then it stays hidden.
    if (m_pView && m_pView->IsNavigatorShown())
        ShowWindow(SW_SHOW);
}

void CNavigatorWnd::OnCaptureChanged(CWnd* pWnd)
{
    // Another window or program took the mouse (a switch to another program, a message box):
    // without the capture a click outside could no longer close the navigator, and a drag
    // would go on without its button. It closes, as after a click outside.
    if (!::IsWindowVisible(m_hWnd) || (pWnd && pWnd->m_hWnd == m_hWnd))
        return;
    // The capture is already gone, so nothing is released here; a drag in progress just ends at
    // the origin it had reached.
    m_bDragging = FALSE;
    ShowWindow(SW_HIDE);
    if (m_pView)
        m_pView->OnNavigatorHidden();
}

void CNavigatorWnd::OnLButtonUp(UINT, CPoint)
{
    if (!m_bDragging)
        return;
    m_bDragging = FALSE;
    // The drag set the origin without a redraw, so one full repaint now brings the canvas to the
    // new place.
    if (m_pView && m_pView->m_hWnd)
        m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
