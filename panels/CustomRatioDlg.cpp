/*
 * The two numbers travel through the dialog's public members: AskCustomRatio presets them from the
 * caller, runs the dialog and copies them back after OK.
 */
#include "panels/CustomRatioDlg.h"

#include "canvas/PropCrop.h"

#include "res/resource.h"

CCustomRatioDlg::CCustomRatioDlg(CWnd* pParent) : CSkinDialog(IDD_CUSTOM_RATIO, pParent), m_dHeight(0.0), m_dWidth(0.0)
{
}

void CCustomRatioDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    // in the order the user reads them, so that a refusal points at the first wrong one
    DDX_Text(pDX, IDC_RATIO_WIDTH, m_dWidth);
    // The lower bound keeps zero out, so that an opener dividing width by height has a divisor of
    // at least 0.1.
    DDV_MinMaxDouble(pDX, m_dWidth, 0.1, 10000.0);
    DDX_Text(pDX, IDC_RATIO_HEIGHT, m_dHeight);
    DDV_MinMaxDouble(pDX, m_dHeight, 0.1, 10000.0);
}

BOOL AskCustomRatio(CWnd* pParent, double* pWidth, double* pHeight)
{
    CCustomRatioDlg dlg(pParent);
    dlg.m_dWidth = *pWidth;
    dlg.m_dHeight = *pHeight;
    // After a cancel the caller's numbers stay as they were.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    *pWidth = dlg.m_dWidth;
    *pHeight = dlg.m_dHeight;
    return TRUE;
}

void InstallCustomRatioDialog()
{
    CPropCrop::SetRatioAsker(AskCustomRatio);
}
