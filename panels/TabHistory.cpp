/*
 * Lists the steps of the active undo history and jumps to the one clicked. Every paint fetches the
 * history anew, brings the scroll range in line with its step count and draws the rows in view.
 * Painting, clicking and the hand cursor all take their geometry from RowRect, so they agree after
 * scrolling. A click changes nothing here directly: it sends a command to the host and repaints.
 */
#include "panels/TabHistory.h"

#include <cstdio>
#include <cstring>

#include "classlib/MessageMap.h"
#include "classlib/WaitCursor.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "imaging/LeadByte.h"
#include "panels/PaneHost.h"
#include "res/resource.h"

// Several step types share one picture. A type not listed gives -1, and DrawEntry then draws no
// icon.
int HistoryStepIcon(int type)
{
    switch (type) {
    case 255:
        return 0;
    case 3:
    case 4:
        return 1;
    case 1:
    case 2:
    case 105:
        return 2;
    case 8:
    case 104:
        return 3;
    case 5:
    case 9:
        return 5;
    case 10:
        return 6;
    case 6:
        return 7;
    default:
        return -1;
    }
}

// Adds whole characters until the text with six dots is too wide, then ends it with three, which
// leaves room for the last character taken. If every byte is 5 wide and maxWidth is 60, a
// 12-letter name stops after the seventh letter (65) and becomes seven letters and "...", 50 wide.
// A 7-letter name is used up at that point and returned without dots.
std::string ShortenStepName(const char (&name)[32], int maxWidth, int (*width)(const char*, int, void*),
                            void* context)
{
    // A stored name is cut at a byte count and may end on a lead byte: the walk stops at the
    // terminator, whatever the byte before it was.
    const size_t length = strnlen(name, sizeof name);
    std::string taken;
    size_t i = 0;
    while (i < length) {
        // Steps over a double-byte character as a unit, so a cut never leaves half of one.
        const size_t n = CharBytes(name + i, name + length);
        taken.append(name + i, n);
        i += n;
        const std::string probe = taken + "......";
        if (width(probe.c_str(), (int)probe.size(), context) > maxWidth)
            break;
    }
    return i < length ? taken + "..." : taken;
}

namespace {

// The context is the CDC that DrawEntry passes, so widths are those of the font selected in
// OnDraw.
int MeasureText(const char* text, int n, void* context)
{
    return ((CDC*)context)->GetTextExtent(text, n).cx;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTabHistory, CPanelView)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CTabHistory::CTabHistory() : CPanelView(IDD), m_pHost(nullptr), m_hHand(nullptr)
{
}

void CTabHistory::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 400;
    pPreferred->cx = 160;
    pPreferred->cy = 200;
}

// Without a host the layer history is used. The result may be null, which the callers treat as a
// list without rows.
CHistoryFile* CTabHistory::GetActiveHistory()
{
    if (m_pHost && m_pHost->IsCutoutMode())
        return g_AppContext.m_pCutoutHistory;
    return g_AppContext.m_pLayerHistory;
}

int CTabHistory::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Pictures 16 wide, with the grey 0x7B7B7B as the transparent colour.
    m_Icons.Create(IDB_HISTORY_ICONS, 16, 8, RGB(0x7B, 0x7B, 0x7B));
    m_hHand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
    return 0;
}

// Gives client coordinates, so rows scrolled off the top have negative values. Call it after the
// scroll position is settled.
CRect CTabHistory::RowRect(int i)
{
    CRect rc;
    GetClientRect(&rc);
    const int s = GetScrollPosition().y;
    return CRect(MARGIN, ROW_HEIGHT * i - s + MARGIN, rc.right - MARGIN, ROW_HEIGHT * i - s + MARGIN + ROW_HEIGHT);
}

int CTabHistory::RowAt(CPoint point)
{
    CHistoryFile* history = GetActiveHistory();
    const int n = history ? history->GetStepCount() : 0;
    // PtInRect leaves out the bottom edge, so a point on the border of two rows belongs to the
    // lower one only.
    for (int i = 0; i < n; i++)
        if (RowRect(i).PtInRect(point))
            return i;
    return -1;
}

