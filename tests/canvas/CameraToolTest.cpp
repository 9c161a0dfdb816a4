// The clone stamp against the stand-in canvas, with a one-pixel brush tip so that a stroke's
// pixels are known exactly: the source picked by the first click, the offset fixed by the first
// painting click and kept, a right click asking for a new source, what a stroke copies (never
// its own paint, nothing from outside the layer), one step a stroke through the temporary
// layer and its merge, and strokes cut short by Esc, a lost capture or an undo.
#include <gtest/gtest.h>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/CameraTool.h"
#include "res/resource.h"

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const int kW = 40, kH = 30;

// Every pixel of the picture tells where it came from.
CPixel Original(int x, int y)
{
    return Rgba(6 * x, 8 * y, 50);
}

class CameraToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view{200, 150};
    CCameraTool tool;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(kW, kH, Original);
        view.source = &g_AppContext.m_CompositeDoc;
        view.SetTool(&tool);
        ASSERT_TRUE(tool.Activate());
        // A one-pixel tip at full strength: a click paints its own pixel, a drag along a row
        // exactly that row's pixels.
        ASSERT_EQ(0, tool.m_Stamp.Create(1, 1));
        *tool.m_Stamp.m_pData = 255;
        tool.m_nBrushAlpha = 255;
    }
    void TearDown() override
    {
        tool.Deactivate();
        EndDocuments();
    }

    CLayerDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    CPixel At(int x, int y) { return Doc().GetCurLayer()->m_Image.GetPixel2(x, y); }
    int Steps() { return g_AppContext.m_pLayerHistory->GetStepCount(); }
    POINT C(int x, int y) { return view.ImageToClient(x, y); }
    void Down(int x, int y) { tool.OnLButtonDown(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Move(int x, int y) { tool.OnMouseMove(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Up(int x, int y) { tool.OnLButtonUp(0, C(x, y).x, C(x, y).y); }
    void Click(int x, int y)
    {
        Down(x, y);
        Up(x, y);
    }
    void RightClick(int x, int y) { tool.OnRButtonDown(MK_RBUTTON, C(x, y).x, C(x, y).y); }
    HCURSOR Cursor()
    {
        EXPECT_TRUE(tool.OnSetCursor(view.viewArea, 50, 50));
        return platform.cursor;
    }
    // Every pixel but those listed is as the picture was.
    void ExpectUnchangedBut(std::initializer_list<POINT> changed)
    {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                bool skip = false;
                for (const POINT& p : changed)
                    skip |= p.x == x && p.y == y;
                if (!skip) {
                    ASSERT_EQ(Original(x, y).Value(), At(x, y).Value()) << x << "," << y;
                }
            }
    }
};

TEST_F(CameraToolTest, TheFirstClickPicksTheSourceAndTheNextPaintsItsPixelsThere)
{
    const HCURSOR pick = FakeToolPlatform::ResourceCursor(IDC_CLONE_PICK_CURSOR);
    EXPECT_EQ(pick, Cursor()) << "a new tool asks for a source first";
    Click(5, 5);
    EXPECT_EQ(FALSE, tool.m_bPainting);
    EXPECT_TRUE(platform.captureCalls.empty()) << "picking paints nothing";
    EXPECT_EQ(1, Steps());
    EXPECT_EQ(FakeToolPlatform::StandardCursor(IDC_CROSS), Cursor());

    // painting at (20, 10) fixes the offset (15, 5)
    Down(20, 10);
    EXPECT_EQ(2, Doc().GetLayerCount()) << "the stroke paints into a layer of its own";
    Up(20, 10);
    EXPECT_EQ(1, Doc().GetLayerCount()) << "merged down when the stroke ends";
    EXPECT_EQ(Original(5, 5).Value(), At(20, 10).Value());
    ExpectUnchangedBut({{20, 10}});
    EXPECT_EQ((LONG)15, tool.m_ptOffset.x);
    EXPECT_EQ((LONG)5, tool.m_ptOffset.y);

    ASSERT_EQ(2, Steps());
    const HISTORY_ENTRY& step = g_AppContext.m_pLayerHistory->GetStep(1);
    EXPECT_STREQ("照相机笔刷", step.szName);
    EXPECT_EQ((uint32_t)HIS_LAYER_BOTH, step.nType);
    EXPECT_EQ(0u, step.nParam);
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_EQ(Original(20, 10).Value(), At(20, 10).Value()) << "one undo takes the stroke back";
}

TEST_F(CameraToolTest, TheOffsetStaysForLaterStrokesUntilARightClickAsksForANewSource)
{
    Click(5, 5);
    Click(20, 10);
    // a later stroke elsewhere copies with the same displacement
    Click(30, 25);
    EXPECT_EQ(Original(15, 20).Value(), At(30, 25).Value());
    EXPECT_EQ(3, Steps());

    RightClick(1, 1);
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_CLONE_PICK_CURSOR), Cursor());
    // a right click while picking changes nothing
    RightClick(2, 2);
    Click(2, 3);  // the new source
    Click(4, 3);  // offset (2, 0)
    EXPECT_EQ(Original(2, 3).Value(), At(4, 3).Value());
    EXPECT_EQ(4, Steps()) << "picking records nothing";
    ExpectUnchangedBut({{20, 10}, {30, 25}, {4, 3}});
}

