// The main frame's side of the Photoshop plug-ins: the hand-over on the command line (its
// picture, plug-in mode, the method, the tool bar, the exchange file), the ways out of a plug-in
// run, the installer started, and the check of the installed plug-ins' versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "frame/MainFrame.h"
#include "imaging/ByteOrder.h"
#include "res/resource.h"
#include "tests/classlib/DialogAnswerer.h"
#include "tests/common/TestUtil.h"

using namespace frametest;

namespace {

std::string Text(const char* key)
{
    return (LPCSTR)g_AppContext.GetText(key);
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

// How the frame ended the process, in the order asked.
std::vector<int> g_Exits;
void RecordExit(int code)
{
    g_Exits.push_back(code);
}

struct ShellCall {
    std::string verb, file, params;
    int show;
};
std::vector<ShellCall> g_ShellCalls;
HINSTANCE WINAPI RecordShell(HWND, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR, INT show)
{
    g_ShellCalls.push_back({verb ? verb : "", file ? file : "", params ? params : "", show});
    return (HINSTANCE)42;
}

std::string TempFolder()
{
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    return temp;
}

// An exchange file as a plug-in writes it: w x h pixels of R, G, B (and A), R the column and
// G the row.
std::vector<unsigned char> ExchangeBytes(int w, int h, int bpp)
{
    std::vector<unsigned char> bytes(8);
    PutLe32(bytes.data(), (uint32_t)w);
    PutLe32(bytes.data() + 4, (uint32_t)h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bytes.push_back((unsigned char)(x * 10));
            bytes.push_back((unsigned char)(y * 10));
            bytes.push_back(0x80);
            if (bpp == 4)
                bytes.push_back(0xFF);
        }
    return bytes;
}

class PluginBridgeTest : public ::testing::Test {
protected:
    CMainFrame* frame = nullptr;
    CMainFrame::PFN_EXIT m_pfnOldExit = nullptr;
    CMainFrame::PFN_SHELL_EXECUTE m_pfnOldShell = nullptr;

    void SetUp() override
    {
        EnsureContext();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        g_Exits.clear();
        g_ShellCalls.clear();
        m_pfnOldExit = CMainFrame::s_pfnExit;
        CMainFrame::s_pfnExit = RecordExit;
        m_pfnOldShell = CMainFrame::s_pfnShellExecute;
        CMainFrame::s_pfnShellExecute = RecordShell;
        frame = new CMainFrame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            frame = nullptr;
            FAIL() << "the main frame was not made";
        }
        frame->KillTimer(CMainFrame::TIMER_START);
        frame->SetWindowPos(nullptr, 0, 0, 900, 640, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
    }

    void TearDown() override
    {
        if (frame) {
            // out of the plug-in run and of cut-out mode, with nothing to ask about
            frame->m_Cutout.m_bPluginMode = 0;
            if (frame->IsCutoutMode())
                frame->OnCancelReturn();
            g_AppContext.m_pLayerHistory->Reset();
            frame->DestroyWindow();
        }
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
        }
        doc.OnLayersChanged();
        g_AppContext.m_pLayerHistory->Reset();
        g_AppContext.m_pCutoutHistory->Reset();
        SetFrameCommands(nullptr);
        CMainFrame::s_pfnExit = m_pfnOldExit;
        CMainFrame::s_pfnShellExecute = m_pfnOldShell;
    }

    BOOL ToolBarShown() { return frame->m_wndToolBar.IsWindowVisible(); }
};

// The digit picks the cut-out method; any other digit reads the picture and stays in edit mode.
// The picture is the history's first step, the tool bar goes, and the plug-ins' own exchange
// file is deleted once read (a file named by hand is left).
TEST_F(PluginBridgeTest, AHandOverOpensThePictureInCutoutModeWithItsMethod)
{
    ASSERT_TRUE(frame);
    const std::string own = TempFolder() + "fennlight.tmp";
    const std::string byHand = testutil::ScratchPath("hand named.tmp");
    struct Row {
        const char* switchText;
        std::string path;
        int bpp;
        bool cutout;
        int method;
        bool deleted;
    } rows[] = {
        {"-i0 ", own, 4, true, 1, true},
        {"  -I1 ", "\"" + byHand + "\"", 3, true, 2, false},
        {"-i5", own, 3, false, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.switchText);
        const std::string file = r.path[0] == '"' ? r.path.substr(1, r.path.size() - 2) : r.path;
        ASSERT_TRUE(testutil::WriteFileBytes(file, ExchangeBytes(6, 4, r.bpp)));
        TearDown();
        SetUp();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(ToolBarShown());
        {
            BoxAnswerer boxes(IDOK);
            frame->ProcessCommandLine((r.switchText + r.path).c_str());
            EXPECT_EQ(0, boxes.m_nDialogs);
        }
        EXPECT_TRUE(g_Exits.empty());
        EXPECT_TRUE(frame->m_Cutout.m_bPluginMode);
        EXPECT_STREQ(file.c_str(), frame->m_Cutout.m_szPluginFile);
        EXPECT_EQ(r.bpp, frame->m_Cutout.m_nPluginBpp);
        CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
        ASSERT_EQ(1, doc.GetLayerCount());
        EXPECT_EQ(6, doc.m_nWidth);
        EXPECT_EQ(4, doc.m_nHeight);
        EXPECT_EQ(CPixel::FromBGRA(0x80, 30, 50, 255).Value(), doc.GetLayer(0)->m_Image.GetPixel(5, 3));
        EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStepCount());
        EXPECT_EQ(r.cutout, frame->IsCutoutMode() != FALSE);
        if (r.cutout) {
            EXPECT_EQ(r.method, frame->m_wndWorkspace.m_ToolBox.GetMethod());
        }
        EXPECT_FALSE(ToolBarShown());
        EXPECT_EQ(r.deleted, !testutil::FileExists(file));
        remove(file.c_str());
    }
}

