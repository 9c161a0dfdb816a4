/*
 * Shows four on/off switches as check boxes and keeps them in the settings. The stored values go
 * into the members before the boxes are first filled; OK reads the boxes back and writes all four,
 * and nothing is written before that.
 */
#include "panels/PromptSettingsDlg.h"

#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

// The switches' keys, in the order they are written.
const char* const kKeys[] = {"AfterOpenWizard", "PureBk", "DbSel", "Check Result"};

}  // namespace

CPromptSettingsDlg::CPromptSettingsDlg(CWnd* pParent)
    : CSkinDialog(IDD_PROMPT_SETTINGS, pParent), m_bAfterOpenWizard(0), m_bPureBk(0), m_bDbSel(0), m_bCheckResult(0)
{
}

CPromptSettingsDlg::~CPromptSettingsDlg() {}

void CPromptSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PROMPT_AFTER_OPEN, m_bAfterOpenWizard);
    DDX_Check(pDX, IDC_PROMPT_PURE_BK, m_bPureBk);
    DDX_Check(pDX, IDC_PROMPT_DBSEL, m_bDbSel);
    DDX_Check(pDX, IDC_PROMPT_CHECK_RESULT, m_bCheckResult);
}

BOOL CPromptSettingsDlg::OnInitDialog()
{
    // Must follow the order of kKeys, as must the array in OnOK: the loops pair keys and members
    // by index alone.
    int* const values[] = {&m_bAfterOpenWizard, &m_bPureBk, &m_bDbSel, &m_bCheckResult};
    for (int i = 0; i < 4; ++i)
        *values[i] = g_AppContext.GetInt(kKeys[i], 1) ? 1 : 0;
    // Comes after the loading because the base fills the boxes from the members; earlier, they
    // would show the constructor's zeros.
    CSkinDialog::OnInitDialog();
    return TRUE;
}

void CPromptSettingsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const int values[] = {m_bAfterOpenWizard, m_bPureBk, m_bDbSel, m_bCheckResult};
    for (int i = 0; i < 4; ++i)
        g_AppContext.WriteInt(kKeys[i], values[i]);
    EndDialog(IDOK);
}
