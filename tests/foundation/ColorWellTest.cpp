// The colour well: the recent-colour rules, the colours kept in the settings file between
// runs, hovering with the mouse capture, the swatches it draws and the colour dialog.
#include <gtest/gtest.h>

#include <string>

#include "ContextTestUtil.h"
#include "DialogAnswerer.h"
#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/AppContext.h"
#include "foundation/ColorWell.h"
#include "res/resource.h"

using testutil::CaptureClient;
using testutil::Pixels;
using testutil::PixelOf;

namespace {

// Pixel values: blue in the low byte.
const int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Wrapping the six colours in a struct lets one EXPECT_EQ compare and print a whole row. Index 0
// is the newest entry, index 5 the oldest.
struct Recent {
    int c[6];
    bool operator==(const Recent& o) const
    {
        for (int i = 0; i < 6; ++i)
            if (c[i] != o.c[i])
                return false;
        return true;
    }
};

// Google Test calls this to print a row when a comparison fails. The stream goes back to decimal
// at the end, so numbers printed after the row are not shown in hex.
std::ostream& operator<<(std::ostream& os, const Recent& r)
{
    os << std::hex;
    for (int v : r.c)
        os << v << ' ';
    return os << std::dec;
}

Recent RecentOf(const CColorWell& well)
{
    Recent r;
    for (int i = 0; i < 6; ++i)
        r.c[i] = well.m_RecentColors[i];
    return r;
}

// LoadCursor hands back the same shared handle for a resource that is already loaded, so this
// result can be compared directly with GetCursor().
HCURSOR HandCursor()
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
}

class ColorWellTest : public ::testing::Test {
protected:
    CColorWell well;

