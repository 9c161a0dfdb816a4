// The panel base and the property bar: panels become hidden children numbered by their place
// in the list (tools without a panel included), one is shown at a time, a panel outlives its
// window and can be created again, one panel that cannot be made fails the whole bar, and the
// bar's id above 16 bits still lets the frame find and lay it out inside the rebar.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "ToolTestResource.h"
#include "canvas/PanelView.h"
#include "canvas/PropertyBar.h"
#include "classlib/FrameWnd.h"
#include "res/resource.h"

namespace {

const UINT PROPERTY_BAR_ID = 0x18000;

// Counts its destructions, so that a panel deleting itself with its window shows.
class CCountedPanel : public CPanelView {
public:
    explicit CCountedPanel(UINT nIDTemplate, int* pDestroyed = nullptr)
        : CPanelView(nIDTemplate), m_pDestroyed(pDestroyed)
    {
    }
    ~CCountedPanel() override
    {
        if (m_pDestroyed)
            ++*m_pDestroyed;
    }
    int* m_pDestroyed;
};

bool Visible(const CWnd& w)
{
    return (::GetWindowLongPtrA(w.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

class PropertyBarTest : public ::testing::Test {
protected:
    CPropertyBar bar;
    CCountedPanel first{IDD_PANELTEST};
    CCountedPanel second{IDD_PANELTEST_WIDE};
    CCountedPanel third{IDD_PANELTEST};

    void TearDown() override
    {
        if (bar.m_hWnd)
            bar.DestroyWindow();
    }
};

TEST_F(PropertyBarTest, PanelsAreHiddenChildrenNumberedByTheirPlaceInTheList)
{
    bar.AddPanel(nullptr);
    bar.AddPanel(&first);
    bar.AddPanel(nullptr);
    bar.AddPanel(nullptr);
    bar.AddPanel(&second);
    bar.AddPanel(&third);
    ASSERT_TRUE(bar.Create(&MainWnd(), IDD_PROPERTY_BAR, CBRS_TOP, PROPERTY_BAR_ID));
    EXPECT_EQ((int)PROPERTY_BAR_ID, ::GetDlgCtrlID(bar.m_hWnd));
    EXPECT_EQ((DWORD)CBRS_TOP, bar.GetBarStyle());
    EXPECT_TRUE(Visible(bar));

    struct Expect {
        CCountedPanel* panel;
        int id;
    } expected[] = {{&first, 20481}, {&second, 20484}, {&third, 20485}};
    for (const Expect& e : expected) {
        ASSERT_NE(nullptr, e.panel->m_hWnd);
        EXPECT_EQ(e.id, ::GetDlgCtrlID(e.panel->m_hWnd));
        EXPECT_EQ(bar.m_hWnd, ::GetParent(e.panel->m_hWnd));
        EXPECT_EQ(e.panel->m_hWnd, ::GetDlgItem(bar.m_hWnd, e.id));
        EXPECT_FALSE(Visible(*e.panel));
        RECT rc;
        ::GetWindowRect(e.panel->m_hWnd, &rc);
        ::MapWindowPoints(nullptr, bar.m_hWnd, (LPPOINT)&rc, 2);
        EXPECT_EQ(0, rc.left);
        EXPECT_EQ(0, rc.top);
        EXPECT_EQ(400, rc.right - rc.left);
        EXPECT_EQ(80, rc.bottom - rc.top);
        EXPECT_EQ(nullptr, e.panel->m_pOwner);
    }
    // the template's own controls are there
    EXPECT_NE(nullptr, ::GetDlgItem(first.m_hWnd, IDC_PANELTEST_BUTTON));
}

TEST_F(PropertyBarTest, ShowPanelShowsOneAndHidesEveryOther)
{
    CCountedPanel foreign(IDD_PANELTEST);
    ASSERT_TRUE(foreign.Create("", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &MainWnd(), 9350));
    bar.AddPanel(&first);
    bar.AddPanel(nullptr);
    bar.AddPanel(&second);
    bar.AddPanel(&third);
    ASSERT_TRUE(bar.Create(&MainWnd(), IDD_PROPERTY_BAR, CBRS_TOP, PROPERTY_BAR_ID));

    struct Step {
        CWnd* shown;
        bool first, second, third;
    } steps[] = {
        {&second, false, true, false},
        {&first, true, false, false},
        {&foreign, false, false, false},  // not in the list: every listed panel hides
        {&third, false, false, true},
        {nullptr, false, false, false},  // a tool without a panel
    };
    for (const Step& s : steps) {
        bar.ShowPanel(s.shown);
        EXPECT_EQ(s.first, Visible(first));
        EXPECT_EQ(s.second, Visible(second));
        EXPECT_EQ(s.third, Visible(third));
    }
    EXPECT_TRUE(Visible(foreign)) << "a window not in the list is left alone";
    foreign.DestroyWindow();
}

TEST_F(PropertyBarTest, PanelOutlivesItsWindowAndIsCreatedAgain)
{
    int destroyed = 0;
    CCountedPanel* panel = new CCountedPanel(IDD_PANELTEST, &destroyed);
    int owner = 0;
    panel->SetOwner(&owner);
    bar.AddPanel(&first);
    bar.AddPanel(panel);
    ASSERT_TRUE(bar.Create(&MainWnd(), IDD_PROPERTY_BAR, CBRS_TOP, PROPERTY_BAR_ID));
    bar.ShowPanel(panel);
    ASSERT_TRUE(Visible(*panel));

    ASSERT_TRUE(panel->DestroyWindow());
    EXPECT_EQ(0, destroyed) << "the window's end does not delete the panel";
    EXPECT_EQ(nullptr, panel->m_hWnd);
    EXPECT_EQ(&owner, panel->m_pOwner);
    EXPECT_EQ(nullptr, ::GetDlgItem(bar.m_hWnd, 20481));
    // the bar skips a listed panel without a window
    bar.ShowPanel(&first);
    EXPECT_TRUE(Visible(first));

    ASSERT_TRUE(panel->Create("", "", WS_CHILD, RECT{0, 0, 400, 80}, &bar, 20481));
    EXPECT_EQ(panel->m_hWnd, ::GetDlgItem(bar.m_hWnd, 20481));
    bar.ShowPanel(panel);
    EXPECT_TRUE(Visible(*panel));
    EXPECT_FALSE(Visible(first));

    // nor does the bar's end delete the panels it holds
    bar.DestroyWindow();
    EXPECT_EQ(nullptr, panel->m_hWnd);
    EXPECT_EQ(0, destroyed);
    delete panel;
    EXPECT_EQ(1, destroyed);
}

TEST_F(PropertyBarTest, OnePanelThatCannotBeMadeFailsTheBar)
{
    CCountedPanel broken(IDD_PANELTEST_MISSING);
    bar.AddPanel(&first);
    bar.AddPanel(&broken);
    bar.AddPanel(&second);
    EXPECT_FALSE(bar.Create(&MainWnd(), IDD_PROPERTY_BAR, CBRS_TOP, PROPERTY_BAR_ID));
    EXPECT_EQ(nullptr, broken.m_hWnd);
    EXPECT_EQ(nullptr, second.m_hWnd) << "it stops at the first failure";

    CPropertyBar noTemplate;
    EXPECT_FALSE(noTemplate.Create(&MainWnd(), IDD_PANELTEST_MISSING, CBRS_TOP, PROPERTY_BAR_ID));
}

TEST_F(PropertyBarTest, SizeKeepsTheClientWidthLessTenAndTheHeight)
{
    ASSERT_TRUE(bar.Create(&MainWnd(), IDD_PROPERTY_BAR, CBRS_TOP, PROPERTY_BAR_ID));
    bar.SetWindowPos(nullptr, 0, 0, 333, 47, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    RECT rc;
    bar.GetClientRect(&rc);
    EXPECT_EQ(rc.right - 10, bar.m_nWidth);
    EXPECT_EQ(rc.bottom, bar.m_nHeight);
    EXPECT_EQ(323, bar.m_nWidth);
}

// The main frame puts the bar, with its id above 16 bits, in a rebar band under the tool bar.
TEST(PropertyBarInFrame, FrameFindsTheBarByItsIdAndGivesItsBandRoom)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "property bar frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 400}));
    CPanelView panel(IDD_PANELTEST);
    CPropertyBar bar;
    CReBar rebar;
    bar.AddPanel(&panel);
    ASSERT_TRUE(bar.Create(frame, IDD_PROPERTY_BAR, CBRS_TOP, PROPERTY_BAR_ID));
    ASSERT_TRUE(rebar.Create(frame));
    ASSERT_TRUE(rebar.AddBar(&bar));
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    frame->RecalcLayout();
    PumpPending();

    EXPECT_EQ((int)PROPERTY_BAR_ID, ::GetDlgCtrlID(bar.m_hWnd));
    EXPECT_EQ(&bar, frame->GetControlBar(PROPERTY_BAR_ID));
    EXPECT_EQ(rebar.m_hWnd, ::GetParent(bar.m_hWnd));
    RECT rcRebar, rcBar;
    ::GetWindowRect(rebar.m_hWnd, &rcRebar);
    ::GetWindowRect(bar.m_hWnd, &rcBar);
    EXPECT_GT(bar.m_sizeDefault.cy, 0);
    EXPECT_GE(rcRebar.bottom - rcRebar.top, bar.m_sizeDefault.cy);
    EXPECT_GE(rcBar.top, rcRebar.top);
    EXPECT_LE(rcBar.bottom, rcRebar.bottom);
    EXPECT_TRUE(bar.IsWindowVisible());

    bar.ShowPanel(&panel);
    EXPECT_TRUE(panel.IsWindowVisible());

    frame->DestroyWindow();
    EXPECT_EQ(nullptr, panel.m_hWnd);
    EXPECT_EQ(nullptr, bar.m_hWnd);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace
