#include "panels/MattingMethodDlg.h"

#include "res/resource.h"

#pragma GCC diagnostic ignored "-Wunused-local-typedefs"

BEGIN_MESSAGE_MAP(CMattingMethodDlg, CSkinDialog)
END_MESSAGE_MAP()

CMattingMethodDlg::CMattingMethodDlg(CWnd* pParent)
    : CSkinDialog(IDD_MATTING_METHOD, pParent), m_nResult(0), m_BatchDlg(nullptr), m_nDiffCode(-1)
{
}

CMattingMethodDlg::~CMattingMethodDlg() {}

BOOL CMattingMethodDlg::OnInitDialog()
{
    return CSkinDialog::OnInitDialog();
}

void CMattingMethodDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
}

void CMattingMethodDlg::OnNoMethod() {}
void CMattingMethodDlg::OnMonoColor() {}
void CMattingMethodDlg::OnInOut() {}
void CMattingMethodDlg::OnBatch() {}
void CMattingMethodDlg::OnDifference() {}
