#include "panels/TabBlueMatting.h"

#include <cstring>

#include "panels/TabStack.h"
#include "res/resource.h"

#pragma GCC diagnostic ignored "-Wunused-local-typedefs"

BEGIN_MESSAGE_MAP(CPanelTabCtrl, CTabCtrl)
END_MESSAGE_MAP()

BOOL CPanelTabCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

BEGIN_MESSAGE_MAP(CTabBlueMatting, CPanelView)
END_MESSAGE_MAP()

CTabBlueMatting::CTabBlueMatting() : CPanelView(IDD_TAB_BLUEMATTING)
{
    m_params = BlueMattingParams();
    m_BatchKeyColor = CPixel();
    m_szBatchOutDir[0] = 0;
    m_szBatchRename[0] = 0;
}

CTabBlueMatting::~CTabBlueMatting() {}

void CTabBlueMatting::TakeBatch(const CBatchPureDlg&) {}

BOOL CTabBlueMatting::IsBatchMode()
{
    return !m_BatchEntries.empty();
}

void CTabBlueMatting::UpdateNextButton() {}
void CTabBlueMatting::UpdatePreview() {}
void CTabBlueMatting::ResetParams() {}
void CTabBlueMatting::EnableApply() {}

BlueMattingParams* CTabBlueMatting::GetParams()
{
    return &m_params;
}

void CTabBlueMatting::ExpandInStack(BOOL bExpand)
{
    if (m_pStack)
        m_pStack->ExpandPane(this, bExpand);
}

void CTabBlueMatting::ClearBatch()
{
    m_BatchEntries.clear();
}

void CTabBlueMatting::ProcessBatchImage() {}

void CTabBlueMatting::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 180;
    pPreferred->cx = 160;
    pPreferred->cy = 180;
}

void CTabBlueMatting::OnInitialUpdate()
{
    CPanelView::OnInitialUpdate();
}

void CTabBlueMatting::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
}
