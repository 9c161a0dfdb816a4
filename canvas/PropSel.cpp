#include "canvas/PropSel.h"

#include "classlib/DataExchange.h"
#include "classlib/MessageMap.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

// The panel base keeps no run-time record of its own: the chain goes on at the form view.
IMPLEMENT_DYNCREATE(CPropSel, CFormView)

BEGIN_MESSAGE_MAP(CPropSel, CPanelView)
ON_WM_CREATE()
ON_WM_PAINT()
ON_COMMAND(IDC_SEL_NEW, OnNew)
ON_COMMAND(IDC_SEL_ADD, OnAdd)
ON_COMMAND(IDC_SEL_SUBTRACT, OnSubtract)
END_MESSAGE_MAP()

CPropSel::CPropSel() : CPanelView(IDD_PROP_SEL), m_nMode(MODE_NEW), m_bNewAllowed(TRUE), m_bFirstPaintDone(FALSE)
{
}

void CPropSel::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEL_NEW, m_btnNew);
    DDX_Control(pDX, IDC_SEL_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_SEL_SUBTRACT, m_btnSubtract);
}

int CPropSel::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_nMode = m_bNewAllowed ? MODE_NEW : MODE_SUBTRACT;
    return 0;
}

void CPropSel::OnPaint()
{
    // Nothing of its own to draw: the buttons draw themselves; painting only validates.
    CPaintDC dc(this);
    if (!m_bFirstPaintDone) {
        m_bFirstPaintDone = TRUE;
        // Bound here too: a panel shown before the frame's first update has its buttons plain.
        UpdateData(FALSE);
        m_btnNew.SetIcons(IDI_SEL_NEW, 0, 32, 32);
        m_btnAdd.SetIcons(IDI_SEL_ADD, 0, 32, 32);
        m_btnSubtract.SetIcons(IDI_SEL_SUBTRACT, 0, 32, 32);
        SetMode(m_nMode);
    }
}

void CPropSel::SetMode(int nMode)
{
    m_nMode = (nMode == MODE_NEW && !m_bNewAllowed) ? MODE_SUBTRACT : nMode;
    CButtonST* buttons[3] = {&m_btnNew, &m_btnAdd, &m_btnSubtract};
    if (!m_bNewAllowed && m_btnNew.m_hWnd)
        m_btnNew.EnableWindow(FALSE);
    for (int i = 0; i < 3; ++i)
        buttons[i]->SetPressed(i == m_nMode);
    if (!m_hWnd)
        return;
    for (CButtonST* b : buttons)
        if (b->m_hWnd)
            b->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CPropSel::OnNew()
{
    SetMode(MODE_NEW);
}

void CPropSel::OnAdd()
{
    SetMode(MODE_ADD);
}

void CPropSel::OnSubtract()
{
    SetMode(MODE_SUBTRACT);
}
