// Threads of the documents in the native build, where there is no class library: the same
// shape as the Windows thread (InitInstance is the body, ExitInstance ends it) on std::thread,
// a recursive lock on std::recursive_mutex, and posting to a window through a hook that the
// tests set, since there are no windows here.
#pragma once

#include "imaging/WinTypes.h"

#include <mutex>
#include <thread>

#define FL_THREAD_CLASS_RECORD(class_name)
#define FL_IMPLEMENT_THREAD_CLASS_RECORD(class_name, base_name)

class CWinThread {
public:
    CWinThread() = default;
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread();
    virtual BOOL InitInstance() { return FALSE; }
    virtual int Run() { return ExitInstance(); }
    virtual int ExitInstance() { return 0; }

    BOOL m_bAutoDelete = TRUE;  // natively a thread is only made when this is FALSE
    std::thread m_thread;
};

class CCriticalSection {
public:
    BOOL Lock()
    {
        m_mutex.lock();
        return TRUE;
    }
    BOOL Unlock()
    {
        m_mutex.unlock();
        return TRUE;
    }

private:
    std::recursive_mutex m_mutex;
};

// Receives what would be posted to a window; NULL drops it.
typedef void (*FlPostHook)(HWND hWnd, UINT message);
void FlSetPostHook(FlPostHook hook);
BOOL FlPostToWindow(HWND hWnd, UINT message);

void FlWaitForThread(CWinThread& thread);
