// The brushes with the real mouse: a stroke of the paint brush on a picture, exported and taken
// back by one undo; the selection eraser taking part of a cut-out's matte away and the
// restore-foreground brush putting it back, each judged by the alpha of the exported PNG. The
// brush circle at the cursor is saved as a screenshot.
#include "Pictures.h"
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2e;

namespace {

// The tool icons' own colours, which nothing else in the tool box shows: the paint brush's tip
// (also the restore-foreground brush's) and the erasers' sleeve.
const DWORD kPaintIconRed = 0xC83C32;
const DWORD kEraserIconPink = 0xDE5AA0;
const DWORD kPictureGrey = 0x646464;
const DWORD kPaintRed = 0xFF0000;

// A click on the tool whose icon shows the colour, found on the tool box as it is drawn.
::testing::AssertionResult ChooseTool(Editor& ed, DWORD iconColour, const char* state)
{
    HWND box = ToolBox(ed);
    if (!box)
        return ::testing::AssertionFailure() << "no tool box";
    ColourBox where;
    WaitUntil(
        [&] {
            where = FindColour(ShootWindow(box, true), iconColour, 6);
            return where.count > 0;
        },
        5000);
    if (where.count == 0) {
        ed.Save(ShootWindow(box, true), state);
        return ::testing::AssertionFailure() << "no tool with the colour " << std::hex << iconColour;
    }
    ed.ClickAt(box, POINT{(where.box.left + where.box.right) / 2, (where.box.top + where.box.bottom) / 2});
    Editor::Settle(300);
    MoveToEmptyToolBoxSpot(ed);
    return ::testing::AssertionSuccess();
}

// The screen point of an image point of the picture shown at 100 % in box (canvas client).
POINT ScreenOf(Editor& ed, const RECT& box, int x, int y)
{
    POINT p = {box.left + x, box.top + y};
    ::ClientToScreen(ed.Canvas(), &p);
    return p;
}

}  // namespace

// A drag of the paint brush across a grey picture: the exported layer is red along the stroke
// and grey away from it; one undo takes the whole stroke back.
TEST(Brush, APaintStrokeOnALayerIsExportedAndTakenBackByOneUndo)
{
    Editor ed("brush-paint");
    const int w = 160, h = 120;
    CLPImage grey;
    ASSERT_EQ(0, grey.Create(w, h));
    for (int i = 0; i < w * h; ++i)
        grey.m_pData[i] = CPixel::FromValue(0xFF000000u | kPictureGrey);
    const std::string pic = ed.Folder() + "grey.bmp";
    ASSERT_EQ(0, grey.SaveToFile(pic.c_str()));
    // The current colour, in pixel order (blue in the low byte): red.
    ed.WriteSetting("Int", "ForeColor", "16711680");
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, w, h, &box));
    ASSERT_TRUE(ChooseTool(ed, kPaintIconRed, "paint-tool"));
    // The brush panel in the property bar, its button showing the brush.
    ed.Save(ShootWindow(ed.MainWindow(), false), "paint-panel");

    // The brush circle follows the pointer over the picture.
    const POINT over = ScreenOf(ed, box, 80, 30);
    ed.MoveMouse(over.x, over.y);
    Editor::Settle(400);
    const Shot cursor = ed.ShootCanvas();
    ed.Save(cursor, "brush-cursor");
    int ring = 0;
    for (int dx = -12; dx <= 12; ++dx)
        if (cursor.At(box.left + 80 + dx, box.top + 30) != kPictureGrey)
            ++ring;
    EXPECT_GE(ring, 2) << "the circle crosses the row through the pointer";

    ed.Drag(ScreenOf(ed, box, 20, 60), ScreenOf(ed, box, 140, 60), 12);
    Editor::Settle(500);
    ed.Save(ed.ShootCanvas(), "painted");

    const std::string out = ed.Folder() + "painted.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kLayerExport));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(out, &png));
    ASSERT_EQ((UINT)w, png.m_nWidth);
    for (int x = 20; x <= 140; x += 10)
        EXPECT_EQ(kPaintRed, Rgb(png, x, 60)) << "on the stroke at x " << x;
    EXPECT_EQ(kPictureGrey, Rgb(png, 80, 40)) << "above the stroke";
    EXPECT_EQ(kPictureGrey, Rgb(png, 5, 60)) << "before its start";
    EXPECT_EQ(kPictureGrey, Rgb(png, 155, 60)) << "after its end";

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(500);
    const std::string undone = ed.Folder() + "undone.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, undone, kLayerExport));
    CLPImage back;
    ASSERT_TRUE(LoadPicture(undone, &back));
    for (int x = 20; x <= 140; x += 10)
        EXPECT_EQ(kPictureGrey, Rgb(back, x, 60)) << "undone at x " << x;
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// In cut-out mode the selection eraser takes a band of the subject out of the matte, and the
// restore-foreground brush puts it back: the exported PNG's alpha shows both.
TEST(Brush, TheSelectionEraserAndTheRestoreBrushTakeTheMatteAwayAndBack)
{
    Editor ed("brush-matte");
    RECT box;
    std::vector<int> matte;
    ASSERT_TRUE(KeyOnce(ed, &box, &matte));
    const int y = kSmallH * 9 / 10, x0 = kSmallW * 2 / 5, x1 = kSmallW * 3 / 5;
    const size_t mid = (size_t)y * kSmallW + kSmallW / 2;
    ASSERT_GT(matte[mid], 240) << "the subject where the strokes go";

    ASSERT_TRUE(ChooseTool(ed, kEraserIconPink, "eraser-tool"));
    ed.Drag(ScreenOf(ed, box, x0, y), ScreenOf(ed, box, x1, y), 10);
    Editor::Settle(500);
    ed.Save(ed.ShootCanvas(), "erased");
    const std::string erased = ed.Folder() + "erased.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, erased, kToolBarSave));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(erased, &png));
    std::vector<int> alpha = Alphas(png);
    for (int x = x0; x <= x1; x += 8)
        EXPECT_EQ(0, alpha[(size_t)y * kSmallW + x]) << "erased at x " << x;
    EXPECT_GT(alpha[(size_t)(y - 16) * kSmallW + kSmallW / 2], 240) << "above the band";

    ASSERT_TRUE(ChooseTool(ed, kPaintIconRed, "restore-tool"));
    ed.Drag(ScreenOf(ed, box, x0, y), ScreenOf(ed, box, x1, y), 10);
    Editor::Settle(500);
    ed.Save(ed.ShootCanvas(), "restored");
    const std::string restored = ed.Folder() + "restored.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, restored, kToolBarSave));
    ASSERT_TRUE(LoadPicture(restored, &png));
    alpha = Alphas(png);
    for (int x = x0; x <= x1; x += 8)
        EXPECT_EQ(255, alpha[(size_t)y * kSmallW + x]) << "restored at x " << x;
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
