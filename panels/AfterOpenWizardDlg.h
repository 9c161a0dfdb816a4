// Guidance after a picture of one layer was opened: is it a background that still needs a
// subject, a subject to cut out, or neither? The frame acts on the answer once the wizard has
// ended (a cut-out is begun there); a "don't ask again" check is written to the settings at once.
#pragma once

#include "classlib/Afx.h"
#include "foundation/ButtonST.h"
#include "foundation/SkinDialog.h"

class CAfterOpenWizardDlg : public CSkinDialog {
public:
    explicit CAfterOpenWizardDlg(CWnd* pParent = nullptr);
    ~CAfterOpenWizardDlg() override;

    BOOL OnInitDialog() override;

    // The settings key ([Int]) that decides whether the wizard is shown at all.
    const char* m_pszKey;
    CButtonST m_btnForeground;  // 1100
    CButtonST m_btnBackground;  // 1099
    int m_bDontAsk;
    // The user said the picture is the subject to cut out: the caller begins a cut-out.
    BOOL m_bStartCutout;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBackground();
    void OnForeground();
    void OnDontAsk();
    DECLARE_MESSAGE_MAP()
};
