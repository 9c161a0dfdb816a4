// The free transform tool against the stand-in canvas: refused on the background; the frame on
// the layer's rectangle with the layer hidden and drawn through the frame into the display
// image; moved, scaled, turned and (with free shape) distorted by the frame's handles; applied
// through the same inverse map as the preview, as one step that undo and redo give back
// exactly, recorded for the layer transformed; the pending-frame flag; a transform left
// unapplied leaving the layer as it was, for the steps recorded after it; and a transform whose
// layer was taken away or changed meanwhile (an undo, a delete, a merge down, a move) dropped
// without touching it, a layer still there shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/TransTool.h"

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const int kW = 60, kH = 45;
const DWORD kFore = 0xFF102030;

CPixel Back(int x, int y)
{
    return Rgba(3 * x, 4 * y, 90);
}

// The layer's picture: four flat blocks of 10 x 8, so that nearest and bilinear sampling agree
// away from the blocks' edges.
CPixel Block(int x, int y)
{
    static const CPixel colours[4] = {Rgba(250, 20, 20), Rgba(20, 250, 20), Rgba(20, 20, 250), Rgba(250, 250, 20)};
    return colours[(x >= 10 ? 1 : 0) + (y >= 8 ? 2 : 0)];
}

class TransToolTest : public ::testing::Test {
public:
    FakeToolPlatform platform;
    FakeToolView view{200, 150};
    CTransTool tool;
    CLayer* layer = nullptr;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(kW, kH, Back);
        g_AppContext.m_ForeColor = (int)kFore;
        g_AppContext.m_bFramePending = 0;
        view.source = &g_AppContext.m_CompositeDoc;
        view.SetTool(&tool);
        view.RebuildBuffer();
        layer = AddLayer(20, 15, 20, 16);
    }
    void TearDown() override
    {
        tool.Deactivate();
        EndDocuments();
    }

    CCompositeDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    CLayerHistory& History() { return *g_AppContext.m_pLayerHistory; }
    int Steps() { return History().GetStepCount(); }
    POINT C(POINT p) { return view.ImageToClient(p.x, p.y); }
    void Drag(POINT from, POINT to)
    {
        tool.OnLButtonDown(MK_LBUTTON, C(from).x, C(from).y);
        tool.OnMouseMove(MK_LBUTTON, C(to).x, C(to).y);
        tool.OnLButtonUp(0, C(to).x, C(to).y);
    }
    // A layer of the block picture (w x h, transparent margin of 2 around it) at (x, y) above
    // the current one, current, recorded.
    CLayer* AddLayer(int x, int y, int w, int h)
    {
        CLayer* l;
        {
            CDocLockScope lock(&Doc());
            l = Doc().InsertNewLayer(Doc().GetCurLayerIndex(), LAYER_KIND_IMAGE);
            EXPECT_NE(nullptr, l);
            EXPECT_EQ(0, l->m_Image.Create((UINT)w + 4, (UINT)h + 4));
            for (int j = 0; j < h + 4; ++j)
                for (int i = 0; i < w + 4; ++i)
                    l->m_Image.PutPixel(i, j, i < 2 || j < 2 || i >= w + 2 || j >= h + 2 ? Rgba(0, 0, 0, 0)
                                                                                      : Block(i - 2, j - 2));
            l->m_x = x - 2;
            l->m_y = y - 2;
            Doc().SetCurLayerIndex(Doc().FindLayer(l));
        }
        Doc().OnLayersChanged();
        History().AddStep(&Doc(), HISTORY_SNAPSHOT, 0, "layer");
        return l;
    }
    // The layer as a new layer painted on: the whole canvas, transparent around its picture,
    // recorded as a brush stroke records it (a snapshot would cut it to its content).
    void Spread(CLayer* l)
    {
        {
            CDocLockScope lock(&Doc());
            CLPImage whole;
            ASSERT_EQ(0, whole.Create(kW, kH));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    whole.PutPixel(x, y, LayerAt(l, POINT{x, y}));
            l->m_Image.SwapWith(whole);
            l->m_x = l->m_y = 0;
        }
        Doc().OnLayersChanged();
        History().AddStep(&Doc(), HIS_LAYER_BOTH, Doc().FindLayer(l), "stroke");
    }
    // The display pixel over the image point p.
    CPixel Shown(POINT p)
    {
        const RECT rc = view.GetImageRect();
        const POINT c = view.ImageToClient(p.x, p.y);
        return tool.m_Display.GetPixel2(c.x - rc.left, c.y - rc.top);
    }
    CPixel Buffered(POINT p)
    {
        const RECT rc = view.GetImageRect();
        const POINT c = view.ImageToClient(p.x, p.y);
        return view.buffer.GetPixel2(c.x - rc.left, c.y - rc.top);
    }
    // The layer's pixel at the canvas point p, transparent outside it.
    CPixel LayerAt(const CLayer* l, POINT p)
    {
        const int x = p.x - l->m_x, y = p.y - l->m_y;
        if (x < 0 || y < 0 || x >= (int)l->m_Image.m_nWidth || y >= (int)l->m_Image.m_nHeight)
            return Rgba(0, 0, 0, 0);
        return l->m_Image.GetPixel2(x, y);
    }
    // What the preview lays the opaque source pixel s over the buffer's pixel with.
    static CPixel Over(CPixel s, CPixel d)
    {
        const int a = s.alpha;
        return Rgba((s.red * a + d.red * (255 - a)) >> 8, (s.green * a + d.green * (255 - a)) >> 8,
                    (s.blue * a + d.blue * (255 - a)) >> 8, d.alpha);
    }
    POINT Centre() { return tool.m_Frame.m_pt[0]; }
};

