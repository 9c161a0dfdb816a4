// The skin (colours from the settings file, font, tiled fill, dithered gradient), the skinned
// dialog base (background, control colours, push buttons turned into skinned buttons and given
// back) and the worker's progress dialog on the skin's background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SkinTestResource.h"
#include "SkinTestUtil.h"
#include "foundation/ProcessThread.h"
#include "foundation/ButtonST.h"
#include "foundation/Skin.h"
#include "foundation/SkinDialog.h"
#include "res/resource.h"

using testutil::CaptureClient;
using testutil::DibCanvas;
using testutil::Pixels;
using testutil::PixelOf;

namespace {

// ---- gradient maths ----

int g_sequenceNext = 0;
int Sequence()  // 0, 1, 2, 3, 4, ...
{
    return g_sequenceNext++;
}
int AlwaysLow()  // dither -2 everywhere
{
    return 0;
}
int AlwaysHigh()  // dither +1 everywhere
{
    return 3;
}
int CrtRand()
{
    return rand();
}

TEST(SkinGradient, ExactPixelsOfASmallCase)
{
    // p0 on the top edge, p1 on the bottom edge of a 2 x 3 image; the dither runs -2, -1, 0, 1,
    // -2, -1 in pixel order. Rows: t = 0 (ramp entry 255), t = 1 (entry 128), t = 2 (entry 0).
    CLPImage img;
    ASSERT_EQ(0, img.Create(2, 3));
    g_sequenceNext = 0;
    SkinGradientPixels(&img, POINT{0, 0}, POINT{0, 2}, RGB(200, 100, 50), RGB(0, 255, 10), Sequence);
    struct Want {
        int x, y;
        BYTE b, g, r;
    } want[] = {
        // entry 255: (c1 + 255 c0) / 256 = red 199, green 100, blue 49
        {0, 0, 47, 98, 197},
        {1, 0, 48, 99, 198},
        // entry 128: red 100, green 177, blue 30
        {0, 1, 30, 177, 100},
        {1, 1, 31, 178, 101},
        // entry 0 is c1 kept within 2..253: red 2, green 253, blue 10
        {0, 2, 8, 251, 0},
        {1, 2, 9, 252, 1},
    };
    for (const Want& w : want) {
        CPixel p = img.GetPixel2(w.x, w.y);
        EXPECT_EQ(w.b, p.blue) << w.x << "," << w.y;
        EXPECT_EQ(w.g, p.green) << w.x << "," << w.y;
        EXPECT_EQ(w.r, p.red) << w.x << "," << w.y;
        EXPECT_EQ(255, p.alpha) << w.x << "," << w.y;
    }
}

TEST(SkinGradient, TopRowNearC0BottomRowNearC1AndChannelsStayInsideTheByte)
{
    struct Case {
        const char* what;
        int (*random)();
    } cases[] = {{"dither -2", AlwaysLow}, {"dither +1", AlwaysHigh}, {"rand", CrtRand}};
    const int w = 7, h = 40;
    // Extreme colours: without the ramp's clamp the dither would wrap white to black and back.
    const COLORREF c0 = RGB(255, 255, 255), c1 = RGB(0, 0, 0);
    for (const Case& c : cases) {
        srand(7);
        CLPImage img;
        ASSERT_EQ(0, img.Create(w, h));
        SkinGradientPixels(&img, POINT{3, 0}, POINT{3, h - 1}, c0, c1, c.random);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                CPixel p = img.GetPixel2(x, y);
                ASSERT_LE(p.blue, 254) << c.what;
                ASSERT_LE(p.green, 254) << c.what;
                ASSERT_LE(p.red, 254) << c.what;
                if (y == 0) {
                    ASSERT_GE(p.red, 250) << c.what << " top " << x;
                } else if (y == h - 1) {
                    ASSERT_LE(p.red, 3) << c.what << " bottom " << x;
                }
            }
        // in between it falls steadily
        EXPECT_GT(img.GetPixel2(3, h / 4).red, img.GetPixel2(3, 3 * h / 4).red) << c.what;
    }
}

