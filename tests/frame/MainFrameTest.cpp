#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "canvas/ImageView.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "engine/ImageProcessor.h"
#include "foundation/ProcessThread.h"
#include "frame/Clipboard.h"
#include "frame/CmdInterpreter.h"
#include "frame/DocumentLifecycle.h"
#include "frame/MainFrame.h"
#include "frame/ShortcutKeys.h"
#include "frame/SplashDlg.h"
#include "frame/WorkspaceLayout.h"
#include "panels/MattingMethodDlg.h"
#include "res/resource.h"
#include "tests/classlib/DialogAnswerer.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/WindowPixels.h"
#include "tests/panels/DialogScript.h"

#include <shlobj.h>

using namespace frametest;

namespace {

std::string Text(const char* key)
{
    return (LPCSTR)g_AppContext.GetText(key);
}

std::string ProgramName()
{
    CString name;
    name.LoadString(IDR_MAINFRAME);
    return (LPCSTR)name;
}

std::string TitleOf(CWnd* wnd)
{
    CString title;
    wnd->GetWindowText(title);
    return (LPCSTR)title;
}

// Answers every message box with one button and keeps their texts.
class BoxAnswerer : public DialogAnswerer {
public:
    explicit BoxAnswerer(int button) : DialogAnswerer(button) {}
    std::vector<std::string> texts;

protected:
    void Fill(HWND hDlg) override
    {
        char text[512] = "";
        ::GetDlgItemTextA(hDlg, 0xFFFF, text, (int)sizeof text);
        texts.push_back(text);
    }
};

// The keyboard as the frame reads it: Ctrl and Shift (the left keys) up or down.
void SetModifiers(bool ctrl, bool shift)
{
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
    keys[VK_RCONTROL] = keys[VK_RSHIFT] = 0;
    ::SetKeyboardState(keys);
}

// The whole window as it is on the screen, menu bar included.
testutil::Pixels CaptureWindow(HWND hWnd)
{
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    testutil::Pixels out;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    testutil::DibCanvas canvas(w, h);
    HDC screen = ::GetDC(nullptr);
    ::BitBlt(canvas.Hdc(), 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    ::GdiFlush();
    out.width = w;
    out.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.px.push_back(canvas.At(x, y));
    return out;
}

// A memory block of the kind the shell hands over with WM_DROPFILES, naming one file.
HDROP MakeDrop(const std::string& path)
{
    const SIZE_T size = sizeof(DROPFILES) + path.size() + 2;
    HGLOBAL h = ::GlobalAlloc(GHND, size);
    DROPFILES* df = (DROPFILES*)::GlobalLock(h);
    df->pFiles = sizeof(DROPFILES);
    df->fWide = FALSE;
    memcpy((char*)df + sizeof(DROPFILES), path.c_str(), path.size());
    ::GlobalUnlock(h);
    return (HDROP)h;
}

std::string Picture(const char* name, int w = 8, int h = 6)
{
    return WritePictureFile(name, w, h, [](int x, int y) { return 0xFF000000u | (DWORD)(x * 20) << 8 | (DWORD)y * 30; });
}

// The document made one of w x h as after an open, with a second step so that the history
// can undo: an edited document.
void MakeEditedDocument()
{
    ResetDocument(8, 6, 0xFF336699);
    ASSERT_GT(g_AppContext.m_pLayerHistory->AddStep(&g_AppContext.m_CompositeDoc, 255, 0, "edit"), 1);
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->CanUndo());
}

void EmptyDocument()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }
    doc.OnLayersChanged();
    g_AppContext.m_pLayerHistory->Reset();
    g_AppContext.m_pCutoutHistory->Reset();
    g_AppContext.m_szDocPath[0] = 0;
    g_AppContext.m_bFramePending = 0;
}

class MainFrameTest : public ::testing::Test {
protected:
    CMainFrame* frame = nullptr;

    void SetUp() override
    {
        EnsureContext();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        EmptyDocument();
        frame = new CMainFrame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            frame = nullptr;
            FAIL() << "the main frame was not made";
        }
        // the start-up tick is run by the tests that want it, with a command line of their own
        frame->KillTimer(CMainFrame::TIMER_START);
        frame->SetWindowPos(nullptr, 0, 0, 900, 640, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        PumpPending();
    }

    void TearDown() override
    {
        SetModifiers(false, false);
        if (frame) {
            // nothing to ask about on the way out
            g_AppContext.m_pLayerHistory->Reset();
            frame->DestroyWindow();
        }
        EmptyDocument();
        SetFrameCommands(nullptr);
    }

