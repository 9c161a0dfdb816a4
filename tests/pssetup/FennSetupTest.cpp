// The installer: the packed FennSetup.exe installing the plug-ins it carries through its dialog
// and removing them again, its command lines, the copy from a damaged or empty installer, and
// the search for the host's plug-in folder on a tree of folders.
#include "pssetup/SetupCore.h"

#include "lpimg/LPImageCodec.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

const char kCaption[] = "安装为Photoshop插件";

std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WaitFor(const std::function<bool()>& cond, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (!cond()) {
        if (::GetTickCount() - start > ms)
            return false;
        ::Sleep(20);
    }
    return true;
}

// A fresh folder under the temporary folder.
std::string Scratch(const char* name)
{
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    const std::string dir = std::string(tmp) + name;
    std::string cmd = "cmd /c rmdir /s /q \"" + dir + "\" 2>nul";
    ::system(cmd.c_str());
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void MakeTree(const std::string& root, const std::vector<std::string>& files)
{
    for (const std::string& f : files) {
        std::string path = root;
        size_t at = 0, slash;
        while ((slash = f.find('\\', at)) != std::string::npos) {
            path = root + "\\" + f.substr(0, slash);
            ::CreateDirectoryA(path.c_str(), nullptr);
            at = slash + 1;
        }
        Put(root + "\\" + f, "x");
    }
}

struct Process {
    PROCESS_INFORMATION pi = {};
    bool started = false;
    Process(const std::string& exe, const std::string& args)
    {
        std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        started = ::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    }
    ~Process()
    {
        if (!started)
            return;
        if (::WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0)
            ::TerminateProcess(pi.hProcess, 1);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    bool Ended(DWORD ms) { return ::WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0; }
};

struct DialogSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND h, LPARAM l)
{
    DialogSearch* c = (DialogSearch*)l;
    DWORD p = 0;
    ::GetWindowThreadProcessId(h, &p);
    char cls[32] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    if (p == c->pid && strcmp(cls, "#32770") == 0 && ::IsWindowVisible(h))
        c->found.push_back(h);
    return TRUE;
}

// The top windows of the dialog class that process pid shows.
std::vector<HWND> Dialogs(DWORD pid)
{
    DialogSearch ctx{pid, {}};
    ::EnumWindows(CollectDialog, (LPARAM)&ctx);
    return ctx.found;
}

// The text of the message box that process pid shows over its dialog, after pressing its OK.
std::string AnswerMessageBox(DWORD pid, HWND dialog)
{
    std::string text;
    WaitFor([&] {
        for (HWND h : Dialogs(pid)) {
            if (h == dialog)
                continue;
            HWND label = ::GetDlgItem(h, 0xFFFF);
            if (!label)
                continue;
            char buf[512] = {};
            ::GetWindowTextA(label, buf, sizeof buf);
            text = buf;
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
            return true;
        }
        return false;
    }, 30000);
    return text;
}

// The window as the screen shows it, saved as gallery\<name>.png beside this test program for a
// person to look at, once it shows some text (dark pixels).
void SaveGallery(HWND hWnd, const char* name)
{
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateDIBSection(mem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    const DWORD* px = (const DWORD*)bits;
    WaitFor([&] {
        ::BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
        ::GdiFlush();
        int dark = 0;
        for (int i = 0; i < w * h; ++i)
            dark += (px[i] & 0xFF) < 64 && ((px[i] >> 8) & 0xFF) < 64;
        return dark > 200;
    }, 5000);
    CLPImage img;
    if (img.Create((UINT)w, (UINT)h) == 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.PutPixel(x, y, CPixel::FromValue(px[(size_t)y * w + x] | 0xFF000000u));
        char exe[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string dir(exe);
        dir = dir.substr(0, dir.find_last_of('\\') + 1) + "gallery";
        ::CreateDirectoryA(dir.c_str(), nullptr);
        CLPImageCodec().SaveFileWithAlpha((dir + "\\" + name + ".png").c_str(), &img);
    }
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
}

TEST(FennSetup, InstallsCarriedPluginsAndRemovesExactlyThem)
{
    const std::string dir = Scratch("fennsetup-test");
    const std::string exe = dir + "\\FennSetup.exe";
    ASSERT_TRUE(::CopyFileA(FL_SETUP_EXE, exe.c_str(), FALSE));
    const std::string target = dir + "\\Plug-ins";
    ::CreateDirectoryA(target.c_str(), nullptr);
    Put(target + "\\Other.8bf", "someone else's");

    // Twice into the same folder: the second overwrites both files.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Process setup(exe, "FromTW");
        ASSERT_TRUE(setup.started);
        HWND dlg = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dlg = ::FindWindowA("#32770", kCaption)) != nullptr && ::IsWindowVisible(dlg); }, 30000));
        ::SendMessageA(::GetDlgItem(dlg, 1000), WM_SETTEXT, 0, (LPARAM)target.c_str());
        if (round == 0)
            SaveGallery(dlg, "fennsetup-dialog");
        ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        EXPECT_EQ("安装成功！", AnswerMessageBox(setup.pi.dwProcessId, dlg));
        ASSERT_TRUE(setup.Ended(30000));

        for (const auto& built : {std::make_pair(FL_PLUGIN_BLUE, "Fenn_blue.8bf"), std::make_pair(FL_PLUGIN_INOUT, "Fenn_inout.8bf")}) {
            const std::string want = Slurp(built.first), got = Slurp(target + "\\" + built.second);
            EXPECT_TRUE(!want.empty() && want == got) << built.second << ": " << got.size() << " bytes installed, "
                                                      << want.size() << " built";
        }
        char recorded[MAX_PATH] = {};
        ::GetPrivateProfileStringA("Install", "Path", "", recorded, sizeof recorded, (dir + "\\RodiZavur.ini").c_str());
        EXPECT_EQ(target, recorded);
        Put(target + "\\Fenn_blue.8bf", "old");
    }

    Process un(exe, "un");
    ASSERT_TRUE(un.Ended(30000));
    EXPECT_FALSE(Exists(target + "\\Fenn_blue.8bf"));
    EXPECT_FALSE(Exists(target + "\\Fenn_inout.8bf"));
    EXPECT_EQ("someone else's", Slurp(target + "\\Other.8bf"));
}