TEST(SkinGradient, DrawsAtTheRectangleAndNothingForAnEmptyOne)
{
    const COLORREF paper = RGB(1, 2, 3);
    struct Case {
        const char* what;
        RECT rc;
        bool draws;
    } cases[] = {
        {"zero height", {5, 5, 15, 5}, false},
        {"zero width", {5, 5, 5, 15}, false},
        {"offset", {5, 6, 15, 26}, true},
        {"given upside down", {15, 26, 5, 6}, true},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(30, 30);
        CDC* pDC = CDC::FromHandle(canvas.Hdc());
        pDC->FillSolidRect(0, 0, 30, 30, paper);
        CSkin skin;
        // p0 on the rectangle's top edge, p1 on its bottom edge
        skin.GradientFill(pDC, c.rc, POINT{10, 6}, POINT{10, 25}, RGB(250, 250, 250), RGB(10, 10, 10));
        ::GdiFlush();
        int changed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                bool inside = x >= 5 && x < 15 && y >= 6 && y < 26;
                if (canvas.At(x, y) != PixelOf(paper)) {
                    ++changed;
                    ASSERT_TRUE(inside) << c.what << " " << x << "," << y;
                }
            }
        if (!c.draws) {
            EXPECT_EQ(0, changed) << c.what;
            continue;
        }
        EXPECT_EQ(10 * 20, changed) << c.what;
        EXPECT_GE(canvas.At(5, 6) & 0xFF, 246u) << c.what;   // top row about c0
        EXPECT_LE(canvas.At(14, 25) & 0xFF, 14u) << c.what;  // bottom row about c1
    }
}

// ---- tiled fill ----

TEST(SkinFillTiled, WithoutAnImageFillsTheBackColour)
{
    CSkin skin;
    skin.m_BackColor = RGB(0x12, 0x34, 0x56);
    DibCanvas canvas(12, 12);
    CDC* pDC = CDC::FromHandle(canvas.Hdc());
    pDC->FillSolidRect(0, 0, 12, 12, RGB(0, 0, 0));
    skin.FillTiled(pDC, RECT{0, 0, 10, 8});
    ::GdiFlush();
    EXPECT_EQ(PixelOf(RGB(0x12, 0x34, 0x56)), canvas.At(0, 0));
    EXPECT_EQ(PixelOf(RGB(0x12, 0x34, 0x56)), canvas.At(9, 7));
    EXPECT_EQ(0u, canvas.At(10, 7));
    EXPECT_EQ(0u, canvas.At(9, 8));
}

