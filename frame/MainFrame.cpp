#include "frame/MainFrame.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classlib/MessageMap.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "frame/CmdInterpreter.h"
#include "frame/SelOpsBar.h"
#include "frame/SplashDlg.h"
#include "panels/CanvasSizeDlg.h"
#include "panels/HtmlTipDlg.h"
#include "panels/ImageSizeDlg.h"
#include "panels/MattingMethodDlg.h"
#include "panels/NewImageDlg.h"
#include "panels/SaveExportDlg.h"
#include "res/resource.h"

CMainFrame::PFN_SHELL_EXECUTE CMainFrame::s_pfnShellExecute = ::ShellExecuteA;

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

// The program's name, string 128.
CString ProgramName()
{
    CString name;
    name.LoadString(IDR_MAINFRAME);
    return name;
}

}  // namespace

CMainFrame::CMainFrame()
{
    m_szPluginFile[0] = 0;
    memset(m_szTypedKeys, 0, sizeof m_szTypedKeys);
    CToolBox& toolBox = m_wndWorkspace.m_ToolBox;
    toolBox.SetTipPanel(&m_wndWorkspace.m_TabWizard);
    toolBox.SetPropertyBar(&m_wndPropertyBar);
    toolBox.SetView(&m_wndWorkspace.m_View);
    toolBox.SetHost(this);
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
    // The method panes show only in cut-out mode; the inside/outside pane is not in the program yet.
    m_wndWorkspace.m_TabStack.ShowPane(&m_wndWorkspace.m_TabBlueMatting, FALSE);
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
    // The after-open wizard for a single-layer picture comes here once it is in the program.
}

void CMainFrame::EnterCutoutMode()
{
    // The layer and history panes are hidden here too once they are in the program.
    m_wndWorkspace.m_TabStack.SavePaneStates();
    m_wndWorkspace.m_TabStack.ShowPane(&m_wndWorkspace.m_TabMask, FALSE);
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    matte.BeginLayer(Doc());
    m_wndWorkspace.m_View.SetSource(&matte);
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
        RefreshToolButtons();
    }
    m_DiffResult.Free();
    ShowMenu(m_menuCutout);
}

void CMainFrame::ReturnToEditMode()
{
    CTabStack& stack = m_wndWorkspace.m_TabStack;
    stack.RestorePaneStates();
    // The layout was saved with the method's pane already shown: edit mode has none.
    stack.ShowPane(&m_wndWorkspace.m_TabBlueMatting, FALSE);
    m_wndWorkspace.m_View.SetSource(Doc());
    g_AppContext.m_MatteDoc.Reset();
    ShowMenu(m_menuMain);
}

// The selection wizard, which applies the finished cut-out to the document, is not in the
// program yet: leaving cut-out mode returns to the document as it was.
void CMainFrame::LeaveCutoutMode()
{
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->Reset();
    if (m_bPluginMode)
        EndProcess(0);
    ReturnToEditMode();
}

void CMainFrame::OnCancelReturn()
{
    if (m_bPluginMode)
        EndProcess(0);
    m_wndWorkspace.m_ToolBox.SetMode(FALSE, -1, FALSE);
    ReturnToEditMode();
}

void CMainFrame::OnConfirmReturn()
{
    m_wndWorkspace.m_ToolBox.OnModeButton();
}

void CMainFrame::ClearTool()
{
    m_wndWorkspace.m_ToolBox.SelectTool(nullptr);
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
    if (nIDEvent != TIMER_START) {
        CFrameWnd::OnTimer(nIDEvent);
        return;
    }
    RunFirstTick(AfxGetApp() ? AfxGetApp()->m_lpCmdLine : nullptr);
}

void CMainFrame::RunFirstTick(LPCSTR lpszCommandLine)
{
    m_wndWorkspace.m_TabStack.TogglePaneOf(&m_wndWorkspace.m_TabWizard);
    KillTimer(TIMER_START);
    ProcessCommandLine(lpszCommandLine);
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
    if (!ParseCommandLine(lpszCommandLine, &args)) {
        ShowCannotOpen();
        return;
    }
    if (!args.szPath[0])
        return;
    snprintf(m_szPluginFile, sizeof m_szPluginFile, "%s", args.szPath);
    // The plug-in hand-over is not in the program yet: its exchange file is no picture.
    if (args.bPlugin) {
        ShowCannotOpen();
        return;
    }
    // The opened picture is the first step, as after every other open: the first edit can
    // then be undone, and closing after it asks.
    CLayerDoc loaded;
    if (!loaded.OpenImageFile(args.szPath) || !AdoptDocument(&loaded)) {
        ShowCannotOpen();
        return;
    }
    AfterOpen();
}

// ---- the document life cycle ----

