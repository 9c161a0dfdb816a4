// CWinThread: a thread with its own message loop. InitInstance runs first on the new thread;
// when it answers TRUE the thread runs its message loop (Run) until WM_QUIT, and ExitInstance
// gives the exit code. Thread messages (posted with no window) go to the thread's message map
// (ON_THREAD_MESSAGE).
#pragma once

#include "classlib/CmdTarget.h"

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    // Starts the thread (default stack when nStackSize is 0).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;  // delete the object when the thread ends
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur = {};

    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }

    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // Idle work while the queue is empty: lCount counts the calls since the last message.
    // Answers TRUE while it wants more idle calls.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd();
    virtual void Delete();

    // Sends a thread message to its ON_THREAD_MESSAGE handler; FALSE when there is none.
    BOOL DispatchThreadMessage(MSG* pMsg);

private:
    static unsigned __stdcall ThreadEntry(void* pParam);
};

// The calling thread's CWinThread (the application object for the main thread).
CWinThread* AfxGetThread();

// The pre-translate walk: from the message's window up through its parents (owners, for
// popups) until the main window, each bound object's PreTranslateMessage in turn; the main
// window also gets the message last when the walk did not reach it. TRUE when one consumed it.
BOOL AfxWalkPreTranslate(CWnd* pMainWnd, MSG* pMsg);
