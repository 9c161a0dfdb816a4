// Retouching in the editor: a selection over a blemish inpainted from its surroundings (and
// taken back), an inpaint cancelled halfway, a selection expanded and feathered, a selection
// stroked in red, and the picture printed to a printer whose port is a file. The selection
// comes with the project the user opens, so that each scenario starts from a known selection;
// what the user keeps is read from the files the editor writes.
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "engine/GaussBlur.h"
#include "engine/MaskExpand.h"
#include "res/resource.h"
#include "tests/common/FilePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace e2e;

namespace {

// A smooth picture: blue along x, green along y.
CPixel Smooth(int x, int y, int w, int h)
{
    return CPixel::FromBGRA((BYTE)(40 + 160 * x / w), (BYTE)(60 + 140 * y / h), 120, 255);
}

// A project of a w x h smooth picture with a dark blemish of side `blemish` around (cx, cy) and a
// selection of side `side` around the same point.
::testing::AssertionResult WriteBlemishProject(const std::string& path, int w, int h, int cx, int cy, int blemish,
                                               int side)
{
    CLayerDoc doc;
    if (!doc.CreateFilled(w, h, 0xFF000000))
        return ::testing::AssertionFailure() << "no document";
    CLPImage& img = doc.GetLayer(0)->m_Image;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool spot = abs(x - cx) < blemish / 2 && abs(y - cy) < blemish / 2;
            img.PutPixel(x, y, spot ? CPixel::FromBGRA(20, 20, 20, 255) : Smooth(x, y, w, h));
        }
    if (doc.m_SelMask.Create(w, h) != 0)
        return ::testing::AssertionFailure() << "no selection";
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            *doc.m_SelMask.GetPixelPtr(x, y) = abs(x - cx) < side / 2 && abs(y - cy) < side / 2 ? 255 : 0;
    if (!SaveProject(&doc, nullptr, path.c_str(), FALSE))
        return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
}

// The editor started empty, the project opened through Ctrl+O and shown.
::testing::AssertionResult OpenProject(Editor& ed, const std::string& path)
{
    ::testing::AssertionResult opened = OpenThroughCtrlO(ed, path);
    if (!opened)
        return opened;
    if (!WaitUntil([&] { return ed.Title().find("Fennlight") != std::string::npos && !ed.ShootCanvas().Empty(); },
                   10000))
        return ::testing::AssertionFailure() << "the project is not shown";
    ed.Activate(ed.MainWindow());
    return ::testing::AssertionSuccess();
}

// The floating selection bar, shown while there is a selection.
HWND SelectionBar(Editor& ed)
{
    return WaitForDialogWith(ed, IDC_SELBAR_INPAINT, 10000);
}

// An item of the Selection menu, reached by the arrow keys from its first item.
void SelectionMenu(Editor& ed, int downs)
{
    // A frame that has just been given back the activation by a dialog may take the first Alt
    // as its own: the menu is asked for again then.
    for (int i = 0; i < 3; i++) {
        ed.Activate(ed.MainWindow());
        ed.Menu("S");
        if (WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000))
            break;
        ed.Key(VK_ESCAPE);
    }
    for (int i = 0; i < downs; i++) {
        Editor::Settle(150);
        ed.Key(VK_DOWN);
    }
    Editor::Settle(150);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "menu");
    ed.Key(VK_RETURN);
}

// The worker's progress dialog ("处理中..."), waited for.
HWND ProgressDialog(Editor& ed, DWORD ms)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (::IsWindowVisible(h) && DialogTexts(h).find("处理中") != std::string::npos)
                    found = h;
            return found != nullptr;
        },
        ms);
    return found;
}

// Mean difference per channel between two colours.
double Diff(DWORD a, DWORD b)
{
    return (abs((int)(a >> 16 & 255) - (int)(b >> 16 & 255)) + abs((int)(a >> 8 & 255) - (int)(b >> 8 & 255)) +
            abs((int)(a & 255) - (int)(b & 255))) /
           3.0;
}