// A file that cannot be read ends the run with -1 after "can't open": the plug-in then finds no
// result. A damaged file is left where it was.
TEST_F(PluginBridgeTest, AHandOverThatCannotBeReadEndsTheRunWithMinusOne)
{
    ASSERT_TRUE(frame);
    const std::string own = TempFolder() + "fennlight.tmp";
    std::vector<unsigned char> damaged = ExchangeBytes(6, 4, 3);
    damaged.resize(damaged.size() - 1);
    const std::string missing = testutil::ScratchPath("no such exchange.tmp");
    remove(missing.c_str());
    struct Row {
        std::string line;
        bool write;
    } rows[] = {
        {"-i0 " + own, true},
        {"-i1 \"" + missing + "\"", false},
        {"-i0 \"" + std::string(600, 'p') + "\"", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line.substr(0, 80));
        if (r.write) {
            ASSERT_TRUE(testutil::WriteFileBytes(own, damaged));
        }
        g_Exits.clear();
        BoxAnswerer boxes(IDOK);
        frame->ProcessCommandLine(r.line.c_str());
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ(Text("can't open"), boxes.texts[0]);
        EXPECT_EQ(std::vector<int>{-1}, g_Exits);
        EXPECT_EQ(0, g_AppContext.m_CompositeDoc.GetLayerCount());
        EXPECT_FALSE(frame->IsCutoutMode());
        if (r.write) {
            std::vector<unsigned char> left;
            ASSERT_TRUE(testutil::ReadFileBytes(own, &left));
            EXPECT_EQ(damaged, left);
        }
    }
    remove(own.c_str());
}

// Every way out of cut-out mode ends a plug-in run with 0: the cut-out menu's cancel at once,
// its confirm (the tool box's own way out) without asking while there is no cut-out matte.
TEST_F(PluginBridgeTest, LeavingCutoutModeEndsThePluginRun)
{
    ASSERT_TRUE(frame);
    const std::string own = TempFolder() + "fennlight.tmp";
    for (UINT command : {(UINT)ID_CANCEL_RETURN, (UINT)ID_CONFIRM_RETURN}) {
        SCOPED_TRACE(command);
        TearDown();
        SetUp();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(testutil::WriteFileBytes(own, ExchangeBytes(6, 4, 4)));
        frame->ProcessCommandLine(("-i0 " + own).c_str());
        ASSERT_TRUE(frame->IsCutoutMode());
        BoxAnswerer boxes(IDOK);
        frame->SendMessage(WM_COMMAND, command);
        EXPECT_EQ(0, boxes.m_nDialogs);
        EXPECT_EQ(std::vector<int>{0}, g_Exits);
        EXPECT_FALSE(testutil::FileExists(own)) << "no result without a cut-out";
        EXPECT_FALSE(testutil::FileExists(own + ".24bit.psd"));
    }
}

