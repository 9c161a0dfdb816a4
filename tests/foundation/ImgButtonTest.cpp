// The image button: its face blended over the button's background by state, where the face
// lands in the button, and faces loaded from the skin folder. Last, a picture of the skin's
// faces on image buttons beside image sliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "TestApp.h"
#include "WindowPixels.h"
#include "ContextTestUtil.h"
#include "foundation/AppContext.h"
#include "foundation/ImgButtonST.h"
#include "foundation/ImgSliderCtrl.h"
#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"

using testutil::DibCanvas;

namespace {

const COLORREF kNormalBk = 0x102030;  // as a pixel 0x302010
const COLORREF kHoverBk = 0xF0E0D0;   // as a pixel 0xD0E0F0
const COLORREF kWhite = 0xFFFFFF;
const DWORD kSentinel = 0x00ABCDEF;

// Three pixels of one colour (blue 200, green 100, red 50) with alpha 0, 128 and 255.
void MakeFace(CLPImage* img)
{
    ASSERT_EQ(0, img->Create(3, 1));
    static const BYTE alphas[] = {0, 128, 255};
    for (int x = 0; x < 3; ++x)
        img->PutPixel(x, 0, CPixel::FromBGRA(200, 100, 50, alphas[x]));
}

// A face of one opaque colour, for finding where it is drawn.
void MakeSolid(CLPImage* img, UINT w, UINT h)
{
    ASSERT_EQ(0, img->Create(w, h));
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            img->PutPixel((int)x, (int)y, CPixel::FromBGRA(0, 0, 255, 255));
}

void Fill(DibCanvas& c, DWORD px)
{
    HBRUSH b = ::CreateSolidBrush(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
    RECT rc = {0, 0, c.Width(), c.Height()};
    ::FillRect(c.Hdc(), &rc, b);
    ::DeleteObject(b);
}

// The bounding box of the pixels that are not the sentinel.
CRect Painted(const DibCanvas& c)
{
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y) != kSentinel) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Points the application at another work folder while it lives and back at its own when it
// ends, also when a failed assertion leaves the test early: later tests must not read their
// skin from this test's folder.
class WorkDirScope {
public:
    WorkDirScope() { memcpy(m_saved, g_AppContext.m_szWorkDir, sizeof(m_saved)); }
    ~WorkDirScope() { memcpy(g_AppContext.m_szWorkDir, m_saved, sizeof(m_saved)); }
    WorkDirScope(const WorkDirScope&) = delete;
    WorkDirScope& operator=(const WorkDirScope&) = delete;

    bool Set(const std::string& dir)
    {
        if (dir.size() >= sizeof(g_AppContext.m_szWorkDir))
            return false;
        strcpy(g_AppContext.m_szWorkDir, dir.c_str());
        return true;
    }

private:
    char m_saved[sizeof(g_AppContext.m_szWorkDir)];
};

}  // namespace

