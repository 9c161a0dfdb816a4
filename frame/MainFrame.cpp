#include "frame/MainFrame.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classlib/MessageMap.h"
#include "engine/ContourOptimize.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "frame/CmdInterpreter.h"
#include "frame/SelOpsBar.h"
#include "frame/SplashDlg.h"
#include "frame/UpdateLink.h"
#include "canvas/BrushProperty.h"
#include "panels/AfterOpenWizardDlg.h"
#include "panels/BrushDlg.h"
#include "frame/PrintImageDlg.h"
#include "panels/CanvasSizeDlg.h"
#include "panels/CutoutFeatherDlg.h"
#include "panels/ExpandDlg.h"
#include "panels/FeatherDlg.h"
#include "panels/HtmlTipDlg.h"
#include "panels/ImageSizeDlg.h"
#include "panels/LensBlurDlg.h"
#include "panels/PromptSettingsDlg.h"
#include "res/resource.h"

CMainFrame::PFN_SHELL_EXECUTE CMainFrame::s_pfnShellExecute = ::ShellExecuteA;
CMainFrame::PFN_EXIT CMainFrame::s_pfnExit = ::exit;

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_GETMINMAXINFO()
    ON_WM_ERASEBKGND()
    ON_WM_MENUCHAR()
    ON_WM_DROPFILES()
    ON_WM_HELPINFO()
    // the document life cycle
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(IDC_TOOLBAR_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(IDC_TOOLBAR_SAVE, OnFileSave)
    ON_COMMAND(ID_LAYER_EXPORT, OnExportLayer)
    ON_COMMAND(ID_APP_EXIT, OnClose)
    ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
    ON_COMMAND(IDC_TOOLBAR_HELP, OnHelpFinder)
    ON_COMMAND(ID_WEB_SITE, OnWebSite)
    ON_COMMAND(ID_COMMUNITY_SITE, OnCommunitySite)
    ON_COMMAND(ID_CONFIRM_RETURN, OnConfirmReturn)
    ON_COMMAND(ID_CANCEL_RETURN, OnCancelReturn)
    // commands of the interpreter
    ON_COMMAND(ID_EDIT_UNDO, OnUndo)
    ON_COMMAND(ID_EDIT_REDO, OnRedo)
    ON_COMMAND(ID_EDIT_CUT, OnCut)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnPaste)
    ON_COMMAND(ID_IMAGE_SIZE, OnImageSize)
    ON_COMMAND(ID_CANVAS_SIZE, OnCanvasSize)
    ON_COMMAND(ID_ROTATE_LEFT, OnRotateLeft)
    ON_COMMAND(ID_ROTATE_RIGHT, OnRotateRight)
    ON_COMMAND(ID_FLIP_HORIZONTAL, OnFlipHorizontal)
    ON_COMMAND(ID_FLIP_VERTICAL, OnFlipVertical)
    ON_COMMAND(ID_LAYER_MERGE_DOWN, OnMergeDown)
    ON_COMMAND(ID_LAYER_FLATTEN, OnFlatten)
    ON_COMMAND(ID_LAYER_NEW, OnNewLayer)
    ON_COMMAND(ID_LAYER_OPEN, OnOpenLayer)
    ON_COMMAND(ID_LAYER_DELETE, OnDeleteLayer)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_SELECT_NONE, OnSelectNone)
    ON_COMMAND(ID_SELECT_INVERSE, OnSelectInverse)
    ON_COMMAND(ID_SELECT_DELETE, OnDeleteSelection)
    ON_COMMAND(ID_SELECT_DELETE_OUTSIDE, OnDeleteOutside)
    ON_COMMAND(ID_SELECT_SEGMENT_DEFLATE, OnSegmentDeflate)
    ON_COMMAND(ID_LENS_BLUR, OnLensBlur)
    ON_COMMAND(ID_PROMPT_SETTINGS, OnPromptSettings)
    ON_COMMAND(ID_SELECT_FILL, OnFillSelection)
    ON_COMMAND(ID_SELECT_INPAINT, OnInpaintSelection)
    ON_COMMAND(ID_SELECT_STROKE, OnStrokeSelection)
    ON_COMMAND(ID_SELECT_FEATHER, OnFeatherSelection)
    ON_COMMAND(ID_SELECT_EXPAND, OnExpandSelection)
    ON_COMMAND(ID_SELECT_SHRINK, OnShrinkSelection)
    ON_COMMAND(ID_CUTOUT_FEATHER, OnCutoutFeather)
    ON_COMMAND(ID_CONTOUR_OPTIMISE, OnInOutOptimize)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_INSTALL_PLUGINS, InstallPsPlugins)
    ON_COMMAND(ID_EDIT_IN_PHOTO_PROGRAM, OnEditInPhotoProgram)
    ON_COMMAND(ID_WHATS_NEW, OnVersionHistory)
    // every command of the frame is enabled by one table
    ON_UPDATE_COMMAND_UI_RANGE(ID_LAYER_MERGE_DOWN, ID_SELECT_SEGMENT_DEFLATE, OnUpdateFrameCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_NEW, ID_HELP_FINDER, OnUpdateFrameCommand)
    ON_UPDATE_COMMAND_UI(IDC_TOOLBAR_OPEN, OnUpdateFrameCommand)
    ON_UPDATE_COMMAND_UI(IDC_TOOLBAR_SAVE, OnUpdateFrameCommand)
    ON_UPDATE_COMMAND_UI(IDC_TOOLBAR_HELP, OnUpdateFrameCommand)
