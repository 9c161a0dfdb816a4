// The skinned push button: what it draws in each look and state, its icon layout, the skin
// strip background, hover tracking with its tip, and its cursor and tip settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SkinTestResource.h"
#include "SkinTestUtil.h"
#include "foundation/ButtonST.h"
#include "foundation/Skin.h"

using testutil::CaptureClient;
using testutil::DibCanvas;
using testutil::Pixels;
using testutil::PixelOf;

namespace {

const int kW = 100, kH = 30;
const UINT kButtonId = 9150;
const COLORREF kNormalBk = RGB(0xF0, 0xE8, 0xE0);
const COLORREF kHoverBk = RGB(0xD8, 0xE8, 0xF8);

DWORD Sys(int index)
{
    return PixelOf(::GetSysColor(index));
}

// The button's parent: counts the clicks it is told of.
class CButtonHost : public CWnd {
public:
    int m_nClicks = 0;
    // Like a button whose work runs on after the click: it stays off until the test enables it.
    bool m_bDisableOnClick = false;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
            ++m_nClicks;
            if (m_bDisableOnClick)
                ::EnableWindow((HWND)lParam, FALSE);
        }
        return CWnd::OnCommand(wParam, lParam);
    }
};

class ButtonSTTest : public ::testing::Test {
protected:
    CButtonHost host;
    CButtonST btn;

    void SetUp() override
    {
        skintest::EnsureSkinWorld();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, MainWnd().m_hWnd, nullptr));
        ASSERT_TRUE(btn.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 20 + kW, 20 + kH), &host, kButtonId));
        btn.SetNormalBkColor(kNormalBk, FALSE);
        btn.SetHoverBkColor(kHoverBk, FALSE);
        PumpPending();
    }
    void TearDown() override
    {
        ::ReleaseCapture();
        g_HelpTip.Hide();
        g_pButtonSkin = nullptr;
        g_ButtonSkin.Free();
        btn.DestroyWindow();
        host.DestroyWindow();
        PumpPending();
    }

    // What DrawItem draws for the given item state on a canvas of the button's size.
    Pixels Render(UINT itemState = 0)
    {
        DibCanvas canvas(kW, kH);
        CDC::FromHandle(canvas.Hdc())->FillSolidRect(0, 0, kW, kH, RGB(255, 0, 255));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = kButtonId;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = itemState;
        dis.hwndItem = btn.m_hWnd;
        dis.hDC = canvas.Hdc();
        dis.rcItem = RECT{0, 0, kW, kH};
        btn.DrawItem(&dis);
        return skintest::Grab(canvas);
    }
    POINT ScreenCentre() const
    {
        CRect rc;
        btn.GetWindowRect(&rc);
        return rc.CenterPoint();
    }
    static bool ParkCursor(POINT pt)
    {
        ::SetCursorPos(pt.x, pt.y);
        POINT now;
        ::GetCursorPos(&now);
        return now.x == pt.x && now.y == pt.y;
    }
    static LPARAM At(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }
    // A mouse message where the system would send it: to the window holding the capture, else
    // to the one under the point (the button or its host); the point in the button's client
    // coordinates.
    void Mouse(UINT msg, WPARAM keys, int x, int y)
    {
        POINT pt = {x, y};
        const bool over = x >= 0 && x < kW && y >= 0 && y < kH;
        HWND target = ::GetCapture() ? ::GetCapture() : over ? btn.m_hWnd : host.m_hWnd;
        ::MapWindowPoints(btn.m_hWnd, target, &pt, 1);
        ::SendMessageA(target, msg, keys, At(pt.x, pt.y));
    }
    bool Pushed() { return (btn.SendMessage(BM_GETSTATE) & BST_PUSHED) != 0; }
};

TEST_F(ButtonSTTest, CreatedOwnerDrawnFlatWithSystemColours)
{
    EXPECT_EQ((DWORD)BS_OWNERDRAW, btn.GetStyle() & BS_TYPEMASK);
    CButtonST fresh;
    EXPECT_EQ(1, fresh.m_bFlat);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), fresh.GetNormalBkColor());
    EXPECT_EQ(::GetSysColor(COLOR_BTNTEXT), fresh.GetHoverTextColor());
    btn.ResetNormalBkColor(FALSE);
    btn.ResetHoverBkColor(FALSE);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), btn.GetNormalBkColor());
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), btn.GetHoverBkColor());
}

