// The magic wand against the stand-in canvas: what a click selects by tolerance, by mode and
// by what it hits (an opaque pixel, a transparent one, the canvas beside the layer, nothing),
// one history step a click, the cursor of each mode, and a click that fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelToolFixture.h"
#include "canvas/MagicSelTool.h"
#include "res/resource.h"

using namespace seltest;

namespace {

// The picture: grey, with a block at distance 43 from the grey (columns 5..14, rows 5..14) and
// one at distance 44 (columns 20..29, rows 5..14). Image point (x, y) is client (x + 1, y + 1).
const DWORD kGrey = 0xFF808080, kNear = 0xFF8080AB /* blue + 43 */, kFar = 0xFF80AC80 /* green + 44 */;

// Bounds are half-open, so columns and rows 5 to 14 are in and 15 is out. The test tables pass
// this function by name as an expected area, so it has to agree with the painting in SetUp.
bool InNear(int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15; }
bool InFar(int x, int y) { return x >= 20 && x < 30 && y >= 5 && y < 15; }

// A 10 x 8 red layer at (33, 18), reaching past the canvas's right edge, with a transparent
// pixel at its (2, 2) = canvas (35, 20).
bool InLayer(int x, int y) { return x >= 33 && y >= 18 && y < 26 && !(x == 35 && y == 20); }

// Paints the two-block picture on layer 0 and puts the wand on the canvas. GoogleTest builds a new
// fixture object for each test, so the tolerance and mode one test sets on the panel do not reach
// the next.
class MagicSelToolTest : public SelToolTest {
protected:
    void SetUp() override
    {
        // The base comes first because the painting below needs a document that already has a
        // layer 0.
        SelToolTest::SetUp();
        CCompositeDoc& doc = Doc();
        CLPImage& img = doc.GetLayer(0)->m_Image;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                img.PutPixel(x, y, CPixel::FromValue(InNear(x, y) ? kNear : InFar(x, y) ? kFar : kGrey));
        view.SetTool(&tool);
        tool.Activate();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the tool is left while what the base set up is still there.
        tool.Deactivate();
        SelToolTest::TearDown();
    }
    void AddRedLayer()
    {
        CCompositeDoc& doc = Doc();
        // Held until the function returns, so the insertion and the change of current layer happen
        // under one lock.
        CDocLockScope lock(&doc);
        CLayer* layer = new CLayer;
        ASSERT_EQ(0, layer->m_Image.Create(10, 8));
        // The odd pixel has alpha 0 but blue 255, so it is transparent without being a plain zero.
        // With the offset below, its (2, 2) lands on canvas (33 + 2, 18 + 2) = (35, 20), the point
        // InLayer leaves out.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 10; x++)
                layer->m_Image.PutPixel(x, y, CPixel::FromValue(x == 2 && y == 2 ? 0x000000FF : 0xFFFF0000));
        layer->m_x = 33;
        layer->m_y = 18;
        doc.InsertLayer(layer, 1);
        // The wand works on the current layer, so without this line a click would still sample the
        // background.
        doc.SetCurLayerIndex(1);
    }
    // Sends the press alone, with no move or release: the selection and the history step have to
    // be complete when OnLButtonDown returns.
    void Click(int x, int y) { tool.OnLButtonDown(MK_LBUTTON, CX(x), CY(y)); }
    std::string Step() { return std::string(g_AppContext.GetText("magicseltip")); }

