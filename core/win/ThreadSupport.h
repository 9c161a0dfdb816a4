// Threads of the documents on Windows: the class library's thread and lock, and posting to a
// window.
#pragma once

#include "classlib/CriticalSection.h"
#include "classlib/WinThread.h"

#define FL_THREAD_CLASS_RECORD(class_name) DECLARE_DYNCREATE(class_name)
#define FL_IMPLEMENT_THREAD_CLASS_RECORD(class_name, base_name) IMPLEMENT_DYNCREATE(class_name, base_name)

inline BOOL FlPostToWindow(HWND hWnd, UINT message)
{
    return ::PostMessageA(hWnd, message, 0, 0);
}

// Waits until the thread's body has returned. Nothing to wait for when it never started.
inline void FlWaitForThread(CWinThread& thread)
{
    if (thread.m_hThread)
        ::WaitForSingleObject(thread.m_hThread, INFINITE);
}
