// The tip popup: its size, its place inside the parent, hiding when the mouse moves away, and
// what it draws.
#include <gtest/gtest.h>

#include <cstring>

#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/HelpTipWnd.h"

using testutil::CaptureClient;
using testutil::DibCanvas;
using testutil::HasDarkPixel;
using testutil::Pixels;
using testutil::PixelOf;

namespace {

const UINT_PTR kTipTimer = 323;

class HelpTipTest : public ::testing::Test {
protected:
    CHelpTipWnd tip;

    void SetUp() override
    {
        ASSERT_EQ(1, tip.Create("", 0, 0, &MainWnd()));
        ASSERT_FALSE(tip.IsWindowVisible());
    }
    void TearDown() override
    {
        tip.DestroyWindow();
        PumpPending();
    }
    // Puts the mouse somewhere inside the main window and checks that it got there.
    static POINT ParkCursor()
    {
        POINT home = {200, 150};
        ::SetCursorPos(home.x, home.y);
        POINT pt;
        ::GetCursorPos(&pt);
        EXPECT_EQ(home.x, pt.x);
        EXPECT_EQ(home.y, pt.y);
        return home;
    }
};

TEST(HelpTipMeasure, WithoutWindowCountsLinesAndBytes)
{
    struct Case {
        const char* text;
        int cx, cy;
    } cases[] = {
        {"a\r\n\r\nbcd", 3 * 6 + 10, 2 * 12 + 10},  // CR skipped, the run of breaks is one
        {"abc", 3 * 6 + 10, 12 + 10},
        {"\n\nxy\n", 2 * 6 + 10, 12 + 10},  // breaks at the ends make no lines
        {"a\rb", 2 * 6 + 10, 12 + 10},
        {"", 10, 10},
    };
    for (const Case& c : cases) {
        CHelpTipWnd tip;  // never created: no window
        strcpy(tip.m_szText, c.text);
        CSize size = tip.MeasureText();
        EXPECT_EQ(c.cx, size.cx) << c.text;
        EXPECT_EQ(c.cy, size.cy) << c.text;
    }
}

TEST(HelpTipPlace, FlipsAtTheEdgesOfAParentAwayFromTheScreenOrigin)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "tip parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 400, 300,
                                nullptr, nullptr));
    CHelpTipWnd tip;
    ASSERT_EQ(1, tip.Create("", 0, 0, &parent));
    tip.SetText("tip text");
    CRect rcTip;
    tip.GetWindowRect(&rcTip);
    const int w = rcTip.Width(), h = rcTip.Height();
    CRect rc;
    parent.GetClientRect(&rc);
    parent.ClientToScreen(&rc);
    ASSERT_GT(rc.left, 0);
    ASSERT_GT(rc.top, 0);

    struct Case {
        const char* what;
        int x, y;
        int wantX, wantY;
    } cases[] = {
        {"well inside", rc.left + 20, rc.top + 20, rc.left + 20, rc.top + 20},
        {"just fits at the right", rc.right - w, rc.top + 20, rc.right - w, rc.top + 20},
        {"near the right, still fits", rc.right - w - 2, rc.top + 20, rc.right - w - 2, rc.top + 20},
        {"past the right edge", rc.right - w + 1, rc.top + 20, rc.right - 2 * w + 1, rc.top + 20},
        {"near the bottom, still fits", rc.left + 20, rc.bottom - h - 2, rc.left + 20, rc.bottom - h - 2},
        {"past the bottom edge", rc.left + 20, rc.bottom - h + 1, rc.left + 20, rc.bottom - 2 * h + 1},
        {"past both", rc.right - 3, rc.bottom - 3, rc.right - 3 - w, rc.bottom - 3 - h},
    };
    for (const Case& c : cases) {
        tip.MoveInside(c.x, c.y);
        CRect r;
        tip.GetWindowRect(&r);
        EXPECT_EQ(c.wantX, r.left) << c.what;
        EXPECT_EQ(c.wantY, r.top) << c.what;
        EXPECT_EQ(w, r.Width()) << c.what;
    }
    tip.DestroyWindow();
    parent.DestroyWindow();
    PumpPending();
}

TEST_F(HelpTipTest, HidesOnlyWhenTheMouseMovedMoreThanTenPixels)
{
    struct Case {
        int dx, dy;
        bool visible;
    } cases[] = {
        // the ones that keep the tip first: each hidden tip has to be shown again
        {10, 0, true}, {-10, 10, true}, {0, -10, true}, {11, 0, false}, {-3, -11, false},
    };
    POINT home = ParkCursor();
    for (const Case& c : cases) {
        if (!tip.IsWindowVisible()) {
            ::SetCursorPos(home.x, home.y);
            tip.ShowAt(60, 60, "tip", nullptr);
            ASSERT_TRUE(tip.IsWindowVisible());
            EXPECT_EQ(home.x, tip.m_ptShown.x);
            EXPECT_EQ(home.y, tip.m_ptShown.y);
        }
        ::SetCursorPos(home.x + c.dx, home.y + c.dy);
        tip.SendMessage(WM_TIMER, kTipTimer);
        EXPECT_EQ(c.visible, !!tip.IsWindowVisible()) << c.dx << "," << c.dy;
    }
}

