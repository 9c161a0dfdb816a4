/*
 * Runs the colour-screen matting pane, whose controls, level markers and key colour all end up in
 * one BlueMattingParams. Control values reach the members through UpdateData, and GetParams copies
 * them, together with the dragged levels, into m_params just before a keying or a preview. Outside
 * batch mode Apply re-keys through the picker tool. In batch mode m_Review calls back into
 * StartKeying, the worker posts WM_JOB_NOTIFY, and OnJobDone lets the review take the result
 * before Next is refreshed. The hue strip and histogram are painted rather than being controls, so
 * the page is drawn both by the pane and again over the tab control.
 */
#include "panels/TabBlueMatting.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "canvas/BkPickerTool.h"
#include "canvas/ToolBox.h"
#include "classlib/WaitCursor.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/FontCache.h"
#include "foundation/ProcessThread.h"
#include "foundation/Skin.h"
#include "foundation/TopDownDib.h"
#include "imaging/LPChannel.h"
#include "lpimg/LPImageCodec.h"
#include "panels/BatchPureDlg.h"
#include "panels/TabStack.h"
#include "res/resource.h"

namespace {

// The markers' icons are 14 wide and hang 16 below the histogram.
const int kMarkerHalf = 7;
const int kMarkerHeight = 16;

}  // namespace

// Returns null for anything but static text, which tells the caller to use its base class's brush.
// COLORREF keeps blue in the high byte, so 0x806464 is red 100, green 100, blue 128. The brush
// belongs to the skin and must not be deleted by the caller.
HBRUSH PaneCtlColor(CDC* pDC, UINT nCtlColor)
{
    if (nCtlColor != CTLCOLOR_STATIC)
        return nullptr;
    pDC->SetTextColor(0x806464);
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle();
}

BEGIN_MESSAGE_MAP(CPanelTabCtrl, CTabCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CPanelTabCtrl::OnEraseBkgnd(CDC*)
{
    // Claiming the erase as done keeps the control from filling over the pane's background.
    return TRUE;
}

void CPanelTabCtrl::OnPaint()
{
    // The control's own painting has to finish first, since it would cover anything drawn earlier.
    // It also validates the update region, which is why the drawing below uses a client context
    // and not a paint context.
    Default();
    if (!m_DrawOver || !GetParent())
        return;
    // The origin is moved so that pane coordinates can be used on the tab's context. With the tab
    // at (10, 5) in the pane the origin becomes (-10, -5), and pane point (10, 5) lands on the
    // tab's own corner.
    CClientDC dc(this);
    CRect rc;
    GetWindowRect(&rc);
    GetParent()->ScreenToClient(&rc);
    ::SetViewportOrgEx(dc.GetSafeHdc(), -rc.left, -rc.top, nullptr);
    m_DrawOver(&dc);
}

BEGIN_MESSAGE_MAP(CTabBlueMatting, CPanelView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_NOTIFY(TCN_SELCHANGE, IDC_BLUE_TABS, OnTabChange)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_BLUE_TOLERANCE, OnToleranceReleased)
ON_BN_CLICKED(IDC_BLUE_FEATHER, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_SHADOW, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_BACKCALC, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_JPEG, OnOptionChange)
ON_BN_CLICKED(IDC_BLUE_APPLY, OnApply)
ON_BN_CLICKED(IDC_BLUE_NEXT, OnNext)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobDone)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CTabBlueMatting::CTabBlueMatting() : CPanelView(IDD_TAB_BLUEMATTING), m_Review(&g_AppContext.m_MatteDoc)
{
    // These defaults match the initial values of the members in the class. GetParams overwrites
    // them from those members, so a changed default has to be changed in both places.
    m_params = BlueMattingParams();
    m_params.nTolerance = 50;
    m_params.nLevelLow = 32;
    m_params.nLevelHigh = 255;
    m_params.bIncludeShadow = 1;
    m_params.bBackCalc = 1;
    m_params.bJpegOptimize = 1;
    // The review reports files, waits for the worker and starts jobs through this host, so it is
    // set before a batch can be taken.
    m_Review.SetHost(this);
}

CTabBlueMatting::~CTabBlueMatting()
{
    m_Review.Clear();
}

