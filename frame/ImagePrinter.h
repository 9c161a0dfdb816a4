// The printer the picture goes to: chosen through the system's print set-up dialog, with its
// page metrics, and a 32-bit picture drawn on it.
#pragma once

#include "classlib/Afx.h"
#include "frame/PrintLayout.h"
#include "imaging/LPImage.h"

class CImagePrinter {
public:
    CImagePrinter();
    ~CImagePrinter();
    CImagePrinter(const CImagePrinter&) = delete;
    CImagePrinter& operator=(const CImagePrinter&) = delete;

    // Lets the user choose a printer; TRUE when one that can stretch pictures was chosen.
    BOOL Setup(CWnd* pParent);
    // Takes hDC as the printer (it is deleted with the printer): TRUE when it can stretch
    // pictures; otherwise it is deleted at once and the user told.
    BOOL AttachDC(HDC hDC);
    void GetPageSizeInches(double* pWidth, double* pHeight) const;
    BOOL StartDoc(LPCSTR lpszDocName);
    void StartPage();
    void EndPage();
    // Ends the document and lets the printer go.
    void EndDoc();
    // Draws image, stretched, into rect of the printer's own coordinates. The image's rows are
    // turned upside down for it and stay so.
    BOOL Draw(CLPImage* image, int left, int top, int right, int bottom);
    HDC GetDC() const { return m_hDC; }

    char m_szDocName[64];
    BITMAPV5HEADER m_Header;
    HDC m_hDC;
    BYTE m_DevMode[148];
    PrintPage m_Page;

private:
    void DeleteDC();
};
