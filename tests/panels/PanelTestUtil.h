// What the dialog tests share: the skin as the editor has it (colours, the dialogs' pattern and
// the button strip from the skin folder beside the program) and a picture of a dialog.
#pragma once

#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "TestApp.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/WindowPixels.h"


namespace paneltest {

// The running worker thread, made once for the whole test program, as the context's worker.
inline void EnsureWorker()
{
    if (!g_ProcessThread.m_hThread) {
        ASSERT_TRUE(g_ProcessThread.CreateThread(0, 0, nullptr));
    }
    g_AppContext.m_pProcessThread = &g_ProcessThread;
}

inline void EnsureSkin()
{
    if (!g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle())
        g_AppContext.m_Skin.LoadColors();
    if (!g_pButtonSkin) {
        char exe[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
        std::string path(exe);
        path.resize(path.find_last_of('\\') + 1);
        path += "skin\\btnst.bmp";
        if (g_ButtonSkin.LoadFromFile(path.c_str()) == 0)
            g_pButtonSkin = &g_ButtonSkin;
    }
    if (g_AppContext.FindText("inputnum") < 0)
        g_AppContext.LoadDefaultTexts();
}

// A layer history for g_AppContext in the test's scratch folder, as the editor's start-up makes
// one, for the dialogs that record steps.
inline void EnsureLayerHistory()
{
    if (g_AppContext.m_pLayerHistory)
        return;
    CLayerHistory* history = new (std::nothrow) CLayerHistory;
    ASSERT_NE(nullptr, history);
    ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
    g_AppContext.m_pLayerHistory = history;
}

// The dialog's client area as the screen shows it, after a full repaint.
inline testutil::Pixels Shot(CWnd* dlg)
{
    dlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return testutil::CaptureClient(dlg->m_hWnd, false);
}

// Waits (bounded) for the worker to be idle without handling any message, so that the notice of
// the job that ended stays queued; whether it is idle.
inline bool IdleWithoutMessages()
{
    for (int i = 0; i < 5000 && g_ProcessThread.IsBusy(); ++i)
        ::Sleep(1);
    return !g_ProcessThread.IsBusy();
}

// While this thread waits in what the test does next, another thread asks a window (a message
// sent with a 200 ms time-out, a few tries) and then calls release, which lets the wait end.
// Answered tells whether the window answered before the release: a window whose thread sleeps
// through the wait does not.
class AnswerProbe {
public:
    AnswerProbe(HWND hWnd, std::function<void()> release)
        : m_thread([this, hWnd, release] {
              for (int i = 0; i < 5 && !m_bAnswered; ++i) {
                  DWORD_PTR result = 0;
                  if (::SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 200, &result))
                      m_bAnswered = true;
              }
              release();
              m_bDone = true;
          })
    {
    }
    ~AnswerProbe() { Join(); }
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    // Whether the other thread has asked and released.
    bool Done() const { return m_bDone; }
    // Only once the wait has ended: the asking thread may still wait for this one.
    bool Answered()
    {
        Join();
        return m_bAnswered;
    }

private:
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<bool> m_bAnswered{false};
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

}  // namespace paneltest
