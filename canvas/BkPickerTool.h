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
class IToolBoxButtons;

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

    // Keys the work image with the first picked colour and the pane's parameters.
    void RunColorKey();
    // The pane's Apply: keys a fresh copy of the layer being cut out (the matte document's
    // source, or the batch photograph in batch mode) with the pane's current parameters and the
    // picked key colour. The matte document is left alone until the keying has succeeded; a
    // failed or cancelled one leaves matte, work image, history and buttons as they were and
    // has the pane enable Apply again. TRUE when a keying was started that has not already
    // failed: the progress dialog may see the whole run before this returns, and a keying that
    // failed meanwhile answers FALSE, so that the pane does not grey Apply after it was enabled.
    BOOL RekeyFromLayer();
    void Restore();
    void ResetColors();
    // A keying of this tool has been started and its end has not been taken yet.
    BOOL IsKeying() const { return m_nJob != JOB_NONE; }
    // Whether a click now puts the picture back rather than picking.
    BOOL ClickRestores();

    void SetPane(IBlueMattingPane* pPane) { m_pPane = pPane; }
    // The tool box's window, which is told to show the check-result page after a keying.
    void SetToolBoxWnd(HWND hWnd) { m_hToolBoxWnd = hWnd; }
    // The tool box, whose buttons follow the matte.
    void SetToolBox(IToolBoxButtons* pToolBox) { m_pToolBox = pToolBox; }

    // The colour a click at image point p picks: the mean of four pixels of the picture around
    // it, the nearest edge pixels standing in for those outside it.
    static CPixel SampleKey(const CLPImage* image, POINT p);

    CLPImage m_Result;
    // The fresh copy of the layer that a rekey keys; freed when the keying ends.
    CLPImage m_RekeyInput;
    IBlueMattingPane* m_pPane;
    // The picked key colours; the first one is the key.
    std::vector<CPixel> m_Colors;
    CBlueMatting m_Matting;

protected:
    // What the pending keying was started by.
    enum JobKind { JOB_NONE, JOB_KEY, JOB_PICK, JOB_REKEY };
    // Hands the pane's parameters and the key to the worker: source is what is keyed.
    BOOL StartKeying(JobKind kind, CLPImage* source);
    // Waits while another job runs, with the windows answering, and handles this tool's own
    // completion if it is still queued: the next run overwrites what it reads.
    BOOL WaitForWorker();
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
    IToolBoxButtons* m_pToolBox = nullptr;
    HWND m_hNotifyWnd = nullptr;
    // The keying of this tool that is pending or running.
    JobKind m_nJob = JOB_NONE;
    // Set while the last keying has not failed; a rekey reads it once the dialog is gone.
    BOOL m_bRekeyAlive = FALSE;
    // Inside WaitForWorker: the windows answer meanwhile, and a second keying must not start.
    BOOL m_bWaiting = FALSE;
    // Signalled once the worker is done with this tool's running job (its end reported):
    // manual-reset, set while no job of this tool runs.
    HANDLE m_hJobDone = nullptr;
    // The next job is started by a click, which has appended its colour.
    BOOL m_bPicking = FALSE;
    // How many colours stay when the job fails: a click's colour is dropped again.
    size_t m_nColorsOnFailure = 0;
};
