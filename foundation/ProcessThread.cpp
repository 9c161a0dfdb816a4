#include "foundation/ProcessThread.h"

#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

// m_hProgressDlg once the job has ended before its dialog existed; never a window.
const HWND kJobEnded = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));

// Where the running job's progress goes. The progress callback is a plain function without
// context, and it runs on the worker thread during the run: the job's receivers are taken
// from here rather than from the thread object, whose fields the next caller may be about to
// write once the job has ended.
struct RunningJob {
    HWND hNotifyWnd;
    IJobNotify* pNotify;
};
thread_local const RunningJob* t_pRunningJob = nullptr;

}  // namespace

int ProcessProgressCallback(int kind, int value)
{
    if (kind != 1)
        return 0;
    if (const RunningJob* job = t_pRunningJob) {
        if (job->hNotifyWnd)
            ::PostMessageA(job->hNotifyWnd, WM_JOB_NOTIFY, 0, (LPARAM)value);
        if (job->pNotify)
            job->pNotify->OnJobNotify(0, value);
    }
    // The context hands the value to the status bar, which takes it over on its own thread.
    g_AppContext.SetProgress(value);
    return 0;
}

// ---- the progress dialog ----

BEGIN_MESSAGE_MAP(CProcessProgressDlg, CDialog)
    ON_MESSAGE(WM_JOB_CLOSE_PROGRESS, OnCloseProgress)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CProcessProgressDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    g_AppContext.m_Skin.FillTiled(pDC, rc);
    return TRUE;
}

CProcessProgressDlg::CProcessProgressDlg() : CDialog(IDD_PROCESS_PROGRESS) {}

BOOL CProcessProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The worker waits only 10 ms before a run, so a short job may end before this window
    // exists; the worker then found no window to post the close to, and we close ourselves.
    if (m_pThread && m_pThread->m_hProgressDlg.exchange(m_hWnd) == kJobEnded)
        EndDialog(IDCANCEL);
    return TRUE;
}

void CProcessProgressDlg::OnOK() {}

void CProcessProgressDlg::OnCancel()
{
    if (m_pThread && m_pThread->IsBusy()) {
        // The end of the job closes the dialog: a processor that does not look at its abort flag
        // runs on to its end, and the dialog stays until then, answering meanwhile.
        m_pThread->CancelJob();
        return;
    }
    CDialog::OnCancel();
}

LRESULT CProcessProgressDlg::OnCloseProgress(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 1;
}

// ---- the thread ----

IMPLEMENT_DYNCREATE(CProcessThread, CWinThread)

BEGIN_MESSAGE_MAP(CProcessThread, CWinThread)
    ON_THREAD_MESSAGE(WM_JOB_RUN, OnRunJob)
END_MESSAGE_MAP()