END_MESSAGE_MAP()

namespace {

CCompositeDoc* Doc()
{
    return &g_AppContext.m_CompositeDoc;
}

BOOL WorkerBusy()
{
    return g_AppContext.m_pProcessThread && g_AppContext.m_pProcessThread->IsBusy();
}

BOOL KeyDown(int vk)
{
    return (::GetKeyState(vk) & 0x8000) != 0;
}

// A field the user types text into: an edit control, alone or as a combo box's.
BOOL IsTypingField(HWND hWnd)
{
    char cls[16] = "";
    return hWnd && ::GetClassNameA(hWnd, cls, (int)sizeof cls) && _stricmp(cls, "Edit") == 0;
}

}  // namespace

CMainFrame::CMainFrame() : m_Documents(*this), m_Cutout(*this)
{
    memset(m_szTypedKeys, 0, sizeof m_szTypedKeys);
    CToolBox& toolBox = m_wndWorkspace.m_ToolBox;
    toolBox.SetTipPanel(&m_wndWorkspace.m_TabWizard);
    toolBox.SetPropertyBar(&m_wndPropertyBar);
    toolBox.SetView(&m_wndWorkspace.m_View);
    toolBox.SetHost(this);
    // The brush panels open the brush dialog through this.
    CBrushProperty::SetBrushDialog(RunBrushDialog);
}

CMainFrame::~CMainFrame()
{
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~(DWORD)WS_EX_CLIENTEDGE;
    cs.lpszClass = AfxRegisterWndClass(0);
    return cs.lpszClass != nullptr;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CSkin& skin = g_AppContext.m_Skin;
    skin.LoadColors();

    if (!m_wndWorkspace.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                               ID_WORKSPACE))
        return -1;

    static const UINT indicators[] = {ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, 1))
        return -1;
    if (!m_wndToolBar.Create(this, IDD_TOOLBAR_BAR, CBRS_TOP, ID_TOOLBAR))
        return -1;
    if (!m_wndPropertyBar.Create(this, IDD_PROPERTY_BAR, CBRS_TOP, ID_PROPERTY_BAR))
        return -1;
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           ID_REBAR) ||
        !m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) ||
        !m_wndReBar.AddBar(&m_wndPropertyBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;

    if (!g_HelpTip.m_hWnd && !g_HelpTip.Create("", 0, 0, this))
        return -1;

    if (!m_menuEmpty.LoadMenu(IDR_MENU_EMPTY) || !m_menuMain.LoadMenu(IDR_MAINFRAME) ||
        !m_menuCutout.LoadMenu(IDR_MENU_CUTOUT))
        return -1;
    m_menuMain.LoadToolbarImages(IDR_MAINFRAME);
    g_bFlatMenuColumnDistinct = 1;
    g_bFlatMenuColumnEqual = 1;
    ShowMenu(m_menuEmpty);

    skin.LoadImage("panelbk.png");
    if (!CreateToolButtons())
        return -1;
    if (!g_SelOpsBar.Create(this) || !g_AuxDlg.Create(this))
        return -1;

    HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    SetIcon(hIcon, TRUE);
    SetIcon(hIcon, FALSE);

    m_btnSave.EnableWindow(FALSE);
    m_btnOpen.EnableWindow(TRUE);
    m_btnHelp.EnableWindow(TRUE);
    // The method panes show only in cut-out mode.
    m_wndWorkspace.m_TabStack.ShowPane(&m_wndWorkspace.m_TabBlueMatting, FALSE);
    m_wndWorkspace.m_TabStack.ShowPane(&m_wndWorkspace.m_TabInout, FALSE);
    m_wndStatusBar.SetProgress(0);

    SetTimer(TIMER_START, TIMER_START_MS);
    DragAcceptFiles(TRUE);
    SetWindowText(g_AppContext.GetText("Tittle"));
    SetFrameCommands(this);
    return 0;
}

BOOL CMainFrame::CreateToolButtons()
{
    struct Button {
        CImgButtonST* button;
        UINT id;
        LPCSTR icon;
        LPCSTR tip;
    } buttons[] = {
        {&m_btnOpen, IDC_TOOLBAR_OPEN, "open.png", "open"},
        {&m_btnSave, IDC_TOOLBAR_SAVE, "save.png", "save"},
        {&m_btnHelp, IDC_TOOLBAR_HELP, "help.png", "help"},
    };
    for (const Button& b : buttons) {
        if (!b.button->SubclassDlgItem(b.id, &m_wndToolBar) || !b.button->LoadSkinIcon(b.icon))
            return FALSE;
        b.button->SetTipText(g_AppContext.GetText(b.tip));
    }
    return TRUE;
}

void CMainFrame::OnDestroy()
{
    // A job still running may report to the windows about to go, and works on the documents:
    // it is told to stop and waited for first.
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    if (worker && worker->IsBusy()) {
        worker->CancelJob();
        while (worker->IsBusy())
            ::Sleep(100);
    }
    KillTimer(TIMER_START);
    KillTimer(TIMER_CLOSE);
    // The documents outlive the canvas: they must not draw into it or post to it any more.
    IImageView* canvas = &m_wndWorkspace.m_View;
    if (g_AppContext.m_CompositeDoc.m_pView == canvas)
        g_AppContext.m_CompositeDoc.SetView(nullptr);
    if (g_AppContext.m_MatteDoc.m_pView == canvas)
        g_AppContext.m_MatteDoc.SetView(nullptr);
    SetFrameCommands(nullptr);
    // The state menus are the members' own: the window must not take one with it.
    ::SetMenu(m_hWnd, nullptr);
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnClose()
{
    // Under a modal dialog of ours the frame cannot go: the dialog's loop, and the code that
    // opened it, still use the frame's windows and objects once it returns. The dialog ends first.
    if (!IsWindowEnabled())
        return;
    // A running job works on the documents and reports to the windows, and a start waiting for
    // it is still on this thread's stack: the job is told to stop, and the close comes again
    // once the worker is idle, the window answering meanwhile.
    CProcessThread* worker = g_AppContext.Worker();
    if (worker->IsBusy()) {
        worker->CancelJob();
        SetTimer(TIMER_CLOSE, TIMER_CLOSE_MS, nullptr);
        return;
    }
    if (!ConfirmDiscard())
        return;
    CFrameWnd::OnClose();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_wndWorkspace.m_hWnd && m_wndWorkspace.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- the three states ----

BOOL CMainFrame::IsCutoutMode()
{
    return m_wndWorkspace.IsCutoutMode();
}

void CMainFrame::ShowMenu(COwnerDrawMenu& menu)
{
    SetMenu(&menu);
    DrawMenuBar();
}

void CMainFrame::AfterOpen()
{
    CImageView& view = m_wndWorkspace.m_View;
    // The tool box takes its room first: the canvas then lays the picture out once, at the
    // size it keeps, instead of drawing it in the wider canvas and again a moment later.
    m_wndWorkspace.RecalcLayout();
    view.SetSource(Doc());
    view.RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    m_wndWorkspace.m_TabWizard.ShowTip(2, g_AppContext.GetText("afteropen"), 20, TRUE);
    m_wndWorkspace.m_ToolBox.SelectTool(nullptr);
    ShowMenu(m_menuMain);
    if (Doc()->GetLayerCount() != 1 || m_Cutout.m_bPluginMode)
        return;
    CAfterOpenWizardDlg wizard(this);
    if (!g_AppContext.GetInt(wizard.m_pszKey, 1))
        return;
    wizard.DoModal();
    if (wizard.m_bStartCutout)
        m_wndWorkspace.m_ToolBox.OnModeButton();
}

void CMainFrame::EnterCutoutMode()
{
    m_Cutout.Enter();
}

void CMainFrame::LeaveCutoutMode()
{
    m_Cutout.Leave();
}

void CMainFrame::OnCancelReturn()
{
    m_Cutout.CancelReturn();
}

void CMainFrame::OnConfirmReturn()
{
    m_Cutout.ConfirmReturn();
}

void CMainFrame::ClearTool()
{
    m_wndWorkspace.m_ToolBox.SelectTool(nullptr);
}

void CMainFrame::FinishToolWork()
{
    m_wndWorkspace.m_ToolBox.FinishPendingWork();
}

void CMainFrame::RefreshToolButtons()
{
    m_wndWorkspace.m_ToolBox.UpdateButtons();
}

CImageView* CMainFrame::GetCanvas()
{
    return m_wndWorkspace.m_View.m_hWnd ? &m_wndWorkspace.m_View : nullptr;
}

// ---- start-up ----

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_CLOSE) {
        if (!g_AppContext.Worker()->IsBusy()) {
            KillTimer(TIMER_CLOSE);
            PostMessage(WM_CLOSE);
        }
        return;
    }
    if (nIDEvent != TIMER_START) {
        CFrameWnd::OnTimer(nIDEvent);
        return;
    }
    RunFirstTick(AfxGetApp() ? AfxGetApp()->m_lpCmdLine : nullptr);
}