TEST_F(ButtonSTTest, BordersAndBackgroundsByLookAndState)
{
    const DWORD N = PixelOf(kNormalBk), H = PixelOf(kHoverBk);
    const DWORD HL = Sys(COLOR_BTNHIGHLIGHT), SH = Sys(COLOR_BTNSHADOW);
    const DWORD LI = Sys(COLOR_3DLIGHT), DK = Sys(COLOR_3DDKSHADOW);
    const int r = kW - 1, b = kH - 1;
    struct Px {
        int x, y;
        DWORD want;
    };
    // A skin strip of one colour, and a painter whose tile is four colours of its own.
    ASSERT_EQ(0, g_ButtonSkin.Create(4, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x)
            g_ButtonSkin.PutPixel(x, y, CPixel::FromValue(0xFF00FF00u));
    CSkin painter;
    ASSERT_EQ(0, painter.m_TileImage.Create(2, 2));
    const DWORD tile[2][2] = {{0x103050, 0x305010}, {0x501030, 0x204060}};  // [y][x]
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            painter.m_TileImage.PutPixel(x, y, CPixel::FromValue(0xFF000000u | tile[y][x]));
    struct Case {
        const char* what;
        BOOL flat, mouseOn, pressed, useSkin;
        UINT state;
        CSkin* painter;  // with a painter the strip is loaded too
        std::vector<Px> px;
    } cases[] = {
        {"flat, normal: no border", 1, 0, 0, 0, 0, nullptr, {{0, 0, N}, {r, b, N}, {kW / 2, kH / 2, N}}},
        {"flat, mouse over: raised", 1, 1, 0, 0, 0, nullptr,
         {{0, 0, HL}, {0, b - 1, HL}, {r - 1, 0, HL}, {r, b, SH}, {r, 1, SH}, {1, b, SH}, {kW / 2, kH / 2, H}}},
        {"flat, SetPressed: sunken", 1, 0, 1, 0, 0, nullptr,
         {{0, 0, SH}, {0, b - 1, SH}, {r - 1, 0, SH}, {r, b, HL}, {r, 1, HL}, {1, b, HL}, {kW / 2, kH / 2, H}}},
        {"flat, selected: sunken", 1, 0, 0, 0, ODS_SELECTED, nullptr, {{0, 0, SH}, {r, b, HL}, {kW / 2, kH / 2, H}}},
        {"flat, pressed wins over the mouse", 1, 1, 1, 0, 0, nullptr, {{0, 0, SH}, {r, b, HL}}},
        {"flat, skin strip on, none loaded: grey frame round the plain colour", 1, 0, 0, 1, 0, nullptr,
         {{0, 0, 0xC8C8C8}, {r, 0, 0xC8C8C8}, {0, b, 0xC8C8C8}, {r, b, 0xC8C8C8}, {1, 1, N}, {kW / 2, kH / 2, N}}},
        {"classic", 0, 0, 0, 0, 0, nullptr, {{0, 0, HL}, {1, 1, LI}, {r, b, DK}, {r - 1, b - 1, SH}, {kW / 2, kH / 2, N}}},
        {"classic, focused: black frame inside", 0, 0, 0, 0, ODS_FOCUS, nullptr,
         {{0, 0, 0}, {r, b, 0}, {1, 1, HL}, {2, 2, LI}, {r - 1, b - 1, DK}, {r - 2, b - 2, SH}}},
        {"classic, pressed: shadow frame", 0, 0, 1, 0, 0, nullptr, {{0, 0, SH}, {r, b, SH}, {1, 1, H}, {kW / 2, kH / 2, H}}},
        {"flat, painter over a loaded strip: the tile from the corner, inside the grey frame", 1, 0, 0, 1, 0, &painter,
         {{0, 0, 0xC8C8C8},
          {r, b, 0xC8C8C8},
          {1, 1, tile[1][1]},
          {2, 1, tile[1][0]},
          {2, 2, tile[0][0]},
          {3, 2, tile[0][1]},
          {kW / 2, kH / 2, tile[1][0]}}},
    };
    for (const Case& c : cases) {
        btn.SetFlat(c.flat);
        btn.m_bMouseOn = c.mouseOn;
        btn.SetPressed(c.pressed);
        btn.SetUseSkin(c.useSkin);
        btn.m_pPainter = c.painter;
        g_pButtonSkin = c.painter ? &g_ButtonSkin : nullptr;
        Pixels p = Render(c.state);
        for (const Px& q : c.px)
            EXPECT_EQ(q.want, p.At(q.x, q.y)) << c.what << " at " << q.x << "," << q.y;
    }

    btn.m_pPainter = nullptr;
    g_pButtonSkin = nullptr;

    // the focus rectangle of a classic button: dotted, 3 pixels inside the black frame
    btn.SetFlat(FALSE);
    btn.m_bMouseOn = 0;
    btn.SetPressed(0);
    btn.SetUseSkin(0);
    Pixels focused = Render(ODS_FOCUS);
    int dots = 0;
    for (int x = 4; x < kW - 4; ++x)
        dots += focused.At(x, 4) != N;
    EXPECT_GT(dots, (kW - 8) / 3);
    for (int x = 5; x < kW - 5; ++x)
        ASSERT_EQ(N, focused.At(x, 5)) << x;
}

TEST_F(ButtonSTTest, SkinStripRowByState)
{
    // three rows of 3 pixels: red for disabled, green under the mouse, blue otherwise
    ASSERT_EQ(0, g_ButtonSkin.Create(4, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x)
            g_ButtonSkin.PutPixel(x, y, CPixel::FromValue(y < 3 ? 0xFFFF0000u : y < 6 ? 0xFF00FF00u : 0xFF0000FFu));
    g_pButtonSkin = &g_ButtonSkin;
    btn.SetUseSkin(1);
    struct Case {
        const char* what;
        BOOL enabled, mouseOn;
        DWORD fill, corner;
    } cases[] = {
        {"normal", TRUE, 0, 0x0000FF, 0xC8C8C8},
        {"mouse over", TRUE, 1, 0x00FF00, Sys(COLOR_BTNHIGHLIGHT)},
        {"disabled", FALSE, 0, 0xFF0000, 0xC8C8C8},
        {"disabled under the mouse", FALSE, 1, 0xFF0000, Sys(COLOR_BTNHIGHLIGHT)},
    };
    for (const Case& c : cases) {
        btn.EnableWindow(c.enabled);
        btn.m_bMouseOn = c.mouseOn;
        Pixels p = CaptureClient(btn.m_hWnd, true);
        ASSERT_EQ(kW, p.width) << c.what;
        EXPECT_EQ(c.fill, p.At(1, 1)) << c.what;
        EXPECT_EQ(c.fill, p.At(kW / 2, kH / 2)) << c.what;
        EXPECT_EQ(c.fill, p.At(kW - 2, kH - 2)) << c.what;
        EXPECT_EQ(c.corner, p.At(0, 0)) << c.what;
    }
}

TEST_F(ButtonSTTest, IconPlaceByAlignmentTextAndState)
{
    const DWORD RED = 0xFF0000, GREEN = 0x00FF00;
    btn.SetIcons(IDI_SKINTEST_RED, IDI_SKINTEST_GREEN, 16, 16);
    ASSERT_NE(nullptr, btn.m_hIconActive);
    ASSERT_NE(btn.m_hIconActive, btn.m_hIconNormal);
    struct Case {
        const char* what;
        int align;
        const char* text;
        BOOL mouseOn, pressed;
        int left, top;
        DWORD colour;
    } cases[] = {
        {"left of the text", 0, "Go", 0, 0, 3, 7, GREEN},
        {"left of the text, mouse over: active icon", 0, "Go", 1, 0, 3, 7, RED},
        {"left of the text, pressed: moved and active", 0, "Go", 0, 1, 4, 8, RED},
        {"alone", 0, "", 0, 0, 42, 7, GREEN},
        {"above the text", 1, "Go", 0, 0, 42, 15, GREEN},
        {"above, alone", 1, "", 0, 0, 42, 7, GREEN},
    };
    for (const Case& c : cases) {
        btn.SetIconAlign(c.align);
        btn.SetWindowText(c.text);
        btn.m_bMouseOn = c.mouseOn;
        btn.SetPressed(c.pressed);
        Pixels p = Render();
        int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (p.At(x, y) == c.colour) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        EXPECT_EQ(c.left, x0) << c.what;
        EXPECT_EQ(c.top, y0) << c.what;
        EXPECT_EQ(c.left + 15, x1) << c.what;
        EXPECT_EQ(std::min(c.top + 15, kH - 1), y1) << c.what;  // the button's edge clips it
    }

    // The text of the first case is centred in the space right of the icon: its ink is where
    // the same text's ink is when drawn at that place.
    btn.SetIconAlign(0);
    btn.SetWindowText("Go");
    btn.m_bMouseOn = 0;
    btn.SetPressed(0);
    auto inkColumns = [](const Pixels& p, int from, int* x0, int* x1) {
        *x0 = kW, *x1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = from; x < kW; ++x) {
                DWORD v = p.At(x, y);
                if ((v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && ((v >> 16) & 0xFF) < 0x60)
                    *x0 = std::min(*x0, x), *x1 = std::max(*x1, x);
            }
    };
    int tx0, tx1;
    inkColumns(Render(), 0, &tx0, &tx1);

    DibCanvas ref(kW, kH);
    HDC hdc = ref.Hdc();
    CDC::FromHandle(hdc)->FillSolidRect(0, 0, kW, kH, kNormalBk);
    if (btn.GetFont())
        ::SelectObject(hdc, btn.GetFont()->m_hObject);
    SIZE extent;
    ASSERT_TRUE(::GetTextExtentPoint32A(hdc, "Go", 2, &extent));
    const int spaceLeft = 16 + 3;  // the text space begins where the icon ends
    ::SetBkMode(hdc, TRANSPARENT);
    ::TextOutA(hdc, spaceLeft + (kW - extent.cx - spaceLeft) / 2, (kH - extent.cy) / 2, "Go", 2);
    int rx0, rx1;
    inkColumns(skintest::Grab(ref), 0, &rx0, &rx1);
    ASSERT_LT(rx0, rx1);
    EXPECT_EQ(rx0, tx0);
    EXPECT_EQ(rx1, tx1);
}

TEST_F(ButtonSTTest, HoverCapturesShowsTheTipAndLeavingEndsIt)
{
    btn.SetTipText("hover tip");
    CRect rc;
    btn.GetWindowRect(&rc);
    ASSERT_TRUE(ParkCursor(POINT{rc.right + 60, rc.bottom + 40}));

    btn.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
    EXPECT_EQ(btn.m_hWnd, ::GetCapture());
    EXPECT_EQ(1, btn.m_bMouseOn);
    Pixels raised = Render();
    EXPECT_EQ(Sys(COLOR_BTNHIGHLIGHT), raised.At(0, 0));
    EXPECT_EQ(Sys(COLOR_BTNSHADOW), raised.At(kW - 1, kH - 1));
    EXPECT_FALSE(g_HelpTip.IsWindowVisible());

    // the timer finds the mouse still there: the tip shows at the bottom-right corner less 5
    ASSERT_TRUE(ParkCursor(ScreenCentre()));
    btn.SendMessage(WM_MOUSEMOVE, 0, At(kW / 2, kH / 2));
    btn.SendMessage(WM_TIMER, 123);
    ASSERT_TRUE(g_HelpTip.IsWindowVisible());
    CRect tip;
    g_HelpTip.GetWindowRect(&tip);
    EXPECT_EQ(rc.right - 5, tip.left);
    EXPECT_EQ(rc.bottom - 5, tip.top);
    EXPECT_STREQ("hover tip", g_HelpTip.m_szText);
    EXPECT_FALSE(::KillTimer(btn.m_hWnd, 123));  // the timer went with it

    // moving out hides the tip, drops the border and lets the mouse go
    ASSERT_TRUE(ParkCursor(POINT{rc.right + 60, rc.bottom + 40}));
    btn.SendMessage(WM_MOUSEMOVE, 0, At(kW + 60, kH + 40));
    EXPECT_FALSE(g_HelpTip.IsWindowVisible());
    EXPECT_NE(btn.m_hWnd, ::GetCapture());
    EXPECT_EQ(0, btn.m_bMouseOn);
    EXPECT_EQ(PixelOf(kNormalBk), Render().At(0, 0));
}

TEST_F(ButtonSTTest, TheTimerLeavesTheTipAwayWhenTheMouseHasGone)
{
    btn.SetTipText("hover tip");
    btn.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
    CRect rc;
    btn.GetWindowRect(&rc);
    ASSERT_TRUE(ParkCursor(POINT{rc.right + 60, rc.bottom + 40}));
    btn.SendMessage(WM_TIMER, 123);
    EXPECT_FALSE(g_HelpTip.IsWindowVisible());
    EXPECT_FALSE(::KillTimer(btn.m_hWnd, 123));
}

TEST_F(ButtonSTTest, PressingHidesTheTipAndStillClicks)
{
    btn.SetTipText("hover tip");
    ASSERT_TRUE(ParkCursor(ScreenCentre()));
    btn.SendMessage(WM_MOUSEMOVE, 0, At(kW / 2, kH / 2));
    btn.SendMessage(WM_TIMER, 123);
    ASSERT_TRUE(g_HelpTip.IsWindowVisible());
    btn.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(kW / 2, kH / 2));
    EXPECT_FALSE(g_HelpTip.IsWindowVisible());
    btn.SendMessage(WM_LBUTTONUP, 0, At(kW / 2, kH / 2));
    EXPECT_EQ(1, host.m_nClicks);
}

// Pressing a hovered flat button makes the button take the capture once more, for itself: it
// must keep it, so that dragging off before releasing lets the button up without a click.
TEST_F(ButtonSTTest, PressingAHoveredButtonKeepsTheCaptureAndDraggingOffLetsItUp)
{
    Mouse(WM_MOUSEMOVE, 0, 5, 5);
    ASSERT_EQ(btn.m_hWnd, ::GetCapture());
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    EXPECT_EQ(btn.m_hWnd, ::GetCapture());
    EXPECT_TRUE(Pushed());
    EXPECT_EQ(1, btn.m_bMouseOn);

    Mouse(WM_MOUSEMOVE, MK_LBUTTON, kW + 60, kH + 40);
    Mouse(WM_LBUTTONUP, 0, kW + 60, kH + 40);
    EXPECT_FALSE(Pushed());
    EXPECT_NE(btn.m_hWnd, ::GetCapture());
    EXPECT_EQ(0, host.m_nClicks);

    // and a press released over the button still clicks
    Mouse(WM_MOUSEMOVE, 0, 5, 5);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    Mouse(WM_LBUTTONUP, 0, 5, 5);
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(1, host.m_nClicks);
}

TEST_F(ButtonSTTest, NoHoverTrackingWithTheButtonHeldOrInTheClassicLook)
{
    struct Case {
        const char* what;
        BOOL flat;
        WPARAM keys;
    } cases[] = {
        {"flat, entered with the left button down", TRUE, MK_LBUTTON},
        {"classic", FALSE, 0},
        {"classic, button down", FALSE, MK_LBUTTON},
    };
    for (const Case& c : cases) {
        btn.SetFlat(c.flat);
        btn.SendMessage(WM_MOUSEMOVE, c.keys, At(5, 5));
        EXPECT_NE(btn.m_hWnd, ::GetCapture()) << c.what;
        EXPECT_EQ(0, btn.m_bMouseOn) << c.what;
        EXPECT_FALSE(::KillTimer(btn.m_hWnd, 123)) << c.what;
    }
}

// Two quick clicks at one spot: the system makes the second a double-click, which a plain
// owner-drawn button only reports as such, without being pressed or clicked. Here the first
// click turns the button off and it comes back on before the second, as Next does in the
// batch review.
TEST_F(ButtonSTTest, AQuickSecondClickPressesAndClicksLikeTheFirst)
{
    host.m_bDisableOnClick = true;
    Mouse(WM_MOUSEMOVE, 0, 5, 5);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    Mouse(WM_LBUTTONUP, 0, 5, 5);
    ASSERT_EQ(1, host.m_nClicks);
    btn.EnableWindow(TRUE);
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 5, 5);
    EXPECT_TRUE(Pushed());
    EXPECT_EQ(btn.m_hWnd, ::GetCapture());
    Mouse(WM_LBUTTONUP, 0, 5, 5);
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(2, host.m_nClicks);
}