TEST(ImgButtonFace, BlendedByStateOverTheBackground)
{
    struct Case {
        const char* what;
        COLORREF normalBk, hoverBk;
        BOOL mouseOn, pressed, disabled;
        DWORD want[3];  // 0xRRGGBB at alpha 0, 128, 255
    } cases[] = {
        // 80 % of the alpha over the normal background
        {"normal", kNormalBk, kHoverBk, 0, 0, 0, {0x302010, 0x303B59, 0x3156A2}},
        {"normal on white", kWhite, kHoverBk, 0, 0, 0, {0xFFFFFF, 0xADC1E9, 0x5B83D3}},
        // full alpha over the hover background, under the mouse or pressed
        {"hover", kNormalBk, kHoverBk, 1, 0, 0, {0xD0E0F0, 0x81A2DC, 0x3264C8}},
        {"pressed", kNormalBk, kHoverBk, 0, 1, 0, {0xD0E0F0, 0x81A2DC, 0x3264C8}},
        // grey (6G + 3R + B) / 10 = 95 at half alpha
        {"disabled", kNormalBk, kHoverBk, 0, 0, 1, {0x302010, 0x3B2F23, 0x473F37}},
        {"disabled under the mouse", kNormalBk, kHoverBk, 1, 0, 1, {0xD0E0F0, 0xB3BFCB, 0x97A0A8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImgButtonST btn;
        CLPImage face;
        MakeFace(&face);
        ASSERT_EQ(1, btn.SetIconImage(&face));
        btn.SetNormalBkColor(c.normalBk, FALSE);
        btn.SetHoverBkColor(c.hoverBk, FALSE);
        btn.m_bMouseOn = c.mouseOn;

        DibCanvas canvas(8, 4);
        Fill(canvas, kSentinel);
        CDC* pDC = CDC::FromHandle(canvas.Hdc());
        const RECT item = {0, 0, 5, 3};
        CRect text(item);
        btn.DrawTheIcon(pDC, "", &item, &text, c.pressed, c.disabled);
        ::GdiFlush();

        // centred: ((5 - 3) / 2, (3 - 1) / 2), one pixel further when pressed
        const int x0 = c.pressed ? 2 : 1, y0 = c.pressed ? 2 : 1;
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(c.want[x], canvas.At(x0 + x, y0)) << "pixel " << x;
            CPixel p = btn.m_DrawImage.GetPixel2(x, 0);
            EXPECT_EQ(c.want[x], p.Value() & 0xFFFFFF) << "work copy " << x;
            EXPECT_EQ(face.GetPixel2(x, 0).alpha, p.alpha) << "the work copy keeps the alpha";
            EXPECT_EQ(face.GetPixel(x, 0), btn.m_IconImage.GetPixel(x, 0)) << "the face itself is unchanged";
        }
        EXPECT_EQ(CRect(x0, y0, x0 + 3, y0 + 1), Painted(canvas)) << "drawn unscaled, nothing else";
        EXPECT_EQ(CRect(item), text) << "no text: its rectangle stays";
    }
}

TEST(ImgButtonFace, PlacedByAlignmentAndCentredEvenWhenLarger)
{
    struct Case {
        const char* what;
        int align;
        const char* text;
        UINT w, h;
        BOOL pressed;
        CRect want;       // where the face lands
        CRect wantText;   // the text rectangle afterwards
    } cases[] = {
        {"smaller, centred", 0, "", 3, 3, FALSE, CRect(12, 12, 15, 15), CRect(10, 10, 18, 18)},
        {"odd remainder drops to the left and top", 0, "", 4, 5, FALSE, CRect(12, 11, 16, 16), CRect(10, 10, 18, 18)},
        // (8 - 11) / 2 and (8 - 13) / 2 rounded down: -2 and -3, overhanging on both sides
        {"larger, overhangs both sides", 0, "", 11, 13, FALSE, CRect(8, 7, 19, 20), CRect(10, 10, 18, 18)},
        {"larger and pressed", 0, "", 11, 13, TRUE, CRect(9, 8, 20, 21), CRect(10, 10, 18, 18)},
        {"above the text, larger", 1, "", 9, 9, FALSE, CRect(9, 9, 18, 18), CRect(10, 10, 18, 18)},
        // with text the face sits 3 pixels from the left, the text moves by the icon width
        {"left of a text", 0, "x", 3, 3, FALSE, CRect(13, 12, 16, 15), CRect(17, 10, 18, 18)},
        {"above a text", 1, "x", 3, 3, FALSE, CRect(12, 25, 15, 28), CRect(10, 15, 18, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImgButtonST btn;
        CLPImage face;
        MakeSolid(&face, c.w, c.h);
        ASSERT_EQ(1, btn.SetIconImage(&face));
        btn.m_nIconAlign = c.align;
        btn.m_cxIcon = 4;
        btn.m_cyIcon = 5;
        DibCanvas canvas(40, 40);
        Fill(canvas, kSentinel);
        const RECT item = {10, 10, 18, 18};
        CRect text(item);
        btn.DrawTheIcon(CDC::FromHandle(canvas.Hdc()), c.text, &item, &text, c.pressed, FALSE);
        ::GdiFlush();
        EXPECT_EQ(c.want, Painted(canvas));
        EXPECT_EQ(c.wantText, text);
    }
}

TEST(ImgButtonFace, NoFaceDrawsNothing)
{
    CImgButtonST btn;
    DibCanvas canvas(8, 8);
    Fill(canvas, kSentinel);
    const RECT item = {0, 0, 8, 8};
    CRect text(item);
    btn.DrawTheIcon(CDC::FromHandle(canvas.Hdc()), "", &item, &text, FALSE, FALSE);
    ::GdiFlush();
    EXPECT_TRUE(Painted(canvas).IsRectEmpty());
    EXPECT_EQ(0, btn.SetIconImage(nullptr));
    CLPImage empty;
    EXPECT_EQ(0, btn.SetIconImage(&empty));
}

TEST(ImgButtonFace, LoadedFromTheSkinFolder)
{
    const std::string root = testutil::ScratchPath("imgskin\\");
    ::CreateDirectoryA(root.c_str(), nullptr);
    ::CreateDirectoryA((root + "skin").c_str(), nullptr);
    CLPImage face;
    MakeFace(&face);
    CLPImageCodec codec;
    ASSERT_EQ(1, codec.SaveFileWithAlpha((root + "skin\\open.png").c_str(), &face));
    WorkDirScope workDir;
    ASSERT_TRUE(workDir.Set(root));

    CImgButtonST btn;
    EXPECT_EQ(0, btn.LoadSkinIcon("missing.png"));
    EXPECT_EQ(nullptr, btn.m_IconImage.m_pData);
    ASSERT_EQ(1, btn.LoadSkinIcon("open.png"));
    ASSERT_EQ(3u, btn.m_IconImage.m_nWidth);
    ASSERT_EQ(3u, btn.m_DrawImage.m_nWidth);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(face.GetPixel(x, 0), btn.m_IconImage.GetPixel(x, 0)) << x;
        EXPECT_EQ(face.GetPixel(x, 0), btn.m_DrawImage.GetPixel(x, 0)) << x;
    }
}

namespace {

// A 40 x 30 image button in the test's main window with a 10 x 10 pure red face, on a grey
// normal and a dark grey hover background.
class ImgButtonWindow : public ::testing::Test {
protected:
    CImgButtonST btn;

    void SetUp() override
    {
        ASSERT_TRUE(btn.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30), &MainWnd(), 4321));
        CLPImage face;
        MakeSolid(&face, 10, 10);
        ASSERT_EQ(1, btn.SetIconImage(&face));
        btn.SetNormalBkColor(0x808080, FALSE);
        btn.SetHoverBkColor(0x404040, FALSE);
    }
    void TearDown() override
    {
        btn.DestroyWindow();
        PumpPending();
    }
    testutil::Pixels Printed() { return testutil::CaptureClient(btn, true); }
};

}  // namespace