TEST_F(PluginBridgeTest, TheInstallerStartsFromTheProgramsFolderWithoutWaiting)
{
    ASSERT_TRUE(frame);
    frame->SendMessage(WM_COMMAND, ID_INSTALL_PLUGINS);
    ASSERT_EQ(1u, g_ShellCalls.size());
    EXPECT_EQ("open", g_ShellCalls[0].verb);
    EXPECT_EQ(std::string(g_AppContext.m_szWorkDir) + "FennSetup.exe", g_ShellCalls[0].file);
    EXPECT_EQ("FromTW", g_ShellCalls[0].params);
    EXPECT_EQ(SW_SHOW, g_ShellCalls[0].show);
}

// The plug-ins in the folder the installer recorded: one older than 1.6 offers the installer
// after "oldplugindetect", or ends a plug-in run after "oldplugin"; current ones, a file without
// version information, and no record at all change nothing.
TEST_F(PluginBridgeTest, AnOldInstalledPluginOffersTheInstallerOrEndsAPluginRun)
{
    ASSERT_TRUE(frame);
    const std::string ini = std::string(g_AppContext.m_szWorkDir) + "RodiZavur.ini";
    const std::string folder = testutil::ScratchPath("ps plug-ins");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string record = "[Install]\r\nPath=" + folder + "\r\n";
    const char* kOld = FL_TEST_PLUGIN_OLD;
    const char* kCurrent = FL_TEST_PLUGIN_CURRENT;
    const char* kNoVersion = "";
    struct Row {
        const char* what;
        bool recorded;
        const char *blue, *inout;
        bool plugin;
        const char* text;
        std::vector<int> exits;
        size_t installers;
    } rows[] = {
        {"no record", false, kOld, kOld, false, nullptr, {}, 0},
        {"both current", true, kCurrent, kCurrent, false, nullptr, {}, 0},
        {"no version information", true, kNoVersion, kCurrent, false, nullptr, {}, 0},
        {"old inside/outside plug-in", true, kCurrent, kOld, false, "oldplugindetect", {}, 1},
        {"both old: one message", true, kOld, kOld, false, "oldplugindetect", {}, 1},
        {"old in a plug-in run", true, kOld, kCurrent, true, "oldplugin", {0}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const auto& plugin : {std::make_pair("Fenn_blue.8bf", r.blue), std::make_pair("Fenn_inout.8bf", r.inout)}) {
            const std::string target = folder + "\\" + plugin.first;
            if (*plugin.second) {
                ASSERT_TRUE(::CopyFileA(plugin.second, target.c_str(), FALSE)) << plugin.second;
            } else {
                ASSERT_TRUE(testutil::WriteFileBytes(target, std::vector<unsigned char>(100, 'x')));
            }
        }
        if (r.recorded) {
            ASSERT_TRUE(testutil::WriteFileBytes(ini, std::vector<unsigned char>(record.begin(), record.end())));
        } else {
            remove(ini.c_str());
        }
        frame->m_Cutout.m_bPluginMode = r.plugin;
        g_Exits.clear();
        g_ShellCalls.clear();
        BoxAnswerer boxes(IDOK);
        frame->CheckOldPlugins();
        if (r.text) {
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(Text(r.text), boxes.texts[0]);
        } else {
            EXPECT_EQ(0u, boxes.texts.size());
        }
        EXPECT_EQ(r.exits, g_Exits);
        ASSERT_EQ(r.installers, g_ShellCalls.size());
        if (r.installers) {
            EXPECT_EQ("FromTW", g_ShellCalls[0].params);
        }
    }
    frame->m_Cutout.m_bPluginMode = 0;
    remove(ini.c_str());
}

}  // namespace
