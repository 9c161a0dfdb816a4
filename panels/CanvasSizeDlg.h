// The canvas size command's dialog: extends the canvas by a number of pixels on each side
// (negative numbers crop), filling the new area with a colour; with "symmetric" the right and
// bottom sides follow the left and top.
#pragma once

#include "foundation/ButtonST.h"
#include "foundation/NumEdit.h"
#include "foundation/SkinDialog.h"
#include "imaging/Pixel.h"

class CCanvasSizeDlg : public CSkinDialog {
public:
    explicit CCanvasSizeDlg(CWnd* pParent = nullptr);

    CPixel m_Color;  // fill of the new area; the current colour once the dialog is up
    CNumEdit m_TopEdit;
    CNumEdit m_RightEdit;
    CNumEdit m_LeftEdit;
    CNumEdit m_BottomEdit;
    CButtonST m_ColorButton;
    int m_bSymmetric;
    // Pixels added on each side, -10000 .. 10000.
    int m_nBottom;
    int m_nLeft;
    int m_nRight;
    int m_nTop;

    // Right and bottom follow left and top while symmetric (their edits disabled); the colour
    // button shows the fill colour; the controls show the members.
    void UpdateSymmetric();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnEdgeChange();
    void OnSymmetric();
    void OnColor();
    DECLARE_MESSAGE_MAP()
};
