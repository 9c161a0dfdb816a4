// The polygon tools driven through the stand-in canvas as the mouse would: vertices added on
// each release, taken back by the right button, the polygon closed on its first vertex or by a
// double-click, filled into the selection or into one of the matte document's masks by the
// panel's mode, and one history step per polygon.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SelToolFixture.h"
#include "TestApp.h"
#include "canvas/PolygonSelTool.h"
#include "canvas/ToolBoxHost.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "engine/PolygonToMask.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

using seltest::Doc;
using seltest::History;
using seltest::Picture;
using seltest::Selection;

namespace {

const POINT kA = {5, 4}, kB = {32, 6}, kC = {8, 26};

// The mask the engine fills for the closed polygon through points.
std::vector<BYTE> Filled(std::vector<POINT> points, int w, int h)
{
    points.push_back(points.front());
    CLPChannel ch;
    EXPECT_EQ(0, ch.Create(w, h));
    std::fill(ch.m_pData, ch.m_pData + ch.m_nSize, 0);
    EXPECT_EQ(0, PolygonToMask(points, &ch));
    return std::vector<BYTE>(ch.m_pData, ch.m_pData + ch.m_nSize);
}

// How a mask combines with a shape: adding covers what is left by the shape's share,
// subtracting keeps what the shape leaves uncovered.
int Added(int mask, int shape)
{
    return ((255 - shape) * mask + 255 * shape) / 255;
}
int Subtracted(int mask, int shape)
{
    return (255 - shape) * mask / 255;
}

std::vector<BYTE> Bytes(const CLPChannel& ch)
{
    return ch.m_pData ? std::vector<BYTE>(ch.m_pData, ch.m_pData + ch.m_nSize) : std::vector<BYTE>();
}

struct CountingToolBox : IToolBoxButtons {
    int updates = 0;
    BOOL UpdateButtons() override
    {
        ++updates;
        return TRUE;
    }
};

// Input at image points, through the view's own conversion, as the canvas hands it on.
class PolygonInput {
public:
    PolygonInput(CPolygonSelTool& tool, testutil::FakeToolView& view) : m_tool(tool), m_view(view) {}
    POINT Client(POINT p) { return m_view.ImageToClient(p.x, p.y); }
    // The image point a click at p's client point gives: at zooms below 1 it may be another.
    POINT Clicked(POINT p)
    {
        const POINT c = Client(p);
        return m_view.ClientToImage(c.x, c.y);
    }
    void MoveClient(POINT c) { m_tool.OnMouseMove(0, c.x, c.y); }
    void ClickClient(POINT c)
    {
        m_tool.OnMouseMove(0, c.x, c.y);
        m_tool.OnLButtonDown(MK_LBUTTON, c.x, c.y);
        m_tool.OnLButtonUp(0, c.x, c.y);
    }
    void Click(POINT p) { ClickClient(Client(p)); }
    void RightClick(POINT p)
    {
        const POINT c = Client(p);
        m_tool.OnRButtonDown(MK_RBUTTON, c.x, c.y);
        m_tool.OnRButtonUp(0, c.x, c.y);
    }
    // The system's order: down, up, then the second press as a double-click, and its up.
    void DoubleClick(POINT p)
    {
        const POINT c = Client(p);
        m_tool.OnMouseMove(0, c.x, c.y);
        m_tool.OnLButtonDown(MK_LBUTTON, c.x, c.y);
        m_tool.OnLButtonUp(0, c.x, c.y);
        m_tool.OnLButtonDblClk(MK_LBUTTON, c.x, c.y);
        m_tool.OnLButtonUp(0, c.x, c.y);
    }

private:
    CPolygonSelTool& m_tool;
    testutil::FakeToolView& m_view;
};

class PolygonSelToolTest : public seltest::SelToolTest {
protected:
    CPolygonSelTool tool;
    PolygonInput input{tool, view};

