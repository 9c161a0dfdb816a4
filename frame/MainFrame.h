// The program's one top-level window: the bars, the menus of the three states (no document,
// edit mode, cut-out mode), the workspace, the start-up tick, the keyboard shortcuts and the
// commands. What happens to the document (new, open, drop, close, save, export, the question
// before work is lost, the title) is its document life cycle's; entering and leaving cut-out
// mode is its cut-out mode controller's. The window's handlers hand over to them.
#pragma once

#include "canvas/PropertyBar.h"
#include "canvas/ToolBoxHost.h"
#include "classlib/Afx.h"
#include "classlib/FrameWnd.h"
#include "foundation/ImgButtonST.h"
#include "foundation/OwnerDrawMenu.h"
#include "foundation/ProgressStatusBar.h"
#include "frame/CutoutModeController.h"
#include "frame/DocumentLifecycle.h"
#include "frame/FrameCommands.h"
#include "frame/ShortcutKeys.h"
#include "frame/WorkspaceWnd.h"

#include <string>

// What the editor's command line asks for: a plug-in hand-over ("-i" and a digit) or a picture,
// and the path.
struct CommandLineArgs {
    BOOL bPlugin;
    int nDigit;
    char szPath[512];
};

class CMainFrame : public CFrameWnd, public IFrameCommands, public IToolBoxHost {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Child ids: the tool-bar dialog bar is the one the "tool bar" menu item shows and hides;
    // the property bar's must be a 16-bit control-bar id.
    enum : UINT { ID_TOOLBAR = AFX_IDW_TOOLBAR, ID_PROPERTY_BAR = 0xE818, ID_STATUS_BAR = AFX_IDW_STATUS_BAR,
                  ID_REBAR = AFX_IDW_REBAR, ID_WORKSPACE = AFX_IDW_PANE_FIRST };
    enum { TIMER_START = 123, TIMER_START_MS = 500, TIMER_CLOSE = 124, TIMER_CLOSE_MS = 100, MIN_WIDTH = 640, MIN_HEIGHT = 500 };

    void EnterCutoutMode() override;
    void LeaveCutoutMode() override;
    void OnCancelReturn();
    void OnConfirmReturn();
    void AfterOpen() override;
    BOOL IsCutoutMode() override;
    void ClearTool() override;
    void FinishToolWork() override;
    void RefreshToolButtons() override;
    CImageView* GetCanvas() override;
    CWnd* GetWindow() override { return this; }
    BOOL ConfirmDiscard();
    void OnTypedKey(UINT nKey);
    BOOL HandleShortcutKey(UINT nKey);

    // The start-up tick: opens the tip pane, runs the command line, hides the splash window.
    void RunFirstTick(LPCSTR lpszCommandLine);
    // The command line: a picture opened, or a plug-in's hand-over: its picture read, cut-out
    // mode entered with the method the digit names (0 single-colour backdrop, 1 inside/outside
    // contours, any other stays in edit mode) and the tool bar hidden; a hand-over that cannot
    // be read ends the program with -1 after "can't open".
    void ProcessCommandLine(LPCSTR lpszCommandLine);
    // The picture of the plug-in's exchange file as the document and the history's first step,
    // its bytes per pixel kept for the result. The file is deleted once read when it is the one
    // the plug-ins write (fennlight.tmp in the temporary folder). FALSE, the document as it
    // was, when the file cannot be read or is damaged.
    BOOL ReadPluginImage(LPCSTR lpszPath);
    // Whether the path names the plug-ins' exchange file in the temporary folder.
    static BOOL IsPluginExchangeFile(LPCSTR lpszPath);
    // Starts FennSetup.exe of the program's folder with "FromTW", without waiting for it.
    void InstallPsPlugins();
    // The plug-ins in the folder "RodiZavur.ini" of the program's folder names: one older than
    // 1.6 ends a plug-in run (after "oldplugin"), or else offers the installer ("oldplugindetect").
    void CheckOldPlugins();
    // The Image menu's "Lumenpad": the document written to a temporary layer-document file, the
    // photo program run on it (the frame hidden meanwhile), and its picture taken into the
    // current layer through the selection as one history step "Lumenpad"; a picture of another
    // size is refused with "lpwarning". Without a photo program the download is offered.
    void OnEditInPhotoProgram();
    // The temporary document's path: the temporary folder, "E" and the local time.
    static std::string PhotoExchangePath();
    // Starts the photo program on the document and waits for it to end, answering the
    // thread's messages meanwhile. FALSE when it cannot be started.
    BOOL RunPhotoProgram(LPCSTR lpszDocument);
    // The Help menu's what's-new page.
    void OnVersionHistory();
    // Leading blanks skipped; "-i" and a digit (any case) select the plug-in hand-over; the
    // path is the text in double quotes or the rest of the line. FALSE when the path does not
    // fit; an empty path is no error.
    static BOOL ParseCommandLine(LPCSTR lpszCommandLine, CommandLineArgs* pArgs);
    // What the enable rules look at, read from the documents now.
    FrameUiState GetUiState();
    // Title: the program's name, " - " and the file name of the document's path.
    void SetDocumentTitle();
    // Shows the menu of a state.
    void ShowMenu(COwnerDrawMenu& menu);

