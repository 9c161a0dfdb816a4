// The thread that keeps the composite document's merged picture up to date. The user-interface
// thread only raises a flag after each change; this thread polls it every 50 ms, merges under
// the document lock and posts WM_COMPOSITE_UPDATED to the canvas. It never sends to a window:
// the user-interface thread may be waiting for the lock it holds.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

#include "ThreadSupport.h"

#include <atomic>

class CCompositeDoc;

// Posted to the canvas after each merge (WM_USER + 100); wParam and lParam are 0.
enum : UINT { WM_COMPOSITE_UPDATED = 0x0400 + 100 };

class CMergeThread : public CWinThread {
    FL_THREAD_CLASS_RECORD(CMergeThread)

public:
    CMergeThread();
    ~CMergeThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Starts the thread; it waits for requests until Stop.
    BOOL Start();
    // Asks the thread to end and waits for it. Safe to call more than once.
    void Stop();

    BOOL IsRunning() const { return m_bStarted; }
    void RequestMerge() { m_bMergeRequested = TRUE; }
    void ClearNotifyWindow();
    void SetOwner(CCompositeDoc* doc);
    void SetTarget(CLPImage* image);
    void DoMerge();
    void NotifyView();

    // Set by the user-interface thread, cleared by this thread just before it merges, so
    // that a request raised during a merge gets one more merge after it.
    std::atomic<BOOL> m_bMergeRequested{FALSE};
    HWND m_hNotifyWnd = nullptr;
    CLPImage* m_pTarget = nullptr;
    CCompositeDoc* m_pOwner = nullptr;
    // Guards the four fields above and every merge; it is also the document's lock.
    CCriticalSection m_Lock;

private:
    std::atomic<BOOL> m_bStopRequested{FALSE};
    BOOL m_bStarted = FALSE;
};