TEST_F(CameraToolTest, ChoosingTheToolAgainAsksForANewSource)
{
    Click(5, 5);
    Click(20, 10);
    tool.Deactivate();
    ASSERT_TRUE(tool.Activate());
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_CLONE_PICK_CURSOR), Cursor());
    Click(7, 7);  // picks
    EXPECT_EQ(2, Steps());
    EXPECT_EQ(Original(7, 7).Value(), At(7, 7).Value());
    Click(8, 7);
    EXPECT_EQ(Original(7, 7).Value(), At(8, 7).Value()) << "the offset measured from the new source";
}

TEST_F(CameraToolTest, APaintingClickOnTheSourceCopiesNothingAndTheNextOneFixesTheOffset)
{
    Click(5, 5);
    Click(5, 5);
    EXPECT_EQ((LONG)0, tool.m_ptOffset.x);
    EXPECT_EQ((LONG)0, tool.m_ptOffset.y);
    ExpectUnchangedBut({});
    EXPECT_EQ(2, Steps()) << "the stroke still ends with its step";
    Click(9, 5);
    EXPECT_EQ(Original(5, 5).Value(), At(9, 5).Value());
}

TEST_F(CameraToolTest, AStrokeCopiesTheLayerAsItWasNeverItsOwnPaint)
{
    Click(10, 10);
    // offset (1, 0): along the row each pixel takes its left neighbour of the picture; copying
    // its own paint would smear the first one along the whole row
    Down(11, 10);
    for (int x = 12; x <= 20; ++x)
        Move(x, 10);
    Up(20, 10);
    for (int x = 11; x <= 20; ++x)
        EXPECT_EQ(Original(x - 1, 10).Value(), At(x, 10).Value()) << x;
    EXPECT_EQ(2, Steps()) << "one stroke, one step";
    EXPECT_EQ(1, Doc().GetLayerCount());
}

TEST_F(CameraToolTest, WhereTheDisplacedSourceLeavesTheLayerNothingChanges)
{
    Click(30, 2);
    Click(5, 2);  // offset (-25, 0): a stroke reads 25 pixels to its right
    EXPECT_EQ(Original(30, 2).Value(), At(5, 2).Value());
    // x 12..16 read 37..41: the last two lie right of the layer
    Down(12, 15);
    Move(16, 15);
    Up(16, 15);
    for (int x = 12; x <= 14; ++x)
        EXPECT_EQ(Original(x + 25, 15).Value(), At(x, 15).Value()) << x;
    // a source row below the layer
    RightClick(0, 0);
    Click(0, 29);
    Down(0, 0);  // offset (0, -29): row 0 reads row 29, row 1 would read row 30
    Move(0, 1);
    Up(0, 1);
    EXPECT_EQ(Original(0, 29).Value(), At(0, 0).Value());
    ExpectUnchangedBut({{5, 2}, {12, 15}, {13, 15}, {14, 15}, {0, 0}});
}