    void SetUp() override
    {
        seltest::SelToolTest::SetUp();
        view.SetTool(&tool);
        view.SetOverlay(&tool);
        ASSERT_TRUE(tool.Activate());
    }
    void TearDown() override
    {
        tool.Deactivate();
        seltest::SelToolTest::TearDown();
    }
};

TEST_F(PolygonSelToolTest, AClickWithinThreeScreenPixelsOfTheFirstVertexClosesItAtEveryZoom)
{
    // The pointer's image point is compared on screen: at zoom 4 a pointer 2 pixels right of
    // the vertex is on the next image pixel, 4 screen pixels away.
    const struct {
        double zoom;
        POINT offset;  // client pixels from the first vertex
        bool closes;
    } cases[] = {
        {1.0, {3, -3}, true}, {1.0, {4, 0}, false}, {0.5, {-3, 3}, true},
        {0.5, {0, 4}, false}, {4.0, {-2, 1}, true}, {4.0, {2, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", offset " << c.offset.x << "," << c.offset.y);
        ASSERT_TRUE(tool.Deactivate());
        seltest::SetSelection({});
        view.zoom = c.zoom;
        ASSERT_TRUE(tool.Activate());
        const int steps = History().GetStepCount();
        input.Click(kA);
        input.Click(kB);
        input.Click(kC);
        POINT close = input.Client(kA);
        close.x += c.offset.x;
        close.y += c.offset.y;
        input.MoveClient(close);
        EXPECT_EQ(c.closes ? 3 : 0, tool.m_nTempMode);
        input.ClickClient(close);
        if (c.closes) {
            // The closing click adds no fourth vertex.
            EXPECT_FALSE(tool.m_bDragging);
            EXPECT_EQ(Filled({input.Clicked(kA), input.Clicked(kB), input.Clicked(kC)}, W, H), Selection())
                << Picture(Selection(), W);
            EXPECT_EQ(steps + 1, History().GetStepCount());
            EXPECT_EQ(nullptr, platform.capture);
        } else {
            EXPECT_TRUE(tool.m_bDragging);
            EXPECT_EQ(4u, tool.m_Vertices.size());
            EXPECT_EQ(steps, History().GetStepCount());
        }
    }
}

TEST_F(PolygonSelToolTest, ADoubleClickAfterTwoClicksClosesATriangle)
{
    const int steps = History().GetStepCount();
    input.Click(kA);
    EXPECT_EQ(view.GetHwnd(), platform.capture);
    input.Click(kB);
    input.DoubleClick(kC);
    EXPECT_FALSE(tool.m_bDragging);
    EXPECT_TRUE(tool.m_Vertices.empty());
    EXPECT_EQ(Filled({kA, kB, kC}, W, H), Selection()) << Picture(Selection(), W);
    EXPECT_EQ(steps + 1, History().GetStepCount());
    EXPECT_EQ(seltest::LastStepName(), std::string(g_AppContext.GetText("polygonseltip")));
    EXPECT_EQ(nullptr, platform.capture);
    // The polygon applied in new mode is kept closed, its first point once more at the end.
    EXPECT_EQ(5u, tool.m_LastPolygon.size());
}

TEST_F(PolygonSelToolTest, TheRightButtonTakesBackTheLastVertexButNeverTheFirst)
{
    input.Click(kA);
    input.RightClick(POINT{20, 20});
    ASSERT_EQ(1u, tool.m_Vertices.size());
    input.Click(kB);
    input.Click(kC);
    input.RightClick(POINT{20, 20});
    ASSERT_EQ(2u, tool.m_Vertices.size());
    EXPECT_EQ(kB.x, tool.m_Vertices.back().x);
    // The band now runs from the second vertex to the pointer.
    EXPECT_EQ(kB.x, tool.m_Band.x0);
    EXPECT_EQ(kB.y, tool.m_Band.y0);
    EXPECT_EQ(20, tool.m_Band.x1);
    EXPECT_EQ(20, tool.m_Band.y1);
    const POINT d = {20, 28};
    input.DoubleClick(d);
    EXPECT_EQ(Filled({kA, kB, d}, W, H), Selection()) << Picture(Selection(), W);
}

TEST_F(PolygonSelToolTest, TwoVerticesNeverCloseOnTheFirst)
{
    input.Click(kA);
    input.Click(kB);
    input.MoveClient(input.Client(kA));
    EXPECT_EQ(0, tool.m_nTempMode);
    input.ClickClient(input.Client(kA));
    EXPECT_EQ(3u, tool.m_Vertices.size()) << "the release on the first vertex added one";
    EXPECT_TRUE(tool.m_bDragging);
}

TEST_F(PolygonSelToolTest, APolygonOfTwoVerticesFillsNothingButRecordsItsStep)
{
    seltest::SetSelection(seltest::MaskOf(W, H, [](int x, int) { return x < 10; }));
    const int steps = History().GetStepCount();
    input.Click(kA);
    // A new polygon replaces the selection: it is gone from the first press.
    EXPECT_TRUE(Selection().empty());
    input.DoubleClick(kB);
    EXPECT_FALSE(tool.m_bDragging);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(steps + 1, History().GetStepCount());
}

TEST_F(PolygonSelToolTest, ThePanelsModeDecidesHowThePolygonJoinsTheSelection)
{
    const auto left = seltest::MaskOf(W, H, [](int x, int) { return x < 12; });
    const auto tri = Filled({kA, kB, kC}, W, H);
    std::vector<BYTE> added(left.size()), subtracted(left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        added[i] = (BYTE)Added(left[i], tri[i]);
        subtracted[i] = (BYTE)Subtracted(left[i], tri[i]);
    }
    const struct {
        int mode;
        const std::vector<BYTE>* want;
    } cases[] = {{CPropSel::MODE_NEW, &tri}, {CPropSel::MODE_ADD, &added}, {CPropSel::MODE_SUBTRACT, &subtracted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        seltest::SetSelection(left);
        tool.m_PropSel.SetMode(c.mode);
        input.Click(kA);
        input.Click(kB);
        input.DoubleClick(kC);
        EXPECT_EQ(*c.want, Selection()) << Picture(Selection(), W);
    }
}

// Shift held before the first press makes the polygon an addition; a key released in the
// middle of the polygon puts the panel back to new, and the mode at the end decides.
TEST_F(PolygonSelToolTest, AKeyReleasedMidPolygonReturnsToNewBeforeTheEnd)
{
    const auto left = seltest::MaskOf(W, H, [](int x, int) { return x < 12; });
    seltest::SetSelection(left);
    tool.OnKeyDown(VK_SHIFT, 0);
    EXPECT_EQ(CPropSel::MODE_ADD, tool.m_PropSel.GetMode());
    EXPECT_EQ((UINT)CPolygonSelTool::CURSOR_ADD, tool.m_nCursor);
    input.Click(kA);
    EXPECT_EQ(left, Selection()) << "an addition keeps the selection at the first press";
    input.Click(kB);
    tool.OnKeyUp(VK_SHIFT, 0);
    EXPECT_EQ(CPropSel::MODE_NEW, tool.m_PropSel.GetMode());
    input.DoubleClick(kC);
    EXPECT_EQ(Filled({kA, kB, kC}, W, H), Selection()) << Picture(Selection(), W);
}

TEST_F(PolygonSelToolTest, TheCursorShowsWhereAReleaseClosesThePolygon)
{
    input.Click(kA);
    input.Click(kB);
    input.Click(kC);
    input.MoveClient(input.Client(kA));
    EXPECT_EQ(platform.ResourceCursor(CPolygonSelTool::CURSOR_CLOSE), platform.cursor);
    input.MoveClient(input.Client(POINT{20, 20}));
    EXPECT_EQ(platform.ResourceCursor(CPolygonSelTool::CURSOR_NEW), platform.cursor);
}

// A full repaint draws the polyline through the vertices; a move only replaces the band.
TEST_F(PolygonSelToolTest, TheOutlineIsDrawnOnEachRepaintAndGoesWithThePolygon)
{
    const POINT a = {4, 10}, b = {30, 10}, c = {30, 25};
    view.Redraw();
    const testutil::Pixels before = platform.Snapshot();
    input.Click(a);
    input.Click(b);
    input.Click(c);
    input.MoveClient(input.Client(POINT{10, 25}));
    ASSERT_EQ(1u, tool.Segments().size());
    const auto& band = tool.Segments()[0];
    EXPECT_EQ(input.Client(c).x, band.x0);
    EXPECT_EQ(input.Client(POINT{10, 25}).x, band.x1);
    view.Redraw();
    testutil::Pixels shot = platform.Snapshot();
    const POINT onLine = input.Client(POINT{17, 10});
    const POINT offLine = input.Client(POINT{17, 14});
    EXPECT_EQ(before.At(onLine.x, onLine.y) ^ 0xFFFFFFu, shot.At(onLine.x, onLine.y)) << "XORed with white";
    EXPECT_EQ(before.At(offLine.x, offLine.y), shot.At(offLine.x, offLine.y));
    input.DoubleClick(POINT{4, 25});
    shot = platform.Snapshot();
    EXPECT_EQ(before.At(onLine.x, onLine.y), shot.At(onLine.x, onLine.y));
    EXPECT_TRUE(tool.Segments().empty());
}

// Leaving the tool gives up an unfinished polygon: when the user comes back, a press starts a
// polygon of its own, with none of the old points.
TEST_F(PolygonSelToolTest, LeavingTheToolGivesUpAnUnfinishedPolygon)
{
    input.Click(kA);
    input.Click(kB);
    ASSERT_TRUE(tool.Deactivate());
    EXPECT_EQ(nullptr, platform.capture);
    ASSERT_TRUE(tool.Activate());
    input.Click(POINT{2, 20});
    ASSERT_EQ(1u, tool.m_Vertices.size());
    EXPECT_EQ(2, tool.m_Vertices[0].x);
}

// Every polygon scrolls the view anew: a second polygon whose first scroll goes where an
// earlier one went still scrolls.
TEST_F(PolygonSelToolTest, EachPolygonAutoscrollsEvenToATargetAnEarlierOneReached)
{
    for (int polygon = 0; polygon < 2; ++polygon) {
        SCOPED_TRACE(polygon);
        view.origin = POINT{0, 0};
        view.originsSet.clear();
        input.Click(kA);
        // Past the picture's right edge, which is the view's.
        tool.OnMouseMove(0, view.imageRect.right + 20, 10);
        tool.OnTimer();
        ASSERT_EQ(1u, view.originsSet.size());
        EXPECT_EQ(64, view.originsSet[0].x);
        // The same target again is the picture's edge: no second scroll.
        view.origin = POINT{0, 0};
        tool.OnTimer();
        EXPECT_EQ(1u, view.originsSet.size());
        input.DoubleClick(kB);
    }
}

// ---- the variants on the matte document ----

class MattePolygonTest : public seltest::SelToolTest {
protected:
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    CountingToolBox box;

    void SetUp() override
    {
        seltest::SelToolTest::SetUp();
        testutil::EnsureCutoutHistoryAndWorker();
        // A layer of a colour per pixel, so that a colour brought back is told from another.
        CLPImage& layer = Doc().GetCurLayer()->m_Image;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                layer.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 6), (BYTE)(y * 8), (BYTE)(200 - x), 255));
        ASSERT_TRUE(matte.BeginLayer(&Doc()));
        g_AppContext.m_pCutoutHistory->SetDocument(&matte);
        ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Reset());
        view.SetSource(&matte);
        ASSERT_GT(Cutout().AddStep(&matte, HISTORY_SNAPSHOT, 0, "begin"), 0);
    }
    void TearDown() override
    {
        // The tools were the test's own.
        view.SetTool(nullptr);
        view.SetOverlay(nullptr);
        view.SetSource(&Doc());
        matte.SetView(nullptr);
        matte.Reset();
        seltest::SelToolTest::TearDown();
    }
    CCutoutHistory& Cutout() { return *g_AppContext.m_pCutoutHistory; }
    void Use(CPolygonSelTool& tool)
    {
        tool.SetToolBox(&box);
        view.SetTool(&tool);
        view.SetOverlay(&tool);
        ASSERT_TRUE(tool.Activate());
    }
    void Triangle(CPolygonSelTool& tool)
    {
        PolygonInput input(tool, view);
        input.Click(kA);
        input.Click(kB);
        input.DoubleClick(kC);
    }
};