    HMENU Menu() const { return ::GetMenu(frame->m_hWnd); }
    IViewSource* Source() { return frame->m_wndWorkspace.m_View.GetSource(); }
    // Idle-time enabling of the tool-bar buttons.
    void IdleUpdate()
    {
        frame->m_wndToolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    void Shot(const char* name)
    {
        // the merge thread draws the picture a moment later
        PumpUntil([] { return false; }, 300);
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        PumpPending();
        EXPECT_TRUE(testutil::SaveGallery(CaptureWindow(frame->m_hWnd), name));
    }
};

// ---- the pure tables ----

TEST(ShortcutKeys, EachKeyInEachModeDoesWhatTheTableSays)
{
    struct Row {
        bool cutout, ctrl, shift;
        UINT vk;
        int action;
        const char* command;
        bool typed;
    } rows[] = {
        // the modifier keys themselves
        {false, true, false, VK_CONTROL, SHORTCUT_PASS, nullptr, false},
        {false, false, true, VK_LSHIFT, SHORTCUT_PASS, nullptr, false},
        // cut-out mode: zoom and history with Ctrl, nothing else
        {true, true, false, '0', SHORTCUT_COMMAND, "UI_ZoomFit", false},
        {true, true, false, 'Y', SHORTCUT_COMMAND, "UI_HistoryForward", false},
        {true, true, false, 'Z', SHORTCUT_COMMAND, "UI_HistoryBackward", false},
        {true, true, false, 187, SHORTCUT_COMMAND, "UI_ZoomIn", false},
        {true, true, false, 189, SHORTCUT_COMMAND, "UI_ZoomOut", false},
        {true, true, false, 'A', SHORTCUT_PASS, nullptr, false},
        {true, true, false, '5', SHORTCUT_PASS, nullptr, false},
        {true, false, false, VK_DELETE, SHORTCUT_PASS, nullptr, false},
        {true, false, false, VK_ESCAPE, SHORTCUT_PASS, nullptr, false},
        {true, false, true, '1', SHORTCUT_PASS, nullptr, false},
        // edit mode with Ctrl
        {false, true, false, VK_DELETE, SHORTCUT_COMMAND, "Doc_DelectInv", false},
        {false, true, false, '0', SHORTCUT_COMMAND, "UI_ZoomFit", false},
        {false, true, false, 'A', SHORTCUT_COMMAND, "Doc_SelectAll", false},
        {false, true, false, 'C', SHORTCUT_COMMAND, "UI_Copy", false},
        {false, true, false, 'D', SHORTCUT_COMMAND, "Doc_SelectNone", false},
        {false, true, true, 'I', SHORTCUT_COMMAND, "Doc_SelectInverse", false},
        {false, true, false, 'I', SHORTCUT_PASS, nullptr, true},
        {false, true, false, 'O', SHORTCUT_OPEN, nullptr, false},
        {false, true, false, 'P', SHORTCUT_PRINT, nullptr, false},
        {false, true, false, 'S', SHORTCUT_SAVE, nullptr, false},
        {false, true, false, 'V', SHORTCUT_COMMAND, "Doc_Paste", false},
        {false, true, false, 'W', SHORTCUT_CLOSE, nullptr, false},
        {false, true, false, 'X', SHORTCUT_COMMAND, "Doc_Cut", false},
        {false, true, false, 'Y', SHORTCUT_COMMAND, "UI_HistoryForward", false},
        {false, true, false, 'Z', SHORTCUT_COMMAND, "UI_HistoryBackward", false},
        {false, true, false, 187, SHORTCUT_COMMAND, "UI_ZoomIn", false},
        {false, true, false, 189, SHORTCUT_COMMAND, "UI_ZoomOut", false},
        // other Ctrl keys feed the hidden-note check, then count as plain keys
        {false, true, false, '5', SHORTCUT_PASS, nullptr, true},
        {false, true, false, VK_ESCAPE, SHORTCUT_CLEAR_TOOL, nullptr, true},
        {false, true, true, '3', SHORTCUT_SELECT_LAYER, nullptr, true},
        // plain keys
        {false, false, true, '3', SHORTCUT_SELECT_LAYER, nullptr, false},
        {false, false, false, '3', SHORTCUT_PASS, nullptr, false},
        {false, false, false, VK_ESCAPE, SHORTCUT_CLEAR_TOOL, nullptr, false},
        {false, false, false, VK_DELETE, SHORTCUT_COMMAND, "Doc_Delect", false},
        {false, false, true, VK_DELETE, SHORTCUT_COMMAND, "Doc_Delect", false},
        {false, false, false, 'A', SHORTCUT_PASS, nullptr, false},
        {false, false, false, VK_F1, SHORTCUT_PASS, nullptr, false},
    };
    for (const Row& r : rows) {
        const ShortcutResult got = LookupShortcut(r.cutout, r.ctrl, r.shift, r.vk);
        SCOPED_TRACE(testing::Message() << "cutout " << r.cutout << " ctrl " << r.ctrl << " shift " << r.shift
                                        << " vk " << r.vk);
        EXPECT_EQ(r.action, got.action);
        EXPECT_STREQ(r.command, got.command);
        EXPECT_EQ(r.typed, got.typed != FALSE);
        if (r.action == SHORTCUT_SELECT_LAYER) {
            EXPECT_EQ(3, got.digit);
        }
    }
}

TEST(ShortcutKeys, APendingFrameHoldsTheKeysOfTheCommandsItGreysOut)
{
    // Ctrl with O, S, X and C wait for the frame, as their menu items do; other keys do not.
    FrameUiState pending = {};
    pending.count = 2;
    pending.selection = TRUE;
    pending.pending = TRUE;
    FrameUiState free = pending;
    free.pending = FALSE;
    const struct {
        UINT vk;
        bool held;
    } rows[] = {{'O', true}, {'S', true}, {'X', true}, {'C', true}, {'Z', false}, {'Y', false},
                {'A', false}, {'D', false}, {'V', false}, {'W', false}, {'P', false}, {'0', false}};
    for (const auto& r : rows) {
        const ShortcutResult key = LookupShortcut(FALSE, TRUE, FALSE, r.vk);
        EXPECT_EQ(r.held, IsShortcutHeldByFrame(key, pending) != FALSE) << (char)r.vk;
        EXPECT_FALSE(IsShortcutHeldByFrame(key, free)) << (char)r.vk;
    }
}

TEST(FrameCommandRules, EachCommandIsEnabledByItsRule)
{
    // states: none (no document), plain (3 layers, the top current), base (background current),
    // sel (a selection), pend (a pending frame with a selection), cut (cut-out mode, no matte),
    // clip (no document, a picture on the clipboard)
    FrameUiState none = {};
    FrameUiState plain = none;
    plain.count = 3;
    plain.current = 2;
    plain.showsDocument = TRUE;
    plain.currentVisible = TRUE;
    FrameUiState base = plain;
    base.current = 0;
    FrameUiState sel = plain;
    sel.selection = TRUE;
    FrameUiState pend = sel;
    pend.pending = TRUE;
    FrameUiState cut = plain;
    cut.cutout = TRUE;
    FrameUiState clip = none;
    clip.clipboardDib = TRUE;
    const FrameUiState* states[] = {&none, &plain, &base, &sel, &pend, &cut, &clip};
    struct Row {
        UINT id;
        const char* enabled;  // one letter per state above: 1 enabled, 0 greyed
    } rows[] = {
        {ID_FILE_NEW, "1111111"},
        {ID_FILE_OPEN, "1111001"},
        {IDC_TOOLBAR_OPEN, "1111001"},
        {ID_FILE_SAVE, "0111010"},
        {IDC_TOOLBAR_SAVE, "0111010"},
        {ID_FILE_CLOSE, "0111110"},
        {ID_EDIT_UNDO, "1111111"},
        {ID_EDIT_REDO, "1111111"},
        {ID_EDIT_CUT, "0001000"},
        {ID_EDIT_COPY, "0001000"},
        {ID_EDIT_PASTE, "0000001"},
        {ID_IMAGE_SIZE, "0111010"},
        {ID_CANVAS_SIZE, "0111010"},
        {ID_ROTATE_LEFT, "0101010"},
        {ID_ROTATE_RIGHT, "0101010"},
        {ID_FLIP_HORIZONTAL, "0111010"},
        {ID_FLIP_VERTICAL, "0111010"},
        {ID_LAYER_MERGE_DOWN, "0101010"},
        {ID_LAYER_FLATTEN, "0111010"},
        {ID_LAYER_NEW, "0111010"},
        {ID_LAYER_OPEN, "0111010"},
        {ID_LAYER_EXPORT, "1111111"},
        {ID_LAYER_DELETE, "0101010"},
        {ID_SELECT_ALL, "1111111"},
        {ID_SELECT_NONE, "0001100"},
        {ID_SELECT_INVERSE, "0001100"},
        {ID_SELECT_DELETE, "0001100"},
        {ID_SELECT_DELETE_OUTSIDE, "0001100"},
        {ID_SELECT_SEGMENT_DEFLATE, "0001100"},
        {ID_CONFIRM_RETURN, "1111111"},
        {ID_CANCEL_RETURN, "1111111"},
        {ID_WEB_SITE, "1111111"},
        {ID_COMMUNITY_SITE, "1111111"},
        {ID_HELP_FINDER, "1111111"},
        {IDC_TOOLBAR_HELP, "1111111"},
        {ID_APP_ABOUT, "1111111"},
        {ID_APP_EXIT, "1111111"},
        {ID_FILE_PRINT, "0111110"},
        {ID_SELECT_FEATHER, "0001100"},
        {ID_SELECT_EXPAND, "0001100"},
        {ID_SELECT_SHRINK, "0001100"},
        {ID_SELECT_STROKE, "0001100"},
        {ID_SELECT_FILL, "0001000"},
        // the background is not current in any of the states
        {ID_SELECT_INPAINT, "0000000"},
        // none of the states has a matte
        {ID_CUTOUT_FEATHER, "0000000"},
        {ID_LENS_BLUR, "0010000"},
        {ID_PROMPT_SETTINGS, "1111111"},
        {ID_INSTALL_PLUGINS, "1111111"},
        {ID_WHATS_NEW, "1111111"},
        {ID_EDIT_IN_PHOTO_PROGRAM, "0111110"},
        // no menu shows it; without both contour marks it does nothing
        {ID_CONTOUR_OPTIMISE, "1111111"},
    };
    for (const Row& r : rows)
        for (size_t i = 0; i < 7; i++)
            EXPECT_EQ(r.enabled[i] == '1', IsFrameCommandEnabled(r.id, *states[i]) != FALSE)
                << "command " << r.id << " in state " << i;
    // Smart inpaint wants a selection on the background; the cut-out feather a matte.
    FrameUiState selBase = sel;
    selBase.current = 0;
    EXPECT_TRUE(IsFrameCommandEnabled(ID_SELECT_INPAINT, selBase));
    base.selection = FALSE;
    EXPECT_FALSE(IsFrameCommandEnabled(ID_SELECT_INPAINT, base));
    FrameUiState matte = cut;
    matte.hasMatte = TRUE;
    EXPECT_TRUE(IsFrameCommandEnabled(ID_CUTOUT_FEATHER, matte));
    // A hidden current layer is not sent to the photo program.
    FrameUiState hidden = plain;
    hidden.currentVisible = FALSE;
    EXPECT_FALSE(IsFrameCommandEnabled(ID_EDIT_IN_PHOTO_PROGRAM, hidden));
}

TEST(WorkspaceLayout, ChildrenArePlacedByPanelAndDocument)
{
    struct Row {
        int w, h, panel;
        bool shown, layer;
        CRect button, stack, toolbox, canvas;
    } rows[] = {
        {800, 600, 200, true, true, {592, 268, 600, 332}, {600, 0, 800, 600}, {0, 0, 70, 600}, {70, 0, 592, 600}},
        {800, 600, 200, true, false, {592, 268, 600, 332}, {600, 0, 800, 600}, {}, {0, 0, 592, 600}},
        {800, 600, 200, false, true, {792, 268, 800, 332}, {}, {0, 0, 70, 600}, {70, 0, 792, 600}},
        {800, 600, 200, false, false, {792, 268, 800, 332}, {}, {}, {0, 0, 792, 600}},
        {641, 301, 250, true, true, {383, 118, 391, 182}, {391, 0, 641, 301}, {0, 0, 70, 301}, {70, 0, 383, 301}},
    };
    for (const Row& r : rows) {
        const WorkspaceLayout l = LayOutWorkspace(r.w, r.h, r.panel, r.shown, r.layer);
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " panel " << r.panel << " shown " << r.shown
                                        << " layer " << r.layer);
        EXPECT_TRUE(::EqualRect(&r.button, &l.button));
        EXPECT_TRUE(::EqualRect(&r.stack, &l.stack));
        EXPECT_TRUE(::EqualRect(&r.toolbox, &l.toolbox));
        EXPECT_TRUE(::EqualRect(&r.canvas, &l.canvas));
    }
}

TEST(WorkspaceLayout, PanelWidthStaysBetweenTheStackMinimumAndThreeHundred)
{
    struct Row {
        int width, minimum, expect;
    } rows[] = {
        {200, 160, 200}, {100, 160, 160}, {-50, 160, 160}, {300, 160, 300}, {301, 160, 300}, {900, 0, 300},
        {250, 320, 300},  // a stack wider than the maximum still ends at the maximum
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expect, ClampPanelWidth(r.width, r.minimum)) << r.width << " min " << r.minimum;
}

