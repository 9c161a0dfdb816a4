// The brush tools under Wine, driven through their input events against the stand-in canvas:
// the stroke each brush leaves in the documents, the history steps it records, the temporary
// layer of the paint brush, the brush circle and cursor, the painting pace, and strokes cut
// short by a lost capture, by leaving the tool and by an undo during the drag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "TestApp.h"
#include "ToolHarness.h"
#include "canvas/BrushProperty.h"
#include "canvas/BrushStroke.h"
#include "canvas/BrushTool.h"
#include "canvas/EraseTool.h"
#include "canvas/FreeForePaintTool.h"
#include "canvas/FreePaintTool.h"
#include "canvas/SelEraseTool.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

CPixel Bgra(int b, int g, int r, int a)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

const CPixel kGrey = Bgra(100, 100, 100, 255);
const CPixel kRed = Bgra(0, 0, 255, 255);
const CPixel kWhite = Bgra(255, 255, 255, 255);

void EnsureContext()
{
    g_AppContext.InitWorkDir();
    g_AppContext.LoadDefaultTexts();
    testutil::EnsureCutoutHistoryAndWorker();
    if (!g_AppContext.m_pLayerHistory) {
        CLayerHistory* history = new (std::nothrow) CLayerHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pLayerHistory = history;
    }
}

// The brush of a tool as its panel makes it, without the panel's window.
void UseBrush(CBrushTool& tool, CBrushProperty& panel, int size, int soft, int alpha)
{
    panel.m_nSize = size;
    panel.m_nSoft = soft;
    panel.m_nAlpha = alpha;
    ASSERT_TRUE(panel.BuildBrushStamp());
    tool.RecomputeRadius();
}

// Every test works on a 40 x 30 picture on a canvas at zoom 1 whose image rectangle starts at
// client (1, 1): image point (x, y) is client point (x + 1, y + 1).
class BrushToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;

    void SetUp() override
    {
        EnsureContext();
        g_AppContext.m_ForeColor = (int)kRed.Value();
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            doc.m_SelMask.Free();
            ASSERT_TRUE(doc.CreateFilled(40, 30, kGrey.Value()));
        }
        view.SetSource(&doc);
        ASSERT_TRUE(g_AppContext.m_pLayerHistory->Reset());
        g_AppContext.m_pLayerHistory->SetDocument(&doc);
        ASSERT_EQ(1, g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "start"));
    }
    void TearDown() override
    {
        view.SetSource(nullptr);
        doc.m_pView = nullptr;
        matteDoc.m_pView = nullptr;
        matteDoc.Reset();
        matteDoc.SetSourceImage(nullptr);
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        doc.m_SelMask.Free();
    }

    // A second layer above the background, transparent but for an opaque blue block.
    CLayer* AddLayer()
    {
        CLayer* layer = doc.InsertNewLayer(0, 0);
        EXPECT_NE(nullptr, layer);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                layer->m_Image.PutPixel(x, y, Bgra(200, 0, 0, 255));
        doc.SetCurLayerIndex(1);
        return layer;
    }

    // Selects the tool on the canvas as the tool box does.
    void Select(CBrushTool& tool, CBrushProperty& panel, int size = 1, int soft = 0, int alpha = 100)
    {
        view.SetTool(&tool);
        view.SetOverlay(&tool);
        UseBrush(tool, panel, size, soft, alpha);
        ASSERT_TRUE(tool.Activate());
    }

    // A drag through image points, pressed at the first and released at the last.
    void Drag(CBrushTool& tool, std::vector<POINT> points, bool release = true)
    {
        tool.OnLButtonDown(MK_LBUTTON, points[0].x + 1, points[0].y + 1);
        for (size_t i = 1; i < points.size(); ++i)
            tool.OnMouseMove(MK_LBUTTON, points[i].x + 1, points[i].y + 1);
        if (release)
            tool.OnLButtonUp(0, points.back().x + 1, points.back().y + 1);
    }

    int LayerSteps() { return g_AppContext.m_pLayerHistory->GetStepCount(); }
    int CutoutSteps() { return g_AppContext.m_pCutoutHistory->GetStepCount(); }
    CPixel LayerPixel(int layer, int x, int y) { return doc.GetLayer(layer)->m_Image.GetPixel2(x, y); }
    DWORD LayerValue(int layer, int x, int y) { return doc.GetLayer(layer)->m_Image.GetPixel(x, y); }

    // Cut-out mode on the background layer: a work copy with the matte at 200 everywhere.
    void EnterCutout()
    {
        ASSERT_TRUE(matteDoc.BeginLayer(&doc));
        CLPChannel* matte = matteDoc.GetMatte();
        ASSERT_EQ(0, matte->Create(40, 30));
        memset(matte->m_pData, 200, matte->m_nSize);
        CLPImage* work = matteDoc.GetWorkImage();
        for (UINT i = 0; i < work->m_nWidth * work->m_nHeight; ++i)
            work->m_pData[i] = Bgra(0, 0, 0, 200);
        view.SetSource(&matteDoc);
        ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Reset());
        g_AppContext.m_pCutoutHistory->SetDocument(&matteDoc);
        ASSERT_EQ(1, g_AppContext.m_pCutoutHistory->AddStep(&matteDoc, HISTORY_SNAPSHOT, 0, "start"));
    }
};

