// The image slider: the value it shows, where it draws the thumb and the value, the number
// typed after a click on the value, and the messages it takes over from the common control.
// Its pictures are read from the screen after a repaint, so that they show what its erase and
// paint handlers put there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SkinTestUtil.h"
#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/AppContext.h"
#include "foundation/ImgSliderCtrl.h"

using testutil::CaptureClient;
using testutil::DibCanvas;
using testutil::Pixels;
using skintest::Grab;

namespace {

const UINT kSliderId = 1234;

// Counts the drag-end notifications that reach it.
class NotifyParent : public CWnd {
public:
    int m_nReleased = 0;
    NMHDR m_last = {};
    WPARAM m_wLast = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == (UINT)NM_RELEASEDCAPTURE) {
            ++m_nReleased;
            m_last = *reinterpret_cast<NMHDR*>(lParam);
            m_wLast = wParam;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Records what reaches the window.
class WatchedSlider : public CImgSliderCtrl {
public:
    std::vector<WPARAM> m_setPosRedraw;  // wParam of every TBM_SETPOS
    std::vector<int> m_downX;            // x of every WM_LBUTTONDOWN
    int m_nPaints = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TBM_SETPOS)
            m_setPosRedraw.push_back(wParam);
        if (message == WM_LBUTTONDOWN)
            m_downX.push_back((short)LOWORD(lParam));
        if (message == WM_PAINT)
            ++m_nPaints;
        return CImgSliderCtrl::WindowProc(message, wParam, lParam);
    }
};

// What the slider handed to the input box, and what the user typed.
struct InputBoxFake {
    int calls = 0;
    std::string prefilled, title, prompt;
    int maxChars = 0;
    BOOL allowCancel = FALSE, prefill = FALSE;
    const char* typed = "";
    BOOL confirmed = TRUE;
};
InputBoxFake g_fake;

BOOL FakeInputBox(char* pszBuffer, int nMaxChars, const char* pszTitle, const char* pszPrompt, BOOL bAllowCancel,
                  BOOL bPrefill)
{
    ++g_fake.calls;
    g_fake.prefilled = pszBuffer;
    g_fake.maxChars = nMaxChars;
    g_fake.title = pszTitle;
    g_fake.prompt = pszPrompt;
    g_fake.allowCancel = bAllowCancel;
    g_fake.prefill = bPrefill;
    strncpy(pszBuffer, g_fake.typed, (size_t)nMaxChars);
    pszBuffer[nMaxChars] = 0;
    return g_fake.confirmed;
}

// A slider of 124 x 30 pixels (a channel of 100 pixels from x 12 to 112) on a parent of its
// own, inside the test's main window.
class SliderTest : public ::testing::Test {
protected:
    NotifyParent parent;
    WatchedSlider slider;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &MainWnd(), 77));
        ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 134, 40), &parent, kSliderId));
        slider.SetRange(0, 100, FALSE);
        // the erase and the disabled channel area use the dialogs' background pattern
        if (!g_AppContext.m_Skin.m_PatternBrush.m_hObject) {
            ASSERT_NE(0, g_AppContext.m_Skin.LoadColors());
        }
        ASSERT_NE(nullptr, g_AppContext.m_Skin.m_PatternBrush.m_hObject);
        g_fake = InputBoxFake();
        g_pfnRunInputBox = FakeInputBox;
        if (g_AppContext.FindText("inputnum") < 0)
            g_AppContext.LoadDefaultTexts();
    }
    void TearDown() override
    {
        g_pfnRunInputBox = nullptr;
        slider.DestroyWindow();
        parent.DestroyWindow();
        PumpPending();
    }
    void Show(int nMin, int nMax, int nPos)
    {
        slider.SetRange(nMin, nMax, FALSE);
        slider.SetPosRedraw(nPos);
    }
    // The slider as the screen shows it after an erase and a paint. The gradients' dither comes
    // from the C library's random numbers: started from the same seed, two paints of the same
    // state give the same pixels.
    Pixels Shot()
    {
        srand(7);
        slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        return CaptureClient(slider.m_hWnd, false);
    }
    void ClickValue()
    {
        const CPoint c = slider.m_rcValue.CenterPoint();
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    }
};

