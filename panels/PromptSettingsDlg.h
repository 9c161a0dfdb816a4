// The switches of the program's automatic help for new users: the after-open wizard and the
// help pages after choosing a cut-out method or when a result is to be checked. Kept in the
// settings file ([Int], 1 on, on by default).
#pragma once

#include "classlib/Afx.h"
#include "foundation/SkinDialog.h"

class CPromptSettingsDlg : public CSkinDialog {
public:
    explicit CPromptSettingsDlg(CWnd* pParent = nullptr);
    ~CPromptSettingsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_bAfterOpenWizard;
    int m_bPureBk;
    int m_bDbSel;
    int m_bCheckResult;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
