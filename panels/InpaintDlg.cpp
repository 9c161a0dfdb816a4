#include "panels/InpaintDlg.h"

#include "core/Layer.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

CInpaintDlg::CInpaintDlg(CWnd* pParent) : CDefaultProcDlg(IDD_INPAINT, pParent), m_bFeather(1)
{
    m_Params.pHole = nullptr;
    m_Params.nPatch = 0;
    m_Params.nReserved1 = 0;
    m_Params.nReserved2 = 1;
    m_Params.bBlurHole = FALSE;
}

void CInpaintDlg::DoDataExchange(CDataExchange* pDX)
{
    CDefaultProcDlg::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_INPAINT_FEATHER, m_bFeather);
}

BOOL CInpaintDlg::OnInitDialog()
{
    BackupLayer();
    CDefaultProcDlg::OnInitDialog();
    if (g_AppContext.m_CompositeDoc.GetCurLayerIndex() == 0)
        return TRUE;
    MessageBox(g_AppContext.GetTextBuf("onlybaselayer"));
    EndDialog(IDCANCEL);
    return TRUE;
}

void CInpaintDlg::OnOK()
{
    Apply();
}

void CInpaintDlg::OnCancel()
{
    // A plain end while the job runs would leave it writing into the layer after the dialog.
    CancelAndRestore(FALSE);
}

int CInpaintDlg::StartProcessing()
{
    UpdateData(TRUE);
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayer* layer = doc.GetCurLayer();
    // Without the backup there would be nothing to read the picture from, nor to give back.
    if (!layer || !m_LayerBackup.m_pData || !doc.m_SelMask.m_pData) {
        MessageBox(g_AppContext.GetTextBuf("inpainterr"));
        CancelAndRestore(FALSE);
        return E_FAIL;
    }
    m_Inpaint.m_bStopped = 0;
    m_Inpaint.SetImages(&m_LayerBackup, &layer->m_Image);
    m_Params.pHole = &doc.m_SelMask;
    m_Params.nPatch = m_Inpaint.EstimatePatchSize(&doc.m_SelMask);
    m_Params.nReserved1 = 0;
    m_Params.nReserved2 = 1;
    m_Params.bBlurHole = m_bFeather;
    return StartJobWithProgress(this, &m_Inpaint, &m_Params, FALSE);
}

void CInpaintDlg::OnJobDone(int, int result)
{
    if (result != 0) {
        // A cancel from the progress dialog ends the same way, without the error message.
        if (!m_Inpaint.m_bStopped)
            MessageBox(g_AppContext.GetTextBuf("inpainterr"));
        CancelAndRestore(FALSE);
        return;
    }
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_BOTH, doc.GetCurLayerIndex(),
                                              g_AppContext.GetTextBuf("inpaint"));
    doc.OnLayersChanged();
    g_AppContext.SetProgress(0);
    EndDialog(IDOK);
}