void CMainFrame::RunFirstTick(LPCSTR lpszCommandLine)
{
    m_wndWorkspace.m_TabStack.TogglePaneOf(&m_wndWorkspace.m_TabWizard);
    m_wndWorkspace.m_TabStack.TogglePaneOf(&m_wndWorkspace.m_TabLayer);
    KillTimer(TIMER_START);
    ProcessCommandLine(lpszCommandLine);
    CheckOldPlugins();
    if (g_SplashDlg.m_hWnd)
        g_SplashDlg.ShowWindow(SW_HIDE);
}

BOOL CMainFrame::ParseCommandLine(LPCSTR lpszCommandLine, CommandLineArgs* pArgs)
{
    pArgs->bPlugin = FALSE;
    pArgs->nDigit = 0;
    pArgs->szPath[0] = 0;
    const char* p = lpszCommandLine ? lpszCommandLine : "";
    while (*p == ' ' || *p == '\t')
        p++;
    if ((p[0] == '-') && (p[1] == 'i' || p[1] == 'I') && p[2] >= '0' && p[2] <= '9') {
        pArgs->bPlugin = TRUE;
        pArgs->nDigit = p[2] - '0';
        p += 3;
        while (*p == ' ' || *p == '\t')
            p++;
    }
    // A path with blanks comes in double quotes, for a picture as for a hand-over.
    size_t len;
    if (*p == '"') {
        p++;
        const char* end = strchr(p, '"');
        len = end ? (size_t)(end - p) : strlen(p);
    } else {
        len = strlen(p);
        while (len && (p[len - 1] == ' ' || p[len - 1] == '\t'))
            len--;
    }
    if (len >= sizeof pArgs->szPath)
        return FALSE;
    memcpy(pArgs->szPath, p, len);
    pArgs->szPath[len] = 0;
    return TRUE;
}

void CMainFrame::ProcessCommandLine(LPCSTR lpszCommandLine)
{
    CommandLineArgs args;
    const BOOL parsed = ParseCommandLine(lpszCommandLine, &args);
    if (parsed && !args.szPath[0])
        return;
    if (!args.bPlugin) {
        if (parsed)
            m_Documents.OpenCommandLinePicture(args.szPath);
        else
            ShowCannotOpen();
        return;
    }
    // A plug-in waits for this run: a hand-over that cannot be read ends it at once, and the
    // plug-in, finding no result, leaves its picture as it was.
    m_Cutout.m_bPluginMode = TRUE;
    snprintf(m_Cutout.m_szPluginFile, sizeof m_Cutout.m_szPluginFile, "%s", args.szPath);
    if (!parsed || !ReadPluginImage(args.szPath)) {
        ShowCannotOpen();
        EndProcess(-1);
        return;
    }
    AfterOpen();
    if (args.nDigit == 0)
        m_wndWorkspace.m_ToolBox.SetMode(TRUE, 1, TRUE);
    else if (args.nDigit == 1)
        m_wndWorkspace.m_ToolBox.SetMode(TRUE, 2, TRUE);
    ShowControlBar(&m_wndToolBar, FALSE, FALSE);
}