TEST_F(ImgButtonWindow, FaceCentredAndBlendedByState)
{
    struct Case {
        const char* what;
        int mouseOn;
        BOOL enabled;
        DWORD face, bk;
    } cases[] = {
        {"normal", 0, TRUE, 0xE51A1A, 0x808080},    // 80 %: (255 * 204 + 128 * 52) / 256
        {"hover", 1, TRUE, 0xFE0000, 0x404040},     // full alpha over the hover background
        {"disabled", 0, FALSE, 0x666666, 0x808080}, // grey 76 at half alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        btn.m_bMouseOn = c.mouseOn;
        btn.EnableWindow(c.enabled);
        testutil::Pixels p = Printed();
        ASSERT_EQ(40, p.width);
        // the face covers (15, 10)-(25, 20)
        EXPECT_EQ(c.face, p.At(15, 10));
        EXPECT_EQ(c.face, p.At(24, 19));
        EXPECT_EQ(c.bk, p.At(14, 15)) << "left of the face";
        EXPECT_EQ(c.bk, p.At(20, 20)) << "below the face";
    }
}

TEST_F(ImgButtonWindow, WithTextShowsNoFace)
{
    btn.SetWindowText("Go");
    testutil::Pixels p = Printed();
    ASSERT_EQ(40, p.width);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_NE(0xE51A1Au, p.At(x, y)) << "face pixel at " << x << "," << y;
    EXPECT_TRUE(testutil::HasDarkPixel(p, 0, 0, 40, 30)) << "the text is drawn";
}

