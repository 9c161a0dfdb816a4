// The program's global objects are made before the application starts, in this order, and
// destroyed in the reverse order when the process ends:
//   the owner-drawn menus' Windows version class and list of menus (foundation/OwnerDrawMenu.cpp:
//     a plain number and a list made at its first use and kept to the end, so that no other
//     object's construction or destruction can see when they were made);
//   g_ButtonSkin, the button skin strip (foundation/AppGlobals.cpp, priority 198);
//   g_SplashDlg, the splash window (frame/SplashDlg.cpp, priority 199);
//   theApp, below (priority 200);
//   g_AppContext with the command interpreter, then g_FontCache, then g_ProcessThread
//     (foundation/AppGlobals.cpp, priority 300, in the order of that file);
//   g_SelOpsBar and g_AuxDlg, the floating selection bar and the hidden auxiliary dialog
//     (frame/SelOpsBar.cpp, priority 310).
// The priorities hold this order whichever library the linker puts first. What matters most is
// that the application object outlives the context: the context's destructor writes the
// current colour into the settings file that the application object names.
#include "frame/MainApp.h"

#include "foundation/AppContext.h"
#include "frame/MainFrame.h"
#include "frame/SplashDlg.h"
#include "panels/CustomRatioDlg.h"
#include "panels/InputBoxDlg.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CMainApp theApp __attribute__((init_priority(200)));

// No name of its own: the application's title is string 57344.
CMainApp::CMainApp() {}

BOOL CMainApp::InitInstance()
{
    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
        return FALSE;
    }
    // The HTML tips are pages in the web-browser control; this also starts OLE on this thread.
    AfxEnableControlContainer();

    // Start-up goes on whatever the context could make.
    g_AppContext.Init();
    Enable3dControls();
    // The number slider's typed value goes through the input box; naming it here also keeps
    // the linker from leaving the box out of the program.
    InstallInputBox();
    // The crop panel's custom ratio asks through the dialog of the panels' folder.
    InstallCustomRatioDialog();
    RegisterApplicationPath();

    StartSplash(g_SplashDlg, m_lpCmdLine);

    return LoadMainFrame(this, new CMainFrame);
}

void CMainApp::OnAppAbout()
{
    if (g_SplashDlg.GetSafeHwnd())
        g_SplashDlg.ShowWindow(SW_SHOW);
}
