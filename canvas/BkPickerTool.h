// The background picker of the single-colour-backdrop cut-out: a click on the backdrop takes
// its colour as the key and keys the picture on the worker thread with the parameters of the
// single-colour pane; a second click puts the picture back as it was, so that another colour
// can be picked.
#pragma once

#include <vector>

#include "canvas/ToolBase.h"
#include "engine/BlueMatting.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"

class IBlueMattingPane;

class CBkPickerTool : public CToolBase {
public:
    CBkPickerTool();
    ~CBkPickerTool() override;

    BOOL SkipsDocumentHistory() override;
    BOOL Activate() override;
    BOOL Deactivate() override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    // Called on the worker thread: hands the completion over to the user-interface thread.
    void OnJobNotify(int nKind, int nValue) override;

    void RunColorKey();
    void Restore();
    void ResetColors();
    // Whether a click now puts the picture back rather than picking.
    BOOL ClickRestores();

    void SetPane(IBlueMattingPane* pPane) { m_pPane = pPane; }
    // The tool box's window, which is told to show the check-result page after a keying.
    void SetToolBoxWnd(HWND hWnd) { m_hToolBoxWnd = hWnd; }

    CLPImage m_Result;
    IBlueMattingPane* m_pPane;
    // The picked key colours; the first one is the key.
    std::vector<CPixel> m_Colors;
    CBlueMatting m_Matting;

protected:
    HWND m_hToolBoxWnd = nullptr;
};
