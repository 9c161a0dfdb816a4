#include "panels/TabStack.h"

#include <cstring>

#include "canvas/PanelView.h"
#include "core/CodePage.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

// Room between an open pane and what follows it: 1 pixel above the pane, 3 below.
const int kPaneGap = 4;
// The fit's start value when it looks for the smallest open pane.
const int kNoSmallestPane = 10000;

bool EqualsAsciiNoCase(LPCSTR a, LPCSTR b)
{
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = (char)(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = (char)(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

// The selection's pane keeps its place in the list but never appears in the column.
bool IsNeverShownTitle(LPCSTR title)
{
    return std::strcmp(title, "选区") == 0 || EqualsAsciiNoCase(title, "Selection");
}

SIZE PreferredSize(CPanelView* pane)
{
    SIZE maximum = {0, 0};
    SIZE preferred = {0, 0};
    pane->GetSizeHints(&maximum, &preferred);
    return preferred;
}

// The window's own visibility, whatever its parents': a hidden stack still has to hide the
// captions and panes that should not come back with it.
bool HasVisibleStyle(const CWnd& wnd)
{
    return wnd.m_hWnd && (wnd.GetStyle() & WS_VISIBLE) != 0;
}

}  // namespace

// ---- the caption bar ----

BEGIN_MESSAGE_MAP(CTabCaption, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CTabCaption::CTabCaption()
    : m_pStack(nullptr),
      m_bCaptured(FALSE),
      m_bHovered(FALSE),
      m_rcHot(0, 0, 0, 0),
      m_hHandCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR))),
      m_hArrowCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW))
{
}

CTabCaption::~CTabCaption()
{
    if (m_hWnd)
        DestroyWindow();
}

int CTabCaption::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_Skin.LoadColors();
    m_Skin.LoadImage("bar.png");
    return 0;
}

void CTabCaption::OnPaint()
{
    CPaintDC dc(this);
    const int i = m_pStack ? m_pStack->FindCaption(this) : -1;
    if (i < 0)
        return;

    CRect rc;
    GetClientRect(&rc);
    m_Skin.FillTiled(&dc, rc);
    // The frame's bottom edge lies just below the bar, so that the bar reads as raised above
    // the pane under it.
    CRect frame = rc;
    frame.bottom += 1;
    dc.Draw3dRect(&frame, (COLORREF)m_Skin.m_BackDarkColor, (COLORREF)m_Skin.m_BackLightColor);

    const UINT icon = m_pStack->GetEntry(i).expanded ? IDI_PANE_EXPANDED : IDI_PANE_COLLAPSED;
    HICON hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, LR_SHARED);
    if (hIcon)
        ::DrawIconEx(dc.m_hDC, 4, 2, hIcon, 16, 16, 0, nullptr, DI_NORMAL);

    char text[32] = "";
    const int len = GetWindowText(text, sizeof text);
    CFont* pOldFont = dc.SelectObject(m_pStack->GetCaptionFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor((COLORREF)m_Skin.m_FontColor);
    dc.TextOut(20, 4, text, len);
    dc.SelectObject(pOldFont);

    const CSize extent = dc.GetTextExtent(text, len);
    m_rcHot = CRect(4, 4, 20 + extent.cx, 16);
    if (m_bHovered) {
        CGdiObject* pOldPen = dc.SelectStockObject(BLACK_PEN);
        dc.MoveTo(20, extent.cy);
        dc.LineTo(20 + extent.cx, extent.cy);
        dc.SelectObject(pOldPen);
    }
}