// ---- the paint brush ----

TEST_F(BrushToolTest, APaintStrokeIsMergedIntoTheCurrentLayerAsOneStep)
{
    CFreePaintTool paint;
    Select(paint, paint.m_Panel);
    EXPECT_STREQ("SelEraseTool", paint.m_Panel.m_szPrefix);

    paint.OnLButtonDown(MK_LBUTTON, 6, 11);
    // During the stroke the paint is in a layer of its own above the current one.
    ASSERT_EQ(2, doc.GetLayerCount());
    ASSERT_NE(nullptr, paint.m_pTempLayer);
    EXPECT_EQ(1, doc.FindLayer(paint.m_pTempLayer));
    EXPECT_EQ(kRed.Value(), paint.m_pTempLayer->m_Image.GetPixel(5, 10));
    EXPECT_EQ(0u, paint.m_pTempLayer->m_Image.GetPixel(6, 10));
    paint.OnMouseMove(MK_LBUTTON, 16, 11);
    paint.OnLButtonUp(0, 16, 11);

    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(nullptr, paint.m_pTempLayer);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(x >= 5 && x <= 15 ? kRed.Value() : kGrey.Value(), LayerValue(0, x, 10)) << "x " << x;
    EXPECT_EQ(kGrey.Value(), LayerValue(0, 10, 9));
    ASSERT_EQ(2, LayerSteps());
    const HISTORY_ENTRY& step = g_AppContext.m_pLayerHistory->GetStep(1);
    EXPECT_EQ(HIS_LAYER_BOTH, step.nType);
    EXPECT_EQ(0, step.nParam);
    EXPECT_STREQ("自由绘图工具", step.szName);
    EXPECT_EQ(platform.captureCalls, (std::vector<std::string>{"set", "release"}));
    EXPECT_EQ(nullptr, platform.capture);

    // Undo gives the picture back as it was.
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_EQ(kGrey.Value(), doc.GetLayer(0)->m_Image.GetPixel(10, 10));
}

TEST_F(BrushToolTest, APaintStrokeOnAHiddenLayerKeepsItsPixelsAndTheLayerStaysHidden)
{
    CFreePaintTool paint;
    CLayer* upper = AddLayer();
    upper->m_bVisible = FALSE;
    Select(paint, paint.m_Panel);
    Drag(paint, {{5, 10}, {5, 10}});
    ASSERT_EQ(2, doc.GetLayerCount());
    CLayer* merged = doc.GetLayer(1);
    EXPECT_FALSE(merged->m_bVisible);
    EXPECT_EQ(kRed.Value(), merged->m_Image.GetPixel(5, 10));
    EXPECT_EQ(Bgra(200, 0, 0, 255).Value(), merged->m_Image.GetPixel(20, 20)) << "the layer's own pixels";
    EXPECT_EQ(2, LayerSteps());
}