// Gathers the dialog's list and choices into local structures and hands them to the review in one
// call. An empty list is passed on as it is.
void CTabBlueMatting::TakeBatch(const CBatchPureDlg& dlg)
{
    std::vector<BatchFileEntry> entries;
    for (int i = 0; i < dlg.m_Entries.GetSize(); ++i)
        entries.push_back(dlg.m_Entries[i]);
    BatchSettings settings;
    settings.nKeySource = dlg.m_nChosenKeySource;
    settings.nPickX = dlg.m_nPickX;
    settings.nPickY = dlg.m_nPickY;
    settings.fixedKey = dlg.m_KeyColor;
    settings.strOutDir = (LPCSTR)dlg.m_strOutDir;
    settings.strRename = (LPCSTR)dlg.m_strRename;
    settings.bPrefix = dlg.m_bPrefix;
    m_Review.Take(entries, settings);
}

BOOL CTabBlueMatting::IsBatchMode()
{
    return m_Review.IsActive();
}

BOOL CTabBlueMatting::MatteExists()
{
    return !g_AppContext.m_MatteDoc.GetMatte()->IsEmpty();
}

BOOL CTabBlueMatting::PickerHasColors() const
{
    return m_pPickerTool && !m_pPickerTool->m_Colors.empty();
}

// Also runs on each background erase, so it compares before it sets: text, enabled state and
// visibility are touched only when they differ. Setting them unconditionally would make the button
// repaint each time the pane does.
void CTabBlueMatting::UpdateNextButton()
{
    if (!m_NextButton.m_hWnd)
        return;
    if (!IsBatchMode()) {
        m_NextButton.ShowWindow(SW_HIDE);
        return;
    }
    const int count = m_Review.GetCount();
    const int index = m_Review.GetIndex();
    CString text;
    // The index counts from 0 and the label from 1. With three photographs, index 0 gives "(1/3)"
    // before the text, while index 2 fails 3 < 3 and gets the text for the last one.
    if (index + 1 < count)
        text.Format("(%d/%d)%s", index + 1, count, g_AppContext.GetTextBuf("batnext"));
    else
        text = g_AppContext.GetText("lastbat");
    CString old;
    m_NextButton.GetWindowText(old);
    if (old != text)
        m_NextButton.SetWindowText(text);
    // Only a result of the photograph shown can be written.
    BOOL enable = m_Review.ResultShown();
    // The two negations reduce both values to 0 or 1, so two different nonzero BOOLs do not count
    // as a change.
    if (!m_NextButton.IsWindowEnabled() != !enable)
        m_NextButton.EnableWindow(enable);
    if (!m_NextButton.IsWindowVisible())
        m_NextButton.ShowWindow(SW_SHOW);
}

// Measured from the tab control: 20 in from either side and 80 below its top. A tab 250 wide at
// the pane's origin gives a strip from x 20 to 230. Before the tab exists the rectangle is empty.
CRect CTabBlueMatting::HueStripRect()
{
    CRect rc(0, 0, 0, 0);
    if (!m_Tabs.m_hWnd)
        return rc;
    m_Tabs.GetWindowRect(&rc);
    ScreenToClient(&rc);
    return CRect(rc.left + 20, rc.top + 80, rc.right - 20, rc.top + 80 + HUE_STRIP_HEIGHT);
}

