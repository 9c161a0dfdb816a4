/*
 * Turns each click into an outcome: the background answer is carried out here through the command
 * interpreter, the foreground answer is only left as a flag. Both close through OnCancel, so the
 * caller must read m_bStartCutout rather than the dialog's result.
 */
#include "panels/AfterOpenWizardDlg.h"

#include "foundation/AppContext.h"
#include "foundation/CmdInterpreter.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CAfterOpenWizardDlg, CSkinDialog)
ON_BN_CLICKED(IDC_AFTEROPEN_BACKGROUND, OnBackground)
ON_BN_CLICKED(IDC_AFTEROPEN_FOREGROUND, OnForeground)
ON_BN_CLICKED(IDC_AFTEROPEN_DONT_ASK, OnDontAsk)
END_MESSAGE_MAP()

CAfterOpenWizardDlg::CAfterOpenWizardDlg(CWnd* pParent)
    : CSkinDialog(IDD_AFTER_OPEN_WIZARD, pParent), m_pszKey("AfterOpenWizard"), m_bDontAsk(0), m_bStartCutout(FALSE)
{
}

CAfterOpenWizardDlg::~CAfterOpenWizardDlg() {}

void CAfterOpenWizardDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AFTEROPEN_FOREGROUND, m_btnForeground);
    DDX_Control(pDX, IDC_AFTEROPEN_BACKGROUND, m_btnBackground);
    DDX_Check(pDX, IDC_AFTEROPEN_DONT_ASK, m_bDontAsk);
}

BOOL CAfterOpenWizardDlg::OnInitDialog()
{
    // Must come first: its data exchange attaches the two button members to their controls, which
    // the calls below rely on.
    CSkinDialog::OnInitDialog();
    m_btnBackground.SetIcons(IDI_AFTEROPEN_BACKGROUND, IDI_AFTEROPEN_BACKGROUND, 32, 32);
    m_btnForeground.SetIcons(IDI_AFTEROPEN_FOREGROUND, IDI_AFTEROPEN_FOREGROUND, 32, 32);
    // The buttons borrow the application's skin and do not own it.
    m_btnBackground.m_pPainter = &g_AppContext.m_Skin;
    m_btnForeground.m_pPainter = &g_AppContext.m_Skin;
    return TRUE;
}

void CAfterOpenWizardDlg::OnBackground()
{
    // The picture of the subject goes onto a new layer above this background; when the user
    // gives none (or it cannot be read) the wizard stays for another choice.
    if (g_AppContext.m_CmdInterpreter.Execute("Doc_OpenLayer('1')") != 0)
        return;
    MessageBox(g_AppContext.GetText("isbktip"));
    OnCancel();
}

void CAfterOpenWizardDlg::OnForeground()
{
    MessageBox(g_AppContext.GetText("isforetip"));
    m_bStartCutout = TRUE;
    OnCancel();
}

void CAfterOpenWizardDlg::OnDontAsk()
{
    // Without this transfer m_bDontAsk would still hold the state from before the click.
    UpdateData(TRUE);
    // Stored inverted: a checked box (1) writes 0, and clearing it again writes 1.
    g_AppContext.WriteInt(m_pszKey, m_bDontAsk ? 0 : 1);
}