bool SameColour(CPixel a, CPixel b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(TransToolTest, TheBackgroundIsRefused)
{
    {
        CDocLockScope lock(&Doc());
        Doc().SetCurLayerIndex(0);
    }
    platform.answers = {IDOK};
    EXPECT_FALSE(tool.Activate());
    ASSERT_EQ(1u, platform.boxes.size());
    EXPECT_EQ("自由变形工具需要在非背景图层上才能使用", platform.boxes[0].text);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_EQ(1, layer->m_bVisible);
}

TEST_F(TransToolTest, TheFrameLiesOnTheLayersContentWhichIsHiddenAndDrawnThroughItAndShownAgainWhenLeft)
{
    Spread(layer);
    const int steps = Steps();
    ASSERT_TRUE(tool.Activate());
    EXPECT_EQ(1, g_AppContext.m_bFramePending);
    EXPECT_EQ(layer, tool.m_pLayer);
    EXPECT_EQ(0, layer->m_x) << "the layer itself is not cut while the frame is pending";
    EXPECT_EQ((UINT)kW, layer->m_Image.m_nWidth);
    EXPECT_EQ(0, layer->m_bVisible);
    EXPECT_EQ(CCropTool::STATE_SHOWN, tool.m_nState);
    EXPECT_EQ(1, tool.m_Frame.m_bRotate);
    EXPECT_EQ((LONG)20, tool.m_Frame.m_pt[1].x);
    EXPECT_EQ((LONG)15, tool.m_Frame.m_pt[1].y);
    EXPECT_EQ((LONG)40, tool.m_Frame.m_pt[3].x);
    EXPECT_EQ((LONG)31, tool.m_Frame.m_pt[3].y);
    EXPECT_DOUBLE_EQ(20.0 / 16.0, tool.m_Frame.m_dRatio);
    ASSERT_EQ(&tool.m_Display, view.displayImage);

    // the preview is the layer where it lies, its first and last column and row included
    for (POINT p : {POINT{20, 15}, POINT{39, 30}, POINT{25, 20}, POINT{35, 28}})
        EXPECT_EQ(Over(LayerAt(layer, p), Buffered(p)).Value() & 0xFFFFFF, Shown(p).Value() & 0xFFFFFF)
            << p.x << "," << p.y;
    for (POINT p : {POINT{19, 20}, POINT{40, 20}, POINT{25, 14}, POINT{25, 31}})
        EXPECT_EQ(Buffered(p).Value(), Shown(p).Value()) << p.x << "," << p.y;

    tool.Deactivate();
    EXPECT_EQ(1, layer->m_bVisible);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_EQ(nullptr, view.displayImage);
    EXPECT_EQ(steps, Steps()) << "leaving records nothing";
    EXPECT_EQ(Block(3, 3).Value(), LayerAt(layer, POINT{23, 18}).Value());
    EXPECT_EQ(0, layer->m_x);
    EXPECT_EQ((UINT)kW, layer->m_Image.m_nWidth);
}

// Each transform made with the frame's handles: the preview shows what apply then makes, both
// through the frame's inverse map; the step is one of the layer's record and pixels, and undo
// and redo give the layer back exactly.
TEST_F(TransToolTest, ApplyMakesWhatThePreviewShowedAsOneStepThatUndoAndRedoGiveBack)
{
    const struct {
        const char* what;
        bool freeShape;
        std::function<void(TransToolTest*)> edit;
    } cases[] = {
        {"move", false, [](TransToolTest* t) { t->Drag(POINT{24, 19}, POINT{31, 22}); }},
        {"arrows", false,
         [](TransToolTest* t) {
             t->tool.OnKeyDown(VK_LEFT, 0);
             t->tool.OnKeyDown(VK_UP, 0);
         }},
        {"scale", false, [](TransToolTest* t) { t->Drag(POINT{40, 31}, POINT{50, 39}); }},
        {"quarter turn", false,
         [](TransToolTest* t) {
             const POINT c = t->Centre();
             t->Drag(POINT{c.x + 20, c.y}, POINT{c.x, c.y + 20});
         }},
        {"30 degrees", false,
         [](TransToolTest* t) {
             const POINT c = t->Centre();
             t->Drag(POINT{c.x + 30, c.y}, POINT{c.x + 26, c.y + 15});
         }},
        {"distort", true, [](TransToolTest* t) { t->Drag(POINT{40, 31}, POINT{47, 36}); }},
    };
    for (const bool spread : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (spread ? ", layer over the whole canvas" : ""));
            MakeDocument(kW, kH, Back);
            view.RebuildBuffer();
            layer = AddLayer(20, 15, 20, 16);
            if (spread)
                Spread(layer);
            CLPImage before;
            ASSERT_TRUE(before.DuplicateFrom(&layer->m_Image));
            ASSERT_TRUE(tool.Activate());
            const POINT at = {layer->m_x, layer->m_y};
            if (c.freeShape) {
                tool.m_Panel.m_bFreeShape = 1;
                tool.OnPanelChanged();
            }
            c.edit(this);
            ASSERT_EQ(CCropTool::STATE_SHOWN, tool.m_nState);
            ASSERT_EQ(&tool.m_Display, view.displayImage);
            CLPImage shown;
            ASSERT_TRUE(shown.DuplicateFrom(&tool.m_Display));
            const POINT frame[5] = {tool.m_Frame.m_pt[0], tool.m_Frame.m_pt[1], tool.m_Frame.m_pt[2],
                                    tool.m_Frame.m_pt[3], tool.m_Frame.m_pt[4]};

            const int steps = Steps();
            EXPECT_EQ(1, tool.OnLButtonDblClk(0, 0, 0));
            EXPECT_EQ(0, g_AppContext.m_bFramePending);
            EXPECT_EQ(1, layer->m_bVisible);
            EXPECT_EQ(nullptr, view.displayImage);
            ASSERT_EQ(steps + 1, Steps());
            const HISTORY_ENTRY& step = History().GetStep(steps);
            EXPECT_STREQ("自由变形工具", step.szName);
            EXPECT_EQ((uint32_t)HIS_LAYER_BOTH, step.nType);
            EXPECT_EQ(1u, step.nParam);

            // Where the preview laid an opaque pixel of a block's inside, the layer now holds it.
            const RECT rc = view.GetImageRect();
            int compared = 0, differ = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    if (!CCropFrame::Contains(x, y, frame))
                        continue;
                    // the pixel's place in the layer before, by the inverse map's nearest sample
                    double u, v;
                    tool.m_Frame.MapToUnit(x, y, &u, &v);
                    const double lx = u * 20, ly = v * 16;
                    // away from the blocks' edges and the layer's, where sampling may differ
                    if (lx < 1 || ly < 1 || lx > 19 || ly > 15 || std::fabs(lx - 10) < 1.5 || std::fabs(ly - 8) < 1.5)
                        continue;
                    const POINT cl = view.ImageToClient(x, y);
                    const CPixel preview = shown.GetPixel2(cl.x - rc.left, cl.y - rc.top);
                    const CPixel want = Over(Block((int)lx, (int)ly), Buffered(POINT{x, y}));
                    const CPixel got = LayerAt(layer, POINT{x, y});
                    ++compared;
                    differ += !SameColour(want, preview) || !SameColour(Block((int)lx, (int)ly), got) ||
                              got.alpha != 255;
                }
            EXPECT_GT(compared, 100);
            EXPECT_EQ(0, differ);

            CLPImage after;
            ASSERT_TRUE(after.DuplicateFrom(&layer->m_Image));
            const POINT afterAt = {layer->m_x, layer->m_y};
            ASSERT_TRUE(History().Undo());
            CLayer* undone = Doc().GetLayer(1);
            EXPECT_EQ(at.x, undone->m_x);
            EXPECT_EQ(at.y, undone->m_y);
            EXPECT_EQ(1, undone->m_bVisible);
            ASSERT_EQ(before.m_nWidth, undone->m_Image.m_nWidth);
            ASSERT_EQ(before.m_nHeight, undone->m_Image.m_nHeight);
            EXPECT_EQ(0,
                      memcmp(before.m_pData, undone->m_Image.m_pData, (size_t)before.m_nWidth * before.m_nHeight * 4));
            ASSERT_TRUE(History().Redo());
            CLayer* redone = Doc().GetLayer(1);
            EXPECT_EQ(afterAt.x, redone->m_x);
            EXPECT_EQ(afterAt.y, redone->m_y);
            ASSERT_EQ(after.m_nWidth, redone->m_Image.m_nWidth);
            ASSERT_EQ(after.m_nHeight, redone->m_Image.m_nHeight);
            EXPECT_EQ(0, memcmp(after.m_pData, redone->m_Image.m_pData, (size_t)after.m_nWidth * after.m_nHeight * 4));
            tool.Deactivate();
        }
}

