// The print command's dialog: the printed size in inches (the picture's proportions kept, never
// larger than the page) and its alignment on the page, with a preview of the page; OK prints the
// composite at that size.
#pragma once

#include "foundation/NumEdit.h"
#include "foundation/SkinDialog.h"
#include "frame/ImagePrinter.h"
#include "imaging/LPImage.h"

class CPrintImageDlg : public CSkinDialog {
public:
    explicit CPrintImageDlg(CWnd* pParent = nullptr);

    CImagePrinter m_Printer;
    CImagePrinter* m_pPrinter;
    CNumEdit m_WidthEdit;
    CNumEdit m_HeightEdit;
    int m_nHAlign;
    int m_nVAlign;
    double m_dHeight;  // inches
    double m_dWidth;
    CRect m_rcPreview;
    RECT m_rcMargins;  // sheet pixels
    RECT m_rcImage;    // sheet pixels
    CLPImage m_Image;  // the composite being printed

    // The picture's rectangle on the sheet for the size and alignment now.
    void UpdateImageRect();
    // The page and the picture drawn into the preview rectangle.
    void DrawPreview(CDC* pDC);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPaint();
    void OnWidthChange();
    void OnHeightChange();
    void OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHeightSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnAlignChange();
    // A size typed or stepped: the other side follows; bRewriteOwn also rewrites the side that
    // changed (a spin step, or a value lowered to the page).
    void SizeChanged(BOOL bHeight, BOOL bRewriteOwn);
    // The two sizes as the edits should show them.
    void ShowSizes(BOOL bWidth, BOOL bHeight);
    DECLARE_MESSAGE_MAP()

private:
    // Set while the dialog writes its own edits: their change notices are not the user's.
    BOOL m_bWriting;
};
