#include "panels/CanvasSizeDlg.h"

#include <cstdint>

#include "classlib/CommonDialog.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "panels/EditNumber.h"
#include "res/resource.h"

namespace {

const int kMaxExtension = 10000;
const int kMaxSide = 20000;

int ClampSide(int64_t v)
{
    return v < 1 ? 1 : (v > kMaxSide ? kMaxSide : (int)v);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCanvasSizeDlg, CSkinDialog)
ON_EN_CHANGE(IDC_EXTEND_LEFT, OnEdgeChange)
ON_EN_CHANGE(IDC_EXTEND_TOP, OnEdgeChange)
ON_BN_CLICKED(IDC_SYMMETRIC, OnSymmetric)
ON_BN_CLICKED(IDC_FILL_COLOR, OnColor)
END_MESSAGE_MAP()

CCanvasSizeDlg::CCanvasSizeDlg(CWnd* pParent)
    : CSkinDialog(IDD_CANVAS_SIZE, pParent),
      m_Color(CPixel::FromValue(0xFFFFFFFF)),
      m_bSymmetric(1),
      m_nBottom(0),
      m_nLeft(0),
      m_nRight(0),
      m_nTop(0)
{
}

void CCanvasSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXTEND_TOP, m_TopEdit);
    DDX_Control(pDX, IDC_EXTEND_RIGHT, m_RightEdit);
    DDX_Control(pDX, IDC_EXTEND_LEFT, m_LeftEdit);
    DDX_Control(pDX, IDC_EXTEND_BOTTOM, m_BottomEdit);
    DDX_Control(pDX, IDC_FILL_COLOR, m_ColorButton);
    DDX_Check(pDX, IDC_SYMMETRIC, m_bSymmetric);
    // in the order the user reads them, so that a refusal points at the first wrong one
    DDX_Text(pDX, IDC_EXTEND_TOP, m_nTop);
    DDV_MinMaxInt(pDX, m_nTop, -kMaxExtension, kMaxExtension);
    DDX_Text(pDX, IDC_EXTEND_LEFT, m_nLeft);
    DDV_MinMaxInt(pDX, m_nLeft, -kMaxExtension, kMaxExtension);
    DDX_Text(pDX, IDC_EXTEND_RIGHT, m_nRight);
    DDV_MinMaxInt(pDX, m_nRight, -kMaxExtension, kMaxExtension);
    DDX_Text(pDX, IDC_EXTEND_BOTTOM, m_nBottom);
    DDV_MinMaxInt(pDX, m_nBottom, -kMaxExtension, kMaxExtension);
}

BOOL CCanvasSizeDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_ColorButton.SetFlat(FALSE);
    m_TopEdit.SetAllowedChars("-0123456789");
    m_RightEdit.SetAllowedChars("-0123456789");
    m_LeftEdit.SetAllowedChars("-0123456789");
    m_BottomEdit.SetAllowedChars("-0123456789");
    m_Color = CPixel::FromValue((DWORD)g_AppContext.m_ForeColor);
    UpdateSymmetric();
    return TRUE;
}

void CCanvasSizeDlg::UpdateSymmetric()
{
    m_RightEdit.EnableWindow(!m_bSymmetric);
    m_BottomEdit.EnableWindow(!m_bSymmetric);
    if (m_bSymmetric) {
        m_nRight = m_nLeft;
        m_nBottom = m_nTop;
    }
    const COLORREF color = RGB(m_Color.red, m_Color.green, m_Color.blue);
    m_ColorButton.SetNormalBkColor(color, FALSE);
    m_ColorButton.SetHoverBkColor(color, FALSE);
    UpdateData(FALSE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CCanvasSizeDlg::OnEdgeChange()
{
    // This follows every key, so it refuses nothing: a text that is no number yet (a "-" on
    // its way to a negative number, or nothing) waits for the next key, and whatever is still
    // wrong is refused with OK. The right and bottom edits have no change handler.
    if (!m_bSymmetric)
        return;
    int left = 0, top = 0;
    if (!ReadEditInt(m_LeftEdit.m_hWnd, &left) || !ReadEditInt(m_TopEdit.m_hWnd, &top))
        return;
    m_nLeft = left;
    m_nTop = top;
    // Only the followers are written: setting the text of the edit being typed in would put
    // its caret back at the start, so the next key would land in front of what was typed.
    m_nRight = left;
    m_nBottom = top;
    CString text;
    text.Format("%d", m_nRight);
    AfxSetWindowText(m_RightEdit.m_hWnd, text);
    text.Format("%d", m_nBottom);
    AfxSetWindowText(m_BottomEdit.m_hWnd, text);
}

void CCanvasSizeDlg::OnSymmetric()
{
    UpdateData(TRUE);
    UpdateSymmetric();
}

void CCanvasSizeDlg::OnColor()
{
    UpdateData(TRUE);
    CColorDialog dlg(RGB(m_Color.red, m_Color.green, m_Color.blue), CC_RGBINIT | CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF chosen = dlg.GetColor();
    m_Color = CPixel::FromBGRA(GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 255);
    UpdateSymmetric();
}

void CCanvasSizeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    const SIZE size = doc.GetSize();
    const int width = ClampSide((int64_t)m_nLeft + m_nRight + size.cx);
    const int height = ClampSide((int64_t)m_nTop + m_nBottom + size.cy);
    if (!doc.ResizeCanvas((UINT)width, (UINT)height, m_nLeft, m_nTop, m_Color.Value()))
        MessageBox(g_AppContext.GetTextBuf("except"));
    // the history holds the state after the attempt, whatever it gave
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, g_AppContext.GetTextBuf("His_CavasSize"));
    doc.OnLayersChanged();
    EndDialog(IDOK);
}