// Input as the system delivers it: a move to a screen point; a press and a release where the
// mouse is.
void MoveMouseTo(POINT pt)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = (LONG)(((LONGLONG)pt.x * 65536 + cx - 1) / cx);
    in.mi.dy = (LONG)(((LONGLONG)pt.y * 65536 + cy - 1) / cy);
    ::SendInput(1, &in, sizeof in);
}

void ClickWhereTheMouseIs()
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, in, sizeof in[0]);
}

// The same through the system's own input: the button, turned off by its click and on again,
// takes a second click with the mouse resting where the first one was.
TEST_F(ButtonSTTest, TurnedOffByItsClickAndOnAgainItTakesAClickWhereTheMouseRests)
{
    host.m_bDisableOnClick = true;
    ::SetForegroundWindow(MainWnd().m_hWnd);
    // the mouse comes onto the button from elsewhere
    CRect rc;
    btn.GetWindowRect(&rc);
    MoveMouseTo(POINT{rc.right + 60, rc.bottom + 40});
    MoveMouseTo(ScreenCentre());
    ASSERT_TRUE(PumpUntil([&] { return btn.m_bMouseOn == 1; }));
    ClickWhereTheMouseIs();
    ASSERT_TRUE(PumpUntil([&] { return host.m_nClicks == 1; }));
    btn.EnableWindow(TRUE);
    ClickWhereTheMouseIs();
    EXPECT_TRUE(PumpUntil([&] { return host.m_nClicks == 2; }, 3000));
    EXPECT_FALSE(Pushed());
    ParkCursor(POINT{0, 0});
}

