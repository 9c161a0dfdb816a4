#include "foundation/ButtonST.h"

CButtonMemDC::CButtonMemDC(CDC* pDC) : m_pDC(pDC), m_hOldBitmap(nullptr), m_bMemDC(FALSE) { Attach(pDC->m_hDC); }
CButtonMemDC::~CButtonMemDC() { Detach(); }

IMPLEMENT_DYNAMIC(CButtonST, CButton)

BEGIN_MESSAGE_MAP(CButtonST, CButton)
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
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

CButtonST::~CButtonST() {}

BOOL CButtonST::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CButton::Create(lpszCaption, dwStyle | BS_OWNERDRAW, rect, pParentWnd, nID);
}
void CButtonST::PreSubclassWindow() { CButton::PreSubclassWindow(); }
void CButtonST::DrawItem(LPDRAWITEMSTRUCT) {}
void CButtonST::DrawTheIcon(CDC*, LPCSTR, const RECT*, CRect*, BOOL, BOOL) {}
void CButtonST::SetIcons(int, int, BYTE, BYTE) {}
BOOL CButtonST::SetCursorId(int) { return FALSE; }
void CButtonST::SetFlat(BOOL bFlat) { m_bFlat = bFlat; }
void CButtonST::SetIconAlign(int) {}
void CButtonST::SetNormalBkColor(COLORREF c, BOOL) { m_crNormalBk = c; }
void CButtonST::SetHoverBkColor(COLORREF c, BOOL) { m_crHoverBk = c; }
void CButtonST::ResetNormalBkColor(BOOL) {}
void CButtonST::ResetNormalTextColor(BOOL) {}
void CButtonST::ResetHoverBkColor(BOOL) {}
void CButtonST::ResetHoverTextColor(BOOL) {}
int CButtonST::SetTipText(LPCSTR) { return 0; }
void CButtonST::ShowTip(BOOL) {}
void CButtonST::DrawSkinBk(CDC*, const RECT&) {}
void CButtonST::OnCaptureChanged(CWnd*) { Default(); }
BOOL CButtonST::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CButtonST::OnKillFocus(CWnd*) { Default(); }
void CButtonST::OnMouseMove(UINT, CPoint) { Default(); }
void CButtonST::OnTimer(UINT_PTR) { Default(); }
void CButtonST::OnLButtonDown(UINT, CPoint) { Default(); }
BOOL CButtonST::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
int CButtonST::OnCreate(LPCREATESTRUCT) { return Default() == -1 ? -1 : 0; }
