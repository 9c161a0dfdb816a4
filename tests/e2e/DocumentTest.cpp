// Opening, zooming, closing and leaving: the document's life in the frame, through menus, keys,
// the file dialog and a drop.
#include "Editor.h"
#include "Steps.h"
#include "Pictures.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace e2e;

namespace {

const char kCannotOpen[] = "不能打开文件";

// The editor started with quarters.bmp (w x h) on its command line, the picture on its canvas.
// The after-open wizard is switched off in the settings, as a user who unticked it has it.
::testing::AssertionResult StartWithPicture(Editor& ed, int w, int h, std::string* pPath = nullptr)
{
    const std::string pic = ed.Folder() + "quarters.bmp";
    if (!WriteFileBytes(pic, QuartersBmp(w, h)))
        return ::testing::AssertionFailure() << "cannot write " << pic;
    if (pPath)
        *pPath = pic;
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start("\"" + pic + "\""))
        return ::testing::AssertionFailure() << "cannot start the editor";
    if (!ed.MainWindow())
        return ::testing::AssertionFailure() << "no main window";
    std::string why;
    if (!WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000))
        return ::testing::AssertionFailure() << "the picture is not shown: " << why;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartEmpty(Editor& ed)
{
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start(""))
        return ::testing::AssertionFailure() << "cannot start the editor";
    if (!ed.MainWindow())
        return ::testing::AssertionFailure() << "no main window";
    // past the first tick: the splash is gone and the start panes are open
    Editor::Settle(1500);
    return ::testing::AssertionSuccess();
}

// quarters.bmp (w x h) opened by Ctrl+O and the file dialog, the picture on the canvas and its
// name in the title.
::testing::AssertionResult OpenByDialog(Editor& ed, int w, int h)
{
    const std::string pic = ed.Folder() + "quarters.bmp";
    if (!WriteFileBytes(pic, QuartersBmp(w, h)))
        return ::testing::AssertionFailure() << "cannot write " << pic;
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'O');
    if (!ed.AnswerFileDialog(pic))
        return ::testing::AssertionFailure() << "no file dialog from Ctrl+O";
    std::string why;
    if (!WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000))
        return ::testing::AssertionFailure() << "the picture is not shown: " << why;
    // the title follows the picture
    if (!WaitUntil([&] { return ed.Title() == "Fennlight - quarters.bmp"; }, 5000))
        return ::testing::AssertionFailure() << "the title is \"" << ed.Title() << "\"";
    return ::testing::AssertionSuccess();
}

bool Same(const Shot& a, const Shot& b) { return a.width == b.width && a.height == b.height && a.px == b.px; }

RECT ScreenRect(HWND h)
{
    RECT rc = {0, 0, 0, 0};
    if (h)
        ::GetWindowRect(h, &rc);
    return rc;
}

// The frame as it is without a document: the menu of no document, the canvas where it is
// before anything was opened (the tool box gone from beside it), no picture on it. The canvas
// paints nothing without a document, so its pixels are not compared with the start's.
::testing::AssertionResult LooksEmpty(Editor& ed, const RECT& emptyCanvas, const Shot& emptyMenu)
{
    bool ok = WaitUntil(
        [&] {
            RECT rc = ScreenRect(ed.Canvas());
            return ::EqualRect(&rc, &emptyCanvas) && !ShowsAnyQuarter(ed.ShootCanvas()) &&
                   Same(ed.ShootMenuBar(), emptyMenu);
        },
        5000);
    if (ok)
        return ::testing::AssertionSuccess();
    RECT rc = ScreenRect(ed.Canvas());
    return ::testing::AssertionFailure()
           << "not as without a document: canvas " << rc.left << "," << rc.top << "-" << rc.right << "," << rc.bottom
           << " (" << emptyCanvas.left << "," << emptyCanvas.top << "-" << emptyCanvas.right << ","
           << emptyCanvas.bottom << " before), picture " << (ShowsAnyQuarter(ed.ShootCanvas()) ? "shown" : "gone")
           << ", menu " << (Same(ed.ShootMenuBar(), emptyMenu) ? "of no document" : "another");
}

}  // namespace