TEST_F(ImgButtonWindow, Gallery)
{
    // a round face with a soft edge
    CLPImage face;
    ASSERT_EQ(0, face.Create(24, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int d2 = (2 * x - 23) * (2 * x - 23) + (2 * y - 23) * (2 * y - 23);
            const int a = d2 < 400 ? 255 : d2 < 576 ? (576 - d2) * 255 / 176 : 0;
            face.PutPixel(x, y, CPixel::FromBGRA((BYTE)(40 + 8 * x), (BYTE)(200 - 4 * y), 60, (BYTE)a));
        }
    ASSERT_EQ(1, btn.SetIconImage(&face));
    btn.SetNormalBkColor(0xD2D2D2, FALSE);
    btn.SetHoverBkColor(0xF0F0F0, FALSE);
    struct Case {
        const char* name;
        int mouseOn;
        BOOL enabled;
    } cases[] = {{"imgbutton-normal", 0, TRUE}, {"imgbutton-hover", 1, TRUE}, {"imgbutton-disabled", 0, FALSE}};
    for (const Case& c : cases) {
        btn.m_bMouseOn = c.mouseOn;
        btn.EnableWindow(c.enabled);
        EXPECT_TRUE(testutil::SaveGallery(Printed(), c.name)) << c.name;
    }
}

namespace {

// A top-level window with the dialogs' background pattern, for a picture of several controls.
class PatternWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND) {
            RECT rc;
            ::GetClientRect(m_hWnd, &rc);
            ::FillRect((HDC)wParam, &rc, (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.m_hObject);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(ImgControlsGallery, TheSkinsFacesAndTheSliderThumb)
{
    // The skin folder that the build copies beside this program, as the editor has it.
    WorkDirScope workDir;
    ASSERT_TRUE(workDir.Set(contexttest::ExeFolder()));
    if (!g_AppContext.m_Skin.m_PatternBrush.m_hObject) {
        ASSERT_NE(0, g_AppContext.m_Skin.LoadColors());
    }
    static const char* const kFaces[] = {
        "bluesel.png", "inoutsel.png", "difsel.png", "batchblue.png", "chbk.png", "blur.png", "delbk.png", "dupsel.png",
        "mask.png",    "sepbk.png",    "open.png",   "save.png",      "help.png", "bkimage.png", "bkmask.png",
    };
    const int kFaceCount = (int)(sizeof(kFaces) / sizeof(kFaces[0]));
    const int kCell = 60, kButton = 56, kMargin = 8;
    const int width = 2 * kMargin + kFaceCount * kCell;

    PatternWnd sheet;
    ASSERT_TRUE(sheet.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, 240,
                               MainWnd().m_hWnd, nullptr));
    // one row a state: normal, under the mouse, disabled
    CImgButtonST buttons[3][kFaceCount];
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < kFaceCount; ++k) {
            CImgButtonST& b = buttons[row][k];
            const int x = kMargin + k * kCell, y = kMargin + row * kCell;
            ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE, CRect(x, y, x + kButton, y + kButton), &sheet,
                                 (UINT)(100 + row * kFaceCount + k)));
            ASSERT_EQ(1, b.LoadSkinIcon(kFaces[k])) << kFaces[k];
            b.SetNormalBkColor(0xD2D2D2, FALSE);
            b.SetHoverBkColor(0xF0F0F0, FALSE);
            b.m_bMouseOn = row == 1;
            b.EnableWindow(row != 2);
        }
    // the sliders with icon 286: integer and real values, enabled and disabled
    struct Slider {
        int integer;
        BOOL enabled;
        int nMin, nMax, nPos;
    } sliderCases[] = {{1, TRUE, 0, 100, 30}, {0, TRUE, 0, 100, 70}, {1, FALSE, 0, 100, 30}, {0, FALSE, 1, 100, 70}};
    CImgSliderCtrl sliders[4];
    for (int k = 0; k < 4; ++k) {
        const Slider& c = sliderCases[k];
        const int x = kMargin + k * 220, y = kMargin + 3 * kCell + 8;
        ASSERT_TRUE(sliders[k].Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(x, y, x + 200, y + 30), &sheet,
                                      (UINT)(200 + k)));
        sliders[k].m_bIntegerMode = c.integer;
        sliders[k].SetRange(c.nMin, c.nMax, FALSE);
        sliders[k].SetPos(c.nPos);
        sliders[k].EnableWindow(c.enabled);
    }
    sheet.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    EXPECT_TRUE(testutil::SaveGallery(testutil::CaptureClient(sheet.m_hWnd, false), "imgctl-skin"));
}
