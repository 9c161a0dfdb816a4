// Placeholder: start-up is being written. For now the frame is made and shown.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "frame/MainApp.h"

#include "foundation/AppContext.h"
#include "frame/MainFrame.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
END_MESSAGE_MAP()

CMainApp theApp __attribute__((init_priority(200)));

CMainApp::CMainApp() {}

BOOL CMainApp::InitInstance() {
    g_AppContext.Init();
    CMainFrame* pFrame = new CMainFrame;
    m_pMainWnd = pFrame;
    if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    pFrame->UpdateWindow();
    return TRUE;
}

void CMainApp::OnAppAbout() {}
void RegisterApplicationPath() {}