CProcessThread::CProcessThread()
    : m_hNotifyWnd(nullptr), m_bBusy(0), m_nResult(0), m_pParams(nullptr), m_nTag(0), m_pImageJob(nullptr),
      m_pChannelJob(nullptr), m_pJobNotify(nullptr), m_hProgressDlg(nullptr)
{
    // a static object: the thread's end must not delete it
    m_bAutoDelete = FALSE;
    m_dlgProgress.m_pThread = this;
    m_hIdle = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

CProcessThread::~CProcessThread()
{
    Stop();
    if (m_hIdle)
        ::CloseHandle(m_hIdle);
}

BOOL CProcessThread::WaitIdle()
{
    CWinThread* pThread = AfxGetThread();
    while (m_bBusy) {
        // What is queued already is served first: a wait wakes only for input that is new.
        MSG msg;
        while (m_bBusy && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage((int)msg.wParam);
                return FALSE;
            }
            if (!pThread || !pThread->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        if (!m_bBusy)
            break;
        const DWORD got = ::MsgWaitForMultipleObjectsEx(m_hIdle ? 1 : 0, m_hIdle ? &m_hIdle : nullptr,
                                                        m_hIdle ? INFINITE : 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (got == WAIT_FAILED)
            return FALSE;
    }
    return TRUE;
}

BOOL CProcessThread::InitInstance()
{
    return TRUE;
}

int CProcessThread::StartJob(HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo, int hi,
                             int noModal)
{
    return Start(0, notifyWnd, job, params, tag, lo, hi, noModal);
}

int CProcessThread::StartChannelJob(HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo,
                                    int hi, int noModal)
{
    return Start(1, notifyWnd, job, params, tag, lo, hi, noModal);
}

int CProcessThread::Start(WPARAM kind, HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo,
                          int hi, int noModal)
{
    // The job of another window or tool may still run: its notices and this thread's windows are
    // served while this start waits for it.
    if (!WaitIdle()) {
        m_nResult = -1;
        return -1;
    }
    if (!job) {
        // Nothing to run: refused at once, without a dialog that no job would close. Its notify
        // object was meant for this job only.
        m_notifyLock.Lock();
        m_pJobNotify = nullptr;
        m_notifyLock.Unlock();
        m_nResult = -1;
        return -1;
    }
    m_nTag = tag;
    m_pParams = params;
    m_hNotifyWnd = notifyWnd;
    // only one of them is the job: the other may point at a processor that is gone by now
    m_pImageJob = kind == 0 ? job : nullptr;
    m_pChannelJob = kind == 1 ? job : nullptr;
    m_hProgressDlg = nullptr;
    m_notifyLock.Lock();
    m_pRunNotify = m_pJobNotify;
    m_nRunNotifySets = m_nNotifySets;
    m_notifyLock.Unlock();
    // A cancel that came after the processor's last look at its abort flag is still set; it
    // belonged to the earlier run and must not stop this one.
    job->m_bAbort = 0;
    if (m_hIdle)
        ::ResetEvent(m_hIdle);
    m_bBusy = 1;
    job->SetProgressRange(lo, hi);
    job->SetCallback(ProcessProgressCallback);
    if (!PostToWorker(WM_JOB_RUN, kind)) {
        // no worker to run it: refused, as a job nobody would hear of
        m_nResult = -1;
        EndJob();
    }
    if (noModal == 0)
        return (int)m_dlgProgress.DoModal();
    return noModal;
}

void CProcessThread::SetJobNotify(IJobNotify* pNotify)
{
    m_notifyLock.Lock();
    m_pJobNotify = pNotify;
    ++m_nNotifySets;
    m_notifyLock.Unlock();
}

void CProcessThread::CancelJob()
{
    if (!m_bBusy)
        return;
    CImageProcessor* job = m_pImageJob ? m_pImageJob : m_pChannelJob;
    if (job)
        job->Abort();
}

BOOL CProcessThread::IsBusy() const
{
    return m_bBusy != 0;
}

int CProcessThread::GetResult() const
{
    return m_nResult;
}

BOOL CProcessThread::PostToWorker(UINT message, WPARAM wParam)
{
    if (!m_hThread)
        return FALSE;
    // A thread that has only just been started may not have its message queue yet.
    while (!PostThreadMessage(message, wParam, 0)) {
        if (::WaitForSingleObject(m_hThread, 0) != WAIT_TIMEOUT)
            return FALSE;
        ::Sleep(1);
    }
    return TRUE;
}

void CProcessThread::EndJob()
{
    HWND hDlg = m_hProgressDlg.exchange(kJobEnded);
    m_bBusy = 0;
    if (m_hIdle)
        ::SetEvent(m_hIdle);
    if (hDlg && hDlg != kJobEnded)
        ::PostMessageA(hDlg, WM_JOB_CLOSE_PROGRESS, 0, 0);
}

void CProcessThread::ForgetRunNotify()
{
    // Forgotten only while it is still this job's: the next caller may have set its own.
    m_notifyLock.Lock();
    if (m_nNotifySets == m_nRunNotifySets)
        m_pJobNotify = nullptr;
    m_notifyLock.Unlock();
}

void CProcessThread::OnRunJob(WPARAM wParam, LPARAM)
{
    // The completion goes to this job's receivers, taken while the job is still ours: once
    // busy is cleared the user-interface thread may store the next job over these fields.
    const RunningJob job = {m_hNotifyWnd, m_pRunNotify};
    if (!job.hNotifyWnd && !job.pNotify) {
        // nobody would hear of the run: refused, and the refusal is this job's result
        m_nResult = -1;
        EndJob();
        return;
    }
    ::Sleep(10);
    CImageProcessor* processor = wParam == 0 ? m_pImageJob : wParam == 1 ? m_pChannelJob : nullptr;
    if (!processor) {
        // Nothing to run, but the job was handed over: left as it is the worker would stay
        // busy for good, and the job's dialog, every later StartJob and the stop at the end of
        // the run would wait for it.
        m_nResult = -1;
        ForgetRunNotify();
        EndJob();
        return;
    }
    const int nTag = m_nTag;
    m_bBusy = 1;
    t_pRunningJob = &job;
    const int result = wParam == 0 ? processor->Process(m_pParams) : processor->ProcessChannel(m_pParams);
    // The job's own result goes with it before anyone hears of the end, so that its owner reads
    // this run's answer even when another job has run by the time the notice is handled.
    processor->m_nRunResult = result;
    m_nResult = result;
    t_pRunningJob = nullptr;
    // The notify object hears of the end while the worker is still busy: its owner waits for
    // the worker to be idle and may then free the object or hand the processor a new job.
    if (job.pNotify)
        job.pNotify->OnJobNotify(1, nTag);
    ForgetRunNotify();
    EndJob();
    // The window's handler, on the other hand, may start the next job: its message comes once
    // the worker is idle.
    if (job.hNotifyWnd)
        ::PostMessageA(job.hNotifyWnd, WM_JOB_NOTIFY, 1, (LPARAM)nTag);
}

void CProcessThread::Stop()
{
    if (!m_hThread)
        return;
    if (m_bBusy) {
        CancelJob();
        while (m_bBusy && ::WaitForSingleObject(m_hThread, 10) == WAIT_TIMEOUT) {
        }
    }
    if (PostToWorker(WM_QUIT, 0))
        ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_nThreadID = 0;
}