// Only "FromTW" and "un", in exactly those letters, do anything: the rest ends at once, without
// a window and without touching the recorded folder.
TEST(FennSetup, OtherCommandLinesEndAtOnce)
{
    const std::string dir = Scratch("fennsetup-args");
    const std::string exe = dir + "\\FennSetup.exe";
    ASSERT_TRUE(::CopyFileA(FL_SETUP_EXE, exe.c_str(), FALSE));
    const std::string target = dir + "\\Plug-ins";
    MakeTree(dir, {"Plug-ins\\Fenn_blue.8bf", "Plug-ins\\Fenn_inout.8bf"});
    ::WritePrivateProfileStringA("Install", "Path", target.c_str(), (dir + "\\RodiZavur.ini").c_str());
    for (const char* args : {"", "fromtw", "x", "UN"}) {
        SCOPED_TRACE(args);
        Process setup(exe, args);
        ASSERT_TRUE(setup.started);
        EXPECT_TRUE(setup.Ended(30000));
    }
    EXPECT_TRUE(Exists(target + "\\Fenn_blue.8bf"));
    EXPECT_TRUE(Exists(target + "\\Fenn_inout.8bf"));
}

// The copy out of an installer file: what the table promises must be there in full, or
// nothing is written.
TEST(SetupCore, InstallFromCarriedBytes)
{
    const std::string dir = Scratch("fennsetup-core");
    const std::string image = "MZ" + std::string(98, 'p');
    const std::string blue = "blue plug-in bytes", inout = "in-out plug-in";
    const std::string exe = dir + "\\setup.exe";
    Put(exe, image + blue + inout);
    const std::string target = dir + "\\out";
    ::CreateDirectoryA(target.c_str(), nullptr);
    const setup::EmbeddedPlugins good = {{}, (uint32_t)image.size(), (uint32_t)blue.size(), (uint32_t)inout.size()};

    const struct {
        const char* what;
        setup::EmbeddedPlugins table;
        std::string folder;
        setup::InstallResult result;
    } cases[] = {
        {"nothing embedded", {{}, 0, 0, 0}, target, setup::kNothingEmbedded},
        {"second plug-in cut short", {{}, good.offset, good.blueLength, good.inoutLength + 1}, target, setup::kDamaged},
        {"offset beyond the file", {{}, 0xFFFFFF00u, good.blueLength, good.inoutLength}, target, setup::kDamaged},
        {"absurd length", {{}, good.offset, 0xFFFFFFF0u, 0xFFFFFFF0u}, target, setup::kDamaged},
        {"folder missing", good, dir + "\\missing", setup::kCannotWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, setup::InstallPlugins(exe.c_str(), c.table, c.folder.c_str()));
        EXPECT_FALSE(Exists(target + "\\Fenn_blue.8bf"));
        EXPECT_FALSE(Exists(target + "\\Fenn_inout.8bf"));
    }
    EXPECT_EQ(setup::kDamaged, setup::InstallPlugins((dir + "\\none.exe").c_str(), good, target.c_str()));

    ASSERT_EQ(setup::kInstalled, setup::InstallPlugins(exe.c_str(), good, target.c_str()));
    EXPECT_EQ(blue, Slurp(target + "\\Fenn_blue.8bf"));
    EXPECT_EQ(inout, Slurp(target + "\\Fenn_inout.8bf"));
}

