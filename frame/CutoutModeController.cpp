#include "frame/CutoutModeController.h"

#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "frame/MainFrame.h"
#include "panels/MattingMethodDlg.h"
#include "panels/SelWizardDlg.h"

CCutoutModeController::CCutoutModeController(CMainFrame& frame) : m_Frame(frame)
{
    m_szPluginFile[0] = 0;
}

BOOL CCutoutModeController::BeginLayer()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    BOOL begun;
    {
        CDocLockScope lock(&doc);
        begun = g_AppContext.m_MatteDoc.BeginLayer(&doc);
    }
    if (!begun)
        m_Frame.MessageBox("内存不足，无法进入抠图状态。", nullptr, MB_OK | MB_ICONEXCLAMATION);
    return begun;
}

int CCutoutModeController::RunMethodChooser(int* pnResult)
{
    // A result left from an earlier chooser never reaches a later cut-out.
    m_DiffResult.Free();
    m_bLayerBegun = FALSE;
    CMattingMethodDlg dlg(&m_Frame);
    const int answer = (int)dlg.DoModal();
    if (pnResult)
        *pnResult = dlg.m_nResult;
    if (answer != IDOK)
        return answer;
    if (!BeginLayer())
        return IDCANCEL;
    m_bLayerBegun = TRUE;
    // The chooser's batch settings and its difference result live only as long as the chooser.
    if (dlg.m_nResult == 3)
        m_Frame.m_wndWorkspace.m_TabBlueMatting.TakeBatch(dlg.m_BatchDlg);
    else if (dlg.m_nResult == 4 && dlg.m_nDiffCode == 0)
        m_DiffResult.SwapWith(dlg.m_DiffResult);
    return answer;
}

BOOL CCutoutModeController::Enter()
{
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    // Begun by the chooser only for the layer that is still current, and only once.
    const CLayer* layer = g_AppContext.m_CompositeDoc.GetCurLayer();
    const BOOL begun = m_bLayerBegun && layer && matte.m_pSourceImage == &layer->m_Image && matte.m_WorkImage.m_pData;
    m_bLayerBegun = FALSE;
    if (!begun && !BeginLayer()) {
        m_DiffResult.Free();
        return FALSE;
    }
    CWorkspaceWnd& ws = m_Frame.m_wndWorkspace;
    ws.m_TabStack.SavePaneStates();
    ws.m_TabStack.ShowPane(&ws.m_TabHistory, FALSE);
    ws.m_TabStack.ShowPane(&ws.m_TabLayer, FALSE);
    ws.m_TabStack.ShowPane(&ws.m_TabMask, FALSE);
    ws.m_View.SetSource(&matte);
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    if (history) {
        history->Reset();
        history->AddStep(&matte, 255, 0, g_AppContext.GetTextBuf("createsel"));
    }
    if (m_DiffResult.m_pData) {
        // The difference method: cut-out mode starts with the aligned shot and its difference
        // as the matte, one step the user can go back from.
        CLPImage* work = matte.GetWorkImage();
        work->SwapWith(m_DiffResult);
        if (matte.m_Matte.FromImageChannel(work, 3)) {
            matte.SetModified();
            if (history)
                history->AddStep(&matte, 255, 0, "差异对比法");
        } else {
            // No memory for the matte: the work image goes back to the layer's copy.
            work->SwapWith(m_DiffResult);
        }
        m_Frame.RefreshToolButtons();
    }
    m_DiffResult.Free();
    m_Frame.ShowMenu(m_Frame.m_menuCutout);
    return TRUE;
}

void CCutoutModeController::ReturnToEditMode()
{
    CWorkspaceWnd& ws = m_Frame.m_wndWorkspace;
    CTabStack& stack = ws.m_TabStack;
    stack.RestorePaneStates();
    // The layout was saved with the method's pane already shown: edit mode has none.
    stack.ShowPane(&ws.m_TabBlueMatting, FALSE);
    stack.ShowPane(&ws.m_TabInout, FALSE);
    ws.m_View.SetSource(&g_AppContext.m_CompositeDoc);
    g_AppContext.m_MatteDoc.Reset();
    m_bLayerBegun = FALSE;
    m_Frame.ShowMenu(m_Frame.m_menuMain);
}

// The cut-out is applied to the document by the selection wizard; whatever it did is one step
// of the layer history, so that undo takes all of it back at once.
void CCutoutModeController::Leave()
{
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->Reset();
    if (m_bPluginMode) {
        m_Frame.EndProcess(0);
        return;
    }
    CSelWizardDlg wizard(&m_Frame);
    const INT_PTR answer = wizard.DoModal();
    ReturnToEditMode();
    if (answer != IDOK)
        return;
    // A changed background is where the free transform tool would be handed the subject; that
    // tool is not in the program yet, so no tool is selected.
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    if (history)
        history->AddStep(&g_AppContext.m_CompositeDoc, HIS_FULL_SNAPSHOT, 0,
                         g_AppContext.GetTextBuf("His_selandproc"));
}

void CCutoutModeController::CancelReturn()
{
    if (m_bPluginMode) {
        m_Frame.EndProcess(0);
        return;
    }
    m_Frame.m_wndWorkspace.m_ToolBox.SetMode(FALSE, -1, FALSE);
    ReturnToEditMode();
}

void CCutoutModeController::ConfirmReturn()
{
    m_Frame.m_wndWorkspace.m_ToolBox.OnModeButton();
}

BOOL CCutoutModeController::HoldsWork()
{
    const CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    return m_Frame.IsCutoutMode() && history && history->CanUndo();
}

void CCutoutModeController::ShowMethodPane(int nPane, BOOL bShow)
{
    CWorkspaceWnd& ws = m_Frame.m_wndWorkspace;
    if (nPane == METHOD_PANE_BLUEMATTING)
        ws.m_TabStack.ShowPane(&ws.m_TabBlueMatting, bShow);
    else if (nPane == METHOD_PANE_INOUT)
        ws.m_TabStack.ShowPane(&ws.m_TabInout, bShow);
}

void CCutoutModeController::ExpandMethodPane(int nPane)
{
    CWorkspaceWnd& ws = m_Frame.m_wndWorkspace;
    if (nPane == METHOD_PANE_BLUEMATTING)
        ws.m_TabStack.ExpandPane(&ws.m_TabBlueMatting, TRUE);
    else if (nPane == METHOD_PANE_INOUT)
        ws.m_TabStack.ExpandPane(&ws.m_TabInout, TRUE);
}