    CMagicSelTool tool;
};

// The rows share one document and the selection is not cleared between them. Each expected area is
// the row's own, so a click must also replace what the row before it left.
TEST_F(MagicSelToolTest, AClickSelectsTheConnectedAreaWithinTheTolerance)
{
    struct Row {
        const char* what;
        const char* tolerance;
        POINT at;
        bool (*inside)(int, int);
    } rows[] = {
        {"tolerance 10 takes the block at distance 43, not the one at 44", "10", {0, 0},
         [](int x, int y) { return !InFar(x, y); }},
        {"tolerance 0 takes the grey alone", "0", {39, 29}, [](int x, int y) { return !InFar(x, y) && !InNear(x, y); }},
        {"from inside a block tolerance 0 stops at its edge", "0", {29, 14}, InFar},
        {"tolerance 99 takes everything", "99", {10, 10}, [](int, int) { return true; }},
        {"a tolerance that is not a number reads as 0", "x", {20, 5}, InFar},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        tool.m_PropMagicSel.m_szTolerance = r.tolerance;
        // Taken anew for each row, as the history grows by a step with every click.
        const int steps = History().GetStepCount();
        Click(r.at.x, r.at.y);
        const std::vector<BYTE> want = MaskOf(W, H, r.inside);
        EXPECT_EQ(want, Selection()) << Picture(Selection(), W);
        // The seed is kept in image coordinates, not in the client coordinates the click was sent
        // with.
        EXPECT_EQ(r.at.x, tool.m_ptSeed.x);
        EXPECT_EQ(r.at.y, tool.m_ptSeed.y);
        EXPECT_EQ(steps + 1, History().GetStepCount()) << "one step a click";
        EXPECT_EQ(Step(), LastStepName());
    }
    // Reads what the last row left, the tolerance "x"; a row added after that one would change
    // what is checked here.
    EXPECT_EQ(0, tool.m_nThreshold);
}

TEST_F(MagicSelToolTest, TheModeOfTheWandsPanelCombinesTheArea)
{
    // The selection before: columns 10..24 of every row; the click takes the near block.
    const std::vector<BYTE> band = MaskOf(W, H, [](int x, int) { return x >= 10 && x < 25; });
    struct Row {
        const char* what;
        int mode;
        bool selected;
        bool (*inside)(int, int);  // nullptr: no selection
    } rows[] = {
        {"new replaces", CPropSel::MODE_NEW, true, InNear},
        {"add to nothing is the area", CPropSel::MODE_ADD, false, InNear},
        {"add", CPropSel::MODE_ADD, true, [](int x, int y) { return InNear(x, y) || (x >= 10 && x < 25); }},
        {"subtract", CPropSel::MODE_SUBTRACT, true, [](int x, int y) { return !InNear(x, y) && x >= 10 && x < 25; }},
        {"subtract from nothing leaves nothing", CPropSel::MODE_SUBTRACT, false, nullptr},
    };
    // With tolerance 0 the click at (7, 7) takes exactly the near block. It shares columns 10 to
    // 14 with the band, so in rows 5 to 14 adding gives columns 5 to 24 and subtracting leaves 15
    // to 24.
    tool.m_PropMagicSel.m_szTolerance = "0";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetSelection(r.selected ? band : std::vector<BYTE>());
        tool.m_PropMagicSel.SetMode(r.mode);
        const int steps = History().GetStepCount();
        Click(7, 7);
        // Where nothing is left, an empty vector is expected; a full-size mask of zeros would not
        // compare equal to it.
        EXPECT_EQ(r.inside ? MaskOf(W, H, r.inside) : std::vector<BYTE>(), Selection()) << Picture(Selection(), W);
        EXPECT_EQ(steps + 1, History().GetStepCount());
    }
}

TEST_F(MagicSelToolTest, ShiftAndCtrlOverASelectionAddAndSubtractForTheWandToo)
{
    tool.m_PropMagicSel.m_szTolerance = "0";
    const std::vector<BYTE> band = MaskOf(W, H, [](int x, int) { return x >= 10 && x < 25; });
    struct Row {
        UINT vk;
        UINT cursor;
        bool (*inside)(int, int);
    } rows[] = {
        {VK_SHIFT, IDC_WAND_ADD_CURSOR, [](int x, int y) { return InNear(x, y) || (x >= 10 && x < 25); }},
        {VK_CONTROL, IDC_WAND_SUBTRACT_CURSOR, [](int x, int y) { return !InNear(x, y) && x >= 10 && x < 25; }},
    };
    for (const Row& r : rows) {
        SetSelection(band);
        // The click below carries MK_LBUTTON only, so the tool has to remember the key from this
        // event until OnKeyUp.
        tool.OnKeyDown(r.vk, 0);
        tool.OnSetCursor(RECT{}, CX(7), CY(7));
        EXPECT_EQ(testutil::FakeToolPlatform::ResourceCursor(r.cursor), platform.cursor);
        Click(7, 7);
        EXPECT_EQ(MaskOf(W, H, r.inside), Selection()) << Picture(Selection(), W);
        // Without the release, Shift would still count as held when the Ctrl row starts.
        tool.OnKeyUp(r.vk, 0);
    }
    // Released, the panel's own mode counts again, and the cursor shows it.
    tool.OnSetCursor(RECT{}, CX(7), CY(7));
    EXPECT_EQ(testutil::FakeToolPlatform::ResourceCursor(IDC_WAND_CURSOR), platform.cursor);
    tool.m_PropMagicSel.SetMode(CPropSel::MODE_SUBTRACT);
    tool.OnSetCursor(RECT{}, CX(7), CY(7));
    EXPECT_EQ(testutil::FakeToolPlatform::ResourceCursor(IDC_WAND_SUBTRACT_CURSOR), platform.cursor);
}

