#include "panels/BatchPureDlg.h"

#include "res/resource.h"

#pragma GCC diagnostic ignored "-Wunused-local-typedefs"

BEGIN_MESSAGE_MAP(CBatchPureDlg, CSkinDialog)
END_MESSAGE_MAP()

CBatchPureDlg::CBatchPureDlg(CWnd* pParent)
    : CSkinDialog(IDD_BATCH_PURE, pParent),
      m_nCurrent(0),
      m_nChosenKeySource(0),
      m_nPickX(10),
      m_nPickY(10),
      m_bPrefix(0),
      m_bReview(1),
      m_nKeySource(0)
{
    m_Params = BlueMattingParams();
    m_KeyColor = CPixel();
}

CBatchPureDlg::~CBatchPureDlg() {}

BOOL CBatchPureDlg::OnInitDialog()
{
    return CSkinDialog::OnInitDialog();
}

void CBatchPureDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
}

void CBatchPureDlg::OnOK()
{
    CSkinDialog::OnOK();
}

void CBatchPureDlg::OnCancel()
{
    CSkinDialog::OnCancel();
}

void CBatchPureDlg::RefillList() {}
void CBatchPureDlg::DrawPreview(CDC*) {}
void CBatchPureDlg::StartBatch() {}
void CBatchPureDlg::ProcessCurrentFile() {}
void CBatchPureDlg::OnAddFiles() {}
void CBatchPureDlg::OnRemoveFile() {}
void CBatchPureDlg::OnKeySourceChange() {}
void CBatchPureDlg::OnPaint() {}
BOOL CBatchPureDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    return FALSE;
}
void CBatchPureDlg::OnLButtonDown(UINT, CPoint) {}
void CBatchPureDlg::OnBrowseFolder() {}
LRESULT CBatchPureDlg::OnJobNotify(WPARAM, LPARAM)
{
    return 0;
}
