#include "canvas/PanelView.h"

CPanelView::CPanelView(UINT nIDTemplate) : CFormView(nIDTemplate), m_pOwner(nullptr)
{
}

BOOL CPanelView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext)
{
    return CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void CPanelView::GetSizeHints(SIZE*, SIZE*)
{
}

void CPanelView::ResetFromTool()
{
}

// A view normally deletes itself with its window; a panel belongs to its owner.
void CPanelView::PostNcDestroy()
{
    CWnd::PostNcDestroy();
}