TEST(SkinFillTiled, TilesFromTheTopLeftAndTheLastTilesReachPast)
{
    CSkin skin;
    skin.m_BackColor = RGB(255, 0, 0);  // must not show
    ASSERT_EQ(0, skin.m_TileImage.Create(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            skin.m_TileImage.PutPixel(x, y, CPixel::FromValue(0xFF000000u | (DWORD)(0x20 * (x + 1)) << 8 | (DWORD)(0x40 * (y + 1))));
    DibCanvas canvas(12, 9);
    CDC* pDC = CDC::FromHandle(canvas.Hdc());
    pDC->FillSolidRect(0, 0, 12, 9, RGB(0, 0, 0));
    skin.FillTiled(pDC, RECT{0, 0, 7, 5});
    ::GdiFlush();
    // 7 x 5 takes three columns and three rows of tiles: 9 x 6 pixels
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            DWORD want = (x < 9 && y < 6) ? skin.m_TileImage.GetPixel(x % 3, y % 2) & 0xFFFFFF : 0;
            ASSERT_EQ(want, canvas.At(x, y)) << x << "," << y;
        }
}

TEST(SkinLoadImage, TheSkinFileBecomesTheTileOrNothingDoes)
{
    const std::string home = testutil::ScratchPath("skinhome");
    ::CreateDirectoryA(home.c_str(), nullptr);
    ::CreateDirectoryA((home + "\\skin").c_str(), nullptr);
    CLPImage picture;
    ASSERT_EQ(0, picture.Create(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.PutPixel(x, y, CPixel::FromBGRA((BYTE)(40 * x), (BYTE)(90 * y), 0x77, 255));
    CLPImageCodec codec;
    ASSERT_NE(0, codec.SaveFileWithAlpha((home + "\\skin\\tile.png").c_str(), &picture));

    char savedWorkDir[sizeof(g_AppContext.m_szWorkDir)];
    memcpy(savedWorkDir, g_AppContext.m_szWorkDir, sizeof(savedWorkDir));
    g_AppContext.InitWorkDirFrom((home + "\\Fennlight.exe").c_str());
    CSkin skin;
    EXPECT_EQ(0, skin.LoadImage("missing.png"));
    EXPECT_EQ(nullptr, skin.m_TileImage.m_pData);
    EXPECT_NE(0, skin.LoadImage("tile.png"));
    memcpy(g_AppContext.m_szWorkDir, savedWorkDir, sizeof(savedWorkDir));
    ASSERT_EQ(3u, skin.m_TileImage.m_nWidth);
    ASSERT_EQ(2u, skin.m_TileImage.m_nHeight);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture.GetPixel(x, y), skin.m_TileImage.GetPixel(x, y)) << x << "," << y;
}

// ---- colours, font and brush ----

TEST(SkinLoadColors, ReadsTheIntSettingsOverTheDefaults)
{
    contexttest::FreshProfile("skin-colors.ini");
    ASSERT_TRUE(g_AppContext.WriteInt("DarkColor", 0x010203));
    ASSERT_TRUE(g_AppContext.WriteInt("BackColor", 0x112233));
    ASSERT_TRUE(g_AppContext.WriteInt("BackDarkColor", 0x445566));
    CSkin skin;
    EXPECT_EQ(0, skin.m_BackColor);
    EXPECT_EQ(nullptr, skin.m_Font.GetSafeHandle());
    ASSERT_NE(0, skin.LoadColors());
    EXPECT_EQ(0x010203, skin.m_DarkColor);
    EXPECT_EQ(0xFFFFFF, skin.m_LightColor);
    EXPECT_EQ(0, skin.m_FontColor);
    EXPECT_EQ(0x112233, skin.m_BackColor);
    EXPECT_EQ(0xF0F0F0, skin.m_BackLightColor);
    EXPECT_EQ(0x445566, skin.m_BackDarkColor);

    LOGFONTA lf;
    ASSERT_EQ((int)sizeof(lf), skin.m_Font.GetLogFont(&lf));
    EXPECT_EQ(12, lf.lfHeight);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_EQ(ANSI_CHARSET, lf.lfCharSet);
    EXPECT_STREQ("宋体", lf.lfFaceName);

    // The pattern brush exists exactly when the editor's pattern bitmap does.
    HBITMAP hPattern = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(283));
    EXPECT_EQ(hPattern != nullptr, skin.m_PatternBrush.GetSafeHandle() != nullptr);
    if (hPattern)
        ::DeleteObject(hPattern);
    contexttest::FreshProfile("skin-after.ini");
}

TEST(SkinLoadColors, TheFontShowsGbkTextAsTheCharactersItMeans)
{
    // The skin's font says ANSI_CHARSET while the texts are GBK bytes: with code page 936 the
    // narrow text must come out as the same glyphs as the characters themselves.
    CSkin skin;
    ASSERT_NE(0, skin.LoadColors());
    const char* narrow = "确定取消";
    const wchar_t* wide = L"确定取消";
    Pixels drawn[2];
    for (int i = 0; i < 2; ++i) {
        DibCanvas canvas(80, 20);
        CDC* pDC = CDC::FromHandle(canvas.Hdc());
        pDC->FillSolidRect(0, 0, 80, 20, RGB(255, 255, 255));
        CFont* pOld = pDC->SelectObject(&skin.m_Font);
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        if (i == 0)
            ::TextOutA(canvas.Hdc(), 2, 2, narrow, (int)strlen(narrow));
        else
            ::TextOutW(canvas.Hdc(), 2, 2, wide, (int)wcslen(wide));
        pDC->SelectObject(pOld);
        drawn[i] = skintest::Grab(canvas);
    }
    EXPECT_TRUE(testutil::HasDarkPixel(drawn[1], 0, 0, 80, 20));
    EXPECT_TRUE(drawn[0] == drawn[1]);
}

// ---- skinned dialog ----

class CSkinTestDlg : public CSkinDialog {
public:
    CSkinTestDlg() : CSkinDialog(IDD_SKINTEST, &MainWnd()) {}
    CButtonST m_Bound;

    void DoDataExchange(CDataExchange* pDX) override
    {
        CSkinDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_SKINTEST_BOUND, m_Bound);
    }
};