// Rebuilds the strip's preview from the picker's first colour, or from the batch colour when the
// picker has none. Without a picker tool, either image or a colour it leaves the old preview
// standing.
void CTabBlueMatting::UpdatePreview()
{
    if (!m_pPickerTool || !m_HueStrip.m_pData || !m_HuePreview.m_pData)
        return;
    CPixel key;
    if (!m_pPickerTool->m_Colors.empty())
        key = m_pPickerTool->m_Colors[0];
    else if (!m_BatchKeyColors.empty())
        key = m_BatchKeyColors[0];
    else
        return;
    // the key's own hue, at full saturation and middle brightness
    CLPImageCodec::RGB2HSB(&key, 1);
    // After the conversion the pixel holds hue in red, saturation in green and brightness in blue,
    // so only the hue survives these two assignments.
    key.green = 255;
    key.blue = 128;
    CLPImageCodec::HSB2RGB(&key, 1);
    // GetParams refreshes everything except crKey, which is set separately afterwards. From then
    // on m_params carries the saturated colour, not the one that was picked.
    GetParams();
    m_params.crKey = key;
    BuildHuePreview(&m_HueStrip, m_params, &m_HuePreview);
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Resets only feathering and tolerance; the levels and the other switches keep their values.
// Without a window just the members change.
void CTabBlueMatting::ResetParams()
{
    m_bFeather = 0;
    m_nTolerance = 50;
    if (m_hWnd)
        UpdateData(FALSE);
}

// This only ever enables. The button is disabled in OnApply after a successful re-keying, and a
// later change of a setting brings it back through here. A batch needs an existing matte, the
// picker at least one colour.
void CTabBlueMatting::EnableApply()
{
    if (!m_ApplyButton.m_hWnd)
        return;
    if (PickerHasColors() || (IsBatchMode() && MatteExists()))
        m_ApplyButton.EnableWindow(TRUE);
}

// Returns a pointer to m_params itself, so the caller sees later changes too. Reading the controls
// first matters because a member may lag behind its control. The levels have no control; dragging
// changes their members directly.
BlueMattingParams* CTabBlueMatting::GetParams()
{
    if (m_hWnd)
        UpdateData(TRUE);
    m_params.nTolerance = m_nTolerance;
    m_params.nLevelLow = m_nLevelLow;
    m_params.nLevelHigh = m_nLevelHigh;
    m_params.bIncludeShadow = m_bIncludeShadow;
    m_params.bBackCalc = m_bBackCalc;
    m_params.bJpegOptimize = m_bJpegOptimize;
    m_params.bFeather = m_bFeather;
    return &m_params;
}

void CTabBlueMatting::ExpandInStack(BOOL bExpand)
{
    if (m_pStack)
        m_pStack->ExpandPane(this, bExpand);
}

// The colour has to go with the batch, because UpdatePreview falls back to it without asking
// whether a batch is active.
void CTabBlueMatting::ClearBatch()
{
    m_Review.Clear();
    m_BatchKeyColors.clear();
}

void CTabBlueMatting::ReportFile(const char* textKey, const char* path)
{
    CString text = g_AppContext.GetText(textKey);
    text += "\r\n";
    text += path;
    AfxMessageBox(text, MB_OK);
}

// Cancels only if the worker is busy with this very job. A null job, or one that is not running,
// cancels nothing, and somebody else's job is waited for until it ends.
BOOL CTabBlueMatting::WaitForIdleWorker(CImageProcessor* job)
{
    CProcessThread* worker = g_AppContext.Worker();
    if (job && worker->IsBusy() && worker->m_pImageJob == job)
        worker->CancelJob();
    // The pane and every other window answer while the worker finishes.
    return worker->WaitIdle();
}

BOOL CTabBlueMatting::StartKeying(CImageProcessor* job, const BlueMattingParams* params, int tag)
{
    // Next waits for this photograph's own result.
    if (m_NextButton.m_hWnd)
        m_NextButton.EnableWindow(FALSE);
    // A return of -1 means that the job did not start. The colours below are updated in either
    // case, and the caller learns of the failure from the return value.
    const BOOL started = g_AppContext.Worker()->StartJob(m_hWnd, job, params, tag, 0, 100, 1) != -1;
    // The photograph's key colour is the picker's and the hue strip's.
    const CPixel key = params->crKey;
    // Both lists are cut down to this one colour, so the strip shows the same key whichever list
    // is consulted. A filled picker list also makes PickerHasColors true.
    m_BatchKeyColors.assign(1, key);
    m_params.crKey = key;
    if (m_pPickerTool) {
        m_pPickerTool->m_Colors.clear();
        m_pPickerTool->m_Colors.push_back(key);
    }
    if (m_pToolBox)
        m_pToolBox->SelectTool(nullptr);
    // Must follow the assignments above, since the preview takes its hue from the picker's first
    // colour.
    UpdatePreview();
    return started;
}

// Keys the photograph shown again with the current settings. Next stays disabled until OnJobDone
// has passed the result to the review and UpdateNextButton finds it shown.
void CTabBlueMatting::ProcessBatchImage()
{
    if (!IsBatchMode())
        return;
    if (m_NextButton.m_hWnd)
        m_NextButton.EnableWindow(FALSE);
    // the controls' values read in
    m_Review.KeyCurrent(*GetParams());
}

LRESULT CTabBlueMatting::OnJobDone(WPARAM wParam, LPARAM lParam)
{
    // The tag ties the message to the review's current job. A message still in the queue from an
    // earlier job, or from a job of another kind, is dropped here without touching progress or
    // buttons.
    if (wParam != 1 || !IsBatchMode() || (int)lParam != m_Review.GetJobTag())
        return 0;
    // Cut-out mode has ended meanwhile: there is no matte document to fill any more.
    if (m_pToolBox && !m_pToolBox->IsCutout())
        return 0;
    g_AppContext.SetProgress(0);
    // A failed photograph is reported and the next one started; the pane follows either way.
    if (!m_Review.OnKeyed((int)lParam))
        return 0;
    if (m_pToolBox)
        m_pToolBox->UpdateButtons();
    // Enables Next again if the review now shows this photograph's result. The full redraw after
    // it brings the histogram up to date, which is a grey box while the worker is busy.
    UpdateNextButton();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void CTabBlueMatting::BatchEnded()
{
    // Cleared before the message box, whose own message loop can repaint the pane while it is
    // open. SendMessage returns only after the main frame has handled the command, so the pane is
    // hidden last.
    m_BatchKeyColors.clear();
    AfxMessageBox(g_AppContext.GetTextBuf("batover"), MB_OK);
    // Cut-out mode ends through the main frame, which this pane reaches only by its command.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, ID_CANCEL_RETURN, 0);
    if (m_pStack)
        m_pStack->ShowPane(this, FALSE);
}

void CTabBlueMatting::OnNext()
{
    // The last photograph still passes: index 2 of 3 goes on to Next, and the review decides what
    // follows.
    if (!IsBatchMode() || m_Review.GetIndex() >= m_Review.GetCount())
        return;
    // The next photograph starts a history of its own.
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->Reset();
    CWaitCursor wait;
    // The settings are read from the controls now, so changes made without Apply still travel on
    // to the next photograph.
    m_Review.Next(*GetParams());
}

// Both heights are 180, so only the width differs, 160 preferred and 250 at most.
void CTabBlueMatting::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 180;
    pPreferred->cx = 160;
    pPreferred->cy = 180;
}

// Returning -1 makes the window creation fail. The preview starts as a copy of the strip, which
// gives it the right size before UpdatePreview fills it for the first time.
int CTabBlueMatting::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!BuildHueStrip(&m_HueStrip))
        return -1;
    if (!m_HuePreview.DuplicateFrom(&m_HueStrip))
        return -1;
    return 0;
}

