#include "canvas/BkPickerTool.h"

#include "canvas/BlueMattingPane.h"
#include "canvas/PickSample.h"
#include "canvas/ToolBoxHost.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/IImageView.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "res/resource.h"

namespace {

// Posted by the worker thread to the tool's own window: wParam TRUE when the job succeeded.
const UINT WM_PICKER_JOB_DONE = WM_USER + 301;
const char kNotifyClass[] = "FennlightBkPickerSink";

CMatteDoc& Matte()
{
    return g_AppContext.m_MatteDoc;
}

}  // namespace

CBkPickerTool::CBkPickerTool() : CToolBase(nullptr, "pickbkhelp", IDI_BK_PICKER), m_pPane(nullptr)
{
    m_szTipKey = "pickbkcolor";
    m_hJobDone = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

CBkPickerTool::~CBkPickerTool()
{
    // A keying of this tool that still runs reads m_Matting and its input, writes m_Result and
    // reports its end to this object: it is cancelled, and its end awaited. The wait blocks
    // rather than serving messages: the tool goes with the tool box at the end of the run, when
    // the windows around it are gone or half destroyed and none is left to answer, and the
    // processor looks at its abort flag as it goes, so the wait is short.
    CProcessThread* worker = g_AppContext.Worker();
    if (m_nJob != JOB_NONE && worker->IsBusy() && worker->m_pImageJob == &m_Matting && m_hJobDone) {
        m_Matting.Abort();
        ::WaitForSingleObject(m_hJobDone, INFINITE);
    }
    if (m_hNotifyWnd)
        ::DestroyWindow(m_hNotifyWnd);
    if (m_hJobDone)
        ::CloseHandle(m_hJobDone);
}

BOOL CBkPickerTool::SkipsDocumentHistory()
{
    return TRUE;
}

BOOL CBkPickerTool::Activate()
{
    if (m_pPane)
        m_pPane->ExpandInStack(TRUE);
    return TRUE;
}

BOOL CBkPickerTool::Deactivate()
{
    // In batch mode the pane stays open: it leads through the batch.
    if (m_pPane && m_pPane->IsBatchMode())
        return TRUE;
    if (m_pPane)
        m_pPane->ExpandInStack(FALSE);
    if (Matte().GetMatte()->m_pData && m_pView && m_pView->GetHwnd())
        ::RedrawWindow(m_pView->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

BOOL CBkPickerTool::ClickRestores()
{
    if (m_pPane && m_pPane->IsBatchMode())
        return Matte().GetMatte()->m_pData != nullptr;
    return !m_Colors.empty();
}

CPixel CBkPickerTool::SampleKey(const CLPImage* image, POINT p)
{
    CPixel c = MeanOfPickSamples(*image, p);
    c.alpha = 255;
    return c;
}

int CBkPickerTool::OnLButtonDown(UINT, int x, int y)
{
    CMatteDoc& doc = Matte();
    if (ClickRestores()) {
        Restore();
        doc.SetModified();
        if (m_pPane && m_pPane->IsBatchMode())
            m_pPane->UpdateNextButton();
        return 1;
    }
    const CLPImage* work = doc.GetWorkImage();
    if (!m_pView || !work->m_pData || work->m_nWidth == 0 || work->m_nHeight == 0)
        return 1;
    const POINT p = m_pView->ClientToImage(x, y);
    m_Colors.push_back(SampleKey(work, p));
    m_bPicking = TRUE;
    RunColorKey();
    if (m_pPane)
        m_pPane->UpdatePreview();
    return 1;
}

BOOL CBkPickerTool::OnSetCursor(RECT, int, int)
{
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadCursor(ClickRestores() ? IDC_RESTORE_CURSOR : IDC_PICK_CURSOR));
    return TRUE;
}

void CBkPickerTool::RunColorKey()
{
    const BOOL bPicking = m_bPicking;
    m_bPicking = FALSE;
    // Nothing was started: a click's colour goes again, so that the next click picks.
    if (!StartKeying(bPicking ? JOB_PICK : JOB_KEY, Matte().GetWorkImage()) && bPicking && !m_Colors.empty())
        m_Colors.pop_back();
}

BOOL CBkPickerTool::RekeyFromLayer()
{
    if (!m_pPane || m_Colors.empty() || !MakeNotifyWindow() || !WaitForWorker())
        return FALSE;
    // Copied only now: the run that was waited for may have been reading the last copy.
    const BOOL bBatch = m_pPane->IsBatchMode();
    BOOL bCopied = FALSE;
    if (bBatch) {
        const CLPImage* photo = m_pPane->GetBatchPhoto();
        bCopied = photo && photo->m_pData && m_RekeyInput.DuplicateFrom(photo);
    } else {
        CCompositeDoc& composite = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&composite);
        const CLPImage* layer = Matte().GetSourceImage();
        bCopied = layer && layer->m_pData && m_RekeyInput.DuplicateFrom(layer);
    }
    if (!bCopied || !StartKeying(JOB_REKEY, &m_RekeyInput)) {
        m_RekeyInput.Free();
        return FALSE;
    }
    return m_bRekeyAlive;
}

BOOL CBkPickerTool::WaitForWorker()
{
    // Served messages may ask for another keying: it is refused while this one waits.
    if (m_bWaiting)
        return FALSE;
    CProcessThread* worker = g_AppContext.Worker();
    if (worker->IsBusy()) {
        m_bWaiting = TRUE;
        const BOOL bIdle = worker->WaitIdle();
        m_bWaiting = FALSE;
        if (!bIdle)
            return FALSE;
    }
    // The worker posts a keying's end before it is idle: one of this tool's that is still queued
    // is taken now, before the next run overwrites the result it would take.
    MSG msg;
    while (m_hNotifyWnd && ::PeekMessageA(&msg, m_hNotifyWnd, WM_PICKER_JOB_DONE, WM_PICKER_JOB_DONE, PM_REMOVE))
        ::DispatchMessageA(&msg);
    return TRUE;
}

BOOL CBkPickerTool::StartKeying(JobKind kind, CLPImage* source)
{
    if (!m_pPane || m_Colors.empty() || !m_hJobDone || !MakeNotifyWindow() || !WaitForWorker())
        return FALSE;
    // Read once the worker is idle: another job (the pane's batch keying) may have been reading
    // the block, and the pane fills it from its controls.
    BlueMattingParams* params = m_pPane->GetParams();
    if (!params || m_Colors.empty())
        return FALSE;
    CProcessThread* worker = g_AppContext.Worker();
    m_nColorsOnFailure = kind == JOB_PICK ? m_Colors.size() - 1 : m_Colors.size();
    m_Matting.SetImages(source, &m_Result);
    params->crKey = m_Colors[0];
    m_nJob = kind;
    m_bRekeyAlive = TRUE;
    ::ResetEvent(m_hJobDone);
    worker->SetJobNotify(this);
    worker->StartJob(nullptr, &m_Matting, params, 0, 0, 100, 0);
    // The worker reports a run's end before it is idle: idle with no report means that no
    // worker took the job, and no report will come.
    if (!worker->IsBusy() && ::WaitForSingleObject(m_hJobDone, 0) == WAIT_TIMEOUT) {
        ::SetEvent(m_hJobDone);
        FinishJob(FALSE);
    }
    return TRUE;
}

void CBkPickerTool::OnJobNotify(int nKind, int)
{
    if (nKind != 1)
        return;
    // The worker's thread: documents, history and windows belong to the user-interface
    // thread, which does the work when this message arrives. The run's own result is stored in
    // the processor before this call; a cancel that came after the run's last look at its abort
    // flag counts as well.
    const BOOL bSucceeded = m_Matting.m_nRunResult.load() == 0 && m_Matting.m_bAbort.load() == 0;
    ::PostMessageA(m_hNotifyWnd, WM_PICKER_JOB_DONE, (WPARAM)bSucceeded, 0);
    // The worker is done with this tool from here on.
    ::SetEvent(m_hJobDone);
}

LRESULT CALLBACK CBkPickerTool::NotifyWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PICKER_JOB_DONE) {
        CBkPickerTool* tool = (CBkPickerTool*)::GetWindowLongPtrA(hWnd, GWLP_USERDATA);
        if (tool)
            tool->FinishJob((BOOL)wParam);
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

BOOL CBkPickerTool::MakeNotifyWindow()
{
    if (m_hNotifyWnd)
        return TRUE;
    HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    if (!::GetClassInfoA(hInstance, kNotifyClass, &wc)) {
        wc.lpfnWndProc = NotifyWndProc;
        wc.hInstance = hInstance;
        wc.lpszClassName = kNotifyClass;
        if (!::RegisterClassA(&wc))
            return FALSE;
    }
    m_hNotifyWnd = ::CreateWindowExA(0, kNotifyClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, hInstance, nullptr);
    if (!m_hNotifyWnd)
        return FALSE;
    ::SetWindowLongPtrA(m_hNotifyWnd, GWLP_USERDATA, (LONG_PTR)this);
    return TRUE;
}

void CBkPickerTool::FinishJob(BOOL bSucceeded)
{
    const JobKind kind = m_nJob;
    m_nJob = JOB_NONE;
    m_RekeyInput.Free();
    CMatteDoc& doc = Matte();
    CProcessThread* worker = g_AppContext.Worker();
    g_AppContext.SetProgress(0);
    if (worker->GetJobNotify() == this)
        worker->SetJobNotify(nullptr);
    // The document takes the whole result or nothing.
    if (bSucceeded)
        bSucceeded = doc.TakeKeyedResult(&m_Result);
    if (!bSucceeded) {
        // A failed or cancelled job leaves the picture as it was, and a click's colour goes
        // again, so that the next click picks rather than restores. Apply may be pressed again.
        m_Result.Free();
        m_bRekeyAlive = FALSE;
        if (m_Colors.size() > m_nColorsOnFailure)
            m_Colors.resize(m_nColorsOnFailure);
        RefreshToolButtons();
        if (kind == JOB_REKEY && m_pPane)
            m_pPane->EnableApply();
        return;
    }
    doc.SetModified();
    RefreshToolButtons();
    if (m_hToolBoxWnd)
        ::PostMessageA(m_hToolBoxWnd, WM_SHOW_CHECK_RESULT, 0, 0);
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&doc, HISTORY_SNAPSHOT, 0, g_AppContext.GetText("His_bkpicker"));
    if (m_pPane)
        m_pPane->UpdateNextButton();
}

void CBkPickerTool::Restore()
{
    CMatteDoc& doc = Matte();
    if (m_pPane && m_pPane->IsBatchMode()) {
        const CLPImage* photo = m_pPane->GetBatchPhoto();
        CLPImage copy;
        if (photo && photo->m_pData && copy.DuplicateFrom(photo))
            doc.m_WorkImage.SwapWith(copy);
        doc.m_Matte.Free();
    } else {
        CCompositeDoc& composite = g_AppContext.m_CompositeDoc;
        {
            CDocLockScope lock(&composite);
            doc.BeginLayer(&composite);
        }
        doc.SetModified();
    }
    m_Colors.clear();
    RefreshToolButtons();
}

void CBkPickerTool::ResetColors()
{
    if (Matte().GetMatte()->m_pData)
        Restore();
    m_Colors.clear();
    if (m_pPane)
        m_pPane->ResetParams();
}

void CBkPickerTool::RefreshToolButtons()
{
    if (m_pToolBox)
        m_pToolBox->UpdateButtons();
}