TEST_F(MattePolygonTest, ContourPolygonsReplaceTheirMarkInOneStepAndRefreshTheToolBox)
{
    COutPolygonSelTool outer;
    CInPolygonSelTool inner;
    const struct {
        CPolygonSelTool* tool;
        CLPChannel* mark;
        CLPChannel* other;
        int parts;
        const char* tip;
    } cases[] = {
        {&outer, matte.GetOuterMask(), matte.GetInnerMask(), CUTOUT_OUTER, "outpolygonseltip"},
        {&inner, matte.GetInnerMask(), matte.GetOuterMask(), CUTOUT_INNER, "inpolygonseltip"},
    };
    const int layerSteps = History().GetStepCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        ASSERT_EQ(0, c.mark->Create(W, H));
        std::fill(c.mark->m_pData, c.mark->m_pData + c.mark->m_nSize, 255);
        const auto otherBefore = Bytes(*c.other);
        Use(*c.tool);
        const int steps = Cutout().GetStepCount();
        const int updates = box.updates;
        Triangle(*c.tool);
        EXPECT_EQ(Filled({kA, kB, kC}, W, H), Bytes(*c.mark)) << Picture(Bytes(*c.mark), W);
        EXPECT_EQ(otherBefore, Bytes(*c.other));
        ASSERT_EQ(steps + 1, Cutout().GetStepCount());
        const HISTORY_ENTRY& step = Cutout().GetStep(steps);
        EXPECT_EQ((uint32_t)CUTOUT_STEP_PARTS, step.nType);
        EXPECT_EQ((uint32_t)c.parts, step.nParam);
        EXPECT_EQ(std::string(g_AppContext.GetText(c.tip)), step.szName);
        EXPECT_GT(box.updates, updates);
        c.tool->Deactivate();
    }
    EXPECT_EQ(layerSteps, History().GetStepCount()) << "no step of the layered document";
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
}