TEST(E2e, OpensByTheFileMenuAndByCtrlO)
{
    Editor ed("open-dialog");
    ASSERT_TRUE(StartEmpty(ed));
    const Shot emptyMenu = ed.ShootMenuBar();
    const std::string first = ed.Folder() + "quarters.bmp", second = ed.Folder() + "tall.bmp";
    ASSERT_TRUE(WriteFileBytes(first, QuartersBmp(96, 64)));
    ASSERT_TRUE(WriteFileBytes(second, QuartersBmp(40, 120)));

    // File, "打开文件(&O)..."
    ed.Menu("FO");
    ASSERT_TRUE(ed.AnswerFileDialog(first)) << "no file dialog from the File menu";
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    EXPECT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight - quarters.bmp"; }, 5000)) << ed.Title();
    EXPECT_TRUE(WaitUntil([&] { return !Same(ed.ShootMenuBar(), emptyMenu); }, 5000)) << "the menu of no document stays";
    ed.Save(ShootWindow(ed.MainWindow(), false), "menu");

    // Ctrl+O: the document is unchanged, so nothing is asked
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'O');
    ASSERT_TRUE(ed.AnswerFileDialog(second)) << "no file dialog from Ctrl+O";
    EXPECT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight - tall.bmp"; }, 10000)) << ed.Title();
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    // the tall picture is shown taller than wide
    ColourBox red = FindColour(ed.ShootCanvas(), kRed, 6);
    EXPECT_GT(red.Height(), red.Width());
    ed.Save(ShootWindow(ed.MainWindow(), false), "ctrl-o");
}

TEST(E2e, OpensADroppedFile)
{
    Editor ed("open-drop");
    ASSERT_TRUE(StartEmpty(ed));
    const std::string pic = ed.Folder() + "dropped.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(80, 80)));
    // onto the canvas, the middle of the frame's client area
    HWND canvas = ed.Canvas();
    RECT rc;
    if (canvas) {
        ::GetWindowRect(canvas, &rc);
    } else {
        ::GetClientRect(ed.MainWindow(), &rc);
        ::MapWindowPoints(ed.MainWindow(), nullptr, (POINT*)&rc, 2);
    }
    ed.Activate(ed.MainWindow());
    EXPECT_TRUE(ed.DropFile(pic, {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2})) << "the drop was not taken";
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    ed.Save(ShootWindow(ed.MainWindow(), false), "dropped");
}

TEST(E2e, ZoomsInAndOut)
{
    Editor ed("zoom");
    ASSERT_TRUE(StartWithPicture(ed, 96, 64));
    ed.Activate(ed.MainWindow());
    Editor::Settle(500);
    const ColourBox before = FindColour(ed.ShootCanvas(), kRed, 6);
    ed.Save(ed.ShootCanvas(), "fit");

    ed.Chord(VK_CONTROL, VK_OEM_PLUS);
    ColourBox bigger;
    EXPECT_TRUE(WaitUntil(
        [&] {
            bigger = FindColour(ed.ShootCanvas(), kRed, 6);
            return bigger.Width() > before.Width();
        },
        5000))
        << "Ctrl+= left the red quarter " << before.Width() << " wide";
    ed.Save(ed.ShootCanvas(), "in");

    ed.Chord(VK_CONTROL, VK_OEM_MINUS);
    ed.Chord(VK_CONTROL, VK_OEM_MINUS);
    ColourBox smaller;
    EXPECT_TRUE(WaitUntil(
        [&] {
            smaller = FindColour(ed.ShootCanvas(), kRed, 6);
            return smaller.count > 0 && smaller.Width() < bigger.Width();
        },
        5000))
        << "Ctrl+- left the red quarter " << bigger.Width() << " wide";
    ed.Save(ed.ShootCanvas(), "out");
    std::string why;
    EXPECT_TRUE(ShowsQuarters(ed.ShootCanvas(), &why)) << why;
}

TEST(E2e, ClosesAnUnchangedDocumentWithoutAsking)
{
    Editor ed("close-unchanged");
    ASSERT_TRUE(StartEmpty(ed));
    const RECT emptyCanvas = ScreenRect(ed.Canvas());
    const Shot emptyMenu = ed.ShootMenuBar();
    ASSERT_TRUE(OpenByDialog(ed, 96, 64));
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'W');
    EXPECT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight"; }, 5000)) << ed.Title();
    EXPECT_TRUE(LooksEmpty(ed, emptyCanvas, emptyMenu));
    EXPECT_FALSE(ed.WaitForMessageBox(kDiscardQuestion, 1000)) << "asked about an unchanged document";
    ed.Save(ShootWindow(ed.MainWindow(), false), "closed");
}