class SkinDialogTest : public ::testing::Test {
protected:
    CSkinTestDlg dlg;

    void SetUp() override
    {
        skintest::EnsureSkinWorld();
        ASSERT_TRUE(dlg.Create(IDD_SKINTEST, &MainWnd()));
        dlg.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        PaintAll();
        PaintAll();
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        PumpPending();
    }
    void PaintAll()
    {
        dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpPending();
    }
    HWND Item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
};

TEST_F(SkinDialogTest, OnlyThePlainPushButtonBecomesASkinnedButtonOnce)
{
    ASSERT_EQ(1, dlg.m_AutoButtons.GetSize());
    CButtonST* pAuto = static_cast<CButtonST*>(dlg.m_AutoButtons[0]);
    EXPECT_EQ(Item(IDOK), pAuto->m_hWnd);
    EXPECT_EQ(pAuto, CWnd::FromHandlePermanent(Item(IDOK)));
    EXPECT_TRUE(pAuto->IsKindOf(RUNTIME_CLASS(CButtonST)));
    EXPECT_EQ(1, pAuto->m_bUseSkin);
    EXPECT_NE(nullptr, pAuto->m_hCursor);
    EXPECT_EQ((DWORD)BS_OWNERDRAW, ::GetWindowLongA(Item(IDOK), GWL_STYLE) & BS_TYPEMASK);

    // the check box stays a plain control
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(Item(IDC_SKINTEST_CHECK)));
    EXPECT_EQ((DWORD)BS_AUTOCHECKBOX, ::GetWindowLongA(Item(IDC_SKINTEST_CHECK), GWL_STYLE) & BS_TYPEMASK);

    // the button bound in the data exchange keeps its own object and settings
    EXPECT_EQ(&dlg.m_Bound, CWnd::FromHandlePermanent(Item(IDC_SKINTEST_BOUND)));
    EXPECT_EQ(0, dlg.m_Bound.m_bUseSkin);

    // more paints make no more objects
    PaintAll();
    EXPECT_EQ(1, dlg.m_AutoButtons.GetSize());
}