// The matte-modifying polygon: a fresh polygon subtracts, where only the alpha falls; added,
// the layer's colours come back by how far the matte rose; undo and redo bring both back.
TEST_F(MattePolygonTest, ModifyingTheMatteBringsTheLayersColoursBackWhereItRose)
{
    CModifyPolygonSelTool tool;
    CLPChannel& m = *matte.GetMatte();
    CLPImage& work = *matte.GetWorkImage();
    ASSERT_EQ(0, m.Create(W, H));
    // A matte of 100 on the left half, 0 on the right; the work image's alpha follows it and
    // its colours are a flat grey where the cut-out changed them.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const BYTE a = x < W / 2 ? 100 : 0;
            *m.GetPixelPtr(x, y) = a;
            work.PutPixel(x, y, CPixel::FromBGRA(50, 50, 50, a));
        }
    ASSERT_GT(Cutout().AddStep(&matte, HISTORY_SNAPSHOT, 0, "start"), 0);
    Use(tool);
    EXPECT_EQ(CPropSel::MODE_SUBTRACT, tool.m_PropSel.GetMode()) << "new is not offered";

    const CLPImage& layer = *matte.GetSourceImage();
    const auto tri = Filled({kA, kB, kC}, W, H);
    Triangle(tool);
    for (int i = 0; i < W * H; ++i) {
        const int before = i % W < W / 2 ? 100 : 0;
        ASSERT_EQ(Subtracted(before, tri[i]), m.m_pData[i]) << i;
        ASSERT_EQ(m.m_pData[i], work.m_pData[i].alpha) << i;
        ASSERT_EQ(50, work.m_pData[i].red) << "a falling matte leaves the colours " << i;
    }

    // Add 255 inside a second triangle, and note what the blend must give.
    const POINT d = {2, 2}, e = {38, 2}, f = {20, 28};
    const auto tri2 = Filled({d, e, f}, W, H);
    std::vector<CPixel> want(W * H);
    for (int i = 0; i < W * H; ++i) {
        const int a = Added(m.m_pData[i], tri2[i]);
        CPixel w = work.m_pData[i];
        const CPixel s = layer.m_pData[i];
        if (w.alpha < a) {
            const int k = a - w.alpha;
            w.blue = (BYTE)((k * s.blue + w.blue * (255 - k)) / 255);
            w.green = (BYTE)((k * s.green + w.green * (255 - k)) / 255);
            w.red = (BYTE)((k * s.red + w.red * (255 - k)) / 255);
        }
        w.alpha = (BYTE)a;
        want[i] = w;
    }
    const std::vector<CPixel> afterSubtract(work.m_pData, work.m_pData + W * H);
    tool.m_PropSel.SetMode(CPropSel::MODE_ADD);
    PolygonInput input(tool, view);
    input.Click(d);
    input.Click(e);
    input.DoubleClick(f);
    int full = 0;
    for (int i = 0; i < W * H; ++i) {
        ASSERT_EQ(want[i].Value(), work.m_pData[i].Value()) << i;
        full += tri2[i] == 255 && afterSubtract[i].alpha == 0;
    }
    EXPECT_GT(full, 0) << "some pixels went from alpha 0 to 255 and took the layer's colours";
    const std::vector<CPixel> afterAdd(work.m_pData, work.m_pData + W * H);

    // The step holds the colours as well as the matte.
    ASSERT_TRUE(Cutout().Undo());
    EXPECT_TRUE(std::equal(afterSubtract.begin(), afterSubtract.end(), work.m_pData,
                           [](CPixel a, CPixel b) { return a.Value() == b.Value(); }))
        << "undo brings back the colours before the addition";
    ASSERT_TRUE(Cutout().Redo());
    EXPECT_TRUE(std::equal(afterAdd.begin(), afterAdd.end(), work.m_pData,
                           [](CPixel a, CPixel b) { return a.Value() == b.Value(); }))
        << "redo brings back the colours of the addition";
}

