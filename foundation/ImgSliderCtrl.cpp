/*
 * Paints a trackbar in the skin's look and lets the user type a value by clicking the number drawn
 * on it. Range and position stay in the native control; Draw turns them into pixels and records
 * the thumb and number rectangles that the cursor and click handlers test, so hit testing follows
 * the last paint. Mouse and key handlers let the native control act first, then repaint. A typed
 * number is set as the position and reported to the parent like a finished drag.
 */
#include "foundation/ImgSliderCtrl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/AppContext.h"

// While this is null, a click on the number opens no prompt and changes nothing.
RunInputBoxProc g_pfnRunInputBox = nullptr;

namespace {

const int kThumbIcon = 286;
const int kHandCursor = 135;
const int kMaxAnswerChars = 16;

// The typed answer as a number: digits and "-" only, and at least one digit to read. An
// empty answer (or a lone "-") is no number at all rather than 0.
bool ParseAnswer(const char* psz, int* pValue)
{
    // Also rejects the spaces and "+" that strtol would accept. On failure *pValue is left
    // untouched.
    for (const char* p = psz; *p; ++p)
        if (!(*p >= '0' && *p <= '9') && *p != '-')
            return false;
    char* end = nullptr;
    const long v = strtol(psz, &end, 10);  // 32 bits here: too many digits give its limit
    // No digit was read: this catches "", "-" and "--5", which pass the character check.
    if (end == psz)
        return false;
    *pValue = (int)v;
    return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CImgSliderCtrl, CSliderCtrl)

BEGIN_MESSAGE_MAP(CImgSliderCtrl, CSliderCtrl)
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KEYUP()
ON_WM_SETCURSOR()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CImgSliderCtrl::CImgSliderCtrl()
    : m_rcThumb(0, 0, 0, 0), m_rcValue(0, 0, 0, 0), m_bIntegerMode(1), m_bShowValue(1), m_hThumbIcon(nullptr)
{
    m_Font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                      DRAFT_QUALITY, VARIABLE_PITCH, "Arial");
}

CImgSliderCtrl::~CImgSliderCtrl()
{
    // The icon was loaded without LR_SHARED, so it belongs to this object and must be destroyed
    // here.
    if (m_hThumbIcon)
        ::DestroyIcon(m_hThumbIcon);
}