TEST_F(TransToolTest, AQuarterTurnSwapsTheLayersWidthAndHeight)
{
    ASSERT_TRUE(tool.Activate());
    const POINT c = Centre();
    Drag(POINT{c.x + 20, c.y}, POINT{c.x, c.y + 20});
    ASSERT_TRUE(tool.DoApply());
    EXPECT_NEAR(16, (int)layer->m_Image.m_nWidth, 1);
    EXPECT_NEAR(20, (int)layer->m_Image.m_nHeight, 1);
    // turned clockwise on the screen: the top-left block (red) comes to the top right
    EXPECT_TRUE(SameColour(Block(2, 2), LayerAt(layer, POINT{layer->m_x + (int)layer->m_Image.m_nWidth - 3,
                                                             layer->m_y + 2})));
}

TEST_F(TransToolTest, TheStepIsTheTransformedLayersWhenAnotherBecameCurrentMeanwhile)
{
    ASSERT_TRUE(tool.Activate());
    Drag(POINT{24, 19}, POINT{29, 19});
    {
        // Shift+digit selects another layer while the frame is pending
        CDocLockScope lock(&Doc());
        Doc().SetCurLayerIndex(0);
    }
    History().AddStep(&Doc(), HIS_CURRENT_LAYER, 0, "current");
    Doc().OnLayersChanged();
    const int steps = Steps();
    ASSERT_TRUE(tool.DoApply());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(1u, History().GetStep(steps).nParam);
    EXPECT_EQ(25, layer->m_x);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(20, Doc().GetLayer(1)->m_x);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(25, Doc().GetLayer(1)->m_x) << "the move comes back with the step of its own layer";
}

