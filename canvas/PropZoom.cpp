/*
 * Keeps the zoom tool's mode and shows it on three buttons. Create binds the buttons to their
 * controls, the first paint gives them their icons, and each click goes through SetMode, which
 * stores the mode and redraws. SetMode also works without a window: the mode is kept and the first
 * paint shows it.
 */
#include "canvas/PropZoom.h"

#include "classlib/DataExchange.h"
#include "classlib/MessageMap.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CPropZoom, CPanelView)
ON_WM_CREATE()
ON_WM_PAINT()
ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
ON_BN_CLICKED(IDC_ZOOM_IN, OnZoomIn)
ON_BN_CLICKED(IDC_ZOOM_PAN, OnPan)
END_MESSAGE_MAP()

CPropZoom::CPropZoom() : CPanelView(IDD_PROP_ZOOM), m_nMode(MODE_ZOOM_IN), m_bFirstPaint(TRUE)
{
}

BOOL CPropZoom::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, void* pContext)
{
    if (!CPanelView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    // A window made again after its first one went paints its buttons anew.
    m_bFirstPaint = TRUE;
    return UpdateData(FALSE);
}

void CPropZoom::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ZOOM_OUT, m_btnZoomOut);
    DDX_Control(pDX, IDC_ZOOM_IN, m_btnZoomIn);
    DDX_Control(pDX, IDC_ZOOM_PAN, m_btnPan);
}

int CPropZoom::OnCreate(LPCREATESTRUCT)
{
    // Creation goes straight to the default handling of the message, without calling
    // CPanelView::OnCreate.
    if (Default() == -1)
        return -1;
    return 0;
}

void CPropZoom::OnPaint()
{
    // Constructed before the early return because it validates the window; otherwise Windows would
    // keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_bFirstPaint)
        return;
    // Cleared before SetMode runs, since its immediate redraw can re-enter OnPaint, which must
    // then return early instead of starting the set-up again.
    m_bFirstPaint = FALSE;
    m_btnZoomOut.SetIcons(IDI_ZOOM_OUT, IDI_ZOOM_OUT, 32, 32);
    m_btnZoomIn.SetIcons(IDI_ZOOM_IN, IDI_ZOOM_IN, 32, 32);
    m_btnPan.SetIcons(IDI_ZOOM_PAN, IDI_ZOOM_PAN, 32, 32);
    // The mode the tool may have switched to before the panel was first shown (a key held), not
    // a fixed one.
    SetMode(m_nMode);
}

void CPropZoom::SetMode(int nMode)
{
    m_nMode = nMode;
    struct {
        CButtonST* button;
        int mode;
    } buttons[3] = {{&m_btnZoomIn, MODE_ZOOM_IN}, {&m_btnZoomOut, MODE_ZOOM_OUT}, {&m_btnPan, MODE_PAN}};
    // Pairing each button with its mode keeps this independent of the buttons' order. A value
    // outside the three modes leaves them all released.
    for (auto& b : buttons) {
        b.button->SetPressed(b.mode == nMode);
        if (b.button->m_hWnd)
            b.button->Invalidate();
    }
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}
