/*
 * Shows a help page in a browser control, with a check box that switches the tip off for good.
 * ShowHtmlTip looks up the setting, fills in the page's path and the key, and only then runs the
 * dialog, since OnInitDialog navigates to the path at once. OnOK stores the choice under the same
 * key, where the next ShowHtmlTip finds it.
 */
#include "panels/HtmlTipDlg.h"

#include <cstdio>
#include <cstring>

#include "foundation/AppContext.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CHtmlTipDlg, CSkinDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CHtmlTipDlg::CHtmlTipDlg(CWnd* pParent) : CSkinDialog(IDD, pParent), m_bNoMore(0)
{
    m_szPath[0] = 0;
    strcpy(m_szKey, "DefaultHtmlTip");
}

void CHtmlTipDlg::DoDataExchange(CDataExchange* pDX)
{
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HTMLTIP_NOMORE, m_NoMoreCheck);
    DDX_Check(pDX, IDC_HTMLTIP_NOMORE, m_bNoMore);
    DDX_Control(pDX, IDOK, m_OkButton);
    DDX_Control(pDX, IDC_HTMLTIP_BROWSER, m_Browser);
}

BOOL CHtmlTipDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    CenterWindow();
    m_Browser.Navigate(m_szPath);
    m_OkButton.SetUseSkin(1);
    m_OkButton.SetCursorId(IDC_HAND_CURSOR);
    if (!m_pParentWnd)
        m_pParentWnd = AfxGetMainWnd();
    // The sizes the dialog was made with came before its controls were bound.
    CRect rc;
    GetClientRect(&rc);
    LayOut(rc.Width(), rc.Height());
    return TRUE;
}

void CHtmlTipDlg::OnSize(UINT nType, int cx, int cy)
{
    CSkinDialog::OnSize(nType, cx, cy);
    if (m_Browser.m_hWnd)
        LayOut(cx, cy);
}

// Keeps a strip along the bottom for the check box and the button. In a client area of 400 x 300
// the browser covers y 5 to 260, and both controls start at y 265, the button at x 280. Each
// window is tested, as a size message can come before the controls are bound.
void CHtmlTipDlg::LayOut(int cx, int cy)
{
    if (m_Browser.m_hWnd)
        m_Browser.MoveWindow(5, 5, cx - 10, cy - 45);
    if (m_OkButton.m_hWnd)
        m_OkButton.MoveWindow(cx - 120, cy - 35, 95, 25);
    if (m_NoMoreCheck.m_hWnd)
        m_NoMoreCheck.MoveWindow(5, cy - 35, 200, 30);
}

void CHtmlTipDlg::OnOK()
{
    UpdateData(TRUE);
    // The setting means "show", the reverse of the check box: ticked stores 0. It is written only
    // here, so closing the dialog without OK keeps the old setting.
    g_AppContext.WriteInt(m_szKey, m_bNoMore ? 0 : 1);
    m_Browser.Stop();
    EndDialog(IDOK);
}

int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey)
{
    // A setting never written reads as 1, so a tip appears until the user switches it off.
    if (!lpszPage || !lpszKey || g_AppContext.GetInt(lpszKey, 1) == 0)
        return 0;
    CHtmlTipDlg dlg;
    // A cut key would switch off some other setting, a cut path show the wrong page.
    if (strlen(lpszKey) >= sizeof(dlg.m_szKey))
        return 0;
    int n = snprintf(dlg.m_szPath, sizeof(dlg.m_szPath), "%shelp\\%s", (LPCSTR)g_AppContext.GetText("Workdir"),
                     lpszPage);
    // snprintf answers the length the whole path needs without its terminator, so n equal to the
    // buffer's size already means that a character was cut.
    if (n < 0 || n >= (int)sizeof(dlg.m_szPath))
        return 0;
    strcpy(dlg.m_szKey, lpszKey);
    dlg.DoModal();
    // Tells that the tip was shown, however the user closed it.
    return 1;
}
