#include "panels/ImageSizeDlg.h"

#include <cstdint>

#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "panels/EditNumber.h"
#include "res/resource.h"

namespace {

const int kMaxSide = 20000;

}  // namespace

BEGIN_MESSAGE_MAP(CImageSizeDlg, CSkinDialog)
ON_EN_CHANGE(IDC_SIZE_WIDTH, OnWidthChange)
ON_EN_CHANGE(IDC_SIZE_HEIGHT, OnHeightChange)
END_MESSAGE_MAP()

CImageSizeDlg::CImageSizeDlg(CWnd* pParent)
    : CSkinDialog(IDD_IMAGE_SIZE, pParent),
      m_nHeight(1),
      m_nWidth(1),
      m_nMethod(RESAMPLE_BICUBIC),
      m_bKeepRatio(1),
      m_bMirroring(FALSE)
{
}

void CImageSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SIZE_WIDTH, m_WidthEdit);
    DDX_Control(pDX, IDC_SIZE_HEIGHT, m_HeightEdit);
    // in the order the user reads them, so that a refusal points at the first wrong one
    DDX_Text(pDX, IDC_SIZE_WIDTH, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 1, kMaxSide);
    DDX_Text(pDX, IDC_SIZE_HEIGHT, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 1, kMaxSide);
    DDX_CBIndex(pDX, IDC_RESAMPLE_METHOD, m_nMethod);
    DDX_Check(pDX, IDC_KEEP_RATIO, m_bKeepRatio);
}

BOOL CImageSizeDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const SIZE size = g_AppContext.m_CompositeDoc.GetSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    UpdateData(FALSE);
    return TRUE;
}

void CImageSizeDlg::FollowRatio(int idFrom, int idTo, int canvasFrom, int canvasTo, int* pTo)
{
    // Writing one side changes the other edit, whose handler must not answer by writing the
    // first back: the number the user is typing stays as typed.
    if (m_bMirroring || canvasFrom < 1 || !::IsDlgButtonChecked(m_hWnd, IDC_KEEP_RATIO))
        return;
    // This follows every key, so it refuses nothing: an emptied edit waits for the next key,
    // and whatever is still wrong is refused with OK.
    int typed = 0;
    if (!ReadEditInt(::GetDlgItem(m_hWnd, idFrom), &typed))
        return;
    // wide: a long canvas side times a typed side passes 32 bits
    int64_t other = (int64_t)canvasTo * typed / canvasFrom;
    other = other < 1 ? 1 : (other > kMaxSide ? kMaxSide : other);
    *pTo = (int)other;
    CString text;
    text.Format("%d", *pTo);
    m_bMirroring = TRUE;
    AfxSetWindowText(::GetDlgItem(m_hWnd, idTo), text);
    m_bMirroring = FALSE;
}

void CImageSizeDlg::OnWidthChange()
{
    const SIZE size = g_AppContext.m_CompositeDoc.GetSize();
    FollowRatio(IDC_SIZE_WIDTH, IDC_SIZE_HEIGHT, size.cx, size.cy, &m_nHeight);
}

void CImageSizeDlg::OnHeightChange()
{
    const SIZE size = g_AppContext.m_CompositeDoc.GetSize();
    FollowRatio(IDC_SIZE_HEIGHT, IDC_SIZE_WIDTH, size.cy, size.cx, &m_nWidth);
}

void CImageSizeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    if (!ResizeDocument(&doc, m_nWidth, m_nHeight, m_nMethod, CAppContext::ShowProgress))
        MessageBox(g_AppContext.GetTextBuf("except"));
    // the history holds the state after the attempt, even of a resize that stopped half-way
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, g_AppContext.GetTextBuf("His_ImageSize"));
    doc.OnLayersChanged();
    EndDialog(IDOK);
}
