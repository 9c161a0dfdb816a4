// The move tool against the stand-in canvas: a drag and the arrow keys move the current layer;
// a selection is lifted into a layer of its own first (on the background the hole takes the
// current colour), a selection outside the layer lifts nothing and one covering the whole
// layer moves the layer itself; moves become one step on every 30th canvas tick, when another
// layer starts moving, when the tool is left and before a command records a step, and undo and
// redo give them back exactly. A
// pending move whose layer was taken away meanwhile (an undo, a delete, a merge down) records
// nothing and touches nothing.
#include <gtest/gtest.h>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/MoveTool.h"

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const int kW = 40, kH = 30;
const DWORD kFore = 0xFF102030;  // the current colour as a pixel value: red 0x10, green 0x20, blue 0x30

CPixel Original(int x, int y)
{
    return Rgba(6 * x, 8 * y, 50);
}

class MoveToolTest : public ::testing::Test {
public:
    FakeToolPlatform platform;
    FakeToolView view{200, 150};
    CMoveTool tool;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(kW, kH, Original);
        g_AppContext.m_ForeColor = (int)kFore;
        view.source = &g_AppContext.m_CompositeDoc;
        view.SetTool(&tool);
        ASSERT_TRUE(tool.Activate());
        CMoveTool::s_nTicks = 0;
    }
    void TearDown() override
    {
        tool.Deactivate();
        EndDocuments();
    }

    CCompositeDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    CLayerHistory& History() { return *g_AppContext.m_pLayerHistory; }
    int Steps() { return History().GetStepCount(); }
    POINT C(int x, int y) { return view.ImageToClient(x, y); }
    void Drag(POINT from, POINT to)
    {
        tool.OnLButtonDown(MK_LBUTTON, C(from.x, from.y).x, C(from.x, from.y).y);
        tool.OnMouseMove(MK_LBUTTON, C(to.x, to.y).x, C(to.x, to.y).y);
        tool.OnLButtonUp(0, C(to.x, to.y).x, C(to.x, to.y).y);
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tool.OnTimer();
    }
    // A layer of w x h at (x, y) above the current one, filled with colour, made current and
    // recorded as a snapshot, as the layer commands leave it.
    CLayer* AddLayer(int x, int y, int w, int h, CPixel colour)
    {
        CDocLockScope lock(&Doc());
        CLayer* layer = Doc().InsertNewLayer(Doc().GetCurLayerIndex(), LAYER_KIND_IMAGE);
        EXPECT_NE(nullptr, layer);
        EXPECT_EQ(0, layer->m_Image.Create((UINT)w, (UINT)h));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                layer->m_Image.PutPixel(i, j, colour);
        layer->m_x = x;
        layer->m_y = y;
        Doc().SetCurLayerIndex(Doc().FindLayer(layer));
        Doc().OnLayersChanged();
        History().AddStep(&Doc(), HISTORY_SNAPSHOT, 0, "layer");
        return layer;
    }
    // The selection: value inside the rectangle r, 0 elsewhere.
    void Select(RECT r, BYTE value = 255)
    {
        CLPChannel& sel = Doc().m_SelMask;
        ASSERT_EQ(0, sel.Create(kW, kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                *sel.GetPixelPtr(x, y) = x >= r.left && x < r.right && y >= r.top && y < r.bottom ? value : 0;
    }
    POINT Pos(int index)
    {
        const CLayer* l = Doc().GetLayer(index);
        return POINT{l->m_x, l->m_y};
    }
    // The alpha of layer index at the canvas point (x, y); 0 outside the layer.
    int AlphaAt(int index, int x, int y)
    {
        const CLayer* l = Doc().GetLayer(index);
        const int lx = x - l->m_x, ly = y - l->m_y;
        if (lx < 0 || ly < 0 || lx >= (int)l->m_Image.m_nWidth || ly >= (int)l->m_Image.m_nHeight)
            return 0;
        return l->m_Image.GetPixel2(lx, ly).alpha;
    }
    // A document command that changes something else, as the interpreter runs one.
    void OtherCommand(const std::function<void(CCompositeDoc&)>& change)
    {
        {
            CDocLockScope lock(&Doc());
            change(Doc());
        }
        History().AddStep(&Doc(), HISTORY_SNAPSHOT, 0, "command");
        Doc().OnLayersChanged();
    }
};

::testing::AssertionResult IsAt(int x, int y, POINT p)
{
    if (p.x == x && p.y == y)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << p.x << "," << p.y << " rather than " << x << "," << y;
}

TEST_F(MoveToolTest, ADragMovesTheLayerByTheImageDistanceAndTheMoveStaysPendingUntilTheThirtiethTick)
{
    AddLayer(5, 6, 8, 4, Rgba(255, 0, 0));
    const int steps = Steps();
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        view.zoom = zoom;
        const POINT before = Pos(1);
        Drag({10, 10}, {14, 7});
        EXPECT_TRUE(IsAt(before.x + 4, before.y - 3, Pos(1))) << "image pixels, whatever the zoom";
    }
    EXPECT_EQ((std::vector<std::string>{"set", "release", "set", "release"}), platform.captureCalls);
    EXPECT_EQ(steps, Steps()) << "the move stays pending";

    Ticks(29);
    EXPECT_EQ(steps, Steps());
    Ticks(1);
    ASSERT_EQ(steps + 1, Steps()) << "both drags in one step";
    const HISTORY_ENTRY& step = History().GetStep(steps);
    EXPECT_STREQ("移动工具", step.szName);
    EXPECT_EQ((uint32_t)HIS_LAYER_ATTRIB, step.nType);
    EXPECT_EQ(1u, step.nParam);
    Ticks(30);
    EXPECT_EQ(steps + 1, Steps()) << "nothing pending, nothing recorded";

    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(IsAt(5, 6, Pos(1)));
    ASSERT_TRUE(History().Redo());
    EXPECT_TRUE(IsAt(13, 0, Pos(1)));
}

