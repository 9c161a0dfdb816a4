/*
 * Sets the worker thread object to its idle state and routes the messages of the thread and its
 * progress dialog through their maps.
 */
#include "engine/ProcessThread.h"

#include "res/resource.h"

StatusProgressProc g_pfnStatusProgress = nullptr;

BEGIN_MESSAGE_MAP(CProcessProgressDlg, CDialog)
    ON_MESSAGE(WM_JOB_CLOSE_PROGRESS, OnCloseProgress)
END_MESSAGE_MAP()
LRESULT CProcessProgressDlg::OnCloseProgress(WPARAM, LPARAM) { return 1; }

CProcessProgressDlg::CProcessProgressDlg() : CDialog(IDD_PROCESS_PROGRESS) {}
BOOL CProcessProgressDlg::OnInitDialog() { return CDialog::OnInitDialog(); }
void CProcessProgressDlg::OnOK() {}
void CProcessProgressDlg::OnCancel() { CDialog::OnCancel(); }

IMPLEMENT_DYNCREATE(CProcessThread, CWinThread)

BEGIN_MESSAGE_MAP(CProcessThread, CWinThread)
    ON_THREAD_MESSAGE(WM_JOB_RUN, OnRunJob)
END_MESSAGE_MAP()
void CProcessThread::OnRunJob(WPARAM, LPARAM) {}

CProcessThread::CProcessThread()
    : m_hNotifyWnd(nullptr), m_bBusy(0), m_nResult(0), m_pParams(nullptr), m_nTag(0), m_pImageJob(nullptr),
      m_pChannelJob(nullptr), m_pJobNotify(nullptr)
{
    // The thread class would otherwise delete the object when the thread ends, which must not
    // happen to a global.
    m_bAutoDelete = FALSE;
}
CProcessThread::~CProcessThread() {}
// FALSE here would end the thread before its message loop starts.
BOOL CProcessThread::InitInstance() { return TRUE; }