TEST_F(BrushToolTest, PaintUnderAHalfSelectionAndWithHalfOpacity)
{
    CFreePaintTool paint;
    CLayer* upper = AddLayer();
    for (int x = 0; x < 40; ++x)
        upper->m_Image.PutPixel(x, 5, Bgra(0, 0, 0, 0));
    ASSERT_EQ(0, doc.m_SelMask.Create(40, 30));
    memset(doc.m_SelMask.m_pData, 128, doc.m_SelMask.m_nSize);
    Select(paint, paint.m_Panel, 1, 0, 50);
    EXPECT_EQ(127, paint.m_nBrushAlpha);

    // The temporary layer holds what the stroke paints: strength 127 scaled by 128.
    paint.OnLButtonDown(MK_LBUTTON, 11, 6);
    ASSERT_NE(nullptr, paint.m_pTempLayer);
    EXPECT_EQ(2, doc.FindLayer(paint.m_pTempLayer)) << "above the current layer";
    EXPECT_EQ(127 * 128 / 255, paint.m_pTempLayer->m_Image.GetPixel2(10, 5).alpha);
    paint.OnLButtonUp(0, 11, 6);

    ASSERT_EQ(2, doc.GetLayerCount());
    EXPECT_EQ(1, doc.GetCurLayerIndex());
    EXPECT_EQ(127 * 128 / 255, LayerPixel(1, 10, 5).alpha) << "merged into the transparent row of the current layer";
    EXPECT_EQ(255, LayerPixel(1, 10, 5).red);
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStep(1).nParam);
}

// ---- the layer eraser ----

TEST_F(BrushToolTest, TheEraserLowersAlphaOnALayerAndPaintsTheBackgroundOpaque)
{
    CEraseTool erase;
    EXPECT_EQ(IDI_ERASE_TOOL, erase.m_nIconId);
    EXPECT_STREQ("erasehelp", erase.m_szHelpKey);
    EXPECT_STREQ("SelEraseTool", erase.m_Panel.m_szPrefix);
    EXPECT_FALSE(erase.SkipsDocumentHistory());

    // On the background with white as the colour: opaque white, never transparent.
    g_AppContext.m_ForeColor = (int)kWhite.Value();
    Select(erase, erase.m_Panel);
    Drag(erase, {{3, 3}, {3, 3}});
    EXPECT_EQ(kWhite.Value(), LayerValue(0, 3, 3));
    EXPECT_EQ(kGrey.Value(), LayerValue(0, 4, 3));
    ASSERT_EQ(2, LayerSteps());
    EXPECT_STREQ("抹除图层工具", g_AppContext.m_pLayerHistory->GetStep(1).szName);
    erase.Deactivate();

    // On a layer moved half off the canvas: only the pixels under the canvas lose alpha.
    CLayer* upper = AddLayer();
    upper->m_x = 20;
    upper->m_y = -10;
    Select(erase, erase.m_Panel, 1, 0, 60);
    Drag(erase, {{18, 2}, {39, 2}});
    const BYTE lowered = (BYTE)((255 - 153) * 255 / 255);
    EXPECT_EQ(lowered, upper->m_Image.GetPixel2(0, 12).alpha);
    EXPECT_EQ(lowered, upper->m_Image.GetPixel2(19, 12).alpha);
    EXPECT_EQ(255, upper->m_Image.GetPixel2(20, 12).alpha) << "beyond the canvas";
    EXPECT_EQ(255, upper->m_Image.GetPixel2(0, 11).alpha);
    EXPECT_EQ(kWhite.Value(), LayerValue(0, 3, 3)) << "the background is left alone";
    ASSERT_EQ(3, LayerSteps());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStep(2).nParam);
}

TEST_F(BrushToolTest, TheEraserRefusesAHiddenLayerAndRecordsTheLayerItErased)
{
    CEraseTool erase;
    CLayer* upper = AddLayer();
    upper->m_bVisible = FALSE;
    platform.answers.push_back(IDOK);
    view.SetTool(&erase);
    UseBrush(erase, erase.m_Panel, 1, 0, 100);
    EXPECT_FALSE(erase.Activate());
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ("此工具不能在隐藏图层上使用", platform.boxes[0].text);
    EXPECT_EQ(nullptr, erase.m_StrokeMask.m_pData) << "a refused tool keeps no mask";

    // The layer shown again: the eraser starts on it. Hidden again during the tool's use, the
    // stroke keeps to the layer erased before, and its step names that layer, not the current.
    upper->m_bVisible = TRUE;
    ASSERT_TRUE(erase.Activate());
    Drag(erase, {{1, 1}, {1, 1}});
    EXPECT_EQ(0, upper->m_Image.GetPixel2(1, 1).alpha);
    upper->m_bVisible = FALSE;
    Drag(erase, {{2, 1}, {2, 1}});
    EXPECT_EQ(0, upper->m_Image.GetPixel2(2, 1).alpha);
    ASSERT_EQ(3, LayerSteps());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStep(2).nParam);
    upper->m_bVisible = TRUE;
    doc.SetCurLayerIndex(0);
    doc.GetLayer(0)->m_bVisible = FALSE;
    Drag(erase, {{3, 1}, {3, 1}});
    EXPECT_EQ(0, upper->m_Image.GetPixel2(3, 1).alpha);
    ASSERT_EQ(4, LayerSteps());
    EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetStep(3).nParam) << "the layer erased, not the current one";
}

