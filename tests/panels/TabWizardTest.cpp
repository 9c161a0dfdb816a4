// The tip pane: its three slots with their lifetimes, the icon strip that shows and switches
// them, the blinking frame, and the rows a tip is cut into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PanelTestUtil.h"
#include "lpimg/LPImageCodec.h"
#include "panels/TabWizard.h"
#include "res/resource.h"

namespace {

using testutil::Pixels;

// ---- rows ----

// One unit a byte, so a double-byte character is two wide.
int ByteWidth(const char*, int n)
{
    return n;
}

std::vector<std::string> Rows(const char* text, int width)
{
    std::vector<std::string> out;
    for (const TipRow& r : LayoutTipText(text, width, ByteWidth))
        out.push_back(std::string(text + r.nStart, (size_t)r.nLength));
    return out;
}

TEST(TipRows, BreakAfterDoubleByteCharactersAndAfterRunsOfSpacesAndCommas)
{
    struct Case {
        const char* what;
        const char* text;
        int width;
        std::vector<std::string> rows;
    } cases[] = {
        {"fits", "ab cd", 10, {"ab cd", ""}},
        {"words", "ab cd ef", 5, {"ab ", "cd ef", ""}},
        {"double-byte", "中文字", 4, {"中文", "字", ""}},
        {"double-byte then a word", "中文abc de", 7, {"中文", "abc de", ""}},
        {"a double-byte character ends a word", "ab中cd ef", 6, {"ab中", "cd ef", ""}},
        {"a run stays on its row", "aa,, bb", 5, {"aa,, ", "bb", ""}},
        {"a run wider than the rest", "ab    cd", 4, {"ab    ", "cd", ""}},
        {"a comma after a double-byte character", "中,ab", 3, {"中,", "ab", ""}},
        {"two paragraphs", "ab\r\ncd", 10, {"ab", "", "cd", ""}},
        {"CR LF CR LF is one break", "ab\r\n\r\ncd", 10, {"ab", "", "cd", ""}},
        {"LF alone", "ab\ncd", 10, {"ab", "", "cd", ""}},
        {"a leading break", "\r\nab", 10, {"", "ab", ""}},
        {"a long word is cut", "abcdefgh ij", 3, {"abc", "def", "gh ", "ij", ""}},
        {"the run after a cut stays", "abcd,, e", 3, {"abc", "d,, ", "e", ""}},
        {"a cut keeps double-byte characters whole", "a中b", 2, {"a", "中", "b", ""}},
        // 0x80 and 0xFF start no character of two bytes: the byte after them is one of its own
        {"0x80 stands alone", "ab\x80" "cd", 3, {"ab\x80", "cd", ""}},
        {"0xFF stands alone", "ab\xFF" "cd", 3, {"ab\xFF", "cd", ""}},
        {"no room at all: a character a row", "ab", 0, {"a", "b", ""}},
        {"empty", "", 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rows, Rows(c.text, c.width)) << c.what;
    EXPECT_TRUE(LayoutTipText(nullptr, 10, ByteWidth).empty());
}

// ---- the pane ----

int g_now = 1000;
int FakeNow()
{
    return g_now;
}

DWORD Rgb(CPixel p)
{
    return (DWORD)p.red << 16 | (DWORD)p.green << 8 | p.blue;
}

class TabWizardTest : public ::testing::Test {
protected:
    CWnd host;
    CTabWizard pane;
    CLPImage icons;

    void SetUp() override
    {
        paneltest::EnsureSkin();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        CLPImageCodec codec;
        ASSERT_NE(0, codec.LoadFile(g_AppContext.GetSkinPath("helptittle.png"), &icons));
        ASSERT_TRUE(host.CreateEx(0, nullptr, "tips", WS_POPUP | WS_VISIBLE, 20, 20, 160, 199, MainWnd().m_hWnd,
                                  nullptr));
        g_now = 1000;
        pane.SetClock(FakeNow);
        ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 199), &host, 20485));
        // the tests tick the pane themselves
        ::KillTimer(pane.m_hWnd, CTabWizard::TIMER_ID);
    }
    void TearDown() override
    {
        if (pane.m_hWnd)
            pane.DestroyWindow();
        host.DestroyWindow();
        PumpPending();
    }

    void Tick() { pane.SendMessage(WM_TIMER, CTabWizard::TIMER_ID, 0); }
    void ClickAt(int x, int y)
    {
        pane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        pane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The pane as shown, with the background's dither always the same.
    Pixels Shot()
    {
        srand(7);
        return paneltest::Shot(&pane);
    }

    enum Look { Free, Current, Grey };
    // Whether the strip shows slot i's icon as it should look.
    ::testing::AssertionResult IconLooks(const Pixels& shot, int slot, Look look)
    {
        for (UINT y = 0; y < icons.m_nHeight; ++y)
            for (int x = 0; x < 24; ++x) {
                CPixel p = icons.GetPixel2(24 * slot + x + (look == Free ? 72 : 0), (int)y);
                if (look == Grey && p.green > p.red && p.green > p.blue)
                    p.red = p.blue = p.green;
                DWORD shown = shot.At(24 * slot + x, (int)y);
                if (shown != Rgb(p))
                    return ::testing::AssertionFailure() << "slot " << slot << " at " << x << "," << y << ": "
                                                         << std::hex << shown << " not " << Rgb(p);
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(TabWizardTest, WithoutTipsShowsNohelpAndThreeFreeIcons)
{
    EXPECT_EQ(-1, pane.GetCurrentSlot());
    EXPECT_EQ((int)icons.m_nHeight, pane.GetStripHeight());
    Pixels empty = Shot();
    EXPECT_TRUE(testutil::SaveGallery(empty, "tip_pane_nohelp"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IconLooks(empty, i, Free));

    // the same words as a tip of its own look the same below the strip
    const CString nohelp = g_AppContext.GetText("nohelp");
    ASSERT_FALSE(nohelp.IsEmpty());
    pane.ShowTip(0, nohelp, -1, TRUE);
    Tick();  // past the blink's first red frame
    Tick();
    Pixels tip = Shot();
    ASSERT_EQ(empty.width, tip.width);
    const int top = pane.GetStripHeight();
    EXPECT_TRUE(testutil::HasDarkPixel(empty, 10, top + 2, empty.width - 2, top + 30));
    bool same = true;
    for (int y = top; y < empty.height && same; ++y)
        for (int x = 0; x < empty.width && same; ++x)
            same = empty.At(x, y) == tip.At(x, y);
    EXPECT_TRUE(same);
}

TEST_F(TabWizardTest, ATipGoesBetween20And21SecondsAndTheNextOneTakesOver)
{
    pane.ShowTip(0, "tool help", -1, TRUE);
    pane.ShowTip(2, "after open", 20, TRUE);
    EXPECT_EQ(2, pane.GetCurrentSlot());
    EXPECT_EQ(1020, pane.GetSlot(2).expiry);
    EXPECT_EQ(3000, pane.GetSlot(0).expiry);

    g_now = 1020;
    Tick();
    EXPECT_STREQ("after open", pane.GetSlot(2).text);
    EXPECT_EQ(2, pane.GetCurrentSlot());
    g_now = 1021;
    Tick();
    EXPECT_STREQ("", pane.GetSlot(2).text);
    EXPECT_EQ(0, pane.GetCurrentSlot());

    // the last one gone, "nohelp" again
    g_now = 3001;
    Tick();
    EXPECT_EQ(-1, pane.GetCurrentSlot());
    EXPECT_STREQ("", pane.GetSlot(0).text);
}

TEST_F(TabWizardTest, OneSlotExpiresATick)
{
    pane.ShowTip(0, "a", 5, TRUE);
    pane.ShowTip(1, "b", 5, TRUE);
    g_now = 1010;
    Tick();
    EXPECT_STREQ("", pane.GetSlot(0).text);
    EXPECT_STREQ("b", pane.GetSlot(1).text);
    EXPECT_EQ(1, pane.GetCurrentSlot());
    Tick();
    EXPECT_EQ(-1, pane.GetCurrentSlot());
}

TEST_F(TabWizardTest, TheTimerRunsByItself)
{
    pane.SetTimer(CTabWizard::TIMER_ID, CTabWizard::TIMER_MS);
    pane.ShowTip(2, "after open", 20, TRUE);
    g_now = 1021;
    EXPECT_TRUE(PumpUntil([&] { return pane.GetSlot(2).text[0] == 0 && pane.GetBlinkCount() == -1; }, 5000));
    EXPECT_EQ(-1, pane.GetCurrentSlot());
}

TEST_F(TabWizardTest, ATipWithoutSelectKeepsTheCurrentOneUnlessAutoPopupIsOn)
{
    pane.ShowTip(0, "tool help", -1, TRUE);
    EXPECT_TRUE(IconLooks(Shot(), 1, Free));
    pane.ShowTip(1, "optimised", -1, FALSE);
    EXPECT_EQ(0, pane.GetCurrentSlot());
    Pixels shot = Shot();
    EXPECT_TRUE(testutil::SaveGallery(shot, "tip_pane_tip"));
    EXPECT_TRUE(IconLooks(shot, 0, Current));
    EXPECT_TRUE(IconLooks(shot, 1, Grey));
    EXPECT_TRUE(IconLooks(shot, 2, Free));

    // with the check on, every tip comes to the front
    ::SendMessageA(::GetDlgItem(pane.m_hWnd, IDC_WIZARD_AUTOPOPUP), BM_CLICK, 0, 0);
    pane.ShowTip(2, "opened", 20, FALSE);
    EXPECT_EQ(2, pane.GetCurrentSlot());
    ::SendMessageA(::GetDlgItem(pane.m_hWnd, IDC_WIZARD_AUTOPOPUP), BM_CLICK, 0, 0);
    pane.ShowTip(1, "again", -1, FALSE);
    EXPECT_EQ(2, pane.GetCurrentSlot());
}

TEST_F(TabWizardTest, NotCurrentIconsTurnTheirGreenishPixelsGrey)
{
    pane.ShowTip(0, "tool help", -1, TRUE);
    pane.ShowTip(1, "optimised", -1, TRUE);
    Pixels shot = Shot();
    EXPECT_TRUE(IconLooks(shot, 0, Grey));
    EXPECT_TRUE(IconLooks(shot, 1, Current));
    EXPECT_TRUE(IconLooks(shot, 2, Free));
    // a grey icon is not the icon: the rule changed something
    EXPECT_FALSE(IconLooks(shot, 0, Current));
}

TEST_F(TabWizardTest, ClickingAnotherTipsIconSelectsItAndNothingElseDoes)
{
    pane.ShowTip(0, "tool help", -1, TRUE);
    pane.ShowTip(1, "optimised", -1, TRUE);
    const int below = pane.GetStripHeight() + 10;
    struct Case {
        const char* what;
        int x, y;
        int current;  // after the click
    } cases[] = {
        {"the current icon", 24 + 5, 5, 1},
        {"a free icon", 48 + 12, 12, 1},
        {"right of the three icons", 72 + 5, 5, 1},
        {"below the strip", 12, below, 1},
        {"another tip's icon", 12, 12, 0},
        {"and back", 24 + 23, 23, 1},
    };
    for (const Case& c : cases) {
        ClickAt(c.x, c.y);
        EXPECT_EQ(c.current, pane.GetCurrentSlot()) << c.what;
    }
}

TEST_F(TabWizardTest, TheFrameBlinksRedThreeTimesWhenATipArrives)
{
    const int y = pane.GetStripHeight() + 40;
    const DWORD red = 0xFF0000;
    const DWORD dark = testutil::PixelOf((COLORREF)g_AppContext.m_Skin.m_DarkColor);
    auto look = [&]() {
        Pixels shot = Shot();
        if (shot.At(0, y) == red && shot.At(1, y) == red)
            return 'R';
        if (shot.At(0, y) == dark && shot.At(1, y) != red)
            return 'd';
        return '?';
    };
    std::string seen;
    seen += look();
    pane.ShowTip(0, "tool help", -1, TRUE);
    for (int i = 0; i < 8; ++i) {
        seen += look();
        Tick();
    }
    EXPECT_EQ("ddRdRdRdd", seen);
    EXPECT_EQ(-1, pane.GetBlinkCount());
}

// Growing, the pane draws its frame anew at its edges, not only in the part that was uncovered.
TEST_F(TabWizardTest, TheFrameFollowsThePanesSize)
{
    host.SetWindowPos(nullptr, 0, 0, 240, 260, SWP_NOMOVE | SWP_NOZORDER);
    Shot();
    pane.SetWindowPos(nullptr, 0, 0, 200, 240, SWP_NOMOVE | SWP_NOZORDER);
    pane.UpdateWindow();
    Pixels shot = testutil::CaptureClient(pane.m_hWnd, false);
    ASSERT_EQ(200, shot.width);
    const DWORD dark = testutil::PixelOf((COLORREF)g_AppContext.m_Skin.m_DarkColor);
    const int y = pane.GetStripHeight() + 40;
    EXPECT_EQ(dark, shot.At(199, y));
    EXPECT_NE(dark, shot.At(159, y)) << "the old right edge is left";
    EXPECT_NE(dark, shot.At(100, 198)) << "the old bottom edge is left";
    EXPECT_EQ(dark, shot.At(100, 239));
}

TEST_F(TabWizardTest, ATipIsKeptTo511BytesAndWholeCharacters)
{
    std::string longText(600, 'a');
    pane.ShowTip(0, longText.c_str(), -1, TRUE);
    EXPECT_EQ(511u, strlen(pane.GetSlot(0).text));
    // 510 bytes and a double-byte character: the character does not fit
    std::string cut(510, 'a');
    cut += "中";
    pane.ShowTip(1, cut.c_str(), -1, TRUE);
    EXPECT_EQ(std::string(510, 'a'), pane.GetSlot(1).text);
    pane.ShowTip(3, "nowhere", -1, TRUE);
    pane.ShowTip(-1, "nowhere", -1, TRUE);
    EXPECT_EQ(1, pane.GetCurrentSlot());
}

// The pane cannot be made without its six icons: a missing picture or one narrower than six
// icons fails the window.
TEST_F(TabWizardTest, CreationNeedsTheWholeIconStrip)
{
    const std::string dir = testutil::ScratchPath("tipskin\\");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    ::CreateDirectoryA((dir + "skin").c_str(), nullptr);
    char saved[sizeof(g_AppContext.m_szWorkDir)];
    memcpy(saved, g_AppContext.m_szWorkDir, sizeof(saved));
    ASSERT_LT(dir.size(), sizeof(g_AppContext.m_szWorkDir));
    strcpy(g_AppContext.m_szWorkDir, dir.c_str());

    struct Case {
        UINT width;  // 0: no picture
        bool made;
    } cases[] = {{0, false}, {143, false}, {144, true}};
    for (const Case& c : cases) {
        const std::string path = dir + "skin\\helptittle.png";
        remove(path.c_str());
        if (c.width) {
            CLPImage img;
            ASSERT_EQ(0, img.Create(c.width, 24));
            for (UINT y = 0; y < 24; ++y)
                for (UINT x = 0; x < c.width; ++x)
                    img.PutPixel((int)x, (int)y, CPixel::FromValue(0xFF408040));
            CLPImageCodec codec;
            ASSERT_NE(0, codec.SaveFileWithAlpha(path.c_str(), &img));
        }
        CTabWizard other;
        BOOL made = other.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 160, 199), &host, 20486);
        EXPECT_EQ(c.made, made != FALSE) << c.width;
        EXPECT_EQ(c.made, other.m_hWnd != nullptr) << c.width;
        if (other.m_hWnd)
            other.DestroyWindow();
    }
    memcpy(g_AppContext.m_szWorkDir, saved, sizeof(saved));
}

}  // namespace
