/*
 * Holds the tools' option panels as children of one bar and shows them one at a time. AddPanel
 * only records pointers, Create makes the windows from that list, and ShowPanel picks by comparing
 * pointers.
 */
#include "canvas/PropertyBar.h"

#include "canvas/PanelView.h"
#include "classlib/MessageMap.h"

BEGIN_MESSAGE_MAP(CPropertyBar, CDialogBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CPropertyBar::CPropertyBar() : m_nWidth(0), m_nHeight(0)
{
}

void CPropertyBar::AddPanel(CPanelView* pPanel)
{
    m_Panels.push_back(pPanel);
}

BOOL CPropertyBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID))
        return FALSE;
    const RECT rc = {0, 0, 400, 80};
    for (size_t i = 0; i < m_Panels.size(); ++i) {
        CPanelView* pPanel = m_Panels[i];
        if (!pPanel)
            continue;
        // The id comes from the list index, gaps included: for a panel, NULL and a panel, the ids
        // are 20480 and 20482.
        if (!pPanel->Create("", "", WS_CHILD, rc, this, PANEL_FIRST_ID + (UINT)i))
            return FALSE;
    }
    return TRUE;
}

void CPropertyBar::ShowPanel(CWnd* pPanel)
{
    for (CPanelView* p : m_Panels) {
        if (!p || !p->m_hWnd)
            continue;
        p->ShowWindow(p == pPanel ? SW_SHOW : SW_HIDE);
    }
}

void CPropertyBar::OnSize(UINT, int cx, int cy)
{
    m_nWidth = cx - 10;
    m_nHeight = cy;
    Default();
}
