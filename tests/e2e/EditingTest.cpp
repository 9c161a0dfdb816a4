// Editing a document in edit mode: a command taken back and done again, the image menu's size,
// canvas and rotation commands, and pictures through the clipboard, between two documents and
// from another program. What the document holds afterwards is read from the file the save
// dialog writes (the flattened picture as a BMP), not only from the screen.
#include "Pictures.h"
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace e2e;

namespace {

const DWORD kWhite = 0xFFFFFF;

::testing::AssertionResult SizeIs(const CLPImage& img, int w, int h)
{
    if ((int)img.m_nWidth == w && (int)img.m_nHeight == h)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << img.m_nWidth << " x " << img.m_nHeight << " rather than " << w << " x "
                                         << h;
}

// Whether the picture holds any pixel of the quarters' colours.
bool HoldsAnyQuarter(const CLPImage& img)
{
    for (int y = 0; y < (int)img.m_nHeight; ++y)
        for (int x = 0; x < (int)img.m_nWidth; ++x)
            for (DWORD c : {kRed, kGreen, kBlue, kYellow})
                if (Near(Rgb(img, x, y), c, 6))
                    return true;
    return false;
}

// The Image menu's item reached by the arrow keys (the items have no letters of their own).
void ImageMenu(Editor& ed, std::initializer_list<WORD> keys)
{
    ed.Activate(ed.MainWindow());
    ed.Menu("I");
    WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000);
    for (WORD vk : keys) {
        Editor::Settle(150);
        ed.Key(vk);
    }
    Editor::Settle(150);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "menu");
    ed.Key(VK_RETURN);
}

// The clipboard's CF_DIB picture (24 or 32 bits a pixel) as colours, rows top-down.
bool ReadClipboardDib(int* pW, int* pH, std::vector<DWORD>* px)
{
    bool ok = false;
    if (!::OpenClipboard(nullptr))
        return false;
    if (HANDLE h = ::GetClipboardData(CF_DIB)) {
        const BITMAPINFOHEADER* bi = (const BITMAPINFOHEADER*)::GlobalLock(h);
        if (bi && (bi->biBitCount == 24 || bi->biBitCount == 32) && bi->biCompression == BI_RGB) {
            const int w = bi->biWidth, h2 = bi->biHeight < 0 ? -bi->biHeight : bi->biHeight;
            const int bytes = bi->biBitCount / 8, stride = (w * bytes + 3) & ~3;
            const unsigned char* bits = (const unsigned char*)bi + bi->biSize;
            px->clear();
            for (int y = 0; y < h2; ++y) {
                const unsigned char* row = bits + (size_t)(bi->biHeight < 0 ? y : h2 - 1 - y) * stride;
                for (int x = 0; x < w; ++x)
                    px->push_back((DWORD)row[x * bytes + 2] << 16 | (DWORD)row[x * bytes + 1] << 8 | row[x * bytes]);
            }
            *pW = w;
            *pH = h2;
            ok = true;
        }
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return ok;
}

// Puts a picture on the clipboard as another program would: a CF_DIB, here the quarters.
bool PutQuartersOnClipboard(int w, int h)
{
    const std::vector<unsigned char> file = QuartersBmp(w, h);
    const size_t n = file.size() - sizeof(BITMAPFILEHEADER);
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, n);
    if (!mem)
        return false;
    memcpy(::GlobalLock(mem), file.data() + sizeof(BITMAPFILEHEADER), n);
    ::GlobalUnlock(mem);
    if (!::OpenClipboard(nullptr)) {
        ::GlobalFree(mem);
        return false;
    }
    ::EmptyClipboard();
    const bool ok = ::SetClipboardData(CF_DIB, mem) != nullptr;
    ::CloseClipboard();
    if (!ok)
        ::GlobalFree(mem);
    return ok;
}

// Where the red quarter's top-left pixel lies in the picture, or {-1, -1}.
POINT FindRed(const CLPImage& img)
{
    for (int y = 0; y < (int)img.m_nHeight; ++y)
        for (int x = 0; x < (int)img.m_nWidth; ++x)
            if (Rgb(img, x, y) == kRed)
                return POINT{x, y};
    return POINT{-1, -1};
}

}  // namespace