// Whether some pixel in [x0, x1) x [y0, y1) is blue (the value text in integer mode).
bool HasBlue(const Pixels& p, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            DWORD v = p.At(x, y);
            if ((v & 0xFF) >= 0x80 && ((v >> 8) & 0xFF) < 0x60 && ((v >> 16) & 0xFF) < 0x60)
                return true;
        }
    return false;
}

// The grey level of a grey pixel; -1 for a coloured one.
int Grey(DWORD v)
{
    const int b = (int)(v & 0xFF), g = (int)((v >> 8) & 0xFF), r = (int)((v >> 16) & 0xFF);
    return b == g && g == r ? b : -1;
}

// Whether the grey level lies in [lo, hi] (a coloured pixel never does).
::testing::AssertionResult GreyIn(const Pixels& p, int x, int y, int lo, int hi)
{
    const int g = Grey(p.At(x, y));
    if (g >= lo && g <= hi)
        return ::testing::AssertionSuccess();
    char buf[96];
    snprintf(buf, sizeof(buf), "pixel %06lX at %d,%d, not a grey in %02X..%02X", (unsigned long)p.At(x, y), x, y, lo,
             hi);
    return ::testing::AssertionFailure() << buf;
}

// What the dialogs' background pattern puts under a window of that size.
Pixels PatternUnder(int w, int h)
{
    DibCanvas c(w, h);
    const RECT rc = {0, 0, w, h};
    ::FillRect(c.Hdc(), &rc, (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.m_hObject);
    return Grab(c);
}

// The bounding box of the pixels where two pictures differ; empty when they are the same.
CRect Differing(const Pixels& a, const Pixels& b)
{
    CRect box(0, 0, 0, 0);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                if (box.IsRectEmpty()) {
                    box.SetRect(x, y, x + 1, y + 1);
                } else {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
    return box;
}

// Where icon 286 shows, relative to its top-left corner: what drawing it changes on a colour it
// does not hold.
CRect ThumbIconExtent()
{
    HICON hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(286), IMAGE_ICON, 0, 0,
                                      LR_DEFAULTCOLOR);
    if (!hIcon)
        return CRect(0, 0, 0, 0);
    DibCanvas bare(16, 16), drawn(16, 16);
    const RECT all = {0, 0, 16, 16};
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(bare.Hdc(), &all, magenta);
    ::FillRect(drawn.Hdc(), &all, magenta);
    ::DeleteObject(magenta);
    ::DrawIconEx(drawn.Hdc(), 0, 0, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(hIcon);
    return Differing(Grab(bare), Grab(drawn));
}

}  // namespace

TEST_F(SliderTest, DisplayValueIsQuadraticFromZero)
{
    struct Case {
        int nMin, nMax, nPos;
        double want;
    } cases[] = {
        {0, 100, 50, 25.0}, {1, 100, 50, 50.0}, {0, 100, 100, 100.0}, {0, 200, 50, 12.5},
        {-10, 10, -5, -5.0}, {0, 100, 0, 0.0},
        {0, 0, 0, 0.0},  // an empty range shows 0, not a division by zero
    };
    for (const Case& c : cases) {
        Show(c.nMin, c.nMax, c.nPos);
        ASSERT_EQ(c.nPos, slider.GetPos());
        const double got = slider.GetDisplayValue();
        EXPECT_FALSE(std::isnan(got)) << c.nMin << ".." << c.nMax;
        EXPECT_DOUBLE_EQ(c.want, got) << c.nPos << " of " << c.nMin << ".." << c.nMax;
    }
}

TEST_F(SliderTest, ThumbAndValueFollowThePosition)
{
    // thumb x = 12 + (pos - min) * 100 / (max - min); the value goes to the channel's left end
    // once the thumb is right of its middle (62), else 20 pixels before its right end
    struct Case {
        int nMin, nMax, nPos;
        int px, textX;
    } cases[] = {
        {0, 100, 0, 12, 92}, {0, 100, 50, 62, 92}, {0, 100, 51, 63, 12}, {0, 100, 100, 112, 12},
        {0, 3, 1, 45, 92},  // 100 / 3 truncated
        {5, 5, 5, 12, 92},  // an empty range keeps the thumb at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPos);
        Show(c.nMin, c.nMax, c.nPos);
        // m = 30 / 2 + 1 = 16, e = 19
        EXPECT_EQ(CRect(c.px - 6, 7, c.px + 6, 19), slider.m_rcThumb);
        EXPECT_EQ(c.textX, slider.m_rcValue.left);
        EXPECT_EQ(-2, slider.m_rcValue.top);
        EXPECT_GT(slider.m_rcValue.Width(), 0);
    }
    slider.EnableWindow(FALSE);
    slider.RedrawWindow();
    EXPECT_TRUE(slider.m_rcThumb.IsRectEmpty()) << "no thumb to grab while disabled";
}

TEST_F(SliderTest, ValueTextAtTheRightAtTheStartAndAtTheLeftAtTheEnd)
{
    Show(0, 100, 0);
    Pixels p = Shot();
    ASSERT_EQ(124, p.width);
    EXPECT_TRUE(HasBlue(p, 92, 0, 124, 9)) << "the value at the right";
    EXPECT_FALSE(HasBlue(p, 0, 0, 62, 9));

    Show(0, 100, 100);
    p = Shot();
    EXPECT_TRUE(HasBlue(p, 12, 0, 40, 9)) << "the value at the left";
    EXPECT_FALSE(HasBlue(p, 62, 0, 124, 9));

    slider.m_bShowValue = 0;
    p = Shot();
    EXPECT_FALSE(HasBlue(p, 0, 0, 124, 9)) << "no value shown";
}

TEST_F(SliderTest, RealModeShowsTheScaledValueInBlack)
{
    slider.m_bIntegerMode = 0;
    Show(0, 100, 50);  // 100 * 0.5^2
    const Pixels p = Shot();
    ASSERT_EQ(124, p.width);

    // measured with the value font: at the channel's right end less 20, from 2 above the client
    SIZE size = {0, 0};
    {
        HDC hdc = ::GetDC(slider.m_hWnd);
        HGDIOBJ old = ::SelectObject(hdc, slider.m_Font.m_hObject);
        ASSERT_TRUE(::GetTextExtentPoint32A(hdc, "25.0", 4, &size));
        ::SelectObject(hdc, old);
        ::ReleaseDC(slider.m_hWnd, hdc);
    }
    ASSERT_GT(size.cx, 0);
    EXPECT_EQ(CRect(92, -2, 92 + size.cx, size.cy - 7), slider.m_rcValue);

    // the same text drawn in black with that font over the pattern, pixel for pixel
    DibCanvas want(124, 30);
    const RECT all = {0, 0, 124, 30};
    ::FillRect(want.Hdc(), &all, (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.m_hObject);
    HGDIOBJ old = ::SelectObject(want.Hdc(), slider.m_Font.m_hObject);
    ::SetBkMode(want.Hdc(), TRANSPARENT);
    ::SetTextColor(want.Hdc(), 0);
    ::TextOutA(want.Hdc(), 92, -2, "25.0", 4);
    ::SelectObject(want.Hdc(), old);
    const Pixels text = Grab(want);
    for (int y = 0; y < 12; ++y)
        for (int x = 80; x < 124; ++x)
            ASSERT_EQ(text.At(x, y), p.At(x, y)) << "at " << x << "," << y;
    EXPECT_TRUE(testutil::HasDarkPixel(p, 92, 0, 124, 10));
    EXPECT_FALSE(HasBlue(p, 0, 0, p.width, p.height)) << "nothing blue in real mode";
}

TEST_F(SliderTest, TypedAnswerMovesTheSliderAndTellsTheParent)
{
    struct Case {
        const char* typed;
        BOOL confirmed;
        int wantPos, wantNotes;
    } cases[] = {
        {"abc", TRUE, 40, 0},  {"1.5", TRUE, 40, 0}, {"40", TRUE, 40, 0},  // the same value: no news
        {"", TRUE, 40, 0},     // nothing typed is no number, not 0
        {"-", TRUE, 40, 0},    {"70", FALSE, 40, 0},  // cancelled
        {"250", TRUE, 100, 1},  // kept within the range
        {"9999999999999999", TRUE, 100, 1},
        {"-5", TRUE, 0, 1},    {"70", TRUE, 70, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Show(0, 100, 40);
        g_fake = InputBoxFake();
        g_fake.typed = c.typed;
        g_fake.confirmed = c.confirmed;
        parent.m_nReleased = 0;
        slider.m_setPosRedraw.clear();
        ClickValue();
        ASSERT_EQ(1, g_fake.calls);
        EXPECT_EQ(c.wantPos, slider.GetPos());
        EXPECT_EQ(c.wantNotes, parent.m_nReleased);
        if (c.wantNotes) {
            EXPECT_EQ(slider.m_hWnd, parent.m_last.hwndFrom);
            EXPECT_EQ(kSliderId, parent.m_last.idFrom);
            EXPECT_EQ(kSliderId, parent.m_wLast);
        }
    }
    // what the box was asked
    EXPECT_EQ("40", g_fake.prefilled);
    EXPECT_EQ(16, g_fake.maxChars);
    EXPECT_EQ("请输入0-100的整数", g_fake.title);
    EXPECT_EQ(g_fake.title, g_fake.prompt);
    EXPECT_TRUE(g_fake.allowCancel);
    EXPECT_TRUE(g_fake.prefill);
}

TEST_F(SliderTest, OnlyAClickOnTheValueInIntegerModeAsks)
{
    Show(0, 100, 40);
    g_fake.typed = "70";
    // on the channel: the common control's own click
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 17));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 17));
    EXPECT_EQ(0, g_fake.calls);

    slider.m_bIntegerMode = 0;
    slider.RedrawWindow();
    ClickValue();
    slider.SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(0, g_fake.calls);

    slider.m_bIntegerMode = 1;
    slider.RedrawWindow();
    g_pfnRunInputBox = nullptr;
    const int pos = slider.GetPos();
    ClickValue();
    EXPECT_EQ(pos, slider.GetPos()) << "no input box, no change";
}