TEST_F(MoveToolTest, ADragEndsWhenTheCanvasLosesTheCapture)
{
    AddLayer(5, 6, 8, 4, Rgba(255, 0, 0));
    tool.OnLButtonDown(MK_LBUTTON, C(10, 10).x, C(10, 10).y);
    tool.OnMouseMove(MK_LBUTTON, C(12, 10).x, C(12, 10).y);
    // a message box takes the mouse; the button goes up elsewhere
    platform.capture = nullptr;
    tool.OnCaptureChanged(nullptr);
    tool.OnMouseMove(0, C(30, 20).x, C(30, 20).y);
    EXPECT_TRUE(IsAt(7, 6, Pos(1))) << "plain moves after the drag move nothing";
    EXPECT_EQ(0, tool.m_bDragging);
}

TEST_F(MoveToolTest, SeveralArrowMovesWithinThreeSecondsAreOneStepOfAStepThatFollowsTheZoom)
{
    AddLayer(5, 6, 8, 4, Rgba(255, 0, 0));
    const int steps = Steps();
    const struct {
        double zoom;
        UINT key;
        int dx, dy;
    } cases[] = {{1.0, VK_RIGHT, 1, 0}, {0.5, VK_DOWN, 0, 2}, {0.3, VK_LEFT, -3, 0}, {4.0, VK_UP, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        view.zoom = c.zoom;
        const POINT before = Pos(1);
        EXPECT_EQ(1, tool.OnKeyDown(c.key, 0));
        EXPECT_TRUE(IsAt(before.x + c.dx, before.y + c.dy, Pos(1)));
    }
    EXPECT_EQ(0, tool.OnKeyDown('A', 0));
    Ticks(30);
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_TRUE(IsAt(3, 7, Pos(1)));
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(IsAt(5, 6, Pos(1)));
}

TEST_F(MoveToolTest, TheBackgroundWithoutASelectionDoesNotMove)
{
    const int steps = Steps();
    Drag({10, 10}, {20, 20});
    EXPECT_TRUE(platform.captureCalls.empty()) << "a press does nothing";
    platform.answers = {IDOK};
    tool.OnKeyDown(VK_RIGHT, 0);
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ("移动工具只能在非背景层，或者存在选区的时候使用", platform.boxes[0].text);
    EXPECT_EQ(1, Doc().GetLayerCount());
    EXPECT_TRUE(IsAt(0, 0, Pos(0)));
    Ticks(30);
    EXPECT_EQ(steps, Steps());
}

TEST_F(MoveToolTest, ASelectionOfTheBackgroundIsLiftedAndItsHoleTakesTheCurrentColour)
{
    // full selection on (10..20, 5..15), half on the column x = 20
    Select(RECT{10, 5, 20, 15});
    for (int y = 5; y < 15; ++y)
        *Doc().m_SelMask.GetPixelPtr(20, y) = 128;
    const int steps = Steps();
    tool.OnKeyDown(VK_RIGHT, 0);

    ASSERT_EQ(2, Doc().GetLayerCount());
    EXPECT_EQ(1, Doc().GetCurLayerIndex()) << "the lifted layer is current";
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData) << "the selection is gone";
    const CLayer* lifted = Doc().GetLayer(1);
    EXPECT_EQ(11u, lifted->m_Image.m_nWidth) << "cut to what it holds";
    EXPECT_EQ(10u, lifted->m_Image.m_nHeight);
    EXPECT_TRUE(IsAt(11, 5, Pos(1))) << "lifted at (10, 5), moved one right";
    EXPECT_EQ(Original(12, 7).Value(), lifted->m_Image.GetPixel2(2, 2).Value());
    const CPixel half = lifted->m_Image.GetPixel2(10, 3);
    EXPECT_EQ(128, half.alpha);
    EXPECT_EQ(Original(20, 8).red, half.red);

    const CPixel fore = CPixel::FromValue(kFore);
    const CLPImage& back = Doc().GetLayer(0)->m_Image;
    EXPECT_EQ(fore.Value() & 0xFFFFFF, back.GetPixel2(15, 10).Value() & 0xFFFFFF) << "the hole";
    EXPECT_EQ(255, back.GetPixel2(15, 10).alpha);
    // half lifted: d = 255 - 128 = 127 of the picture, 128 of the current colour
    const CPixel o = Original(20, 8), b = back.GetPixel2(20, 8);
    EXPECT_EQ((o.red * 127 + fore.red * 128) / 255, b.red);
    EXPECT_EQ((o.green * 127 + fore.green * 128) / 255, b.green);
    EXPECT_EQ(Original(21, 8).Value(), back.GetPixel2(21, 8).Value()) << "outside the selection";

    ASSERT_EQ(steps + 1, Steps()) << "the lift is a snapshot of its own";
    EXPECT_EQ((uint32_t)HIS_FULL_SNAPSHOT, History().GetStep(steps).nType);
    EXPECT_STREQ("移动工具", History().GetStep(steps).szName);
    Ticks(30);
    ASSERT_EQ(steps + 2, Steps()) << "then the move";
    EXPECT_EQ((uint32_t)HIS_LAYER_ATTRIB, History().GetStep(steps + 1).nType);

    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(IsAt(10, 5, Pos(1))) << "the move undone alone";
    ASSERT_TRUE(History().Undo());
    ASSERT_EQ(1, Doc().GetLayerCount());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(Original(x, y).Value(), Doc().GetLayer(0)->m_Image.GetPixel2(x, y).Value()) << x << "," << y;
    ASSERT_TRUE(History().Redo());
    ASSERT_TRUE(History().Redo());
    EXPECT_TRUE(IsAt(11, 5, Pos(1)));
    EXPECT_EQ(fore.Value() & 0xFFFFFF, Doc().GetLayer(0)->m_Image.GetPixel2(15, 10).Value() & 0xFFFFFF);
}

