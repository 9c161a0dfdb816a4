#include "panels/TabWizard.h"

#include <climits>
#include <cstring>
#include <ctime>

#include "core/CodePage.h"
#include "foundation/AppContext.h"
#include "foundation/TopDownDib.h"
#include "foundation/Skin.h"
#include "imaging/LeadByte.h"
#include "panels/TabStack.h"
#include "res/resource.h"

namespace {

// A tip given without a lifetime stays this long.
const int kDefaultLifetime = 2000;
// Frames of blinking when a tip arrives: red on the even counts, so three times.
const int kBlinkFrames = 5;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsBreakRun(char c)
{
    return c == ' ' || c == ',';
}

// Bytes of the character at p: a lead byte starts a two-byte character, unless the paragraph
// ends right after it (imaging/LeadByte.h; 0x80 and 0xFF stand alone).
int CharLength(const char* p, const char* end)
{
    return (int)CharBytes(p, end);
}

// The end of the row starting at s: the furthest break position whose start fits.
const char* RowEnd(const char* s, const char* end, int nMaxWidth, const std::function<int(const char*, int)>& width)
{
    const char* best = nullptr;
    for (const char* q = s; q < end;) {
        int n = CharLength(q, end);
        q += n;
        // break positions: after a double-byte character, after the last of a run of spaces
        // and commas, and where the paragraph ends
        bool isBreak = n == 2 || q == end || (IsBreakRun(q[-1]) && !IsBreakRun(*q));
        if (!isBreak)
            continue;
        if (width(s, (int)(q - s)) > nMaxWidth)
            break;
        best = q;
    }
    if (best)
        return best;
    // Nothing up to the first break fits: a word wider than the area. It is cut after the last
    // whole character that fits, at least one so that every row takes something; the spaces
    // and commas that follow the cut stay at the end of this row, as they would after a word.
    const char* cut = s + CharLength(s, end);
    while (cut < end) {
        int n = CharLength(cut, end);
        if (width(s, (int)(cut + n - s)) > nMaxWidth)
            break;
        cut += n;
    }
    while (cut < end && IsBreakRun(*cut))
        ++cut;
    return cut;
}

}  // namespace

std::vector<TipRow> LayoutTipText(const char* lpszText, int nMaxWidth,
                                  const std::function<int(const char*, int)>& width)
{
    std::vector<TipRow> rows;
    if (!lpszText)
        return rows;
    const char* p = lpszText;
    while (*p) {
        const char* paraEnd = p;
        while (*paraEnd && !IsLineEnd(*paraEnd))
            ++paraEnd;
        for (const char* s = p; s < paraEnd;) {
            const char* e = RowEnd(s, paraEnd, nMaxWidth, width);
            rows.push_back(TipRow{(int)(s - lpszText), (int)(e - s)});
            s = e;
        }
        // one empty row after each paragraph, however many line breaks end it
        rows.push_back(TipRow{(int)(paraEnd - lpszText), 0});
        p = paraEnd;
        while (IsLineEnd(*p))
            ++p;
    }
    return rows;
}

BEGIN_MESSAGE_MAP(CTabWizard, CPanelView)
ON_BN_CLICKED(IDC_WIZARD_AUTOPOPUP, OnAutoPopup)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_SIZE()
END_MESSAGE_MAP()

CTabWizard::CTabWizard() : CPanelView(IDD)
{
    memset(m_Slots, 0, sizeof m_Slots);
}

CTabWizard::~CTabWizard()
{
}

int CTabWizard::SystemNow()
{
    // The lifetimes are 32-bit seconds; a clock beyond that range stops at its end rather
    // than wrapping to times long past, which would expire every tip at once.
    time_t now = time(nullptr);
    if (now > (time_t)(INT_MAX - kDefaultLifetime))
        return INT_MAX - kDefaultLifetime;
    return (int)now;
}

void CTabWizard::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 400;
    pPreferred->cx = 160;
    pPreferred->cy = 199;
}