TEST(PolygonBlend, ALowAlphaTakesTheLayerInByHowFarTheMatteRose)
{
    // One pixel each: alpha 0 to 255 takes the layer fully; 100 to 200 mixes by 100 / 255;
    // 200 to 50 only lowers the alpha.
    CLPImage work, layer;
    CLPChannel m;
    ASSERT_EQ(0, work.Create(3, 1));
    ASSERT_EQ(0, layer.Create(3, 1));
    ASSERT_EQ(0, m.Create(3, 1));
    const BYTE alphas[] = {0, 100, 200}, mattes[] = {255, 200, 50};
    for (int i = 0; i < 3; ++i) {
        work.m_pData[i] = CPixel::FromBGRA(10, 20, 30, alphas[i]);
        layer.m_pData[i] = CPixel::FromBGRA(250, 140, 90, 255);
        m.m_pData[i] = mattes[i];
    }
    BlendWorkImageToMatte(&work, &layer, &m);
    EXPECT_EQ(CPixel::FromBGRA(250, 140, 90, 255).Value(), work.m_pData[0].Value());
    // (100 * 250 + 10 * 155) / 255 = 104, (100 * 140 + 20 * 155) / 255 = 67,
    // (100 * 90 + 30 * 155) / 255 = 53
    EXPECT_EQ(CPixel::FromBGRA(104, 67, 53, 200).Value(), work.m_pData[1].Value());
    EXPECT_EQ(CPixel::FromBGRA(10, 20, 30, 50).Value(), work.m_pData[2].Value());
}

