/*
 * Feathers the cut-out matte without touching it until the job has succeeded. OK goes through the
 * base's Apply, which reads the controls and calls StartProcessing; that copies the matte and
 * gives the worker the copy as source and m_Result as destination. OnJobDone then swaps the result
 * into the document and records the history step.
 */
#include "panels/CutoutFeatherDlg.h"

#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

CCutoutFeatherDlg::CCutoutFeatherDlg(CWnd* pParent)
    : CDefaultProcDlg(IDD_CUTOUT_FEATHER, pParent), m_nRadius(1), m_bKeepDetails(0), m_bShrink(0)
{
    m_Params.nRadius = 0;
    m_Params.bInsideOnly = FALSE;
    m_Params.bShrinkFirst = FALSE;
}

void CCutoutFeatherDlg::DoDataExchange(CDataExchange* pDX)
{
    CDefaultProcDlg::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FEATHER_RADIUS, m_nRadius);
    DDV_MinMaxInt(pDX, m_nRadius, 0, 8);
    DDX_Check(pDX, IDC_CUTOUT_KEEP_DETAILS, m_bKeepDetails);
    DDX_Check(pDX, IDC_CUTOUT_SHRINK, m_bShrink);
}

BOOL CCutoutFeatherDlg::OnInitDialog()
{
    CDefaultProcDlg::OnInitDialog();
    // The same bounds as the check in DoDataExchange, so that the arrows offer no radius that OK
    // would refuse.
    SendDlgItemMessage(IDC_RADIUS_SPIN, UDM_SETRANGE32, 0, 8);
    SendDlgItemMessage(IDC_RADIUS_SPIN, UDM_SETPOS32, 0, m_nRadius);
    return TRUE;
}

void CCutoutFeatherDlg::OnOK()
{
    Apply();
}

void CCutoutFeatherDlg::OnCancel()
{
    // The matte is not touched before the job has succeeded: nothing to put back.
    CancelAndRestore(TRUE);
}

int CCutoutFeatherDlg::StartProcessing()
{
    CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
    // Apply ignores this answer: when the copy fails, no job starts and the dialog stays open.
    if (!m_MatteCopy.CopyFrom(matte))
        return E_FAIL;
    m_Params.nRadius = m_nRadius;
    m_Params.bInsideOnly = m_bKeepDetails;
    m_Params.bShrinkFirst = m_bShrink;
    // OnJobDone takes this flag for a cancel; left set from an earlier run, it would close the
    // dialog after a job that had succeeded.
    m_Feather.m_bStopped = 0;
    m_Feather.SetChannels(&m_MatteCopy, &m_Result);
    return StartJobWithProgress(this, &m_Feather, &m_Params, TRUE);
}

void CCutoutFeatherDlg::OnJobDone(int, int result)
{
    g_AppContext.SetProgress(0);
    // Tested before the result, so that a stopped job closes the dialog whatever it returned.
    if (m_Feather.m_bStopped) {
        EndDialog(IDCANCEL);
        return;
    }
    // A failed run leaves the dialog open, and the matte as it was.
    if (result != 0)
        return;
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;
    CLPChannel* matte = matteDoc.GetMatte();
    // A result whose size differs from the matte's is not taken over; the dialog stays open.
    if (m_Result.m_nWidth != matte->m_nWidth || m_Result.m_nHeight != matte->m_nHeight)
        return;
    matte->SwapWith(m_Result);
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&matteDoc, CUTOUT_STEP_PARTS, CUTOUT_MATTE,
                                               g_AppContext.GetTextBuf("His_Feature"));
    matteDoc.SetModified();
    EndDialog(IDOK);
}
