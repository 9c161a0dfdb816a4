/*
 * Lets the user set the size and alignment of a picture on the printer's page, previews it and
 * prints it. OnInitDialog duplicates the document's composite and fits a first size to the page,
 * so the printer's m_Page must be filled before the dialog opens. Typing, spinning or aligning
 * changes the members and then m_rcImage, the one placement that both DrawPreview and OnOK use.
 * The two sizes depend on each other, so writing one edit could set off the handler of the other;
 * m_bWriting stops that loop.
 */
#include "frame/PrintImageDlg.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "classlib/WaitCursor.h"
#include "engine/CubicResize.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "res/resource.h"

namespace {

// The number in an edit, read without any message: FALSE while the text is none yet (empty,
// a lone "."), so that a handler that follows every key waits for the next one.
BOOL ReadEditDouble(HWND hEdit, double* pValue)
{
    // A text of 32 characters or more is refused whole, since cutting it off could yield a
    // different number.
    char text[32] = "";
    if (!hEdit || ::GetWindowTextLengthA(hEdit) >= (int)sizeof(text))
        return FALSE;
    ::GetWindowTextA(hEdit, text, (int)sizeof(text));
    char* end = nullptr;
    // strtod sets errno only on an error, so an old ERANGE has to be cleared first.
    errno = 0;
    const double v = strtod(text, &end);
    // "8." passes as 8, while "1.2.3" fails because text is left over at end. Writing !(v >= 0)
    // instead of v < 0 turns away NaN too.
    if (end == text || *end || errno == ERANGE || !(v >= 0))
        return FALSE;
    *pValue = v;
    return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrintImageDlg, CSkinDialog)
ON_WM_PAINT()
ON_EN_CHANGE(IDC_PRINT_WIDTH, OnWidthChange)
ON_EN_CHANGE(IDC_PRINT_HEIGHT, OnHeightChange)
ON_NOTIFY(UDN_DELTAPOS, IDC_PRINT_WIDTH_SPIN, OnWidthSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_PRINT_HEIGHT_SPIN, OnHeightSpin)
ON_CBN_SELCHANGE(IDC_PRINT_HALIGN, OnAlignChange)
ON_CBN_SELCHANGE(IDC_PRINT_VALIGN, OnAlignChange)
END_MESSAGE_MAP()

CPrintImageDlg::CPrintImageDlg(CWnd* pParent)
    : CSkinDialog(IDD_PRINT_IMAGE, pParent),
      m_pPrinter(&m_Printer),
      m_nHAlign(1),
      m_nVAlign(1),
      m_dHeight(0),
      m_dWidth(0),
      m_rcPreview(0, 0, 0, 0),
      m_bWriting(FALSE)
{
    memset(&m_rcMargins, 0, sizeof m_rcMargins);
    memset(&m_rcImage, 0, sizeof m_rcImage);
}

void CPrintImageDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINT_WIDTH, m_WidthEdit);
    DDX_Control(pDX, IDC_PRINT_HEIGHT, m_HeightEdit);
    DDX_CBIndex(pDX, IDC_PRINT_HALIGN, m_nHAlign);
    DDX_CBIndex(pDX, IDC_PRINT_VALIGN, m_nVAlign);
    DDX_Text(pDX, IDC_PRINT_WIDTH, m_dWidth);
    DDV_MinMaxDouble(pDX, m_dWidth, 0, 100);
    DDX_Text(pDX, IDC_PRINT_HEIGHT, m_dHeight);
    DDV_MinMaxDouble(pDX, m_dHeight, 0, 100);
}

BOOL CPrintImageDlg::OnInitDialog()
{
    // Filling the edits raises EN_CHANGE while there is no picture or fitted size yet, so the
    // handlers stay shut until the end.
    m_bWriting = TRUE;
    CSkinDialog::OnInitDialog();
    m_WidthEdit.SetAllowedChars(".0123456789");
    m_HeightEdit.SetAllowedChars(".0123456789");
    CWnd* place = GetDlgItem(IDC_PRINT_PREVIEW);
    if (place) {
        place->GetWindowRect(&m_rcPreview);
        // DrawPreview and InvalidateRect need client coordinates. Without the control the
        // rectangle stays empty and no preview is drawn.
        ScreenToClient(&m_rcPreview);
    }
    m_rcMargins = PrintMargins(m_pPrinter->m_Page);
    {
        // the merge thread writes the composite
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        // The lock is held just for the duplication; preview and printing later read m_Image
        // without it.
        CDocLockScope lock(&doc);
        m_Image.DuplicateFrom(doc.GetComposite());
    }
    FitPrintSize((int)m_Image.m_nWidth, (int)m_Image.m_nHeight, m_pPrinter->m_Page, &m_dWidth, &m_dHeight);
    UpdateData(FALSE);
    UpdateImageRect();
    m_bWriting = FALSE;
    return TRUE;
}

