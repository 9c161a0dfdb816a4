/*
 * Lets the user show or hide the inner and outer contour marks of the shared matte document and
 * optimise them with a segmentation run. The two checks copy their state into the document; the
 * button hands m_Segmenter and m_Labels to the worker and returns at once. The worker's notice
 * comes back as a window message to OnJobDone, which refines both marks, frees the labels and
 * records an undo step. A one-second timer polls the document to keep the controls enabled or
 * greyed.
 */
#include "panels/TabInout.h"

#include "classlib/MessageMap.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "engine/ContourOptimize.h"
#include "engine/MaskExpand.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "panels/TabBlueMatting.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CTabInout, CPanelView)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_INOUT_SHOW_INNER, OnShowInnerContour)
ON_BN_CLICKED(IDC_INOUT_SHOW_OUTER, OnShowOuterContour)
ON_BN_CLICKED(IDC_INOUT_OPTIMIZE, OnOptimize)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobMessage)
END_MESSAGE_MAP()

CTabInout::CTabInout() : CPanelView(IDD_TAB_INOUT) {}

CTabInout::~CTabInout() {}

void CTabInout::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 250;
    pPreferred->cx = 200;
    pPreferred->cy = 220;
}

void CTabInout::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INOUT_OPTIMIZE, m_OptimizeButton);
    DDX_Check(pDX, IDC_INOUT_SHOW_INNER, m_bShowInner);
    DDX_Check(pDX, IDC_INOUT_SHOW_OUTER, m_bShowOuter);
}

int CTabInout::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetTimer(TIMER_ID, TIMER_MS);
    return 0;
}

void CTabInout::OnInitialUpdate()
{
    CPanelView::OnInitialUpdate();
    m_OptimizeButton.SetUseSkin(1);
    UpdateControls();
}

void CTabInout::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_ID)
        UpdateControls();
    else
        CPanelView::OnTimer(nIDEvent);
}

void CTabInout::UpdateControls()
{
    if (!m_hWnd)
        return;
    const CMatteDoc& doc = g_AppContext.m_MatteDoc;
    // An existing matte forces both flags below to FALSE, so all three controls grey even while
    // the masks are still held.
    const BOOL bMatte = doc.m_Matte.m_pData != nullptr;
    const BOOL bOuter = !bMatte && doc.m_OuterMask.m_pData != nullptr;
    const BOOL bInner = !bMatte && doc.m_InnerMask.m_pData != nullptr;
    struct {
        int id;
        BOOL bEnable;
    } const controls[] = {
        {IDC_INOUT_SHOW_OUTER, bOuter},
        {IDC_INOUT_SHOW_INNER, bInner},
        {IDC_INOUT_OPTIMIZE, bOuter && bInner},
    };
    // The timer comes through here each second, so a control is touched just when its state
    // differs; enabling it regardless would repaint it on each tick.
    for (const auto& c : controls)
        if (CWnd* pCtl = GetDlgItem(c.id))
            if ((pCtl->IsWindowEnabled() != FALSE) != (c.bEnable != FALSE))
                pCtl->EnableWindow(c.bEnable);
}

void CTabInout::OnShowInnerContour()
{
    // The check's new state sits in the window until UpdateData(TRUE) copies it into the member;
    // without this call the document would get the old value.
    UpdateData(TRUE);
    g_AppContext.m_MatteDoc.m_bShowInner = m_bShowInner;
    g_AppContext.m_MatteDoc.SetModified();
}

void CTabInout::OnShowOuterContour()
{
    UpdateData(TRUE);
    g_AppContext.m_MatteDoc.m_bShowOuter = m_bShowOuter;
    g_AppContext.m_MatteDoc.SetModified();
}

void CTabInout::OnOptimize()
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    if (!doc.m_InnerMask.m_pData || !doc.m_OuterMask.m_pData || !doc.GetWorkImage()->m_pData)
        return;
    // The segmenter, the labels and the smoothness are members because the job goes on using them
    // after this method has returned.
    m_Segmenter.SetImages(doc.GetWorkImage(), &m_Labels);
    // The marks are moved once the notice has come back to this window, on this thread.
    g_AppContext.Worker()->StartJob(m_hWnd, &m_Segmenter, &m_nSmoothness, JOB_TAG, 0, 100, 0);
}

LRESULT CTabInout::OnJobMessage(WPARAM wParam, LPARAM lParam)
{
    return OnJobDone(wParam, lParam);
}

LRESULT CTabInout::OnJobDone(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1 || lParam != JOB_TAG)
        return 0;
    if (m_Segmenter.m_nRunResult.load() != 0) {
        // A failed or stopped run leaves no labels worth keeping.
        m_Labels.Free();
        return 0;
    }
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    CLPChannel* inner = doc.GetInnerMask();
    CLPChannel* outer = doc.GetOuterMask();
    // The masks were present when the job started, but the user could go on working while it ran,
    // so they are looked up and tested again here.
    if (!inner->m_pData || !outer->m_pData) {
        m_Labels.Free();
        return E_FAIL;
    }
    // The marks take the result only when every step has succeeded, so that a failed run
    // leaves them as the last step recorded them.
    CMaskExpand expand;
    const BOOL bRefined = RefineMarks(m_Labels, *inner, *outer, expand);
    // The labels are only needed for this step; a 32-bit process keeps no photograph-sized
    // buffer it does not use.
    m_Labels.Free();
    if (!bRefined)
        return E_FAIL;
    g_AppContext.SetProgress(0);
    doc.SetModified();
    // The step is added after the refinement, so it records the moved marks, and it names both
    // masks because both were passed to RefineMarks.
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&doc, CUTOUT_STEP_PARTS, CUTOUT_INNER | CUTOUT_OUTER,
                                               g_AppContext.GetText("inoutoptimize"));
    if (m_pTip)
        m_pTip->ShowTip(1, g_AppContext.GetText("afterinoutoptimize"), -1, TRUE);
    return 0;
}

BOOL CTabInout::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &g_AppContext.m_Skin.m_PatternBrush);
    return 1;
}

HBRUSH CTabInout::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // A null brush means the pane has no colour of its own for this control type, and the base
    // class chooses instead.
    HBRUSH brush = PaneCtlColor(pDC, nCtlColor);
    return brush ? brush : CPanelView::OnCtlColor(pDC, pWnd, nCtlColor);
}