void CImgSliderCtrl::SetPosRedraw(int nPos)
{
    // A sent message does not pass through PreTranslateMessage, so calling this from there cannot
    // loop.
    SendMessage(TBM_SETPOS, TRUE, nPos);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

double CImgSliderCtrl::GetDisplayValue()
{
    const int nPos = (int)SendMessage(TBM_GETPOS);
    const int nMin = (int)SendMessage(TBM_GETRANGEMIN);
    const int nMax = (int)SendMessage(TBM_GETRANGEMAX);
    // Only a range starting at 0 is scaled; with another minimum the position itself is the value.
    if (nMin != 0)
        return (double)nPos;
    // A range of 0 to 0 has only the value 0 (the scale would divide by zero).
    if (nMax == 0)
        return 0.0;
    // A square curve gives finer steps at the low end: in a range of 0 to 100, position 10 shows
    // 1.0, 50 shows 25.0 and 100 shows 100.0.
    const double f = (double)nPos / nMax;
    return nMax * (f * f);
}

void CImgSliderCtrl::Draw(CDC* pDC, BOOL bEnabled, int nPos)
{
    CRect r;
    GetClientRect(&r);
    // The channel is inset 12 pixels at both ends, leaving room for the thumb, which reaches 8
    // pixels to either side of its position.
    r.left += 12;
    r.right -= 12;
    const int m = r.top + (r.bottom - r.top) / 2 + 1;
    const int e = m + 3;

    const int nMin = (int)SendMessage(TBM_GETRANGEMIN);
    const int nMax = (int)SendMessage(TBM_GETRANGEMAX);
    int px = r.left;
    // Multiplied in 64 bits so that a large range cannot overflow. With a channel from 12 to 212
    // and a range of 0 to 100, position 25 gives 12 + 25 * 200 / 100 = 62. An empty range leaves
    // the thumb at the left end.
    if (nMax != nMin)
        px = r.left + (int)((long long)(nPos - nMin) * (r.right - r.left) / (nMax - nMin));

    CSkin& skin = g_AppContext.m_Skin;
    if (!bEnabled && skin.m_PatternBrush.m_hObject)
        pDC->FillRect(&r, &skin.m_PatternBrush);

    // LineTo leaves out its end point, so the four lines never touch the corner pixels and the
    // channel looks rounded.
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(r.left + 1, e);
    pDC->LineTo(r.right, e);
    pDC->MoveTo(r.left + 1, m);
    pDC->LineTo(r.right, m);
    pDC->MoveTo(r.left, m + 1);
    pDC->LineTo(r.left, e);
    pDC->MoveTo(r.right, m + 1);
    pDC->LineTo(r.right, e);
    pDC->SelectObject(pOldPen);

    skin.GradientFill(pDC, CRect(r.left + 1, m + 1, r.right, e), CPoint(r.left + 1, m + 1), CPoint(r.left + 1, e),
                      0xC0C0C0, 0xFFFFFF);
    // The filled part runs from the channel's inside edge to the thumb; at the range's start it
    // is empty (a reversed rectangle would paint over the channel's left edge).
    if (px > r.left + 1)
        skin.GradientFill(pDC, CRect(r.left + 1, m + 1, px, e), CPoint(r.left + 1, m + 1), CPoint(px, m + 1),
                          0xDCDCDC, 0xFFFFFF);

    if (bEnabled) {
        // Loaded at the first paint, when the program's resources are known, and kept: a drag
        // repaints at every mouse move. At the icon's own size: the system's icon size would
        // blow the 16-pixel thumb up.
        if (!m_hThumbIcon)
            m_hThumbIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kThumbIcon), IMAGE_ICON, 0,
                                               0, LR_DEFAULTCOLOR);
        if (m_hThumbIcon)
            ::DrawIconEx(pDC->m_hDC, px - 8, m - 6, m_hThumbIcon, 0, 0, 0, nullptr, DI_NORMAL);
        // The grab area is 12 pixels wide, narrower than the 16-pixel icon.
        m_rcThumb.SetRect(px - 6, m - 9, px + 6, e);
    } else {
        // An empty rectangle turns off both the hand cursor and the snap to the thumb's centre
        // while disabled.
        m_rcThumb.SetRectEmpty();
    }

    if (m_bShowValue) {
        char text[64];
        if (m_bIntegerMode) {
            snprintf(text, sizeof(text), "%d", nPos);
            // Blue in COLORREF order; this is the mode in which the number can be clicked.
            pDC->SetTextColor(0xFF0000);
        } else {
            snprintf(text, sizeof(text), "%.1f", GetDisplayValue());
            pDC->SetTextColor(0);
        }
        const int nLen = (int)strlen(text);
        CFont* pOldFont = pDC->SelectObject(&m_Font);
        pDC->SetBkMode(TRANSPARENT);
        SIZE size = {0, 0};
        ::GetTextExtentPoint32A(pDC->m_hDC, text, nLen, &size);
        // The number goes to the end away from the thumb: with a channel from 12 to 212, a thumb
        // at 150 puts it at 12 and a thumb at 62 puts it at 192.
        const int x = (r.left + r.right) / 2 < px ? r.left : r.right - 20;
        pDC->TextOut(x, r.top - 2, text, nLen);
        m_rcValue.SetRect(x, r.top - 2, x + size.cx, r.top + size.cy - 7);
        pDC->SelectObject(pOldFont);
    }
}

BOOL CImgSliderCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd == m_hWnd) {
        // Only queued messages come here: a posted TBM_SETPOS is carried out and consumed, while a
        // sent one is repainted by WindowProc.
        if (pMsg->message == TBM_SETPOS) {
            SetPosRedraw((int)pMsg->lParam);
            return TRUE;
        }
        if (pMsg->message == WM_LBUTTONDOWN) {
            // grab the thumb at its centre, so that a click on it does not make it jump
            const int x = (int)(short)LOWORD(pMsg->lParam);
            // The message is altered before the native control sees it. With the thumb area from
            // 56 to 68, a press at 60 is passed on as 63; y is kept.
            if (m_rcThumb.left < x && x < m_rcThumb.right)
                pMsg->lParam = MAKELPARAM((m_rcThumb.left + m_rcThumb.right) / 2 + 1, HIWORD(pMsg->lParam));
        }
    }
    return CSliderCtrl::PreTranslateMessage(pMsg);
}