TEST_F(MoveToolTest, ALayerKeepsWhatIsNotSelectedAsItsOwnTransparency)
{
    AddLayer(0, 0, kW, kH, Rgba(0, 200, 0, 200));
    Select(RECT{0, 0, 10, kH}, 255);
    tool.OnKeyDown(VK_DOWN, 0);
    ASSERT_EQ(3, Doc().GetLayerCount());
    EXPECT_EQ(0, AlphaAt(1, 5, 5)) << "lifted away";
    EXPECT_EQ(200, AlphaAt(1, 15, 5));
    EXPECT_EQ(200, AlphaAt(2, 5, 6));
    EXPECT_TRUE(IsAt(0, 1, Pos(2)));
}

TEST_F(MoveToolTest, ASelectionOutsideTheLayerLiftsNothingAndNothingMoves)
{
    AddLayer(5, 5, 4, 4, Rgba(255, 0, 0));
    Select(RECT{20, 20, 30, 28});
    const int steps = Steps();
    tool.OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(2, Doc().GetLayerCount()) << "no new layer stays";
    EXPECT_EQ(1, Doc().GetCurLayerIndex());
    EXPECT_TRUE(IsAt(5, 5, Pos(1)));
    EXPECT_NE(nullptr, Doc().m_SelMask.m_pData) << "the selection stays";
    Ticks(30);
    EXPECT_EQ(steps, Steps());
}

