#include "ThreadSupport.h"

#include <atomic>

namespace {
std::atomic<FlPostHook> g_postHook{nullptr};
}

CWinThread::~CWinThread()
{
    // An owner that forgot to wait must not leave a joinable thread behind (std::terminate).
    if (m_thread.joinable())
        m_thread.join();
}

BOOL CWinThread::CreateThread()
{
    // Only threads whose owner keeps the object and waits for them exist natively.
    if (m_thread.joinable() || m_bAutoDelete)
        return FALSE;
    m_thread = std::thread([this] {
        if (InitInstance())
            Run();
        else
            ExitInstance();
    });
    return TRUE;
}

void FlSetPostHook(FlPostHook hook)
{
    g_postHook = hook;
}

BOOL FlPostToWindow(HWND hWnd, UINT message)
{
    FlPostHook hook = g_postHook;
    if (hook)
        hook(hWnd, message);
    return hWnd != nullptr;
}

void FlWaitForThread(CWinThread& thread)
{
    if (thread.m_thread.joinable() && thread.m_thread.get_id() != std::this_thread::get_id())
        thread.m_thread.join();
}