void CTabHistory::UpdateScrollSize()
{
    CHistoryFile* history = GetActiveHistory();
    const int n = history ? history->GetStepCount() : 0;
    const int c = history ? history->GetCurrent() : 0;
    const int height = ROW_HEIGHT * n + 2 * MARGIN;
    // OnDraw calls this on every paint, and the code below invalidates the window. Leaving early
    // while the height is unchanged keeps painting from triggering itself endlessly.
    if (m_nMapMode && GetTotalSize().cy == height)
        return;
    SetScrollSizes(MM_TEXT, CSize(GetTotalSize().cx, height));
    CRect client;
    GetClientRect(&client);
    // GetCurrent counts from 1, so the current step's row is one less. The list scrolls only when
    // no part of that row is visible.
    const CRect row = RowRect(c - 1);
    if (row.bottom >= 0 && row.top <= client.bottom)
        return;
    ScrollToPosition(CPoint(0, ROW_HEIGHT * (c - 1)));
    // the background's gradient belongs to the window, not to the rows that scrolled
    Invalidate();
}

BOOL CTabHistory::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    g_AppContext.m_Skin.GradientFill(pDC, rc, rc.TopLeft(), rc.BottomRight(), 0xF0F0F0, 0xC0C0C0);
    return TRUE;
}

void CTabHistory::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CTabHistory::OnDraw(CDC* pDC)
{
    // Comes before any RowRect call, because it may move the scroll position.
    UpdateScrollSize();
    CHistoryFile* history = GetActiveHistory();
    if (!history)
        return;
    // Selected before the rows are drawn, since names are measured with it, and put back
    // afterwards so the skin's font is not left in the context.
    CFont* old = g_AppContext.m_Skin.m_Font.m_hObject ? pDC->SelectObject(&g_AppContext.m_Skin.m_Font) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    for (int i = 0; i < history->GetStepCount(); i++)
        DrawEntry(pDC, i, RowRect(i), history);
    if (old)
        pDC->SelectObject(old);
}

void CTabHistory::DrawEntry(CDC* pDC, int i, CRect r, CHistoryFile* history)
{
    CRect client;
    GetClientRect(&client);
    if (r.bottom < 0 || r.top > client.bottom)
        return;
    // One pixel of overlap lets neighbouring rows share a border line.
    r.bottom += 1;
    const int c = history->GetCurrent();
    COLORREF text;
    // With a current step of 3 among five, row 2 is highlighted, rows 0 and 1 are white, and rows
    // 3 and 4, the steps after it, get grey text on the bare background.
    if (i == c - 1) {
        g_AppContext.m_Skin.GradientFill(pDC, r, CPoint(r.left, r.top), CPoint(r.left, r.bottom), 0x004000, 0x408040);
        text = RGB(255, 255, 255);
    } else if (i < c - 1) {
        pDC->FillSolidRect(&r, RGB(255, 255, 255));
        text = RGB(0, 0, 0);
    } else {
        text = 0x808080;
    }
    pDC->Draw3dRect(&r, 0xA8A8A8, 0xA8A8A8);
    const HISTORY_ENTRY& step = history->GetStep(i);
    // The 28 is the 26 pixels taken by the icon's column plus 2 spare at the right.
    const std::string shown = ShortenStepName(step.szName, r.right - r.left - 28, MeasureText, pDC);
    pDC->SetTextColor(text);
    pDC->TextOut(r.left + 26, r.top + 4, shown.c_str(), (int)shown.size());
    const int icon = HistoryStepIcon((int)step.nType);
    if (icon >= 0 && m_Icons.GetSafeHandle())
        m_Icons.Draw(pDC, icon, CPoint(r.left + 4, r.top + 2), i > c - 1 ? (ILD_NORMAL | ILD_BLEND25) : ILD_NORMAL);
}

void CTabHistory::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int row = RowAt(point);
    if (row >= 0) {
        CWaitCursor wait;
        char command[64];
        // The command numbers steps from 1, as GetCurrent does, so the top row sends '1'.
        snprintf(command, sizeof command, "UI_HistoryJumpTo('%d')", row + 1);
        if (m_pHost)
            m_pHost->RunCommand(command);
        // the rows show the step the jump reached
        Invalidate();
    }
    CPanelView::OnLButtonDown(nFlags, point);
}

BOOL CTabHistory::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Scroll bars and child windows keep their own cursors.
    if (nHitTest == HTCLIENT && pWnd == this) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (RowAt(pt) >= 0) {
            ::SetCursor(m_hHand);
            return TRUE;
        }
    }
    return CPanelView::OnSetCursor(pWnd, nHitTest, message);
}
