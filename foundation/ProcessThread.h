// The worker thread: runs one image-processor job at a time, so that long operations never
// run on the user-interface thread, with an optional modal progress dialog in which Esc
// cancels the job (where the processor polls for it). Progress and completion reach the
// caller as messages posted to a window, as calls of an IJobNotify object, or both.
//
// The worker only posts messages, never sends them. The user-interface thread never sleeps on
// the worker: it learns of a job's end from the job's notice, and where it must wait for an idle
// worker (a new job while one runs) it goes on dispatching its messages meanwhile (WaitIdle), so
// that its windows answer during the wait.
#pragma once

#include <atomic>

#include "classlib/Afx.h"
#include "engine/ImageProcessor.h"

// Thread message to the worker: wParam 0 image job, 1 channel job.
#define WM_JOB_RUN (WM_USER + 51)
// Posted to the job's window: wParam 0 progress (lParam the mapped value), 1 finished
// (lParam the caller's tag).
#define WM_JOB_NOTIFY (WM_USER + 52)
// Posted to the progress dialog when the job has run.
#define WM_JOB_CLOSE_PROGRESS (WM_USER + 261)

class CProcessThread;

// Dialog template 190: "处理中...如果操作支持中断，可按ESC取消".
class CProcessProgressDlg : public CDialog {
public:
    CProcessProgressDlg();

    BOOL OnInitDialog() override;
    // Enter does not close the dialog.
    void OnOK() override;
    // Esc: cancels the job; the dialog ends with the job's notice (WM_JOB_CLOSE_PROGRESS), which
    // comes once the processor has seen the cancel or, for one that does not look, has ended.
    // With no job running it ends at once.
    void OnCancel() override;

protected:
    LRESULT OnCloseProgress(WPARAM wParam, LPARAM lParam);
    // The application skin's tiled background.
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    friend class CProcessThread;
    // The thread whose jobs this dialog shows.
    CProcessThread* m_pThread = nullptr;
};

class CProcessThread : public CWinThread {
    DECLARE_DYNCREATE(CProcessThread)
public:
    CProcessThread();
    // Stops the thread and waits for it (Stop).
    ~CProcessThread() override;

    // Called on the user-interface thread; wait while the worker is busy (WaitIdle), then hand
    // the job over. With noModal 0 the progress dialog runs modally and its end code is
    // returned; else noModal is returned at once. The job's own result is the processor's
    // m_nRunResult, stored before its completion is reported (GetResult answers the last job
    // run, whoever's it was). A null job is refused: -1, from GetResult too, and no dialog.
    int StartJob(HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo, int hi, int noModal);
    int StartChannelJob(HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo, int hi,
                        int noModal);
    void CancelJob();
    BOOL IsBusy() const;
    // On the user-interface thread: returns once the worker is idle, dispatching the thread's
    // messages meanwhile (the windows answer, job notices and progress are handled). FALSE when
    // the thread's message loop was told to quit during the wait (WM_QUIT is posted again for
    // the loop that comes next) or the wait could not be made; TRUE once idle.
    BOOL WaitIdle();
    int GetResult() const;
    HWND GetNotifyWnd() const { return m_hNotifyWnd; }
    // The notify object of the next job; cleared by the worker once that job's completion
    // has been reported, unless it was set again meanwhile.
    void SetJobNotify(IJobNotify* pNotify);
    IJobNotify* GetJobNotify() const { return m_pJobNotify; }

    BOOL InitInstance() override;

    // At the end of the run: waits for a job that is pending or running, ends the thread's
    // message loop and joins the thread. Safe to call more than once, and when the thread
    // was never started.
    void Stop();

    HWND m_hNotifyWnd;
    std::atomic<LONG> m_bBusy;
    std::atomic<LONG> m_nResult;
    const void* m_pParams;
    int m_nTag;
    CImageProcessor* m_pImageJob;
    CImageProcessor* m_pChannelJob;
    // Set by the user-interface thread, cleared by the worker.
    std::atomic<IJobNotify*> m_pJobNotify;
    CProcessProgressDlg m_dlgProgress;

protected:
    void OnRunJob(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class CProcessProgressDlg;
    int Start(WPARAM kind, HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo, int hi,
              int noModal);
    // Posts a thread message to the worker; FALSE when no worker thread runs to take it.
    BOOL PostToWorker(UINT message, WPARAM wParam);
    // Marks the job ended: the progress dialog is told to close and the worker is idle again.
    void EndJob();
    // Forgets m_pJobNotify at the end of the running job, unless it was set again since the
    // job was handed over.
    void ForgetRunNotify();

    // The current job's notify object, taken when the job is handed over: SetJobNotify may name
    // the next job's while this one runs. m_nNotifySets counts SetJobNotify calls, so that the
    // worker forgets m_pJobNotify only when nobody has set it since the hand-over, not even to
    // the same object for its next job; m_notifyLock guards both.
    IJobNotify* m_pRunNotify = nullptr;
    CCriticalSection m_notifyLock;
    unsigned m_nNotifySets = 0;
    unsigned m_nRunNotifySets = 0;

    // Signalled while the worker is idle: WaitIdle sleeps on it together with the message queue.
    HANDLE m_hIdle = nullptr;

    // Who closes the current job's progress dialog: null while neither the dialog nor the
    // end of the job has come, the dialog's window once it exists, or the end-of-job mark
    // when the job ended first. Both sides exchange it, so exactly one of them sees the
    // other and the close can be neither lost nor aimed at the next job's dialog.
    std::atomic<HWND> m_hProgressDlg;
};

// The ProgressProc every job gets: kind 1 reports progress to the job's window, its notify
// object and the status-bar gauge (through the context); other kinds are ignored. Answers 0.
int ProcessProgressCallback(int kind, int value);

// The one worker thread, defined with the application's other global objects.
extern CProcessThread g_ProcessThread;
