/*
 * Turns a quality and a colour check into a real JPEG encode, so that the user judges an actual
 * result. A released slider or a clicked check reads the controls into the fields, and Reencode
 * works from those fields. The canvas window is made while the dialog is being created, then moved
 * over a placeholder control.
 */
#include "panels/JpegQualityDlg.h"

#include "engine/JpegSizeTest.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

CString FormatCompressedSize(int nBytes)
{
    // The "compressed" text is itself the format, so it must take one double: 1536 bytes arrive as
    // 1.5.
    CString text;
    text.Format(g_AppContext.GetTextBuf("compressed"), nBytes / 1024.0);
    return text;
}

BEGIN_MESSAGE_MAP(CJpegQualityDlg, CSkinDialog)
ON_WM_CREATE()
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_JPEG_SLIDER, OnQualityRelease)
ON_BN_CLICKED(IDC_JPEG_HIGHCOLOR, OnHighColor)
END_MESSAGE_MAP()

CJpegQualityDlg::CJpegQualityDlg(CWnd* pParent)
    : CSkinDialog(IDD_JPEG_QUALITY, pParent), m_nQuality(80), m_strQuality("80%"), m_bHighColor(1)
{
}

CJpegQualityDlg::~CJpegQualityDlg() = default;

void CJpegQualityDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Slider(pDX, IDC_JPEG_SLIDER, m_nQuality);
    DDX_Text(pDX, IDC_JPEG_PERCENT, m_strQuality);
    DDX_Check(pDX, IDC_JPEG_HIGHCOLOR, m_bHighColor);
    DDX_Text(pDX, IDC_JPEG_SIZE, m_strSize);
}

int CJpegQualityDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CSkinDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_View.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, IDC_JPEG_CANVAS))
        return -1;
    return 0;
}

BOOL CJpegQualityDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    CWnd* pPlace = GetDlgItem(IDC_JPEG_PREVIEW);
    if (pPlace) {
        CRect rc;
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
        m_View.MoveWindow(&rc);
    }
    Reencode();
    return TRUE;
}

void CJpegQualityDlg::Reencode()
{
    if (m_nQuality == 0)
        m_nQuality = 1;
    // One number carries both choices: quality 80 goes in as 180 with the check set, as 80
    // without.
    int quality = m_nQuality + (m_bHighColor ? 100 : 0);
    CJpegSizeTest test;
    {
        // the merge thread writes the composite
        CDocLockScope lock(&g_AppContext.m_CompositeDoc);
        test.SetImages(g_AppContext.m_CompositeDoc.GetComposite(), &m_Source.m_Image);
        test.Process(&quality);
    }
    m_strSize = FormatCompressedSize(test.GetCompressedSize());
    UpdateData(FALSE);
    m_View.SetSource(&m_Source);
    m_View.Refresh();
}

void CJpegQualityDlg::OnQualityRelease(NMHDR*, LRESULT* pResult)
{
    // Reading comes before formatting, because this call also refills m_strQuality with the old
    // text from its control.
    UpdateData(TRUE);
    m_strQuality.Format("%d%%", m_nQuality);
    UpdateData(FALSE);
    Reencode();
    if (pResult)
        *pResult = 0;
}

void CJpegQualityDlg::OnHighColor()
{
    UpdateData(TRUE);
    Reencode();
}

void CJpegQualityDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_nQuality == 0)
        m_nQuality = 1;
    EndDialog(IDOK);
}