TEST_F(HelpTipTest, ItsOwnTimerHidesItWithinHalfASecond)
{
    POINT home = ParkCursor();
    tip.ShowAt(60, 60, "tip", nullptr);
    ASSERT_TRUE(tip.IsWindowVisible());
    // a tick already due is used up with the mouse still where the tip appeared
    PumpPending();
    ASSERT_TRUE(tip.IsWindowVisible());

    ::SetCursorPos(home.x + 30, home.y);
    const DWORD moved = ::GetTickCount();
    // Measured up to the pump that hides it: hiding a popup may keep Wine waiting for a window
    // manager for a while, which is not the tip's doing.
    DWORD pumpedAfter = 0;
    while (tip.IsWindowVisible() && ::GetTickCount() - moved < 5000) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        pumpedAfter = ::GetTickCount() - moved;
        PumpPending();
    }
    EXPECT_FALSE(tip.IsWindowVisible());
    // the next tick comes at most half a second after the move; the rest is room for a busy
    // machine, far below a period of whole seconds
    EXPECT_LE(pumpedAfter, 700u);
}

TEST_F(HelpTipTest, ASecondTextWhileVisibleIsDrawnAndKeepsTheFirstCursorPosition)
{
    POINT home = ParkCursor();
    tip.ShowAt(50, 60, "1111", nullptr);
    PumpPending();
    Pixels first = CaptureClient(tip, false);
    ASSERT_TRUE(first == CaptureClient(tip, true)) << "the shown tip is what it paints";

    ::SetCursorPos(home.x + 5, home.y);  // the mouse moves on to the next control
    tip.ShowAt(55, 60, "2222", nullptr);
    PumpPending();
    EXPECT_EQ(home.x, tip.m_ptShown.x);
    EXPECT_EQ(home.y, tip.m_ptShown.y);
    Pixels painted = CaptureClient(tip, true);
    ASSERT_FALSE(painted == first) << "the texts must look different";
    Pixels shown = CaptureClient(tip, false);
    EXPECT_TRUE(shown == painted) << "the screen still shows the first text";
}

TEST_F(HelpTipTest, SizedToTheTextWithFivePixelsAroundItAndDrawnFromThere)
{
    const char* const text = "Magic wand (W)";
    tip.SetText(text);
    Pixels painted = CaptureClient(tip, true);

    CDC* pDC = tip.GetDC();
    CFont* pOldFont = pDC->SelectObject(&tip.m_Font);
    CSize ext = pDC->GetTextExtent(text, (int)strlen(text));
    pDC->SelectObject(pOldFont);
    tip.ReleaseDC(pDC);
    CRect rc;
    tip.GetWindowRect(&rc);
    EXPECT_EQ(ext.cx + 10, rc.Width());
    EXPECT_EQ(ext.cy + 10, rc.Height());
    ASSERT_EQ(rc.Width(), painted.width);
    ASSERT_EQ(rc.Height(), painted.height);

    // the tip as it should look, drawn here
    DibCanvas canvas(painted.width, painted.height);
    CDC* pCanvas = CDC::FromHandle(canvas.Hdc());
    CRect all(0, 0, painted.width, painted.height);
    pCanvas->FillSolidRect(&all, 0xE0FFF0);
    CBrush frame(0x808080);
    pCanvas->FrameRect(&all, &frame);
    pOldFont = pCanvas->SelectObject(&tip.m_Font);
    pCanvas->SetTextColor(0);
    pCanvas->SetBkMode(TRANSPARENT);
    pCanvas->TextOut(5, 5, text, (int)strlen(text));
    pCanvas->SelectObject(pOldFont);
    ::GdiFlush();
    ASSERT_TRUE(HasDarkPixel(painted, 5, 5, painted.width - 5, painted.height - 5));
    for (int y = 0; y < painted.height; ++y)
        for (int x = 0; x < painted.width; ++x)
            ASSERT_EQ(canvas.At(x, y), painted.At(x, y)) << "at " << x << "," << y;
}

TEST_F(HelpTipTest, DrawsLinesWithoutCarriageReturnsOrEmptyLines)
{
    tip.SetText("AB");
    Pixels a = CaptureClient(tip, true);
    tip.SetText("CD");
    Pixels c = CaptureClient(tip, true);
    tip.SetText("AB\r\n\r\nCD");
    Pixels both = CaptureClient(tip, true);

    // background and frame
    EXPECT_EQ(PixelOf(0x808080), both.At(0, 0));
    EXPECT_EQ(PixelOf(0x808080), both.At(both.width - 1, both.height - 1));
    EXPECT_EQ(PixelOf(0xE0FFF0), both.At(2, 2));
    // sized for two lines, 12 pixels apart
    EXPECT_EQ(a.height + 12, both.height);
    ASSERT_TRUE(HasDarkPixel(a, 5, 5, a.width - 1, 17));
    ASSERT_TRUE(HasDarkPixel(c, 5, 5, c.width - 1, 17));

    // the first line is "AB" alone (no glyph for the carriage return), the second is "CD" one
    // line below, not two
    for (int y = 1; y < 17; ++y)
        for (int x = 1; x < both.width - 1; ++x) {
            DWORD want = x < a.width - 1 ? a.At(x, y) : PixelOf(0xE0FFF0);
            ASSERT_EQ(want, both.At(x, y)) << "first line at " << x << "," << y;
        }
    for (int y = 17; y < 29; ++y)
        for (int x = 1; x < both.width - 1; ++x) {
            DWORD want = x < c.width - 1 ? c.At(x, y - 12) : PixelOf(0xE0FFF0);
            ASSERT_EQ(want, both.At(x, y)) << "second line at " << x << "," << y;
        }
}

}  // namespace