TEST_F(SliderTest, PostedSetPosRepaintsAtOnce)
{
    Show(0, 100, 10);
    PumpPending();
    slider.m_setPosRedraw.clear();
    // posted without asking for a redraw: the slider takes it over as a redrawing set
    slider.PostMessage(TBM_SETPOS, FALSE, 70);
    PumpPending();
    EXPECT_EQ(70, slider.GetPos());
    ASSERT_EQ(1u, slider.m_setPosRedraw.size()) << "the posted message itself is consumed";
    EXPECT_EQ((WPARAM)TRUE, slider.m_setPosRedraw[0]);

    MSG msg = {slider.m_hWnd, TBM_SETPOS, FALSE, 30, 0, {0, 0}};
    const int paints = slider.m_nPaints;
    EXPECT_TRUE(slider.PreTranslateMessage(&msg));
    EXPECT_EQ(30, slider.GetPos());
    EXPECT_GT(slider.m_nPaints, paints);
    EXPECT_FALSE(::GetUpdateRect(slider.m_hWnd, nullptr, FALSE)) << "painted, nothing left to paint";

    // sent directly, it is repainted after the common control has moved the thumb
    const int before = slider.m_nPaints;
    slider.SendMessage(TBM_SETPOS, FALSE, 55);
    EXPECT_GT(slider.m_nPaints, before);
    EXPECT_EQ(55, slider.GetPos());
    EXPECT_EQ(CRect(67 - 6, 7, 67 + 6, 19), slider.m_rcThumb);
}