TEST(E2e, ClosingAChangedDocumentAsksFirst)
{
    Editor ed("close-changed");
    ASSERT_TRUE(StartEmpty(ed));
    const RECT emptyCanvas = ScreenRect(ed.Canvas());
    const Shot emptyMenu = ed.ShootMenuBar();
    ASSERT_TRUE(OpenByDialog(ed, 96, 64));
    // a change: everything selected and deleted, which leaves the picture's place (nearly) black
    ed.Chord(VK_CONTROL, 'A');
    Editor::Settle(300);
    ed.Key(VK_DELETE);
    auto deletedShown = [&] {
        Shot canvas = ed.ShootCanvas();
        return !ShowsAnyQuarter(canvas) && FindColour(canvas, 0x000000, 8).count >= 90 * 60;
    };
    bool deleted = WaitUntil(deletedShown, 5000);
    ed.Save(ed.ShootCanvas(), "deleted");
    ASSERT_TRUE(deleted) << "Ctrl+A and Delete did not clear the picture";

    ed.Chord(VK_CONTROL, 'W');
    HWND box = ed.WaitForMessageBox(kDiscardQuestion);
    ASSERT_TRUE(box) << "Ctrl+W did not ask";
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "question");
    ASSERT_TRUE(ed.ClickButton(box, IDNO));
    Editor::Settle(500);
    EXPECT_EQ(ed.Title(), "Fennlight - quarters.bmp") << "No closed the document";
    EXPECT_TRUE(deletedShown()) << "No changed the document";

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'W');
    box = ed.WaitForMessageBox(kDiscardQuestion);
    ASSERT_TRUE(box) << "the second Ctrl+W did not ask";
    ASSERT_TRUE(ed.ClickButton(box, IDYES));
    EXPECT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight"; }, 5000)) << ed.Title();
    EXPECT_TRUE(LooksEmpty(ed, emptyCanvas, emptyMenu));
    ed.Save(ShootWindow(ed.MainWindow(), false), "closed");
}

TEST(E2e, ClosingAfterAFlipByTheImageMenuAsks)
{
    Editor ed("close-flipped");
    ASSERT_TRUE(StartEmpty(ed));
    const RECT emptyCanvas = ScreenRect(ed.Canvas());
    const Shot emptyMenu = ed.ShootMenuBar();
    ASSERT_TRUE(OpenByDialog(ed, 96, 64));
    // Image, then by the arrow keys: "旋转和翻转" (after "图象尺寸..." and "画布尺寸..."), its
    // submenu, "水平翻转" (after the two turns); the items have no letters of their own.
    ed.Menu("I");
    ASSERT_TRUE(WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000)) << "Alt+I opens no menu";
    for (WORD vk : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN}) {
        Editor::Settle(150);
        ed.Key(vk);
    }
    Editor::Settle(150);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "menu");
    ed.Key(VK_RETURN);
    // left and right swapped: green and yellow now on the left
    auto flipped = [&] {
        Shot canvas = ed.ShootCanvas();
        ColourBox red = FindColour(canvas, kRed, 6), green = FindColour(canvas, kGreen, 6);
        return red.count > 0 && green.count > 0 && green.box.right <= red.box.left + 2;
    };
    EXPECT_TRUE(WaitUntil(flipped, 5000)) << "the picture was not flipped";
    ed.Save(ed.ShootCanvas(), "flipped");

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'W');
    HWND box = ed.WaitForMessageBox(kDiscardQuestion);
    ASSERT_TRUE(box) << "Ctrl+W after a flip did not ask";
    ASSERT_TRUE(ed.ClickButton(box, IDYES));
    EXPECT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight"; }, 5000)) << ed.Title();
    EXPECT_TRUE(LooksEmpty(ed, emptyCanvas, emptyMenu));
}

TEST(E2e, ExitKeepsTheRecentColours)
{
    Editor ed("exit");
    // colours from an earlier run; the others have none yet
    ed.WriteSetting("Int", "ForeColor", "1122867");  // 0x112233
    ed.WriteSetting("Int", "HisColor2", "12632256");  // 0xC0C0C0
    ASSERT_TRUE(StartEmpty(ed));
    ed.Menu("FX");
    DWORD code = 1;
    ASSERT_TRUE(ed.WaitForExit(10000, &code)) << "File, 退出 did not end the program";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ed.ReadIntSetting("Int", "ForeColor", -1), 0x112233);
    for (int i = 0; i < 6; ++i) {
        char key[16];
        snprintf(key, sizeof key, "HisColor%d", i);
        EXPECT_TRUE(ed.HasSetting("Int", key)) << key << " not written";
        EXPECT_EQ(ed.ReadIntSetting("Int", key, -1), i == 2 ? 0xC0C0C0 : 0) << key;
    }
}

TEST(E2e, TheFrameIsAtLeast640By500)
{
    Editor ed("min-size");
    ASSERT_TRUE(StartEmpty(ed));
    HWND frame = ed.MainWindow();
    // The window menu's Restore ("还原"), then the bottom-right corner dragged far inward.
    ed.Activate(frame);
    ed.Chord(VK_MENU, VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000)) << "no window menu";
    ed.Key('R');
    ASSERT_TRUE(WaitUntil([&] { return !::IsZoomed(frame); }, 3000)) << "the frame stays maximised";
    Editor::Settle(500);
    RECT rc;
    ::GetWindowRect(frame, &rc);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "restored");
    ed.Drag({rc.right - 3, rc.bottom - 3}, {rc.left + 100, rc.top + 100});
    // the frame stops at its minimum, however far the corner went
    WaitUntil(
        [&] {
            ::GetWindowRect(frame, &rc);
            return rc.right - rc.left <= 640 && rc.bottom - rc.top <= 500;
        },
        3000);
    Editor::Settle(300);
    ::GetWindowRect(frame, &rc);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "dragged");
    EXPECT_EQ(rc.right - rc.left, 640);
    EXPECT_EQ(rc.bottom - rc.top, 500);
}