BOOL CMainFrame::ConfirmDiscard()
{
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    if (Doc()->GetLayerCount() < 1 || !history || !history->CanUndo())
        return TRUE;
    return MessageBox(g_AppContext.GetText("savewar"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void CMainFrame::SetDocumentTitle()
{
    const char* path = g_AppContext.m_szDocPath;
    const char* name = path;
    for (const char* c = path; *c; c++)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    CString title = ProgramName();
    title += " - ";
    title += name;
    SetWindowText(title);
}

void CMainFrame::OnFileNew()
{
    if (!ConfirmDiscard())
        return;
    CNewImageDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The new picture is made aside: a size whose memory cannot be had leaves the open
    // document as it was.
    CLayerDoc made;
    if (!made.CreateFilled(dlg.m_nWidth, dlg.m_nHeight, 0xFFFFFFFF)) {
        MessageBox("内存不足，无法创建这么大的图片。", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!AdoptDocument(&made))
        return;
    // A new picture has no file yet: neither saving nor the title may name the old one.
    g_AppContext.m_szDocPath[0] = 0;
    AfterOpen();
    SetWindowText(ProgramName());
}

void CMainFrame::OnFileOpen()
{
    if (IsCutoutMode() || !ConfirmDiscard())
        return;
    if (g_AppContext.m_CmdInterpreter.Execute("Doc_open") != 0)
        return;
    AfterOpen();
    SetDocumentTitle();
}

void CMainFrame::OnFileClose()
{
    if (!ConfirmDiscard())
        return;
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
    m_wndWorkspace.m_ToolBox.ShowWindow(SW_HIDE);
    m_wndWorkspace.m_View.SetSource(nullptr);
    // the canvas takes the tool box's room at once, and nothing of the closed picture or of
    // the tool box stays on the screen
    m_wndWorkspace.RecalcLayout();
    m_wndWorkspace.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ShowMenu(m_menuEmpty);
    g_AppContext.m_szDocPath[0] = 0;
    SetWindowText(ProgramName());
}

void CMainFrame::OnFileSave()
{
    if (IsCutoutMode()) {
        if (!g_AppContext.m_MatteDoc.m_Matte.m_pData) {
            if (MessageBox(g_AppContext.GetText("backtocompose"), nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES)
                m_wndWorkspace.m_ToolBox.OnModeButton();
            return;
        }
        CSaveExportDlg dlg(this);
        dlg.m_bExportOnly = 1;
        dlg.m_bExportCutout = 1;
        dlg.DoModal();
        return;
    }
    if (Doc()->GetLayerCount() < 1)
        return;
    CSaveExportDlg dlg(this);
    dlg.m_bExportOnly = 0;
    dlg.m_bExportCutout = 0;
    dlg.DoModal();
}

void CMainFrame::OnExportLayer()
{
    if (Doc()->GetLayerCount() < 1)
        return;
    // The dialog exports the document's current layer.
    CSaveExportDlg dlg(this);
    dlg.m_bExportOnly = 1;
    dlg.m_bExportCutout = 0;
    dlg.DoModal();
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
    // A drop replaces the document as an open does, so it asks the same question first.
    if (!lpszPath || IsCutoutMode() || !ConfirmDiscard())
        return;
    if (LoadImageOrProject(lpszPath) != 0)
        return;
    AfterOpen();
    SetDocumentTitle();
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
    switch (r.action) {
    case SHORTCUT_COMMAND:
        RunCommand(r.command);
        break;
    case SHORTCUT_OPEN:
        OnFileOpen();
        break;
    case SHORTCUT_PRINT:
        // Printing is not in the program yet.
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
    CImageSizeDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnCanvasSize()
{
    CCanvasSizeDlg dlg(this);
    dlg.DoModal();
}

// ---- the tool box's host ----

// The inside/outside pane is not in the program yet: for it there is nothing to show or expand.
void CMainFrame::ShowMethodPane(int nPane, BOOL bShow)
{
    if (nPane == METHOD_PANE_BLUEMATTING)
        m_wndWorkspace.m_TabStack.ShowPane(&m_wndWorkspace.m_TabBlueMatting, bShow);
}

void CMainFrame::ExpandMethodPane(int nPane)
{
    if (nPane == METHOD_PANE_BLUEMATTING)
        m_wndWorkspace.m_TabStack.ExpandPane(&m_wndWorkspace.m_TabBlueMatting, TRUE);
}

BOOL CMainFrame::HasMethodChooser()
{
    return TRUE;
}

int CMainFrame::RunMethodChooser(int* pnResult)
{
    // A result left from an earlier chooser never reaches a later cut-out.
    m_DiffResult.Free();
    CMattingMethodDlg dlg(this);
    const int answer = (int)dlg.DoModal();
    if (pnResult)
        *pnResult = dlg.m_nResult;
    if (answer != IDOK)
        return answer;
    // The chooser's batch settings and its difference result live only as long as the chooser.
    if (dlg.m_nResult == 3)
        m_wndWorkspace.m_TabBlueMatting.TakeBatch(dlg.m_BatchDlg);
    else if (dlg.m_nResult == 4 && dlg.m_nDiffCode == 0)
        m_DiffResult.SwapWith(dlg.m_DiffResult);
    return answer;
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
    exit(nExitCode);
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