TEST(WorkspaceLayout, ADragShowsAHiddenPanelOnlyPastTenPixels)
{
    // width := W - x - 4
    SplitterDrag d = DragSplitter(800, 786, FALSE);  // 10 pixels
    EXPECT_FALSE(d.act);
    d = DragSplitter(800, 785, FALSE);  // 11 pixels
    EXPECT_TRUE(d.act);
    EXPECT_EQ(11, d.width);
    d = DragSplitter(800, 790, TRUE);  // a shown panel follows any drag (the width is clamped later)
    EXPECT_TRUE(d.act);
    EXPECT_EQ(6, d.width);
}

TEST(CommandLine, PathsAndHandOversAreTakenApart)
{
    struct Row {
        const char* line;
        bool ok, plugin;
        int digit;
        const char* path;
    } rows[] = {
        {"", true, false, 0, ""},
        {"   ", true, false, 0, ""},
        {"C:\\pics\\a.jpg", true, false, 0, "C:\\pics\\a.jpg"},
        {"  \"C:\\my pics\\a b.jpg\"", true, false, 0, "C:\\my pics\\a b.jpg"},
        {"\"C:\\x.jpg\" trailing", true, false, 0, "C:\\x.jpg"},
        {"C:\\my pics\\a.jpg  ", true, false, 0, "C:\\my pics\\a.jpg"},
        {"-i0 C:\\t\\fennlight.tmp", true, true, 0, "C:\\t\\fennlight.tmp"},
        {"-I1   \"C:\\a b\\fennlight.tmp\"", true, true, 1, "C:\\a b\\fennlight.tmp"},
        {"-i5x.tmp", true, true, 5, "x.tmp"},
        {"-ix C:\\a.jpg", true, false, 0, "-ix C:\\a.jpg"},
    };
    for (const Row& r : rows) {
        CommandLineArgs args;
        EXPECT_EQ(r.ok, CMainFrame::ParseCommandLine(r.line, &args) != FALSE) << r.line;
        EXPECT_EQ(r.plugin, args.bPlugin != FALSE) << r.line;
        EXPECT_EQ(r.digit, args.nDigit) << r.line;
        EXPECT_STREQ(r.path, args.szPath) << r.line;
    }
    const std::string tooLong(600, 'a');
    CommandLineArgs args;
    EXPECT_FALSE(CMainFrame::ParseCommandLine(tooLong.c_str(), &args));
    EXPECT_STREQ("", args.szPath);
}

// ---- the frame ----

TEST_F(MainFrameTest, EachStateHasItsMenuCanvasSourceAndSaveButton)
{
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->m_menuEmpty.m_hMenu, Menu());
    EXPECT_EQ(Text("Tittle"), TitleOf(frame));
    EXPECT_EQ(nullptr, Source());
    EXPECT_FALSE(frame->m_btnSave.IsWindowEnabled());
    EXPECT_TRUE(frame->m_btnOpen.IsWindowEnabled());
    EXPECT_TRUE(frame->m_btnHelp.IsWindowEnabled());
    EXPECT_FALSE(frame->m_wndWorkspace.m_ToolBox.IsWindowVisible());
    EXPECT_EQ(frame, FrameCommands()->GetWindow());
    Shot("mainframe-empty");

    // edit mode
    frame->OpenDroppedFile(Picture("frame-state.bmp", 320, 200).c_str());
    EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());
    EXPECT_EQ(&g_AppContext.m_CompositeDoc, Source());
    EXPECT_FALSE(frame->IsCutoutMode());
    IdleUpdate();
    EXPECT_TRUE(frame->m_btnSave.IsWindowEnabled());
    EXPECT_TRUE(frame->m_wndWorkspace.m_ToolBox.IsWindowVisible());
    Shot("mainframe-edit");

    // cut-out mode, and back by cancelling
    frame->EnterCutoutMode();
    EXPECT_EQ(frame->m_menuCutout.m_hMenu, Menu());
    EXPECT_EQ(&g_AppContext.m_MatteDoc, Source());
    EXPECT_TRUE(frame->IsCutoutMode());
    EXPECT_EQ(1, g_AppContext.m_pCutoutHistory->GetStepCount());
    IdleUpdate();
    EXPECT_FALSE(frame->m_btnOpen.IsWindowEnabled());
    Shot("mainframe-cutout");
    frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
    EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());
    EXPECT_EQ(&g_AppContext.m_CompositeDoc, Source());
    EXPECT_EQ(nullptr, g_AppContext.m_MatteDoc.m_WorkImage.m_pData);

    // the same by leaving it
    frame->EnterCutoutMode();
    frame->LeaveCutoutMode();
    EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());
    EXPECT_EQ(&g_AppContext.m_CompositeDoc, Source());

    // no document again
    frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    EXPECT_EQ(frame->m_menuEmpty.m_hMenu, Menu());
    EXPECT_EQ(nullptr, Source());
    EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
    EXPECT_EQ(0, g_AppContext.m_pLayerHistory->GetStepCount());
    EXPECT_EQ(ProgramName(), TitleOf(frame));
    EXPECT_STREQ("", g_AppContext.m_szDocPath);
    IdleUpdate();
    EXPECT_FALSE(frame->m_btnSave.IsWindowEnabled());
}

// "工具栏" and "状态栏" show and hide the tool-bar band and the status bar.
TEST_F(MainFrameTest, TheViewMenuTogglesTheToolBarAndTheStatusBar)
{
    ASSERT_TRUE(frame);
    CRect before;
    frame->m_wndWorkspace.GetWindowRect(&before);
    for (UINT id : {(UINT)ID_VIEW_TOOLBAR, (UINT)ID_VIEW_STATUS_BAR}) {
        CControlBar* bar = id == ID_VIEW_TOOLBAR ? (CControlBar*)&frame->m_wndToolBar : &frame->m_wndStatusBar;
        frame->SendMessage(WM_COMMAND, id);
        EXPECT_FALSE(bar->IsVisible()) << id;
        frame->SendMessage(WM_COMMAND, id);
        EXPECT_TRUE(bar->IsVisible()) << id;
    }
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    CRect after;
    frame->m_wndWorkspace.GetWindowRect(&after);
    EXPECT_LT(after.top, before.top);  // the workspace takes the band's room
}

// The screen while a menu is open, taken by a timer of the menu's loop, which it then ends.
testutil::Pixels g_MenuShot;

void CALLBACK ShootMenu(HWND, UINT, UINT_PTR, DWORD)
{
    g_MenuShot = CaptureWindow(::GetDesktopWindow());
    ::EndMenu();
}

// The frame's table greys the items of a drop-down menu when it opens.
TEST_F(MainFrameTest, OpeningAMenuGreysWhatCannotRunNow)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("menus.bmp").c_str());
    HMENU bar = frame->m_menuMain.m_hMenu;
    struct Row {
        int popup;
        UINT id;
        bool enabled;
    } rows[] = {
        {0, ID_FILE_NEW, true},      {0, ID_FILE_SAVE, true},      {0, ID_FILE_CLOSE, true},
        {0, ID_FILE_PRINT, true},    {1, ID_EDIT_UNDO, true},      {1, ID_EDIT_CUT, false},
        {1, ID_EDIT_COPY, false},    {2, ID_IMAGE_SIZE, true},     {2, ID_LENS_BLUR, true},
        {2, ID_EDIT_IN_PHOTO_PROGRAM, true}, {3, ID_LAYER_NEW, true}, {3, ID_LAYER_DELETE, false},
        {3, ID_LAYER_FLATTEN, false}, {4, ID_SELECT_ALL, true},     {4, ID_SELECT_NONE, false},
        {4, ID_SELECT_FEATHER, false}, {4, ID_SELECT_FILL, false},  {4, ID_SELECT_DELETE, false},
        {5, ID_PROMPT_SETTINGS, true}, {6, ID_HELP_FINDER, true}, {6, ID_WHATS_NEW, true},
        {6, ID_WEB_SITE, true},
    };
    for (const Row& r : rows) {
        HMENU popup = ::GetSubMenu(bar, r.popup);
        frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)popup, MAKELPARAM(r.popup, FALSE));
        const UINT state = ::GetMenuState(popup, r.id, MF_BYCOMMAND);
        ASSERT_NE((UINT)-1, state) << r.id;
        EXPECT_EQ(r.enabled, !(state & MF_GRAYED)) << r.id;
    }
    // the picture of one opened menu, as the person sees it
    g_MenuShot = testutil::Pixels();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 400, ShootMenu);
    ::TrackPopupMenu(::GetSubMenu(bar, 4), TPM_RETURNCMD, 120, 140, 0, frame->m_hWnd, nullptr);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(testutil::SaveGallery(g_MenuShot, "mainframe-menu-selection"));
}

TEST_F(MainFrameTest, TheMinimumWindowSizeIs640By500)
{
    ASSERT_TRUE(frame);
    MINMAXINFO mmi = {};
    frame->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(640, mmi.ptMinTrackSize.x);
    EXPECT_EQ(500, mmi.ptMinTrackSize.y);
    frame->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    CRect rc;
    frame->GetWindowRect(&rc);
    EXPECT_GE(rc.Width(), 640);
    EXPECT_GE(rc.Height(), 500);
}