// Has to run after every change of size or alignment, or the preview and the printout keep the old
// place.
void CPrintImageDlg::UpdateImageRect()
{
    m_rcImage = PrintImageRect(m_pPrinter->m_Page, m_dWidth, m_dHeight, m_nHAlign, m_nVAlign);
}

// The edits show two decimals while the members keep full precision: 3.14159 appears as 3.14, and
// OnOK reads that text back.
void CPrintImageDlg::ShowSizes(BOOL bWidth, BOOL bHeight)
{
    m_bWriting = TRUE;
    CString text;
    if (bWidth) {
        text.Format("%.2f", m_dWidth);
        AfxSetWindowText(m_WidthEdit.m_hWnd, text);
    }
    if (bHeight) {
        text.Format("%.2f", m_dHeight);
        AfxSetWindowText(m_HeightEdit.m_hWnd, text);
    }
    m_bWriting = FALSE;
}

void CPrintImageDlg::SizeChanged(BOOL bHeight, BOOL bRewriteOwn)
{
    // Saved before the call, because FollowPrintSize may change both members.
    const double typed = bHeight ? m_dHeight : m_dWidth;
    FollowPrintSize((int)m_Image.m_nWidth, (int)m_Image.m_nHeight, m_pPrinter->m_Page, bHeight, &m_dWidth,
                    &m_dHeight);
    const double kept = bHeight ? m_dHeight : m_dWidth;
    // The side being typed keeps its text while it stands (so "8." can become "8.5"); it is
    // rewritten when it was lowered to the page.
    const BOOL rewriteOwn = bRewriteOwn || kept < CutToHundredths(typed);
    // The side that follows is always rewritten, the leading one only if needed: 50 typed where
    // the page allows 20 becomes 20.00.
    ShowSizes(bHeight ? TRUE : rewriteOwn, bHeight ? rewriteOwn : TRUE);
    UpdateImageRect();
    InvalidateRect(&m_rcPreview, FALSE);
}

void CPrintImageDlg::OnWidthChange()
{
    double v = 0;
    // While the text is no number, the last valid size and its preview stay.
    if (m_bWriting || !ReadEditDouble(m_WidthEdit.m_hWnd, &v))
        return;
    m_dWidth = v;
    SizeChanged(FALSE, FALSE);
}

void CPrintImageDlg::OnHeightChange()
{
    double v = 0;
    if (m_bWriting || !ReadEditDouble(m_HeightEdit.m_hWnd, &v))
        return;
    m_dHeight = v;
    SizeChanged(TRUE, FALSE);
}

void CPrintImageDlg::OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // Counts from the member, not the text: at 8.0 an iDelta of -1 gives 8.1 and +1 gives 7.9,
    // with 0 as the floor.
    const double v = m_dWidth - ((NMUPDOWN*)pNMHDR)->iDelta * 0.1;
    m_dWidth = v < 0 ? 0 : v;
    SizeChanged(FALSE, TRUE);
}

void CPrintImageDlg::OnHeightSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const double v = m_dHeight - ((NMUPDOWN*)pNMHDR)->iDelta * 0.1;
    m_dHeight = v < 0 ? 0 : v;
    SizeChanged(TRUE, TRUE);
}

void CPrintImageDlg::OnAlignChange()
{
    m_nHAlign = (int)SendDlgItemMessage(IDC_PRINT_HALIGN, CB_GETCURSEL);
    m_nVAlign = (int)SendDlgItemMessage(IDC_PRINT_VALIGN, CB_GETCURSEL);
    UpdateImageRect();
    InvalidateRect(&m_rcPreview, FALSE);
}

void CPrintImageDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawPreview(&dc);
}

