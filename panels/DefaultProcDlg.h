// The base of the command dialogs that change the current layer or the selection mask by one
// job on the worker thread: it backs up what the job overwrites, starts the job (or restarts it
// once when one is still running), turns the worker's notifications into virtual calls and
// puts the backup back when the user cancels or the job fails. It never waits for its own job
// on the user-interface thread: a cancel while the job runs is finished by the job's notice.
#pragma once

#include "engine/ImageProcessor.h"
#include "foundation/SkinDialog.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

class CDefaultProcDlg : public CSkinDialog {
public:
    CDefaultProcDlg(UINT nIDTemplate, CWnd* pParent);
    ~CDefaultProcDlg() override;

    // A deep copy of the current layer's image of the edited document; FALSE when there is no
    // layer image or the copy fails.
    BOOL BackupLayer();
    // A deep copy of the document's selection mask; FALSE when there is none or the copy fails.
    BOOL BackupMask();
    // Starts the job, or, while the worker is busy, tells the running job to stop and starts
    // anew once this dialog's job has ended.
    void Apply();
    // Puts the backed-up mask (bMask) or layer image back, clears the status-bar progress and
    // ends the dialog with IDCANCEL. While this dialog's job runs, the job is told to stop and
    // all that happens when its notice comes (the dialog answers meanwhile; OnJobDone is not
    // called for it); while another window's job runs, it is waited for with the windows
    // answering.
    void CancelAndRestore(BOOL bMask);
    // Starts job on the worker for this dialog (a channel job with bChannel): its notices come
    // here and its result is read from the processor itself. Answers what the start answers.
    int StartJob(CImageProcessor* job, const void* params, int tag, BOOL bChannel);

    // A worker notification: kind 0 progress (100 and more arrive as 0), kind 1 finished
    // (value the job's tag). Answers 0.
    virtual int OnJobNotify(int kind, int value);
    // Sets the processor's inputs and starts the job through StartJob; answers what the start
    // answers.
    virtual int StartProcessing();
    // The job has ended with result (0 success). Here: the start asked for while it ran.
    virtual void OnJobDone(int value, int result);
    virtual void OnJobProgress(int percent);

    CLPImage m_LayerBackup;
    CLPChannel m_MaskBackup;
    int m_bRestartPending;
    // The processor of the job last started through StartJob; its m_nRunResult is the job's
    // result when the notice comes.
    CImageProcessor* m_pJob;
    // A cancel waits for this dialog's job to end: 1 the layer, 2 the mask is put back then.
    int m_nCancelPending;

protected:
    LRESULT OnJobNotifyMessage(WPARAM wParam, LPARAM lParam);
    // Whether the worker is running this dialog's job now.
    BOOL OwnJobRuns() const;
    // The backup put back, the gauge cleared, the dialog ended with IDCANCEL.
    void RestoreAndEnd(BOOL bMask);
    DECLARE_MESSAGE_MAP()
};
