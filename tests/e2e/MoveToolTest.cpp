// The move tool with the real mouse and keys: a layer dragged and nudged with the arrow keys,
// and a selection of the background lifted and dragged away, its hole in the current colour.
// What the user keeps is read from the files the editor writes (the flattened picture, and the
// lifted layer exported as PNG), and what undo and redo give back.
#include "Pictures.h"
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/ProjectFile.h"
#include "res/resource.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const int kW = 160, kH = 120;

// A smooth picture: blue along x, green along y (0x00RRGGBB as the files are read back).
DWORD SmoothRgb(int x, int y)
{
    return SmoothPixel(kW, kH, x, y).Value() & 0xFFFFFF;
}

// The editor started empty, the project opened through Ctrl+O and shown at 100 % in *pBox.
::testing::AssertionResult OpenProject(Editor& ed, const std::string& path, RECT* pBox)
{
    ::testing::AssertionResult opened = OpenThroughCtrlO(ed, path);
    if (!opened)
        return opened;
    return ShowsAtFullSize(ed, kW, kH, pBox);
}

// Whether the picture is the smooth one with the red square of side 20 at (x, y).
::testing::AssertionResult SquareAt(const CLPImage& img, int sx, int sy)
{
    return PixelsAre(
        img,
        [&](int x, int y, DWORD* want) {
            *want = x >= sx && x < sx + 20 && y >= sy && y < sy + 20 ? kRed : SmoothRgb(x, y);
            return true;
        },
        0);
}

void Chord(Editor& ed, WORD key)
{
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, key);
    Editor::Settle(500);
}

}  // namespace

// A red square on a layer of its own, dragged by (25, 15) and nudged three pixels right with the
// arrow keys: the picture written has the square there and nowhere else. The moves are recorded
// on the canvas timer's three-second beat, so they are one step, or two when the beat fell
// between the drag and the keys: undo takes them back to the square's first place exactly, and
// as many redos bring it back.
TEST(MoveTool, ALayerIsDraggedAndNudgedAndUndoAndRedoGiveItBack)
{
    Editor ed("move-layer");
    const std::string project = ed.Folder() + "square.flpd";
    const RECT square = {30, 30, 50, 50};
    ASSERT_TRUE(WriteSmoothProject(project, kW, kH, &square));
    RECT box;
    ASSERT_TRUE(OpenProject(ed, project, &box));
    ASSERT_TRUE(TakeTool(ed, "移动工具"));

    ed.Drag(ScreenPoint(ed, box, POINT{40, 40}), ScreenPoint(ed, box, POINT{65, 55}));
    const POINT over = ScreenPoint(ed, box, POINT{kW - 10, kH - 10});
    ed.MoveMouse(over.x, over.y);
    for (int i = 0; i < 3; i++)
        ed.Key(VK_RIGHT);
    Editor::Settle(300);
    ed.Save(ShootWindow(ed.MainWindow(), false), "moved");
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "moved", &img));
    EXPECT_TRUE(SquareAt(img, 58, 45));

    int undos = 0;
    for (; undos < 2; undos++) {
        Chord(ed, 'Z');
        ASSERT_TRUE(WrittenBmp(ed, "undone", &img));
        if (SquareAt(img, 30, 30))
            break;
        ASSERT_TRUE(SquareAt(img, 55, 45)) << "one undo takes back the keys' moves or all of them";
    }
    ASSERT_LT(undos, 2) << "the square is back where it was";
    for (int i = 0; i <= undos; i++)
        Chord(ed, 'Y');
    ASSERT_TRUE(WrittenBmp(ed, "redone", &img));
    EXPECT_TRUE(SquareAt(img, 58, 45));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// A selection of the background dragged by (30, 10): the selected pixels go onto a layer of
// their own (exported as PNG, the selection's pixels, opaque), the hole they leave takes the
// current colour, and undo gives the picture back exactly.
TEST(MoveTool, ASelectionOfTheBackgroundIsLiftedAndItsHoleTakesTheCurrentColour)
{
    Editor ed("move-float");
    ed.WriteSetting("Int", "ForeColor", "65280");  // green
    const std::string project = ed.Folder() + "select.flpd";
    const RECT sel = {40, 30, 80, 70};
    ASSERT_TRUE(WriteSmoothProject(project, kW, kH, nullptr));
    RECT box;
    ASSERT_TRUE(OpenProject(ed, project, &box));
    // the rectangle tool's drag leaves its first column out
    ASSERT_TRUE(TakeTool(ed, "矩形选择工具"));
    ed.Drag(ScreenPoint(ed, box, POINT{sel.left - 1, sel.top}), ScreenPoint(ed, box, POINT{sel.right, sel.bottom}));
    ASSERT_TRUE(TakeTool(ed, "移动工具"));
    ed.Drag(ScreenPoint(ed, box, POINT{60, 50}), ScreenPoint(ed, box, POINT{90, 60}));
    Editor::Settle(300);
    ed.Save(ShootWindow(ed.MainWindow(), false), "lifted");

    const auto lifted = [&](int x, int y, DWORD* want) {
        if (x >= sel.left + 30 && x < sel.right + 30 && y >= sel.top + 10 && y < sel.bottom + 10)
            *want = SmoothRgb(x - 30, y - 10);
        else if (x >= sel.left && x < sel.right && y >= sel.top && y < sel.bottom)
            *want = 0x00FF00;
        else
            *want = SmoothRgb(x, y);
        return true;
    };
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "lifted", &img));
    EXPECT_TRUE(PixelsAre(img, lifted, 0));

    const std::string layer = ed.Folder() + "layer.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, layer, kLayerExport));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(layer, &png));
    ASSERT_EQ(40u, png.m_nWidth);
    ASSERT_EQ(40u, png.m_nHeight);
    EXPECT_TRUE(PixelsAre(
        png,
        [&](int x, int y, DWORD* want) {
            *want = SmoothRgb(sel.left + x, sel.top + y);
            return true;
        },
        0));
    EXPECT_EQ(255, png.GetPixel2(0, 0).alpha);

    // The lift and the move are two steps (the move one more when the timer's beat split it).
    bool back = false;
    for (int i = 0; i < 3 && !back; i++) {
        Chord(ed, 'Z');
        ASSERT_TRUE(WrittenBmp(ed, "undone", &img));
        back = PixelsAre(img, [](int x, int y, DWORD* want) { *want = SmoothRgb(x, y); return true; }, 0);
    }
    EXPECT_TRUE(back) << "undo gives the picture back";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
