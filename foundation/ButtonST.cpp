#include "foundation/ButtonST.h"

#include <cstring>

#include "foundation/AppContext.h"
#include "foundation/Skin.h"
#include "res/resource.h"
#include "foundation/TopDownDib.h"

namespace {

// The hover timer: the tip shows when the mouse is still over the button after it fires.
const UINT_PTR kHoverTimer = 123;
const UINT kHoverDelay = 500;

// Cursors are destroyed by the button, so they are its own copies, never the shared ones.
HCURSOR LoadOwnCursor(int nId)
{
    return (HCURSOR)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nId), IMAGE_CURSOR, 0, 0,
                                 LR_DEFAULTCOLOR);
}

// The cursor may be the one showing (OnSetCursor set it): the arrow takes its place first, so
// that the system is never left showing a destroyed cursor.
void DestroyOwnCursor(HCURSOR hCursor)
{
    if (!hCursor)
        return;
    if (::GetCursor() == hCursor)
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    ::DestroyCursor(hCursor);
}

// Whether the control is its dialog's default button. Only a dialog is asked: DM_GETDEFID is
// a message number that other window classes may use for something else.
bool IsDialogDefault(HWND hCtl)
{
    HWND hParent = ::GetParent(hCtl);
    const ATOM kDialogClass = 0x8002;
    if (!hParent || ::GetClassLongA(hParent, GCW_ATOM) != kDialogClass)
        return false;
    LRESULT r = ::SendMessageA(hParent, DM_GETDEFID, 0, 0);
    return HIWORD(r) == DC_HASDEFID && LOWORD(r) == (WORD)::GetDlgCtrlID(hCtl);
}

void Line(CDC* pDC, int x0, int y0, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The two halves of a thin edge: the top-left one in first, the bottom-right one in second.
void DrawThinEdge(CDC* pDC, const CRect& r, COLORREF first, COLORREF second)
{
    CPen penFirst(PS_SOLID, 1, first);
    CPen penSecond(PS_SOLID, 1, second);
    CPen* pOld = pDC->SelectObject(&penFirst);
    Line(pDC, r.left, r.bottom - 1, r.left, r.top, r.right, r.top);
    pDC->SelectObject(&penSecond);
    Line(pDC, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1, r.top - 1);
    pDC->SelectObject(pOld);
}

int CentreOf(int lo, int hi, int size)
{
    return lo + (hi - size - lo) / 2;
}

}  // namespace

// ---- CButtonMemDC ----

CButtonMemDC::CButtonMemDC(CDC* pDC) : m_pDC(pDC), m_hOldBitmap(nullptr), m_rect(0, 0, 0, 0), m_bMemDC(FALSE)
{
    m_bMemDC = !pDC->IsPrinting();
    if (m_bMemDC) {
        pDC->GetClipBox(&m_rect);
        CreateCompatibleDC(pDC);
        m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
        m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        // A printer gets the drawing directly.
        Attach(pDC->m_hDC);
    }
}

CButtonMemDC::~CButtonMemDC()
{
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
        ::SelectObject(m_hDC, m_hOldBitmap);
    } else {
        Detach();
    }
}

// ---- CButtonST ----

IMPLEMENT_DYNAMIC(CButtonST, CButton)

BEGIN_MESSAGE_MAP(CButtonST, CButton)
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_ERASEBKGND()
ON_WM_CREATE()
END_MESSAGE_MAP()

CButtonST::CButtonST()
    : m_pPainter(nullptr), m_bUseSkin(0), m_nIconAlign(0), m_bShowText(1), m_bDrawFlatBorder(1), m_bFlat(1),
      m_bMouseOn(0), m_bDrawFlatFocus(0), m_hCursor(nullptr), m_hIconActive(nullptr), m_hIconNormal(nullptr),
      m_cyIcon(0), m_cxIcon(0), m_crNormalBk(::GetSysColor(COLOR_BTNFACE)),
      m_crNormalText(::GetSysColor(COLOR_BTNTEXT)), m_crHoverBk(::GetSysColor(COLOR_BTNFACE)),
      m_crHoverText(::GetSysColor(COLOR_BTNTEXT)), m_szTip(), m_bPressed(0)
{
}