class FakeUi : public setup::ISearchUi {
public:
    std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };
    std::vector<std::string> asked;
    std::string chosen;
    bool AskInstallHere(const std::string& folder) override
    {
        asked.push_back(folder);
        return answer(folder);
    }
    void SetPluginFolder(const std::string& folder) override { chosen = folder; }
};

TEST(SetupCore, SearchFindsTheHostsPluginFolder)
{
    const std::string root = Scratch("fennsetup-search");
    MakeTree(root, {"Adobe\\Photoshop 7\\Photoshop.exe", "Adobe\\Photoshop 7\\Help\\index.htm",
                    "Adobe\\Photoshop 7\\Plug-ins\\Filters\\Blur.8BF", "Adobe\\Photoshop 7\\Blur.8bf"});
    FakeUi ui;
    EXPECT_TRUE(setup::FindPhotoshop(root, 0, ui));
    EXPECT_EQ((std::vector<std::string>{root + "\\Adobe\\Photoshop 7"}), ui.asked);
    EXPECT_EQ(root + "\\Adobe\\Photoshop 7\\Plug-ins", ui.chosen);
}

// Asked once per host found until the user says Yes; the plug-in folder is the one of the host
// the user said Yes to.
TEST(SetupCore, SearchAsksEachHostUntilYes)
{
    const std::string root = Scratch("fennsetup-search2");
    MakeTree(root, {"A\\Photoshop.exe", "A\\Plug-ins\\x.8bf", "B\\PHOTOSHOP.EXE", "B\\Plug-ins\\y.8bf"});
    FakeUi ui;
    ui.answer = [&](const std::string&) { return ui.asked.size() == 2; };
    EXPECT_TRUE(setup::FindPhotoshop(root, 0, ui));
    ASSERT_EQ(2u, ui.asked.size());
    EXPECT_EQ(ui.asked[1] + "\\Plug-ins", ui.chosen);
}

// What the search does not find: a host below the second folder level, a host without any
// plug-in below it (the user said Yes, nothing can be filled in, so "not found"), a plug-in
// too deep to be the host's own.
TEST(SetupCore, SearchFindsNothing)
{
    const struct {
        const char* what;
        std::vector<std::string> files;
        size_t asked;
    } cases[] = {
        {"too deep", {"a\\b\\c\\Photoshop.exe", "a\\b\\c\\Plug-ins\\x.8bf"}, 0},
        {"no plug-in below the host", {"Adobe\\Photoshop\\Photoshop.exe", "Adobe\\Photoshop\\Required\\x.dll"}, 1},
        {"plug-in in the host's own folder only", {"Adobe\\Photoshop\\Photoshop.exe", "Adobe\\Photoshop\\x.8bf"}, 1},
        {"plug-in a dozen levels down",
         {"P\\Photoshop.exe", "P\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11\\12\\x.8bf"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = Scratch("fennsetup-nothing");
        MakeTree(root, c.files);
        FakeUi ui;
        EXPECT_FALSE(setup::FindPhotoshop(root, 0, ui));
        EXPECT_EQ(c.asked, ui.asked.size());
        EXPECT_EQ("", ui.chosen);
    }
}

}  // namespace
