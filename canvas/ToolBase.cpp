#include "canvas/ToolBase.h"

// ---- IToolEvents: every event but SetView is optional for a tool ----

int IToolEvents::OnMouseMove(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnLButtonDown(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnLButtonUp(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnRButtonDown(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnRButtonUp(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnKeyDown(UINT, UINT)
{
    return 0;
}

int IToolEvents::OnKeyReserved(UINT, UINT)
{
    return 0;
}

int IToolEvents::OnKeyUp(UINT, UINT)
{
    return 0;
}

BOOL IToolEvents::OnMouseWheel(UINT, short, int, int)
{
    return FALSE;
}

BOOL IToolEvents::OnSetCursor(RECT, int, int)
{
    return FALSE;
}

int IToolEvents::OnTimer()
{
    return 0;
}

int IToolEvents::OnLButtonDblClk(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnMouseReserved(UINT, int, int)
{
    return 0;
}

int IToolEvents::OnViewChanged()
{
    return 0;
}

int IToolEvents::OnCaptureChanged(HWND)
{
    return 0;
}

// ---- CXorOverlay ----

CXorOverlay::~CXorOverlay() = default;

int CXorOverlay::OnViewRedrawn(CDC*, BOOL bErased)
{
    // A full repaint has covered every XOR line: drawing them again would put them back.
    if (bErased)
        m_Segments.clear();
    return 0;
}

// Without a device context nothing reaches the screen, so nothing is remembered either: a
// later erase must not draw a line that was never drawn.
void CXorOverlay::DrawXorLine(CDC* pDC, int x0, int y0, int x1, int y1)
{
    if (!pDC || !pDC->m_hDC)
        return;
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    HGDIOBJ hOldPen = pDC->SelectObject(::GetStockObject(WHITE_PEN));
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y1);
    m_Segments.push_back(Segment{x0, y0, x1, y1});
    pDC->SelectObject(hOldPen);
    pDC->SetROP2(oldRop);
}

// Each line leaves out its end point, which is where the next one starts: every corner is
// drawn once, so XOR does not cancel it.
void CXorOverlay::DrawXorRect(CDC* pDC, int left, int top, int right, int bottom)
{
    DrawXorLine(pDC, left, top, right, top);
    DrawXorLine(pDC, right, top, right, bottom);
    DrawXorLine(pDC, right, bottom, left, bottom);
    DrawXorLine(pDC, left, bottom, left, top);
}

void CXorOverlay::EraseXorLines(CDC* pDC)
{
    if (!pDC || !pDC->m_hDC)
        return;
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    HGDIOBJ hOldPen = pDC->SelectObject(::GetStockObject(WHITE_PEN));
    for (const Segment& s : m_Segments) {
        pDC->MoveTo(s.x0, s.y0);
        pDC->LineTo(s.x1, s.y1);
    }
    m_Segments.clear();
    pDC->SelectObject(hOldPen);
    pDC->SetROP2(oldRop);
}

// ---- CToolBase ----

CToolBase::CToolBase(CPanelView* pPanel, const char* pszHelpKey, int nIconId)
    : m_pView(nullptr),
      m_pPanel(pPanel),
      m_pOverlay(this),
      m_pEvents(this),
      m_szHelpKey(pszHelpKey),
      m_nIconId(nIconId),
      m_szTipKey(nullptr),
      m_bEnabled(TRUE)
{
}

CToolBase::~CToolBase() = default;

int CToolBase::SetView(IImageView* pView)
{
    m_pView = pView;
    return 0;
}

int CToolBase::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    return CXorOverlay::OnViewRedrawn(pDC, bErased);
}

BOOL CToolBase::SkipsDocumentHistory()
{
    return FALSE;
}

const char* CToolBase::GetHelpText()
{
    return "";
}

BOOL CToolBase::Activate()
{
    return TRUE;
}

BOOL CToolBase::Deactivate()
{
    return TRUE;
}

void CToolBase::OnJobNotify(int, int)
{
}
