#include "panels/DefaultProcDlg.h"

#include "core/Layer.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"

BEGIN_MESSAGE_MAP(CDefaultProcDlg, CSkinDialog)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobNotifyMessage)
END_MESSAGE_MAP()

CDefaultProcDlg::CDefaultProcDlg(UINT nIDTemplate, CWnd* pParent)
    : CSkinDialog(nIDTemplate, pParent), m_bRestartPending(0), m_pJob(nullptr), m_nCancelPending(0)
{
}

CDefaultProcDlg::~CDefaultProcDlg()
{
    m_LayerBackup.Free();
    m_MaskBackup.Free();
}

BOOL CDefaultProcDlg::BackupLayer()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CDocLockScope lock(&doc);
    const CLayer* layer = doc.GetCurLayer();
    return layer && m_LayerBackup.DuplicateFrom(&layer->m_Image);
}

BOOL CDefaultProcDlg::BackupMask()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CDocLockScope lock(&doc);
    return m_MaskBackup.CopyFrom(&doc.m_SelMask) ? TRUE : FALSE;
}

void CDefaultProcDlg::Apply()
{
    // A refused entry has had its message; nothing starts on it.
    if (!UpdateData(TRUE))
        return;
    // a cancel under way ends the dialog; nothing starts any more
    if (m_nCancelPending)
        return;
    CProcessThread* worker = g_AppContext.Worker();
    if (!worker->IsBusy()) {
        // This start is the one any earlier request asked for: a request made while another
        // window's job ran must not start this job a second time when it ends.
        m_bRestartPending = 0;
        StartProcessing();
        return;
    }
    m_bRestartPending = 1;
    worker->CancelJob();
}

int CDefaultProcDlg::StartJob(CImageProcessor* job, const void* params, int tag, BOOL bChannel)
{
    m_pJob = job;
    CProcessThread* worker = g_AppContext.Worker();
    return bChannel ? worker->StartChannelJob(m_hWnd, job, params, tag, 0, 100, 1)
                    : worker->StartJob(m_hWnd, job, params, tag, 0, 100, 1);
}

BOOL CDefaultProcDlg::OwnJobRuns() const
{
    const CProcessThread* worker = g_AppContext.Worker();
    return m_pJob && worker->IsBusy() && (worker->m_pImageJob == m_pJob || worker->m_pChannelJob == m_pJob);
}

void CDefaultProcDlg::CancelAndRestore(BOOL bMask)
{
    if (m_nCancelPending)
        return;
    // The job may still be writing what is put back: this dialog's own is told to stop, and
    // its notice finishes the cancel.
    if (OwnJobRuns()) {
        m_nCancelPending = bMask ? 2 : 1;
        m_bRestartPending = 0;
        g_AppContext.Worker()->CancelJob();
        return;
    }
    // Another window's job writes nothing of this dialog's, but may read the document: its end
    // is awaited with the windows answering.
    if (!g_AppContext.Worker()->WaitIdle())
        return;
    RestoreAndEnd(bMask);
}

void CDefaultProcDlg::RestoreAndEnd(BOOL bMask)
{
    {
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&doc);
        // An empty backup (never taken, or failed) leaves the document as it is rather than
        // emptying it.
        if (bMask) {
            if (m_MaskBackup.m_pData)
                doc.m_SelMask.CopyFrom(&m_MaskBackup);
        } else {
            CLayer* layer = doc.GetCurLayer();
            if (layer && m_LayerBackup.m_pData)
                layer->m_Image.DuplicateFrom(&m_LayerBackup);
        }
    }
    g_AppContext.SetProgress(0);
    // The base's, so that a subclass whose cancel comes here does not come here again.
    CSkinDialog::OnCancel();
}

LRESULT CDefaultProcDlg::OnJobNotifyMessage(WPARAM wParam, LPARAM lParam)
{
    return OnJobNotify((int)wParam, (int)lParam);
}

int CDefaultProcDlg::OnJobNotify(int kind, int value)
{
    if (kind == 0) {
        OnJobProgress(value < 100 ? value : 0);
    } else if (kind == 1) {
        if (m_nCancelPending) {
            // the stopped job's end: what it wrote goes back
            const BOOL bMask = m_nCancelPending == 2;
            m_nCancelPending = 0;
            RestoreAndEnd(bMask);
            return 0;
        }
        // This job's own result: a job run on the worker since its end does not change it.
        OnJobDone(value, m_pJob ? (int)m_pJob->m_nRunResult : E_FAIL);
    }
    return 0;
}

int CDefaultProcDlg::StartProcessing()
{
    return 0;
}

void CDefaultProcDlg::OnJobDone(int, int)
{
    if (m_bRestartPending) {
        m_bRestartPending = 0;
        Apply();
    }
}

void CDefaultProcDlg::OnJobProgress(int) {}