// The colour button of dlg, and the system's colour dialog answered with red, green and blue
// typed into its fields (controls 706, 707, 708).
::testing::AssertionResult ChooseColour(Editor& ed, HWND dlg, const char* red, const char* green, const char* blue)
{
    ed.ClickControl(dlg, IDC_FILL_COLOR);
    HWND colour = nullptr;
    if (!WaitUntil(
            [&] {
                for (HWND h : ed.TopWindows("#32770"))
                    if (h != dlg && ::IsWindowVisible(h) && ::GetDlgItem(h, 706))
                        colour = h;
                return colour != nullptr;
            },
            10000))
        return ::testing::AssertionFailure() << "no colour dialog";
    TypeInto(ed, colour, 706, red);
    TypeInto(ed, colour, 707, green);
    TypeInto(ed, colour, 708, blue);
    ed.ClickControl(colour, IDOK);
    if (!WaitUntil([&] { return Gone(colour); }, 5000))
        return ::testing::AssertionFailure() << "the colour dialog stays";
    return ::testing::AssertionSuccess();
}

}  // namespace

// A 24-pixel selection over a 12-pixel blemish, inpainted through the selection bar's button:
// the blemish is gone, and the ring just inside the hole's border continues the picture outside
// it; Ctrl+Z brings the blemish back.
TEST(Retouch, InpaintFillsASelectedBlemishFromItsSurroundings)
{
    Editor ed("retouch-inpaint");
    const int w = 320, h = 240, cx = 160, cy = 120;
    const std::string project = ed.Folder() + "blemish.flpd";
    ASSERT_TRUE(WriteBlemishProject(project, w, h, cx, cy, 12, 24));
    ASSERT_TRUE(OpenProject(ed, project));
    const HWND bar = SelectionBar(ed);
    ASSERT_TRUE(bar) << "the selection bar shows";
    ed.ClickControl(bar, IDC_SELBAR_INPAINT);
    const HWND dlg = WaitForDialog(ed, "智能修补");
    ASSERT_TRUE(dlg);
    ed.Save(ShootWindow(dlg, false), "dialog");
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 60000)) << "the inpaint ends";
    ed.Save(ed.ShootCanvas(), "inpainted");

    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "inpainted", &img));
    // the blemish is gone: every pixel where it was is near the smooth picture
    double worst = 0, ring = 0, around = 0;
    int ringCount = 0, aroundCount = 0;
    for (int y = cy - 12; y < cy + 12; y++)
        for (int x = cx - 12; x < cx + 12; x++) {
            const double d = Diff(Rgb(img, x, y), Smooth(x, y, w, h).Value() & 0xFFFFFF);
            if (abs(x - cx) < 6 && abs(y - cy) < 6)
                worst = std::max(worst, d);
            // the hole's border ring (its outermost two pixels) against the smooth picture
            if (abs(x - cx) >= 10 || abs(y - cy) >= 10) {
                ring += d;
                ringCount++;
            }
        }
    // the untouched surroundings, for scale: exactly the picture
    for (int x = cx - 16; x < cx + 16; x++) {
        around += Diff(Rgb(img, x, cy - 14), Smooth(x, cy - 14, w, h).Value() & 0xFFFFFF);
        aroundCount++;
    }
    EXPECT_LT(worst, 40) << "nothing of the dark blemish is left";
    EXPECT_LT(ring / ringCount, 8) << "the hole's border continues the surroundings";
    EXPECT_LT(around / aroundCount, 1) << "outside the selection nothing changed";

    // taken back: the blemish is there again
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    CLPImage undone;
    ASSERT_TRUE(WrittenBmp(ed, "undone", &undone));
    EXPECT_EQ(0x141414u, Rgb(undone, cx, cy));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// An inpaint of a large hole in a large picture, cancelled with Esc in its progress dialog: the