void CTabWizard::ShowTip(int nSlot, LPCSTR lpszText, int nSeconds, BOOL bSelect)
{
    if (nSlot < 0 || nSlot > 2)
        return;
    WizardTipSlot& slot = m_Slots[nSlot];
    // At most 511 bytes, and never half of a double-byte character at the end.
    CopyWholeChars(slot.text, sizeof slot.text, lpszText);
    long long expiry = (long long)m_pfnNow() + (nSeconds == -1 ? kDefaultLifetime : nSeconds);
    slot.expiry = expiry > INT_MAX ? INT_MAX : expiry < INT_MIN ? INT_MIN : (int)expiry;

    if (bSelect || m_nCurrent == -1 || m_bAutoPopup) {
        SelectTip(nSlot);
        m_nBlink = kBlinkFrames;
    } else {
        UpdateTipIcons();
        if (m_hWnd)
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void CTabWizard::SelectTip(int nSlot)
{
    if (nSlot >= 0 && nSlot <= 2 && m_Slots[nSlot].text[0]) {
        m_nCurrent = nSlot;
    } else {
        m_nCurrent = -1;
        for (int i = 0; i < 3 && m_nCurrent < 0; ++i)
            if (m_Slots[i].text[0])
                m_nCurrent = i;
    }
    UpdateTipIcons();
    if (!m_hWnd)
        return;
    // The stack leaves an open pane as it is.
    if (m_bAutoPopup && !IsWindowVisible() && m_pStack)
        m_pStack->ExpandPane(this, TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CTabWizard::UpdateTipIcons()
{
    if (!m_Icons.m_pData || !m_IconView.m_pData)
        return;
    const int height = (int)m_IconView.m_nHeight;
    for (int i = 0; i < 3; ++i) {
        const bool free = m_Slots[i].text[0] == 0;
        const bool grey = !free && i != m_nCurrent;
        // a free slot shows the free-slot icon three places further right
        const int from = ICON_SIZE * i + (free ? 3 * ICON_SIZE : 0);
        for (int y = 0; y < height; ++y) {
            const CPixel* src = m_Icons.GetBuffer(from, y);
            CPixel* dst = m_IconView.GetBuffer(ICON_SIZE * i, y);
            for (int x = 0; x < ICON_SIZE; ++x) {
                CPixel p = src[x];
                if (grey && p.green > p.red && p.green > p.blue)
                    p.red = p.blue = p.green;
                dst[x] = p;
            }
        }
    }
}

void CTabWizard::DrawTipText(CDC* pDC, const CRect& r)
{
    CFont* pOldFont = pDC->SelectObject(GetFont());
    pDC->SetTextColor((COLORREF)g_AppContext.m_Skin.m_FontColor);
    pDC->SetBkMode(TRANSPARENT);

    CString nohelp;
    const char* text;
    if (m_nCurrent >= 0) {
        text = m_Slots[m_nCurrent].text;
    } else {
        nohelp = g_AppContext.GetText("nohelp");
        text = nohelp;
    }
    const int rowHeight = pDC->GetTextExtent("A", 1).cy;
    std::vector<TipRow> rows =
        LayoutTipText(text, r.Width() - 10, [pDC](const char* s, int n) { return pDC->GetTextExtent(s, n).cx; });
    // A row that reaches below the area is drawn only as far as the frame.
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&r);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int offset = 5 + (int)i * rowHeight;
        if (offset > r.Height())
            break;
        if (rows[i].nLength > 0)
            pDC->TextOut(10, r.top + offset, text + rows[i].nStart, rows[i].nLength);
    }
    pDC->RestoreDC(saved);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

int CTabWizard::SelectableIconAt(CPoint point) const
{
    if (point.x < 0 || point.y < 0 || point.y >= (int)m_IconView.m_nHeight)
        return -1;
    int i = point.x / ICON_SIZE;
    if (i >= 3 || !m_Slots[i].text[0] || i == m_nCurrent)
        return -1;
    return i;
}

void CTabWizard::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_WIZARD_AUTOPOPUP, m_bAutoPopup);
}

void CTabWizard::OnAutoPopup()
{
    UpdateData(TRUE);
}

int CTabWizard::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The strip is the skin's six icons; the pane cannot do without them. A picture narrower
    // than six icons is a broken skin, refused like a missing one, since the free-slot icons
    // would have to be read from beyond its right edge.
    m_Icons.Free();
    m_IconView.Free();
    if (!LoadSkinFile("helptittle.png", &m_Icons) || !m_Icons.m_pData ||
        m_Icons.m_nWidth < (UINT)ICON_STRIP_WIDTH || m_Icons.m_nHeight == 0)
        return -1;
    // The strip shows the three slots' icons; the free-slot icons are only their sources.
    if (m_IconView.Create(3 * ICON_SIZE, m_Icons.m_nHeight) != 0 || !m_IconView.m_pData)
        return -1;
    UpdateTipIcons();
    SetTimer(TIMER_ID, TIMER_MS);
    return 0;
}

BOOL CTabWizard::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    g_AppContext.m_Skin.GradientFill(pDC, rc, CPoint(rc.left, rc.top), CPoint(rc.right, rc.bottom), 0xF0FFF0,
                                     0xC8F0C8);
    return TRUE;
}

void CTabWizard::OnLButtonDown(UINT nFlags, CPoint point)
{
    int i = SelectableIconAt(point);
    if (i >= 0)
        SelectTip(i);
    CPanelView::OnLButtonDown(nFlags, point);
}

BOOL CTabWizard::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (SelectableIconAt(point) >= 0) {
        ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR)));
        return TRUE;
    }
    return CPanelView::OnSetCursor(pWnd, nHitTest, message);
}

void CTabWizard::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const int stripHeight = (int)m_IconView.m_nHeight;
    if (m_IconView.m_pData)
        DrawTopDownDib(dc.GetSafeHdc(), 0, 0, (int)m_IconView.m_nWidth, stripHeight, m_IconView.m_pData,
                       (int)m_IconView.m_nWidth, stripHeight, COLORONCOLOR);

    CRect area(0, stripHeight, rc.right, rc.bottom);
    if (area.Height() <= 0)
        return;
    // Red and two pixels wide on the even counts of a blink, the skin's thin dark line otherwise.
    const bool red = m_nBlink >= 0 && m_nBlink % 2 == 0;
    CBrush frame(red ? (COLORREF)0x0000FF : (COLORREF)g_AppContext.m_Skin.m_DarkColor);
    dc.FrameRect(&area, &frame);
    if (red) {
        CRect inner = area;
        inner.DeflateRect(1, 1);
        dc.FrameRect(&inner, &frame);
    }
    area.DeflateRect(1, 1);
    DrawTipText(&dc, area);
}

void CTabWizard::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_ID) {
        if (m_nBlink != -1) {
            --m_nBlink;
            Invalidate();
        }
        const int now = m_pfnNow();
        for (int i = 0; i < 3; ++i) {
            if (m_Slots[i].text[0] && m_Slots[i].expiry < now) {
                m_Slots[i].text[0] = 0;
                SelectTip(i);
                break;
            }
        }
    }
    CPanelView::OnTimer(nIDEvent);
}

void CTabWizard::OnSize(UINT nType, int cx, int cy)
{
    CPanelView::OnSize(nType, cx, cy);
    // The frame follows the pane's edges and the text its width: all of it is drawn anew.
    Invalidate();
}