// New, Open and Close ask only when the history can undo; No leaves everything as it was.
TEST_F(MainFrameTest, NewOpenAndCloseAskBeforeDiscardingChanges)
{
    ASSERT_TRUE(frame);
    struct Command {
        const char* name;
        UINT id;
    } commands[] = {{"new", ID_FILE_NEW}, {"open", ID_FILE_OPEN}, {"close", ID_FILE_CLOSE}};
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // unchanged: nothing is asked and the command goes on (the dialogs are cancelled)
        ResetDocument(8, 6, 0xFF336699);
        frame->AfterOpen();
        {
            BoxAnswerer boxes(IDNO);
            FileChooserAnswer chooser("");
            dlgscript::DialogScript script({[](CDialog* d) { d->EndDialog(IDCANCEL); }});
            frame->SendMessage(WM_COMMAND, c.id);
            EXPECT_EQ(0, boxes.m_nDialogs);
            if (c.id == ID_FILE_OPEN) {
                EXPECT_EQ(1, chooser.m_nAsked);
            }
            if (c.id == ID_FILE_NEW) {
                EXPECT_EQ(1u, script.m_nDone);
            }
            if (c.id == ID_FILE_CLOSE) {
                EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
            }
        }
        // edited: "savewar", and No keeps the document, its path, title and menu
        MakeEditedDocument();
        frame->AfterOpen();
        strcpy(g_AppContext.m_szDocPath, "C:\\pics\\kept.bmp");
        frame->SetDocumentTitle();
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        {
            BoxAnswerer boxes(IDNO);
            FileChooserAnswer chooser("");
            frame->SendMessage(WM_COMMAND, c.id);
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(Text("savewar"), boxes.texts[0]);
            EXPECT_EQ(0, chooser.m_nAsked);
        }
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
        EXPECT_TRUE(g_AppContext.m_pLayerHistory->CanUndo());
        EXPECT_STREQ("C:\\pics\\kept.bmp", g_AppContext.m_szDocPath);
        EXPECT_EQ(ProgramName() + " - kept.bmp", TitleOf(frame));
        EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());
    }
}

TEST_F(MainFrameTest, TheTitleNamesTheOpenedPictureAndNotAProject)
{
    ASSERT_TRUE(frame);
    const std::string picture = Picture("title-pic.bmp");
    {
        FileChooserAnswer chooser(picture);
        frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    }
    EXPECT_EQ(ProgramName() + " - title-pic.bmp", TitleOf(frame));
    EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());

    const std::string project = testutil::ScratchPath("title-project.flpd");
    ASSERT_TRUE(SaveProject(&g_AppContext.m_CompositeDoc, g_AppContext.m_pLayerHistory, project.c_str(), FALSE));
    {
        FileChooserAnswer chooser(project);
        frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    }
    EXPECT_EQ(ProgramName() + " - ", TitleOf(frame));
}

// A double-byte character may end in the byte of a backslash ("乗" is 0x81 0x5C): the title
// keeps such a file name whole.
TEST_F(MainFrameTest, TheTitleKeepsDoubleByteFileNamesWhole)
{
    ASSERT_TRUE(frame);
    struct Row {
        const char* path;
        const char* name;
    } rows[] = {
        {"C:\\图片\\乗表.bmp", "乗表.bmp"},
        {"C:\\乗\\a.bmp", "a.bmp"},
        {"D:/照片/乗", "乗"},
        {"plain.bmp", "plain.bmp"},
        {"C:\\dir\\", ""},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(r.name, CDocumentLifecycle::FileNameOf(r.path)) << r.path;
    strcpy(g_AppContext.m_szDocPath, rows[0].path);
    frame->SetDocumentTitle();
    EXPECT_EQ(ProgramName() + " - 乗表.bmp", TitleOf(frame));
}

// A keying made in cut-out mode is work as much as an edit of the layers: closing the
// document, a new one or ending the program asks first, and No keeps the cut-out.
TEST_F(MainFrameTest, CutoutWorkAsksBeforeItIsDiscarded)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("keyed.bmp").c_str());
    ASSERT_FALSE(g_AppContext.m_pLayerHistory->CanUndo());
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    const HWND hWnd = frame->m_hWnd;
    struct Way {
        const char* name;
        UINT message, id;
    } ways[] = {
        {"close", WM_COMMAND, ID_FILE_CLOSE},
        {"new", WM_COMMAND, ID_FILE_NEW},
        {"exit", WM_COMMAND, ID_APP_EXIT},
        {"window closed", WM_CLOSE, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frame->EnterCutoutMode();
        ASSERT_EQ(1, history->GetStepCount());
        history->AddStep(&g_AppContext.m_MatteDoc, 255, 0, "keyed");
        ASSERT_EQ(2, history->GetStepCount());
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        {
            BoxAnswerer boxes(IDNO);
            // a dialog that the command opens without asking first is closed unseen
            dlgscript::DialogScript script({});
            frame->SendMessage(way.message, way.id);
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(Text("savewar"), boxes.texts[0]);
        }
        ASSERT_TRUE(::IsWindow(hWnd));
        EXPECT_TRUE(frame->IsCutoutMode());
        EXPECT_EQ(frame->m_menuCutout.m_hMenu, Menu());
        EXPECT_EQ(2, history->GetStepCount());
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
        frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
    }
    // Cancelled back to edit mode, the cut-out is given up: nothing is left to ask about.
    {
        BoxAnswerer boxes(IDNO);
        frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
        EXPECT_EQ(0, boxes.m_nDialogs);
    }
    EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
}

// Yes to the question gives the cut-out up with its document: cut-out mode ends before the
// layers go, so that neither the tool box nor the matte document keeps the old layer, and the next
// picture opens in edit mode.
TEST_F(MainFrameTest, ADocumentGivenUpInCutoutModeTakesTheCutoutModeWithIt)
{
    ASSERT_TRUE(frame);
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    struct Way {
        const char* name;
        UINT id;
        size_t layersAfter;
    } ways[] = {
        {"close", ID_FILE_CLOSE, 0},
        {"new", ID_FILE_NEW, 1},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frame->OpenDroppedFile(Picture("keyed.bmp").c_str());
        frame->EnterCutoutMode();
        history->AddStep(&g_AppContext.m_MatteDoc, 255, 0, "keyed");
        {
            BoxAnswerer boxes(IDYES);
            // the new picture's dialog is answered with its own size
            dlgscript::DialogScript script({[](CDialog* d) { d->EndDialog(IDOK); }});
            frame->SendMessage(WM_COMMAND, way.id);
            EXPECT_EQ(1u, boxes.texts.size());
        }
        EXPECT_FALSE(frame->IsCutoutMode());
        EXPECT_FALSE(frame->m_wndWorkspace.m_ToolBox.IsCutout());
        EXPECT_EQ(nullptr, g_AppContext.m_MatteDoc.m_WorkImage.m_pData);
        EXPECT_EQ(nullptr, g_AppContext.m_MatteDoc.GetSourceImage()) << "a layer that is gone";
        EXPECT_FALSE(history->CanUndo());
        EXPECT_EQ(way.layersAfter, (size_t)g_AppContext.m_CompositeDoc.GetLayerCount());
    }
    // Opening works again, in edit mode.
    frame->OpenDroppedFile(Picture("keyed.bmp").c_str());
    EXPECT_EQ(1, g_AppContext.m_CompositeDoc.GetLayerCount());
    EXPECT_EQ(&g_AppContext.m_CompositeDoc, Source());
}

// Without memory for the copy of the layer that cut-out mode works on, the mode button tells
// the user and leaves the editor in edit mode, the document as it was.
TEST_F(MainFrameTest, ACutoutWithoutMemoryForTheLayerStaysInEditMode)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("no-memory.bmp", 8, 6).c_str());
    const DocState before = Capture(g_AppContext.m_CompositeDoc);
    CLPImage& image = g_AppContext.m_CompositeDoc.GetCurLayer()->m_Image;
    {
        BoxAnswerer boxes(IDOK);
        // The single colour is chosen; by then the layer claims a size whose copy cannot be
        // allocated (the real pixels are never read at that size).
        dlgscript::DialogScript script({[&image](CDialog* d) {
            static_cast<CMattingMethodDlg*>(d)->m_nResult = 1;
            image.m_nWidth = image.m_nHeight = 40000;
            d->EndDialog(IDOK);
        }});
        frame->m_wndWorkspace.m_ToolBox.OnModeButton();
        image.m_nWidth = 8;
        image.m_nHeight = 6;
        EXPECT_EQ(1u, script.m_nDone);
        EXPECT_EQ(1u, boxes.texts.size());
    }
    EXPECT_FALSE(frame->IsCutoutMode());
    EXPECT_FALSE(frame->m_wndWorkspace.m_ToolBox.IsCutout());
    EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());
    EXPECT_EQ(&g_AppContext.m_CompositeDoc, Source());
    EXPECT_EQ(nullptr, g_AppContext.m_MatteDoc.m_WorkImage.m_pData);
    EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
    // With the memory there, the same button enters cut-out mode.
    {
        dlgscript::DialogScript script({[](CDialog* d) {
            static_cast<CMattingMethodDlg*>(d)->m_nResult = 1;
            d->EndDialog(IDOK);
        }});
        frame->m_wndWorkspace.m_ToolBox.OnModeButton();
    }
    EXPECT_TRUE(frame->IsCutoutMode());
    EXPECT_EQ(frame->m_menuCutout.m_hMenu, Menu());
    ASSERT_TRUE(g_AppContext.m_MatteDoc.m_WorkImage.m_pData);
    EXPECT_EQ(8u, g_AppContext.m_MatteDoc.m_WorkImage.m_nWidth);
    frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
}