TEST_F(MoveToolTest, ASelectionCoveringTheWholeLayerMovesTheLayerItself)
{
    CLayer* layer = AddLayer(5, 5, 4, 4, Rgba(255, 0, 0));
    Select(RECT{3, 3, 12, 12});
    const int steps = Steps();
    tool.OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(2, Doc().GetLayerCount());
    EXPECT_EQ(layer, Doc().GetLayer(1));
    EXPECT_TRUE(IsAt(6, 5, Pos(1)));
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
    EXPECT_EQ(steps, Steps()) << "no snapshot";
    Ticks(30);
    EXPECT_EQ(steps + 1, Steps());
}

TEST_F(MoveToolTest, AnotherLayerStartingToMoveAndLeavingTheToolRecordTheMoveBefore)
{
    AddLayer(5, 5, 4, 4, Rgba(255, 0, 0));
    AddLayer(20, 5, 4, 4, Rgba(0, 0, 255));
    const int steps = Steps();
    tool.OnKeyDown(VK_RIGHT, 0);  // layer 2
    OtherCommand([](CCompositeDoc& d) { d.SetCurLayerIndex(1); });
    tool.OnKeyDown(VK_DOWN, 0);  // layer 1
    ASSERT_EQ(steps + 2, Steps()) << "the command, then the move of layer 2";
    EXPECT_EQ(2u, History().GetStep(steps + 1).nParam);
    EXPECT_TRUE(IsAt(21, 5, Pos(2)));
    EXPECT_TRUE(IsAt(5, 6, Pos(1)));
    tool.Deactivate();
    ASSERT_EQ(steps + 3, Steps());
    EXPECT_EQ(1u, History().GetStep(steps + 2).nParam);
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(IsAt(5, 5, Pos(1)));
    EXPECT_TRUE(IsAt(21, 5, Pos(2)));
}