TEST(E2e, APictureThatCannotBeReadChangesNothing)
{
    Editor ed("open-broken");
    ASSERT_TRUE(StartEmpty(ed));
    const std::string bad = ed.Folder() + "broken.png";
    ASSERT_TRUE(WriteFileBytes(bad, BrokenPicture()));
    const Shot menuBefore = ed.ShootMenuBar();
    ed.Menu("FO");
    ASSERT_TRUE(ed.AnswerFileDialog(bad));
    HWND box = ed.WaitForMessageBox(kCannotOpen);
    ASSERT_TRUE(box) << "no \"" << kCannotOpen << "\"";
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "message");
    ASSERT_TRUE(ed.ClickButton(box, IDOK));
    Editor::Settle(500);
    EXPECT_EQ(ed.Title(), "Fennlight");
    EXPECT_TRUE(Same(ed.ShootMenuBar(), menuBefore)) << "the menu changed";
    ed.Save(ShootWindow(ed.MainWindow(), false), "after");
}

namespace {

unsigned LittleEndian32(const std::vector<unsigned char>& b, size_t at)
{
    return (unsigned)b[at + 3] << 24 | (unsigned)b[at + 2] << 16 | (unsigned)b[at + 1] << 8 | b[at];
}

}  // namespace

// File, "新建图片(&N)...": the new-image dialog answered by typing a size; the canvas shows a
// white picture of that size and the document's menus come.
TEST(E2e, ANewPictureByTheFileMenu)
{
    Editor ed("new-picture");
    ASSERT_TRUE(StartEmpty(ed));
    ed.Activate(ed.MainWindow());
    ed.Menu("FN");
    HWND dlg = WaitForDialog(ed, "新建图片");
    ASSERT_TRUE(dlg) << "File, N brings no new-image dialog";
    TypeInto(ed, dlg, IDC_SIZE_WIDTH, "120");
    TypeInto(ed, dlg, IDC_SIZE_HEIGHT, "80");
    ed.Save(ShootWindow(dlg, false), "dialog");
    ed.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); }, 5000));
    ColourBox white;
    EXPECT_TRUE(WaitUntil(
        [&] {
            white = FindColour(ed.ShootCanvas(), 0xFFFFFF, 2);
            return white.Width() == 120 && white.Height() == 80 && white.count == 120 * 80;
        },
        10000))
        << "white " << white.Width() << " x " << white.Height() << ", " << white.count << " pixels";
    EXPECT_EQ(ed.Title(), "Fennlight");
    ed.Menu("E");
    EXPECT_TRUE(WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000)) << "no Edit menu";
    ed.Key(VK_ESCAPE);
    ed.Key(VK_ESCAPE);
    ed.Save(ShootWindow(ed.MainWindow(), false), "made");
}

// Ctrl+S: the save dialog's Bitmap button and the file dialog answered by typing write the
// flattened picture as a BMP file of the picture's size.
TEST(E2e, SavingTheFlattenedPictureThroughTheSaveDialog)
{
    Editor ed("save-bmp");
    ASSERT_TRUE(StartWithPicture(ed, 96, 64));
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'S');
    HWND dlg = WaitForDialog(ed, "存储和导出");
    ASSERT_TRUE(dlg) << "Ctrl+S brings no save dialog";
    Editor::Settle(300);
    ed.Save(ShootWindow(dlg, false), "dialog");
    ASSERT_TRUE(ed.ClickControl(dlg, IDC_SAVE_BMP));
    const std::string out = ed.Folder() + "saved.bmp";
    ASSERT_TRUE(ed.AnswerFileDialog(out)) << "the Bitmap button brings no file dialog";
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(WaitUntil(
        [&] {
            bytes.clear();
            FILE* f = fopen(out.c_str(), "rb");
            if (!f)
                return false;
            unsigned char buf[26];
            const size_t n = fread(buf, 1, sizeof buf, f);
            fclose(f);
            bytes.assign(buf, buf + n);
            return n == sizeof buf;
        },
        10000))
        << "no " << out;
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    EXPECT_EQ(96u, LittleEndian32(bytes, 18));
    EXPECT_EQ(64u, LittleEndian32(bytes, 22));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); }, 5000))
        << "the save dialog stays after saving";
}