// dialog goes, and the picture is as it was.
TEST(Retouch, ACancelledInpaintLeavesThePictureAsItWas)
{
    Editor ed("retouch-cancel");
    const int w = 2400, h = 1800;
    const std::string project = ed.Folder() + "large.flpd";
    ASSERT_TRUE(WriteBlemishProject(project, w, h, 1200, 900, 40, 900));
    ASSERT_TRUE(OpenProject(ed, project));
    CLPImage before;
    ASSERT_TRUE(WrittenBmp(ed, "before", &before));
    SelectionMenu(ed, 8);
    const HWND dlg = WaitForDialog(ed, "智能修补");
    ASSERT_TRUE(dlg);
    ed.ClickControl(dlg, IDOK);
    const HWND progress = ProgressDialog(ed, 20000);
    ASSERT_TRUE(progress) << "the progress dialog shows";
    ed.Save(ShootWindow(progress, false), "progress");
    ed.Activate(progress);
    ed.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return Gone(progress) && Gone(dlg); }, 60000)) << "the cancel ends the dialogs";
    for (HWND h : ed.TopWindows("#32770"))
        if (::IsWindowVisible(h) && !::GetDlgItem(h, IDC_SELBAR_INPAINT))
            ADD_FAILURE() << "still shown: " << DialogTexts(h);
    EXPECT_TRUE(::IsWindowEnabled(ed.MainWindow())) << "the frame answers";
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "cancelled");
    CLPImage after;
    ASSERT_TRUE(WrittenBmp(ed, "after", &after));
    ASSERT_EQ(before.m_nWidth, after.m_nWidth);
    EXPECT_EQ(0, memcmp(before.m_pData, after.m_pData, (size_t)before.m_nWidth * before.m_nHeight * 4));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The selection expanded by 10 and feathered by 5 through the Selection menu: the saved
// selection is the engine's expansion by 10 blurred with sigma 2.5.
TEST(Retouch, ExpandAndFeatherTheSelection)
{
    Editor ed("retouch-expand-feather");
    const int w = 200, h = 150;
    const std::string project = ed.Folder() + "select.flpd";
    ASSERT_TRUE(WriteBlemishProject(project, w, h, 100, 75, 0, 40));
    ASSERT_TRUE(OpenProject(ed, project));

    SelectionMenu(ed, 4);
    HWND dlg = WaitForDialog(ed, "扩展选区");
    ASSERT_TRUE(dlg);
    TypeInto(ed, dlg, IDC_EXPAND_RADIUS, "10");
    ed.Save(ShootWindow(dlg, false), "expand");
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 20000));

    SelectionMenu(ed, 3);
    dlg = WaitForDialog(ed, "羽化选择区域");
    if (!dlg)
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-feather-dialog");
    ASSERT_TRUE(dlg);
    TypeInto(ed, dlg, IDC_FEATHER_RADIUS, "5");
    ed.Save(ShootWindow(dlg, false), "feather");
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 20000));

    CLPChannel sel;
    ASSERT_TRUE(SavedSelection(ed, "feathered", &sel));
    ASSERT_TRUE(sel.m_pData) << "no selection after the feather";
    CLPChannel source, grown, want;
    ASSERT_EQ(0, source.Create(w, h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            *source.GetPixelPtr(x, y) = abs(x - 100) < 20 && abs(y - 75) < 20 ? 255 : 0;
    CMaskExpand expand;
    expand.SetChannels(&source, &grown);
    int radius = 10;
    ASSERT_EQ(0, expand.ProcessChannel(&radius));
    CGaussBlur blur;
    blur.SetChannels(&grown, &want);
    double sigma = 2.5;
    ASSERT_EQ(0, blur.ProcessChannel(&sigma));
    ASSERT_EQ(want.m_nSize, sel.m_nSize);
    EXPECT_EQ(0, memcmp(want.m_pData, sel.m_pData, want.m_nSize));
    EXPECT_EQ(255, *sel.GetPixelPtr(100, 75));
    EXPECT_GT(*sel.GetPixelPtr(100 - 29, 75), 0) << "grown by 10 and softened";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// A stroke of width 3 in red through the selection bar: a red band just outside the selection,
// the inside untouched.
TEST(Retouch, StrokeTheSelectionInRed)
{
    Editor ed("retouch-stroke");
    const int w = 200, h = 150;
    const std::string project = ed.Folder() + "stroke.flpd";
    ASSERT_TRUE(WriteBlemishProject(project, w, h, 100, 75, 0, 40));
    ASSERT_TRUE(OpenProject(ed, project));
    const HWND bar = SelectionBar(ed);
    ASSERT_TRUE(bar);
    ed.ClickControl(bar, IDC_SELBAR_STROKE);
    const HWND dlg = WaitForDialog(ed, "选区描边");
    ASSERT_TRUE(dlg);
    TypeInto(ed, dlg, IDC_STROKE_WIDTH, "3");
    ASSERT_TRUE(ChooseColour(ed, dlg, "255", "0", "0"));
    ed.Save(ShootWindow(dlg, false), "dialog");
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 20000));

    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "stroked", &img));
    // the selection spans 81 .. 119; the band 78 .. 80 and 120 .. 122
    EXPECT_EQ(0xFF0000u, Rgb(img, 79, 75));
    EXPECT_EQ(0xFF0000u, Rgb(img, 121, 75));
    EXPECT_EQ(0xFF0000u, Rgb(img, 100, 53));
    EXPECT_EQ(Smooth(77, 75, w, h).Value() & 0xFFFFFF, Rgb(img, 77, 75)) << "beyond the band";
    EXPECT_EQ(Smooth(82, 75, w, h).Value() & 0xFFFFFF, Rgb(img, 82, 75)) << "inside";
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    CLPImage undone;
    ASSERT_TRUE(WrittenBmp(ed, "undone", &undone));
    EXPECT_EQ(Smooth(79, 75, w, h).Value() & 0xFFFFFF, Rgb(undone, 79, 75)) << "taken back";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Ctrl+P: the printer set-up (the test's file printer is the default one), the print dialog,
// and the picture printed into the printer's file at the page's width.
TEST(Retouch, PrintThePictureToAFilePrinter)
{
    Editor ed("retouch-print");
    const std::string out = ed.Folder() + "printed.ps";
    ASSERT_TRUE(testutil::InstallFilePrinter(out.c_str()));
    const std::string project = ed.Folder() + "print.flpd";
    ASSERT_TRUE(WriteBlemishProject(project, 400, 100, 200, 50, 0, 0));
    ASSERT_TRUE(OpenProject(ed, project));
    ed.Chord(VK_CONTROL, 'P');
    // the system's print set-up, confirmed as it stands
    HWND setup = nullptr;
    const bool shown = WaitUntil([&] {
        for (HWND h : ed.TopWindows("#32770"))
            if (::IsWindowVisible(h) && ::GetDlgItem(h, IDOK) && !::GetDlgItem(h, IDC_SELBAR_INPAINT))
                setup = h;
        return setup != nullptr;
    }, 15000);
    if (!shown)
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-setup");
    ASSERT_TRUE(shown) << "the print set-up dialog";
    ed.Save(ShootWindow(setup, false), "setup");
    ed.ClickControl(setup, IDOK);
    const HWND dlg = WaitForDialog(ed, "打印图片", 15000);
    ASSERT_TRUE(dlg);
    ed.Save(ShootWindow(dlg, false), "dialog");
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 30000));
    std::string ps;
    ASSERT_TRUE(WaitUntil([&] {
        std::ifstream in(out);
        ps.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return ps.find("%%EOF") != std::string::npos;
    }, 15000)) << "the printer's file is written";
    // 7.75 inches at 600 dots per inch, sent at 300
    EXPECT_NE(std::string::npos, ps.find("4650 ")) << "printed at the page's width";
    EXPECT_NE(std::string::npos, ps.find("/Width 2325")) << "a 300-dpi bitmap";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The selection filled in blue through the selection bar: blue inside, the picture outside;
