// The worker thread: runs one image-processor job at a time, so that long operations never
// run on the user-interface thread, with an optional modal progress dialog in which Esc
// cancels the job (where the processor polls for it). Progress and completion reach the
// caller as messages posted to a window, as calls of an IJobNotify object, or both.
//
// The worker only posts messages: the user-interface thread waits for it by polling IsBusy
// with Sleep and pumps no messages meanwhile, so a message sent from here would hang both.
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

// Dialog template 190: "处理中...如果操作支持中断，可按ESC取消".
class CProcessProgressDlg : public CDialog {
public:
    CProcessProgressDlg();

    BOOL OnInitDialog() override;
    // Enter does not close the dialog.
    void OnOK() override;
    // Esc: cancels the job and waits until the worker is idle, then ends the dialog.
    void OnCancel() override;

protected:
    LRESULT OnCloseProgress(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CProcessThread : public CWinThread {
    DECLARE_DYNCREATE(CProcessThread)
public:
    CProcessThread();
    // Stops the thread and waits for it (Stop).
    ~CProcessThread() override;

    // Called on the user-interface thread; wait while the worker is busy, then hand the job
    // over. With noModal 0 the progress dialog runs modally and its end code is returned;
    // else noModal is returned at once. The job's own result is read with GetResult.
    int StartJob(HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo, int hi, int noModal);
    int StartChannelJob(HWND notifyWnd, CImageProcessor* job, const void* params, int tag, int lo, int hi,
                        int noModal);
    void CancelJob();
    BOOL IsBusy() const;
    int GetResult() const;
    HWND GetNotifyWnd() const { return m_hNotifyWnd; }
    // The notify object of the next job; cleared by the worker once that job's completion
    // has been reported.
    void SetJobNotify(IJobNotify* pNotify) { m_pJobNotify = pNotify; }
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
    IJobNotify* m_pJobNotify;
    CProcessProgressDlg m_dlgProgress;

protected:
    void OnRunJob(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The ProgressProc every job gets: kind 1 reports progress to the job's window, its notify
// object and the status-bar gauge; other kinds are ignored. Answers 0.
int ProcessProgressCallback(int kind, int value);

// The one worker thread, defined with the application's other global objects.
extern CProcessThread g_ProcessThread;

// Where job progress shows in the status bar. The engine knows no status bar: the
// application's foundation points this at its own (null: progress shows nowhere else).
// Called on the worker thread, so the receiver must hand the value over without sending.
typedef void (*StatusProgressProc)(int percent);
extern StatusProgressProc g_pfnStatusProgress;