void CTabBlueMatting::OnInitialUpdate()
{
    CPanelView::OnInitialUpdate();
    // The callback holds a bare pointer to the pane. That holds up because the tab control is a
    // member and cannot outlive it.
    m_Tabs.m_DrawOver = [this](CDC* pDC) { DrawPage(pDC); };
    m_ToleranceSlider.SetRange(0, 100, TRUE);
    m_ToleranceSlider.SetPos(m_nTolerance);
    m_ApplyButton.SetUseSkin(1);
    m_NextButton.SetUseSkin(1);
    m_Tabs.DeleteAllItems();
    // Each page is inserted at its enum value, so GetCurSel can be compared with the PAGE_
    // constants and used as an index into m_PageControls. The text keys are numbered in a
    // different order.
    m_Tabs.InsertItem(PAGE_TOLERANCE, g_AppContext.GetTextBuf("tabBlue2"));
    m_Tabs.InsertItem(PAGE_CLEANUP, g_AppContext.GetTextBuf("tabBlue3"));
    m_Tabs.InsertItem(PAGE_SWITCHES, g_AppContext.GetTextBuf("tabBlue1"));
    // These lists must be filled before ShowTabPage, which hides the controls of the pages not
    // selected. The hue strip and histogram are missing here because DrawPage paints them.
    m_PageControls[PAGE_TOLERANCE] = {IDC_BLUE_TOLERANCE};
    m_PageControls[PAGE_CLEANUP] = {IDC_BLUE_CLEANUP_TEXT};
    m_PageControls[PAGE_SWITCHES] = {IDC_BLUE_FEATHER, IDC_BLUE_SHADOW, IDC_BLUE_BACKCALC, IDC_BLUE_JPEG};
    ShowTabPage();
    RecalcLayout();
}