// ---- the cut-out brushes ----

TEST_F(BrushToolTest, TheSelectionEraserLowersTheMatteAndRecordsAMatteStep)
{
    CSelEraseTool selErase;
    EXPECT_TRUE(selErase.SkipsDocumentHistory());
    EnterCutout();
    Select(selErase, selErase.m_Panel);
    Drag(selErase, {{4, 4}, {8, 4}});
    const CLPChannel* matte = matteDoc.GetMatte();
    EXPECT_EQ(0, *matte->GetPixelPtr(4, 4));
    EXPECT_EQ(0, *matte->GetPixelPtr(8, 4));
    EXPECT_EQ(200, *matte->GetPixelPtr(9, 4));
    EXPECT_EQ(200, *matte->GetPixelPtr(4, 5));
    ASSERT_EQ(2, CutoutSteps());
    const HISTORY_ENTRY& step = g_AppContext.m_pCutoutHistory->GetStep(1);
    EXPECT_EQ(CUTOUT_STEP_PARTS, step.nType);
    EXPECT_EQ(CUTOUT_MATTE, step.nParam);
    EXPECT_STREQ("抹除选区工具", step.szName);
    EXPECT_EQ(1, LayerSteps()) << "nothing in the layer history";

    // An empty matte: nothing to erase, no step.
    matteDoc.GetMatte()->Free();
    Drag(selErase, {{4, 4}, {8, 4}});
    EXPECT_EQ(nullptr, matteDoc.GetMatte()->m_pData);
    EXPECT_EQ(2, CutoutSteps());
}

TEST_F(BrushToolTest, TheRestoreBrushBringsBackTheLayerAndRaisesTheMatte)
{
    CFreeForePaintTool fore;
    EXPECT_STREQ("FreeForePaintTool", fore.m_Panel.m_szPrefix);
    EnterCutout();
    Select(fore, fore.m_Panel);
    Drag(fore, {{10, 10}, {10, 12}});
    const CLPChannel* matte = matteDoc.GetMatte();
    for (int y = 10; y <= 12; ++y) {
        EXPECT_EQ(255, *matte->GetPixelPtr(10, y));
        EXPECT_EQ(Bgra(100, 100, 100, 255).Value(), matteDoc.GetWorkImage()->GetPixel(10, y));
    }
    EXPECT_EQ(200, *matte->GetPixelPtr(11, 10));
    EXPECT_EQ(Bgra(0, 0, 0, 200).Value(), matteDoc.GetWorkImage()->GetPixel(11, 10));
    ASSERT_EQ(2, CutoutSteps());
    EXPECT_EQ(CUTOUT_MATTE | CUTOUT_WORK, g_AppContext.m_pCutoutHistory->GetStep(1).nParam);
    EXPECT_STREQ("补充选择刷", g_AppContext.m_pCutoutHistory->GetStep(1).szName);

    // Undo takes both the matte and the work image back.
    ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Undo());
    EXPECT_EQ(200, *matteDoc.GetMatte()->GetPixelPtr(10, 10));
    EXPECT_EQ(Bgra(0, 0, 0, 200).Value(), matteDoc.GetWorkImage()->GetPixel(10, 11));
}

// ---- strokes cut short ----

