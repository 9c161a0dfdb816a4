// (temporary stand-in until the tool base lands)
#include "canvas/ToolBase.h"
int IToolEvents::OnMouseMove(UINT, int, int) { return 0; }
int IToolEvents::OnLButtonDown(UINT, int, int) { return 0; }
int IToolEvents::OnLButtonUp(UINT, int, int) { return 0; }
int IToolEvents::OnRButtonDown(UINT, int, int) { return 0; }
int IToolEvents::OnRButtonUp(UINT, int, int) { return 0; }
int IToolEvents::OnKeyDown(UINT, UINT) { return 0; }
int IToolEvents::OnKeyReserved(UINT, UINT) { return 0; }
int IToolEvents::OnKeyUp(UINT, UINT) { return 0; }
BOOL IToolEvents::OnMouseWheel(UINT, short, int, int) { return 0; }
BOOL IToolEvents::OnSetCursor(RECT, int, int) { return 0; }
int IToolEvents::OnTimer() { return 0; }
int IToolEvents::OnLButtonDblClk(UINT, int, int) { return 0; }
int IToolEvents::OnMouseReserved(UINT, int, int) { return 0; }
int IToolEvents::OnViewChanged() { return 0; }
int CXorOverlay::OnViewRedrawn(CDC*, BOOL bErased) { if (bErased) m_Segments.clear(); return 0; }
CXorOverlay::~CXorOverlay() {}
void CXorOverlay::DrawXorLine(CDC* pDC, int x0, int y0, int x1, int y1)
{
    int rop = pDC->SetROP2(R2_XORPEN);
    HGDIOBJ old = ::SelectObject(pDC->m_hDC, ::GetStockObject(WHITE_PEN));
    ::MoveToEx(pDC->m_hDC, x0, y0, nullptr);
    ::LineTo(pDC->m_hDC, x1, y1);
    m_Segments.push_back({x0, y0, x1, y1});
    ::SelectObject(pDC->m_hDC, old);
    pDC->SetROP2(rop);
}
void CXorOverlay::DrawXorRect(CDC* pDC, int l, int t, int r, int b)
{
    DrawXorLine(pDC, l, t, r, t); DrawXorLine(pDC, r, t, r, b); DrawXorLine(pDC, r, b, l, b); DrawXorLine(pDC, l, b, l, t);
}
void CXorOverlay::EraseXorLines(CDC* pDC)
{
    std::vector<Segment> s; s.swap(m_Segments);
    for (auto& g : s) DrawXorLine(pDC, g.x0, g.y0, g.x1, g.y1);
    m_Segments.clear();
}
CToolBase::CToolBase(CPanelView* p, const char* h, int i) : m_pView(nullptr), m_pPanel(p), m_pOverlay(this), m_pEvents(this), m_szHelpKey(h), m_nIconId(i), m_szTipKey(nullptr), m_bEnabled(1) {}
int CToolBase::SetView(IImageView* v) { m_pView = v; return 0; }
int CToolBase::OnViewRedrawn(CDC* pDC, BOOL e) { return CXorOverlay::OnViewRedrawn(pDC, e); }
CToolBase::~CToolBase() {}
BOOL CToolBase::SkipsDocumentHistory() { return 0; }
const char* CToolBase::GetHelpText() { return ""; }
BOOL CToolBase::Activate() { return TRUE; }
BOOL CToolBase::Deactivate() { return TRUE; }
void CToolBase::OnJobNotify(int, int) {}