    void SetUp() override
    {
        // The file is deleted and started anew before the window is made, so colours stored by an
        // earlier test do not reach this one.
        contexttest::FreshProfile("well.ini");
        ::SetCursorPos(700, 550);  // the real mouse stays out of the way
        // The current colour is global and outlives the fixture, so it has to be reset for each
        // test.
        g_AppContext.m_ForeColor = 0;
        ASSERT_TRUE(well.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 70), &MainWnd(), 1001));
        PumpPending();
    }
    void TearDown() override
    {
        if (::GetCapture() == well.m_hWnd)
            ::ReleaseCapture();
        well.DestroyWindow();
        PumpPending();
    }
    // SendMessage returns only after the well has handled the move, so its state can be checked at
    // once. The coordinates are client ones packed into 16 bits each: -1 travels as 0xFFFF and
    // must be read back as signed.
    void Move(int x, int y) { well.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Click(int x, int y)
    {
        // As with a real mouse, the move comes first, so the swatch is already hovered when the
        // button goes down.
        Move(x, y);
        well.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        well.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Writes the row directly, past the rules of SetColor, so a test can start from rows with
    // duplicates or top bytes set.
    void SetRecent(const Recent& r)
    {
        for (int i = 0; i < 6; ++i)
            well.m_RecentColors[i] = r.c[i];
    }
};

// With blue current and the row c1 to c6, choosing c6 takes it out of index 5, shifts c1 to c5 one
// place along and puts blue at index 0. A colour not in the row pushes out index 5 instead.
// Colours are matched on their low 24 bits, but the replaced colour enters the row with its top
// byte intact.
TEST_F(ColorWellTest, SetColorMovesTheReplacedColourToTheFrontOfTheRecentRow)
{
    const int c1 = 0x010101, c2 = 0x020202, c3 = 0x030303, c4 = 0x040404, c5 = 0x050505, c6 = 0x060606;
    struct Case {
        const char* what;
        int current;
        Recent recent;
        int set;
        int wantCurrent;
        Recent wantRecent;
    } cases[] = {
        {"a recent colour moves out of the row", kRed, {{kGreen, kBlue, 0, 0, 0, 0}}, kBlue, kBlue,
         {{kRed, kGreen, 0, 0, 0, 0}}},
        {"the current colour again changes nothing", kWhite, {{kRed, kGreen, 0, 0, 0, 0}}, kWhite, kWhite,
         {{kRed, kGreen, 0, 0, 0, 0}}},
        {"alpha alone is no change", kWhite, {{kRed, 0, 0, 0, 0, 0}}, (int)0x80FFFFFF, kWhite,
         {{kRed, 0, 0, 0, 0, 0}}},
        {"a seventh colour drops the oldest", c6, {{c5, c4, c3, c2, c1, kRed}}, kBlue, kBlue,
         {{c6, c5, c4, c3, c2, c1}}},
        {"the oldest entry chosen", kBlue, {{c1, c2, c3, c4, c5, c6}}, c6, c6, {{kBlue, c1, c2, c3, c4, c5}}},
        {"a recent entry differing in alpha is the same colour", kRed,
         {{kGreen, (int)0x400000FF, c1, 0, 0, 0}}, kBlue, kBlue, {{kRed, kGreen, c1, 0, 0, 0}}},
        {"only the first of two equal entries goes", kRed, {{kGreen, c1, kGreen, 0, 0, 0}}, kGreen, kGreen,
         {{kRed, c1, kGreen, 0, 0, 0}}},
        {"the replaced colour keeps its top byte", (int)0x7F123456, {{0, 0, 0, 0, 0, 0}}, kGreen, kGreen,
         {{(int)0x7F123456, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        g_AppContext.m_ForeColor = c.current;
        SetRecent(c.recent);
        well.SetColor(c.set);
        EXPECT_EQ(c.wantCurrent, g_AppContext.m_ForeColor) << c.what;
        EXPECT_EQ(c.wantRecent, RecentOf(well)) << c.what;
    }
}

TEST_F(ColorWellTest, RecentColoursAreStoredByTheDestructorAndReadByTheNextWell)
{
    // The values all differ, so a mix-up in order shows. 0xFF778899 is negative as an int and
    // checks that the sign survives the file.
    const Recent stored = {{0x112233, 0x445566, (int)0xFF778899, 0, 0x0A0B0C, 0xFFFFFF}};
    {
        // Allocated on the heap so that the destructor runs at a chosen point, before the file is
        // read. The window is needed too, because a well without one stores nothing.
        auto* first = new CColorWell;
        ASSERT_TRUE(first->Create(nullptr, "", WS_CHILD, CRect(0, 0, 60, 60), &MainWnd(), 1002));
        for (int i = 0; i < 6; ++i)
            first->m_RecentColors[i] = stored.c[i];
        delete first;
    }
    const std::string& profile = theApp.m_pszProfileName;
    for (int i = 0; i < 6; ++i) {
        const std::string key = "HisColor" + std::to_string(i);
        // The default of -7 matches no stored value, so a missing key fails. A default of 0 would
        // hide a missing HisColor3, whose stored value is 0.
        EXPECT_EQ(stored.c[i], (int)::GetPrivateProfileIntA("Int", key.c_str(), -7, profile.c_str())) << key;
    }

    CColorWell second;
    ASSERT_TRUE(second.Create(nullptr, "", WS_CHILD, CRect(0, 0, 60, 60), &MainWnd(), 1003));
    EXPECT_EQ(stored, RecentOf(second));
}

TEST_F(ColorWellTest, AWellWhoseWindowWasNeverMadeLeavesTheStoredColoursAlone)
{
    g_AppContext.WriteInt("HisColor0", 0x123456);
    { CColorWell never; }
    EXPECT_EQ(0x123456, g_AppContext.GetInt("HisColor0", 0));
}

// The steps run in order on one well and build on each other: the move to (50, 8) after (60, 20)
// shows that capture is taken again after it was given up.
TEST_F(ColorWellTest, HoverHoldsTheCaptureUntilTheMouseLeavesTheWell)
{
    struct Step {
        int x, y;
        // Compared by address: m_pHover points at the well's own rectangle for the hovered swatch,
        // and is null between swatches or outside.
        const CRect* hover;
        bool captured;
    } steps[] = {
        {20, 20, &well.m_rcCurrent, true},
        {50, 8, &well.m_rcWhite, true},
        {50, 20, &well.m_rcBlack, true},
        {5, 55, &well.m_rcRecent[0], true},
        {55, 55, &well.m_rcRecent[5], true},
        {45, 45, nullptr, true},   // between the swatches: still inside the well
        {59, 59, nullptr, true},
        {20, 20, &well.m_rcCurrent, true},
        {60, 20, nullptr, false},  // left the 60 x 60 area
        {50, 8, &well.m_rcWhite, true},
        {-1, 8, nullptr, false},
    };
    for (const Step& s : steps) {
        Move(s.x, s.y);
        EXPECT_EQ(s.hover, well.m_pHover) << s.x << "," << s.y;
        EXPECT_EQ(s.captured, ::GetCapture() == well.m_hWnd) << s.x << "," << s.y;
        EXPECT_EQ(s.captured, well.m_bTracking != 0) << s.x << "," << s.y;
        EXPECT_EQ(s.hover ? HandCursor() : ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), ::GetCursor())
            << s.x << "," << s.y;
        // A result of 1 tells Windows the cursor has been dealt with, which keeps default handling
        // from replacing the hand with the class cursor.
        const LRESULT setCursor = well.SendMessage(WM_SETCURSOR, (WPARAM)well.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (s.hover) {
            EXPECT_EQ(1, setCursor) << s.x << "," << s.y;
        }
    }
}

// Another window can take the capture while a swatch is hovered (the colour dialog, switching
// windows); the well must notice, or it never captures again and a swatch stays raised.
TEST_F(ColorWellTest, ACaptureTakenAwayEndsTrackingSoTheNextMoveCapturesAgain)
{
    Move(20, 20);
    ASSERT_EQ(well.m_hWnd, ::GetCapture());
    ASSERT_EQ(&well.m_rcCurrent, well.m_pHover);

    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(100, 10, 120, 30), &MainWnd(), 1004));
    // Windows sends WM_CAPTURECHANGED to the well inside this call, so the checks below need no
    // pumping and no further mouse move.
    other.SetCapture();
    EXPECT_EQ(0, well.m_bTracking);
    EXPECT_EQ(nullptr, well.m_pHover);
    EXPECT_EQ(PixelOf(0xD2D2D2), CaptureClient(well.m_hWnd, false).At(3, 3));  // drawn flat again
    ::ReleaseCapture();

    Move(50, 8);
    EXPECT_EQ(well.m_hWnd, ::GetCapture());
    EXPECT_EQ(&well.m_rcWhite, well.m_pHover);
    EXPECT_EQ(0xFFFFFFu, CaptureClient(well.m_hWnd, false).At(46, 3));
    Move(61, 20);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(nullptr, well.m_pHover);
    EXPECT_EQ(PixelOf(0xD2D2D2), CaptureClient(well.m_hWnd, false).At(46, 3));
    other.DestroyWindow();
}

TEST_F(ColorWellTest, DrawsEachSwatchWithItsColourAndTheHoveredOneRaised)
{
    g_AppContext.m_ForeColor = 0x123456;
    SetRecent({{0x010203, 0x204060, 0x80A0C0, 0xFF0000, 0x00FF00, 0x0000FF}});
    // The colours were written straight into the fields, which repaints nothing. RedrawWindow
    // invalidates and paints before it returns.
    well.RedrawWindow();
    Pixels p = CaptureClient(well.m_hWnd, false);
    ASSERT_EQ(60, p.width);
    ASSERT_EQ(60, p.height);
    testutil::SaveGallery(p, "color_well");

    // a pixel value reads back as the same number from the bitmap: red high, blue low
    EXPECT_EQ(0x123456u, p.At(5, 5));
    EXPECT_EQ(0x123456u, p.At(40, 40));
    EXPECT_NE(0x123456u, p.At(4, 4));  // the large swatch's colour starts two inside its frame
    EXPECT_NE(0x123456u, p.At(41, 41));
    EXPECT_EQ(0xFFFFFFu, p.At(47, 4));
    EXPECT_EQ(0x000000u, p.At(54, 23));
    // Small swatches sit 10 pixels apart. For i = 5 the two opposite corners checked are (52, 51)
    // and (58, 57).
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ((DWORD)well.m_RecentColors[i], p.At(10 * i + 2, 51)) << i;
        EXPECT_EQ((DWORD)well.m_RecentColors[i], p.At(10 * i + 8, 57)) << i;
    }
    // frames: the large swatch is inset by two, the small ones by one
    EXPECT_EQ(PixelOf(0xD2D2D2), p.At(3, 3));
    // The flat frame uses two nearly equal greys: D2D2D2 on the top and left, D2D2DC on the bottom
    // and right.
    EXPECT_EQ(PixelOf(0xD2D2DC), p.At(42, 42));
    EXPECT_EQ(PixelOf(0xD2D2D2), p.At(46, 3));
    EXPECT_EQ(PixelOf(0xD2D2DC), p.At(55, 12));
    EXPECT_EQ(PixelOf(0xD2D2D2), p.At(1, 50));

    Move(20, 20);
    Pixels hovered = CaptureClient(well.m_hWnd, false);
    testutil::SaveGallery(hovered, "color_well_hover");
    EXPECT_EQ(0xFFFFFFu, hovered.At(3, 3));
    // Raised, the top edge is white up to x = 41, while the corner pixel at x = 42 belongs to the
    // grey right edge.
    EXPECT_EQ(0xFFFFFFu, hovered.At(41, 3));
    EXPECT_EQ(0x808080u, hovered.At(42, 3));
    EXPECT_EQ(0x808080u, hovered.At(42, 42));
    EXPECT_EQ(0x808080u, hovered.At(20, 42));
    EXPECT_EQ(PixelOf(0xD2D2D2), hovered.At(46, 3));  // the others stay flat

    Move(61, 20);
    Pixels left = CaptureClient(well.m_hWnd, false);
    EXPECT_EQ(PixelOf(0xD2D2D2), left.At(3, 3));
    EXPECT_EQ(PixelOf(0xD2D2DC), left.At(42, 42));
}

TEST_F(ColorWellTest, ClickingASwatchMakesItsColourCurrent)
{
    g_AppContext.m_ForeColor = kRed;
    SetRecent({{kGreen, kBlue, 0x333333, 0, 0, 0}});
    Click(50, 8);  // white
    EXPECT_EQ(kWhite, g_AppContext.m_ForeColor);
    EXPECT_EQ((Recent{{kRed, kGreen, kBlue, 0x333333, 0, 0}}), RecentOf(well));
    Click(50, 8);  // white again: nothing moves
    EXPECT_EQ((Recent{{kRed, kGreen, kBlue, 0x333333, 0, 0}}), RecentOf(well));
    // x = 25 falls in the swatch at index 2, which holds blue. Blue leaves the row and the
    // replaced white goes to the front.
    Click(25, 53);  // recent 2
    EXPECT_EQ(kBlue, g_AppContext.m_ForeColor);
    EXPECT_EQ((Recent{{kWhite, kRed, kGreen, 0x333333, 0, 0}}), RecentOf(well));
    Click(50, 20);  // black
    EXPECT_EQ(0, g_AppContext.m_ForeColor);
    // Black is 0, the same value as the unfilled entries, so the first 0, at index 4, is taken
    // out. The rest shift along and one 0 remains at the end.
    EXPECT_EQ((Recent{{kBlue, kWhite, kRed, kGreen, 0x333333, 0}}), RecentOf(well));
    Click(45, 45);  // no swatch
    EXPECT_EQ(0, g_AppContext.m_ForeColor);
    EXPECT_EQ((Recent{{kBlue, kWhite, kRed, kGreen, 0x333333, 0}}), RecentOf(well));
}

// Answers the colour dialog: reads the colour it opened with from its red, green and blue
// fields (those of the fully opened dialog), then types the answer into them.
class ColorDialogAnswerer : public DialogAnswerer {
public:
    ColorDialogAnswerer(int r, int g, int b, int button) : DialogAnswerer(button), m_rgb{r, g, b} {}
    // The fields are read as unsigned numbers, so a -1 left here means that Fill did not run.
    int m_initial[3] = {-1, -1, -1};  // red, green, blue as the dialog showed them

protected:
    void Fill(HWND hWnd) override
    {
        // Controls 706, 707 and 708 hold red, green and blue in that order. Each is read before it
        // is overwritten, or the opening colour would be lost.
        for (int i = 0; i < 3; ++i) {
            m_initial[i] = (int)::GetDlgItemInt(hWnd, 706 + i, nullptr, FALSE);
            ::SetDlgItemInt(hWnd, 706 + i, (UINT)m_rgb[i], FALSE);
        }
    }

private:
    int m_rgb[3];
};

TEST_F(ColorWellTest, TheLargeSwatchOpensTheColourDialogOwnedByTheMainWindow)
{
    const int kStart = 0xC08040;  // red, green and blue all differ, so a swap shows
    g_AppContext.m_ForeColor = kStart;
    SetRecent({{kGreen, 0, 0, 0, 0, 0}});
    {
        // The dialog is modal and Click returns only once it has closed, so the answerer must
        // exist before the click.
        ColorDialogAnswerer answer(0x12, 0x34, 0x56, IDCANCEL);
        Click(20, 20);
        EXPECT_EQ(1, answer.m_nDialogs);
        EXPECT_EQ(MainWnd().m_hWnd, answer.m_hOwner);
        // A modal dialog disables its owner while open; the check after this block makes sure the
        // main window is enabled again.
        EXPECT_FALSE(answer.m_bOwnerEnabled);
        EXPECT_EQ(0xC0, answer.m_initial[0]);
        EXPECT_EQ(0x80, answer.m_initial[1]);
        EXPECT_EQ(0x40, answer.m_initial[2]);
    }
    EXPECT_TRUE(MainWnd().IsWindowEnabled());
    EXPECT_EQ(kStart, g_AppContext.m_ForeColor);  // cancelled: nothing changed
    EXPECT_EQ((Recent{{kGreen, 0, 0, 0, 0, 0}}), RecentOf(well));

    {
        ColorDialogAnswerer answer(0x12, 0x34, 0x56, IDOK);
        Click(20, 20);
        EXPECT_EQ(1, answer.m_nDialogs);
    }
    // Red 0x12 lands in the high byte and blue 0x56 in the low one. A COLORREF has them the other
    // way round, so a missed conversion would give 0x563412.
    EXPECT_EQ(0x123456, g_AppContext.m_ForeColor);
    EXPECT_EQ((Recent{{kStart, kGreen, 0, 0, 0, 0}}), RecentOf(well));
}

}  // namespace
