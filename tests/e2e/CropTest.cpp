// The crop tool with the real mouse and keys: a 4:3 frame drawn over a picture, nudged by an
// arrow key and cut by a double-click, while the frame holds Ctrl+S back; and a photographed
// page straightened by dragging the four corners of a free-shape frame onto its corners and
// applying. Each result is exported as PNG and read back; undo gives the picture back and redo
// the crop again.
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace e2e;

namespace {

const char kCropTool[] = "裁剪工具";
// The last of the ratios, "自定义".
const int CPropCropLast = 6;

// The screen point of an image point of the picture shown at 100 % in box (canvas client).
POINT ScreenOf(Editor& ed, const RECT& box, int x, int y)
{
    POINT p = {box.left + x, box.top + y};
    ::ClientToScreen(ed.Canvas(), &p);
    return p;
}

void Button(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    ::SendInput(1, &in, sizeof in);
    ::Sleep(40);
}

// The crop panel in the property bar: the window holding the ratio combo, the free-shape check
// and the apply button.
struct PanelSearch {
    HWND found;
};
BOOL CALLBACK FindCropPanel(HWND h, LPARAM lParam)
{
    if (::GetDlgCtrlID(h) == IDC_CROP_RATIO && ::IsWindowVisible(h)) {
        HWND parent = ::GetParent(h);
        if (::GetDlgItem(parent, IDC_CROP_FREE_SHAPE) && ::GetDlgItem(parent, IDC_CROP_APPLY)) {
            ((PanelSearch*)lParam)->found = parent;
            return FALSE;
        }
    }
    return TRUE;
}
HWND CropPanel(Editor& ed)
{
    PanelSearch s{nullptr};
    WaitUntil(
        [&] {
            ::EnumChildWindows(ed.MainWindow(), FindCropPanel, (LPARAM)&s);
            return s.found != nullptr;
        },
        5000);
    return s.found;
}

::testing::AssertionResult Export(Editor& ed, const char* name, CLPImage* img)
{
    const std::string path = ed.Folder() + name;
    ed.Activate(ed.MainWindow());
    ::testing::AssertionResult saved = SaveThrough(ed, IDC_SAVE_PNG, path, kLayerExport);
    if (!saved)
        return saved;
    return LoadPicture(path, img);
}

DWORD Colour(int r, int g, int b)
{
    return (DWORD)((r << 16) | (g << 8) | b);
}

// The first picture: every pixel tells where it was, red its column, green its row.
DWORD Gradient(int x, int y)
{
    return Colour(x, y, 100);
}

// The photographed page: a light sheet, its four quarters in four pale colours, lying askew on
// a dark table. Its corners, clockwise from the top left.
const int kPageW = 320, kPageH = 240;
const POINT kPage[4] = {{60, 40}, {270, 60}, {250, 210}, {40, 190}};
const DWORD kTable = 0x282828;
DWORD Quarter(double u, double v)
{
    if (v < 0.5)
        return u < 0.5 ? Colour(240, 200, 200) : Colour(200, 240, 200);
    return u < 0.5 ? Colour(200, 200, 240) : Colour(240, 240, 190);
}

bool WritePicture(const std::string& path, int w, int h, DWORD (*pixel)(int, int))
{
    CLPImage img;
    if (img.Create(w, h) != 0)
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.PutPixel(x, y, CPixel::FromValue(0xFF000000u | pixel(x, y)));
    return img.SaveToFile(path.c_str()) == 0;
}

bool WritePage(const std::string& path)
{
    CLPImage img;
    if (img.Create(kPageW, kPageH) != 0)
        return false;
    for (int i = 0; i < kPageW * kPageH; ++i)
        img.m_pData[i] = CPixel::FromValue(0xFF000000u | kTable);
    // Laid by the sheet's own coordinates, so that its quarters are the sheet's.
    const int n = 1200;
    for (int j = 0; j <= n; ++j) {
        const double v = (double)j / n;
        for (int i = 0; i <= n; ++i) {
            const double u = (double)i / n;
            const double x = (1 - u) * (1 - v) * kPage[0].x + u * (1 - v) * kPage[1].x + u * v * kPage[2].x +
                             (1 - u) * v * kPage[3].x;
            const double y = (1 - u) * (1 - v) * kPage[0].y + u * (1 - v) * kPage[1].y + u * v * kPage[2].y +
                             (1 - u) * v * kPage[3].y;
            img.PutPixel((int)x, (int)y, CPixel::FromValue(0xFF000000u | Quarter(u, v)));
        }
    }
    return img.SaveToFile(path.c_str()) == 0;
}

}  // namespace