TEST_F(ButtonSTTest, LosingTheFocusEndsTheHover)
{
    btn.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
    ASSERT_EQ(1, btn.m_bMouseOn);
    btn.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(0, btn.m_bMouseOn);
}

TEST_F(ButtonSTTest, TipTextKeepsAtMost255Characters)
{
    struct Case {
        size_t length;
        int answer;
    } cases[] = {{300, 256}, {255, 256}, {254, 255}, {0, 1}};
    for (const Case& c : cases) {
        std::string text(c.length, 'a');
        if (c.length)
            text[0] = 'b';
        EXPECT_EQ(c.answer, btn.SetTipText(text.c_str())) << c.length;
        EXPECT_EQ(text.substr(0, 255), std::string(btn.m_szTip)) << c.length;
    }
}

TEST_F(ButtonSTTest, CursorFromItsIdOrTheHand)
{
    struct Case {
        int id;
        BOOL answer;
        bool loaded;
    } cases[] = {{135, TRUE, true}, {9199, FALSE, false}, {135, TRUE, true}, {-1, TRUE, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, btn.SetCursorId(c.id)) << c.id;
        EXPECT_EQ(c.loaded, btn.m_hCursor != nullptr) << c.id;
    }
    // with none set, the hand is loaded when the mouse comes
    EXPECT_EQ(TRUE, (BOOL)btn.SendMessage(WM_SETCURSOR, (WPARAM)btn.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_NE(nullptr, btn.m_hCursor);
    EXPECT_EQ(btn.m_hCursor, ::GetCursor());
}

// The button's cursor is the one showing once the mouse has been over it: neither a new cursor
// nor the button's end may leave the system showing a destroyed one.
TEST_F(ButtonSTTest, TheShowingCursorIsNeverLeftDestroyed)
{
    struct Case {
        const char* what;
        bool deleteButton;
    } cases[] = {{"another cursor set", false}, {"button deleted", true}};
    for (const Case& c : cases) {
        CButtonST* p = new CButtonST;
        ASSERT_TRUE(p->Create("", WS_CHILD | WS_VISIBLE, CRect(150, 20, 200, 50), &host, kButtonId + 1)) << c.what;
        p->SendMessage(WM_SETCURSOR, (WPARAM)p->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        const HCURSOR shown = p->m_hCursor;
        ASSERT_NE(nullptr, shown) << c.what;
        ASSERT_EQ(shown, ::GetCursor()) << c.what;
        if (c.deleteButton)
            delete p;
        else
            EXPECT_TRUE(p->SetCursorId(135)) << c.what;
        const HCURSOR now = ::GetCursor();
        EXPECT_NE(shown, now) << c.what;
        ICONINFO info = {};
        EXPECT_TRUE(::GetIconInfo(now, &info)) << c.what << ": the current cursor is no cursor";
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (!c.deleteButton)
            delete p;
    }
}

// A button deleted while its control lives on leaves an ordinary push button: no timer of its
// own, no capture, the system's window procedure and a push-button type.
TEST_F(ButtonSTTest, DeletedWithItsControlAliveLeavesAnOrdinaryPushButton)
{
    HWND hPlain = ::CreateWindowExA(0, "BUTTON", "Plain", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 20, 60, 24,
                                    host.m_hWnd, (HMENU)(INT_PTR)(kButtonId + 2), nullptr, nullptr);
    ASSERT_NE(nullptr, hPlain);
    const LONG_PTR systemProc = ::GetWindowLongPtrA(hPlain, GWLP_WNDPROC);
    CButtonST* p = new CButtonST;
    ASSERT_TRUE(p->SubclassWindow(hPlain));
    ASSERT_EQ((DWORD)BS_OWNERDRAW, ::GetWindowLongA(hPlain, GWL_STYLE) & BS_TYPEMASK);
    p->SendMessage(WM_MOUSEMOVE, 0, At(5, 5));  // hover: the timer runs and the mouse is captured
    ASSERT_EQ(hPlain, ::GetCapture());
    delete p;

    EXPECT_NE(hPlain, ::GetCapture());
    EXPECT_FALSE(::KillTimer(hPlain, 123)) << "the hover timer outlived the button";
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hPlain));
    EXPECT_EQ(systemProc, ::GetWindowLongPtrA(hPlain, GWLP_WNDPROC));
    EXPECT_EQ((DWORD)BS_PUSHBUTTON, ::GetWindowLongA(hPlain, GWL_STYLE) & BS_TYPEMASK);
    ::DestroyWindow(hPlain);
}

// The mnemonic's ampersand is not drawn, so it takes no room: a caption with one sits exactly
// where the same caption without it does.
TEST_F(ButtonSTTest, AMnemonicDoesNotMoveTheCaption)
{
    btn.SetFont(&g_AppContext.m_Skin.m_Font, FALSE);
    btn.SetWindowText("GoGo");
    const Pixels plain = Render();
    btn.SetWindowText("&GoGo");
    const Pixels marked = Render();
    // every row with the letters' ink is the same; the underline below them is the difference
    int inked = 0;
    for (int y = 0; y < kH; ++y) {
        if (!testutil::HasDarkPixel(plain, 0, y, kW, y + 1))
            continue;
        ++inked;
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(plain.At(x, y), marked.At(x, y)) << x << "," << y;
    }
    EXPECT_GT(inked, 4);
    EXPECT_FALSE(plain == marked) << "no underline under the mnemonic";
}

TEST_F(ButtonSTTest, Gallery)
{
    ASSERT_EQ(0, g_ButtonSkin.Create(8, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 8; ++x) {
            int row = y / 10, k = y % 10;
            BYTE base = (BYTE)(row == 0 ? 0xC8 : row == 1 ? 0xF4 : 0xE8);
            BYTE v = (BYTE)(base - k * 3);
            g_ButtonSkin.PutPixel(x, y, CPixel::FromBGRA(v, row == 1 ? 0xD8 : v, row == 1 ? 0xB0 : v, 255));
        }
    btn.SetFont(&g_AppContext.m_Skin.m_Font, FALSE);
    struct Shot {
        const char* name;
        BOOL flat, mouseOn, pressed, useSkin, enabled, icon;
        UINT state;
    } shots[] = {
        {"button-flat-normal", 1, 0, 0, 0, 1, 0, 0},
        {"button-flat-hover", 1, 1, 0, 0, 1, 0, 0},
        {"button-flat-pressed", 1, 0, 1, 0, 1, 0, 0},
        {"button-flat-disabled", 1, 0, 0, 0, 0, 0, 0},
        {"button-classic", 0, 0, 0, 0, 1, 0, 0},
        {"button-classic-focus", 0, 0, 0, 0, 1, 0, ODS_FOCUS},
        {"button-strip-normal", 1, 0, 0, 1, 1, 0, 0},
        {"button-strip-hover", 1, 1, 0, 1, 1, 0, 0},
        {"button-strip-disabled", 1, 0, 0, 1, 0, 0, 0},
        {"button-icon", 1, 0, 0, 0, 1, 1, 0},
    };
    btn.SetWindowText("确定(&O)");
    for (const Shot& s : shots) {
        g_pButtonSkin = s.useSkin ? &g_ButtonSkin : nullptr;
        btn.SetFlat(s.flat);
        btn.m_bMouseOn = s.mouseOn;
        btn.SetPressed(s.pressed);
        btn.SetUseSkin(s.useSkin);
        btn.EnableWindow(s.enabled);
        if (s.icon)
            btn.SetIcons(IDI_SKINTEST_RED, IDI_SKINTEST_GREEN, 16, 16);
        EXPECT_TRUE(testutil::SaveGallery(Render(s.state), s.name)) << s.name;
    }
}

}  // namespace