TEST_F(TransToolTest, OriginalRatioIsTheLayersAgain)
{
    ASSERT_TRUE(tool.Activate());
    tool.m_Panel.m_nRatio = CPropCrop::RATIO_4_3;
    tool.OnPanelChanged();
    EXPECT_DOUBLE_EQ(4.0 / 3.0, tool.m_Frame.m_dRatio);
    EXPECT_EQ(CCropTool::STATE_SHOWN, tool.m_nState) << "the frame stays";
    EXPECT_EQ(1, g_AppContext.m_bFramePending) << "and still holds the commands back";
    EXPECT_EQ((LONG)40, tool.m_Frame.m_pt[3].x);
    EXPECT_EQ(1, tool.m_Frame.m_bRotate);
    tool.m_Panel.m_nRatio = CPropCrop::RATIO_ORIGINAL;
    tool.OnPanelChanged();
    EXPECT_DOUBLE_EQ(20.0 / 16.0, tool.m_Frame.m_dRatio) << "the layer's, not the canvas's 60:45";
}

// Left without applying, after the frame was moved: the layer keeps its picture and place, so
// that a step of its pixels alone recorded afterwards (a flip) is undone and redone in place.
TEST_F(TransToolTest, LeftUnappliedTheLayerIsAsItWasForTheStepsAfter)
{
    Spread(layer);
    CLPImage before;
    ASSERT_TRUE(before.DuplicateFrom(&layer->m_Image));
    ASSERT_TRUE(tool.Activate());
    Drag(POINT{24, 19}, POINT{31, 22});
    const int steps = Steps();
    tool.Deactivate();
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(1, layer->m_bVisible);
    EXPECT_EQ(0, layer->m_x);
    EXPECT_EQ(0, layer->m_y);
    ASSERT_EQ(before.m_nWidth, layer->m_Image.m_nWidth);
    ASSERT_EQ(before.m_nHeight, layer->m_Image.m_nHeight);
    EXPECT_EQ(0, memcmp(before.m_pData, layer->m_Image.m_pData, (size_t)before.m_nWidth * before.m_nHeight * 4));

    // Image > Flip Horizontal, as a step of the layer's pixels only
    {
        CDocLockScope lock(&Doc());
        for (UINT y = 0; y < layer->m_Image.m_nHeight; ++y) {
            CPixel* row = layer->m_Image.GetBuffer(0, (int)y);
            std::reverse(row, row + layer->m_Image.m_nWidth);
        }
    }
    Doc().OnLayersChanged();
    History().AddStep(&Doc(), HIS_LAYER_PIXELS, 1, "flip");
    ASSERT_TRUE(History().Undo());
    ASSERT_TRUE(History().Redo());
    CLayer* flipped = Doc().GetLayer(1);
    EXPECT_EQ(0, flipped->m_x);
    EXPECT_EQ(0, flipped->m_y);
    int differ = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            differ += LayerAt(flipped, POINT{20 + x, 15 + y}).Value() != Block(19 - x, y).Value();
    EXPECT_EQ(0, differ) << "the flipped picture where the layer's picture was";
}

