// Asks for the JPEG quality of a flattened picture, showing what the picture becomes at it: the
// compressed size and, in a canvas of its own, the picture decoded from that file.
#pragma once

#include "canvas/ImageSource.h"
#include "canvas/ImageView.h"
#include "foundation/SkinDialog.h"

enum { IDC_JPEG_CANVAS = 20481 };

class CJpegQualityDlg : public CSkinDialog {
public:
    explicit CJpegQualityDlg(CWnd* pParent = nullptr);
    ~CJpegQualityDlg() override;

    CImageView m_View;
    CImageSource m_Source;
    int m_nQuality;  // 1..100 after IDOK
    CString m_strQuality;
    int m_bHighColor;  // no chroma subsampling: the codec gets the quality + 100
    CString m_strSize;

    // Encodes the flattened picture at the chosen quality, shows its size and the decoded look.
    void Reencode();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnInitDialog() override;
    void OnQualityRelease(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHighColor();
    void OnOK() override;
    DECLARE_MESSAGE_MAP()
};

// The text of "compressed" with the size in kilobytes (bytes / 1024).
CString FormatCompressedSize(int nBytes);
