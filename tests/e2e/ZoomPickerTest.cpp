// The zoom tool and the eyedropper in the editor, with the real mouse and keys: clicks of the
// zoom tool step the zoom at the clicked point, Shift held zooms out and Ctrl held drags the
// picture; the eyedropper's colour becomes the colour well's current colour, also at the
// picture's corners, and a fill of the whole picture with it is what the exported file holds.
#include "Pictures.h"
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace e2e;

namespace {

const char kZoomTool[] = "放大/缩小视图工具";
const char kPickerTool[] = "吸管工具";
const int kColorWellId = 20483;

INPUT Key(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = (WORD)::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    if (up)
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
    return in;
}

INPUT Button(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    return in;
}

// A click at a screen point with a key held: the key goes down, the button down and up, and the
// key up, in one batch, so that nothing comes between them (Wine may let an injected modifier up
// on its own when it is sent alone).
void ClickHolding(Editor& ed, WORD vk, POINT screen)
{
    ed.MoveMouse(screen.x, screen.y);
    INPUT in[4] = {Key(vk, false), Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP), Key(vk, true)};
    ::SendInput(4, in, sizeof(INPUT));
    Editor::Settle(300);
}

// A drag between screen points with a key held from before the press until after the release.
void DragHolding(Editor& ed, WORD vk, POINT from, POINT to)
{
    ed.MoveMouse(from.x, from.y);
    INPUT down[2] = {Key(vk, false), Button(MOUSEEVENTF_LEFTDOWN)};
    ::SendInput(2, down, sizeof(INPUT));
    Editor::Settle(150);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        ed.MoveMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        Editor::Settle(30);
    }
    INPUT up[2] = {Button(MOUSEEVENTF_LEFTUP), Key(vk, true)};
    ::SendInput(2, up, sizeof(INPUT));
    Editor::Settle(300);
}

// A picture of one colour with a small square of another, written as a BMP.
const DWORD kField = kGreen, kMark = kRed;
const int kMarkSide = 8;

bool WriteMarkedPicture(const std::string& path, int w, int h, POINT mark)
{
    CLPImage img;
    if (img.Create((UINT)w, (UINT)h) != 0)
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = x >= mark.x && x < mark.x + kMarkSide && y >= mark.y && y < mark.y + kMarkSide;
            const DWORD c = in ? kMark : kField;
            img.PutPixel(x, y, CPixel::FromBGRA((BYTE)c, (BYTE)(c >> 8), (BYTE)(c >> 16), 255));
        }
    return img.SaveToFile(path.c_str()) == 0;
}

POINT Middle(const ColourBox& b)
{
    return POINT{(b.box.left + b.box.right) / 2, (b.box.top + b.box.bottom) / 2};
}

// The box of the pixels nearer the mark's colour than the field's: the canvas blends the mark's
// edges into the field when it enlarges, and the middle of the blend is where the edge is.
ColourBox FindMark(const Shot& shot)
{
    ColourBox cb;
    cb.box = {shot.width, shot.height, 0, 0};
    const int midRed = (int)(((kMark >> 16) & 0xFF) + ((kField >> 16) & 0xFF)) / 2;
    const int midGreen = (int)(((kMark >> 8) & 0xFF) + ((kField >> 8) & 0xFF)) / 2;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const DWORD v = shot.At(x, y);
            if ((int)((v >> 16) & 0xFF) <= midRed || (int)((v >> 8) & 0xFF) >= midGreen)
                continue;
            ++cb.count;
            cb.box.left = std::min<LONG>(cb.box.left, x);
            cb.box.top = std::min<LONG>(cb.box.top, y);
            cb.box.right = std::max<LONG>(cb.box.right, x + 1);
            cb.box.bottom = std::max<LONG>(cb.box.bottom, y + 1);
        }
    return cb;
}

// The mark on the canvas, once two shots in a row agree on where it is and how big.
::testing::AssertionResult MarkShown(Editor& ed, int side, ColourBox* pMark)
{
    ColourBox last;
    const bool settled = WaitUntil(
        [&] {
            const ColourBox now = FindMark(ed.ShootCanvas());
            const bool same = now.count > 0 && ::EqualRect(&now.box, &last.box);
            last = now;
            return same && std::abs(now.Width() - side) <= 1 && std::abs(now.Height() - side) <= 1;
        },
        5000);
    *pMark = last;
    if (settled)
        return ::testing::AssertionSuccess();
    ed.Save(ed.ShootCanvas(), "mark-not-found");
    return ::testing::AssertionFailure() << "the mark shows " << last.Width() << " x " << last.Height() << " rather than "
                                         << side << " x " << side;
}

POINT ToScreen(HWND h, POINT p)
{
    ::ClientToScreen(h, &p);
    return p;
}

