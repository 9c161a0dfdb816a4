// The inside/outside pane: which controls the contour marks allow, the show switches, and the
// optimisation that segments the work image on the worker and moves both marks.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "PanelTestUtil.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/ProcessThread.h"
#include "panels/TabInout.h"
#include "res/resource.h"

namespace {

// Wider than tall, so swapped coordinates show up in the counts. The halves meet at column 30.
const int kW = 60, kH = 40;

// Stands in for the tip panel and keeps only the last slot and the number of calls, so a test can
// prove both that a tip came and that none did.
struct RecordingTip : ITipPanel {
    int nSlot = -1;
    int nTips = 0;
    void ShowTip(int slot, LPCSTR, int, BOOL) override
    {
        nSlot = slot;
        ++nTips;
    }
};

CLPChannel& Inner()
{
    return *g_AppContext.m_MatteDoc.GetInnerMask();
}
CLPChannel& Outer()
{
    return *g_AppContext.m_MatteDoc.GetOuterMask();
}

// Fills columns x0 to x1 - 1 and rows y0 to y1 - 1. Needs x0 <= x1, since the width is cast to an
// unsigned size. The memset relies on one byte per pixel, and going row by row makes no assumption
// about the stride.
void FillRect(CLPChannel* ch, int x0, int y0, int x1, int y1, BYTE v)
{
    for (int y = y0; y < y1; ++y)
        memset(ch->GetPixelPtr(x0, y), v, (size_t)(x1 - x0));
}

// Draws the mark as text for failure messages. Each row starts with a line break, so the first row
// lines up with the rest.
std::string Rows(const CLPChannel& ch)
{
    std::string s;
    for (UINT y = 0; y < ch.m_nHeight; ++y) {
        s += '\n';
        for (UINT x = 0; x < ch.m_nWidth; ++x)
            s += *ch.GetPixelPtr((int)x, (int)y) ? '#' : '.';
    }
    return s;
}

// Counts nonzero pixels in the half-open rectangle, whatever their strength, so a soft edge value
// weighs as much as 255.
int Count(const CLPChannel& ch, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += *ch.GetPixelPtr(x, y) != 0;
    return n;
}

class TabInoutTest : public ::testing::Test {
protected:
    CWnd host;
    CTabInout pane;
    RecordingTip tip;

