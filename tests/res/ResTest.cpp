// The editor's compiled resources: the string table's texts arrive as the GBK bytes of their
// characters, the class library shows the program's own wording, the drawn pictures load with
// their sizes, and the frame takes its title and icon from resource 128. Also the skin folder
// that the build copies beside this program: every picture loads with the reader the editor
// uses for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestApp.h"
#include "imaging/LPImage.h"
#include "lpimg/LPImageCodec.h"
#include "res/resource.h"

namespace {

std::string Loaded(UINT nID)
{
    char buf[256] = "";
    int n = ::LoadStringA(::GetModuleHandleA(nullptr), nID, buf, sizeof buf);
    return std::string(buf, n > 0 ? (size_t)n : 0);
}

TEST(StringTable, TextsLoadAsTheirGbkBytes)
{
    // the bytes spelled out, so that the check does not rest on how this file is compiled
    struct Case {
        UINT id;
        const char* bytes;
    } cases[] = {
        {AFX_IDS_APP_TITLE, "Fennlight"},
        {IDR_MAINFRAME, "Fennlight"},
        {IDS_SOCKETS_INIT_FAILED, "Failed to Init Windows Socket"},
        {AFX_IDP_PARSE_INT, "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3"},
        {AFX_IDP_PARSE_STRING_SIZE, "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xBB\xB3\xAC\xB9\xFD %1 \xB8\xF6\xD7\xD6\xB7\xFB\xA1\xA3"},
    };
    ASSERT_EQ(936u, ::GetACP()) << "the tests run in the target's code page";
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.bytes), Loaded(c.id)) << "string " << c.id;
    // and the same as this program's own literals
    EXPECT_EQ(std::string("请输入一个整数。"), Loaded(AFX_IDP_PARSE_INT));
    EXPECT_STREQ("Fennlight", AfxGetAppName());
}

class CNumberWnd : public CWnd {
public:
    int m_nValue = 0;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1, m_nValue);
        DDV_MinMaxInt(pDX, m_nValue, 1, 10);
    }
};

TEST(StringTable, DataExchangeRefusalsUseTheProgramsWording)
{
    CNumberWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "numbers", WS_POPUP, 0, 0, 200, 60, MainWnd().m_hWnd, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &wnd, 1));
    struct Case {
        const char* typed;
        const char* box;
    } cases[] = {
        {"abc", "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3"},
        {"50", "\xC7\xEB\xCA\xE4\xC8\xEB 1 \xB5\xBD 10 \xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA1\xA3"},
    };
    for (const Case& c : cases) {
        edit.SetWindowText(c.typed);
        MessageBoxAnswerer answer;
        EXPECT_FALSE(wnd.UpdateData(TRUE));
        ASSERT_EQ(1u, answer.boxes.size()) << c.typed;
        EXPECT_EQ(std::string(c.box), answer.boxes[0].text) << c.typed;
        EXPECT_EQ("Fennlight", answer.boxes[0].caption);
    }
    wnd.DestroyWindow();
}

TEST(DialogInitData, ChineseListItemsArriveAsTheirGbkBytes)
{
    // the crop panel's ratio combo (template 138, control 1028), filled from the template's data
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "lists", WS_POPUP, 0, 0, 200, 200, MainWnd().m_hWnd, nullptr));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 100, 150}, &host, 1028));
    AfxFillDialogInitData(host.m_hWnd, MAKEINTRESOURCEA(138));
    const char* items[] = {
        "\xB2\xBB\xCB\xF8\xB6\xA8\xB1\xC8\xC0\xFD", "\xD4\xAD\xCA\xBC\xB1\xC8\xC0\xFD",
        "4:3", "3:4", "3:2", "2:3", "\xD7\xD4\xB6\xA8\xD2\xE5",
    };
    ASSERT_EQ(7, (int)combo.SendMessage(CB_GETCOUNT)) << "every record's length is its stored bytes";
    for (int i = 0; i < 7; ++i) {
        char text[64] = "";
        combo.SendMessage(CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        EXPECT_EQ(std::string(items[i]), text) << "item " << i;
    }
    EXPECT_EQ(std::string("自定义"), std::string(items[6]));
    host.DestroyWindow();
}

