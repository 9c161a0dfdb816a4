#include "frame/DocumentLifecycle.h"

#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "frame/CmdInterpreter.h"
#include "frame/MainFrame.h"
#include "imaging/LeadByte.h"
#include "panels/NewImageDlg.h"
#include "panels/SaveExportDlg.h"
#include "res/resource.h"

namespace {

CCompositeDoc* Doc()
{
    return &g_AppContext.m_CompositeDoc;
}

// The program's name, string 128.
CString ProgramName()
{
    CString name;
    name.LoadString(IDR_MAINFRAME);
    return name;
}

}  // namespace

CDocumentLifecycle::CDocumentLifecycle(CMainFrame& frame) : m_Frame(frame) {}

BOOL CDocumentLifecycle::ConfirmDiscard()
{
    // A cut-out made since the picture was opened is work as much as an edit of the layers.
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    const BOOL layerWork = Doc()->GetLayerCount() >= 1 && history && history->CanUndo();
    if (!layerWork && !m_Frame.m_Cutout.HoldsWork())
        return TRUE;
    return m_Frame.MessageBox(g_AppContext.GetText("savewar"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void CDocumentLifecycle::GiveUpCutout()
{
    if (!m_Frame.IsCutoutMode())
        return;
    // The layer being cut out is about to go: cut-out mode ends as by its cancel, and the matte
    // document lets go of the layer, so that nothing refers to it once it is freed.
    m_Frame.m_Cutout.CancelReturn();
    g_AppContext.m_MatteDoc.SetSourceImage(nullptr);
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->Reset();
}

LPCSTR CDocumentLifecycle::FileNameOf(LPCSTR lpszPath)
{
    const char* name = lpszPath;
    for (const char* c = lpszPath; *c; c += CharBytes(c))
        if (*c == '\\' || *c == '/')
            name = c + 1;
    return name;
}

void CDocumentLifecycle::SetDocumentTitle()
{
    CString title = ProgramName();
    title += " - ";
    title += FileNameOf(g_AppContext.m_szDocPath);
    m_Frame.SetWindowText(title);
}

void CDocumentLifecycle::New()
{
    if (!ConfirmDiscard())
        return;
    CNewImageDlg dlg(&m_Frame);
    if (dlg.DoModal() != IDOK)
        return;
    // The new picture is made aside: a size whose memory cannot be had leaves the open
    // document as it was.
    CLayerDoc made;
    if (!made.CreateFilled(dlg.m_nWidth, dlg.m_nHeight, 0xFFFFFFFF)) {
        m_Frame.MessageBox("内存不足，无法创建这么大的图片。", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    GiveUpCutout();
    if (!AdoptDocument(&made))
        return;
    // A new picture has no file yet: neither saving nor the title may name the old one.
    g_AppContext.m_szDocPath[0] = 0;
    m_Frame.AfterOpen();
    m_Frame.SetWindowText(ProgramName());
}

void CDocumentLifecycle::Open()
{
    if (m_Frame.IsCutoutMode() || !ConfirmDiscard())
        return;
    if (g_AppContext.m_CmdInterpreter.Execute("Doc_open") != 0)
        return;
    m_Frame.AfterOpen();
    SetDocumentTitle();
}

void CDocumentLifecycle::Close()
{
    if (!ConfirmDiscard())
        return;
    // The current tool goes first, as when cut-out mode is switched: a crop or transform frame
    // it holds would otherwise stay pending over the empty canvas, holding Open back, and a
    // double-click there would apply it to no picture.
    m_Frame.ClearTool();
    GiveUpCutout();
    CCompositeDoc* doc = Doc();
    {
        CDocLockScope lock(doc);
        doc->RemoveAll();
    }
    doc->OnLayersChanged();
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->Reset();
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->Reset();
    CWorkspaceWnd& ws = m_Frame.m_wndWorkspace;
    ws.m_ToolBox.ShowWindow(SW_HIDE);
    ws.m_View.SetSource(nullptr);
    // the canvas takes the tool box's room at once, and nothing of the closed picture or of
    // the tool box stays on the screen
    ws.RecalcLayout();
    ws.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    m_Frame.ShowMenu(m_Frame.m_menuEmpty);
    g_AppContext.m_szDocPath[0] = 0;
    m_Frame.SetWindowText(ProgramName());
}

void CDocumentLifecycle::Save()
{
    if (m_Frame.IsCutoutMode()) {
        if (!g_AppContext.m_MatteDoc.m_Matte.m_pData) {
            if (m_Frame.MessageBox(g_AppContext.GetText("backtocompose"), nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES)
                m_Frame.m_wndWorkspace.m_ToolBox.OnModeButton();
            return;
        }
        RunSaveDialog(1, 1);
        return;
    }
    if (Doc()->GetLayerCount() >= 1)
        RunSaveDialog(0, 0);
}

void CDocumentLifecycle::ExportLayer()
{
    // The dialog exports the document's current layer.
    if (Doc()->GetLayerCount() >= 1)
        RunSaveDialog(1, 0);
}

void CDocumentLifecycle::RunSaveDialog(int bExportOnly, int bExportCutout)
{
    CSaveExportDlg dlg(&m_Frame);
    dlg.m_bExportOnly = bExportOnly;
    dlg.m_bExportCutout = bExportCutout;
    dlg.DoModal();
}

void CDocumentLifecycle::OpenDropped(LPCSTR lpszPath)
{
    // A drop replaces the document as an open does, so it asks the same question first.
    if (!lpszPath || m_Frame.IsCutoutMode() || !ConfirmDiscard())
        return;
    if (LoadImageOrProject(lpszPath) != 0)
        return;
    m_Frame.AfterOpen();
    SetDocumentTitle();
}

void CDocumentLifecycle::OpenCommandLinePicture(LPCSTR lpszPath)
{
    // The opened picture is the first step, as after every other open: the first edit can
    // then be undone, and closing after it asks.
    CLayerDoc loaded;
    if (!loaded.OpenImageFile(lpszPath) || !AdoptDocument(&loaded)) {
        ShowCannotOpen();
        return;
    }
    m_Frame.AfterOpen();
}
