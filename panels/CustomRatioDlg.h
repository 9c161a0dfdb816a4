// Asks for a width-to-height ratio as two numbers; the crop tool's panel opens it for its
// custom ratio and takes width / height.
#pragma once

#include "foundation/SkinDialog.h"

class CCustomRatioDlg : public CSkinDialog {
public:
    explicit CCustomRatioDlg(CWnd* pParent = nullptr);

    // Preset by the opener; after IDOK both lie within 0.1 .. 10000.
    double m_dHeight;
    double m_dWidth;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Asks through the dialog for a ratio, preset to *pWidth : *pHeight; TRUE after OK, with both set.
BOOL AskCustomRatio(CWnd* pParent, double* pWidth, double* pHeight);
// Points the crop panel's custom ratio at AskCustomRatio.
void InstallCustomRatioDialog();
