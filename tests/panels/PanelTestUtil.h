// What the dialog tests share: the skin as the editor has it (colours, the dialogs' pattern and
// the button strip from the skin folder beside the program) and a picture of a dialog.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include <new>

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

}  // namespace paneltest
