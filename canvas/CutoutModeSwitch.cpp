#include "canvas/CutoutModeSwitch.h"

#include "canvas/BkPickerTool.h"
#include "canvas/BlueMattingPane.h"
#include "canvas/SelToolBase.h"
#include "core/PluginResult.h"
#include "canvas/ToolBoxHost.h"
#include "canvas/ToolGrid.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"

namespace {

// Icons of the two buttons.
enum {
    ICON_ENTER_CUTOUT = 148,
    ICON_BUILD_SELECTION = 159,
    ICON_LEAVE_CUTOUT = 281,
};

CMatteDoc& Matte()
{
    return g_AppContext.m_MatteDoc;
}

void ShowIf(CWnd& wnd, BOOL bShow)
{
    if (wnd.m_hWnd)
        wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void EnableIf(CWnd& wnd, BOOL bEnable)
{
    if (wnd.m_hWnd)
        wnd.EnableWindow(bEnable);
}

}  // namespace

CCutoutModeSwitch::CCutoutModeSwitch() : m_JobParams() {}

void CCutoutModeSwitch::Attach(CWnd* pBox, CToolGrid* pGrid, CBkPickerTool* pPicker,
                               std::function<BOOL()> fnUpdateButtons)
{
    m_pBox = pBox;
    m_pGrid = pGrid;
    m_pPicker = pPicker;
    m_fnUpdateButtons = std::move(fnUpdateButtons);
    if (m_pGrid)
        m_pGrid->ShowMode(m_bCutout, m_nMethod);
}

BOOL CCutoutModeSwitch::Create()
{
    CSkin* pSkin = &g_AppContext.m_Skin;
    if (!m_btnMode.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 60), m_pBox, ID_MODE_BUTTON))
        return FALSE;
    m_btnMode.SetTipText(g_AppContext.GetText("createsel"));
    m_btnMode.m_pPainter = pSkin;
    m_nModeIcon = ICON_ENTER_CUTOUT;
    m_btnMode.SetIcons(ICON_ENTER_CUTOUT, 0, 32, 32);

    if (!m_btnBuild.Create("", WS_CHILD | BS_OWNERDRAW, CRect(5, 70, 65, 90), m_pBox, ID_BUILD_SELECTION))
        return FALSE;
    m_btnBuild.SetTipText(g_AppContext.GetText("buildseltip"));
    m_btnBuild.m_pPainter = pSkin;
    m_btnBuild.SetIcons(ICON_BUILD_SELECTION, 0, 64, 26);
    return TRUE;
}

IBlueMattingPane* CCutoutModeSwitch::BlueMattingPane() const
{
    return m_pHost ? m_pHost->GetBlueMattingPane() : nullptr;
}

void CCutoutModeSwitch::SetPressed(BOOL bPressed)
{
    m_btnMode.SetPressed(bPressed);
    if (m_btnMode.m_hWnd)
        m_btnMode.Invalidate();
}

// The grid shows the list of the mode and method.
void CCutoutModeSwitch::SetMethod(int nMethod)
{
    m_nMethod = nMethod;
    if (m_pGrid)
        m_pGrid->ShowMode(m_bCutout, m_nMethod);
}

void CCutoutModeSwitch::SetCutout(BOOL bCutout)
{
    m_bCutout = bCutout;
    if (m_pGrid)
        m_pGrid->ShowMode(m_bCutout, m_nMethod);
}

BOOL CCutoutModeSwitch::RefreshBox()
{
    return m_fnUpdateButtons ? m_fnUpdateButtons() : FALSE;
}

// ---- entering and leaving cut-out mode ----