TEST(Pictures, IconCursorAndToolBarImagesLoadWithTheirSizes)
{
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    HICON hIcon = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0);
    ASSERT_NE(nullptr, hIcon);
    ICONINFO ii = {};
    ASSERT_TRUE(::GetIconInfo(hIcon, &ii));
    BITMAP bm = {};
    ::GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(32, bm.bmWidth);
    ::DeleteObject(ii.hbmColor);
    ::DeleteObject(ii.hbmMask);
    ::DestroyIcon(hIcon);
    HICON hSmall = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(nullptr, hSmall);
    ::DestroyIcon(hSmall);

    HCURSOR hHand = theApp.LoadCursor(IDC_HAND_CURSOR);
    ASSERT_NE(nullptr, hHand);
    ICONINFO ci = {};
    ASSERT_TRUE(::GetIconInfo((HICON)hHand, &ci));
    EXPECT_FALSE(ci.fIcon);
    EXPECT_EQ(6u, ci.xHotspot);
    EXPECT_EQ(0u, ci.yHotspot);
    ::DeleteObject(ci.hbmColor);
    ::DeleteObject(ci.hbmMask);

    CToolBar bar;
    ASSERT_TRUE(bar.LoadToolBar(IDR_MAINFRAME));
    EXPECT_EQ(CSize(16, 15), bar.m_sizeImage);
    ASSERT_EQ(11, bar.GetCount());
    EXPECT_EQ((UINT)ID_FILE_NEW, bar.GetItemID(0));
    EXPECT_EQ(0u, bar.GetItemID(4));
    EXPECT_EQ(9, bar.CommandToIndex(ID_EDIT_UNDO));
    UINT nID, nStyle;
    int iImage;
    bar.GetButtonInfo(10, nID, nStyle, iImage);
    EXPECT_EQ((UINT)ID_EDIT_REDO, nID);
    EXPECT_EQ(8, iImage) << "images count the buttons only";
    bar.GetButtonInfo(4, nID, nStyle, iImage);
    EXPECT_EQ((UINT)TBBS_SEPARATOR, nStyle);
    EXPECT_EQ(-1, iImage);

    HBITMAP hImages = ::LoadBitmapA(hInst, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(nullptr, hImages);
    ::GetObjectA(hImages, sizeof bm, &bm);
    EXPECT_EQ(9 * 16, bm.bmWidth) << "one image per button";
    EXPECT_EQ(15, bm.bmHeight);
    ::DeleteObject(hImages);
}