TEST_F(SliderTest, AClickOnTheThumbGrabsItAtItsCentre)
{
    Show(0, 100, 50);  // thumb 56..68
    struct Case {
        int x, want;
    } cases[] = {{57, 63}, {67, 63}, {62, 63}, {56, 56}, {68, 68}, {20, 20}};
    for (const Case& c : cases) {
        MSG msg = {slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 17), 0, {0, 0}};
        EXPECT_FALSE(slider.PreTranslateMessage(&msg));
        EXPECT_EQ(c.want, (short)LOWORD(msg.lParam)) << c.x;
        EXPECT_EQ(17, HIWORD(msg.lParam));
    }
    // through the message loop
    slider.m_downX.clear();
    slider.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(58, 17));
    slider.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(63, 17));
    PumpPending();
    ASSERT_EQ(1u, slider.m_downX.size());
    EXPECT_EQ(63, slider.m_downX[0]);
    EXPECT_EQ(50, slider.GetPos()) << "grabbed at its centre, the thumb does not jump";
}

TEST_F(SliderTest, Gallery)
{
    struct Case {
        const char* name;
        BOOL enabled;
        int integer;
        int nMin, nMax, nPos;
    } cases[] = {
        {"slider-integer", TRUE, 1, 0, 100, 30},
        {"slider-real", TRUE, 0, 0, 100, 70},
        {"slider-disabled-integer", FALSE, 1, 0, 100, 30},
        {"slider-disabled-real", FALSE, 0, 1, 100, 70},
    };
    for (const Case& c : cases) {
        slider.m_bIntegerMode = c.integer;
        slider.EnableWindow(c.enabled);
        Show(c.nMin, c.nMax, c.nPos);
        EXPECT_TRUE(testutil::SaveGallery(Shot(), c.name)) << c.name;
    }
}

