// Where the merge thread's notifications land in a test: a message-only window on Windows,
// the native build's post hook elsewhere. Count() says how many WM_COMPOSITE_UPDATED arrived.
#pragma once

#include "core/MergeThread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testutil {

// Polls pred for up to five seconds.
inline bool WaitFor(const std::function<bool()>& pred, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

#ifdef _WIN32
class NotifySink {
public:
    NotifySink()
    {
        m_hWnd = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~NotifySink() { ::DestroyWindow(m_hWnd); }
    HWND Hwnd() const { return m_hWnd; }
    int Count()
    {
        MSG msg;
        while (::PeekMessageA(&msg, m_hWnd, WM_COMPOSITE_UPDATED, WM_COMPOSITE_UPDATED, PM_REMOVE))
            ++m_count;
        return m_count;
    }

private:
    HWND m_hWnd;
    int m_count = 0;
};
#else
class NotifySink {
public:
    NotifySink()
    {
        s_count = 0;
        FlSetPostHook(&NotifySink::Hook);
    }
    ~NotifySink() { FlSetPostHook(nullptr); }
    HWND Hwnd() const { return Target(); }
    int Count() { return s_count; }

private:
    static HWND Target()
    {
        static int window;
        return &window;
    }
    static void Hook(HWND hWnd, UINT message)
    {
        if (hWnd == Target() && message == WM_COMPOSITE_UPDATED)
            ++s_count;
    }
    static inline std::atomic<int> s_count{0};
};
#endif

}  // namespace testutil