// Themed controls (common controls 6, which a program gets through a manifest) paint their own
// way: their push buttons must still ask for their colours, or no button would be skinned.
TEST(SkinDialogThemed, PushButtonsOfTheNewCommonControlsAreSkinnedToo)
{
    skintest::EnsureSkinWorld();
    const std::string manifest = testutil::ScratchPath("controls6.manifest");
    const char text[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
        "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\" "
        "publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/></dependentAssembly></dependency>\r\n"
        "</assembly>\r\n";
    ASSERT_TRUE(testutil::WriteFileBytes(manifest, std::vector<unsigned char>(text, text + sizeof(text) - 1)));
    ACTCTXA ctx = {};
    ctx.cbSize = sizeof(ctx);
    ctx.lpSource = manifest.c_str();
    HANDLE hCtx = ::CreateActCtxA(&ctx);
    ASSERT_NE(INVALID_HANDLE_VALUE, hCtx);
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(::ActivateActCtx(hCtx, &cookie));
    {
        CSkinTestDlg dlg;
        BOOL created = dlg.Create(IDD_SKINTEST, &MainWnd());
        ::DeactivateActCtx(0, cookie);
        ASSERT_TRUE(created);
        // only the new controls know this message
        SIZE ideal = {};
        EXPECT_TRUE(::SendDlgItemMessageA(dlg.m_hWnd, IDC_SKINTEST_CHECK, BCM_GETIDEALSIZE, 0, (LPARAM)&ideal));
        dlg.ShowWindow(SW_SHOWNOACTIVATE);
        for (int i = 0; i < 2; ++i) {
            dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpPending();
        }
        ASSERT_EQ(1, dlg.m_AutoButtons.GetSize());
        EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDOK), static_cast<CButtonST*>(dlg.m_AutoButtons[0])->m_hWnd);
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_SKINTEST_CHECK)));
        dlg.DestroyWindow();
        PumpPending();
    }
    ::ReleaseActCtx(hCtx);
}

TEST_F(SkinDialogTest, ControlColoursByKind)
{
    HBRUSH hPattern = (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle();
    ASSERT_NE(nullptr, hPattern);
    const COLORREF kUntouchedText = RGB(1, 2, 3);
    struct Case {
        const char* what;
        UINT msg;
        int id;
        HBRUSH brush;
        COLORREF text;  // 0xFFFFFFFF: whatever the default handling set
        int bkMode;
        bool patternSelected;
    } cases[] = {
        {"edit", WM_CTLCOLOREDIT, IDC_SKINTEST_EDIT, ::GetSysColorBrush(COLOR_WINDOW), 0xFFFFFFFF, OPAQUE, false},
        {"static", WM_CTLCOLORSTATIC, IDC_SKINTEST_LABEL, hPattern, 0x806464, TRANSPARENT, true},
        {"list box", WM_CTLCOLORLISTBOX, IDC_SKINTEST_LIST, nullptr, 0xFFFFFFFF, TRANSPARENT, true},
        {"check box", WM_CTLCOLORBTN, IDC_SKINTEST_CHECK, hPattern, 0xFFFFFFFF, TRANSPARENT, true},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(4, 4);
        HDC hdc = canvas.Hdc();
        ::SetTextColor(hdc, kUntouchedText);
        ::SetBkMode(hdc, OPAQUE);
        HGDIOBJ hBefore = ::GetCurrentObject(hdc, OBJ_BRUSH);
        HBRUSH got = (HBRUSH)::SendMessageA(dlg.m_hWnd, c.msg, (WPARAM)hdc, (LPARAM)Item(c.id));
        EXPECT_EQ(c.brush, got) << c.what;
        if (c.text != 0xFFFFFFFF) {
            EXPECT_EQ(c.text, ::GetTextColor(hdc)) << c.what;
        }
        EXPECT_EQ(c.bkMode, ::GetBkMode(hdc)) << c.what;
        HGDIOBJ hNow = ::GetCurrentObject(hdc, OBJ_BRUSH);
        EXPECT_EQ(c.patternSelected ? (HGDIOBJ)hPattern : hBefore, hNow) << c.what;
        ::SelectObject(hdc, hBefore);
    }
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(Item(IDC_SKINTEST_CHECK)));
    EXPECT_EQ(1, dlg.m_AutoButtons.GetSize());
}

