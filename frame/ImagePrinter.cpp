/*
 * Holds one printer device context from its choice to the end of the print job. Setup gets the
 * context from the dialog and passes it to AttachDC, which checks it and reads the page metrics
 * that GetPageSizeInches later converts. Printing then runs StartDoc, StartPage, Draw, EndPage and
 * EndDoc; EndDoc releases the context, so another job needs a new Setup or AttachDC.
 */
#include "frame/ImagePrinter.h"

#include <algorithm>
#include <cstring>

#include "classlib/CommonDialog.h"

CImagePrinter::CImagePrinter() : m_hDC(nullptr)
{
    m_szDocName[0] = 0;
    memset(&m_Header, 0, sizeof m_Header);
    memset(m_DevMode, 0, sizeof m_DevMode);
    memset(&m_Page, 0, sizeof m_Page);
}

CImagePrinter::~CImagePrinter()
{
    DeleteDC();
}

void CImagePrinter::DeleteDC()
{
    if (m_hDC)
        ::DeleteDC(m_hDC);
    m_hDC = nullptr;
}

BOOL CImagePrinter::Setup(CWnd* pParent)
{
    // The old printer goes before the dialog opens, so a cancel leaves none attached.
    DeleteDC();
    CPrintDialog dlg(TRUE,
                     PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE | PD_RETURNDC,
                     pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (!AttachDC(dlg.GetPrinterDC()))
        return FALSE;
    if (dlg.m_pd.hDevMode) {
        const DEVMODEA* mode = (const DEVMODEA*)::GlobalLock(dlg.m_pd.hDevMode);
        if (mode) {
            // The smaller size wins: a driver's block longer than the 148-byte buffer is cut, and
            // a shorter one is not read past its end.
            memcpy(m_DevMode, mode, std::min(sizeof m_DevMode, (size_t)::GlobalSize(dlg.m_pd.hDevMode)));
            ::GlobalUnlock(dlg.m_pd.hDevMode);
        }
    }
    return TRUE;
}

BOOL CImagePrinter::AttachDC(HDC hDC)
{
    DeleteDC();
    if (!hDC)
        return FALSE;
    // Draw relies on StretchDIBits, so a device without it is refused before any metrics are
    // stored.
    if (!(::GetDeviceCaps(hDC, RASTERCAPS) & RC_STRETCHDIB)) {
        ::DeleteDC(hDC);
        AfxMessageBox("Printer does not support StretchDIBits.", MB_OK);
        return FALSE;
    }
    m_hDC = hDC;
    // Tenths of a millimetre: a height of 297 mm is stored as 2970.
    m_Page.pageHeightMm10 = (short)(::GetDeviceCaps(hDC, VERTSIZE) * 10);
    m_Page.pageWidthMm10 = (short)(::GetDeviceCaps(hDC, HORZSIZE) * 10);
    m_Page.dpiX = (short)::GetDeviceCaps(hDC, LOGPIXELSX);
    m_Page.dpiY = (short)::GetDeviceCaps(hDC, LOGPIXELSY);
    m_Page.physWidth = ::GetDeviceCaps(hDC, PHYSICALWIDTH);
    m_Page.physHeight = ::GetDeviceCaps(hDC, PHYSICALHEIGHT);
    m_Page.offsetX = ::GetDeviceCaps(hDC, PHYSICALOFFSETX);
    m_Page.offsetY = ::GetDeviceCaps(hDC, PHYSICALOFFSETY);
    return TRUE;
}

void CImagePrinter::GetPageSizeInches(double* pWidth, double* pHeight) const
{
    PrintPageInches(m_Page, pWidth, pHeight);
}

BOOL CImagePrinter::StartDoc(LPCSTR lpszDocName)
{
    // Without a printer this succeeds and the page calls do nothing; only Draw reports FALSE.
    if (!m_hDC)
        return TRUE;
    DOCINFOA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.lpszDocName = lpszDocName;
    return ::StartDocA(m_hDC, &info) >= 0;
}

void CImagePrinter::StartPage()
{
    if (m_hDC)
        ::StartPage(m_hDC);
}

void CImagePrinter::EndPage()
{
    if (m_hDC)
        ::EndPage(m_hDC);
}

void CImagePrinter::EndDoc()
{
    if (m_hDC)
        ::EndDoc(m_hDC);
    DeleteDC();
}

BOOL CImagePrinter::Draw(CLPImage* image, int left, int top, int right, int bottom)
{
    if (!m_hDC || !image || !image->m_pData)
        return FALSE;
    const int w = (int)image->m_nWidth, h = (int)image->m_nHeight;
    // The header describes a bottom-up bitmap.
    for (int y = 0; y < h / 2; y++) {
        // Rows swap in pairs from the outside in: with h = 5, rows 0 and 4, then 1 and 3, while
        // row 2 stays.
        CPixel* a = image->GetBuffer(0, y);
        CPixel* b = image->GetBuffer(0, h - 1 - y);
        std::swap_ranges(a, a + w, b);
    }
    memset(&m_Header, 0, sizeof m_Header);
    m_Header.bV5Size = sizeof m_Header;
    m_Header.bV5Width = w;
    // A positive height means the first row in memory is the bottom one, hence the swap above.
    m_Header.bV5Height = h;
    m_Header.bV5Planes = 1;
    m_Header.bV5BitCount = 32;
    m_Header.bV5Compression = BI_RGB;
    m_Header.bV5CSType = 0x57696E20;  // LCS_WINDOWS_COLOR_SPACE, 'Win '
    return ::StretchDIBits(m_hDC, left, top, right - left, bottom - top, 0, 0, w, h, image->m_pData,
                           (const BITMAPINFO*)&m_Header, DIB_RGB_COLORS, SRCCOPY) != 0;
}