int CCutoutModeSwitch::SetMode(BOOL bCutout, int nMethod, BOOL bNotifyFrame)
{
    if (m_pGrid)
        m_pGrid->SelectTool(nullptr);
    if (bCutout) {
        SetPressed(TRUE);
        BOOL bStartBatch = FALSE;
        if (nMethod == -1) {
            int nResult = 0;
            const int answer = (m_pHost && m_pHost->HasMethodChooser()) ? m_pHost->RunMethodChooser(&nResult) : IDCANCEL;
            if (answer != IDOK) {
                SetPressed(FALSE);
                return RefreshBox();
            }
            if (nResult == 2) {
                SetMethod(2);
                if (m_pHost) {
                    m_pHost->ShowMethodPane(METHOD_PANE_INOUT, TRUE);
                    m_pHost->ExpandMethodPane(METHOD_PANE_INOUT);
                }
            } else if (nResult == 4) {
                SetMethod(4);
            } else if (nResult == 3) {
                // A batch of photographs on the same backdrop: the frame has handed the chooser's
                // batch page list and settings to the single-colour pane already. The background
                // picker's colours are reset before the pane starts the first photograph's job:
                // that job reads the pane's parameter block while it runs, and resetting the
                // colours rewrites the block.
                SetMethod(1);
                if (m_pHost) {
                    m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
                    m_pHost->ExpandMethodPane(METHOD_PANE_BLUEMATTING);
                }
                if (m_pPicker)
                    m_pPicker->ResetColors();
                bStartBatch = TRUE;
            } else {
                // One photograph: the single-colour pane's batch list is emptied.
                SetMethod(1);
                if (IBlueMattingPane* pane = BlueMattingPane())
                    pane->ClearBatch();
                if (m_pHost)
                    m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
                if (m_pPicker)
                    m_pPicker->ResetColors();
            }
        } else {
            SetMethod(nMethod);
            if (m_pHost) {
                if (nMethod == 1)
                    m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
                else if (nMethod == 2)
                    m_pHost->ShowMethodPane(METHOD_PANE_INOUT, TRUE);
            }
            if (nMethod == 1 && m_pPicker)
                m_pPicker->ResetColors();
        }
        if (m_pGrid)
            m_pGrid->SelectTool(nullptr);
        if (bNotifyFrame && m_pHost)
            m_pHost->EnterCutoutMode();
        SetCutout(TRUE);
        const BOOL bUpdated = RefreshBox();
        // The first photograph starts once cut-out mode stands: a batch none of whose
        // photographs can be read ends at once, back in edit mode, and nothing may follow it.
        if (bStartBatch) {
            if (IBlueMattingPane* pane = BlueMattingPane())
                pane->ProcessBatchImage();
        }
        return bUpdated;
    }

    if (m_pHost && m_pHost->IsPluginMode()) {
        // The run was only for the plug-in: it ends here, or stays in cut-out mode.
        EndPluginRun();
        return 0;
    }
    SetPressed(FALSE);
    if (m_pHost) {
        if (bNotifyFrame)
            m_pHost->LeaveCutoutMode();
        m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, FALSE);
        m_pHost->ShowMethodPane(METHOD_PANE_INOUT, FALSE);
    }
    SetCutout(FALSE);
    return RefreshBox();
}

BOOL CCutoutModeSwitch::EndPluginRun()
{
    CMatteDoc& doc = Matte();
    const HWND hOwner = m_pBox ? m_pBox->m_hWnd : nullptr;
    if (IsSelectionPartial()) {
        const int answer = ToolPlatform().MessageBox(hOwner, g_AppContext.GetText("pluginask"), MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES) {
            // The plug-in waits for this file and cannot tell a missing or short one from the
            // user's No: a result that did not reach the disk keeps the editor in cut-out mode,
            // unchanged, where the user can try again or give it up with No.
            CLPImage result;
            if (!result.DuplicateFrom(doc.GetWorkImage()) || !result.ChannelFrom(&doc.m_Matte, 3) ||
                !WritePluginResult(m_pHost->GetPluginFile(), m_pHost->GetPluginBpp(), &result)) {
                ToolPlatform().MessageBox(hOwner, g_AppContext.GetText("saveerr"), MB_OK);
                return FALSE;
            }
        }
    }
    m_pHost->EndProcess(0);
    return TRUE;
}

void CCutoutModeSwitch::OnModeButton()
{
    if (m_bCutout)
        SetMode(FALSE, -1, TRUE);
    else if (m_pHost && m_pHost->HasMethodChooser() && CanEnterCutout())
        SetMode(TRUE, -1, TRUE);
}