TEST_F(BrushToolTest, ALostCaptureEndsTheStrokeWithItsStep)
{
    CFreePaintTool paint;
    Select(paint, paint.m_Panel);
    Drag(paint, {{2, 2}, {6, 2}}, false);
    ASSERT_TRUE(paint.m_bPainting);
    // Another window takes the capture; the canvas tells the tool.
    paint.OnCaptureChanged((HWND)0x1234);
    EXPECT_FALSE(paint.m_bPainting);
    EXPECT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(kRed.Value(), LayerValue(0, 4, 2));
    EXPECT_EQ(2, LayerSteps());
    // Moving on paints nothing more, and the release that follows records nothing.
    paint.OnMouseMove(0, 12, 3);
    paint.OnLButtonUp(0, 12, 3);
    EXPECT_EQ(kGrey.Value(), LayerValue(0, 10, 2));
    EXPECT_EQ(2, LayerSteps());
    EXPECT_EQ(1, doc.GetLayerCount());
    // The tool's own release of the capture does not end a stroke twice.
    Drag(paint, {{2, 5}, {3, 5}});
    EXPECT_EQ(3, LayerSteps());
}

TEST_F(BrushToolTest, LeavingTheToolMidStrokeEndsIt)
{
    CFreePaintTool paint;
    Select(paint, paint.m_Panel);
    Drag(paint, {{2, 2}, {6, 2}}, false);
    ASSERT_EQ(2, doc.GetLayerCount());
    EXPECT_TRUE(paint.Deactivate());
    EXPECT_FALSE(paint.m_bPainting);
    EXPECT_EQ(nullptr, paint.m_StrokeMask.m_pData);
    EXPECT_EQ(1, doc.GetLayerCount()) << "no temporary layer left behind";
    EXPECT_EQ(kRed.Value(), LayerValue(0, 4, 2));
    EXPECT_EQ(2, LayerSteps());
    EXPECT_EQ(nullptr, platform.capture);
}

TEST_F(BrushToolTest, AnUndoDuringTheDragEndsTheStrokeWithoutAStep)
{
    // The paint brush: the undo takes its layer away with the document it was in.
    {
        CFreePaintTool paint;
        Select(paint, paint.m_Panel);
        Drag(paint, {{2, 2}, {4, 2}});
        ASSERT_EQ(2, LayerSteps());
        Drag(paint, {{2, 6}, {4, 6}}, false);
        ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
        ASSERT_EQ(1, doc.GetLayerCount());
        paint.OnMouseMove(MK_LBUTTON, 10, 7);
        paint.OnLButtonUp(0, 10, 7);
        EXPECT_EQ(1, doc.GetLayerCount());
        EXPECT_EQ(nullptr, paint.m_pTempLayer);
        EXPECT_EQ(kGrey.Value(), LayerValue(0, 3, 2)) << "undone";
        EXPECT_EQ(kGrey.Value(), LayerValue(0, 8, 6)) << "nothing painted after the undo";
        EXPECT_EQ(2, LayerSteps()) << "the undone step stays to be redone, no new one";
        EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetCurrent());
    }
    // The eraser: its layer went with the undo as well.
    {
        CEraseTool erase;
        AddLayer();
        ASSERT_EQ(2, g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "layer"));
        Select(erase, erase.m_Panel);
        Drag(erase, {{2, 2}, {4, 2}}, false);
        ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
        erase.OnMouseMove(MK_LBUTTON, 10, 3);
        erase.OnLButtonUp(0, 10, 3);
        EXPECT_EQ(1, doc.GetLayerCount());
        EXPECT_EQ(2, LayerSteps());
        EXPECT_EQ(1, g_AppContext.m_pLayerHistory->GetCurrent());
        erase.Deactivate();
    }
}

// ---- brush, circle, cursor, pace ----

TEST_F(BrushToolTest, TheCircleFollowsTheCursorAtTheZoomedRadius)
{
    CFreePaintTool paint;
    Select(paint, paint.m_Panel, 9, 50, 100);
    EXPECT_EQ(7, paint.m_nRadius);
    platform.PaintPattern();
    const testutil::Pixels before = platform.Snapshot();

    // Radius 7 at zoom 2: r = 14, 32 chords (4r, at most 32) around the cursor.
    view.zoom = 2.0;
    paint.OnMouseMove(0, 60, 50);
    ASSERT_EQ(32u, paint.Segments().size());
    for (const auto& s : paint.Segments()) {
        const double d0 = std::hypot(s.x0 - 60, s.y0 - 50), d1 = std::hypot(s.x1 - 60, s.y1 - 50);
        EXPECT_NEAR(14.0, d0, 1.0);
        EXPECT_NEAR(14.0, d1, 1.0);
    }
    EXPECT_FALSE(before == platform.Snapshot());
    // Moving takes the old circle away before drawing the new one.
    paint.OnMouseMove(0, 61, 50);
    EXPECT_EQ(61 + 14, paint.Segments()[0].x0);
    paint.OnViewRedrawn(nullptr, TRUE);

    // A radius below one screen pixel draws nothing.
    UseBrush(paint, paint.m_Panel, 1, 0, 100);
    EXPECT_EQ(0, paint.m_nRadius);
    paint.OnMouseMove(0, 62, 50);
    EXPECT_TRUE(paint.Segments().empty());

    EXPECT_TRUE(paint.OnSetCursor(view.viewArea, 60, 50));
    EXPECT_EQ(FakeToolPlatform::StandardCursor(IDC_CROSS), platform.cursor);
}

