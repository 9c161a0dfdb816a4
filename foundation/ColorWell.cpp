/*
 * Shows a small palette and turns clicks on it into the application context's foreground colour.
 * Mouse moves keep m_pHover pointing at the swatch under the cursor, and painting, cursor choice
 * and clicks read that pointer rather than test the point again. A pick ends in SetColor, which
 * shifts the recent row and repaints at once. The row is read when the window is created and
 * written back by the destructor.
 */
#include "foundation/ColorWell.h"

#include <cstdio>

#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

// Pixel values keep blue in the low byte, GDI wants red there.
COLORREF ToColorRef(int nPixel)
{
    // The top byte is dropped: pixel value 0xFF8000 (red 255, green 128) becomes COLORREF
    // 0x0080FF.
    return RGB((nPixel >> 16) & 0xFF, (nPixel >> 8) & 0xFF, nPixel & 0xFF);
}

int FromColorRef(COLORREF cr)
{
    return (int)(((DWORD)GetRValue(cr) << 16) | ((DWORD)GetGValue(cr) << 8) | GetBValue(cr));
}

// The alpha byte says nothing about the colour shown.
bool SameColor(int a, int b)
{
    // XOR leaves only differing bits and the mask ignores the top byte, so 0xFF123456 equals
    // 0x123456.
    return ((a ^ b) & 0xFFFFFF) == 0;
}

HCURSOR CursorFor(const CRect* pHover)
{
    return pHover ? ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR))
                  : ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
}

}  // namespace

BEGIN_MESSAGE_MAP(CColorWell, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_CAPTURECHANGED()
ON_WM_CLOSE()
ON_WM_CREATE()
END_MESSAGE_MAP()

CColorWell::CColorWell()
    : m_RecentColors(),
      m_rcCurrent(3, 3, 43, 43),
      m_rcBlack(46, 15, 56, 25),
      m_rcWhite(46, 3, 56, 13),
      m_pHover(nullptr),
      m_bTracking(0),
      m_bLoaded(0)
{
    // Squares of 9 pixels at a pitch of 10: the first spans x 1 to 10, the last 51 to 60, the
    // right edge of the area OnMouseMove tracks.
    for (int i = 0; i < 6; ++i)
        m_rcRecent[i] = CRect(10 * i + 1, 50, 10 * i + 10, 59);
}

CColorWell::~CColorWell()
{
    if (m_bLoaded) {
        char key[32];
        for (int i = 0; i < 6; ++i) {
            snprintf(key, sizeof key, "HisColor%d", i);
            g_AppContext.WriteInt(key, m_RecentColors[i]);
        }
    }
    if (m_hWnd)
        DestroyWindow();
}

int CColorWell::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    char key[32];
    for (int i = 0; i < 6; ++i) {
        snprintf(key, sizeof key, "HisColor%d", i);
        // The index is the age, so the key names and their order must match those the destructor
        // writes.
        m_RecentColors[i] = g_AppContext.GetInt(key, 0);
    }
    m_bLoaded = 1;
    return 0;
}

