// What the frame's tests share: the application context made ready as the editor has it (texts,
// skin, a layer history in a scratch folder), a main frame whose calls are recorded, and small
// documents with known pixels.
#pragma once

#include <functional>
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
    // What the current tool does when asked to finish its work; its calls are counted apart.
    std::function<void()> m_FinishToolWork;
    int m_nFinishToolWork = 0;

    void ClearTool() override { m_Calls.push_back("ClearTool"); }
    void FinishToolWork() override
    {
        m_nFinishToolWork++;
        if (m_FinishToolWork)
            m_FinishToolWork();
    }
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

// The layer history reset and given one full step of g_AppContext's document as it is now.
void RecordFirstStep();

// g_AppContext's document made a small one of three layers, each pixel told apart from every
// other: a 6 x 4 background, layer 1 of 3 x 2 at (1, 1), layer 2 of 4 x 3 at (3, 2) reaching
// past the canvas, half transparent, named, with its own opacity and mode; layer 2 current; no
// selection. Then prepare (when given) changes it further, and the history starts from there.
void MakeThreeLayers(const std::function<void(CCompositeDoc&)>& prepare = nullptr);

// Everything a command may change in a document, to compare states.
struct LayerState {
    int x, y, w, h, visible, opacity, mode, kind;
    std::string name;
    std::vector<DWORD> pixels;
    bool operator==(const LayerState& o) const;
};
struct DocState {
    int width, height, current;
    std::vector<LayerState> layers;
    bool selection;
    std::vector<BYTE> selBytes;
    bool operator==(const DocState& o) const;
    bool operator!=(const DocState& o) const { return !(*this == o); }
    // A short description for failure messages.
    std::string Describe() const;
};
DocState Capture(const CLayerDoc& doc);

// The layer history's steps as "type,param,name" from the first on, and its current step.
std::vector<std::string> Steps();
int CurrentStep();
std::string StepText(int type, int param, const char* name);

// Answers the open and save file dialogs of the commands while it lives: the given path, or
// "cancel" for an empty one; counts the dialogs.
class FileChooserAnswer {
public:
    explicit FileChooserAnswer(std::string path);
    ~FileChooserAnswer();
    FileChooserAnswer(const FileChooserAnswer&) = delete;
    FileChooserAnswer& operator=(const FileChooserAnswer&) = delete;
    int m_nAsked = 0;
    std::string m_LastFilter;

private:
    static BOOL Choose(BOOL bOpen, LPCSTR lpszFilter, CWnd* pParent, CString* pPath, LPCSTR lpszDefExt);
    std::string m_Path;
    void* m_pOld;
};

// A 32-bit BMP of w x h whose pixel (x, y) is value(x, y), written to the scratch folder.
std::string WritePictureFile(const char* name, int w, int h, const std::function<DWORD(int, int)>& value);

}  // namespace frametest