TEST_F(BrushToolTest, PaintingIsPacedToFiftyMillisecondsWithoutHoldingTheWindowAndLosesNoMove)
{
    CFreePaintTool paint;
    Select(paint, paint.m_Panel);
    paint.OnLButtonDown(MK_LBUTTON, 3, 3);
    // Moves sooner than 50 ms after the last update are written at the next one.
    paint.OnMouseMove(MK_LBUTTON, 5, 3);
    EXPECT_EQ(0u, paint.m_pTempLayer->m_Image.GetPixel(4, 2));
    platform.now += 49;
    paint.OnMouseMove(MK_LBUTTON, 7, 5);
    EXPECT_EQ(0u, paint.m_pTempLayer->m_Image.GetPixel(4, 2));
    platform.now += 1;
    paint.OnMouseMove(MK_LBUTTON, 9, 5);
    // every move's segment, the turn at (4, 2) included
    for (const POINT p : std::vector<POINT>{{2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {7, 4}, {8, 4}})
        EXPECT_EQ(kRed.Value(), paint.m_pTempLayer->m_Image.GetPixel(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(0u, paint.m_pTempLayer->m_Image.GetPixel(7, 2));
    // What was held back is written when the stroke ends.
    paint.OnMouseMove(MK_LBUTTON, 13, 5);
    paint.OnLButtonUp(0, 13, 5);
    for (int x = 8; x <= 12; ++x)
        EXPECT_EQ(kRed.Value(), LayerValue(0, x, 4)) << "x " << x;
    EXPECT_TRUE(platform.sleeps.empty()) << "the window is never held up";
}

TEST_F(BrushToolTest, TheStrokeStaysWithinTheMaskWhenTheDocumentGrew)
{
    // The tool was made current on a smaller picture; the picture then grew.
    CFreePaintTool paint;
    Select(paint, paint.m_Panel, 3, 0, 100);
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(60, 50, kGrey.Value()));
    }
    Drag(paint, {{38, 28}, {55, 45}});
    EXPECT_EQ(kRed.Value(), LayerValue(0, 39, 29));
    EXPECT_EQ(kGrey.Value(), LayerValue(0, 45, 35));
}

// ---- the panel ----

TEST(BrushPanel, SettingsOutOfRangeStillMakeAPanelWithABrush)
{
    EnsureContext();
    const struct {
        const char* name;
        int size, soft, alpha;
        int wantSize, wantAlphaByte;
    } cases[] = {
        {"size 0", 0, 50, 100, 1, 255},
        {"negative size", -1, 50, 100, 1, 255},
        {"size too large", 900, -20, 100, 255, 255},
        {"opacity above 100", 9, 50, 300, 9, 255},
        {"negative opacity", 9, 50, -5, 9, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(g_AppContext.WriteInt("BrushPanelTest_BrushSize", c.size));
        ASSERT_TRUE(g_AppContext.WriteInt("BrushPanelTest_BrushSoft", c.soft));
        ASSERT_TRUE(g_AppContext.WriteInt("BrushPanelTest_BrushAlpha", c.alpha));
        CSelEraseTool tool;
        strcpy(tool.m_Panel.m_szPrefix, "BrushPanelTest");
        ASSERT_TRUE(tool.m_Panel.Create("", "", WS_CHILD, CRect(0, 0, 400, 80), &MainWnd(), 20480)) << c.name;
        EXPECT_EQ(c.wantSize, tool.m_Panel.m_nSize) << c.name;
        EXPECT_NE(nullptr, tool.m_Stamp.m_pData) << c.name;
        EXPECT_EQ(c.wantAlphaByte, tool.m_nBrushAlpha) << c.name;
        tool.m_Panel.DestroyWindow();
    }
    g_AppContext.WriteInt("BrushPanelTest_BrushSize", 9);
    g_AppContext.WriteInt("BrushPanelTest_BrushSoft", 50);
    g_AppContext.WriteInt("BrushPanelTest_BrushAlpha", 100);
}

// Stands in for the brush dialog: notes what it was given and answers as a user would.
struct FakeBrushDialog {
    static inline int size, hardness, opacity;
    static inline RECT anchor;
    static inline BOOL answer;
    static inline int calls;
    static BOOL Run(CWnd*, const RECT& rc, int* pnSize, int* pnHardness, int* pnOpacity)
    {
        ++calls;
        anchor = rc;
        std::swap(size, *pnSize);
        std::swap(hardness, *pnHardness);
        std::swap(opacity, *pnOpacity);
        return answer;
    }
};

TEST_F(BrushToolTest, TheBrushButtonTakesTheDialogsBrushOverOnOk)
{
    CFreePaintTool paint;
    Select(paint, paint.m_Panel, 9, 50, 100);
    ASSERT_TRUE(paint.m_Panel.Create("", "", WS_CHILD, CRect(0, 0, 400, 80), &MainWnd(), 20480));
    CBrushProperty::SetBrushDialog(FakeBrushDialog::Run);
    RECT button;
    paint.m_Panel.m_btnPreview.GetWindowRect(&button);

    // Cancel: the dialog saw the brush as hardness, and nothing changes.
    FakeBrushDialog::answer = FALSE;
    FakeBrushDialog::size = 20;
    FakeBrushDialog::hardness = 100;
    FakeBrushDialog::opacity = 40;
    paint.m_Panel.SendMessage(WM_COMMAND, MAKEWPARAM(CBrushProperty::ID_PREVIEW_BUTTON, BN_CLICKED),
                              (LPARAM)paint.m_Panel.m_btnPreview.m_hWnd);
    EXPECT_EQ(1, FakeBrushDialog::calls);
    EXPECT_TRUE(::EqualRect(&button, &FakeBrushDialog::anchor)) << "anchored at the button";
    EXPECT_EQ(9, FakeBrushDialog::size);
    EXPECT_EQ(50, FakeBrushDialog::hardness);
    EXPECT_EQ(100, FakeBrushDialog::opacity);
    EXPECT_EQ(9, paint.m_Panel.m_nSize);
    EXPECT_EQ(7, paint.m_nRadius);

    // OK: size 20, hardness 100 (softness 0), opacity 40; the tip, the opacity and the tool's
    // radius follow at once.
    FakeBrushDialog::answer = TRUE;
    FakeBrushDialog::size = 20;
    FakeBrushDialog::hardness = 100;
    FakeBrushDialog::opacity = 40;
    paint.m_Panel.SendMessage(WM_COMMAND, MAKEWPARAM(CBrushProperty::ID_PREVIEW_BUTTON, BN_CLICKED),
                              (LPARAM)paint.m_Panel.m_btnPreview.m_hWnd);
    EXPECT_EQ(20, paint.m_Panel.m_nSize);
    EXPECT_EQ(0, paint.m_Panel.m_nSoft);
    EXPECT_EQ(40, paint.m_Panel.m_nAlpha);
    EXPECT_EQ(102, paint.m_nBrushAlpha);
    EXPECT_EQ(37u, paint.m_Stamp.m_nWidth) << "a disc solid out to 18, unblurred";
    EXPECT_EQ(18, paint.m_nRadius);
    // The preview shows the tip shrunk to 30 x 30, dark in the middle, with the size's label.
    const CLPImage& preview = paint.m_Panel.m_Preview;
    ASSERT_EQ(30u, preview.m_nWidth);
    EXPECT_LT(preview.GetPixel2(12, 12).red, 8);
    // For a person to look at: the preview four times its size.
    testutil::Pixels shown;
    shown.width = shown.height = 120;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            shown.px.push_back(preview.GetPixel(x / 4, y / 4) & 0xFFFFFF);
    testutil::SaveGallery(shown, "brush-preview");
    CBrushProperty::SetBrushDialog(nullptr);
    paint.m_Panel.DestroyWindow();
}

}  // namespace