TEST_F(SliderTest, ChannelFilledUpToTheThumb)
{
    // Rows 17 and 18 lie inside the channel (outlined at rows 16 and 19, from x 12 to 112). Its
    // own gradient runs top to bottom: 0xC0 on row 17, halfway to white on row 18. The filled
    // part runs left to right from 0xDC at x 13 towards white at the thumb. The dither moves a
    // level by -2 to +1.
    Show(0, 100, 0);
    Pixels p = Shot();
    for (int x = 20; x < 112; ++x) {
        ASSERT_TRUE(GreyIn(p, x, 17, 0xBE, 0xC1)) << "no filled bar at 0";
        ASSERT_TRUE(GreyIn(p, x, 18, 0xDD, 0xE0));
    }

    // at 50 the thumb stands at x 62 and covers x 54 to 69
    Show(0, 100, 50);
    p = Shot();
    for (int x = 13; x < 54; ++x) {
        // 0xDC + (0xFF - 0xDC) * (x - 13) / 49, within a step of the ramp and the dither
        const int want = 0xDC + 35 * (x - 13) / 49;
        ASSERT_TRUE(GreyIn(p, x, 17, want - 3, want + 2)) << "filled, brightening towards the thumb";
        ASSERT_TRUE(GreyIn(p, x, 18, want - 3, want + 2)) << "the fill runs left to right";
    }
    EXPECT_TRUE(GreyIn(p, 13, 17, 0xD9, 0xDD)) << "from 0xDC at the channel's start";
    EXPECT_TRUE(GreyIn(p, 53, 17, 0xF3, 0xFA)) << "nearly white before the thumb";
    for (int x = 70; x < 112; ++x) {
        ASSERT_TRUE(GreyIn(p, x, 17, 0xBE, 0xC1)) << "not filled right of the thumb";
        ASSERT_TRUE(GreyIn(p, x, 18, 0xDD, 0xE0));
    }

    Show(0, 100, 100);
    p = Shot();
    for (int x = 13; x < 100; ++x)
        ASSERT_TRUE(GreyIn(p, x, 17, 0xD9, 0xFD)) << "filled up to the thumb";

    // without the thumb icon over it, the channel's left edge stays black at 0
    slider.EnableWindow(FALSE);
    Show(0, 100, 0);
    p = Shot();
    EXPECT_EQ(0u, p.At(12, 17));
    EXPECT_EQ(0u, p.At(12, 18));
    EXPECT_EQ(0u, p.At(112, 17));
    for (int x = 13; x < 112; ++x)
        ASSERT_TRUE(GreyIn(p, x, 17, 0xBE, 0xC1));
}

TEST_F(SliderTest, ThumbIconDrawnAtThePosition)
{
    // Enabled and disabled differ only by the thumb icon, a 16 x 16 picture at (px - 8, m - 6),
    // px = 12 + (pos - min) * 100 / (max - min), m = height / 2 + 1: just where the icon shows.
    const CRect shows = ThumbIconExtent();
    ASSERT_GE(shows.Width(), 10);
    ASSERT_GE(shows.Height(), 10);
    struct Case {
        int height, nMin, nMax, nPos;
    } cases[] = {
        {30, 0, 100, 0}, {30, 0, 100, 30}, {30, 0, 100, 100}, {44, 0, 3, 1}, {44, -50, 50, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nPos << " of " << c.nMin << ".." << c.nMax << ", height " << c.height);
        slider.MoveWindow(10, 10, 124, c.height);
        slider.EnableWindow(TRUE);
        Show(c.nMin, c.nMax, c.nPos);
        const Pixels on = Shot();
        slider.EnableWindow(FALSE);
        const Pixels off = Shot();
        ASSERT_EQ(c.height, on.height);

        const int px = 12 + (c.nPos - c.nMin) * 100 / (c.nMax - c.nMin);
        const int m = c.height / 2 + 1;
        const CRect icon(px - 8, m - 6, px + 8, m + 10);
        const CRect box = Differing(on, off);
        EXPECT_EQ(shows + icon.TopLeft(), box);
        EXPECT_TRUE(box.left >= icon.left && box.top >= icon.top && box.right <= icon.right &&
                    box.bottom <= icon.bottom)
            << "differs in (" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom
            << "), the icon's place is (" << icon.left << "," << icon.top << ")-(" << icon.right << ","
            << icon.bottom << ")";
    }
}

