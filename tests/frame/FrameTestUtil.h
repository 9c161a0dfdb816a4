// What the frame's tests share: the application context made ready as the editor has it (texts,
// skin, a layer history in a scratch folder), a main frame whose calls are recorded, and small
// documents with known pixels.
#pragma once

#include <string>
#include <vector>

#include "TestApp.h"
#include "foundation/AppContext.h"
#include "frame/FrameCommands.h"

namespace frametest {

// Records what the commands asked of the main frame.
class FakeFrame : public IFrameCommands {
public:
    BOOL m_bCutoutMode = FALSE;
    CImageView* m_pCanvas = nullptr;
    CWnd* m_pWindow = nullptr;
    std::vector<std::string> m_Calls;  // "ClearTool", "RefreshToolButtons", "AfterOpen"

    void ClearTool() override { m_Calls.push_back("ClearTool"); }
    BOOL IsCutoutMode() override { return m_bCutoutMode; }
    void RefreshToolButtons() override { m_Calls.push_back("RefreshToolButtons"); }
    void AfterOpen() override { m_Calls.push_back("AfterOpen"); }
    CImageView* GetCanvas() override { return m_pCanvas; }
    CWnd* GetWindow() override { return m_pWindow; }
};

// Texts, skin and both histories of g_AppContext, once per program (the histories in a scratch
// folder of the test's own).
void EnsureContext();

// g_AppContext's layer document emptied and made w x h of one colour (a background only), its
// selection dropped, the layer history reset and given a first full step, as after an open.
void ResetDocument(int w, int h, DWORD fill);

}  // namespace frametest