void CTabCaption::OnMouseMove(UINT nFlags, CPoint point)
{
    // Holding the capture is how the caption learns that the mouse has left it.
    if (!m_bCaptured) {
        SetCapture();
        m_bCaptured = TRUE;
    } else {
        CRect rc;
        GetClientRect(&rc);
        if (!rc.PtInRect(point)) {
            m_bCaptured = FALSE;
            ::ReleaseCapture();
        }
    }
    const BOOL bHovered = m_rcHot.PtInRect(point) ? TRUE : FALSE;
    if (bHovered != m_bHovered) {
        m_bHovered = bHovered;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    ::SetCursor(m_bHovered ? m_hHandCursor : m_hArrowCursor);
    CWnd::OnMouseMove(nFlags, point);
}

// Another window took the capture (a dialog opened over the caption): the caption no longer
// hears the mouse leave, so it lets go of its hover now and captures again on the next move.
void CTabCaption::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bCaptured && (!pWnd || pWnd->m_hWnd != m_hWnd)) {
        m_bCaptured = FALSE;
        if (m_bHovered) {
            m_bHovered = FALSE;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CTabCaption::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bHovered && m_pStack) {
        const int i = m_pStack->FindCaption(this);
        if (i >= 0)
            m_pStack->TogglePane(i);
    }
    CWnd::OnLButtonUp(nFlags, point);
}

// ---- the stack ----

BEGIN_MESSAGE_MAP(CTabStack, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CTabStack::CTabStack()
{
    for (CTabCaption& caption : m_Captions)
        caption.m_pStack = this;
}

CTabStack::~CTabStack()
{
    // The captions and panes go with the stack's window while the stack is still whole.
    if (m_hWnd)
        DestroyWindow();
    m_CaptionFont.DeleteObject();
}

void CTabStack::AddPane(CPanelView* pane, LPCSTR lpszTitle)
{
    // Every entry needs a caption bar of its own, and a pane to make.
    if (!pane || m_Entries.GetSize() >= MAX_PANES)
        return;
    TabStackEntry e;
    e.pane = pane;
    e.expanded = 0;
    CopyWholeChars(e.title, sizeof e.title, lpszTitle);
    e.height = PreferredSize(pane).cy;
    e.shown = IsNeverShownTitle(e.title) ? 0 : 1;
    m_Entries.Add(e);
}

int CTabStack::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    const CRect rc(0, 0, 100, 100);
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        const TabStackEntry& e = m_Entries[i];
        if (!e.pane->Create(nullptr, nullptr, WS_CHILD, rc, this, PANE_FIRST_ID + i))
            return -1;
        if (!m_Captions[i].Create(nullptr, e.title, WS_CHILD, rc, this, CAPTION_FIRST_ID + i))
            return -1;
    }
    if (m_CaptionFont.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "宋体"))
        m_bCreated = TRUE;
    return 0;
}

int CTabStack::GetMaxPaneWidth()
{
    int widest = 0;
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        const int w = PreferredSize(m_Entries[i].pane).cx;
        if (w > widest)
            widest = w;
    }
    return widest;
}

CRect CTabStack::GetCaptionRect(int i)
{
    CRect rc(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&rc);
    rc.DeflateRect(1, 1);
    int top = rc.top;
    for (int j = 0; j < i && j < m_Entries.GetSize(); ++j) {
        const TabStackEntry& e = m_Entries[j];
        if (!e.shown)
            continue;
        top += CAPTION_HEIGHT;
        if (e.expanded)
            top += e.height + kPaneGap;
    }
    return CRect(rc.left, top, rc.right, top + CAPTION_HEIGHT);
}

void CTabStack::FitPanes(int keep)
{
    // Without a window there is no column to fit into.
    if (!m_hWnd)
        return;
    const int n = m_Entries.GetSize();
    CRect client;
    GetClientRect(&client);
    const int h = client.Height();
    if (h > GetCaptionRect(n).top)
        return;

    // Close the open pane that asks for the least room, one at a time, until the preferred
    // sizes fit. Every entry counts a caption here, those never shown included.
    for (;;) {
        int sum = CAPTION_HEIGHT * n;
        int smallest = -1;
        int smallestHeight = kNoSmallestPane;
        for (int i = 0; i < n; ++i) {
            const TabStackEntry& e = m_Entries[i];
            if (!e.shown || !e.expanded || i == keep)
                continue;
            const int preferred = PreferredSize(e.pane).cy;
            sum += preferred + kPaneGap;
            if (preferred < smallestHeight) {
                smallestHeight = preferred;
                smallest = i;
            }
        }
        if (sum > h && smallest >= 0)
            m_Entries[smallest].expanded = 0;
        else
            break;
    }

    // What still does not fit is taken from every open pane alike.
    const int used = GetCaptionRect(n).top;
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (m_Entries[i].expanded)
            ++count;
    if (count == 0)
        return;
    const int per = (used - h) / count;
    if (per <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        TabStackEntry& e = m_Entries[i];
        if (!e.expanded)
            continue;
        // Heights lowered here stay low until a restore, so a very short column must not
        // leave a pane with no height (or less) and the captions below it piled onto it.
        const int floor = e.height < MIN_PANE_HEIGHT ? e.height : MIN_PANE_HEIGHT;
        const int lowered = e.height - (per + 1);
        e.height = lowered > floor ? lowered : floor;
    }
}