// Command 32812 moves both contour marks onto the picture's regions in one cut-out step, which
// undo takes back; with one mark only it does nothing.
TEST_F(MainFrameTest, TheContourOptimisationMovesBothMarksInOneStep)
{
    ASSERT_TRUE(frame);
    // two flat halves: dark left of x = 30, light from there on
    frame->OpenDroppedFile(
        WritePictureFile("halves.bmp", 60, 40, [](int x, int) { return x < 30 ? 0xFF282828u : 0xFFDCD2C8u; }).c_str());
    frame->EnterCutoutMode();
    CMatteDoc& m = g_AppContext.m_MatteDoc;
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    ASSERT_EQ(0, m.m_InnerMask.Create(60, 40));
    memset(m.m_InnerMask.m_pData, 0, m.m_InnerMask.m_nSize);
    for (int y = 15; y < 19; y++)
        memset(m.m_InnerMask.GetPixelPtr(10, y), 255, 4);
    const std::vector<BYTE> inner0(m.m_InnerMask.m_pData, m.m_InnerMask.m_pData + m.m_InnerMask.m_nSize);
    history->AddStep(&m, 5, CUTOUT_INNER, "inner");
    const int steps = history->GetStepCount();

    frame->SendMessage(WM_COMMAND, ID_CONTOUR_OPTIMISE);
    EXPECT_EQ(steps, history->GetStepCount()) << "the outer mark is missing";
    EXPECT_EQ(inner0, std::vector<BYTE>(m.m_InnerMask.m_pData, m.m_InnerMask.m_pData + m.m_InnerMask.m_nSize));

    // the outer mark over the left 40 columns
    ASSERT_EQ(0, m.m_OuterMask.Create(60, 40));
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 60; x++)
            *m.m_OuterMask.GetPixelPtr(x, y) = x < 40 ? 255 : 0;
    history->AddStep(&m, 5, CUTOUT_OUTER, "outer");
    frame->SendMessage(WM_COMMAND, ID_CONTOUR_OPTIMISE);
    ASSERT_EQ(steps + 2, history->GetStepCount());
    EXPECT_EQ(255, *m.m_InnerMask.GetPixelPtr(5, 5)) << "the left half joined the inner mark";
    EXPECT_EQ(0, *m.m_OuterMask.GetPixelPtr(35, 20)) << "the right half left the outer mark";

    frame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ(inner0, std::vector<BYTE>(m.m_InnerMask.m_pData, m.m_InnerMask.m_pData + m.m_InnerMask.m_nSize));
    EXPECT_EQ(255, *m.m_OuterMask.GetPixelPtr(35, 20));
    frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
}

// A move not yet committed, or a text whose dialog is still open, is recorded before what a menu
// command, a click in the layer pane or a dialog of the frame records: the history reads in the
// order things were done, and the new text is a step of its own rather than a layer no step
// knows of.
TEST_F(MainFrameTest, TheToolsWorkInHandIsRecordedBeforeACommandsStep)
{
    ASSERT_TRUE(frame);
    CToolBox& box = frame->m_wndWorkspace.m_ToolBox;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    const struct {
        const char* what;
        std::function<void(CMainFrame*)> run;
        const char* stepKey;  // the command's own step; none for a dialog that was cancelled
    } commands[] = {
        {"menu", [](CMainFrame* f) { f->SendMessage(WM_COMMAND, ID_SELECT_ALL); }, "His_select"},
        {"layer pane", [](CMainFrame* f) { f->m_wndWorkspace.RunCommand("Doc_SetCurLayer('0')"); }, "His_curlayer"},
        {"frame dialog",
         [](CMainFrame* f) {
             dlgscript::DialogScript script({[](CDialog* d) { d->EndDialog(IDCANCEL); }});
             f->SendMessage(WM_COMMAND, ID_IMAGE_SIZE);
             EXPECT_EQ(1u, script.m_nDone);
         },
         nullptr},
    };
    for (bool text : {false, true}) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(text ? "text, " : "move, ") + c.what);
            ResetDocument(60, 40, 0xFF808080);
            {
                CDocLockScope lock(&doc);
                ASSERT_NE(nullptr, doc.InsertNewLayer(0, LAYER_KIND_IMAGE));
                doc.SetCurLayerIndex(1);
            }
            RecordFirstStep();
            frame->AfterOpen();
            const int steps = history->GetStepCount();
            if (text) {
                box.SelectTool(&box.m_TextTool);
                ASSERT_EQ(&box.m_TextTool, box.GetCurrentTool());
                ASSERT_TRUE(box.m_TextTool.BeginEdit(nullptr, 20, 20));
                HWND field = ::GetDlgItem(box.m_TextTool.m_Dlg.m_hWnd, IDC_TEXT_EDIT);
                ::SendMessageA(field, EM_REPLACESEL, TRUE, (LPARAM) "Hello");
                ASSERT_EQ(3, doc.GetLayerCount());
            } else {
                box.SelectTool(&box.m_MoveTool);
                ASSERT_EQ(&box.m_MoveTool, box.GetCurrentTool());
                box.m_MoveTool.OnKeyDown(VK_RIGHT, 0);
                ASSERT_GT(doc.GetLayer(1)->m_x, 0);
            }
            EXPECT_EQ(steps, history->GetStepCount()) << "the tool's work is still in hand";

            c.run(frame);
            ASSERT_EQ(steps + (c.stepKey ? 2 : 1), history->GetStepCount());
            EXPECT_STREQ(g_AppContext.GetTextBuf(text ? "texttip" : "movtooltip"), history->GetStep(steps).szName);
            EXPECT_EQ((uint32_t)(text ? HIS_LAYER_INSERTED : HIS_LAYER_ATTRIB), history->GetStep(steps).nType);
            if (c.stepKey) {
                EXPECT_STREQ(g_AppContext.GetTextBuf(c.stepKey), history->GetStep(steps + 1).szName);
            }
            if (text) {
                EXPECT_EQ(3, doc.GetLayerCount());
                EXPECT_FALSE(::IsWindowVisible(box.m_TextTool.m_Dlg.m_hWnd));
            }
            box.SelectTool(nullptr);
            EXPECT_EQ(steps + (c.stepKey ? 2 : 1), history->GetStepCount()) << "nothing was left to record";
        }
    }
}

TEST_F(MainFrameTest, OpenAndDropDoNothingInCutoutMode)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("cutout-base.bmp").c_str());
    frame->EnterCutoutMode();
    const DocState before = Capture(g_AppContext.m_CompositeDoc);
    const std::string other = Picture("cutout-other.bmp", 5, 5);
    {
        BoxAnswerer boxes(IDYES);
        FileChooserAnswer chooser(other);
        frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
        frame->SendMessage(WM_COMMAND, IDC_TOOLBAR_OPEN);
        frame->OnFileOpen();
        frame->SendMessage(WM_DROPFILES, (WPARAM)MakeDrop(other));
        EXPECT_EQ(0, chooser.m_nAsked);
        EXPECT_EQ(0, boxes.m_nDialogs);
    }
    EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
    EXPECT_TRUE(frame->IsCutoutMode());
    EXPECT_EQ(frame->m_menuCutout.m_hMenu, Menu());
}

// A drop replaces the document like an open: with changes it asks first.
TEST_F(MainFrameTest, ADroppedFileAsksBeforeReplacingAnEditedDocument)
{
    ASSERT_TRUE(frame);
    MakeEditedDocument();
    frame->AfterOpen();
    const DocState before = Capture(g_AppContext.m_CompositeDoc);
    const std::string dropped = Picture("dropped.bmp", 5, 4);
    {
        BoxAnswerer boxes(IDNO);
        frame->SendMessage(WM_DROPFILES, (WPARAM)MakeDrop(dropped));
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ(Text("savewar"), boxes.texts[0]);
    }
    EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
    {
        BoxAnswerer boxes(IDYES);
        frame->SendMessage(WM_DROPFILES, (WPARAM)MakeDrop(dropped));
        EXPECT_EQ(1, boxes.m_nDialogs);
    }
    EXPECT_EQ(5, g_AppContext.m_CompositeDoc.m_nWidth);
    EXPECT_EQ(ProgramName() + " - dropped.bmp", TitleOf(frame));
}

