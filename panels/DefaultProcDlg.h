// The base of the command dialogs that change the current layer or the selection mask by one
// job on the worker thread: it backs up what the job overwrites, starts the job (or restarts it
// once when one is still running), turns the worker's notifications into virtual calls and
// puts the backup back when the user cancels or the job fails.
#pragma once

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
    // Waits until the worker is idle, puts the backed-up mask (bMask) or layer image back,
    // clears the status-bar progress and ends the dialog with IDCANCEL.
    void CancelAndRestore(BOOL bMask);

    // A worker notification: kind 0 progress (100 and more arrive as 0), kind 1 finished
    // (value the job's tag). Answers 0.
    virtual int OnJobNotify(int kind, int value);
    // Sets the processor's inputs and starts the job; answers what the start answers.
    virtual int StartProcessing();
    // The job has ended with result (0 success). Here: the start asked for while it ran.
    virtual void OnJobDone(int value, int result);
    virtual void OnJobProgress(int percent);

    CLPImage m_LayerBackup;
    CLPChannel m_MaskBackup;
    int m_bRestartPending;

protected:
    LRESULT OnJobNotifyMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