void CTabStack::RepositionPanes()
{
    if (!m_hWnd)
        return;
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        const TabStackEntry& e = m_Entries[i];
        CTabCaption& caption = m_Captions[i];
        if (!e.shown) {
            // its pane is hidden when the stack paints
            if (HasVisibleStyle(caption))
                caption.ShowWindow(SW_HIDE);
            continue;
        }
        const CRect rc = GetCaptionRect(i);
        caption.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOREDRAW);
        if (!HasVisibleStyle(caption))
            caption.ShowWindow(SW_SHOW);
        if (e.expanded) {
            e.pane->SetWindowPos(nullptr, rc.left, rc.bottom + 1, rc.Width(), e.height, SWP_NOZORDER | SWP_NOREDRAW);
            if (!HasVisibleStyle(*e.pane))
                e.pane->ShowWindow(SW_SHOW);
        } else if (HasVisibleStyle(*e.pane)) {
            e.pane->ShowWindow(SW_HIDE);
        }
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int CTabStack::FindCaption(CTabCaption* caption)
{
    for (int i = 0; i < m_Entries.GetSize(); ++i)
        if (caption == &m_Captions[i] && m_Entries[i].shown)
            return i;
    return -1;
}

void CTabStack::TogglePane(int i)
{
    if (i < 0 || i >= m_Entries.GetSize())
        return;
    m_Entries[i].expanded = m_Entries[i].expanded ? 0 : 1;
    FitPanes(i);
    RepositionPanes();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CTabStack::TogglePaneOf(CPanelView* pane)
{
    for (int i = 0; i < m_Entries.GetSize(); ++i)
        if (m_Entries[i].pane == pane)
            TogglePane(i);
}

void CTabStack::ExpandPane(CPanelView* pane, BOOL expand)
{
    const int want = expand ? 1 : 0;
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        const TabStackEntry& e = m_Entries[i];
        if (e.pane == pane && e.shown && (e.expanded ? 1 : 0) != want)
            TogglePane(i);
    }
    FitPanes(-1);
    RepositionPanes();
}

void CTabStack::ShowPane(CPanelView* pane, BOOL show)
{
    for (int i = 0; i < m_Entries.GetSize(); ++i)
        if (m_Entries[i].pane == pane)
            m_Entries[i].shown = show ? 1 : 0;
    FitPanes(-1);
    RepositionPanes();
}

void CTabStack::SavePaneStates()
{
    m_Saved.Copy(m_Entries);
    FitPanes(-1);
    RepositionPanes();
}

void CTabStack::RestorePaneStates()
{
    // Every caller saves first; a restore with nothing saved leaves the stack empty.
    m_Entries.Copy(m_Saved);
    FitPanes(-1);
    RepositionPanes();
}

void CTabStack::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_bCreated && cx >= GetMaxPaneWidth() && cy != 0) {
        FitPanes(-1);
        RepositionPanes();
    }
}

BOOL CTabStack::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    g_AppContext.m_Skin.FillTiled(pDC, rc);
    return TRUE;
}

void CTabStack::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.Draw3dRect(&rc, (COLORREF)g_AppContext.m_Skin.m_BackLightColor, (COLORREF)g_AppContext.m_Skin.m_BackDarkColor);
    for (int i = 0; i < m_Entries.GetSize(); ++i) {
        const TabStackEntry& e = m_Entries[i];
        if (!e.shown && HasVisibleStyle(*e.pane))
            e.pane->ShowWindow(SW_HIDE);
    }
}
