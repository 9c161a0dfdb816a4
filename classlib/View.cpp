/*
 * Paints views, scrolls them and builds form views from dialog templates. A paint request goes
 * through OnPrepareDC, which shifts the origin by the scroll position, and then to OnDraw. The
 * scroll position is kept in the window's own scroll bars, so painting, scrolling and resizing all
 * read it from there. SetScrollSizes switches scrolling on; after that each size change recomputes
 * the bars, and bar messages become relative moves that OnScrollBy clamps. A form view feeds its
 * template's size into the same mechanism.
 */
#include "classlib/View.h"

#include "classlib/Controls.h"
#include "classlib/Dialog.h"
#include "classlib/FrameWnd.h"
#include "classlib/MessageMap.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

// ---- CView ----

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, void* pContext)
{
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*)
{
}

void CView::OnInitialUpdate()
{
    Invalidate();
}

void CView::PostNcDestroy()
{
    // The object is gone after this, so code that destroys the window must not touch the view
    // afterwards.
    delete this;
}

void CView::OnPaint()
{
    // The paint DC must exist before OnPrepareDC changes it, and it lasts until OnDraw has
    // returned; its destructor ends the painting.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// Turns the message into a virtual call, so that derived views override OnInitialUpdate without a
// message map entry.
LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

// ---- CScrollView ----

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    // Negative totals become 0, which means no scrolling in that direction.
    m_totalLog = CSize(sizeTotal.cx > 0 ? sizeTotal.cx : 0, sizeTotal.cy > 0 ? sizeTotal.cy : 0);
    m_pageDev = sizePage;
    // The defaults build on each other, so the page must be settled before the line: a total of
    // 2000 gives a page of 200 and a line of 20.
    if (m_pageDev.cx <= 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy <= 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx <= 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy <= 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_lineDev.cx <= 0)
        m_lineDev.cx = 1;
    if (m_lineDev.cy <= 0)
        m_lineDev.cy = 1;
    // Before the window exists the sizes are only stored; OnSize applies them later.
    if (m_hWnd) {
        UpdateBars();
        Invalidate();
    }
}

CPoint CScrollView::GetScrollPosition() const
{
    if (!m_hWnd)
        return CPoint(0, 0);
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Until SetScrollSizes has set a mode, the DC is left as it came.
    if (m_nMapMode) {
        pDC->SetMapMode(MM_TEXT);
        CPoint pos = GetScrollPosition();
        // With a scroll position of 100, a point drawn at y 100 lands on the window's top edge.
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars()
{
    if (!m_hWnd || !m_nMapMode)
        return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    // Without both bars: a bar that appears takes room from the other direction, so decide
    // from the size the client area would have without them.
    int cx = rc.right, cy = rc.bottom;
    DWORD style = GetStyle();
    if (style & WS_VSCROLL)
        cx += ::GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        cy += ::GetSystemMetrics(SM_CYHSCROLL);
    // One bar can force the other. With 200 x 100 free, a 190 x 150 picture and bars 17 wide, the
    // vertical bar leaves only 183, so the horizontal bar is needed as well.
    bool needH = m_totalLog.cx > cx, needV = m_totalLog.cy > cy;
    if (needH && !needV)
        needV = m_totalLog.cy > cy - ::GetSystemMetrics(SM_CYHSCROLL);
    if (needV && !needH)
        needH = m_totalLog.cx > cx - ::GetSystemMetrics(SM_CXVSCROLL);
    if (needV)
        cx -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (needH)
        cy -= ::GetSystemMetrics(SM_CYHSCROLL);

    // Taken before the ranges change, because setting them can move the position.
    CPoint pos = GetScrollPosition();
    int bars[2] = {SB_HORZ, SB_VERT};
    int totals[2] = {m_totalLog.cx, m_totalLog.cy};
    int views[2] = {cx, cy};
    bool needs[2] = {needH, needV};
    for (int i = 0; i < 2; ++i) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        // A bar that is not needed keeps the zeros: its range collapses and its position returns
        // to 0 before it is hidden.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        if (needs[i]) {
            si.nMin = 0;
            // Windows stops a bar at nMax - nPage + 1. A total of 500 with 200 visible gives nMax
            // 499 and a last position of 300, equal to maxPos below.
            si.nMax = totals[i] - 1;
            si.nPage = (UINT)(views[i] > 0 ? views[i] : 0);
            int maxPos = totals[i] - views[i];
            int p = i == 0 ? pos.x : pos.y;
            si.nPos = p > maxPos ? maxPos : p < 0 ? 0 : p;
            si.fMask &= ~(UINT)SIF_DISABLENOSCROLL;
        }
        ::SetScrollInfo(m_hWnd, bars[i], &si, TRUE);
        ::ShowScrollBar(m_hWnd, bars[i], needs[i]);
    }
    // A growing window can pull the position back, for instance from 300 to 250; the pixels
    // already shown must then move down by 50 to match the new origin.
    CPoint now = GetScrollPosition();
    if (now != pos)
        ::ScrollWindow(m_hWnd, pos.x - now.x, pos.y - now.y, nullptr, nullptr);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    if (!m_hWnd)
        return FALSE;
    CPoint pos = GetScrollPosition();
    int target[2] = {pos.x + sizeScroll.cx, pos.y + sizeScroll.cy};
    int bars[2] = {SB_HORZ, SB_VERT};
    int now[2] = {pos.x, pos.y};
    for (int i = 0; i < 2; ++i) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        // A direction without a bar keeps its old position, whatever was asked.
        if (!::GetScrollInfo(m_hWnd, bars[i], &si) || !(GetStyle() & (i == 0 ? WS_HSCROLL : WS_VSCROLL)))
            continue;
        // The inverse of the range set in UpdateBars: 499 - (200 - 1) = 300.
        int maxPos = si.nMax - (int)(si.nPage > 0 ? si.nPage - 1 : 0);
        int t = target[i] > maxPos ? maxPos : target[i];
        if (t < 0)
            t = 0;
        now[i] = t;
    }
    int dx = pos.x - now[0], dy = pos.y - now[1];
    if (dx == 0 && dy == 0)
        return FALSE;
    // With bDoScroll FALSE the call only tells whether a move is possible. Otherwise the positions
    // are set before the pixels move, so that the uncovered strip is painted with the new origin.
    if (bDoScroll) {
        if (dx)
            ::SetScrollPos(m_hWnd, SB_HORZ, now[0], TRUE);
        if (dy)
            ::SetScrollPos(m_hWnd, SB_VERT, now[1], TRUE);
        ::ScrollWindow(m_hWnd, dx, dy, nullptr, nullptr);
    }
    return TRUE;
}

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint pos = GetScrollPosition();
    OnScrollBy(CSize(pt.x - pos.x, pt.y - pos.y), TRUE);
}

