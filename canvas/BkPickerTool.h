// The background picker of the single-colour-backdrop cut-out: a click on the backdrop takes
// its colour as the key and keys the picture on the worker thread with the parameters of the
// single-colour pane; a second click puts the picture back as it was, so that another colour
// can be picked.
#pragma once

#include <cstddef>
#include <vector>

#include "canvas/ToolBase.h"
#include "engine/BlueMatting.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"

class IBlueMattingPane;
class CToolBox;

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
    // Keys the current layer afresh with the picked colours; FALSE when nothing was started.
    BOOL RekeyFromLayer();
    void Restore();
    void ResetColors();
    // Whether a click now puts the picture back rather than picking.
    BOOL ClickRestores();

    void SetPane(IBlueMattingPane* pPane) { m_pPane = pPane; }
    // The tool box's window, which is told to show the check-result page after a keying.
    void SetToolBoxWnd(HWND hWnd) { m_hToolBoxWnd = hWnd; }
    // The tool box, whose buttons follow the matte.
    void SetToolBox(CToolBox* pToolBox) { m_pToolBox = pToolBox; }

    // The colour a click at image point p picks: the mean of four pixels of the picture around
    // it, the nearest edge pixels standing in for those outside it.
    static CPixel SampleKey(const CLPImage* image, POINT p);

    CLPImage m_Result;
    IBlueMattingPane* m_pPane;
    // The picked key colours; the first one is the key.
    std::vector<CPixel> m_Colors;
    CBlueMatting m_Matting;

protected:
    // The completion of a keying, on the user-interface thread: the result goes into the matte
    // document, or, for a failed or cancelled job, nothing changes.
    void FinishJob(BOOL bSucceeded);
    // Redraws the tool box's buttons, which follow the matte.
    void RefreshToolButtons();
    // The window that takes the completion over from the worker thread: a message-only window
    // made on the user-interface thread.
    BOOL MakeNotifyWindow();
    static LRESULT CALLBACK NotifyWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hToolBoxWnd = nullptr;
    CToolBox* m_pToolBox = nullptr;
    HWND m_hNotifyWnd = nullptr;
    // A keying job of this tool is pending or running.
    BOOL m_bJobRunning = FALSE;
    // The next job is started by a click, which has appended its colour.
    BOOL m_bPicking = FALSE;
    // How many colours stay when the job fails: a click's colour is dropped again.
    size_t m_nColorsOnFailure = 0;
};