void CPrintImageDlg::DrawPreview(CDC* pDC)
{
    const HDC hDC = pDC->GetSafeHdc();
    CRect rc = m_rcPreview;
    if (rc.IsRectEmpty())
        return;
    pDC->FillSolidRect(&rc, RGB(0x80, 0x80, 0x80));
    pDC->Draw3dRect(&rc, RGB(0, 0, 0), RGB(0xDC, 0xDC, 0xDC));

    const PrintPage& page = m_pPrinter->m_Page;
    // The right and bottom margins are 5 wider to leave room for the shadow, which is shifted by
    // 5.
    CRect area(rc.left + 10, rc.top + 10, rc.right - 15, rc.bottom - 15);
    if (page.pageWidthMm10 <= 0 || page.pageHeightMm10 <= 0 || area.IsRectEmpty())
        return;
    // the page's proportions, centred
    CRect sheet = area;
    // Compares the proportions by cross-multiplying, in 64 bits against overflow. An area of 300 x
    // 200 and a page of 2100 x 2970 give 891000 > 420000, so the height limits: w = 200 * 2100 /
    // 2970 = 141, and the sheet starts 79 from the area's left.
    if ((long long)area.Width() * page.pageHeightMm10 > (long long)area.Height() * page.pageWidthMm10) {
        const int w = (int)((long long)area.Height() * page.pageWidthMm10 / page.pageHeightMm10);
        sheet.left = area.left + (area.Width() - w) / 2;
        sheet.right = sheet.left + w;
    } else {
        const int h = (int)((long long)area.Width() * page.pageHeightMm10 / page.pageWidthMm10);
        sheet.top = area.top + (area.Height() - h) / 2;
        sheet.bottom = sheet.top + h;
    }
    CRect shadow = sheet;
    shadow.OffsetRect(5, 5);
    pDC->FillSolidRect(&shadow, RGB(0x40, 0x40, 0x40));
    pDC->FillSolidRect(&sheet, RGB(0xF0, 0xF0, 0xF0));
    pDC->Draw3dRect(&sheet, RGB(0xFF, 0xFF, 0xFF), RGB(0xC0, 0xC0, 0xC0));

    if (page.physWidth <= 0 || page.physHeight <= 0 || !m_Image.m_pData)
        return;
    // Scales m_rcImage from the physical page to the drawn sheet: left 1000 of 5000 on a sheet 141
    // wide lands at 28.
    CRect pic(sheet.left + (int)((long long)m_rcImage.left * sheet.Width() / page.physWidth),
              sheet.top + (int)((long long)m_rcImage.top * sheet.Height() / page.physHeight),
              sheet.left + (int)((long long)m_rcImage.right * sheet.Width() / page.physWidth),
              sheet.top + (int)((long long)m_rcImage.bottom * sheet.Height() / page.physHeight));
    BITMAPINFOHEADER bih;
    memset(&bih, 0, sizeof bih);
    bih.biSize = sizeof bih;
    bih.biWidth = (LONG)m_Image.m_nWidth;
    // A negative height tells GDI that the top row comes first.
    bih.biHeight = -(LONG)m_Image.m_nHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    const int oldMode = ::SetStretchBltMode(hDC, COLORONCOLOR);
    ::StretchDIBits(hDC, pic.left, pic.top, pic.Width(), pic.Height(), 0, 0, (int)m_Image.m_nWidth,
                    (int)m_Image.m_nHeight, m_Image.m_pData, (const BITMAPINFO*)&bih, DIB_RGB_COLORS, SRCCOPY);
    ::SetStretchBltMode(hDC, oldMode);
    HBRUSH black = (HBRUSH)::GetStockObject(BLACK_BRUSH);
    ::FrameRect(hDC, &pic, black);
}

void CPrintImageDlg::OnOK()
{
    // Also reads the alignments; on a failed check the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    // The sizes as typed, kept within the page.
    FollowPrintSize((int)m_Image.m_nWidth, (int)m_Image.m_nHeight, m_pPrinter->m_Page, FALSE, &m_dWidth,
                    &m_dHeight);
    // UpdateData replaced the sizes, so the placement must be worked out again before the bitmap
    // size is taken from it.
    UpdateImageRect();
    CWaitCursor wait;
    const SIZE target = PrintBitmapSize(m_pPrinter->m_Page, m_rcImage);
    int size[2] = {(int)target.cx, (int)target.cy};
    CLPImage printed;
    CCubicResize resize;
    resize.SetImages(&m_Image, &printed);
    // Resampling a photograph to the printer's resolution takes a while: it runs on the worker
    // with the progress dialog, the window answering.
    HRESULT result = E_FAIL;
    // With an empty target or a job that did not start, result stays E_FAIL and nothing is sent to
    // the printer.
    if (size[0] > 0 && size[1] > 0 &&
        g_AppContext.Worker()->StartJob(m_hWnd, &resize, size, 0, 0, 100, 0) != -1)
        result = (HRESULT)resize.m_nRunResult;
    g_AppContext.SetProgress(0);
    if (result != 0 || !printed.m_pData) {
        MessageBox("Error occurs!");
    } else if (m_pPrinter->StartDoc("Lumenpad Image File")) {
        // m_rcImage is measured on the whole sheet, so it is converted to the printer's
        // coordinates before drawing.
        const RECT r = SheetToPrinter(m_pPrinter->m_Page, m_rcImage);
        m_pPrinter->StartPage();
        m_pPrinter->Draw(&printed, r.left, r.top, r.right, r.bottom);
        m_pPrinter->EndPage();
        m_pPrinter->EndDoc();
    }
    EndDialog(IDOK);
}
