/*
 * Keeps one pointer to the current frame, which starts at an object that does nothing, so callers
 * need no null test.
 */
#include "frame/FrameCommands.h"

namespace {

class CNoFrame : public IFrameCommands {
public:
    void ClearTool() override {}
    void FinishToolWork() override {}
    BOOL IsCutoutMode() override { return FALSE; }
    void RefreshToolButtons() override {}
    void AfterOpen() override {}
    CImageView* GetCanvas() override { return nullptr; }
    CWnd* GetWindow() override { return nullptr; }
};

CNoFrame g_NoFrame;
// Not owned: whoever sets a frame must reset this before destroying it.
IFrameCommands* g_pFrame = &g_NoFrame;

}  // namespace

IFrameCommands* FrameCommands()
{
    return g_pFrame;
}

void SetFrameCommands(IFrameCommands* frame)
{
    g_pFrame = frame ? frame : &g_NoFrame;
}
