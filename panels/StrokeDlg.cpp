/*
 * Takes a width, an opacity and a colour, and strokes the selection's edge in two stages. OK goes
 * to the base's Apply; StartProcessing has the worker grow the selection into m_Grown, and
 * OnJobDone then paints the band, records the history step and refreshes the composite. The
 * document's layers change only in OnJobDone, so a stopped or failed job leaves nothing to undo.
 */
#include "panels/StrokeDlg.h"

#include "classlib/CommonDialog.h"
#include "core/LayerHistory.h"
#include "core/SelectionEdit.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

const int kMaxWidth = 16;

}  // namespace

BEGIN_MESSAGE_MAP(CStrokeDlg, CDefaultProcDlg)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_FILL_COLOR, OnColor)
ON_NOTIFY(UDN_DELTAPOS, IDC_RADIUS_SPIN, OnWidthSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_STROKE_OPACITY_SPIN, OnOpacitySpin)
END_MESSAGE_MAP()

CStrokeDlg::CStrokeDlg(CWnd* pParent)
    : CDefaultProcDlg(IDD_STROKE, pParent),
      m_nOpacity(100),
      m_nWidth(1),
      m_Color(CPixel::FromValue((DWORD)g_AppContext.m_ForeColor))
{
}

// Adds in 64 bits so that a large delta cannot overflow before the clamp: within 1 .. 16, 16 plus
// 1 stays 16 and 3 minus 5 gives 1.
int CStrokeDlg::SpinValue(int value, int delta, int lo, int hi)
{
    const long long v = (long long)value + delta;
    return v < lo ? lo : (v > hi ? hi : (int)v);
}

void CStrokeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDefaultProcDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STROKE_WIDTH, m_WidthEdit);
    DDX_Control(pDX, IDC_STROKE_OPACITY, m_OpacityEdit);
    // Each range check directly follows the exchange of its own field, so that a refusal puts the
    // focus on that field.
    DDX_Text(pDX, IDC_STROKE_OPACITY, m_nOpacity);
    DDV_MinMaxInt(pDX, m_nOpacity, 1, 100);
    DDX_Text(pDX, IDC_STROKE_WIDTH, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 1, kMaxWidth);
}

BOOL CStrokeDlg::OnInitDialog()
{
    CDefaultProcDlg::OnInitDialog();
    m_WidthEdit.SetAllowedChars("0123456789");
    m_OpacityEdit.SetAllowedChars("0123456789");
    // The up arrows grow the numbers.
    SendDlgItemMessage(IDC_RADIUS_SPIN, UDM_SETRANGE32, 1, kMaxWidth);
    // The limits stand in three places that must agree: here, in DoDataExchange and in the spin
    // handlers.
    SendDlgItemMessage(IDC_STROKE_OPACITY_SPIN, UDM_SETRANGE32, 1, 100);
    return TRUE;
}

void CStrokeDlg::OnPaint()
{
    // Made before the early return: constructing it validates the window, without which Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    CWnd* swatch = GetDlgItem(IDC_STROKE_SWATCH);
    if (!swatch)
        return;
    CRect rc;
    swatch->GetWindowRect(&rc);
    ScreenToClient(&rc);
    dc.FillSolidRect(&rc, RGB(m_Color.red, m_Color.green, m_Color.blue));
}

void CStrokeDlg::OnColor()
{
    CColorDialog dlg(RGB(m_Color.red, m_Color.green, m_Color.blue), CC_RGBINIT | CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF chosen = dlg.GetColor();
    // CPixel takes blue first, unlike RGB(), and the alpha is set to opaque because strength comes
    // from m_nOpacity.
    m_Color = CPixel::FromBGRA(GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 255);
    Invalidate();
}

void CStrokeDlg::OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // Fetches what the user has typed so that the step starts from it. Both fields are checked, so
    // an invalid opacity also stops the width arrows.
    if (!UpdateData(TRUE))
        return;
    m_nWidth = SpinValue(m_nWidth, ((NMUPDOWN*)pNMHDR)->iDelta, 1, kMaxWidth);
    UpdateData(FALSE);
}

void CStrokeDlg::OnOpacitySpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    m_nOpacity = SpinValue(m_nOpacity, ((NMUPDOWN*)pNMHDR)->iDelta, 1, 100);
    UpdateData(FALSE);
}

void CStrokeDlg::OnOK()
{
    Apply();
}

void CStrokeDlg::OnCancel()
{
    // The document is not touched before the job has ended: nothing to put back.
    CancelAndRestore(TRUE);
}

int CStrokeDlg::StartProcessing()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // Without a selection there is no edge to stroke.
    if (!doc.m_SelMask.m_pData) {
        EndDialog(IDOK);
        return E_FAIL;
    }
    // The job works through pointers to m_Grown and m_nWidth; both are members, not locals,
    // because they must outlive this call.
    m_Expand.SetChannels(&doc.m_SelMask, &m_Grown);
    // OnJobDone may already have ended the dialog when this returns, so nothing may follow it
    // here.
    return StartJobWithProgress(this, &m_Expand, &m_nWidth, TRUE);
}

BOOL CStrokeDlg::AddStrokeLayer(const CLPChannel& grown)
{
    return StrokeSelectionOnLayer(&g_AppContext.m_CompositeDoc, grown, m_Color, m_nOpacity);
}

void CStrokeDlg::OnJobDone(int, int result)
{
    g_AppContext.SetProgress(0);
    // Stopped or failed: the document was not touched.
    if (result != 0) {
        EndDialog(IDCANCEL);
        return;
    }
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // The step is recorded only after the band has been painted, so a failed stroke adds none to
    // the history.
    if (AddStrokeLayer(m_Grown)) {
        if (g_AppContext.m_pLayerHistory)
            g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_BOTH, doc.GetCurLayerIndex(),
                                                  g_AppContext.GetTextBuf("stroke"));
        doc.OnLayersChanged();
    } else {
        MessageBox(g_AppContext.GetTextBuf("except"));
    }
    m_Grown.Free();
    EndDialog(IDOK);
}