void CTabBlueMatting::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BLUE_TABS, m_Tabs);
    DDX_Control(pDX, IDC_BLUE_NEXT, m_NextButton);
    DDX_Control(pDX, IDC_BLUE_TOLERANCE, m_ToleranceSlider);
    DDX_Control(pDX, IDC_BLUE_APPLY, m_ApplyButton);
    // From here on values move in both directions: UpdateData(TRUE) reads the controls into the
    // members, UpdateData(FALSE) writes them back. The two levels take no part in this.
    DDX_Check(pDX, IDC_BLUE_FEATHER, m_bFeather);
    DDX_Slider(pDX, IDC_BLUE_TOLERANCE, m_nTolerance);
    DDX_Check(pDX, IDC_BLUE_SHADOW, m_bIncludeShadow);
    DDX_Check(pDX, IDC_BLUE_BACKCALC, m_bBackCalc);
    DDX_Check(pDX, IDC_BLUE_JPEG, m_bJpegOptimize);
}

void CTabBlueMatting::ShowTabPage()
{
    if (!m_Tabs.m_hWnd)
        return;
    const int sel = m_Tabs.GetCurSel();
    if (sel < 0)
        return;
    // Goes through all pages, not just the one being left, so the result does not depend on what
    // was visible before. An id without a control is skipped.
    for (int i = 0; i < PAGE_COUNT; ++i)
        for (UINT id : m_PageControls[i])
            if (CWnd* pCtl = GetDlgItem((int)id))
                pCtl->ShowWindow(i == sel ? SW_SHOW : SW_HIDE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTabBlueMatting::RecalcLayout()
{
    if (!m_Tabs.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width();
    const int h = rc.Height();
    // The bottom 30 pixels are kept for the buttons. Nothing repaints while being moved; the
    // single redraw at the end covers all of it.
    m_Tabs.MoveWindow(0, 0, w, h - 30, FALSE);
    m_ApplyButton.MoveWindow(5, h - 27, 80, 25, FALSE);
    m_NextButton.MoveWindow(90, h - 27, 80, 25, FALSE);
    m_ToleranceSlider.MoveWindow(10, 35, w - 21, 20, FALSE);
    if (CWnd* pText = GetDlgItem(IDC_BLUE_CLEANUP_TEXT))
        pText->MoveWindow(10, 30, w - 21, 35, FALSE);
    // A pane of 250 by 180 gives (10, 65) to (240, 120) inside a tab 150 high. The 30 pixels left
    // below hold the markers and the 25-pixel band that clears them.
    m_rcLevels = CRect(10, 65, w - 10, h - 60);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTabBlueMatting::OnSize(UINT nType, int cx, int cy)
{
    // Sizes can arrive before the controls are attached, and then there is nothing to lay out yet.
    CPanelView::OnSize(nType, cx, cy);
    if (m_Tabs.m_hWnd)
        RecalcLayout();
}

BOOL CTabBlueMatting::OnEraseBkgnd(CDC* pDC)
{
    // Any redraw that erases also refreshes Next, so callers need not do it themselves.
    UpdateNextButton();
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &g_AppContext.m_Skin.m_PatternBrush);
    return 1;
}

HBRUSH CTabBlueMatting::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = PaneCtlColor(pDC, nCtlColor);
    return brush ? brush : CPanelView::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTabBlueMatting::OnPaint()
{
    CPaintDC dc(this);
    DrawPage(&dc);
}

// Called from OnPaint and again from the tab control's m_DrawOver, since the page body covers what
// the pane drew. It must therefore stay free of side effects that matter when it runs twice.
void CTabBlueMatting::DrawPage(CDC* pDC)
{
    const int sel = m_Tabs.m_hWnd ? m_Tabs.GetCurSel() : -1;
    if (sel == PAGE_TOLERANCE && (PickerHasColors() || !m_BatchKeyColors.empty()))
        DrawHueStrip(pDC);
    else if (sel == PAGE_CLEANUP)
        DrawLevels(pDC);
}

void CTabBlueMatting::DrawHueStrip(CDC* pDC)
{
    // In batch mode the photograph's colour comes first and the picker's is the fallback.
    CPixel key;
    if (IsBatchMode() && !m_BatchKeyColors.empty())
        key = m_BatchKeyColors[0];
    else if (PickerHasColors())
        key = m_pPickerTool->m_Colors[0];
    else
        return;
    if (!HueStripShows(key) || !m_HuePreview.m_pData)
        return;
    CRect rc = HueStripRect();
    DrawTopDownDib(pDC->GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), m_HuePreview.m_pData,
                   HUE_STRIP_WIDTH, HUE_STRIP_HEIGHT, HALFTONE);
    CBrush frame;
    frame.CreateSolidBrush(0);
    pDC->FrameRect(&rc, &frame);
}

// The alpha is only borrowed from its processor. In batch mode the picker's alpha is never used
// instead, so a batch without a processor passes null on.
BOOL CTabBlueMatting::BuildLevelsImage(CLPImage* pImage, int nWidth, int nHeight)
{
    const CBlueMatting* batch = m_Review.GetMatting();
    const CLPChannel* alpha = IsBatchMode() ? (batch ? &batch->m_alpha : nullptr)
                                            : (m_pPickerTool ? &m_pPickerTool->m_Matting.m_alpha : nullptr);
    return BuildLevelsPicture(alpha, m_nLevelLow, m_nLevelHigh, pImage, nWidth, nHeight);
}

void CTabBlueMatting::DrawLevels(CDC* pDC)
{
    // Holds the context made for a call without one, and releases it on every return path.
    std::unique_ptr<CClientDC> own;
    if (!pDC) {
        own.reset(new CClientDC(this));
        pDC = own.get();
    }
    const CRect rc = m_rcLevels;
    CBrush frame;
    frame.CreateSolidBrush(0);
    const CBlueMatting* batch = m_Review.GetMatting();
    const bool haveAlpha = (batch && !batch->m_alpha.IsEmpty()) ||
                           (m_pPickerTool && !m_pPickerTool->m_Matting.m_alpha.IsEmpty());
    // While a job runs the processors' alpha is being made again (a batch job leaves the pane
    // free to paint): it is only read once the worker is idle.
    const bool busy = g_AppContext.Worker()->IsBusy();
    if (MatteExists() && haveAlpha && !busy) {
        CRect inner = rc;
        // One pixel is left on each side for the frame.
        inner.DeflateRect(1, 1);
        CLPImage levels;
        if (!BuildLevelsImage(&levels, inner.Width(), inner.Height()))
            return;
        DrawTopDownDib(pDC->GetSafeHdc(), inner.left, inner.top, inner.Width(), inner.Height(), levels.m_pData,
                       (int)levels.m_nWidth, (int)levels.m_nHeight, HALFTONE);
        pDC->FrameRect(&rc, &frame);
        // Wipes the markers' previous position. They reach 7 past either end and 16 down, so 8 and
        // 25 cover them wherever they stood.
        CRect band(rc.left - 8, rc.bottom, rc.right + 8, rc.bottom + 25);
        pDC->FillRect(&band, &g_AppContext.m_Skin.m_PatternBrush);
        const int W = (int)levels.m_nWidth;
        // Scales a level from 0..255 to the picture's width, the extra 1 being the frame. With W
        // 228 and rc.left 10, level 32 gives 28 + 11 = 39 and level 255 gives 239.
        const int xLow = m_nLevelLow * W / 255 + rc.left + 1;
        const int xHigh = m_nLevelHigh * W / 255 + rc.left + 1;
        const HINSTANCE hInst = AfxGetResourceHandle();
        // Loaded without LR_SHARED, so each icon belongs to this call and is destroyed after
        // drawing.
        HICON low = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDI_LEVEL_LOW), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
        HICON high = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDI_LEVEL_HIGH), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
        if (low) {
            ::DrawIconEx(pDC->GetSafeHdc(), xLow - kMarkerHalf, rc.bottom, low, 0, 0, 0, nullptr, DI_NORMAL);
            ::DestroyIcon(low);
        }
        if (high) {
            ::DrawIconEx(pDC->GetSafeHdc(), xHigh - kMarkerHalf, rc.bottom, high, 0, 0, 0, nullptr, DI_NORMAL);
            ::DestroyIcon(high);
        }
        // Kept in pane coordinates for the mouse handlers, and set even if an icon failed to load,
        // so the markers can still be grabbed.
        m_rcLowMarker = CRect(xLow - kMarkerHalf, rc.bottom, xLow + kMarkerHalf, rc.bottom + kMarkerHeight);
        m_rcHighMarker = CRect(xHigh - kMarkerHalf, rc.bottom, xHigh + kMarkerHalf, rc.bottom + kMarkerHeight);
        return;
    }
    // Without a matte, without alpha or while the worker is busy, a grey box with a centred
    // message takes the histogram's place. If the font cannot be selected the box stays empty.
    CBrush grey;
    grey.CreateSolidBrush(0x808080);
    pDC->FillRect(&rc, &grey);
    pDC->FrameRect(&rc, &frame);
    if (g_FontCache.SelectFont(g_AppContext.GetTextBuf("font"), 16)) {
        LPCSTR text = g_AppContext.GetTextBuf("nomask");
        const CSize size = g_FontCache.MeasureString(pDC, text);
        g_FontCache.DrawString(pDC, rc.left + (rc.Width() - size.cx) / 2, rc.top + (rc.Height() - size.cy) / 2,
                               0xC8C8C8, text, FALSE);
    }
}

