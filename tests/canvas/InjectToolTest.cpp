// The inner-contour sampling tool against the stand-in canvas: which click adds a pixel to the
// inner contour, each added pixel one step that undo takes back, the cursor that says where a
// click adds one, and the tool refused while there is no inner contour.
#include <gtest/gtest.h>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/InjectTool.h"
#include "canvas/ToolGrid.h"

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

class InjectToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view{200, 150};
    CInjectTool tool;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(12, 10, [](int, int) { return Rgba(90, 90, 90); });
        // inner contour columns 4-7 of rows 3-6, outer contour columns 2-9 of rows 1-8
        BeginCutout(RECT{4, 3, 8, 7}, RECT{2, 1, 10, 9});
        g_AppContext.m_MatteDoc.m_pView = &view;
        view.zoom = 2;  // a click at client (x, y) is image point ((x - 1) / 2 + 0.5)
        view.SetTool(&tool);
    }
    void TearDown() override { EndDocuments(); }

    POINT ClientOf(int x, int y) { return view.ImageToClient(x, y); }
    BYTE Inner(int x, int y) { return *g_AppContext.m_MatteDoc.m_InnerMask.GetPixelPtr(x, y); }
    int Steps() { return g_AppContext.m_pCutoutHistory->GetStepCount(); }
    int Click(int x, int y)
    {
        const POINT c = ClientOf(x, y);
        return tool.OnLButtonDown(MK_LBUTTON, c.x, c.y);
    }
};

TEST_F(InjectToolTest, EachClickInsideTheOuterContourAddsOnePixelAsOneStep)
{
    const int changes = g_AppContext.m_MatteDoc.m_nChangeCount;
    EXPECT_EQ(1, Click(3, 2));
    EXPECT_EQ(255, Inner(3, 2));
    EXPECT_EQ(0, Inner(2, 2)) << "only the clicked pixel";
    EXPECT_EQ(0, Inner(3, 3)) << "only the clicked pixel";
    EXPECT_GT(g_AppContext.m_MatteDoc.m_nChangeCount, changes);
    EXPECT_GT(view.refreshes, 0) << "the canvas shows the new contour";
    ASSERT_EQ(2, Steps());
    const HISTORY_ENTRY& step = g_AppContext.m_pCutoutHistory->GetStep(1);
    EXPECT_STREQ("内轮廓采样工具", step.szName);
    EXPECT_EQ((uint32_t)CUTOUT_STEP_PARTS, step.nType);
    EXPECT_EQ((uint32_t)CUTOUT_INNER, step.nParam);

    EXPECT_EQ(1, Click(8, 8));
    EXPECT_EQ(3, Steps());
    // each pixel is its own step: undo takes the last one back, then the first
    ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Undo());
    EXPECT_EQ(0, Inner(8, 8));
    EXPECT_EQ(255, Inner(3, 2));
    ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Undo());
    EXPECT_EQ(0, Inner(3, 2));
}

TEST_F(InjectToolTest, ClicksThatAddNothing)
{
    const struct {
        const char* what;
        POINT p;
        int answer;
    } cases[] = {
        {"outside the outer contour", {1, 5}, 0},
        {"column 0", {0, 5}, 1},
        {"row 0", {5, 0}, 1},
        {"right of the picture", {12, 5}, 1},
        {"below the picture", {5, 10}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, Click(c.p.x, c.p.y));
        EXPECT_EQ(1, Steps());
    }
    // the margin left of and above the picture: negative image points
    EXPECT_EQ(1, tool.OnLButtonDown(MK_LBUTTON, -30, -30));
    EXPECT_EQ(1, Steps());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(x >= 4 && x < 8 && y >= 3 && y < 7 ? 255 : 0, Inner(x, y)) << x << "," << y;

    // without an outer contour the whole picture but its first row and column is open
    g_AppContext.m_MatteDoc.m_OuterMask.Free();
    EXPECT_EQ(1, Click(11, 9));
    EXPECT_EQ(255, Inner(11, 9));
    EXPECT_EQ(2, Steps());
}

TEST_F(InjectToolTest, AClickOnAPixelAlreadyInTheContourIsStillAStep)
{
    EXPECT_EQ(1, Click(5, 5));
    EXPECT_EQ(255, Inner(5, 5));
    EXPECT_EQ(2, Steps());
}

TEST_F(InjectToolTest, TheCrossShowsWhereAClickAddsAPixel)
{
    const RECT area = view.viewArea;
    const struct {
        const char* what;
        POINT p;
        bool cross;
    } cases[] = {
        {"between the contours", {3, 2}, true},
        {"in the inner contour already", {5, 5}, false},
        {"outside the outer contour", {1, 5}, false},
        {"row 0", {5, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform.cursor = nullptr;
        const POINT at = ClientOf(c.p.x, c.p.y);
        EXPECT_EQ(c.cross ? TRUE : FALSE, tool.OnSetCursor(area, at.x, at.y));
        EXPECT_EQ(c.cross ? FakeToolPlatform::StandardCursor(IDC_CROSS) : nullptr, platform.cursor);
    }
}

TEST_F(InjectToolTest, ChosenWithoutAnInnerContourTheToolBoxKeepsNoTool)
{
    CToolGrid grid;
    grid.SetView(&view);
    grid.AddTool(&tool, CToolGrid::LIST_CONTOURS);
    grid.SelectTool(&tool);
    EXPECT_EQ(&tool, grid.GetCurrentTool());
    EXPECT_TRUE(platform.boxes.empty());
    grid.SelectTool(nullptr);

    g_AppContext.m_MatteDoc.m_InnerMask.Free();
    platform.answers.push_back(IDOK);
    grid.SelectTool(&tool);
    EXPECT_EQ(nullptr, grid.GetCurrentTool());
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ("请先选择内轮廓", platform.boxes[0].text);
    EXPECT_EQ(nullptr, view.tool) << "the canvas sends its events to no tool";
    // and a click that reaches it all the same does nothing
    EXPECT_EQ(0, Click(3, 2));
    EXPECT_EQ(1, Steps());
}

}  // namespace