// The layer's pixels changed in place while the frame was pending, its rectangle kept: the
// transform goes on, and applies the pixels as they are now.
TEST_F(TransToolTest, PixelsChangedInPlaceMeanwhileAreTheOnesApplied)
{
    Spread(layer);
    ASSERT_TRUE(tool.Activate());
    const CPixel painted = Rgba(40, 200, 160);
    {
        CDocLockScope lock(&Doc());
        for (int y = 15; y < 31; ++y)
            for (int x = 20; x < 40; ++x)
                layer->m_Image.PutPixel(x, y, painted);
    }
    Doc().OnLayersChanged();
    Drag(POINT{24, 19}, POINT{29, 19});
    ASSERT_EQ(layer, tool.m_pLayer);
    EXPECT_TRUE(SameColour(Over(painted, Buffered(POINT{30, 20})), Shown(POINT{30, 20})));
    ASSERT_TRUE(tool.DoApply());
    EXPECT_EQ(25, layer->m_x);
    EXPECT_EQ(painted.Value(), LayerAt(layer, POINT{30, 20}).Value());
}

// A transform whose layer was changed by something else while the frame was pending (moved by
// another command, made the bottom layer): the transform is dropped at the tool's next event,
// and the layer, still the document's, is shown again with the picture it had, not cut.
TEST_F(TransToolTest, ATransformWhoseLayerWasChangedIsDroppedAndTheLayerShownAsItWas)
{
    const struct {
        const char* what;
        POINT at;
        std::function<void(TransToolTest*)> change;
    } cases[] = {
        {"moved", POINT{3, 2},
         [](TransToolTest* t) {
             {
                 CDocLockScope lock(&t->Doc());
                 t->layer->m_x += 3;
                 t->layer->m_y += 2;
             }
             t->History().AddStep(&t->Doc(), HIS_LAYER_ATTRIB, 1, "move");
             t->Doc().OnLayersChanged();
         }},
        {"made the bottom layer", POINT{0, 0},
         [](TransToolTest* t) {
             t->Doc().MoveLayer(1, 0);
             t->History().AddStep(&t->Doc(), HISTORY_SNAPSHOT, 0, "order");
             t->Doc().OnLayersChanged();
         }},
    };
    const struct {
        const char* what;
        std::function<void(TransToolTest*)> next;
    } events[] = {
        {"view changed", [](TransToolTest* t) { t->view.RebuildBuffer(); }},
        {"arrow key", [](TransToolTest* t) { t->tool.OnKeyDown(VK_RIGHT, 0); }},
        {"press", [](TransToolTest* t) { t->Drag(POINT{24, 19}, POINT{29, 21}); }},
        {"double-click", [](TransToolTest* t) { t->tool.OnLButtonDblClk(0, 0, 0); }},
        {"apply", [](TransToolTest* t) { t->tool.Apply(); }},
        {"leaving", [](TransToolTest* t) { t->tool.Deactivate(); }},
    };
    for (const auto& c : cases)
        for (const auto& e : events) {
            SCOPED_TRACE(std::string(c.what) + ", then " + e.what);
            MakeDocument(kW, kH, Back);
            view.RebuildBuffer();
            layer = AddLayer(20, 15, 20, 16);
            Spread(layer);
            CLPImage before;
            ASSERT_TRUE(before.DuplicateFrom(&layer->m_Image));
            ASSERT_TRUE(tool.Activate());
            c.change(this);
            const int steps = Steps();
            e.next(this);
            EXPECT_EQ(steps, Steps());
            EXPECT_EQ(nullptr, tool.m_pLayer);
            EXPECT_EQ(0, g_AppContext.m_bFramePending);
            ASSERT_GE(Doc().FindLayer(layer), 0);
            EXPECT_EQ(1, layer->m_bVisible);
            EXPECT_EQ(c.at.x, layer->m_x);
            EXPECT_EQ(c.at.y, layer->m_y);
            ASSERT_EQ(before.m_nWidth, layer->m_Image.m_nWidth);
            ASSERT_EQ(before.m_nHeight, layer->m_Image.m_nHeight);
            EXPECT_EQ(0,
                      memcmp(before.m_pData, layer->m_Image.m_pData, (size_t)before.m_nWidth * before.m_nHeight * 4));
            tool.Deactivate();
        }
}

