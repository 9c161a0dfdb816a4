#include "panels/DefaultProcDlg.h"

#include "core/Layer.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"

BEGIN_MESSAGE_MAP(CDefaultProcDlg, CSkinDialog)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobNotifyMessage)
END_MESSAGE_MAP()

CDefaultProcDlg::CDefaultProcDlg(UINT nIDTemplate, CWnd* pParent)
    : CSkinDialog(nIDTemplate, pParent), m_bRestartPending(0)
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
    if (!g_ProcessThread.IsBusy()) {
        // This start is the one any earlier request asked for: a request made while another
        // window's job ran must not start this job a second time when it ends.
        m_bRestartPending = 0;
        StartProcessing();
        return;
    }
    m_bRestartPending = 1;
    g_ProcessThread.CancelJob();
}

void CDefaultProcDlg::CancelAndRestore(BOOL bMask)
{
    // The job may still be writing what is put back; it is not stopped, only waited for.
    while (g_ProcessThread.IsBusy())
        ::Sleep(100);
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
    if (kind == 0)
        OnJobProgress(value < 100 ? value : 0);
    else if (kind == 1)
        OnJobDone(value, g_ProcessThread.GetResult());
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