// ---- the document life cycle ----

BOOL CMainFrame::ConfirmDiscard()
{
    return m_Documents.ConfirmDiscard();
}

void CMainFrame::SetDocumentTitle()
{
    m_Documents.SetDocumentTitle();
}

void CMainFrame::OnFileNew()
{
    m_Documents.New();
}

void CMainFrame::OnFileOpen()
{
    m_Documents.Open();
}

void CMainFrame::OnFileClose()
{
    m_Documents.Close();
}

void CMainFrame::OnFileSave()
{
    m_Documents.Save();
}

void CMainFrame::OnExportLayer()
{
    m_Documents.ExportLayer();
}

void CMainFrame::OnDropFiles(HDROP hDropInfo)
{
    char path[MAX_PATH] = "";
    const BOOL cutout = IsCutoutMode();
    // A name too long for the buffer would be cut and another file opened: such a drop is left.
    if (!cutout && ::DragQueryFileA(hDropInfo, (UINT)-1, nullptr, 0) > 0 &&
        ::DragQueryFileA(hDropInfo, 0, nullptr, 0) < sizeof path)
        ::DragQueryFileA(hDropInfo, 0, path, (UINT)sizeof path);
    ::DragFinish(hDropInfo);
    if (!cutout && path[0])
        OpenDroppedFile(path);
}

void CMainFrame::OpenDroppedFile(LPCSTR lpszPath)
{
    m_Documents.OpenDropped(lpszPath);
}

void CMainFrame::OnHelpFinder()
{
    typedef HWND(WINAPI * PFN_HTML_HELP)(HWND, LPCSTR, UINT, DWORD_PTR);
    static HMODULE s_hHelp = ::LoadLibraryA("hhctrl.ocx");
    PFN_HTML_HELP pfn = s_hHelp ? (PFN_HTML_HELP)(void*)::GetProcAddress(s_hHelp, "HtmlHelpA") : nullptr;
    if (!pfn)
        return;
    CString file;
    file.Format("%sfennlight.chm", (LPCSTR)g_AppContext.GetText("WorkDir"));
    const UINT HH_DISPLAY_TOPIC_ = 0;
    pfn(m_hWnd, file, HH_DISPLAY_TOPIC_, 0);
}

void CMainFrame::OnVersionHistory()
{
    g_UpdateLink.OpenUpdateHistoryPage();
}

BOOL CMainFrame::OnHelpInfo(HELPINFO*)
{
    OnHelpFinder();
    return TRUE;
}