LRESULT CImgSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The native control must store the new position before the repaint reads it.
    LRESULT r = CSliderCtrl::WindowProc(message, wParam, lParam);
    if (message == TBM_SETPOS)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    return r;
}

void CImgSliderCtrl::DoDataExchange(CDataExchange*)
{
    // No value is exchanged with a variable; the control is only marked for repainting.
    Invalidate();
}

void CImgSliderCtrl::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc, IsWindowEnabled(), GetPos());
}

void CImgSliderCtrl::DefaultAndRedraw()
{
    // Hands the current message on with its original parameters; the repaint has to follow, or it
    // would show the old position.
    Default();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void CImgSliderCtrl::OnLButtonUp(UINT, CPoint)
{
    DefaultAndRedraw();
}

void CImgSliderCtrl::OnMouseMove(UINT, CPoint)
{
    DefaultAndRedraw();
}

void CImgSliderCtrl::OnKeyUp(UINT, UINT, UINT)
{
    DefaultAndRedraw();
}

BOOL CImgSliderCtrl::OnSetCursor(CWnd* pWnd, UINT, UINT)
{
    if (pWnd && pWnd->m_hWnd == m_hWnd) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // The thumb shows the hand in both modes, the number only in integer mode, matching what
        // OnLButtonDown accepts.
        if (m_rcThumb.PtInRect(pt) || (m_bIntegerMode && m_rcValue.PtInRect(pt))) {
            ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kHandCursor)));
            return TRUE;
        }
    }
    return (BOOL)Default();
}

void CImgSliderCtrl::OnCustomDraw(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

int CImgSliderCtrl::OnCreate(LPCREATESTRUCT)
{
    return (int)Default();
}

BOOL CImgSliderCtrl::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &g_AppContext.m_Skin.m_PatternBrush);
    return TRUE;
}

void CImgSliderCtrl::OnLButtonDown(UINT, CPoint point)
{
    // Presses elsewhere drive the native control. One on the number is kept from it, or the
    // trackbar would also move towards the click.
    if (!m_rcValue.PtInRect(point) || !m_bIntegerMode) {
        Default();
        return;
    }
    const int nMin = GetRangeMin();
    const int nMax = GetRangeMax();
    const int nPos = GetPos();
    char prompt[128];
    CString fmt = g_AppContext.GetText("inputnum");
    // The looked-up text serves as a format and must take two integers, the minimum and then the
    // maximum.
    snprintf(prompt, sizeof(prompt), fmt, nMin, nMax);
    char answer[kMaxAnswerChars + 1];
    snprintf(answer, sizeof(answer), "%d", nPos);
    // The buffer carries the current position in and the typed text out; a cancelled prompt
    // changes nothing.
    if (!g_pfnRunInputBox || !g_pfnRunInputBox(answer, kMaxAnswerChars, prompt, prompt, TRUE, TRUE))
        return;
    answer[kMaxAnswerChars] = 0;
    int nValue = 0;
    // Unreadable or unchanged input ends here, so the parent is not notified.
    if (!ParseAnswer(answer, &nValue) || nValue == nPos)
        return;
    // The trackbar limits the number to its range: 500 in a range of 0 to 100 becomes 100. Set
    // before notifying, so that a parent reading the position gets the new one.
    SetPosRedraw(nValue);
    NMHDR hdr;
    hdr.hwndFrom = m_hWnd;
    hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    // The code a trackbar sends when a drag ends, so the parent can treat a typed value the same
    // way.
    hdr.code = (UINT)NM_RELEASEDCAPTURE;
    CWnd* pParent = GetParent();
    if (pParent)
        pParent->SendMessage(WM_NOTIFY, (WPARAM)hdr.idFrom, (LPARAM)&hdr);
}