// The transparent pixel is walled in by opaque ones, yet clicking it also selects the canvas
// around the layer: uncovered places are taken together, connected or not. The far block is among
// them although tolerance 10 kept it out on the background, so the colours underneath play no
// part.
TEST_F(MagicSelToolTest, WhatAClickHitsOnAnUpperLayer)
{
    AddRedLayer();
    tool.m_PropMagicSel.m_szTolerance = "10";
    struct Row {
        const char* what;
        POINT at;
        bool (*inside)(int, int);
    } rows[] = {
        {"an opaque pixel: the layer's own area, on the canvas only", {34, 19}, InLayer},
        {"the transparent pixel: every place the layer leaves uncovered", {35, 20},
         [](int x, int y) { return !InLayer(x, y); }},
        {"the canvas beside the layer: the same", {3, 3}, [](int x, int y) { return !InLayer(x, y); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Click(r.at.x, r.at.y);
        EXPECT_EQ(MaskOf(W, H, r.inside), Selection()) << Picture(Selection(), W);
    }
}

TEST_F(MagicSelToolTest, AClickOffTheCanvasInNewModeLeavesNoSelectionAndIsAStep)
{
    const std::vector<BYTE> band = MaskOf(W, H, [](int x, int) { return x < 5; });
    struct Row {
        int mode;
        bool keeps;
    } rows[] = {{CPropSel::MODE_NEW, false}, {CPropSel::MODE_ADD, true}, {CPropSel::MODE_SUBTRACT, true}};
    for (const Row& r : rows) {
        SetSelection(band);
        tool.m_PropMagicSel.SetMode(r.mode);
        const int steps = History().GetStepCount();
        Click(W + 5, 3);
        EXPECT_EQ(r.keeps ? band : std::vector<BYTE>(), Selection()) << "mode " << r.mode;
        // A step is recorded even in the two modes that leave the selection as it was.
        EXPECT_EQ(steps + 1, History().GetStepCount()) << "mode " << r.mode;
    }
}

TEST_F(MagicSelToolTest, AClickThatCannotMakeItsAreaLeavesTheSelectionAndRecordsNothing)
{
    const std::vector<BYTE> band = MaskOf(W, H, [](int x, int) { return x < 5; });
    SetSelection(band);
    // In new mode a click that succeeded would replace the band, so finding the band unchanged
    // shows that the click gave up.
    tool.m_PropMagicSel.SetMode(CPropSel::MODE_NEW);
    const int steps = History().GetStepCount();
    const int redraws = Doc().m_nChangeCount;
    // A canvas whose area cannot be allocated (the layer itself stays small).
    Doc().m_nWidth = Doc().m_nHeight = 50000;
    // 50000 x 50000 is 2,500,000,000 pixels, more than a signed 32-bit integer holds
    // (2,147,483,647).
    Click(3, 3);
    // The real size returns before the checks and the second click use the document again.
    Doc().m_nWidth = W;
    Doc().m_nHeight = H;
    EXPECT_EQ(band, Selection());
    EXPECT_EQ(steps, History().GetStepCount());
    EXPECT_EQ(redraws, Doc().m_nChangeCount);

    // Without a current layer there is nothing to select from.
    Doc().SetCurLayerIndex(5);
    Click(3, 3);
    Doc().SetCurLayerIndex(0);
    EXPECT_EQ(band, Selection());
    EXPECT_EQ(steps, History().GetStepCount());
}

TEST_F(MagicSelToolTest, APendingNudgeKeepsItsOwnStepBeforeTheClick)
{
    SetSelection(MaskOf(W, H, [](int x, int) { return x < 5; }));
    tool.OnKeyDown(VK_RIGHT, 0);
    tool.OnKeyUp(VK_RIGHT, 0);
    // Counted after the nudge, whose step is still pending. The click then adds two: index steps
    // is the nudge's and the one after it the wand's. Had the nudge been recorded at once, the
    // click would add only one.
    const int steps = History().GetStepCount();
    Click(7, 7);
    ASSERT_EQ(steps + 2, History().GetStepCount());
    EXPECT_EQ(std::string(g_AppContext.GetText("movesel")), std::string(History().GetStep(steps).szName));
    EXPECT_EQ(Step(), LastStepName());
}

TEST_F(MagicSelToolTest, TheWandShowsItsOwnPanelAndTakesNoDrag)
{
    EXPECT_EQ(static_cast<CPanelView*>(&tool.m_PropMagicSel), tool.m_pPanel);
    EXPECT_EQ(IDI_MAGIC_SEL, tool.m_nIconId);
    // The panel's starting tolerance, read before anything in this test changes it.
    EXPECT_STREQ("10", (LPCSTR)tool.m_PropMagicSel.m_szTolerance);
    Click(3, 3);
    // No button release has been sent, so the press itself must leave the tool not dragging.
    EXPECT_FALSE(tool.m_bDragging);
    EXPECT_TRUE(platform.captureCalls.empty()) << "a click captures nothing";
}

}  // namespace