TEST_F(SliderTest, DialogPatternBehindTheSlider)
{
    // integer mode at 50: the channel fills rows 16 to 19 from x 12 to 112, the thumb covers
    // (54, 10)-(70, 26), the value lies at the right
    Show(0, 100, 50);
    const Pixels pattern = PatternUnder(124, 30);
    const DWORD kGreen = 0x00FF00;
    for (BOOL enabled : {TRUE, FALSE}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        slider.EnableWindow(enabled);
        const Pixels p = Shot();
        ASSERT_EQ(124, p.width);
        const CRect value(slider.m_rcValue.left - 1, 0, slider.m_rcValue.right + 1, 10);
        const CRect thumb(54, 10, 70, 26);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const CPoint at(x, y);
                if ((y >= 16 && y <= 19 && x >= 12 && x <= 112) || thumb.PtInRect(at) || value.PtInRect(at))
                    continue;
                ASSERT_EQ(pattern.At(x, y), p.At(x, y)) << "at " << x << "," << y;
            }

        // Painted without an erase over a plain green: a disabled slider covers its channel
        // area with the pattern itself, an enabled one leaves it; beside it nothing is drawn.
        {
            HDC hdc = ::GetDC(slider.m_hWnd);
            HBRUSH green = ::CreateSolidBrush(RGB(0, 255, 0));
            const RECT all = {0, 0, 124, 30};
            ::FillRect(hdc, &all, green);
            ::DeleteObject(green);
            ::ReleaseDC(slider.m_hWnd, hdc);
        }
        slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const Pixels q = CaptureClient(slider.m_hWnd, false);
        for (int y = 0; y < q.height; ++y) {
            if (y >= 16 && y <= 19)
                continue;
            EXPECT_EQ(kGreen, q.At(11, y)) << "left of the channel area, row " << y;
            EXPECT_EQ(kGreen, q.At(113, y)) << "right of the channel area, row " << y;
            for (int x = 12; x < 14; ++x)
                EXPECT_EQ(enabled ? kGreen : pattern.At(x, y), q.At(x, y)) << "just inside, at " << x << "," << y;
        }
    }
}

TEST_F(SliderTest, HandOverTheThumbAndOverTheValueInIntegerMode)
{
    Show(0, 100, 50);  // thumb 56..68 x 7..19, value at the right
    const HCURSOR hand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(135));
    ASSERT_NE(nullptr, hand);
    const CPoint value = slider.m_rcValue.CenterPoint();
    struct Case {
        const char* what;
        CPoint at;
        int integer;
        bool wantHand;
    } cases[] = {
        {"thumb", CPoint(62, 12), 1, true},       {"value", value, 1, true},
        {"value, real mode", value, 0, false},    {"thumb, real mode", CPoint(62, 12), 0, true},
        {"channel", CPoint(30, 25), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slider.m_bIntegerMode = c.integer;
        CPoint screen = c.at;
        slider.ClientToScreen(&screen);
        // The mouse is shared with the test programs that run beside this one: an answer
        // counts only when the mouse stayed where it was put while the slider looked at it.
        bool answered = false, gotHand = false;
        for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
            ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
            ::SetCursor(nullptr);
            const LRESULT r =
                slider.SendMessage(WM_SETCURSOR, (WPARAM)slider.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            gotHand = r == TRUE && ::GetCursor() == hand;
            CPoint now;
            answered = ::GetCursorPos(&now) && now == screen;
        }
        ASSERT_TRUE(answered) << "the mouse never stayed put";
        EXPECT_EQ(c.wantHand, gotHand);
    }
}