// Everything selected and deleted, then Ctrl+Z and Ctrl+Y: the document goes back to the
// picture and forward to the deleted one, on the canvas and in what it writes.
TEST(E2e, UndoAndRedoInEditModeTakeACommandBackAndForth)
{
    Editor ed("edit-undo-redo");
    const int w = 96, h = 64;
    ASSERT_TRUE(StartWithQuarters(ed, w, h));
    ed.Chord(VK_CONTROL, 'A');
    Editor::Settle(300);
    ed.Key(VK_DELETE);
    ASSERT_TRUE(WaitUntil([&] { return !ShowsAnyQuarter(ed.ShootCanvas()); }, 5000)) << "Delete cleared nothing";

    ed.Chord(VK_CONTROL, 'Z');
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 5000)) << "after Ctrl+Z: " << why;
    ed.Save(ed.ShootCanvas(), "undone");
    CLPImage undone;
    ASSERT_TRUE(WrittenBmp(ed, "undone", &undone));
    ASSERT_TRUE(SizeIs(undone, w, h));
    EXPECT_TRUE(PixelsAre(undone, [&](int x, int y, DWORD* c) { return QuarterAt(w, h, x, y, 0, c); }, 0));

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Y');
    EXPECT_TRUE(WaitUntil([&] { return !ShowsAnyQuarter(ed.ShootCanvas()); }, 5000)) << "Ctrl+Y left the picture";
    ed.Save(ed.ShootCanvas(), "redone");
    CLPImage redone;
    ASSERT_TRUE(WrittenBmp(ed, "redone", &redone));
    ASSERT_TRUE(SizeIs(redone, w, h));
    EXPECT_FALSE(HoldsAnyQuarter(redone)) << "the redone delete is not in the document";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Image size to half and canvas size by 20 and 10 pixels on each side, each by the Image menu
