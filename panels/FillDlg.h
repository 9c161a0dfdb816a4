// The fill command's dialog: fills the selection on the current layer with a colour at a
// chosen opacity, as one step of the layer history.
#pragma once

#include "foundation/ButtonST.h"
#include "foundation/SkinDialog.h"
#include "imaging/Pixel.h"

class CFillDlg : public CSkinDialog {
public:
    explicit CFillDlg(CWnd* pParent = nullptr);

    CPixel m_Color;  // the fill; the current colour once the dialog is up
    CButtonST m_ColorButton;
    int m_nOpacity;  // percent, 0 .. 100
    CString m_strOpacity;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnColor();
    void OnOpacityChange(NMHDR* pNMHDR, LRESULT* pResult);
    // The colour button shows the fill colour.
    void ShowColor();
    DECLARE_MESSAGE_MAP()
};