void CTabBlueMatting::OnTabChange(NMHDR*, LRESULT* pResult)
{
    ShowTabPage();
    if (pResult)
        *pResult = 0;
}

// Arrives when the slider lets go of the mouse, so the preview is rebuilt once per drag and not at
// each step.
void CTabBlueMatting::OnToleranceReleased(NMHDR*, LRESULT* pResult)
{
    UpdateData(TRUE);
    EnableApply();
    UpdatePreview();
    if (pResult)
        *pResult = 0;
}

void CTabBlueMatting::OnOptionChange()
{
    UpdateData(TRUE);
    EnableApply();
}

void CTabBlueMatting::OnApply()
{
    UpdateData(TRUE);
    // The batch path only starts a job and returns; its result comes later through OnJobDone.
    if (IsBatchMode()) {
        ProcessBatchImage();
        return;
    }
    // The matte stays as it is until the new keying has succeeded: a keying cancelled or
    // failed leaves the user's matte.
    if (PickerHasColors() && m_pPickerTool->RekeyFromLayer())
        m_ApplyButton.EnableWindow(FALSE);
}

void CTabBlueMatting::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The marker rectangles outlive the page that drew them, so the page is checked before they
    // are hit-tested. Where the two overlap the low marker wins, and one drag flag at most gets
    // set.
    if (m_Tabs.m_hWnd && m_Tabs.GetCurSel() == PAGE_CLEANUP) {
        if (m_rcLowMarker.PtInRect(point)) {
            SetCapture();
            m_bDragLow = TRUE;
        } else if (m_rcHighMarker.PtInRect(point)) {
            SetCapture();
            m_bDragHigh = TRUE;
        }
    }
    CPanelView::OnLButtonDown(nFlags, point);
}