// Zoomed in at the mark step by step: each click makes it the next level's size, and once the
// picture is larger than the view, the clicked point is in the view's middle. Shift held zooms
// out, a key let go zooms in again, and Ctrl held drags the picture along with the pointer.
TEST(ZoomTool, ClicksZoomAtThePointAndHeldKeysZoomOutAndPan)
{
    Editor ed("zoom-tool");
    // The mark lies where each level from 300 % on can bring it to the middle of the view
    // without the picture's edge coming into it.
    const int w = 640, h = 480;
    const POINT mark = {420, 296};
    const std::string pic = ed.Folder() + "marked.bmp";
    ASSERT_TRUE(WriteMarkedPicture(pic, w, h, mark));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, w, h, &box));
    ASSERT_TRUE(TakeTool(ed, kZoomTool));
    const HWND canvas = ed.Canvas();
    ed.Save(ShootWindow(ed.MainWindow(), false), "taken");

    ColourBox m;
    ASSERT_TRUE(MarkShown(ed, kMarkSide, &m));
    // 100 % -> 150 % -> 200 % -> 300 % -> 400 %, each click on the mark's middle.
    const double levels[] = {1.5, 2, 3, 4};
    for (double zoom : levels) {
        SCOPED_TRACE(zoom);
        ed.ClickAt(canvas, Middle(m));
        ASSERT_TRUE(MarkShown(ed, (int)(kMarkSide * zoom + 0.5), &m));
    }
    ed.Save(ed.ShootCanvas(), "400");
    // At 400 % the picture is larger than the view: the clicked point is brought to the view's
    // middle (the view is the client area less its frame and the two scroll bars).
    RECT client;
    ::GetClientRect(canvas, &client);
    const POINT mid = {(1 + client.right - 17) / 2, (1 + client.bottom - 17) / 2};
    EXPECT_LE(std::abs(Middle(m).x - mid.x), 6) << Middle(m).x << " vs " << mid.x;
    EXPECT_LE(std::abs(Middle(m).y - mid.y), 6) << Middle(m).y << " vs " << mid.y;

    // Shift held: a click beside the mark zooms out one level and brings that point to the
    // middle, so the mark comes to lie beside the middle as far as it was clicked beside it.
    ClickHolding(ed, VK_SHIFT, ToScreen(canvas, POINT{Middle(m).x - 40, Middle(m).y}));
    ASSERT_TRUE(MarkShown(ed, kMarkSide * 3, &m)) << "Shift zooms out";
    ed.Save(ed.ShootCanvas(), "shift-300");
    EXPECT_LE(std::abs(Middle(m).x - (mid.x + 30)), 6) << Middle(m).x << " vs " << mid.x + 30;
    EXPECT_LE(std::abs(Middle(m).y - mid.y), 6) << Middle(m).y << " vs " << mid.y;
    // Shift let go: zooming in again.
    ed.ClickAt(canvas, Middle(m));
    ASSERT_TRUE(MarkShown(ed, kMarkSide * 4, &m)) << "zooming in once Shift is up";

    // Ctrl held: a drag moves the picture with the pointer, at the same zoom.
    const POINT before = Middle(m);
    const POINT from = ToScreen(canvas, before);
    DragHolding(ed, VK_CONTROL, from, POINT{from.x - 120, from.y - 80});
    ASSERT_TRUE(MarkShown(ed, kMarkSide * 4, &m)) << "a drag keeps the zoom";
    ed.Save(ed.ShootCanvas(), "ctrl-drag");
    EXPECT_LE(std::abs(Middle(m).x - (before.x - 120)), 5) << "moved " << Middle(m).x - before.x;
    EXPECT_LE(std::abs(Middle(m).y - (before.y - 80)), 5) << "moved " << Middle(m).y - before.y;
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The well's current colour: its large swatch at (3, 3)-(43, 43), read inside its frame.
DWORD WellColour(Editor& ed)
{
    HWND well = Descendant(ToolBox(ed), kColorWellId);
    if (!well)
        return 0xFFFFFFFF;
    const POINT p = ToScreen(well, POINT{23, 23});
    return PixelAt(p.x, p.y);
}

// The eyedropper on the four quarters: inside one, and on the corner pixels, where the samples
// beyond the picture stand for the nearest edge pixels and no other quarter's colour mixes in.
// The last colour picked fills the whole picture, and the written file holds it.
TEST(Eyedropper, TheClickedColourBecomesTheCurrentColourEvenAtThePicturesCorners)
{
    Editor ed("eyedropper");
    const int w = 96, h = 64;
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(w, h)));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, w, h, &box));
    ASSERT_TRUE(TakeTool(ed, kPickerTool));
    const HWND canvas = ed.Canvas();

    const struct {
        const char* where;
        POINT p;
        DWORD colour;
    } picks[] = {
        {"inside the green quarter", {72, 16}, kGreen},
        {"the top-left corner", {0, 0}, kRed},
        {"the bottom-left corner", {0, h - 1}, kBlue},
        {"the bottom-right corner", {w - 1, h - 1}, kYellow},
    };
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.where);
        ed.ClickAt(canvas, POINT{box.left + pick.p.x, box.top + pick.p.y});
        DWORD shown = 0;
        EXPECT_TRUE(WaitUntil([&] { return (shown = WellColour(ed)) == pick.colour; }, 3000))
            << std::hex << "the well shows " << shown << " rather than " << pick.colour;
    }
    ed.Save(ShootWindow(ToolBox(ed), false), "well");

    // The whole picture selected and filled with the current colour, then written out.
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'A');
    const HWND bar = WaitForDialogWith(ed, IDC_SELBAR_FILL, 10000);
    ASSERT_TRUE(bar) << "no selection bar";
    ed.ClickControl(bar, IDC_SELBAR_FILL);
    const HWND dlg = WaitForDialog(ed, "填充选择区域");
    ASSERT_TRUE(dlg);
    ed.ClickControl(dlg, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 20000));
    const std::string out = ed.Folder() + "filled.bmp";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, out));
    CLPImage img;
    ASSERT_TRUE(LoadPicture(out, &img));
    for (POINT p : {POINT{5, 5}, POINT{w - 5, 5}, POINT{5, h - 5}, POINT{w / 2, h / 2}})
        EXPECT_EQ(kYellow, Rgb(img, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

}  // namespace