// The browser is a window the user is meant to see.
void CMainFrame::OnWebSite()
{
    s_pfnShellExecute(m_hWnd, "open", g_AppContext.GetText("homesite"), nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnCommunitySite()
{
    s_pfnShellExecute(m_hWnd, "open", g_AppContext.GetText("forum"), nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- messages ----

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
    lpMMI->ptMinTrackSize.x = MIN_WIDTH;
    lpMMI->ptMinTrackSize.y = MIN_HEIGHT;
}

BOOL CMainFrame::OnEraseBkgnd(CDC*)
{
    // The bars and the workspace cover the whole client area.
    return TRUE;
}

LRESULT CMainFrame::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    if (pMenu && COwnerDrawMenu::IsOwnedMenu(pMenu->m_hMenu))
        return COwnerDrawMenu::FindMnemonic(nChar, nFlags, pMenu);
    return CFrameWnd::OnMenuChar(nChar, nFlags, pMenu);
}

// ---- keyboard ----

// Keys typed into a top-level window that is not the program's own (the help viewer) reach the
// frame last; they are that window's, not shortcuts of the document.
static BOOL IsOurWindow(HWND hWnd)
{
    HWND root = ::GetAncestor(hWnd, GA_ROOT);
    return root && CWnd::FromHandlePermanent(root) != nullptr;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // Keys typed into a text field are the field's: Delete, Shift with a digit or Ctrl+C there
    // edit the text, not the document.
    if (pMsg->message == WM_KEYDOWN && !WorkerBusy() && IsOurWindow(pMsg->hwnd) && !IsTypingField(pMsg->hwnd) &&
        HandleShortcutKey((UINT)pMsg->wParam))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CMainFrame::HandleShortcutKey(UINT nKey)
{
    const BOOL ctrl = KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL);
    const BOOL shift = KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT);
    const ShortcutResult r = LookupShortcut(IsCutoutMode(), ctrl, shift, nKey);
    if (r.typed)
        OnTypedKey(nKey);
    // The keys of commands that a pending frame greys out are taken and do nothing, as the
    // greyed menu items would.
    if (IsShortcutHeldByFrame(r, GetUiState()))
        return TRUE;
    switch (r.action) {
    case SHORTCUT_COMMAND:
        RunCommand(r.command);
        break;
    case SHORTCUT_OPEN:
        OnFileOpen();
        break;
    case SHORTCUT_PRINT:
        OnFilePrint();
        break;
    case SHORTCUT_SAVE:
        OnFileSave();
        break;
    case SHORTCUT_CLOSE:
        OnFileClose();
        break;
    case SHORTCUT_CLEAR_TOOL:
        ClearTool();
        break;
    case SHORTCUT_SELECT_LAYER: {
        char command[32];
        snprintf(command, sizeof command, "Doc_SelectLayer('%d')", r.digit);
        RunCommand(command);
        break;
    }
    default:
        return FALSE;
    }
    return TRUE;
}

void CMainFrame::OnTypedKey(UINT nKey)
{
    memmove(m_szTypedKeys, m_szTypedKeys + 1, 3);
    m_szTypedKeys[3] = (char)nKey;
    m_szTypedKeys[4] = 0;
    if (_strnicmp(m_szTypedKeys, "5813", 4) != 0)
        return;
    memset(m_szTypedKeys, 0, sizeof m_szTypedKeys);
    m_nHiddenNotes++;
    CSplashDlg note;
    note.m_bHiddenNote = TRUE;
    note.DoModal();
}

// ---- commands and their enabling ----

FrameUiState CMainFrame::GetUiState()
{
    CCompositeDoc* doc = Doc();
    FrameUiState s;
    s.cutout = IsCutoutMode();
    s.count = doc->GetLayerCount();
    s.current = doc->GetCurLayerIndex();
    s.selection = doc->m_SelMask.m_pData != nullptr;
    s.pending = g_AppContext.m_bFramePending != 0;
    s.clipboardDib = ::IsClipboardFormatAvailable(CF_DIB);
    s.hasMatte = g_AppContext.m_MatteDoc.m_Matte.m_pData != nullptr;
    s.showsDocument = m_wndWorkspace.m_View.m_hWnd && m_wndWorkspace.m_View.GetSource() != nullptr;
    const CLayer* layer = doc->GetCurLayer();
    s.currentVisible = layer && layer->m_bVisible;
    return s;
}

void CMainFrame::OnUpdateFrameCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsFrameCommandEnabled(pCmdUI->m_nID, GetUiState()));
}

void CMainFrame::RunCommand(LPCSTR lpszCommand)
{
    g_AppContext.m_CmdInterpreter.Execute(lpszCommand);
}

void CMainFrame::OnUndo() { RunCommand("UI_HistoryBackward"); }
void CMainFrame::OnRedo() { RunCommand("UI_HistoryForward"); }
void CMainFrame::OnCut() { RunCommand("Doc_Cut"); }
void CMainFrame::OnCopy() { RunCommand("UI_Copy"); }
void CMainFrame::OnPaste() { RunCommand("Doc_Paste"); }
void CMainFrame::OnRotateLeft() { RunCommand("Doc_RotateLeft"); }
void CMainFrame::OnRotateRight() { RunCommand("Doc_RotateRight"); }
void CMainFrame::OnFlatten() { RunCommand("Doc_FlatImage"); }
void CMainFrame::OnSelectAll() { RunCommand("Doc_SelectAll"); }
void CMainFrame::OnSelectInverse() { RunCommand("Doc_SelectInverse"); }
void CMainFrame::OnSegmentDeflate() { RunCommand("Doc_SelectSegmentDeflate"); }
void CMainFrame::OnSelectNone() { g_SelOpsBar.OnSelectNone(); }
void CMainFrame::OnDeleteSelection() { g_SelOpsBar.OnDelete(); }
void CMainFrame::OnDeleteOutside() { g_SelOpsBar.OnDeleteOutside(); }
void CMainFrame::OnFillSelection() { g_SelOpsBar.OnFill(); }
void CMainFrame::OnInpaintSelection() { g_SelOpsBar.OnInpaint(); }
void CMainFrame::OnStrokeSelection() { g_SelOpsBar.OnStroke(); }