// Ctrl+Z gives the picture back.
TEST(Retouch, FillTheSelectionWithAColour)
{
    Editor ed("retouch-fill");
    const int w = 200, h = 150;
    const std::string project = ed.Folder() + "fill.flpd";
    ASSERT_TRUE(WriteBlemishProject(project, w, h, 100, 75, 0, 40));
    ASSERT_TRUE(OpenProject(ed, project));
    const HWND bar = SelectionBar(ed);
    ASSERT_TRUE(bar);
    ed.ClickControl(bar, IDC_SELBAR_FILL);
    const HWND dlg = WaitForDialog(ed, "填充选择区域");
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(ChooseColour(ed, dlg, "0", "0", "255"));
    ed.Save(ShootWindow(dlg, false), "dialog");
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 20000));

    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "filled", &img));
    EXPECT_EQ(0x0000FFu, Rgb(img, 100, 75));
    EXPECT_EQ(0x0000FFu, Rgb(img, 81, 56));
    EXPECT_EQ(Smooth(80, 75, w, h).Value() & 0xFFFFFF, Rgb(img, 80, 75)) << "outside";
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    CLPImage undone;
    ASSERT_TRUE(WrittenBmp(ed, "undone", &undone));
    EXPECT_EQ(Smooth(100, 75, w, h).Value() & 0xFFFFFF, Rgb(undone, 100, 75)) << "taken back";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