// The tool box draws the four icons at 16 x 16; the cursors point with their cross hair.
TEST(PolygonResources, TheIconsHaveBothSizesAndTheCursorsPointWithTheCrossHair)
{
    HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
    for (int id : {IDI_POLYGON_SEL, IDI_OUT_POLYGON_SEL, IDI_IN_POLYGON_SEL, IDI_MODIFY_POLYGON_SEL})
        for (int n : {16, 32}) {
            HICON hIcon = (HICON)::LoadImageA(hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, n, n, LR_DEFAULTCOLOR);
            ASSERT_NE(nullptr, hIcon) << id << " at " << n;
            ICONINFO ii = {};
            ASSERT_TRUE(::GetIconInfo(hIcon, &ii));
            BITMAP bm = {};
            ::GetObjectA(ii.hbmColor, sizeof(bm), &bm);
            EXPECT_EQ(n, bm.bmWidth) << id;
            ::DeleteObject(ii.hbmColor);
            ::DeleteObject(ii.hbmMask);
            ::DestroyIcon(hIcon);
        }
    for (int id : {IDC_POLYGON_CURSOR, IDC_POLYGON_ADD_CURSOR, IDC_POLYGON_SUBTRACT_CURSOR, IDC_POLYGON_CLOSE_CURSOR}) {
        HCURSOR hCursor = ::LoadCursorA(hInstance, MAKEINTRESOURCEA(id));
        ASSERT_NE(nullptr, hCursor) << id;
        ICONINFO ii = {};
        ASSERT_TRUE(::GetIconInfo(hCursor, &ii));
        EXPECT_EQ(7u, ii.xHotspot) << id;
        EXPECT_EQ(7u, ii.yHotspot) << id;
        if (ii.hbmColor)
            ::DeleteObject(ii.hbmColor);
        ::DeleteObject(ii.hbmMask);
    }
}

}  // namespace
