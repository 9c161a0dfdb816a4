/*
 * Blurs the document's selection mask through one worker job, with a copy of the mask as its
 * source and the live mask as its destination. Slider and edit both set m_nRadius, the slider when
 * released and the edit at every key, and each brings the other into line. OK goes through the
 * base's Apply to StartProcessing; OnJobDone then records the step, or copies the mask back when
 * the job failed or was stopped.
 */
#include "panels/FeatherDlg.h"

#include <algorithm>

#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "panels/EditNumber.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CFeatherDlg, CDefaultProcDlg)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_FEATHER_SLIDER, OnSliderChange)
ON_EN_CHANGE(IDC_FEATHER_RADIUS, OnRadiusChange)
END_MESSAGE_MAP()

CFeatherDlg::CFeatherDlg(CWnd* pParent) : CDefaultProcDlg(IDD_FEATHER, pParent), m_dSigma(0), m_nRadius(8)
{
}

void CFeatherDlg::DoDataExchange(CDataExchange* pDX)
{
    CDefaultProcDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FEATHER_RADIUS, m_Edit);
    DDX_Control(pDX, IDC_FEATHER_SLIDER, m_Slider);
    DDX_Text(pDX, IDC_FEATHER_RADIUS, m_nRadius);
    DDV_MinMaxInt(pDX, m_nRadius, 1, 1000);
}

BOOL CFeatherDlg::OnInitDialog()
{
    CDefaultProcDlg::OnInitDialog();
    m_Edit.SetAllowedChars("0123456789");
    m_Edit.LimitText(3);
    m_Slider.SetPageSize(4);
    m_Slider.SetTicFreq(8);
    m_Slider.SetRange(0, SLIDER_MAX, TRUE);
    SyncSlider();
    return TRUE;
}

void CFeatherDlg::SyncSlider()
{
    // A larger radius is kept in m_nRadius and only the slider stops short: 400 shows it at 256.
    m_Slider.SetPos(std::min(m_nRadius, (int)SLIDER_MAX));
}

void CFeatherDlg::OnSliderChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_nRadius = m_Slider.GetPos();
    // Writing the edit can raise its change notice, and OnRadiusChange then reads back the same
    // number, so the two handlers do not chase each other.
    UpdateData(FALSE);
}

void CFeatherDlg::OnRadiusChange()
{
    // Follows every key without a message: a field emptied to type anew is no error yet; OK
    // refuses what is still wrong then.
    int radius = 0;
    // A change notice that comes before the data exchange has bound the slider has nothing to move
    // yet.
    if (!m_Slider.m_hWnd || !ReadEditInt(m_Edit.m_hWnd, &radius))
        return;
    m_nRadius = radius;
    SyncSlider();
}

void CFeatherDlg::OnOK()
{
    Apply();
}

void CFeatherDlg::OnCancel()
{
    CancelAndRestore(TRUE);
}

int CFeatherDlg::StartProcessing()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        // The copy is made anew at each start, under the document lock. OnJobDone puts the mask
        // back after a failure, so a second try blurs the original selection and not a
        // half-blurred one.
        CDocLockScope lock(&doc);
        if (!doc.m_SelMask.m_pData || !m_MaskCopy.CopyFrom(&doc.m_SelMask)) {
            MessageBox(g_AppContext.GetTextBuf("except"));
            return E_FAIL;
        }
    }
    // The preset radius of 8 gives a sigma of 4.0.
    m_dSigma = m_nRadius * 0.5;
    // Cleared for every run, because OnJobDone would otherwise undo a good blur on account of an
    // earlier stop.
    m_Blur.m_bStopped = 0;
    m_Blur.SetChannels(&m_MaskCopy, &doc.m_SelMask);
    return StartJobWithProgress(this, &m_Blur, &m_dSigma, TRUE);
}

void CFeatherDlg::OnJobDone(int, int result)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // The flag counts besides the result, so that a stopped job is undone even if it reports
    // success.
    if (result != 0 || m_Blur.m_bStopped) {
        // What the blur left in the selection is no feathering: the selection as it was.
        {
            CDocLockScope lock(&doc);
            doc.m_SelMask.CopyFrom(&m_MaskCopy);
        }
        doc.OnLayersChanged();
        g_AppContext.SetProgress(0);
        // A stop closes the dialog; a failure gives a message and leaves it open, so that the user
        // can try again.
        if (m_Blur.m_bStopped) {
            EndDialog(IDCANCEL);
            return;
        }
        MessageBox(g_AppContext.GetTextBuf("except"));
        return;
    }
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_MASK_PIXELS, -1, g_AppContext.GetTextBuf("His_Feature"));
    doc.OnLayersChanged();
    g_AppContext.SetProgress(0);
    EndDialog(IDOK);
}