    void SetUp() override
    {
        paneltest::EnsureSkin();
        paneltest::EnsureWorker();
        // The history is created once and outlives the test that made it, so tests that look at
        // step counts call Reset on it first.
        if (!g_AppContext.m_pCutoutHistory) {
            CCutoutHistory* history = new (std::nothrow) CCutoutHistory;
            ASSERT_NE(nullptr, history);
            ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
            history->SetDocument(&g_AppContext.m_MatteDoc);
            g_AppContext.m_pCutoutHistory = history;
        }
        g_AppContext.m_MatteDoc.Reset();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "pane", WS_POPUP | WS_VISIBLE, 20, 20, 200, 220, MainWnd().m_hWnd,
                                  nullptr));
        ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 220), &host, 20491));
        // Sent by hand because there is no frame window here to send it to its child views.
        pane.SendMessage(WM_INITIALUPDATE);
        pane.SetTipPanel(&tip);
    }
    void TearDown() override
    {
        // The worker must be idle and its queued messages handled while the pane still has a
        // window and the document still has its images; only then are they torn down.
        while (g_ProcessThread.IsBusy())
            ::Sleep(20);
        PumpPending();
        if (pane.m_hWnd)
            pane.DestroyWindow();
        host.DestroyWindow();
        g_AppContext.m_MatteDoc.Reset();
        // The show flags live in the global document, and the switches test ends with the outer
        // mark hidden, so they are put back for the next test.
        g_AppContext.m_MatteDoc.m_bShowInner = TRUE;
        g_AppContext.m_MatteDoc.m_bShowOuter = TRUE;
        PumpPending();
    }

    BOOL Enabled(int id) { return pane.GetDlgItem(id)->IsWindowEnabled(); }
    // Sends only the notification, not a real click, so a check box keeps its state. Tests set the
    // state with CheckDlgButton first.
    void Click(int id)
    {
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)pane.GetDlgItem(id)->m_hWnd);
    }
    // A work image of two flat halves, dark left and light right, with the marks drawn as a
    // user would: a small inner mark in the left half, an outer mark around the left half that
    // reaches some way into the right half.
    void MakeDocument()
    {
        CLPImage* work = g_AppContext.m_MatteDoc.GetWorkImage();
        ASSERT_EQ(0, work->Create(kW, kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                work->PutPixel(x, y, x < kW / 2 ? CPixel::FromValue(0xFF202830) : CPixel::FromValue(0xFFE0D8C8));
        ASSERT_EQ(0, Inner().Create(kW, kH));
        ASSERT_EQ(0, Outer().Create(kW, kH));
        FillRect(&Inner(), 0, 0, kW, kH, 0);
        FillRect(&Outer(), 0, 0, kW, kH, 0);
        // 6 by 10 pixels, 60 in all, wholly inside the dark half.
        FillRect(&Inner(), 10, 15, 16, 25, 255);
        // Covers columns 0 to 39, 1600 pixels, so ten columns of the light half are left for the
        // optimisation to clear.
        FillRect(&Outer(), 0, 0, 40, kH, 255);
    }
};

TEST_F(TabInoutTest, ControlsFollowTheMarksAndAMatteGreysThemAll)
{
    // Each show switch needs its own mark, optimising needs both, and a matte overrides
    // everything.
    const struct {
        bool inner, outer, matte;
        BOOL showInner, showOuter, optimize;
    } cases[] = {
        {false, false, false, FALSE, FALSE, FALSE},
        {false, true, false, FALSE, TRUE, FALSE},
        {true, false, false, TRUE, FALSE, FALSE},
        {true, true, false, TRUE, TRUE, TRUE},
        {true, true, true, FALSE, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        g_AppContext.m_MatteDoc.Reset();
        if (c.inner) {
            ASSERT_EQ(0, Inner().Create(4, 4));
        }
        if (c.outer) {
            ASSERT_EQ(0, Outer().Create(4, 4));
        }
        if (c.matte) {
            ASSERT_EQ(0, g_AppContext.m_MatteDoc.GetMatte()->Create(4, 4));
        }
        pane.UpdateControls();
        EXPECT_EQ(c.showInner, Enabled(IDC_INOUT_SHOW_INNER)) << c.inner << c.outer << c.matte;
        EXPECT_EQ(c.showOuter, Enabled(IDC_INOUT_SHOW_OUTER)) << c.inner << c.outer << c.matte;
        EXPECT_EQ(c.optimize, Enabled(IDC_INOUT_OPTIMIZE)) << c.inner << c.outer << c.matte;
    }
    // The pane's own timer brings them up to date as well.
    g_AppContext.m_MatteDoc.Reset();
    // UpdateControls is deliberately not called from here on, so only the pane itself can enable
    // the button while messages are pumped.
    ASSERT_EQ(0, Inner().Create(4, 4));
    ASSERT_EQ(0, Outer().Create(4, 4));
    EXPECT_TRUE(PumpUntil([&] { return Enabled(IDC_INOUT_OPTIMIZE) != FALSE; }, 3000));
}

TEST_F(TabInoutTest, TheSwitchesHideAndShowEachMarkOnTheCanvas)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    ASSERT_EQ(BST_CHECKED, pane.IsDlgButtonChecked(IDC_INOUT_SHOW_INNER));
    ASSERT_EQ(BST_CHECKED, pane.IsDlgButtonChecked(IDC_INOUT_SHOW_OUTER));
    const int before = doc.m_nChangeCount;
    pane.CheckDlgButton(IDC_INOUT_SHOW_INNER, BST_UNCHECKED);
    Click(IDC_INOUT_SHOW_INNER);
    EXPECT_FALSE(doc.m_bShowInner);
    EXPECT_TRUE(doc.m_bShowOuter);
    EXPECT_NE(before, doc.m_nChangeCount);
    pane.CheckDlgButton(IDC_INOUT_SHOW_OUTER, BST_UNCHECKED);
    Click(IDC_INOUT_SHOW_OUTER);
    EXPECT_FALSE(doc.m_bShowOuter);
    pane.CheckDlgButton(IDC_INOUT_SHOW_INNER, BST_CHECKED);
    Click(IDC_INOUT_SHOW_INNER);
    EXPECT_TRUE(doc.m_bShowInner);
}

TEST_F(TabInoutTest, OptimisingMovesBothMarksToTheEdgeInOneStepThatUndoTakesBack)
{
    MakeDocument();
    CCutoutHistory& history = *g_AppContext.m_pCutoutHistory;
    ASSERT_TRUE(history.Reset());
    // Undo needs a snapshot of the untouched marks to go back to.
    ASSERT_GT(history.AddStep(&g_AppContext.m_MatteDoc, HISTORY_SNAPSHOT, 0, "start"), 0);
    const int steps = history.GetStepCount();
    const int innerBefore = Count(Inner(), 0, 0, kW, kH);
    pane.UpdateControls();
    ASSERT_TRUE(Enabled(IDC_INOUT_OPTIMIZE));

    Click(IDC_INOUT_OPTIMIZE);
    // The click only starts the job. The result arrives through this thread's messages, so the
    // test has to pump until the step appears.
    ASSERT_TRUE(PumpUntil([&] { return history.GetStepCount() == steps + 1; }));
    // The inner mark grew over the dark half but not past it; the outer mark left the light
    // half. Each keeps off the edge by the pixel the border between regions and the loosening
    // leave between them. The picture's outermost rows belong to no region and keep the outer
    // mark, grown by a pixel.
    EXPECT_GT(Count(Inner(), 0, 0, kW, kH), innerBefore * 4);
    // Starts at column 29, the last dark one, which the inner mark must leave empty.
    EXPECT_EQ(0, Count(Inner(), kW / 2 - 1, 0, kW, kH));
    // Skips columns 30 and 31 at the edge and two rows at the top and bottom, where the outer mark
    // may remain.
    EXPECT_EQ(0, Count(Outer(), kW / 2 + 2, 2, kW, kH - 2)) << Rows(Outer());
    EXPECT_EQ(kH * (kW / 2), Count(Outer(), 0, 0, kW / 2, kH));
    EXPECT_EQ(1, tip.nTips);
    EXPECT_EQ(1, tip.nSlot);
    // The label buffer is released once the marks have been moved.
    EXPECT_EQ(nullptr, pane.m_Labels.m_pData);

    // A single undo must restore both marks, 60 and 1600 pixels, which shows that they were stored
    // as one step.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(innerBefore, Count(Inner(), 0, 0, kW, kH));
    EXPECT_EQ(40 * kH, Count(Outer(), 0, 0, kW, kH));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(0, Count(Outer(), kW / 2 + 2, 2, kW, kH - 2));
}

TEST_F(TabInoutTest, NoticesOfOtherJobsOrOfAStoppedRunChangeNothing)
{
    MakeDocument();
    CCutoutHistory& history = *g_AppContext.m_pCutoutHistory;
    ASSERT_TRUE(history.Reset());
    // A successful result is set by hand, so the next two calls can be turned down only for their
    // arguments: a zero first value, then a foreign tag.
    pane.m_Segmenter.m_nRunResult = 0;
    EXPECT_EQ(0, pane.OnJobDone(0, CTabInout::JOB_TAG));
    EXPECT_EQ(0, pane.OnJobDone(1, CTabInout::JOB_TAG + 1));
    // Now the arguments are right and the run result alone stops the change. It still returns 0,
    // as ignoring a notice is not an error.
    pane.m_Segmenter.m_nRunResult = E_FAIL;
    EXPECT_EQ(0, pane.OnJobDone(1, CTabInout::JOB_TAG));
    EXPECT_EQ(60, Count(Inner(), 0, 0, kW, kH));
    EXPECT_EQ(0, history.GetStepCount());
    EXPECT_EQ(0, tip.nTips);
    // The marks gone meanwhile (cut-out mode left): nothing to move.
    pane.m_Segmenter.m_nRunResult = 0;
    g_AppContext.m_MatteDoc.Reset();
    // Unlike the ignored notices, a valid one that finds no marks reports E_FAIL, and it too must
    // add no history step.
    EXPECT_EQ(E_FAIL, pane.OnJobDone(1, CTabInout::JOB_TAG));
    EXPECT_EQ(0, history.GetStepCount());
}

}  // namespace