void CColorWell::SetColor(int c)
{
    // An unchanged colour must not enter the recent row; a difference in the top byte alone counts
    // as unchanged.
    if (SameColor(c, g_AppContext.m_ForeColor))
        return;
    int i = 0;
    while (i < 6 && !SameColor(m_RecentColors[i], c))
        ++i;
    // a colour already in the row moves to the front; otherwise the oldest drops out
    if (i == 6)
        i = 5;
    // Runs from the back so that each entry is copied before it is overwritten. With row A B C D E
    // F and current X, picking C gives X A B D E F; picking a new G gives X A B C D E.
    for (; i > 0; --i)
        m_RecentColors[i] = m_RecentColors[i - 1];
    m_RecentColors[0] = g_AppContext.m_ForeColor;
    g_AppContext.m_ForeColor = c;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorWell::DrawSwatch(CDC* pDC, const CRect* pRect, int nColor)
{
    // Hover is matched by address, so callers must pass the member rectangle itself, not a copy.
    if (pRect == m_pHover)
        pDC->Draw3dRect(pRect, 0xFFFFFF, 0x808080);
    else
        pDC->Draw3dRect(pRect, 0xD2D2D2, 0xD2D2DC);
    CRect rc = *pRect;
    // The current swatch, 40 wide, is inset by 2; the swatches 10 and 9 wide by 1, which leaves
    // more of their colour.
    const int nInset = rc.Width() <= 15 ? 1 : 2;
    rc.DeflateRect(nInset, nInset);
    pDC->FillSolidRect(&rc, ToColorRef(nColor));
}

void CColorWell::OnPaint()
{
    CPaintDC dc(this);
    DrawSwatch(&dc, &m_rcCurrent, g_AppContext.m_ForeColor);
    DrawSwatch(&dc, &m_rcWhite, 0xFFFFFF);
    DrawSwatch(&dc, &m_rcBlack, 0);
    for (int i = 0; i < 6; ++i)
        DrawSwatch(&dc, &m_rcRecent[i], m_RecentColors[i]);
}

void CColorWell::OnMouseMove(UINT nFlags, CPoint point)
{
    // The capture tells us when the mouse leaves the well, so that the hover frame goes too.
    if (m_bTracking) {
        if (!CRect(0, 0, 60, 60).PtInRect(point)) {
            ::ReleaseCapture();
            // With tracking off, the hit test below is skipped and no swatch can become hovered
            // again from this point.
            m_bTracking = 0;
            m_pHover = nullptr;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    } else {
        m_bTracking = 1;
        SetCapture();
    }

    CRect* pOld = m_pHover;
    m_pHover = nullptr;
    if (m_bTracking) {
        if (m_rcCurrent.PtInRect(point))
            m_pHover = &m_rcCurrent;
        else if (m_rcWhite.PtInRect(point))
            m_pHover = &m_rcWhite;
        else if (m_rcBlack.PtInRect(point))
            m_pHover = &m_rcBlack;
        else
            for (int i = 0; i < 6; ++i)
                if (m_rcRecent[i].PtInRect(point)) {
                    m_pHover = &m_rcRecent[i];
                    break;
                }
    }
    // Repaints only when the hovered swatch changes, not at every move.
    if (m_pHover != pOld)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    ::SetCursor(CursorFor(m_pHover));
    CWnd::OnMouseMove(nFlags, point);
}

// Windows sends no WM_SETCURSOR while the mouse is captured, which is why OnMouseMove sets the
// cursor as well. Returning 1 keeps default handling from replacing the hand.
BOOL CColorWell::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_pHover) {
        ::SetCursor(CursorFor(m_pHover));
        return 1;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Acts on the swatch found by the last mouse move; point is only passed on. With nothing hovered,
// no branch matches and the colour stays.
void CColorWell::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pHover == &m_rcCurrent) {
        // No parent: the main window owns the dialog and stays disabled while it is up.
        CColorDialog dlg(ToColorRef(g_AppContext.m_ForeColor), CC_RGBINIT | CC_FULLOPEN, nullptr);
        if (dlg.DoModal() == IDOK)
            SetColor(FromColorRef(dlg.GetColor()));
    } else if (m_pHover == &m_rcWhite) {
        SetColor(0xFFFFFF);
    } else if (m_pHover == &m_rcBlack) {
        SetColor(0);
    } else {
        for (int i = 0; i < 6; ++i)
            if (m_pHover == &m_rcRecent[i]) {
                // The colour is passed by value, so shifting the row inside SetColor cannot change
                // it midway.
                SetColor(m_RecentColors[i]);
                break;
            }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CColorWell::OnCaptureChanged(CWnd* pWnd)
{
    // pWnd is the window gaining the capture, null when it is merely released. Handles are
    // compared because two CWnd objects can stand for one window.
    if (!pWnd || pWnd->m_hWnd != m_hWnd) {
        m_bTracking = 0;
        if (m_pHover) {
            m_pHover = nullptr;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CColorWell::OnClose()
{
    CWnd::OnClose();
}