// A 4:3 frame drawn with the mouse shows its size while it is drawn and dims the picture
// around it; the right arrow moves it one pixel; Ctrl+S waits while it is pending; a
// double-click cuts the picture to it. Undo gives the picture back, redo the crop.
TEST(Crop, AFourToThreeFrameIsNudgedAndCutByADoubleClick)
{
    Editor ed("crop-ratio");
    const int w = 240, h = 180;
    const std::string pic = ed.Folder() + "gradient.bmp";
    ASSERT_TRUE(WritePicture(pic, w, h, Gradient));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, w, h, &box));
    ASSERT_TRUE(TakeTool(ed, kCropTool));
    HWND panel = CropPanel(ed);
    ASSERT_NE(nullptr, panel);
    ed.Save(ShootWindow(ed.MainWindow(), false), "panel");

    // 4:3 from the ratio list, by the mouse and the keyboard.
    HWND combo = ::GetDlgItem(panel, IDC_CROP_RATIO);
    ASSERT_TRUE(ed.ClickControl(panel, IDC_CROP_RATIO));
    Editor::Settle(300);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageA(combo, CB_GETCURSEL, 0, 0) == 2; }, 3000));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(panel, IDC_CROP_FREE_SHAPE)));

    // Drawn 90 pixels down from (20, 20): 120 wide, on the side of the pointer.
    const int fw = (int)(90 * (4.0 / 3.0)), fh = 90;
    const POINT from = ScreenOf(ed, box, 20, 20), to = ScreenOf(ed, box, 180, 20 + fh);
    ed.MoveMouse(from.x, from.y);
    Button(MOUSEEVENTF_LEFTDOWN);
    for (int i = 1; i <= 10; ++i) {
        ed.MoveMouse(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10);
        ::Sleep(30);
    }
    const std::string expectedSize = std::to_string(fw) + " x " + std::to_string(fh) + ",";
    EXPECT_TRUE(WaitUntil([&] { return StatusText(ed).rfind(expectedSize, 0) == 0; }, 3000))
        << "the status bar shows " << StatusText(ed);
    Button(MOUSEEVENTF_LEFTUP);

    // Outside the frame the picture is dimmed, inside it is as it was (within what the screen
    // shows of the picture's colours).
    Shot shot;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = ed.ShootCanvas();
            return Near(shot.At(box.left + 8, box.top + 60), Colour(4, 30, 50), 3);
        },
        5000))
        << "dimmed outside";
    ed.Save(shot, "frame");
    EXPECT_TRUE(Near(shot.At(box.left + 70, box.top + 60), Gradient(70, 60), 3))
        << "inside: " << std::hex << shot.At(box.left + 70, box.top + 60);
    EXPECT_TRUE(Near(shot.At(box.left + 200, box.top + 150), Colour(100, 75, 50), 3)) << "outside";

    // The frame one pixel to the right.
    ed.Key(VK_RIGHT);
    Editor::Settle(300);

    // While the frame is pending, Ctrl+S brings no save dialog.
    ed.Chord(VK_CONTROL, 'S');
    EXPECT_EQ(nullptr, WaitForDialogWith(ed, IDC_SAVE_PNG, 1500));

    // A double-click inside the frame cuts the picture.
    const POINT inside = ScreenOf(ed, box, 80, 60);
    ed.ClickScreen(inside.x, inside.y);
    ed.ClickScreen(inside.x, inside.y);
    Editor::Settle(500);
    ed.Save(ed.ShootCanvas(), "cropped");

    CLPImage png;
    ASSERT_TRUE(Export(ed, "cropped.png", &png));
    ASSERT_EQ((UINT)fw, png.m_nWidth);
    ASSERT_EQ((UINT)fh, png.m_nHeight);
    EXPECT_TRUE(PixelsAre(
        png, [](int x, int y, DWORD* c) { return *c = Gradient(x + 21, y + 20), true; }, 0));

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(500);
    CLPImage back;
    ASSERT_TRUE(Export(ed, "undone.png", &back));
    ASSERT_EQ((UINT)w, back.m_nWidth);
    ASSERT_EQ((UINT)h, back.m_nHeight);
    EXPECT_TRUE(PixelsAre(
        back, [](int x, int y, DWORD* c) { return *c = Gradient(x, y), true; }, 0));

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Y');
    Editor::Settle(500);
    CLPImage again;
    ASSERT_TRUE(Export(ed, "redone.png", &again));
    ASSERT_EQ((UINT)fw, again.m_nWidth);
    EXPECT_TRUE(PixelsAre(
        again, [](int x, int y, DWORD* c) { return *c = Gradient(x + 21, y + 20), true; }, 0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// "自定义" in the ratio list asks for the ratio in its dialog: 5 : 2 typed there holds the next
// frame, drawn 40 pixels down, to 100 pixels wide; the panel's apply button cuts the picture.
TEST(Crop, ACustomRatioTypedInItsDialogHoldsTheFrame)
{
    Editor ed("crop-custom");
    const int w = 240, h = 180;
    const std::string pic = ed.Folder() + "gradient.bmp";
    ASSERT_TRUE(WritePicture(pic, w, h, Gradient));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, w, h, &box));
    ASSERT_TRUE(TakeTool(ed, kCropTool));
    HWND panel = CropPanel(ed);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(ed.ClickControl(panel, IDC_CROP_RATIO));
    Editor::Settle(300);
    // The dialog comes as soon as the list's selection reaches the item, or when the list closes.
    for (int i = 0; i < CPropCropLast; ++i)
        ed.Key(VK_DOWN);
    HWND dlg = WaitForDialogWith(ed, IDC_RATIO_WIDTH, 3000);
    if (!dlg) {
        ed.Key(VK_RETURN);
        dlg = WaitForDialogWith(ed, IDC_RATIO_WIDTH, 5000);
    }
    if (!dlg)
        ed.Save(ShootWindow(ed.MainWindow(), false), "no-custom-dialog");
    ASSERT_NE(nullptr, dlg) << "the custom ratio dialog";
    ed.Save(ShootWindow(dlg, false), "custom-dialog");
    TypeInto(ed, dlg, IDC_RATIO_WIDTH, "5");
    TypeInto(ed, dlg, IDC_RATIO_HEIGHT, "2");
    ASSERT_TRUE(ed.ClickButton(dlg, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 5000));

    ed.Drag(ScreenOf(ed, box, 10, 10), ScreenOf(ed, box, 60, 50), 10);
    Editor::Settle(400);
    ed.Save(ed.ShootCanvas(), "custom-frame");
    ASSERT_TRUE(ed.ClickControl(panel, IDC_CROP_APPLY));
    Editor::Settle(500);
    CLPImage png;
    ASSERT_TRUE(Export(ed, "custom.png", &png));
    ASSERT_EQ(100u, png.m_nWidth);
    ASSERT_EQ(40u, png.m_nHeight);
    EXPECT_TRUE(PixelsAre(
        png, [](int x, int y, DWORD* c) { return *c = Gradient(x + 10, y + 10), true; }, 0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// A page photographed askew: free shape on, a frame drawn around the page, its four corners
// dragged onto the page's corners, applied with the panel's button. The exported picture is
// the page alone, straightened: as wide as its longer top or bottom edge, as high as its longer
// side, its four quarters where they belong and no table left.
TEST(Crop, APhotographedPageIsStraightenedByItsFourCorners)
{
    Editor ed("crop-perspective");
    const std::string pic = ed.Folder() + "page.bmp";
    ASSERT_TRUE(WritePage(pic));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, kPageW, kPageH, &box));
    ASSERT_TRUE(TakeTool(ed, kCropTool));
    HWND panel = CropPanel(ed);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(ed.ClickControl(panel, IDC_CROP_FREE_SHAPE));
    ASSERT_TRUE(WaitUntil(
        [&] { return ::SendMessageA(::GetDlgItem(panel, IDC_CROP_FREE_SHAPE), BM_GETCHECK, 0, 0) == BST_CHECKED; },
        3000));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(panel, IDC_CROP_RATIO)));

    const POINT frame[4] = {{20, 20}, {300, 20}, {300, 225}, {20, 225}};
    ed.Drag(ScreenOf(ed, box, frame[0].x, frame[0].y), ScreenOf(ed, box, frame[2].x, frame[2].y), 12);
    Editor::Settle(400);
    for (int i = 0; i < 4; ++i) {
        ed.Drag(ScreenOf(ed, box, frame[i].x, frame[i].y), ScreenOf(ed, box, kPage[i].x, kPage[i].y), 10);
        Editor::Settle(300);
    }
    Shot shot = ed.ShootCanvas();
    ed.Save(shot, "page-frame");
    // The table is dimmed all round the page, the page itself is not.
    EXPECT_TRUE(Near(shot.At(box.left + 30, box.top + 120), kTable >> 1 & 0x7F7F7F, 2)) << "left of the page";
    EXPECT_TRUE(Near(shot.At(box.left + 290, box.top + 120), kTable >> 1 & 0x7F7F7F, 2)) << "right of the page";
    EXPECT_TRUE(Near(shot.At(box.left + 110, box.top + 90), Quarter(0.2, 0.2), 2)) << "on the page";

    ASSERT_TRUE(ed.ClickControl(panel, IDC_CROP_APPLY));
    Editor::Settle(500);
    ed.Save(ed.ShootCanvas(), "page-straightened");

    CLPImage png;
    ASSERT_TRUE(Export(ed, "page.png", &png));
    auto length = [](POINT a, POINT b) { return (int)std::sqrt((double)(b.x - a.x) * (b.x - a.x) + (double)(b.y - a.y) * (b.y - a.y)); };
    const int w = std::max(length(kPage[0], kPage[1]), length(kPage[2], kPage[3]));
    const int h = std::max(length(kPage[1], kPage[2]), length(kPage[3], kPage[0]));
    ASSERT_EQ((UINT)w, png.m_nWidth);
    ASSERT_EQ((UINT)h, png.m_nHeight);
    // Each quarter in its place; the seams and a thin border, where the sampling meets the
    // table or the next quarter, are not looked at.
    EXPECT_TRUE(PixelsAre(
        png,
        [w, h](int x, int y, DWORD* c) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            if (u < 0.03 || u > 0.97 || v < 0.03 || v > 0.97 || std::fabs(u - 0.5) < 0.03 || std::fabs(v - 0.5) < 0.03)
                return false;
            *c = Quarter(u, v);
            return true;
        },
        12));
    // No table anywhere inside the border either.
    int dark = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            dark += (Rgb(png, x, y) & 0xFF) < 120;
    EXPECT_EQ(0, dark);

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(500);
    CLPImage back;
    ASSERT_TRUE(Export(ed, "page-undone.png", &back));
    ASSERT_EQ((UINT)kPageW, back.m_nWidth);
    ASSERT_EQ((UINT)kPageH, back.m_nHeight);
    CLPImage original;
    ASSERT_EQ(0, original.LoadFromFile(pic.c_str()));
    EXPECT_TRUE(PixelsAre(
        back,
        [&original](int x, int y, DWORD* c) {
            *c = original.GetPixel(x, y) & 0xFFFFFF;
            return true;
        },
        0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
