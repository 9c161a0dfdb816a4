#include "canvas/BkPickerTool.h"

#include "canvas/BlueMattingPane.h"
#include "canvas/ToolBox.h"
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
}

CBkPickerTool::~CBkPickerTool()
{
    // The job writes m_Result and reads the matte document's work image through m_Matting:
    // both must outlive it.
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    while (m_bJobRunning && worker && worker->IsBusy())
        ::Sleep(10);
    if (m_hNotifyWnd)
        ::DestroyWindow(m_hNotifyWnd);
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
    const POINT at[4] = {{p.x, p.y}, {p.x - 1, p.y - 1}, {p.x + 1, p.y + 1}, {p.x - 1, p.y + 1}};
    int b = 0, g = 0, r = 0;
    for (const POINT& q : at) {
        const CPixel c = image->GetSafePixel(q.x, q.y);
        b += c.blue;
        g += c.green;
        r += c.red;
    }
    return CPixel::FromBGRA((BYTE)(b / 4), (BYTE)(g / 4), (BYTE)(r / 4), 255);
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
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    BlueMattingParams* params = m_pPane ? m_pPane->GetParams() : nullptr;
    if (!worker || !params || m_Colors.empty() || !MakeNotifyWindow()) {
        // Nothing was started: a click's colour goes again, so that the next click picks.
        if (bPicking && !m_Colors.empty())
            m_Colors.pop_back();
        return;
    }
    while (worker->IsBusy())
        ::Sleep(100);
    m_nColorsOnFailure = bPicking ? m_Colors.size() - 1 : m_Colors.size();
    m_Matting.SetImages(Matte().GetWorkImage(), &m_Result);
    worker->SetJobNotify(this);
    params->crKey = m_Colors[0];
    m_bJobRunning = TRUE;
    worker->StartJob(nullptr, &m_Matting, params, 0, 0, 100, 0);
}

BOOL CBkPickerTool::RekeyFromLayer()
{
    if (!Matte().BeginLayer(&g_AppContext.m_CompositeDoc))
        return FALSE;
    Matte().SetModified();
    RunColorKey();
    return TRUE;
}

void CBkPickerTool::OnJobNotify(int nKind, int)
{
    if (nKind != 1)
        return;
    // The worker's thread: documents, history and windows belong to the user-interface
    // thread, which does the work when this message arrives. The run's result is already
    // stored; a cancel that came after the run's last look at its abort flag counts as well.
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    const BOOL bSucceeded = worker && worker->GetResult() == 0 && m_Matting.m_bAbort.load() == 0;
    ::PostMessageA(m_hNotifyWnd, WM_PICKER_JOB_DONE, (WPARAM)bSucceeded, 0);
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
    m_bJobRunning = FALSE;
    CMatteDoc& doc = Matte();
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    // Both parts are made aside, so that the document takes the whole result or nothing.
    CLPChannel matte;
    CLPImage work;
    if (bSucceeded)
        bSucceeded = matte.FromImageChannel(&m_Result, 3) && work.DuplicateFrom(&m_Result);
    if (!bSucceeded) {
        // A failed or cancelled job leaves the picture as it was, and the click's colour goes
        // again, so that the next click picks rather than restores.
        m_Result.Free();
        if (m_Colors.size() > m_nColorsOnFailure)
            m_Colors.resize(m_nColorsOnFailure);
        g_AppContext.SetProgress(0);
        if (worker && worker->GetJobNotify() == this)
            worker->SetJobNotify(nullptr);
        return;
    }
    matte.Square();
    doc.m_Matte.SwapWith(matte);
    doc.m_WorkImage.SwapWith(work);
    g_AppContext.SetProgress(0);
    doc.SetModified();
    RefreshToolButtons();
    if (worker && worker->GetJobNotify() == this)
        worker->SetJobNotify(nullptr);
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