TEST_F(SkinDialogTest, BackgroundIsAFramedPatternInsideAGreyBorder)
{
    Pixels p = CaptureClient(dlg.m_hWnd, true);
    ASSERT_GT(p.width, 20);
    const int w = p.width, h = p.height;
    EXPECT_EQ(0xC0C0C0u, p.At(0, 0));
    EXPECT_EQ(0xC0C0C0u, p.At(1, h / 2));
    EXPECT_EQ(0xC0C0C0u, p.At(w - 1, h - 1));
    EXPECT_EQ(0xF0F0F0u, p.At(2, 2));
    EXPECT_EQ(0xF0F0F0u, p.At(w / 2, 2));
    EXPECT_EQ(0xF0F0F0u, p.At(2, h / 2));
    EXPECT_EQ(0x8C8C8Cu, p.At(w - 3, h - 3));
    EXPECT_EQ(0x8C8C8Cu, p.At(w / 2, h - 3));
    EXPECT_EQ(0x8C8C8Cu, p.At(w - 3, h / 2));

    // Inside the frame lies the skin's pattern, laid from the client's top-left corner: where
    // no control stands (the bottom-right corner) it is what the brush paints on a canvas.
    DibCanvas canvas(w, h);
    ::SetBrushOrgEx(canvas.Hdc(), 0, 0, nullptr);
    RECT all = {0, 0, w, h};
    ::FillRect(canvas.Hdc(), &all, (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle());
    ::GdiFlush();
    for (int y = h - 30; y < h - 3; ++y)
        for (int x = w - 60; x < w - 3; ++x)
            ASSERT_EQ(canvas.At(x, y), p.At(x, y)) << x << "," << y;
}

// Deleting the dialog object deletes the buttons it made; each control is then an ordinary
// button again, the default one a default push button, before the dialog's window goes.
TEST(SkinDialogEnd, DeletingTheDialogLeavesOrdinaryButtons)
{
    skintest::EnsureSkinWorld();
    CSkinTestDlg* pDlg = new CSkinTestDlg;
    ASSERT_TRUE(pDlg->Create(IDD_SKINTEST, &MainWnd()));
    pDlg->ShowWindow(SW_SHOWNOACTIVATE);
    for (int i = 0; i < 2; ++i) {
        pDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpPending();
    }
    ASSERT_EQ(1, pDlg->m_AutoButtons.GetSize());
    static HWND s_hOk;
    static struct Seen {
        bool destroyed;
        DWORD type;
        CWnd* object;
        bool ourProc;
    } s_seen;
    s_hOk = ::GetDlgItem(pDlg->m_hWnd, IDOK);
    s_seen = Seen{false, 0, nullptr, false};
    ASSERT_EQ((DWORD)BS_OWNERDRAW, ::GetWindowLongA(s_hOk, GWL_STYLE) & BS_TYPEMASK);
    // The control's state is read as its window is destroyed with the dialog's.
    struct Hook {
        static LRESULT CALLBACK Proc(int nCode, WPARAM wParam, LPARAM lParam)
        {
            const CWPSTRUCT* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
            if (nCode == HC_ACTION && cwp->hwnd == s_hOk && cwp->message == WM_DESTROY && !s_seen.destroyed) {
                s_seen.destroyed = true;
                s_seen.type = ::GetWindowLongA(s_hOk, GWL_STYLE) & BS_TYPEMASK;
                s_seen.object = CWnd::FromHandlePermanent(s_hOk);
                s_seen.ourProc = (WNDPROC)::GetWindowLongPtrA(s_hOk, GWLP_WNDPROC) == AfxWndProc;
            }
            return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
        }
    };
    HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook::Proc, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hHook);
    delete pDlg;
    ::UnhookWindowsHookEx(hHook);
    PumpPending();
    ASSERT_TRUE(s_seen.destroyed);
    EXPECT_EQ((DWORD)BS_DEFPUSHBUTTON, s_seen.type);
    EXPECT_EQ(nullptr, s_seen.object);
    EXPECT_FALSE(s_seen.ourProc);
}