void CTabBlueMatting::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragLow && !m_bDragHigh) {
        CPanelView::OnMouseMove(nFlags, point);
        return;
    }
    CRect r = m_rcLevels;
    r.DeflateRect(1, 1);
    // A pane too narrow for the histogram would otherwise divide by zero.
    if (r.Width() <= 0)
        return;
    // The inverse of the scaling in DrawLevels. With a width of 228, an offset of 114 gives 128.
    // Capture lets the mouse leave the pane, so the value may be negative or above 255 and is
    // limited below.
    const int v = (point.x - r.left) * 256 / r.Width();
    // The markers can never meet or cross: with the high level at 100, dragging the low one to 150
    // stops at 99. Low thus stays within 0..254 and high within 1..255.
    if (m_bDragLow)
        m_nLevelLow = std::min(std::max(v, 0), m_nLevelHigh - 1);
    else
        m_nLevelHigh = std::max(std::min(v, 255), m_nLevelLow + 1);
    // Draws at once instead of waiting for a paint message. Only the picture follows the drag; the
    // matte changes when Apply is pressed.
    DrawLevels(nullptr);
}

void CTabBlueMatting::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragLow || m_bDragHigh) {
        m_bDragLow = m_bDragHigh = FALSE;
        ::ReleaseCapture();
        EnableApply();
    }
    CPanelView::OnLButtonUp(nFlags, point);
}

BOOL CTabBlueMatting::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_Tabs.m_hWnd && m_Tabs.GetCurSel() == PAGE_CLEANUP) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (m_rcLowMarker.PtInRect(pt) || m_rcHighMarker.PtInRect(pt)) {
            // LR_SHARED leaves the cursor to the system, so it can be requested on each mouse move
            // and must not be destroyed.
            HCURSOR cursor = (HCURSOR)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR),
                                                   IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR | LR_SHARED);
            if (cursor) {
                ::SetCursor(cursor);
                return TRUE;
            }
        }
    }
    return CPanelView::OnSetCursor(pWnd, nHitTest, message);
}
