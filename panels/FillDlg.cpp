/*
 * Takes a colour and an opacity and fills the selection on the current layer, directly in OnOK and
 * without a worker job. The colour handler changes m_Color and repaints the button from it; the
 * slider handler rewrites the percent text. OnOK reads the controls, makes the fill and, only if
 * that succeeded, adds a history step and tells the document that its layers changed.
 */
#include "panels/FillDlg.h"

#include "classlib/CommonDialog.h"
#include "core/LayerHistory.h"
#include "core/SelectionEdit.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CFillDlg, CSkinDialog)
ON_BN_CLICKED(IDC_FILL_COLOR, OnColor)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_FILL_OPACITY, OnOpacityChange)
END_MESSAGE_MAP()

CFillDlg::CFillDlg(CWnd* pParent)
    : CSkinDialog(IDD_FILL, pParent), m_Color(CPixel::FromValue(0xFF000000)), m_nOpacity(100), m_strOpacity("100%")
{
}

void CFillDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILL_COLOR, m_ColorButton);
    DDX_Slider(pDX, IDC_FILL_OPACITY, m_nOpacity);
    DDX_Text(pDX, IDC_FILL_OPACITY_TEXT, m_strOpacity);
}

BOOL CFillDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_ColorButton.SetFlat(FALSE);
    // Replaces whatever m_Color held before DoModal, so an opener cannot preset the fill colour
    // through the member.
    m_Color = CPixel::FromValue((DWORD)g_AppContext.m_ForeColor);
    ShowColor();
    return TRUE;
}

void CFillDlg::ShowColor()
{
    const COLORREF color = RGB(m_Color.red, m_Color.green, m_Color.blue);
    // Both states get the same colour, so that the swatch does not change under the mouse.
    m_ColorButton.SetNormalBkColor(color, FALSE);
    m_ColorButton.SetHoverBkColor(color, FALSE);
    m_ColorButton.Invalidate();
}

void CFillDlg::OnColor()
{
    CColorDialog dlg(RGB(m_Color.red, m_Color.green, m_Color.blue), CC_RGBINIT | CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF chosen = dlg.GetColor();
    // A COLORREF has red in its low byte while FromBGRA takes blue first, hence the reversed
    // order: RGB(255, 128, 0) is passed as 0, 128, 255. Alpha is full because the colour dialog
    // gives none; the opacity goes to the fill separately.
    m_Color = CPixel::FromBGRA(GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 255);
    ShowColor();
}

void CFillDlg::OnOpacityChange(NMHDR*, LRESULT* pResult)
{
    // The slider is read before the text is made from it, and the second exchange shows it: 40
    // becomes "40%".
    UpdateData(TRUE);
    m_strOpacity.Format("%d%%", m_nOpacity);
    UpdateData(FALSE);
    *pResult = 0;
}

void CFillDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // A fill that cannot be made leaves the document as it was, and nothing to record.
    if (FillSelectionOnLayer(&doc, m_Color, m_nOpacity)) {
        if (g_AppContext.m_pLayerHistory)
            g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_BOTH, doc.GetCurLayerIndex(),
                                                  g_AppContext.GetTextBuf("fill"));
        doc.OnLayersChanged();
    }
    // IDOK tells that the entries were accepted, not that something was filled.
    EndDialog(IDOK);
}