// A new picture has no file: the path and the title of the previous one go.
TEST_F(MainFrameTest, NewAndCloseForgetTheOldFile)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("old-file.bmp").c_str());
    ASSERT_NE(std::string(""), g_AppContext.m_szDocPath);
    {
        dlgscript::DialogScript script({[](CDialog* d) {
            d->SetDlgItemText(IDC_SIZE_WIDTH, "20");
            d->SetDlgItemText(IDC_SIZE_HEIGHT, "10");
            d->SendMessage(WM_COMMAND, IDOK);
        }});
        frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    }
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(20, doc.m_nWidth);
    EXPECT_EQ(0xFFFFFFFFu, doc.GetLayer(0)->m_Image.GetPixel(3, 3));
    EXPECT_STREQ("", g_AppContext.m_szDocPath);
    EXPECT_EQ(ProgramName(), TitleOf(frame));
    EXPECT_FALSE(g_AppContext.m_pLayerHistory->CanUndo());

    frame->OpenDroppedFile(Picture("old-file2.bmp").c_str());
    frame->OnFileClose();
    EXPECT_STREQ("", g_AppContext.m_szDocPath);
    EXPECT_EQ(ProgramName(), TitleOf(frame));
}

// The picture of the command line is the history's first step: the first edit can be undone
// and closing after it asks.
TEST_F(MainFrameTest, TheCommandLinePictureOpensWithAFirstHistoryStep)
{
    ASSERT_TRUE(frame);
    const std::string path = Picture("command line.bmp", 7, 5);
    frame->RunFirstTick(("  \"" + path + "\"").c_str());
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(7, doc.m_nWidth);
    EXPECT_EQ(frame->m_menuMain.m_hMenu, Menu());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStepCount());
    EXPECT_FALSE(g_AppContext.m_pLayerHistory->CanUndo());

    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_SelectAll"));
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_Delect"));
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->CanUndo());
    {
        BoxAnswerer boxes(IDNO);
        frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
        EXPECT_EQ(1, boxes.m_nDialogs);
    }
    EXPECT_EQ(1, doc.GetLayerCount());
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("UI_HistoryBackward"));
    EXPECT_EQ(0xFF000000u | 20u << 8 | 30u, doc.GetLayer(0)->m_Image.GetPixel(1, 1));
}

// Close starts the history afresh: a picture pasted into the empty editor afterwards is the
// first step, and undo never brings back the closed document.
TEST_F(MainFrameTest, AfterCloseUndoNeverBringsBackTheClosedDocument)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("closed.bmp", 9, 7).c_str());
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_SelectAll"));
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_Delect"));
    {
        BoxAnswerer boxes(IDYES);
        frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    }
    ASSERT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
    CLPImage pasted;
    ASSERT_EQ(0, pasted.Create(4, 3));
    for (UINT i = 0; i < 12; i++)
        pasted.m_pData[i] = CPixel::FromValue(0xFF102030);
    ASSERT_TRUE(WriteDibToClipboard(&pasted, TRUE));
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_Paste"));
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStepCount());
    g_AppContext.m_CmdInterpreter.Execute("UI_HistoryBackward");
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(4, doc.m_nWidth);
    EXPECT_EQ(3, doc.m_nHeight);
}

TEST_F(MainFrameTest, AnUnreadablePathLeavesNoDocument)
{
    ASSERT_TRUE(frame);
    for (std::string line : {std::string("C:\\no such folder\\x.bmp"), "\"" + std::string(600, 'p') + "\""}) {
        BoxAnswerer boxes(IDOK);
        frame->ProcessCommandLine(line.c_str());
        ASSERT_EQ(1u, boxes.texts.size()) << line;
        EXPECT_EQ(Text("can't open"), boxes.texts[0]);
        EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
        EXPECT_EQ(frame->m_menuEmpty.m_hMenu, Menu());
        EXPECT_EQ(0, frame->m_Cutout.m_bPluginMode);
    }
}

// What the web links asked the shell to open, and how.
std::vector<std::pair<std::string, int>> g_Opened;

HINSTANCE WINAPI RecordShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT show)
{
    g_Opened.emplace_back(file, show);
    return (HINSTANCE)42;
}

TEST_F(MainFrameTest, WebLinksOpenInAWindowThePersonSees)
{
    ASSERT_TRUE(frame);
    std::vector<std::pair<std::string, int>>& opened = g_Opened;
    opened.clear();
    CMainFrame::PFN_SHELL_EXECUTE old = CMainFrame::s_pfnShellExecute;
    CMainFrame::s_pfnShellExecute = RecordShellExecute;
    frame->SendMessage(WM_COMMAND, ID_WEB_SITE);
    frame->SendMessage(WM_COMMAND, ID_COMMUNITY_SITE);
    CMainFrame::s_pfnShellExecute = old;
    ASSERT_EQ(2u, opened.size());
    EXPECT_EQ(Text("homesite"), opened[0].first);
    EXPECT_EQ(Text("forum"), opened[1].first);
    EXPECT_EQ(SW_SHOWNORMAL, opened[0].second);
    EXPECT_EQ(SW_SHOWNORMAL, opened[1].second);
}

// While the worker runs a job no shortcut works; after it they do.
TEST_F(MainFrameTest, ABusyWorkerBlocksTheShortcuts)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("busy.bmp").c_str());
    CProcessThread* saved = g_AppContext.m_pProcessThread;
    CProcessThread worker;
    g_AppContext.m_pProcessThread = &worker;
    worker.m_bBusy = 1;
    SetModifiers(true, false);
    MSG msg = {frame->m_wndWorkspace.m_View.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(frame->PreTranslateMessage(&msg));
    EXPECT_EQ(nullptr, g_AppContext.m_CompositeDoc.m_SelMask.m_pData);
    worker.m_bBusy = 0;
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    EXPECT_NE(nullptr, g_AppContext.m_CompositeDoc.m_SelMask.m_pData);
    g_AppContext.m_pProcessThread = saved;
}

// While a crop frame is pending, Ctrl+X and Ctrl+C are taken and change nothing; once the
// frame is gone Ctrl+X cuts again.
TEST_F(MainFrameTest, APendingFrameHoldsCutAndCopy)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("pending.bmp").c_str());
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_SelectAll"));
    const DocState before = Capture(g_AppContext.m_CompositeDoc);
    const int steps = g_AppContext.m_pLayerHistory->GetStepCount();
    g_AppContext.m_bFramePending = 1;
    SetModifiers(true, false);
    for (UINT key : {(UINT)'X', (UINT)'C'}) {
        MSG msg = {frame->m_wndWorkspace.m_View.m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(frame->PreTranslateMessage(&msg)) << (char)key;
    }
    EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
    EXPECT_EQ(steps, g_AppContext.m_pLayerHistory->GetStepCount());
    g_AppContext.m_bFramePending = 0;
    MSG cut = {frame->m_wndWorkspace.m_View.m_hWnd, WM_KEYDOWN, 'X', 0, 0, {0, 0}};
    EXPECT_TRUE(frame->PreTranslateMessage(&cut));
    SetModifiers(false, false);
    EXPECT_EQ(steps + 1, g_AppContext.m_pLayerHistory->GetStepCount());
}

// Closing leaves the current tool: a crop frame pending over the closed picture would hold
// Open back on the empty canvas, and a double-click there would apply it to no picture.
TEST_F(MainFrameTest, CloseLeavesTheToolWithItsPendingFrame)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("close-crop.bmp", 60, 40).c_str());
    CToolBox& box = frame->m_wndWorkspace.m_ToolBox;
    CImageView& view = frame->m_wndWorkspace.m_View;
    CCropTool& crop = box.m_CropTool;
    box.SelectTool(&crop);
    ASSERT_EQ(&crop, box.GetCurrentTool());
    const POINT a = view.ImageToClient(5, 5), b = view.ImageToClient(30, 20);
    crop.OnLButtonDown(MK_LBUTTON, a.x, a.y);
    crop.OnMouseMove(MK_LBUTTON, b.x, b.y);
    crop.OnLButtonUp(0, b.x, b.y);
    ASSERT_EQ(CCropTool::STATE_SHOWN, crop.m_nState);
    ASSERT_EQ(1, g_AppContext.m_bFramePending);

    frame->OnFileClose();
    EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
    EXPECT_EQ(nullptr, box.GetCurrentTool());
    EXPECT_EQ(CCropTool::STATE_NONE, crop.m_nState);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_TRUE(IsFrameCommandEnabled(ID_FILE_OPEN, frame->GetUiState()));
    EXPECT_TRUE(IsFrameCommandEnabled(IDC_TOOLBAR_OPEN, frame->GetUiState()));
    const int steps = g_AppContext.m_pLayerHistory->GetStepCount();
    {
        BoxAnswerer boxes(IDOK);
        view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(a.x, a.y));
        EXPECT_EQ(0, boxes.m_nDialogs) << "no crop to tell about";
    }
    EXPECT_EQ(steps, g_AppContext.m_pLayerHistory->GetStepCount());
    EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
}