void CMainFrame::OnFeatherSelection()
{
    FinishToolWork();
    CFeatherDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnExpandSelection()
{
    FinishToolWork();
    CExpandDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnShrinkSelection()
{
    FinishToolWork();
    CExpandDlg dlg(this);
    dlg.m_bExpand = 0;
    dlg.DoModal();
}

void CMainFrame::OnCutoutFeather()
{
    FinishToolWork();
    CCutoutFeatherDlg dlg(this);
    dlg.DoModal();
}

// Runs on this thread: the segmentation works on a copy of at most 800 pixels a side, so the
// window is held for a moment only. Nothing is said when a mark is missing or a step fails: the
// marks then stay as they were.
void CMainFrame::OnInOutOptimize()
{
    FinishToolWork();
    RunContourOptimisation(&g_AppContext.m_MatteDoc, g_AppContext.m_pCutoutHistory,
                           g_AppContext.GetTextBuf("inoutoptimize"));
}

void CMainFrame::OnFilePrint()
{
    // The key comes here whatever the menu shows.
    if (Doc()->GetLayerCount() <= 0)
        return;
    CPrintImageDlg dlg(this);
    if (dlg.m_Printer.Setup(this))
        dlg.DoModal();
}

// The interpreter refuses a flip without a layer as well; the menu greys it then.
void CMainFrame::OnFlipHorizontal() { RunCommand("Doc_FlipH"); }
void CMainFrame::OnFlipVertical() { RunCommand("Doc_FlipV"); }

void CMainFrame::OnMergeDown()
{
    CString command;
    command.Format("Doc_MergeDownLayer('%d')", Doc()->GetCurLayerIndex());
    RunCommand(command);
}

void CMainFrame::OnNewLayer()
{
    CString command;
    command.Format("Doc_NewLayer('%d')", Doc()->GetCurLayerIndex());
    RunCommand(command);
}

void CMainFrame::OnOpenLayer()
{
    CString command;
    command.Format("Doc_OpenLayer('%d')", Doc()->GetCurLayerIndex() + 1);
    RunCommand(command);
}

void CMainFrame::OnDeleteLayer()
{
    CString command;
    command.Format("Doc_DeleteLayer('%d')", Doc()->GetCurLayerIndex());
    RunCommand(command);
}

void CMainFrame::OnImageSize()
{
    FinishToolWork();
    CImageSizeDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnCanvasSize()
{
    FinishToolWork();
    CCanvasSizeDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnLensBlur()
{
    FinishToolWork();
    CLensBlurDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnPromptSettings()
{
    CPromptSettingsDlg dlg(this);
    dlg.DoModal();
}

// ---- the tool box's host ----

void CMainFrame::ShowMethodPane(int nPane, BOOL bShow)
{
    m_Cutout.ShowMethodPane(nPane, bShow);
}

void CMainFrame::ExpandMethodPane(int nPane)
{
    m_Cutout.ExpandMethodPane(nPane);
}

BOOL CMainFrame::HasMethodChooser()
{
    return TRUE;
}

int CMainFrame::RunMethodChooser(int* pnResult)
{
    return m_Cutout.RunMethodChooser(pnResult);
}

IBlueMattingPane* CMainFrame::GetBlueMattingPane()
{
    return &m_wndWorkspace.m_TabBlueMatting;
}

int CMainFrame::ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey)
{
    return ::ShowHtmlTip(lpszPage, lpszKey);
}

void CMainFrame::EndProcess(int nExitCode)
{
    s_pfnExit(nExitCode);
}

CMainFrame* GetMainFrame()
{
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// The context's way to the main frame, for the pieces that are handed only the context.
CMainFrame* CAppContext::GetMainFrame()
{
    return ::GetMainFrame();
}