TEST_F(CameraToolTest, AnUpperLayerWithAnOffsetIsReadInItsOwnCoordinates)
{
    // a second layer of 10 x 10 at canvas (20, 5), the current one
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayer* upper = nullptr;
    {
        CDocLockScope lock(&doc);
        upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        ASSERT_EQ(0, upper->m_Image.Create(10, 10));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                upper->m_Image.PutPixel(x, y, Rgba(x, y, 200, 255));
        upper->m_x = 20;
        upper->m_y = 5;
        doc.SetCurLayerIndex(1);
    }
    Click(22, 6);   // canvas point: layer pixel (2, 1)
    Click(25, 20);  // offset (3, 14)
    ASSERT_EQ(2, doc.GetLayerCount());
    CLayer* merged = doc.GetCurLayer();
    // the merged layer covers what both show: find the canvas pixel (25, 20)
    const CPixel got = merged->m_Image.GetPixel2(25 - merged->m_x, 20 - merged->m_y);
    EXPECT_EQ(Rgba(2, 1, 200).Value(), got.Value());
    EXPECT_EQ(1u, g_AppContext.m_pLayerHistory->GetStep(Steps() - 1).nParam) << "the step is of the clone's layer";
}

TEST_F(CameraToolTest, StrokesCutShortEndCleanlyWithTheirStep)
{
    Click(5, 5);
    const struct {
        const char* what;
        std::function<void(CCameraTool&)> cut;
    } cases[] = {
        {"Esc: the tool box leaves the tool", [](CCameraTool& t) { t.Deactivate(); }},
        {"the capture taken by another window", [](CCameraTool& t) { t.OnCaptureChanged(nullptr); }},
    };
    int steps = Steps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tool.Activate());
        if (tool.m_bPickSource)
            Click(5, 5);
        Down(20, 10);
        Move(22, 10);
        c.cut(tool);
        EXPECT_FALSE(tool.m_bPainting);
        EXPECT_EQ(nullptr, platform.capture);
        EXPECT_EQ(1, Doc().GetLayerCount()) << "no temporary layer left behind";
        EXPECT_EQ(++steps, Steps());
        EXPECT_EQ(Original(7, 5).Value(), At(22, 10).Value());
        // the release that follows does nothing more
        Up(22, 10);
        EXPECT_EQ(steps, Steps());
    }
}

TEST_F(CameraToolTest, UndoDuringAStrokeEndsItFirstAndTakesItBack)
{
    Click(5, 5);
    Down(20, 10);
    Move(22, 10);
    // what Ctrl+Z does: the frame leaves the tool, then the history steps back
    tool.Deactivate();
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_FALSE(tool.m_bPainting);
    EXPECT_EQ(1, Doc().GetLayerCount());
    ExpectUnchangedBut({});
}

TEST_F(CameraToolTest, ARightClickDuringAStrokeStillLetsTheButtonEndIt)
{
    Click(5, 5);
    Down(20, 10);
    RightClick(21, 10);
    Up(20, 10);
    EXPECT_FALSE(tool.m_bPainting);
    EXPECT_EQ(1, Doc().GetLayerCount());
    EXPECT_EQ(2, Steps());
    EXPECT_EQ(Original(5, 5).Value(), At(20, 10).Value());
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_CLONE_PICK_CURSOR), Cursor()) << "the next click picks";
}

// An undo replays a snapshot, which deletes every layer: the temporary layer the stroke was
// painting into is gone with them, and must not be deleted once more.
TEST_F(CameraToolTest, ATemporaryLayerTakenAwayDuringTheStrokeIsLeftAlone)
{
    Click(5, 5);
    Down(20, 10);
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    ASSERT_EQ(2, doc.GetLayerCount());
    CLayer* temp = doc.GetLayer(1);
    {
        CDocLockScope lock(&doc);
        doc.m_Layers.erase(doc.m_Layers.begin() + 1);  // taken out, still alive: the test owns it
    }
    Up(20, 10);
    EXPECT_FALSE(tool.m_bPainting);
    EXPECT_EQ(1, doc.GetLayerCount());
    ASSERT_NE(nullptr, temp->m_Image.m_pData) << "the tool deleted a layer that was no longer its own";
    EXPECT_EQ(kW, (int)temp->m_Image.m_nWidth);
    delete temp;
}

}  // namespace