CButtonST::~CButtonST()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // A subclassed control outlives this object (the window's destructor only unsubclasses
        // it): it is left an ordinary push button, with no timer or capture of ours.
        KillTimer(kHoverTimer);
        m_bMouseOn = 0;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        SetButtonStyle(IsDialogDefault(m_hWnd) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
    if (m_hIconNormal && m_hIconNormal != m_hIconActive)
        ::DestroyIcon(m_hIconNormal);
    if (m_hIconActive)
        ::DestroyIcon(m_hIconActive);
    m_hIconNormal = m_hIconActive = nullptr;
    DestroyOwnCursor(m_hCursor);
    m_hCursor = nullptr;
}

BOOL CButtonST::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CButton::Create(lpszCaption, dwStyle | BS_OWNERDRAW, rect, pParentWnd, nID);
}

void CButtonST::PreSubclassWindow()
{
    SetButtonStyle((GetStyle() & 0xFF) | BS_OWNERDRAW, TRUE);
    CButton::PreSubclassWindow();
}

void CButtonST::SetIcons(int nIconActive, int nIconNormal, BYTE cx, BYTE cy)
{
    // Icons given earlier are this button's own: freed before they are replaced.
    if (m_hIconNormal && m_hIconNormal != m_hIconActive)
        ::DestroyIcon(m_hIconNormal);
    if (m_hIconActive)
        ::DestroyIcon(m_hIconActive);
    HINSTANCE hInst = AfxGetResourceHandle();
    m_hIconActive =
        (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(nIconActive), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
    if (nIconNormal)
        m_hIconNormal =
            (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(nIconNormal), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
    else
        m_hIconNormal = m_hIconActive;
    m_cxIcon = cx;
    m_cyIcon = cy;
    if (m_hWnd)
        RedrawWindow();
}

BOOL CButtonST::SetCursorId(int nCursorId)
{
    DestroyOwnCursor(m_hCursor);
    m_hCursor = nullptr;
    if (nCursorId == -1)
        return TRUE;
    m_hCursor = LoadOwnCursor(nCursorId);
    return m_hCursor != nullptr;
}

void CButtonST::SetFlat(BOOL bFlat)
{
    m_bFlat = bFlat;
    if (m_hWnd)
        Invalidate();
}

void CButtonST::SetIconAlign(int nAlign)
{
    if (nAlign == 0 || nAlign == 1)
        m_nIconAlign = nAlign;
    if (m_hWnd)
        Invalidate();
}

void CButtonST::SetNormalBkColor(COLORREF crColor, BOOL bRepaint)
{
    m_crNormalBk = crColor;
    if (bRepaint == 1 && m_hWnd)
        Invalidate();
}

void CButtonST::SetHoverBkColor(COLORREF crColor, BOOL bRepaint)
{
    m_crHoverBk = crColor;
    if (bRepaint == 1 && m_hWnd)
        Invalidate();
}

void CButtonST::ResetNormalBkColor(BOOL bRepaint)
{
    SetNormalBkColor(::GetSysColor(COLOR_BTNFACE), bRepaint);
}

void CButtonST::ResetNormalTextColor(BOOL bRepaint)
{
    m_crNormalText = ::GetSysColor(COLOR_BTNTEXT);
    if (bRepaint == 1 && m_hWnd)
        Invalidate();
}

void CButtonST::ResetHoverBkColor(BOOL bRepaint)
{
    SetHoverBkColor(::GetSysColor(COLOR_BTNFACE), bRepaint);
}

void CButtonST::ResetHoverTextColor(BOOL bRepaint)
{
    m_crHoverText = ::GetSysColor(COLOR_BTNTEXT);
    if (bRepaint == 1 && m_hWnd)
        Invalidate();
}

int CButtonST::SetTipText(LPCSTR lpszTip)
{
    size_t n = lpszTip ? strlen(lpszTip) : 0;
    if (n > sizeof(m_szTip) - 1)
        n = sizeof(m_szTip) - 1;
    if (n)
        memcpy(m_szTip, lpszTip, n);
    m_szTip[n] = 0;
    return (int)n + 1;
}

void CButtonST::ShowTip(BOOL bShow)
{
    if (bShow && m_szTip[0]) {
        CRect rc;
        GetWindowRect(&rc);
        g_HelpTip.ShowAt(rc.right - 5, rc.bottom - 5, m_szTip, nullptr);
    } else {
        g_HelpTip.Hide();
    }
}

void CButtonST::DrawSkinBk(CDC* pDC, const RECT& rect)
{
    if (!g_pButtonSkin || !g_pButtonSkin->m_pData)
        return;
    const CLPImage& strip = *g_pButtonSkin;
    const int h = (int)strip.m_nHeight / 3;
    if (h <= 0 || strip.m_nWidth == 0)
        return;
    CRect rc(rect);
    rc.DeflateRect(1, 1);
    int row = 2;
    if (!IsWindowEnabled())
        row = 0;
    else if (m_bMouseOn)
        row = 1;
    // The row as a bitmap of its own, so that no source offset of a top-down bitmap is involved.
    DrawTopDownDib(pDC->m_hDC, rc.left, rc.top, rc.Width(), rc.Height(), strip.GetBuffer(0, row * h),
                   (int)strip.m_nWidth, h, HALFTONE);
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CButtonMemDC memDC(CDC::FromHandle(lpDrawItemStruct->hDC));
    CDC* pDC = &memDC;

    const UINT state = lpDrawItemStruct->itemState;
    const BOOL bIsPressed = (state & (ODS_SELECTED | ODS_CHECKED)) != 0 || m_bPressed;
    const BOOL bIsFocused = (state & ODS_FOCUS) != 0;
    const BOOL bIsDisabled = !IsWindowEnabled();
    const CRect itemRect(lpDrawItemStruct->rcItem);
    CRect r(itemRect);

    if (!m_bFlat && bIsFocused) {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(&r, &black);
        r.DeflateRect(1, 1);
    }

    const BOOL bHot = m_bMouseOn || bIsPressed;
    const COLORREF crBk = bHot ? m_crHoverBk : m_crNormalBk;
    // Without a loaded strip (the program goes on when "btnst.bmp" is missing) the strip's
    // place gets the plain colour: left undrawn, the off-screen bitmap would show black under
    // black text.
    if (m_pPainter)
        m_pPainter->FillTiled(pDC, r);
    else if (m_bUseSkin && g_pButtonSkin && g_pButtonSkin->m_pData)
        DrawSkinBk(pDC, r);
    else
        pDC->FillSolidRect(&r, crBk);
    pDC->SetBkMode(TRANSPARENT);

    if (bIsPressed) {
        if (!m_bFlat) {
            CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            pDC->FrameRect(&r, &shadow);
        } else if (m_bDrawFlatBorder) {
            DrawThinEdge(pDC, r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        }
    } else if (m_bFlat) {
        if (m_bMouseOn) {
            if (m_bDrawFlatBorder)
                DrawThinEdge(pDC, r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        } else if (m_bUseSkin) {
            pDC->Draw3dRect(&r, 0xC8C8C8, 0xC8C8C8);
        }
    } else {
        CPen penHighlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen penLight(PS_SOLID, 1, ::GetSysColor(COLOR_3DLIGHT));
        CPen penDarkShadow(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
        CPen penShadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        CPen* pOld = pDC->SelectObject(&penHighlight);
        Line(pDC, r.left, r.bottom - 1, r.left, r.top, r.right, r.top);
        pDC->SelectObject(&penLight);
        Line(pDC, r.left + 1, r.bottom - 1, r.left + 1, r.top + 1, r.right, r.top + 1);
        pDC->SelectObject(&penDarkShadow);
        Line(pDC, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1, r.top - 1);
        pDC->SelectObject(&penShadow);
        Line(pDC, r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2, r.right - 2, r.top);
        pDC->SelectObject(pOld);
    }

    CString text;
    GetWindowText(text);
    CRect textRect(itemRect);

    if (m_hIconActive || text.IsEmpty())
        DrawTheIcon(pDC, text, &itemRect, &textRect, bIsPressed, bIsDisabled);

    if (!text.IsEmpty()) {
        if (bIsPressed)
            textRect.OffsetRect(1, 1);
        CFont* pOldFont = pDC->SelectObject(GetFont());
        pDC->SetTextColor(bHot ? m_crHoverText : m_crNormalText);
        pDC->SetBkColor(bHot ? m_crHoverBk : m_crNormalBk);
        // Measured as it is drawn: the mnemonic's ampersand takes no room.
        CRect extent(0, 0, 0, 0);
        ::DrawTextA(pDC->m_hDC, text, text.GetLength(), &extent, DT_CALCRECT | DT_SINGLELINE);
        const int x = CentreOf(textRect.left, textRect.right, extent.Width());
        const int y = CentreOf(textRect.top, textRect.bottom, extent.Height());
        ::DrawStateA(pDC->m_hDC, nullptr, nullptr, (LPARAM)(LPCSTR)text, (WPARAM)text.GetLength(), x, y,
                     extent.Width(), extent.Height(), DST_PREFIXTEXT | (bIsDisabled ? DSS_DISABLED : DSS_NORMAL));
        if (pOldFont)
            pDC->SelectObject(pOldFont);
    }

    if (!m_bFlat && bIsFocused) {
        CRect focus(r);
        focus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&focus);
    }
}

void CButtonST::DrawTheIcon(CDC* pDC, LPCSTR lpszText, const RECT* rpItem, CRect* rpText, BOOL bIsPressed,
                            BOOL bIsDisabled)
{
    const bool bHasText = lpszText && *lpszText;
    CRect i(*rpItem);
    if (m_nIconAlign == 0) {
        if (bHasText) {
            i.left += 3;
            rpText->left += m_cxIcon + 3;
        } else {
            i.left = CentreOf(i.left, i.right, m_cxIcon);
        }
        i.top = CentreOf(i.top, i.bottom, m_cyIcon);
    } else {
        i.left = CentreOf(i.left, i.right, m_cxIcon);
        if (bHasText) {
            rpText->top += m_cyIcon;
            i.top += 15;
        } else {
            i.top = CentreOf(i.top, i.bottom, m_cyIcon);
        }
    }
    if (bIsPressed)
        i.OffsetRect(1, 1);
    HICON hIcon = (m_bMouseOn || bIsPressed) ? m_hIconActive : m_hIconNormal;
    if (!hIcon)
        return;
    ::DrawStateA(pDC->m_hDC, nullptr, nullptr, (LPARAM)hIcon, 0, i.left, i.top, m_cxIcon, m_cyIcon,
                 DST_ICON | (bIsDisabled ? DSS_DISABLED : DSS_NORMAL));
}

// ---- hover and tip ----

void CButtonST::OnMouseMove(UINT nFlags, CPoint point)
{
    Default();
    if ((nFlags & MK_LBUTTON) && !m_bMouseOn)
        return;
    if (!m_bFlat)
        return;
    if (::GetCapture() != m_hWnd) {
        if (GetOwner() || GetParent()) {
            m_bMouseOn = 1;
            ShowTip(FALSE);
            SetTimer(kHoverTimer, kHoverDelay);
            SetCapture();
            Invalidate();
        }
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point))
        return;
    if (m_bMouseOn) {
        m_bMouseOn = 0;
        Invalidate();
    }
    ShowTip(FALSE);
    ::ReleaseCapture();
}

void CButtonST::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kHoverTimer) {
        POINT pt;
        CRect rc;
        ::GetCursorPos(&pt);
        GetWindowRect(&rc);
        if (rc.PtInRect(pt))
            ShowTip(TRUE);
        KillTimer(kHoverTimer);
    }
    Default();
}

void CButtonST::OnKillFocus(CWnd*)
{
    Default();
    if (m_bFlat && m_bMouseOn) {
        m_bMouseOn = 0;
        ShowTip(FALSE);
        Invalidate();
    }
}

void CButtonST::OnCaptureChanged(CWnd* pWnd)
{
    // Pressing a hovered button takes the capture again, for the button itself: that capture
    // is kept, or the pressed button would never hear the mouse come up.
    const bool bTakenByUs = pWnd && pWnd->m_hWnd == m_hWnd;
    if (m_bMouseOn && !bTakenByUs) {
        ::ReleaseCapture();
        Invalidate();
    }
    ShowTip(FALSE);
    Default();
}

void CButtonST::OnLButtonDown(UINT, CPoint)
{
    ShowTip(FALSE);
    Default();
}

// The system turns an owner-drawn button's quick second click into a double-click notice and
// leaves the button unpressed, so that click would be lost: Next clicked again as soon as it
// comes back on, where the mouse still rests, did nothing. As with an ordinary push button,
// the second click presses the button like any other.
void CButtonST::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM((WORD)(short)point.x, (WORD)(short)point.y));
}

BOOL CButtonST::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hCursor)
        m_hCursor = LoadOwnCursor(IDC_HAND_CURSOR);
    ::SetCursor(m_hCursor);
    return TRUE;
}

BOOL CButtonST::OnEraseBkgnd(CDC*)
{
    return (BOOL)Default();
}

int CButtonST::OnCreate(LPCREATESTRUCT)
{
    return Default() == -1 ? -1 : 0;
}