// and checked in the document written after it; then a layer turned to the left.
TEST(E2e, ImageSizeCanvasSizeAndRotateByTheImageMenu)
{
    Editor ed("edit-size-rotate");
    ASSERT_TRUE(StartWithQuarters(ed, 96, 64));

    // "图象尺寸...": the width typed, the height follows by the kept ratio
    ImageMenu(ed, {});
    HWND dlg = WaitForDialog(ed, "图象尺寸");
    ASSERT_TRUE(dlg) << "no image size dialog";
    TypeInto(ed, dlg, IDC_SIZE_WIDTH, "48");
    Editor::Settle(200);
    char height[16] = "";
    ::GetDlgItemTextA(dlg, IDC_SIZE_HEIGHT, height, sizeof height);
    EXPECT_STREQ("32", height) << "the height does not follow the width";
    ed.Save(ShootWindow(dlg, false), "image-size");
    ed.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 5000));
    // resampling blends the quarters where they meet
    auto resized = [](int x, int y, DWORD* c) { return QuarterAt(48, 32, x, y, 2, c); };
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "resized", &img));
    ASSERT_TRUE(SizeIs(img, 48, 32));
    EXPECT_TRUE(PixelsAre(img, resized, 8));

    // "画布尺寸...": symmetric, so the right and the bottom follow the left and the top; the new
    // border in the foreground colour (black as the program starts)
    ImageMenu(ed, {VK_DOWN});
    dlg = WaitForDialog(ed, "画布尺寸");
    ASSERT_TRUE(dlg) << "no canvas size dialog";
    TypeInto(ed, dlg, IDC_EXTEND_TOP, "10");
    TypeInto(ed, dlg, IDC_EXTEND_LEFT, "20");
    ed.Save(ShootWindow(dlg, false), "canvas-size");
    ed.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 5000));
    auto extended = [&](int x, int y, DWORD* c) {
        if (x < 20 || x >= 68 || y < 10 || y >= 42) {
            *c = 0x000000;
            return true;
        }
        return resized(x - 20, y - 10, c);
    };
    ASSERT_TRUE(WrittenBmp(ed, "extended", &img));
    ASSERT_TRUE(SizeIs(img, 88, 52));
    EXPECT_TRUE(PixelsAre(img, extended, 8));

    // "旋转和翻转", "逆时针90度" turns the current layer, not the background: a second picture
    // opened into a layer of its own ("图层", "打开文件到新图层") is turned, and exported alone
    const int lw = 40, lh = 30;
    const std::string layerPic = ed.Folder() + "layer.bmp";
    ASSERT_TRUE(WriteFileBytes(layerPic, QuartersBmp(lw, lh)));
    auto changes = [&](const Shot& from) {
        return WaitUntil(
            [&] {
                const Shot now = ed.ShootCanvas();
                return now.width != from.width || now.px != from.px;
            },
            5000);
    };
    const Shot withoutLayer = ed.ShootCanvas();
    ed.Activate(ed.MainWindow());
    ed.Menu("L");
    WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000);
    for (WORD vk : {VK_DOWN, VK_RETURN}) {
        Editor::Settle(150);
        ed.Key(vk);
    }
    ASSERT_TRUE(ed.AnswerFileDialog(layerPic)) << "no file dialog for a new layer";
    ASSERT_TRUE(changes(withoutLayer)) << "the canvas does not show the new layer";
    Editor::Settle(300);
    ed.Save(ed.ShootCanvas(), "layer");
    const Shot unturned = ed.ShootCanvas();
    ImageMenu(ed, {VK_DOWN, VK_DOWN, VK_RIGHT});
    EXPECT_TRUE(changes(unturned)) << "the canvas does not show the layer turned";
    ed.Save(ed.ShootCanvas(), "rotated");
    const std::string layerOut = ed.Folder() + "rotated.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, layerOut, kLayerExport));
    ASSERT_TRUE(LoadPicture(layerOut, &img));
    ASSERT_TRUE(SizeIs(img, lh, lw));
    EXPECT_TRUE(PixelsAre(img, [&](int x, int y, DWORD* c) { return QuarterAt(lw, lh, lw - 1 - y, x, 0, c); }, 0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Ctrl+A and Ctrl+C put the picture on the clipboard; Ctrl+X takes it out of the document;
// in a second, new document Ctrl+V puts it in.
TEST(E2e, CopyCutAndPasteBetweenTwoDocuments)
{
    Editor ed("edit-clipboard");
    const int w = 96, h = 64;
    ASSERT_TRUE(StartWithQuarters(ed, w, h));
    ed.Chord(VK_CONTROL, 'A');
    Editor::Settle(300);
    ed.Chord(VK_CONTROL, 'C');
    int cw = 0, ch = 0;
    std::vector<DWORD> px;
    ASSERT_TRUE(WaitUntil([&] { return ReadClipboardDib(&cw, &ch, &px) && cw == w && ch == h; }, 5000))
        << "Ctrl+C put no " << w << " x " << h << " picture on the clipboard (" << cw << " x " << ch << ")";
    int off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            DWORD c;
            QuarterAt(w, h, x, y, 0, &c);
            off += px[(size_t)y * w + x] != c;
        }
    EXPECT_EQ(0, off) << "pixels of the copied picture differ from the document's";

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'X');
    EXPECT_TRUE(WaitUntil([&] { return !ShowsAnyQuarter(ed.ShootCanvas()); }, 5000)) << "Ctrl+X left the picture";
    CLPImage cut;
    ASSERT_TRUE(WrittenBmp(ed, "cut", &cut));
    EXPECT_FALSE(HoldsAnyQuarter(cut)) << "the cut picture is still in the document";

    // the first document closed (it asks, being changed), a new white one made
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'W');
    HWND box = ed.WaitForMessageBox(kDiscardQuestion);
    ASSERT_TRUE(box) << "closing the changed document did not ask";
    ASSERT_TRUE(ed.ClickButton(box, IDYES));
    ASSERT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight"; }, 5000)) << ed.Title();
    ed.Menu("F");
    const bool menuOpen = WaitUntil([&] { return !ed.TopWindows("#32768").empty(); }, 3000);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "file-menu");
    ASSERT_TRUE(menuOpen) << "Alt+F opens no menu after the document closed";
    Editor::Settle(150);
    ed.Key('N');
    HWND dlg = WaitForDialog(ed, "新建图片");
    if (!dlg)
        ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-new-image-dialog");
    ASSERT_TRUE(dlg) << "no new-image dialog";
    TypeInto(ed, dlg, IDC_SIZE_WIDTH, "200");
    TypeInto(ed, dlg, IDC_SIZE_HEIGHT, "150");
    ed.Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Gone(dlg); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return FindColour(ed.ShootCanvas(), kWhite, 2).count >= 200 * 150; }, 10000))
        << "no white picture";

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'V');
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 5000)) << "after Ctrl+V: " << why;
    ed.Save(ShootWindow(ed.MainWindow(), false), "pasted");
    CLPImage pasted;
    ASSERT_TRUE(WrittenBmp(ed, "pasted", &pasted));
    ASSERT_TRUE(SizeIs(pasted, 200, 150));
    const POINT at = FindRed(pasted);
    ASSERT_GE(at.x, 0) << "the pasted picture is not in the document";
    EXPECT_TRUE(PixelsAre(
        pasted,
        [&](int x, int y, DWORD* c) {
            if (QuarterAt(w, h, x - at.x, y - at.y, 0, c))
                return true;
            *c = kWhite;
            return true;
        },
        0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// A picture that another program put on the clipboard (a CF_DIB) becomes a document of its
// own by File, "粘贴" when none is open.
TEST(E2e, PastesAPictureFromAnotherProgram)
{
    Editor ed("edit-paste-outside");
    const int w = 60, h = 40;
    ASSERT_TRUE(PutQuartersOnClipboard(w, h));
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    ASSERT_TRUE(ed.Start(""));
    ASSERT_TRUE(ed.MainWindow());
    Editor::Settle(1500);
    ed.Activate(ed.MainWindow());
    ed.Menu("FP");
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    ed.Save(ShootWindow(ed.MainWindow(), false), "pasted");
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "pasted", &img));
    ASSERT_TRUE(SizeIs(img, w, h));
    EXPECT_TRUE(PixelsAre(img, [&](int x, int y, DWORD* c) { return QuarterAt(w, h, x, y, 0, c); }, 0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