// Keys typed into a text field edit its text: Delete with a selection deletes a character,
// not the selected pixels, and Shift with a digit types its sign.
TEST_F(MainFrameTest, KeysTypedIntoAnEditFieldStayThere)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("typing.bmp").c_str());
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_SelectAll"));
    const DocState before = Capture(g_AppContext.m_CompositeDoc);
    const int steps = g_AppContext.m_pLayerHistory->GetStepCount();

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(80, 10, 240, 34), &frame->m_wndWorkspace, 905));
    edit.SetWindowText("abc");
    edit.SetFocus();
    edit.SendMessage(EM_SETSEL, 0, 0);
    SetModifiers(false, false);
    edit.PostMessage(WM_KEYDOWN, VK_DELETE, 0x00530001);
    PumpPending();
    SetModifiers(false, true);
    edit.PostMessage(WM_KEYDOWN, '1', 0x00020001);
    PumpPending();
    SetModifiers(false, false);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ("!bc", (LPCSTR)text);
    EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
    EXPECT_EQ(steps, g_AppContext.m_pLayerHistory->GetStepCount());

    // the same key on the canvas is the frame's
    frame->m_wndWorkspace.m_View.SetFocus();
    frame->m_wndWorkspace.m_View.PostMessage(WM_KEYDOWN, VK_DELETE, 0x00530001);
    PumpPending();
    EXPECT_EQ(steps + 1, g_AppContext.m_pLayerHistory->GetStepCount());
    edit.DestroyWindow();
}

// The main window sees last the keys of every window of its thread; a top-level window that is
// not the program's own (the help viewer) keeps its keys: Delete there deletes no pixels.
TEST_F(MainFrameTest, KeysOfAnotherTopLevelWindowAreNotShortcuts)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("foreign.bmp").c_str());
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_SelectAll"));
    const int steps = g_AppContext.m_pLayerHistory->GetStepCount();
    CWnd* savedMain = theApp.m_pMainWnd;
    theApp.m_pMainWnd = frame;
    HWND foreign = ::CreateWindowExA(0, "STATIC", "viewer", WS_POPUP | WS_VISIBLE, 10, 10, 120, 80, nullptr,
                                     nullptr, nullptr, nullptr);
    ASSERT_TRUE(foreign);
    SetModifiers(false, false);
    ::PostMessageA(foreign, WM_KEYDOWN, VK_DELETE, 0x00530001);
    PumpPending();
    EXPECT_EQ(steps, g_AppContext.m_pLayerHistory->GetStepCount());
    ::DestroyWindow(foreign);
    // the same key on the canvas is still the frame's
    frame->m_wndWorkspace.m_View.PostMessage(WM_KEYDOWN, VK_DELETE, 0x00530001);
    PumpPending();
    EXPECT_EQ(steps + 1, g_AppContext.m_pLayerHistory->GetStepCount());
    theApp.m_pMainWnd = savedMain;
}

// Clicks the hidden note away once it is on the screen, as a reader would.
int g_nNotesClicked = 0;
BOOL CALLBACK ClickNote(HWND hWnd, LPARAM)
{
    CSplashDlg* note = dynamic_cast<CSplashDlg*>(CWnd::FromHandlePermanent(hWnd));
    if (note && note->m_bHiddenNote && ::IsWindowVisible(hWnd)) {
        ::PostMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
        ++g_nNotesClicked;
        return FALSE;
    }
    return TRUE;
}
void CALLBACK LookForNote(HWND, UINT, UINT_PTR, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), ClickNote, 0);
}

TEST_F(MainFrameTest, TheAccessCodeOpensTheHiddenNoteOnlyInOrder)
{
    ASSERT_TRUE(frame);
    g_nNotesClicked = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, LookForNote);
    SetModifiers(true, false);
    for (UINT key : {'5', '8', '3', '1'})
        frame->HandleShortcutKey(key);
    EXPECT_EQ(0, frame->m_nHiddenNotes);
    for (UINT key : {'5', '8', '1', '3'})
        frame->HandleShortcutKey(key);
    EXPECT_EQ(1, frame->m_nHiddenNotes);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(1, g_nNotesClicked) << "the note was on the screen until it was clicked";
    // Ctrl+I without Shift is seen by the check and does nothing else
    EXPECT_FALSE(frame->HandleShortcutKey('I'));
    EXPECT_EQ('I', frame->m_szTypedKeys[3]);
}

TEST_F(MainFrameTest, TheWorkspaceSplitterAndHideButtonPlaceThePanel)
{
    ASSERT_TRUE(frame);
    CWorkspaceWnd& ws = frame->m_wndWorkspace;
    CRect client;
    ws.GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    auto rectOf = [&](CWnd& child) {
        CRect r;
        child.GetWindowRect(&r);
        ws.ScreenToClient(&r);
        return r;
    };
    // no document: the canvas takes everything left of the splitter
    EXPECT_EQ(CRect(0, 0, w - 208, h), rectOf(ws.m_View));
    EXPECT_EQ(CRect(w - 200, 0, w, h), rectOf(ws.m_TabStack));

    // hide, then a drag of 10 pixels does nothing and one of 11 shows the panel at 11 -> the minimum
    ws.SendMessage(WM_COMMAND, MAKEWPARAM(CWorkspaceWnd::ID_HIDE_BUTTON, BN_CLICKED),
                   (LPARAM)ws.m_btnHide.m_hWnd);
    EXPECT_FALSE(ws.m_bPanelShown);
    EXPECT_EQ(CRect(0, 0, w - 8, h), rectOf(ws.m_View));
    Shot("mainframe-panel-hidden");
    const int mid = h / 2;
    ws.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w - 4, 5));
    ws.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w - 14, 5));
    EXPECT_FALSE(ws.m_bPanelShown);
    ws.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w - 15, 5));
    EXPECT_TRUE(ws.m_bPanelShown);
    const int minimum = ws.m_TabStack.GetMaxPaneWidth();
    EXPECT_EQ(ClampPanelWidth(11, minimum), ws.m_nPanelWidth);
    // dragged far left it stops at 300
    ws.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    ws.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    EXPECT_EQ(300, ws.m_nPanelWidth);
    EXPECT_EQ(CRect(w - 300, 0, w, h), rectOf(ws.m_TabStack));
    EXPECT_EQ(CRect(w - 308, mid - 32, w - 300, mid + 32), rectOf(ws.m_btnHide));
    Shot("mainframe-panel-300");
}

// A drag whose capture is taken away (a message box, another program) is over: moves over the
// splitter without the button must not size the panel any more.
TEST_F(MainFrameTest, ASplitterDragEndsWhenAnotherWindowTakesTheMouse)
{
    ASSERT_TRUE(frame);
    CWorkspaceWnd& ws = frame->m_wndWorkspace;
    CRect client;
    ws.GetClientRect(&client);
    const int w = client.Width();
    ws.SetPanelWidth(220);
    const int x = w - 224;  // the splitter column
    ws.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    ASSERT_EQ(ws.m_hWnd, ::GetCapture());
    ws.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 20, 5));
    const int dragged = ws.m_nPanelWidth;
    EXPECT_GT(dragged, 220);
    frame->SetCapture();
    ::ReleaseCapture();
    ws.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x - 60, 5));
    EXPECT_EQ(dragged, ws.m_nPanelWidth);
}

TEST_F(MainFrameTest, TheTimerLeavesThePanesAloneWhileTheButtonIsDown)
{
    ASSERT_TRUE(frame);
    CWorkspaceWnd& ws = frame->m_wndWorkspace;
    ws.PollDocument(FALSE);
    EXPECT_FALSE(ws.PollDocument(FALSE));
    g_AppContext.m_CompositeDoc.OnLayersChanged();
    EXPECT_FALSE(ws.PollDocument(TRUE));
    EXPECT_TRUE(ws.PollDocument(FALSE));
    EXPECT_FALSE(ws.PollDocument(FALSE));

    // a change the timer sees is drawn at once in the open layer and history panes
    frame->OpenDroppedFile(Picture("poll.bmp", 8, 6).c_str());
    ws.m_TabStack.ExpandPane(&ws.m_TabLayer, TRUE);
    ws.m_TabStack.ExpandPane(&ws.m_TabHistory, TRUE);
    ws.PollDocument(FALSE);
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_NewLayer('0')"));
    EXPECT_TRUE(ws.PollDocument(FALSE));
    EXPECT_EQ(2, ws.m_TabLayer.GetGeometry().count);
    EXPECT_EQ(20 * 2 + 10, ws.m_TabHistory.GetTotalSize().cy);
}

// Without its skin icons the frame is not made, and nothing is left that points to it.
TEST(MainFrameCreation, AMissingSkinIconFailsTheCreationCleanly)
{
    EnsureContext();
    char saved[sizeof g_AppContext.m_szWorkDir];
    memcpy(saved, g_AppContext.m_szWorkDir, sizeof saved);
    const std::string empty = testutil::ScratchPath("no-skin\\");
    ::CreateDirectoryA(empty.c_str(), nullptr);
    snprintf(g_AppContext.m_szWorkDir, sizeof g_AppContext.m_szWorkDir, "%s", empty.c_str());
    CMainFrame* frame = new CMainFrame;
    const BOOL made = frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    memcpy(g_AppContext.m_szWorkDir, saved, sizeof saved);
    EXPECT_FALSE(made);
    EXPECT_EQ(nullptr, FrameCommands()->GetWindow());
    EXPECT_EQ(nullptr, g_AppContext.m_CompositeDoc.m_pView);
}

