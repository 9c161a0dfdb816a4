// Starting the editor: without a file (splash, empty frame, registry) and with a picture on the
// command line.
#include "Editor.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace e2e;

namespace {

// The program's splash: a visible topmost dialog window of its process.
HWND FindSplash(Editor& ed)
{
    for (HWND h : ed.TopWindows("#32770"))
        if (::GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST)
            return h;
    return nullptr;
}

std::string RegisteredPath()
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\MORVANE\\Fennlight\\ApplicationPath", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return "";
    char buf[512] = "";
    DWORD size = sizeof buf - 1, type = 0;
    LONG rc = ::RegQueryValueExA(key, nullptr, nullptr, &type, (BYTE*)buf, &size);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : std::string();
}

// Watches the start: whether a splash was seen, and the main frame once it is there.
struct StartWatch {
    HWND splash = nullptr;
    HWND frame = nullptr;
};

StartWatch WatchStart(Editor& ed, const char* scenarioShot)
{
    StartWatch w;
    WaitUntil(
        [&] {
            if (!w.splash && (w.splash = FindSplash(ed)) != nullptr) {
                Editor::Settle(150);
                ed.Save(ShootWindow(::GetDesktopWindow(), false), scenarioShot);
            }
            for (HWND h : ed.TopWindows(nullptr)) {
                char title[64] = "";
                ::GetWindowTextA(h, title, sizeof title);
                if (!strncmp(title, "Fennlight", 9) && h != w.splash)
                    w.frame = h;
            }
            // past the frame's first tick, a splash would have come and gone
            return w.frame && w.splash;
        },
        15000);
    return w;
}

}  // namespace

TEST(E2e, StartsWithoutAFile)
{
    Editor ed("start-empty");
    ASSERT_TRUE(ed.Start(""));
    StartWatch w = WatchStart(ed, "splash");
    ASSERT_TRUE(w.frame) << "no main window";
    EXPECT_TRUE(w.splash) << "no topmost splash while the program started";
    if (w.splash) {
        RECT rc;
        ::GetWindowRect(w.splash, &rc);
        const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
        EXPECT_LE(abs((rc.left + rc.right) / 2 - cx / 2), 2) << "splash not centred";
        EXPECT_LE(abs((rc.top + rc.bottom) / 2 - cy / 2), 2) << "splash not centred";
        // topmost: with the maximised frame there too, the splash is the window at its middle.
        // The window order is checked, not the screen: Wine draws a topmost window that was
        // shown before a maximised window below that window, against its own order.
        if (WaitUntil([&] { return ed.MainWindow(0) && ::IsZoomed(ed.MainWindow(0)); }, 3000) &&
            ::IsWindowVisible(w.splash)) {
            POINT middle = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            HWND top = ::GetAncestor(::WindowFromPoint(middle), GA_ROOT);
            if (::IsWindowVisible(w.splash)) {  // not hidden by the first tick meanwhile
                EXPECT_EQ(top, w.splash) << "the frame covers the splash";
            }
        }
        // the frame's first tick hides it
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(w.splash); }, 5000)) << "the splash stays";
    }
    HWND frame = ed.MainWindow();
    ASSERT_EQ(frame, w.frame);
    EXPECT_EQ(ed.Title(), "Fennlight");
    EXPECT_TRUE(::IsZoomed(frame)) << "the frame is not maximised";
    EXPECT_EQ(_stricmp(RegisteredPath().c_str(), ed.ExePath().c_str()), 0)
        << "ApplicationPath is \"" << RegisteredPath() << "\"";
    Editor::Settle(500);
    ed.Save(ShootWindow(frame, false), "frame");

    // The menu of no document: its File menu has "打开文件(&O)..." (the open dialog comes) but
    // the document's menus are not there (no Edit menu whose Alt+E would open a popup).
    ed.Menu("F");
    ASSERT_TRUE(WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000)) << "Alt+F opens no menu";
    Editor::Settle(300);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "file-menu");
    ed.Key(VK_ESCAPE);
    ed.Key(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return ed.TopWindows("#32768").empty(); }, 3000));
    ed.Menu("E");
    Editor::Settle(500);
    EXPECT_TRUE(ed.TopWindows("#32768").empty()) << "an Edit menu without a document";
    ed.Key(VK_ESCAPE);
    ed.Key(VK_ESCAPE);
    EXPECT_FALSE(ShowsAnyQuarter(ed.ShootCanvas()));
}

TEST(E2e, StartsWithAPictureOnTheCommandLine)
{
    Editor ed("start-picture");
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(96, 64)));
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    ASSERT_TRUE(ed.Start("\"" + pic + "\""));
    HWND splash = nullptr;
    // Until the picture is on the canvas, the splash must never show.
    std::string why;
    bool shown = WaitUntil(
        [&] {
            if (!splash)
                splash = FindSplash(ed);
            return ed.MainWindow(0) && ShowsQuarters(ed.ShootCanvas(), &why);
        },
        15000);
    EXPECT_FALSE(splash) << "the splash showed with a file on the command line";
    ASSERT_TRUE(ed.MainWindow(0)) << "no main window";
    ed.Save(ShootWindow(ed.MainWindow(), false), "opened");
    EXPECT_TRUE(shown) << why;
    // a picture from the command line leaves the title alone
    EXPECT_EQ(ed.Title(), "Fennlight");
}

// Help, "关于Fennlight(&A)...": the splash window comes back as the About box; a click on it
// puts it away again.
TEST(E2e, AboutShowsTheSplashAndAClickPutsItAway)
{
    Editor ed("about");
    ASSERT_TRUE(ed.Start(""));
    HWND frame = ed.MainWindow();
    ASSERT_TRUE(frame);
    // past the first tick, which hides the start's splash
    ASSERT_TRUE(WaitUntil([&] { return FindSplash(ed) == nullptr; }, 5000)) << "the start's splash stays";
    ed.Activate(frame);
    ed.Menu("HA");
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = FindSplash(ed)) != nullptr; }, 5000)) << "no About box";
    Editor::Settle(300);
    ed.Save(ShootWindow(about, false), "about");
    ed.ClickAt(about, POINT{40, 40});
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(about); }, 5000)) << "a click leaves the About box";
}
