// The clone stamp in the running editor: the tool taken from the tool box, a source picked with
// a click, a stroke painted somewhere else with the real mouse; the layer exported as PNG holds
// the source's pixels there and nothing else changed, and one Ctrl+Z takes the whole stroke
// back.
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace e2e;

namespace {

const int kW = 160, kH = 120;
// The source: a red square on a smooth picture.
const RECT kPatch = {28, 52, 44, 68};
const POINT kSource = {36, 60};
// Where the stroke paints: its first point is 76 pixels right of the source, so the square's
// copy lies at x 104..119 and the stroke (x 112..116 and a brush's radius around) copies the
// middle of it.
const POINT kStrokeFrom = {112, 60}, kStrokeTo = {116, 60};
const DWORD kPatchRgb = 0xE61E1E;

DWORD Original(int x, int y)
{
    if (x >= kPatch.left && x < kPatch.right && y >= kPatch.top && y < kPatch.bottom)
        return kPatchRgb;
    const int b = 40 + 160 * x / kW, g = 60 + 140 * y / kH, r = 120;
    return (DWORD)(r << 16 | g << 8 | b);
}

bool WritePicture(const std::string& path)
{
    CLPImage img;
    if (img.Create(kW, kH) != 0)
        return false;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const DWORD c = Original(x, y);
            img.PutPixel(x, y, CPixel::FromBGRA((BYTE)c, (BYTE)(c >> 8), (BYTE)(c >> 16), 255));
        }
    return img.SaveToFile(path.c_str()) == 0;
}

// The 16 x 16 image of an icon of the editor, as the tool box draws it: which pixels it covers
// whatever lies under it (drawn over two different grounds, the pixels that came out the same),
// and their colours.
struct IconPixels {
    std::vector<POINT> at;
    std::vector<DWORD> rgb;
};

bool DrawIconOver(HICON icon, DWORD ground, std::vector<DWORD>* out)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 16;
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) {
        ::DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = ::SelectObject(dc, bmp);
    DWORD* px = (DWORD*)bits;
    for (int i = 0; i < 256; ++i)
        px[i] = ground;
    ::DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    out->assign(px, px + 256);
    for (DWORD& c : *out)
        c &= 0xFFFFFF;
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return true;
}

bool LoadToolIcon(Editor& ed, int id, IconPixels* icon)
{
    HMODULE exe = ::LoadLibraryExA(ed.ExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!exe)
        return false;
    HICON h = (HICON)::LoadImageA(exe, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
    std::vector<DWORD> a, b;
    const bool drawn = h && DrawIconOver(h, 0x00FF00FF, &a) && DrawIconOver(h, 0x0000FF00, &b);
    if (h)
        ::DestroyIcon(h);
    ::FreeLibrary(exe);
    if (!drawn)
        return false;
    for (int i = 0; i < 256; ++i)
        if (a[i] == b[i]) {
            icon->at.push_back(POINT{i % 16, i / 16});
            icon->rgb.push_back(a[i]);
        }
    return icon->at.size() > 40;
}

// The middle of the tool box's cell that shows the icon (edit mode's grid: three columns of
// 19-pixel cells, 20 apart, from (5, 75)), or {-1, -1}.
POINT ToolCell(Editor& ed, int iconId)
{
    IconPixels icon;
    if (!LoadToolIcon(ed, iconId, &icon))
        return POINT{-1, -1};
    const Shot box = ShootWindow(ToolBox(ed), true);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 3; ++col) {
            const int left = 5 + 20 * col + 2, top = 75 + 20 * row + 2;
            if (left + 16 > box.width || top + 16 > box.height)
                continue;
            size_t same = 0;
            for (size_t i = 0; i < icon.at.size(); ++i)
                same += Near(box.At(left + icon.at[i].x, top + icon.at[i].y), icon.rgb[i], 8);
            if (same * 10 >= icon.at.size() * 9)
                return POINT{5 + 20 * col + 9, 75 + 20 * row + 9};
        }
    return POINT{-1, -1};
}

POINT Screen(Editor& ed, const RECT& box, POINT image)
{
    POINT p = {box.left + image.x, box.top + image.y};
    ::ClientToScreen(ed.Canvas(), &p);
    return p;
}

bool Changed(int x, int y)
{
    return x >= kStrokeFrom.x - 16 && x <= kStrokeTo.x + 16 && y >= kStrokeFrom.y - 16 && y <= kStrokeFrom.y + 16;
}

}  // namespace

TEST(E2e, CloneStampCopiesThePickedSourceWhereItPaintsAndUndoTakesTheStrokeBack)
{
    Editor ed("clone-stamp");
    const std::string pic = ed.Folder() + "patch.bmp";
    ASSERT_TRUE(WritePicture(pic));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, kW, kH, &box));

    const POINT cell = ToolCell(ed, IDI_CLONE_TOOL);
    ASSERT_GE(cell.x, 0) << "the clone stamp is not in the tool box";
    ed.ClickAt(ToolBox(ed), cell);
    Editor::Settle(300);
    MoveToEmptyToolBoxSpot(ed);
    ed.Save(ShootWindow(ToolBox(ed), true), "toolbox");

    // the source, then one stroke 80 pixels to its right
    const POINT source = Screen(ed, box, kSource);
    ed.ClickScreen(source.x, source.y);
    Editor::Settle(300);
    const Shot before = ed.ShootCanvas();
    ed.Drag(Screen(ed, box, kStrokeFrom), Screen(ed, box, kStrokeTo), 8);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Shot now = ed.ShootCanvas();
            return now.px != before.px;
        },
        5000))
        << "the stroke shows nothing";
    Editor::Settle(500);
    ed.Save(ed.ShootCanvas(), "cloned");

    const std::string cloned = ed.Folder() + "cloned.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, cloned, kLayerExport));
    CLPImage img;
    ASSERT_TRUE(LoadPicture(cloned, &img));
    ASSERT_EQ((UINT)kW, img.m_nWidth);
    ASSERT_EQ((UINT)kH, img.m_nHeight);
    // along the stroke's line and close to it, the red square, copied whole
    for (int y = kStrokeFrom.y - 2; y <= kStrokeFrom.y + 2; ++y)
        for (int x = kStrokeFrom.x - 2; x <= kStrokeTo.x + 2; ++x)
            EXPECT_TRUE(Near(Rgb(img, x, y), kPatchRgb, 4)) << x << "," << y << ": " << std::hex << Rgb(img, x, y);
    // nothing else changed: the source itself and everything away from the stroke
    EXPECT_TRUE(PixelsAre(
        img,
        [](int x, int y, DWORD* c) {
            *c = Original(x, y);
            return !Changed(x, y);
        },
        0));

    // one step: one Ctrl+Z gives the picture back as it was (on the canvas, along the stroke
    // inside the brush's circle, which stays drawn at the pointer)
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Shot now = ed.ShootCanvas();
            for (int x = kStrokeFrom.x; x <= kStrokeTo.x; ++x)
                // the screen's colours are a little coarser than the picture's
                if (!Near(now.At(box.left + x, box.top + kStrokeFrom.y), Original(x, kStrokeFrom.y), 8))
                    return false;
            return true;
        },
        5000))
        << "the canvas still shows the stroke";
    ed.Save(ed.ShootCanvas(), "undone");
    const std::string undone = ed.Folder() + "undone.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, undone, kLayerExport));
    ASSERT_TRUE(LoadPicture(undone, &img));
    EXPECT_TRUE(PixelsAre(
        img,
        [](int x, int y, DWORD* c) {
            *c = Original(x, y);
            return true;
        },
        0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