TEST(Pictures, DialogPatternAndSliderThumbLoadWithTheirSizes)
{
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    // as a DIB section, so that its own depth and pixels can be read back
    HBITMAP hPattern = (HBITMAP)::LoadImageA(hInst, MAKEINTRESOURCEA(IDB_DIALOG_PATTERN), IMAGE_BITMAP, 0, 0,
                                             LR_CREATEDIBSECTION);
    ASSERT_NE(nullptr, hPattern);
    DIBSECTION ds = {};
    ASSERT_EQ((int)sizeof ds, ::GetObjectA(hPattern, sizeof ds, &ds));
    EXPECT_EQ(304, ds.dsBm.bmWidth);
    EXPECT_EQ(52, ds.dsBm.bmHeight);
    EXPECT_EQ(24, ds.dsBm.bmBitsPixel);
    // black dialog texts are drawn straight on it: it stays a light grey everywhere
    ASSERT_NE(nullptr, ds.dsBm.bmBits);
    const BYTE* bits = (const BYTE*)ds.dsBm.bmBits;
    int darkest = 255, lightest = 0;
    for (int y = 0; y < ds.dsBm.bmHeight; ++y)
        for (int x = 0; x < ds.dsBm.bmWidth * 3; ++x) {
            int v = bits[y * ds.dsBm.bmWidthBytes + x];
            darkest = v < darkest ? v : darkest;
            lightest = v > lightest ? v : lightest;
        }
    EXPECT_GE(darkest, 0xC8);
    EXPECT_LE(lightest, 0xF0);
    EXPECT_LT(darkest, lightest) << "a texture, not a flat fill";
    ::DeleteObject(hPattern);

    // at its own size, as the slider draws it
    HICON hThumb = (HICON)::LoadImageA(hInst, MAKEINTRESOURCEA(IDI_SLIDER_THUMB), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(nullptr, hThumb);
    ICONINFO ti = {};
    ASSERT_TRUE(::GetIconInfo(hThumb, &ti));
    ASSERT_NE(nullptr, ti.hbmColor);
    BITMAP bm = {};
    ::GetObjectA(ti.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(16, bm.bmWidth);
    EXPECT_EQ(16, bm.bmHeight);
    ::DeleteObject(ti.hbmColor);
    ::DeleteObject(ti.hbmMask);
    ::DestroyIcon(hThumb);
}

// The skin folder beside this program, as the editor finds its own.
std::string SkinPath(const char* name)
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = 0;
    return std::string(path) + "skin\\" + name;
}

enum Reader { Bmp, Png, Face };

struct SkinPicture {
    const char* name;
    Reader reader;
    UINT width, height;
};

const SkinPicture kSkin[] = {
    {"btnst.bmp", Bmp, 48, 66},
    {"start.lgb", Bmp, 400, 250},
    {"progress.png", Png, 200, 20},
    {"panelbk.png", Png, 64, 64},
    {"bar.png", Png, 8, 20},          // the captions are 20 pixels high
    {"helptittle.png", Png, 144, 24},  // six icons of 24 pixels
    {"chbk.png", Face, 40, 40},
    {"blur.png", Face, 40, 40},
    {"delbk.png", Face, 40, 40},
    {"dupsel.png", Face, 40, 40},
    {"mask.png", Face, 40, 40},
    {"sepbk.png", Face, 40, 40},
    {"bluesel.png", Face, 48, 48},
    {"inoutsel.png", Face, 48, 48},
    {"difsel.png", Face, 48, 48},
    {"batchblue.png", Face, 48, 48},
    {"open.png", Face, 24, 24},
    {"save.png", Face, 24, 24},
    {"help.png", Face, 24, 24},
    {"bkimage.png", Face, 40, 16},  // the tool box's 45 x 20 background-mode buttons
    {"bkmask.png", Face, 40, 16},
    {"lenblur.png", Png, 64, 64},  // the lens blur's iris, the size of its kernels
};

bool LoadSkin(const SkinPicture& p, CLPImage* image)
{
    if (p.reader == Bmp)
        return image->LoadFromFile(SkinPath(p.name).c_str()) == 0;
    CLPImageCodec codec;
    return codec.LoadFile(SkinPath(p.name).c_str(), image) != 0;
}

TEST(SkinFolder, EveryPictureLoadsWithItsReaderAndSize)
{
    for (const SkinPicture& p : kSkin) {
        CLPImage image;
        ASSERT_TRUE(LoadSkin(p, &image)) << p.name;
        EXPECT_EQ(p.width, image.m_nWidth) << p.name;
        EXPECT_EQ(p.height, image.m_nHeight) << p.name;
        if (p.reader != Face)
            continue;
        // blended over the button's own colour: the corners show it, the middle is the face
        const UINT w = image.m_nWidth - 1, h = image.m_nHeight - 1;
        EXPECT_EQ(0, image.GetPixel2(0, 0).alpha) << p.name;
        EXPECT_EQ(0, image.GetPixel2(w, 0).alpha) << p.name;
        EXPECT_EQ(0, image.GetPixel2(0, h).alpha) << p.name;
        EXPECT_EQ(0, image.GetPixel2(w, h).alpha) << p.name;
        EXPECT_EQ(255, image.GetPixel2(w / 2, h / 2).alpha) << p.name;
    }
}

TEST(SkinFolder, LensIrisesAreOneShapePerColourByte)
{
    CLPImage irises;
    CLPImageCodec codec;
    ASSERT_NE(0, codec.LoadFile(SkinPath("lenblur.png").c_str(), &irises));
    // blue the octagon, green the hexagon, red the circle: all open in the middle, shut in
    // the corners; the hexagon's flat top and bottom leave rows the others still cover
    CPixel middle = irises.GetPixel2(32, 32), corner = irises.GetPixel2(0, 0);
    EXPECT_EQ(255, middle.blue);
    EXPECT_EQ(255, middle.green);
    EXPECT_EQ(255, middle.red);
    EXPECT_EQ(0, corner.blue + corner.green + corner.red);
    CPixel top = irises.GetPixel2(32, 4);
    EXPECT_EQ(0, top.green);
    EXPECT_EQ(255, top.red);
    EXPECT_EQ(255, top.blue);
    // along the diagonal the circle reaches further than the octagon
    CPixel diagonal = irises.GetPixel2(11, 11);
    EXPECT_GT(diagonal.red, diagonal.blue);
}

TEST(SkinFolder, ButtonStripHasThreeDifferentRows)
{
    CLPImage strip;
    ASSERT_EQ(0, strip.LoadFromFile(SkinPath("btnst.bmp").c_str()));
    ASSERT_EQ(0u, strip.m_nHeight % 3);
    const UINT row = strip.m_nHeight / 3;
    // the middle of each row: disabled, the mouse over it, normal
    DWORD middle[3];
    for (UINT k = 0; k < 3; ++k)
        middle[k] = strip.GetPixel(strip.m_nWidth / 2, k * row + row / 2);
    EXPECT_NE(middle[0], middle[1]);
    EXPECT_NE(middle[1], middle[2]);
    EXPECT_NE(middle[0], middle[2]);
}

TEST(SkinFolder, TipIconsGreyOnlyWhereTheyShouldWhenNotCurrent)
{
    // The pane greys a slot that is not current by turning every pixel whose green outweighs
    // both red and blue grey: the slot icons have such pixels, the ground and the empty-slot
    // icons none, so only the icon itself changes.
    CLPImage icons;
    CLPImageCodec codec;
    ASSERT_NE(0, codec.LoadFile(SkinPath("helptittle.png").c_str(), &icons));
    ASSERT_EQ(144u, icons.m_nWidth);
    auto greenish = [](CPixel p) { return p.green > p.red && p.green > p.blue; };
    for (int slot = 0; slot < 6; ++slot) {
        int count = 0;
        for (UINT y = 0; y < icons.m_nHeight; ++y)
            for (int x = 24 * slot; x < 24 * slot + 24; ++x)
                count += greenish(icons.GetPixel2(x, (int)y));
        if (slot < 3)
            EXPECT_GT(count, 100) << "slot icon " << slot;
        else
            EXPECT_EQ(0, count) << "empty-slot icon " << slot - 3;
        EXPECT_FALSE(greenish(icons.GetPixel2(24 * slot, 0))) << "ground of icon " << slot;
    }
}

class CPlainFrame : public CFrameWnd {};

TEST(Frame, LoadFrameTakesTitleAndIconOfResource128)
{
    CWnd* saved = theApp.m_pMainWnd;
    CPlainFrame* frame = new CPlainFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    char title[64] = "";
    frame->GetWindowText(title, sizeof title);
    EXPECT_STREQ("Fennlight", title);
    EXPECT_NE(0u, (UINT_PTR)::GetClassLongPtrA(frame->m_hWnd, GCLP_HICON));
    frame->DestroyWindow();
    theApp.m_pMainWnd = saved;
}

}  // namespace