// A command about to record a step has the pending move recorded first, so the history keeps
// the order the two were done in; the tool stays and moves what is current after the command.
TEST_F(MoveToolTest, FinishingPendingWorkRecordsTheMoveBeforeTheCommand)
{
    AddLayer(5, 5, 4, 4, Rgba(255, 0, 0));
    AddLayer(20, 5, 4, 4, Rgba(0, 0, 255));
    const int steps = Steps();
    tool.OnKeyDown(VK_RIGHT, 0);  // layer 2
    tool.OnKeyDown(VK_RIGHT, 0);
    tool.FinishPendingWork();
    ASSERT_EQ(steps + 1, Steps()) << "both moves, one step";
    EXPECT_EQ((uint32_t)HIS_LAYER_ATTRIB, History().GetStep(steps).nType);
    EXPECT_EQ(2u, History().GetStep(steps).nParam);
    tool.FinishPendingWork();
    EXPECT_EQ(steps + 1, Steps()) << "nothing pending, nothing recorded";

    OtherCommand([](CCompositeDoc& d) { d.SetCurLayerIndex(1); });
    Ticks(30);
    EXPECT_EQ(steps + 2, Steps());
    tool.OnKeyDown(VK_DOWN, 0);  // layer 1
    EXPECT_TRUE(IsAt(5, 6, Pos(1)));
    EXPECT_TRUE(IsAt(22, 5, Pos(2)));

    // Back at the move's step the layer shows moved; one more back, where it started.
    ASSERT_TRUE(History().JumpTo(steps + 1));
    EXPECT_TRUE(IsAt(22, 5, Pos(2)));
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(IsAt(20, 5, Pos(2)));
}

// A pending move, then something takes its layer away before the next event of the tool: no
// step is recorded for a layer that is gone, the history's redo stays, and the next move works
// on what the document holds now.
TEST_F(MoveToolTest, APendingMoveWhoseLayerWasTakenAwayRecordsNothing)
{
    const struct {
        const char* what;
        std::function<void(MoveToolTest*)> take;
    } cases[] = {
        {"undo",
         [](MoveToolTest* t) {
             ASSERT_TRUE(t->History().Undo());
             t->Doc().OnLayersChanged();
         }},
        {"delete", [](MoveToolTest* t) { t->OtherCommand([](CCompositeDoc& d) { d.DeleteLayer(2); }); }},
        {"merge down", [](MoveToolTest* t) { t->OtherCommand([](CCompositeDoc& d) { ASSERT_TRUE(d.MergeDown(2)); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeDocument(kW, kH, Original);
        ASSERT_TRUE(tool.Activate());
        CMoveTool::s_nTicks = 0;
        AddLayer(5, 5, 4, 4, Rgba(255, 0, 0));
        AddLayer(20, 5, 4, 4, Rgba(0, 0, 255));
        tool.OnKeyDown(VK_RIGHT, 0);
        ASSERT_EQ(1, tool.m_bMoved);
        c.take(this);
        // layers made meanwhile may take the freed one's place in memory
        for (int i = 0; i < 4; ++i)
            OtherCommand([](CCompositeDoc& d) { d.InsertNewLayer(0, LAYER_KIND_IMAGE); });
        const int after = Steps();
        Ticks(30);
        EXPECT_EQ(after, Steps()) << "no step for a layer that is gone";
        EXPECT_EQ(0, tool.m_bMoved);
        tool.Deactivate();
        EXPECT_EQ(after, Steps());
    }
}

TEST_F(MoveToolTest, AnUndoWhileAMoveIsPendingKeepsTheRedo)
{
    AddLayer(5, 5, 4, 4, Rgba(255, 0, 0));
    AddLayer(20, 5, 4, 4, Rgba(0, 0, 255));
    tool.OnKeyDown(VK_RIGHT, 0);
    ASSERT_TRUE(History().Undo());
    Doc().OnLayersChanged();
    const int steps = Steps();
    ASSERT_TRUE(History().CanRedo());
    Ticks(30);
    tool.Deactivate();
    EXPECT_EQ(steps, Steps());
    EXPECT_TRUE(History().CanRedo()) << "a step recorded now would have dropped the redo";

    // the next move takes the current layer of the document as it is now
    ASSERT_TRUE(tool.Activate());
    ASSERT_EQ(2, Doc().GetLayerCount());
    tool.OnKeyDown(VK_DOWN, 0);
    EXPECT_TRUE(IsAt(5, 6, Pos(1)));
}

}  // namespace