BOOL CCutoutModeSwitch::CanEnterCutout()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    BOOL bTransparent = FALSE;
    {
        CDocLockScope lock(&doc);
        CLayer* layer = doc.GetCurLayer();
        if (!layer || !layer->m_Image.m_pData)
            return FALSE;
        const CLPImage& image = layer->m_Image;
        const size_t n = (size_t)image.m_nWidth * image.m_nHeight;
        for (size_t i = 0; i < n && !bTransparent; ++i)
            bTransparent = image.m_pData[i].alpha < 255;
    }
    if (bTransparent) {
        ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("cantsel"), MB_OK);
        return FALSE;
    }
    return TRUE;
}

void CCutoutModeSwitch::UpdateButtons(BOOL bMatte)
{
    CMatteDoc& doc = Matte();
    int nIcon;
    CString tip;
    if (!m_bCutout) {
        ShowIf(m_btnBuild, FALSE);
        nIcon = ICON_ENTER_CUTOUT;
        tip = g_AppContext.GetText("createsel");
        // Entering cut-out mode starts with the choice of a method; without the chooser the
        // button cannot do anything.
        EnableIf(m_btnMode, m_pHost && m_pHost->HasMethodChooser());
    } else {
        nIcon = ICON_LEAVE_CUTOUT;
        tip = g_AppContext.GetText("leavesel");
        EnableIf(m_btnMode, TRUE);
        if (m_nMethod == 2) {
            ShowIf(m_btnBuild, TRUE);
            EnableIf(m_btnBuild, doc.m_InnerMask.m_pData && doc.m_OuterMask.m_pData && !bMatte);
        } else {
            ShowIf(m_btnBuild, FALSE);
            if (bMatte)
                EnableIf(m_btnBuild, FALSE);
        }
    }
    m_btnMode.SetTipText(tip);
    if (nIcon != m_nModeIcon) {
        m_nModeIcon = nIcon;
        m_btnMode.SetIcons(nIcon, 0, 32, 32);
    }
}

// ---- building the matte from the two contours ----

void CCutoutModeSwitch::BuildSelection()
{
    CMatteDoc& doc = Matte();
    const HWND hBox = m_pBox ? m_pBox->m_hWnd : nullptr;
    if (!hBox || !doc.GetSourceImage() || !doc.GetSourceImage()->m_pData || !doc.m_InnerMask.m_pData ||
        !doc.m_OuterMask.m_pData)
        return;
    m_JobParams.pInside = &doc.m_InnerMask;
    m_JobParams.pOutside = &doc.m_OuterMask;
    // The third field has no effect on the matting; it stays 0.
    m_JobParams.nUnused1 = 0;
    m_JobParams.nUnused2 = 0;
    m_Job.SetImages(doc.GetSourceImage(), &m_JobResult);
    if (!m_JobChannel.CopyFrom(&doc.m_InnerMask))
        return;
    m_Job.ClearOutputs();
    m_Job.AddOutput(&m_JobChannel);
    // The result comes back as WM_JOB_NOTIFY once the progress dialog has closed; the step is
    // recorded there, with the matte it built.
    g_AppContext.Worker()->StartJob(hBox, &m_Job, &m_JobParams, 0, 0, 100, 0);
}

LRESULT CCutoutModeSwitch::OnJobNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1 || lParam != 0)
        return 0;
    g_AppContext.SetProgress(0);
    // The job's own answer: another job may have run on the worker since this one ended.
    const BOOL bSucceeded = m_Job.m_nRunResult.load() == 0;
    m_JobChannel.Free();
    // A failed or cancelled job leaves the document as it was and records nothing; the
    // document takes either the whole result or none.
    CMatteDoc& doc = Matte();
    if (!bSucceeded || !doc.TakeKeyedResult(&m_JobResult)) {
        m_JobResult.Free();
        return 0;
    }
    doc.SetModified();
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&doc, HISTORY_SNAPSHOT, 0, g_AppContext.GetText("His_inout"));
    if (m_pGrid)
        m_pGrid->SelectTool(nullptr);
    RefreshBox();
    if (m_pHost)
        m_pHost->ShowHtmlTip("checkresult.htm", "Check Result");
    if (m_pInoutPane)
        m_pInoutPane->UpdateControls();
    return 0;
}