// The worker's progress dialog erases its background with the application skin's tiled fill:
// the back colour while there is no tile image, else the tile from the top-left corner.
TEST(SkinProgressDialog, TheBackgroundIsTheSkinsTiledFill)
{
    skintest::EnsureSkinWorld();
    CSkin& skin = g_AppContext.m_Skin;
    const int savedBack = skin.m_BackColor;
    skin.m_BackColor = RGB(0x21, 0x43, 0x65);
    const DWORD tile[2][3] = {{0x103050, 0x305010, 0x501030}, {0x204060, 0x604020, 0x406020}};  // [y][x]
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tile image" : "no tile image");
        if (tiled) {
            ASSERT_EQ(0, skin.m_TileImage.Create(3, 2));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    skin.m_TileImage.PutPixel(x, y, CPixel::FromValue(0xFF000000u | tile[y][x]));
        }
        CProcessProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_PROCESS_PROGRESS, &MainWnd()));
        Pixels p = CaptureClient(dlg.m_hWnd, true);
        dlg.DestroyWindow();
        PumpPending();
        ASSERT_GT(p.width, 10);
        const POINT corners[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {p.width - 1, p.height - 1}};
        for (const POINT& c : corners) {
            const DWORD want = tiled ? tile[c.y % 2][c.x % 3] : PixelOf(RGB(0x21, 0x43, 0x65));
            EXPECT_EQ(want, p.At(c.x, c.y)) << c.x << "," << c.y;
        }
    }
    skin.m_TileImage.Free();
    skin.m_BackColor = savedBack;
}

TEST_F(SkinDialogTest, ResizingRedrawsAtOnce)
{
    CRect rc;
    dlg.GetWindowRect(&rc);
    dlg.SetWindowPos(nullptr, 0, 0, rc.Width() + 40, rc.Height() + 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(::GetUpdateRect(dlg.m_hWnd, nullptr, FALSE));
}

TEST_F(SkinDialogTest, Gallery)
{
    dlg.GetDlgItem(IDC_SKINTEST_EDIT)->SetWindowText("edit");
    ::SendMessageA(Item(IDC_SKINTEST_LIST), LB_ADDSTRING, 0, (LPARAM) "list item");
    dlg.m_Bound.SetNormalBkColor(RGB(0xE8, 0xD0, 0xA0), TRUE);
    dlg.SetForegroundWindow();
    PaintAll();
    Pixels p = CaptureClient(dlg.m_hWnd, false);
    EXPECT_TRUE(testutil::SaveGallery(p, "skin-dialog"));

    // The dialog as the editor shows it: its push button from the real skin strip ("btnst.bmp"
    // of the skin folder beside the program) in each of the strip's states, on the real pattern.
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string strip(exe);
    strip.resize(strip.find_last_of('\\') + 1);
    strip += "skin\\btnst.bmp";
    ASSERT_EQ(0, g_ButtonSkin.LoadFromFile(strip.c_str())) << strip;
    ASSERT_GE(g_ButtonSkin.m_nHeight, 3u);
    g_pButtonSkin = &g_ButtonSkin;
    ASSERT_EQ(1, dlg.m_AutoButtons.GetSize());
    CButtonST* pOk = static_cast<CButtonST*>(dlg.m_AutoButtons[0]);
    CRect rc;
    pOk->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    struct Shot {
        const char* name;
        BOOL mouseOn, enabled;
    } shots[] = {
        {"skin-dialog-real-normal", 0, 1},
        {"skin-dialog-real-hover", 1, 1},
        {"skin-dialog-real-disabled", 0, 0},
    };
    std::vector<DWORD> faces;
    for (const Shot& s : shots) {
        pOk->m_bMouseOn = s.mouseOn;
        pOk->EnableWindow(s.enabled);
        PaintAll();
        p = CaptureClient(dlg.m_hWnd, false);
        ASSERT_GT(p.width, rc.right) << s.name;
        EXPECT_TRUE(testutil::SaveGallery(p, s.name)) << s.name;
        faces.push_back(p.At(rc.left + 3, rc.top + rc.Height() / 2));  // left of the caption
    }
    pOk->m_bMouseOn = 0;
    pOk->EnableWindow(TRUE);
    g_pButtonSkin = nullptr;
    g_ButtonSkin.Free();
    // each state shows its own row of the strip
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_NE(faces[0], faces[2]);
    EXPECT_NE(faces[1], faces[2]);
}

}  // namespace
