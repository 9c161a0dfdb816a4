#include "foundation/HelpTipWnd.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/MessageMap.h"
#include "res/resource.h"

namespace {

const UINT_PTR kTimerId = 323;
const UINT kTimerMs = 500;
const int kLineHeight = 12;
const int kCharWidth = 6;  // the window-less estimate of one byte of text
const int kMargin = 5;     // on every side of the text
const int kMoveToHide = 10;

// The lines of a tip: carriage returns are dropped, and a run of line feeds is one break, so
// that no empty line is ever drawn or counted.
std::vector<std::string> CutLines(const char* text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        if (*p == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            continue;
        }
        line += *p;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

}  // namespace

BEGIN_MESSAGE_MAP(CHelpTipWnd, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CHelpTipWnd::CHelpTipWnd() : m_crBack(0xE0FFF0), m_pOwner(nullptr)
{
    m_szText[0] = 0;
}

CHelpTipWnd::~CHelpTipWnd()
{
    m_Font.DeleteObject();
}

int CHelpTipWnd::Create(LPCSTR lpszText, int, int, CWnd* pParent)
{
    if (!m_Font.CreateFont(kLineHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                           CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "宋体"))
        return 0;
    ::lstrcpynA(m_szText, lpszText ? lpszText : "", sizeof(m_szText));
    if (!CDialog::Create(IDD_HELP_TIP, pParent))
        return 0;
    m_pOwner = pParent;
    SetTimer(kTimerId, kTimerMs);
    return 1;
}

void CHelpTipWnd::ShowAt(int x, int y, LPCSTR lpszText, CWnd* pNewParent)
{
    if (pNewParent)
        SetParent(pNewParent);
    SetText(lpszText);
    MoveInside(x, y);
    if (IsWindowVisible()) {
        // Resizing and moving do not repaint, and the text is drawn with the background: a tip
        // that stays up for another text must be erased and drawn again.
        Invalidate(TRUE);
        return;
    }
    ShowWindow(SW_SHOWNOACTIVATE);
    ::GetCursorPos(&m_ptShown);
}

void CHelpTipWnd::SetText(LPCSTR lpszText)
{
    ::lstrcpynA(m_szText, lpszText ? lpszText : "", sizeof(m_szText));
    CSize size = MeasureText();
    MoveWindow(0, 0, size.cx, size.cy, FALSE);
}

void CHelpTipWnd::Hide()
{
    BOOL bWasVisible = IsWindowVisible();
    CRect rc;
    GetWindowRect(&rc);
    ShowWindow(SW_HIDE);
    CWnd* pParent = GetParent();
    if (bWasVisible && pParent) {
        pParent->ScreenToClient(&rc);
        pParent->InvalidateRect(&rc, TRUE);
    }
}

CSize CHelpTipWnd::MeasureText()
{
    if (!m_hWnd) {
        int nWidest = 0;
        std::vector<std::string> lines = CutLines(m_szText);
        for (const std::string& line : lines)
            if ((int)line.size() > nWidest)
                nWidest = (int)line.size();
        return CSize(kCharWidth * nWidest + 2 * kMargin, kLineHeight * (int)lines.size() + 2 * kMargin);
    }
    CDC* pDC = GetDC();
    CFont* pOldFont = pDC->SelectObject(&m_Font);
    std::vector<std::string> lines = CutLines(m_szText);
    CSize size;
    if (lines.empty()) {
        size = pDC->GetTextExtent(m_szText, (int)strlen(m_szText));
    } else {
        // Drawn line by line, so sized that way: the widest line, and one line's height below
        // the last line's top (for one line, just its extent).
        for (const std::string& line : lines) {
            CSize ext = pDC->GetTextExtent(line.c_str(), (int)line.size());
            if (ext.cx > size.cx)
                size.cx = ext.cx;
            size.cy = ext.cy;
        }
        size.cy += kLineHeight * ((int)lines.size() - 1);
    }
    pDC->SelectObject(pOldFont);
    ReleaseDC(pDC);
    return CSize(size.cx + 2 * kMargin, size.cy + 2 * kMargin);
}

void CHelpTipWnd::MoveInside(int x, int y)
{
    CRect rcTip;
    GetWindowRect(&rcTip);
    int w = rcTip.Width();
    int h = rcTip.Height();
    // The tip is placed in screen coordinates, so it is kept inside the parent's client area
    // as it lies on the screen.
    CWnd* pParent = GetParent();
    CRect rcParent;
    if (pParent) {
        pParent->GetClientRect(&rcParent);
        pParent->ClientToScreen(&rcParent);
    } else {
        ::GetClientRect(::GetDesktopWindow(), &rcParent);
    }
    if (x + w > rcParent.right)
        x -= w;
    if (y + h > rcParent.bottom)
        y -= h;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

BOOL CHelpTipWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_crBack);
    CBrush frame(0x808080);
    pDC->FrameRect(&rc, &frame);
    CFont* pOldFont = pDC->SelectObject(&m_Font);
    pDC->SetTextColor(0);
    pDC->SetBkMode(TRANSPARENT);
    std::vector<std::string> lines = CutLines(m_szText);
    for (size_t i = 0; i < lines.size(); ++i)
        pDC->TextOut(kMargin, kMargin + kLineHeight * (int)i, lines[i].c_str(), (int)lines[i].size());
    pDC->SelectObject(pOldFont);
    return 1;
}

void CHelpTipWnd::OnTimer(UINT_PTR)
{
    POINT pt;
    ::GetCursorPos(&pt);
    if (abs(pt.x - m_ptShown.x) > kMoveToHide || abs(pt.y - m_ptShown.y) > kMoveToHide)
        Hide();
    Default();
}
