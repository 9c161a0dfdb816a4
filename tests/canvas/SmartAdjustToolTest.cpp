// The smart adjust against the stand-in canvas, on a picture whose left part is the subject's
// colour, whose right part is the backdrop's and whose middle runs from one to the other, with
// the inner contour over the left part and the outer contour up to the right part: picking the
// two reference colours by clicks (also in the canvas's margin beside the picture), the message
// before they are picked, strokes that move the matte of the band and record one step, the keys
// that hold a mode, the cursors, and the picture the canvas shows while the tool is chosen.
#include <gtest/gtest.h>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/BrushEffects.h"
#include "canvas/SmartAdjustTool.h"
#include "res/resource.h"

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const int kW = 30, kH = 20;
const CPixel kFore = Rgba(200, 150, 100), kBack = Rgba(20, 60, 200);

// Subject up to column 9, backdrop from column 20, a blend between.
CPixel Original(int x, int y)
{
    (void)y;
    if (x < 10)
        return kFore;
    if (x >= 20)
        return kBack;
    const int t = x - 10;  // 0..9 of 10
    return Rgba((kFore.red * (10 - t) + kBack.red * t) / 10, (kFore.green * (10 - t) + kBack.green * t) / 10,
                (kFore.blue * (10 - t) + kBack.blue * t) / 10);
}

// A source of any size, for an activation whose stroke mask cannot be made.
class HugeSource : public IViewSource {
public:
    int SetView(IImageView*) override { return 0; }
    BOOL Draw(CLPImage*) override { return TRUE; }
    SIZE GetSize() override { return SIZE{0x7FFFFFFF, 0x7FFFFFFF}; }
    BOOL DrawScaled(CLPImage*, int, int) override { return FALSE; }
};

class SmartAdjustToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view{100, 80};
    CSmartAdjustTool tool;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(kW, kH, Original);
        // inner contour: columns 0-7; outer contour: columns 0-21
        BeginCutout(RECT{0, 0, 8, kH}, RECT{0, 0, 22, kH}, 128);
        CMatteDoc& doc = g_AppContext.m_MatteDoc;
        // the picture in the middle of the canvas, with a margin around it
        view.SetLayout(RECT{1, 1, 99, 79}, RECT{40, 30, 40 + kW, 30 + kH});
        view.SetSource(&doc);
        view.SetTool(&tool);
        view.SetOverlay(&tool);
        ASSERT_TRUE(tool.Activate());
        UseOnePixelTip();
        tool.m_Panel.m_clrFore = tool.m_Panel.m_clrBack = 0;
        tool.m_Panel.m_nMode = 0;
        tool.m_Panel.m_nSavedMode = -1;
    }
    void TearDown() override
    {
        tool.Deactivate();
        view.SetSource(nullptr);
        EndDocuments();
    }

    void UseOnePixelTip()
    {
        ASSERT_EQ(0, tool.m_Stamp.Create(1, 1));
        *tool.m_Stamp.m_pData = 255;
        tool.m_nBrushAlpha = 255;
    }
    BYTE Matte(int x, int y) { return *g_AppContext.m_MatteDoc.m_Matte.GetPixelPtr(x, y); }
    int Steps() { return g_AppContext.m_pCutoutHistory->GetStepCount(); }
    POINT C(int x, int y) { return view.ImageToClient(x, y); }
    void Down(int x, int y) { tool.OnLButtonDown(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Move(int x, int y) { tool.OnMouseMove(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Up(int x, int y) { tool.OnLButtonUp(0, C(x, y).x, C(x, y).y); }
    void Click(int x, int y)
    {
        Down(x, y);
        Up(x, y);
    }
    void PickBoth()
    {
        Click(3, 5);
        Click(25, 5);
        ASSERT_TRUE(tool.m_Panel.HasColours());
    }
    // What a full-strength stroke makes of the matte at a band pixel.
    int Expected(int x, int y)
    {
        BYTE ramp[256];
        BuildSmartAdjustRamp(ramp);
        return ramp[SmartAdjustLevel(kFore, kBack, Original(x, y))];
    }
};

TEST_F(SmartAdjustToolTest, ClicksInsideTheInnerAndOutsideTheOuterContourPickTheReferenceColours)
{
    Click(3, 5);
    EXPECT_EQ(kFore.Value(), tool.m_Panel.m_clrFore);
    EXPECT_EQ(0u, tool.m_Panel.m_clrBack) << "not yet set";
    // the picture's corner: the 3 x 3 mean reads the edge's own pixels again
    Click(29, 19);
    EXPECT_EQ(kBack.Value(), tool.m_Panel.m_clrBack);
    // beside the band: columns 6-8 and 21-23 are still all subject or all backdrop
    Click(7, 0);
    EXPECT_EQ(kFore.Value(), tool.m_Panel.m_clrFore);
    Click(22, 10);
    EXPECT_EQ(kBack.Value(), tool.m_Panel.m_clrBack);
    EXPECT_FALSE(tool.m_bPainting) << "picking paints nothing";
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(platform.boxes.empty());
}

// A click in the canvas's margin beside the picture gives an image point outside it: it is read
// at the picture's nearest edge, where the subject lies on the left and the backdrop on the
// right, never at another row's pixels.
TEST_F(SmartAdjustToolTest, ClicksInTheMarginBesideThePictureReadItsNearestEdge)
{
    // left of the picture: image point (-15, 10), which read as it stands would be the band's
    // pixel half a row back
    tool.OnLButtonDown(MK_LBUTTON, 25, 40);
    tool.OnLButtonUp(0, 25, 40);
    EXPECT_EQ(kFore.Value(), tool.m_Panel.m_clrFore);
    EXPECT_EQ(0u, tool.m_Panel.m_clrBack);
    tool.OnLButtonDown(MK_LBUTTON, 95, 5);  // right of and above it: image point (55, -25)
    tool.OnLButtonUp(0, 95, 5);
    EXPECT_EQ(kBack.Value(), tool.m_Panel.m_clrBack);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(1, Steps());
}

TEST_F(SmartAdjustToolTest, PaintingTheBandBeforeBothColoursArePickedOnlySaysWhatToDo)
{
    platform.answers.push_back(IDOK);
    Click(15, 5);
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ("您需要移动到前后景处，用吸管选择前景色和背景色，才能对此区域进行自动调整", platform.boxes[0].text);
    EXPECT_FALSE(tool.m_bPainting);
    EXPECT_TRUE(platform.captureCalls.empty());
    EXPECT_EQ(128, Matte(15, 5));
    EXPECT_EQ(1, Steps());

    // with one colour picked it still says so
    Click(3, 5);
    platform.answers.push_back(IDOK);
    Click(15, 5);
    EXPECT_EQ(2u, platform.boxes.size());
    EXPECT_EQ(1, Steps());
}

TEST_F(SmartAdjustToolTest, AStrokeOverTheBandMovesTheMatteAndIsOneStep)
{
    PickBoth();
    Down(10, 5);
    for (int x = 11; x <= 24; ++x)
        Move(x, 5);
    Up(24, 5);
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    for (int x = 0; x < kW; ++x) {
        SCOPED_TRACE(x);
        // the band is columns 8-21; the stroke ran over 10-24
        const int want = x >= 10 && x <= 21 ? Expected(x, 5) : 128;
        EXPECT_EQ(want, Matte(x, 5));
        EXPECT_EQ(want, doc.m_WorkImage.GetPixel2(x, 5).alpha) << "the work image's alpha follows";
        EXPECT_EQ(128, Matte(x, 6)) << "the next row";
    }
    EXPECT_EQ(255, Matte(10, 5)) << "the subject's own colour";
    EXPECT_EQ(0, Matte(20, 5)) << "the backdrop's own colour inside the outer contour";
    ASSERT_EQ(2, Steps());
    const HISTORY_ENTRY& step = g_AppContext.m_pCutoutHistory->GetStep(1);
    EXPECT_STREQ("局部选区调整工具", step.szName);
    EXPECT_EQ((uint32_t)CUTOUT_STEP_PARTS, step.nType);
    EXPECT_EQ((uint32_t)CUTOUT_MATTE, step.nParam);
    ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Undo());
    EXPECT_EQ(128, Matte(15, 5));
    EXPECT_EQ(128, doc.m_WorkImage.GetPixel2(15, 5).alpha);
}

TEST_F(SmartAdjustToolTest, ShiftOnlyRaisesAndCtrlOnlyLowersWhileHeld)
{
    PickBoth();
    // (11, 5) is near the subject's colour (its level above the matte's 128), (18, 5) near the
    // backdrop's (below it)
    ASSERT_GT(Expected(11, 5), 128);
    ASSERT_LT(Expected(18, 5), 128);
    const struct {
        const char* what;
        UINT key;
        int mode;
        int at11, at18;
    } cases[] = {
        {"Shift: only raise", VK_SHIFT, SMARTADJ_RAISE, Expected(11, 5), 128},
        {"Ctrl: only lower", VK_CONTROL, SMARTADJ_LOWER, 128, Expected(18, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memset(g_AppContext.m_MatteDoc.m_Matte.m_pData, 128, g_AppContext.m_MatteDoc.m_Matte.m_nSize);
        g_AppContext.m_MatteDoc.m_WorkImage.ChannelFrom(&g_AppContext.m_MatteDoc.m_Matte, 3);
        tool.OnKeyDown(c.key, 0);
        tool.OnKeyDown(c.key, 0x4000);  // the key's repeat
        EXPECT_EQ(c.mode, tool.m_Panel.GetMode());
        Click(11, 5);
        Click(18, 5);
        EXPECT_EQ(c.at11, Matte(11, 5));
        EXPECT_EQ(c.at18, Matte(18, 5));
        EXPECT_EQ(1, tool.OnKeyUp(c.key, 0));
        EXPECT_EQ(SMARTADJ_BOTH, tool.m_Panel.GetMode()) << "back when the key is let go";
    }
    // a mode chosen on the panel is not changed by the keys
    tool.m_Panel.m_nMode = SMARTADJ_LOWER;
    tool.OnKeyDown(VK_SHIFT, 0);
    EXPECT_EQ(SMARTADJ_LOWER, tool.m_Panel.GetMode());
    tool.OnKeyUp(VK_SHIFT, 0);
    EXPECT_EQ(SMARTADJ_LOWER, tool.m_Panel.GetMode());
    EXPECT_EQ(0, tool.OnKeyUp('A', 0));
}

TEST_F(SmartAdjustToolTest, TheCursorSaysWhatAClickDoesThere)
{
    const struct {
        const char* what;
        POINT p;
        HCURSOR cursor;
        int brush;
    } cases[] = {
        {"inside the inner contour: the foreground's dropper", {2, 2}, FakeToolPlatform::ResourceCursor(IDC_PICK_CURSOR), 0},
        {"outside the outer contour: the background's dropper", {26, 2}, FakeToolPlatform::ResourceCursor(IDC_SMARTADJ_BACK_CURSOR), 0},
        {"the band: the brush", {15, 2}, FakeToolPlatform::StandardCursor(IDC_CROSS), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = C(c.p.x, c.p.y);
        EXPECT_TRUE(tool.OnSetCursor(view.viewArea, at.x, at.y));
        EXPECT_EQ(c.cursor, platform.cursor);
        EXPECT_EQ(c.brush, tool.m_bBrushCursor);
    }
}

TEST_F(SmartAdjustToolTest, WhileChosenTheCanvasShowsTheKnownAreasAsTheUntouchedPicture)
{
    ASSERT_EQ(&tool.m_Display, view.displayImage);
    ASSERT_EQ((UINT)kW, tool.m_Display.m_nWidth);
    // display pixel (i, j) shows image point (i, j) at zoom 1
    EXPECT_EQ(kFore.Value(), tool.m_Display.GetPixel2(2, 3).Value()) << "inner contour";
    EXPECT_EQ(kBack.Value(), tool.m_Display.GetPixel2(25, 3).Value()) << "outside the outer contour";
    EXPECT_EQ(view.buffer.GetPixel2(15, 3).Value(), tool.m_Display.GetPixel2(15, 3).Value()) << "the band as the canvas draws it";
    // a stroke changes the matte: the canvas builds its picture again and the tool its display
    PickBoth();
    Click(12, 3);
    EXPECT_EQ(&tool.m_Display, view.displayImage);
    EXPECT_EQ(view.buffer.GetPixel2(12, 3).Value(), tool.m_Display.GetPixel2(12, 3).Value());

    tool.Deactivate();
    EXPECT_EQ(nullptr, view.displayImage) << "leaving the tool takes its picture away";
    EXPECT_EQ(nullptr, tool.m_Display.m_pData);
}

TEST_F(SmartAdjustToolTest, ARefusedActivationLeavesNoPictureOnTheCanvas)
{
    tool.Deactivate();
    HugeSource huge;
    view.source = &huge;  // no stroke mask can be made at its size
    EXPECT_FALSE(tool.Activate());
    EXPECT_EQ(nullptr, view.displayImage);
    EXPECT_EQ(nullptr, tool.m_Display.m_pData);
    view.source = &g_AppContext.m_MatteDoc;
}

TEST_F(SmartAdjustToolTest, EscOrALostCaptureEndTheStrokeWithItsStep)
{
    PickBoth();
    const struct {
        const char* what;
        std::function<void(CSmartAdjustTool&)> cut;
    } cases[] = {
        {"Esc", [](CSmartAdjustTool& t) { t.Deactivate(); }},
        {"capture lost", [](CSmartAdjustTool& t) { t.OnCaptureChanged(nullptr); }},
    };
    int steps = Steps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tool.Activate());
        Down(12, 8);
        Move(14, 8);
        c.cut(tool);
        EXPECT_FALSE(tool.m_bPainting);
        EXPECT_EQ(0, tool.m_bStroking);
        EXPECT_EQ(++steps, Steps());
        EXPECT_EQ(Expected(14, 8), Matte(14, 8));
        // the release that follows, and a move, paint nothing more
        Move(16, 8);
        Up(16, 8);
        EXPECT_EQ(128, Matte(16, 8));
        EXPECT_EQ(steps, Steps());
    }
}

}  // namespace
