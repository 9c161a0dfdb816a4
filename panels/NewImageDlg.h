// The new picture command's dialog: asks for a width and a height. It changes nothing itself;
// after IDOK its opener builds a white picture of that size.
#pragma once

#include "foundation/SkinDialog.h"

class CNewImageDlg : public CSkinDialog {
public:
    explicit CNewImageDlg(CWnd* pParent = nullptr);

    // 1 .. 20000 after IDOK.
    int m_nHeight;
    int m_nWidth;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