void CScrollView::ScrollBarAction(int nBar, UINT nSBCode)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(m_hWnd, nBar, &si))
        return;
    int line = nBar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    int page = nBar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
    int target = si.nPos;
    switch (nSBCode) {
    case SB_TOP: target = 0; break;
    // nMax lies beyond the last reachable position; OnScrollBy cuts it back.
    case SB_BOTTOM: target = si.nMax; break;
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_THUMBTRACK:
    // The position is taken from the bar because the one in the message has only 16 bits.
    case SB_THUMBPOSITION: target = si.nTrackPos; break;
    default: return;
    }
    if (nBar == SB_HORZ)
        OnScrollBy(CSize(target - si.nPos, 0));
    else
        OnScrollBy(CSize(0, target - si.nPos));
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // A non-null pointer means a scroll bar control sent this, not the window's own bar.
    if (pScrollBar)
        Default();
    else
        ScrollBarAction(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar)
        Default();
    else
        ScrollBarAction(SB_VERT, nSBCode);
}

void CScrollView::OnSize(UINT, int, int)
{
    Default();
    UpdateBars();
}

// ---- CFormView ----

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate))
{
}

CFormView::CFormView(LPCSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName)
{
}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void*)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    if (!AfxCreateChildDialog(this, m_lpszTemplateName, pParentWnd->m_hWnd, FALSE))
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, (LONG_PTR)nID);
    // Measured before the window takes the caller's rectangle, as the template's own size is to
    // become the scroll range.
    RECT rcTemplate;
    ::GetWindowRect(m_hWnd, &rcTemplate);
    SetScrollSizes(MM_TEXT, CSize(rcTemplate.right - rcTemplate.left, rcTemplate.bottom - rcTemplate.top));
    // borders and scroll bars the caller asks for, on top of the template's
    DWORD extra = dwStyle & (WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_DISABLED);
    // SWP_FRAMECHANGED makes Windows recalculate the frame; without it new borders or bars would
    // not take effect.
    if (extra)
        ModifyStyle(0, extra, SWP_FRAMECHANGED);
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE)
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    return TRUE;
}

// Nothing to draw: the dialog's child controls paint themselves.
void CFormView::OnDraw(CDC*)
{
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // Goes outwards through nested frames, the nearest first, and stops at the first one that
    // takes the key.
    for (CFrameWnd* pFrame = GetParentFrame(); pFrame; pFrame = pFrame->GetParentFrame())
        if (pFrame->PreTranslateMessage(pMsg))
            return TRUE;
    // IsDialogMessage dispatches what it handles, so after TRUE the message must not be dispatched
    // again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