// A transform whose layer was taken away before the next event of the tool: the transform is
// dropped without touching the layer, no step is recorded, and the flag that holds the layer
// commands back is cleared.
TEST_F(TransToolTest, ATransformWhoseLayerWasTakenAwayIsDropped)
{
    const struct {
        const char* what;
        std::function<void(TransToolTest*)> take;
    } cases[] = {
        {"undo",
         [](TransToolTest* t) {
             ASSERT_TRUE(t->History().Undo());
             t->Doc().OnLayersChanged();
         }},
        {"delete",
         [](TransToolTest* t) {
             {
                 CDocLockScope lock(&t->Doc());
                 t->Doc().DeleteLayer(2);
             }
             t->History().AddStep(&t->Doc(), HISTORY_SNAPSHOT, 0, "delete");
             t->Doc().OnLayersChanged();
         }},
        {"merge down",
         [](TransToolTest* t) {
             {
                 CDocLockScope lock(&t->Doc());
                 ASSERT_TRUE(t->Doc().MergeDown(2));
             }
             t->History().AddStep(&t->Doc(), HISTORY_SNAPSHOT, 0, "merge");
             t->Doc().OnLayersChanged();
         }},
    };
    const struct {
        const char* what;
        std::function<void(TransToolTest*)> next;
    } events[] = {
        {"view changed", [](TransToolTest* t) { t->view.RebuildBuffer(); }},
        {"arrow key", [](TransToolTest* t) { t->tool.OnKeyDown(VK_RIGHT, 0); }},
        {"double-click", [](TransToolTest* t) { t->tool.OnLButtonDblClk(0, 0, 0); }},
        {"apply", [](TransToolTest* t) { t->tool.Apply(); }},
        {"leaving", [](TransToolTest* t) { t->tool.Deactivate(); }},
    };
    for (const auto& c : cases)
        for (const auto& e : events) {
            SCOPED_TRACE(std::string(c.what) + ", then " + e.what);
            MakeDocument(kW, kH, Back);
            view.RebuildBuffer();
            AddLayer(5, 5, 20, 16);
            layer = AddLayer(20, 15, 20, 16);
            ASSERT_TRUE(tool.Activate());
            Drag(POINT{24, 19}, POINT{29, 21});
            c.take(this);
            // layers made meanwhile may take the freed one's place in memory
            for (int i = 0; i < 3; ++i) {
                {
                    CDocLockScope lock(&Doc());
                    Doc().InsertNewLayer(0, LAYER_KIND_IMAGE);
                }
                Doc().OnLayersChanged();
            }
            const int steps = Steps();
            const int count = Doc().GetLayerCount();
            e.next(this);
            EXPECT_EQ(steps, Steps()) << "no step for a layer that is gone";
            EXPECT_EQ(count, Doc().GetLayerCount());
            EXPECT_EQ(nullptr, tool.m_pLayer);
            EXPECT_EQ(0, g_AppContext.m_bFramePending);
            for (int i = 0; i < Doc().GetLayerCount(); ++i)
                EXPECT_EQ(1, Doc().GetLayer(i)->m_bVisible) << "layer " << i;
            // a drag afterwards draws no frame of its own
            Drag(POINT{5, 5}, POINT{15, 12});
            EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
            EXPECT_EQ(0, g_AppContext.m_bFramePending);
            tool.Deactivate();
        }
}

}  // namespace