    // The document commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnExportLayer();
    // Printing: the printer chosen, then the picture's size and place on the page.
    void OnFilePrint();
    void OnHelpFinder();
    void OnWebSite();
    void OnCommunitySite();
    // A file dropped on the frame, or NULL.
    void OpenDroppedFile(LPCSTR lpszPath);

    // IToolBoxHost
    BOOL IsPluginMode() override { return m_Cutout.m_bPluginMode; }
    LPCSTR GetPluginFile() override { return m_Cutout.m_szPluginFile; }
    int GetPluginBpp() override { return m_Cutout.m_nPluginBpp; }
    void ShowMethodPane(int nPane, BOOL bShow) override;
    void ExpandMethodPane(int nPane) override;
    BOOL HasMethodChooser() override;
    int RunMethodChooser(int* pnResult) override;
    int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey) override;
    void EndProcess(int nExitCode) override;
    IBlueMattingPane* GetBlueMattingPane() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // How the web links are opened; the tests put their own here.
    typedef HINSTANCE(WINAPI* PFN_SHELL_EXECUTE)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static PFN_SHELL_EXECUTE s_pfnShellExecute;
    // How the process ends when a plug-in run is over; the tests put their own here.
    typedef void (*PFN_EXIT)(int);
    static PFN_EXIT s_pfnExit;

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
    // The last four keys typed with Ctrl that have no shortcut, the newest last.
    char m_szTypedKeys[5];
    // How often the access code was typed (the hidden note shown).
    int m_nHiddenNotes = 0;
    CDocumentLifecycle m_Documents;
    CCutoutModeController m_Cutout;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL CreateToolButtons();
    void OnDestroy();
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    void OnDropFiles(HDROP hDropInfo);
    BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    void OnUpdateFrameCommand(CCmdUI* pCmdUI);
    // Commands run through the interpreter.
    void RunCommand(LPCSTR lpszCommand);
    void OnUndo();
    void OnRedo();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnImageSize();
    void OnCanvasSize();
    void OnLensBlur();
    void OnPromptSettings();
    void OnRotateLeft();
    void OnRotateRight();
    void OnFlipHorizontal();
    void OnFlipVertical();
    void OnMergeDown();
    void OnFlatten();
    void OnNewLayer();
    void OnOpenLayer();
    void OnDeleteLayer();
    void OnSelectAll();
    void OnSelectNone();
    void OnSelectInverse();
    void OnDeleteSelection();
    void OnDeleteOutside();
    void OnSegmentDeflate();
    void OnFillSelection();
    void OnInpaintSelection();
    void OnStrokeSelection();
    void OnFeatherSelection();
    void OnExpandSelection();
    void OnShrinkSelection();
    void OnCutoutFeather();
    void OnInOutOptimize();

    DECLARE_MESSAGE_MAP()
};

// The main window as the main frame, or NULL while there is none.
CMainFrame* GetMainFrame();
