/*
 * Grows or shrinks the document's selection mask by one worker job that writes straight into it.
 * The backup made when the dialog opens is both the job's source and what a failure or cancel puts
 * back. OK leads through the base's Apply to StartProcessing, and the job's end to OnJobDone,
 * which records the step or restores the mask. The sign of the radius carries the direction:
 * negative shrinks.
 */
#include "panels/ExpandDlg.h"

#include <cstdlib>

#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

const int kMaxRadius = 32;

}  // namespace

BEGIN_MESSAGE_MAP(CExpandDlg, CDefaultProcDlg)
ON_NOTIFY(UDN_DELTAPOS, IDC_RADIUS_SPIN, OnDeltaPosSpin)
END_MESSAGE_MAP()

CExpandDlg::CExpandDlg(CWnd* pParent) : CDefaultProcDlg(IDD_EXPAND, pParent), m_bExpand(1), m_nRadius(1)
{
}

int CExpandDlg::SpinRadius(int radius, int delta)
{
    // Added in 64 bits so that a large delta cannot overflow before the clamp: 30 + 5 gives 35 and
    // becomes 32, 1 - 1 gives 0 and becomes 1.
    const long long r = (long long)radius + delta;
    return r < 1 ? 1 : (r > kMaxRadius ? kMaxRadius : (int)r);
}

void CExpandDlg::DoDataExchange(CDataExchange* pDX)
{
    CDefaultProcDlg::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EXPAND_RADIUS, m_nRadius);
    DDV_MinMaxInt(pDX, m_nRadius, 1, kMaxRadius);
}

BOOL CExpandDlg::OnInitDialog()
{
    // Each run reads this copy and not the live mask, so a restarted job begins from the selection
    // as it was on opening, not from what a stopped job left.
    BackupMask();
    CDefaultProcDlg::OnInitDialog();
    // The up arrow grows the number.
    SendDlgItemMessage(IDC_RADIUS_SPIN, UDM_SETRANGE32, 1, kMaxRadius);
    if (!m_bExpand)
        SetWindowText(g_AppContext.GetTextBuf("selshink"));
    return TRUE;
}

void CExpandDlg::OnOK()
{
    Apply();
}

void CExpandDlg::OnCancel()
{
    CancelAndRestore(TRUE);
}

void CExpandDlg::OnDeltaPosSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // A radius the user is still typing is left to OK to refuse.
    if (!UpdateData(TRUE))
        return;
    // Counts from the number in the edit, which the user may have typed, not from the spin
    // control's own position.
    m_nRadius = SpinRadius(m_nRadius, ((NMUPDOWN*)pNMHDR)->iDelta);
    UpdateData(FALSE);
}

int CExpandDlg::StartProcessing()
{
    UpdateData(TRUE);
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // Nothing to grow or shrink: the selection went, or its copy could not be made.
    if (!m_MaskBackup.m_pData) {
        // With no backup the restore leaves the mask alone, so this just ends the dialog.
        CancelAndRestore(TRUE);
        return E_FAIL;
    }
    // The edit still holds the positive number and was read again above, so each start negates
    // afresh: a typed 5 reaches the shrink job as -5.
    if (!m_bExpand)
        m_nRadius = -abs(m_nRadius);
    m_Expand.SetChannels(&m_MaskBackup, &doc.m_SelMask);
    return StartJobWithProgress(this, &m_Expand, &m_nRadius, TRUE);
}

void CExpandDlg::OnJobDone(int, int result)
{
    if (result != 0) {
        CancelAndRestore(TRUE);
        return;
    }
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    char name[65] = "";
    // A shrink can leave nothing selected. The mask is then freed, so that the document has no
    // selection instead of a blank one, and the step is named accordingly.
    if (doc.m_SelMask.IsEmpty()) {
        {
            CDocLockScope lock(&doc);
            doc.m_SelMask.Free();
        }
        snprintf(name, sizeof name, "%s", g_AppContext.GetTextBuf("His_selectnone"));
    } else {
        // The caption names the step; OnInitDialog has changed it for a shrink.
        GetWindowText(name, sizeof name);
    }
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_MASK_PIXELS, -1, name);
    doc.OnLayersChanged();
    g_AppContext.SetProgress(0);
    EndDialog(IDOK);
}