// The exit command closes the frame the way closing its window does: asking first.
TEST_F(MainFrameTest, ExitAsksBeforeDiscardingChangesAndThenCloses)
{
    ASSERT_TRUE(frame);
    MakeEditedDocument();
    frame->AfterOpen();
    HWND hWnd = frame->m_hWnd;
    {
        BoxAnswerer boxes(IDNO);
        frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
        EXPECT_EQ(1, boxes.m_nDialogs);
    }
    ASSERT_TRUE(::IsWindow(hWnd));
    {
        BoxAnswerer boxes(IDYES);
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(1, boxes.m_nDialogs);
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    frame = nullptr;  // gone with its window
    EXPECT_EQ(nullptr, FrameCommands()->GetWindow());
    EXPECT_EQ(nullptr, g_AppContext.m_CompositeDoc.m_pView);
}

// A job that stops only when told to.
class CStopOnAbortJob : public CImageProcessor {
public:
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bFinished{false};
    HRESULT Process(const void*) override
    {
        bStarted = true;
        for (int i = 0; i < 60000 && !TestAbort(); ++i)
            ::Sleep(1);
        bFinished = true;
        return 0;
    }
};

// A job still running when the frame is closed is stopped first; the frame goes once the job
// has ended, answering meanwhile, so that nothing waiting for the job on this thread is left
// with the frame's objects gone.
TEST_F(MainFrameTest, ClosingStopsARunningJobAndGoesOnceItHasEnded)
{
    ASSERT_TRUE(frame);
    CProcessThread* saved = g_AppContext.m_pProcessThread;
    std::unique_ptr<CProcessThread> worker(new CProcessThread);
    ASSERT_TRUE(worker->CreateThread(0, 0, nullptr));
    g_AppContext.m_pProcessThread = worker.get();
    CStopOnAbortJob job;
    worker->StartJob(MainWnd().m_hWnd, &job, nullptr, 0, 0, 100, 1);
    ASSERT_TRUE(PumpUntil([&] { return job.bStarted.load(); }));
    const HWND hWnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    frame = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hWnd); }));
    EXPECT_TRUE(job.bFinished);
    EXPECT_FALSE(worker->IsBusy());
    g_AppContext.m_pProcessThread = saved;
    worker.reset();
}

// Under a modal dialog (the frame disabled) a close is left: the dialog and the code that opened
// it still use the frame once the dialog returns.
TEST_F(MainFrameTest, AFrameUnderAModalDialogIsNotClosed)
{
    ASSERT_TRUE(frame);
    const HWND hWnd = frame->m_hWnd;
    frame->EnableWindow(FALSE);
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hWnd));
    frame->EnableWindow(TRUE);
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hWnd));
    frame = nullptr;
}

// ---- the cut-out methods ----

// The stack holds the layer pane, the mask pane (whose entry is never shown), the history pane,
// the tip pane and the two method panes, each of which shows only when the tool box asks for
// it; the first tick opens the tip and layer panes.
TEST_F(MainFrameTest, TheMethodPanesShowOnlyWhenTheToolBoxAsks)
{
    ASSERT_TRUE(frame);
    CWorkspaceWnd& ws = frame->m_wndWorkspace;
    CTabStack& stack = ws.m_TabStack;
    struct Row {
        CPanelView* pane;
        int shown;
        int expandedByFirstTick;
    } rows[] = {{&ws.m_TabLayer, 1, 1},
                {&ws.m_TabMask, 0, 0},
                {&ws.m_TabHistory, 1, 0},
                {&ws.m_TabWizard, 1, 1},
                {&ws.m_TabBlueMatting, 0, 0},
                {&ws.m_TabInout, 0, 0}};
    ASSERT_EQ(6, stack.GetPaneCount());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].pane, stack.GetEntry(i).pane) << "pane " << i;
        EXPECT_EQ(rows[i].shown, stack.GetEntry(i).shown) << "pane " << i;
        EXPECT_EQ(0, stack.GetEntry(i).expanded) << "pane " << i;
    }
    frame->RunFirstTick("");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows[i].expandedByFirstTick, stack.GetEntry(i).expanded) << "pane " << i;
    EXPECT_TRUE(frame->HasMethodChooser());
    EXPECT_EQ(static_cast<IBlueMattingPane*>(&ws.m_TabBlueMatting), frame->GetBlueMattingPane());

    frame->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
    EXPECT_EQ(1, stack.GetEntry(4).shown);
    frame->ExpandMethodPane(METHOD_PANE_BLUEMATTING);
    EXPECT_EQ(1, stack.GetEntry(4).expanded);
    EXPECT_EQ(0, stack.GetEntry(5).shown);
    frame->ShowMethodPane(METHOD_PANE_INOUT, TRUE);
    frame->ExpandMethodPane(METHOD_PANE_INOUT);
    EXPECT_EQ(1, stack.GetEntry(5).shown);
    EXPECT_EQ(1, stack.GetEntry(5).expanded);
    EXPECT_EQ(1, stack.GetEntry(4).shown);
    EXPECT_EQ(0, stack.GetEntry(1).shown);
    frame->ShowMethodPane(METHOD_PANE_BLUEMATTING, FALSE);
    frame->ShowMethodPane(METHOD_PANE_INOUT, FALSE);
    EXPECT_EQ(0, stack.GetEntry(4).shown);
    EXPECT_EQ(0, stack.GetEntry(5).shown);
}

// The tool box shows the method's pane before the frame saves the side-panel layout; cut-out
// mode hides the layer and history panes; whichever way it is left, edit mode shows them again
// and no method pane.
TEST_F(MainFrameTest, TheSingleColourPaneGoesWithCutoutMode)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("pane-leave.bmp", 8, 6).c_str());
    const CTabStack& stack = frame->m_wndWorkspace.m_TabStack;
    struct Way {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"cancel-return", [&] { frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN); }},
        {"leave", [&] { frame->LeaveCutoutMode(); }},
    };
    // layer, mask, history, tip, single-colour
    const int inCutout[] = {0, 0, 0, 1, 1}, inEdit[] = {1, 0, 1, 1, 0};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frame->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
        frame->EnterCutoutMode();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(inCutout[i], stack.GetEntry(i).shown) << "pane " << i;
        way.leave();
        EXPECT_FALSE(frame->IsCutoutMode());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(inEdit[i], stack.GetEntry(i).shown) << "pane " << i;
    }
}

// The difference method's result is where cut-out mode starts: the aligned shot as the work
// image, its alpha as the matte, one step to go back from; cancelling returns the document as
// it was, and the next cut-out starts without it.
TEST_F(MainFrameTest, ADifferenceResultIsTheStartingMatteOnce)
{
    ASSERT_TRUE(frame);
    frame->OpenDroppedFile(Picture("diff-subject.bmp", 8, 6).c_str());
    ASSERT_EQ(1, g_AppContext.m_CompositeDoc.GetLayerCount());
    const CLPImage& layer = g_AppContext.m_CompositeDoc.GetCurLayer()->m_Image;
    std::vector<DWORD> before(layer.m_nWidth * layer.m_nHeight);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            before[y * 8 + x] = layer.GetPixel(x, y);

    auto diffPixel = [](int x, int y) { return (DWORD)(x * 30 + y) << 24 | 0x00405060u | (DWORD)x; };
    ASSERT_EQ(0, frame->m_Cutout.m_DiffResult.Create(8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            frame->m_Cutout.m_DiffResult.PutPixel(x, y, CPixel::FromValue(diffPixel(x, y)));
    frame->EnterCutoutMode();
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    EXPECT_EQ(nullptr, frame->m_Cutout.m_DiffResult.m_pData);
    ASSERT_TRUE(matte.m_Matte.m_pData);
    ASSERT_TRUE(matte.m_WorkImage.m_pData);
    ASSERT_EQ(8, matte.m_Matte.m_nWidth);
    ASSERT_EQ(6, matte.m_Matte.m_nHeight);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(diffPixel(x, y) >> 24, matte.m_Matte.m_pData[y * 8 + x]) << x << "," << y;
            EXPECT_EQ(diffPixel(x, y), matte.m_WorkImage.GetPixel(x, y)) << x << "," << y;
        }
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    ASSERT_EQ(2, history->GetStepCount());
    EXPECT_STREQ("差异对比法", history->GetStep(1).szName);
    Shot("mainframe-difference");

    frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
    EXPECT_EQ(&g_AppContext.m_CompositeDoc, Source());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(before[y * 8 + x], layer.GetPixel(x, y)) << x << "," << y;

    frame->EnterCutoutMode();
    EXPECT_EQ(nullptr, g_AppContext.m_MatteDoc.m_Matte.m_pData);
    EXPECT_EQ(1, history->GetStepCount());
    frame->SendMessage(WM_COMMAND, ID_CANCEL_RETURN);
}

// A chooser closed without a method frees a result held from before: it cannot reach a later
// cut-out.
TEST_F(MainFrameTest, ACancelledChooserHoldsNoDifferenceResult)
{
    ASSERT_TRUE(frame);
    ASSERT_EQ(0, frame->m_Cutout.m_DiffResult.Create(4, 4));
    dlgscript::DialogScript script({[](CDialog* dlg) { dlg->EndDialog(IDCANCEL); }});
    int result = -1;
    EXPECT_EQ(IDCANCEL, frame->RunMethodChooser(&result));
    EXPECT_EQ(1u, script.m_nDone);
    EXPECT_EQ(nullptr, frame->m_Cutout.m_DiffResult.m_pData);
}

}  // namespace
