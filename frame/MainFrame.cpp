// Placeholder: the main frame is being written.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "frame/MainFrame.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() { m_szPluginFile[0] = 0; }
CMainFrame::~CMainFrame() {}
void CMainFrame::EnterCutoutMode() {}
void CMainFrame::LeaveCutoutMode() {}
void CMainFrame::OnCancelReturn() {}
void CMainFrame::OnConfirmReturn() {}
void CMainFrame::AfterOpen() {}
BOOL CMainFrame::IsCutoutMode() { return FALSE; }
void CMainFrame::ClearTool() {}
void CMainFrame::RefreshToolButtons() {}
CImageView* CMainFrame::GetCanvas() { return &m_wndWorkspace.m_View; }
BOOL CMainFrame::ConfirmDiscard() { return TRUE; }
void CMainFrame::OnTypedKey(UINT) {}
BOOL CMainFrame::HandleShortcutKey(UINT) { return FALSE; }
void CMainFrame::ShowMethodPane(int, BOOL) {}
void CMainFrame::ExpandMethodPane(int) {}
BOOL CMainFrame::HasMethodChooser() { return FALSE; }
int CMainFrame::RunMethodChooser(int*) { return IDCANCEL; }
int CMainFrame::ShowHtmlTip(LPCSTR, LPCSTR) { return 0; }
void CMainFrame::EndProcess(int nExitCode) { exit(nExitCode); }
CMainFrame* GetMainFrame() { CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr; }
