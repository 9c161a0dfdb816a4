// The program's one top-level window: the bars, the menus of the three states (no document,
// edit mode, cut-out mode), the workspace, the start-up tick, and the document life cycle
// (new, open, drop, close, save, export).
#pragma once

#include "canvas/PropertyBar.h"
#include "canvas/ToolBoxHost.h"
#include "classlib/Afx.h"
#include "classlib/FrameWnd.h"
#include "foundation/ImgButtonST.h"
#include "foundation/OwnerDrawMenu.h"
#include "foundation/ProgressStatusBar.h"
#include "frame/FrameCommands.h"
#include "frame/WorkspaceWnd.h"

class CMainFrame : public CFrameWnd, public IFrameCommands, public IToolBoxHost {
public:
    CMainFrame();
    ~CMainFrame() override;

    void EnterCutoutMode() override;
    void LeaveCutoutMode() override;
    void OnCancelReturn();
    void OnConfirmReturn();
    void AfterOpen() override;
    BOOL IsCutoutMode() override;
    void ClearTool() override;
    void RefreshToolButtons() override;
    CImageView* GetCanvas() override;
    CWnd* GetWindow() override { return this; }
    BOOL ConfirmDiscard();
    void OnTypedKey(UINT nKey);
    BOOL HandleShortcutKey(UINT nKey);

    // IToolBoxHost
    BOOL IsPluginMode() override { return m_bPluginMode; }
    LPCSTR GetPluginFile() override { return m_szPluginFile; }
    int GetPluginBpp() override { return m_nPluginBpp; }
    void ShowMethodPane(int nPane, BOOL bShow) override;
    void ExpandMethodPane(int nPane) override;
    BOOL HasMethodChooser() override;
    int RunMethodChooser(int* pnResult) override;
    int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey) override;
    void EndProcess(int nExitCode) override;

    CImgButtonST m_btnOpen;
    CImgButtonST m_btnHelp;
    CImgButtonST m_btnSave;
    COwnerDrawMenu m_menuMain;
    COwnerDrawMenu m_menuCutout;
    COwnerDrawMenu m_menuEmpty;
    CProgressStatusBar m_wndStatusBar;
    CWorkspaceWnd m_wndWorkspace;
    CReBar m_wndReBar;
    CDialogBar m_wndToolBar;
    CPropertyBar m_wndPropertyBar;
    int m_bPluginMode = 0;
    int m_nPluginBpp = 3;
    char m_szPluginFile[512];

protected:
    DECLARE_MESSAGE_MAP()
};

// The main window as the main frame, or NULL while there is none.
CMainFrame* GetMainFrame();
