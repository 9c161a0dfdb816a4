#include "panels/NewImageDlg.h"

#include "res/resource.h"

CNewImageDlg::CNewImageDlg(CWnd* pParent) : CSkinDialog(IDD_NEW_IMAGE, pParent), m_nHeight(600), m_nWidth(800) {}

void CNewImageDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    // in the order the user reads them, so that a refusal points at the first wrong one
    DDX_Text(pDX, IDC_SIZE_WIDTH, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 1, 20000);
    DDX_Text(pDX, IDC_SIZE_HEIGHT, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 1, 20000);
}
