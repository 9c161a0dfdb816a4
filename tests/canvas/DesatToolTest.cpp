// The desaturate brush against the stand-in canvas: a stroke greys exactly the pixels its tip
// reaches (a one-pixel tip, or a small tip with weaker edges), from the layer as it was when
// the stroke began, on the current layer wherever it lies, inside the selection only; one step
// a stroke, of the layer it greyed.
#include <gtest/gtest.h>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/DesatTool.h"

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const int kW = 20, kH = 12;
const CPixel kRed = Rgba(255, 0, 0, 255);

class DesatToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view{200, 150};
    CDesatTool tool;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(kW, kH, [](int, int) { return kRed; });
        view.source = &g_AppContext.m_CompositeDoc;
        view.SetTool(&tool);
        ASSERT_TRUE(tool.Activate());
        UseTip({255});
    }
    void TearDown() override
    {
        tool.Deactivate();
        EndDocuments();
    }

    // A square tip of the given values, row by row, at full opacity.
    void UseTip(std::initializer_list<BYTE> values)
    {
        int n = 1;
        while (n * n < (int)values.size())
            ++n;
        ASSERT_EQ(0, tool.m_Stamp.Create(n, n));
        int i = 0;
        for (BYTE v : values)
            tool.m_Stamp.m_pData[i++] = v;
        tool.m_nBrushAlpha = 255;
    }
    CLayerDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    CPixel At(int x, int y, int layer = 0) { return Doc().GetLayer(layer)->m_Image.GetPixel2(x, y); }
    int Steps() { return g_AppContext.m_pLayerHistory->GetStepCount(); }
    POINT C(int x, int y) { return view.ImageToClient(x, y); }
    void Down(int x, int y) { tool.OnLButtonDown(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Move(int x, int y) { tool.OnMouseMove(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Up(int x, int y) { tool.OnLButtonUp(0, C(x, y).x, C(x, y).y); }
    int CountNot(CPixel p, int layer = 0)
    {
        int n = 0;
        const CLPImage& img = Doc().GetLayer(layer)->m_Image;
        for (UINT y = 0; y < img.m_nHeight; ++y)
            for (UINT x = 0; x < img.m_nWidth; ++x)
                n += img.GetPixel2((int)x, (int)y).Value() != p.Value();
        return n;
    }
};

TEST_F(DesatToolTest, AStrokeGreysTheRowItCrossesAsOneStep)
{
    Down(3, 4);
    Move(8, 4);
    Up(8, 4);
    for (int x = 3; x <= 8; ++x)
        EXPECT_EQ(Rgba(76, 76, 76).Value(), At(x, 4).Value()) << x;
    EXPECT_EQ(6, CountNot(kRed)) << "nothing but the row's six pixels";
    ASSERT_EQ(2, Steps());
    const HISTORY_ENTRY& step = g_AppContext.m_pLayerHistory->GetStep(1);
    EXPECT_STREQ("去色工具", step.szName);
    EXPECT_EQ((uint32_t)HIS_LAYER_BOTH, step.nType);
    EXPECT_EQ(0u, step.nParam);
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_EQ(0, CountNot(kRed));
}

TEST_F(DesatToolTest, PassingOverAPlaceAgainNeverGreysItMoreThanItsStrongestStamp)
{
    // a 3 x 3 tip: full in the middle, a third at the edges
    UseTip({85, 85, 85, 85, 255, 85, 85, 85, 85});
    Down(5, 5);
    // back and forth over the same row, and a stroke's worth of moves on the spot
    for (int i = 0; i < 3; ++i) {
        Move(7, 5);
        Move(5, 5);
    }
    Up(5, 5);
    // (5, 4) is the tip's edge at every stamp: grey by 85 once, however often it was crossed;
    // red (85 x 76 + 170 x 255) / 255 = 195, green and blue 85 x 76 / 255 = 25
    EXPECT_EQ(Rgba(195, 25, 25).Value(), At(5, 4).Value());
    EXPECT_EQ(Rgba(76, 76, 76).Value(), At(6, 5).Value());
    EXPECT_EQ(2, Steps());

    // the next stroke starts from the greyed layer
    Down(5, 4);
    Up(5, 4);
    EXPECT_EQ(Rgba(76, 76, 76).Value(), At(5, 4).Value());
}

TEST_F(DesatToolTest, TheCurrentLayerIsGreyedWhereItLiesAndOnlyInsideTheSelection)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        CLayer* upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        ASSERT_EQ(0, upper->m_Image.Create(6, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                upper->m_Image.PutPixel(x, y, Rgba(0, 255, 0, 100));
        upper->m_x = -2;  // partly off the canvas
        upper->m_y = 7;
        doc.SetCurLayerIndex(1);
        // selected: canvas columns 0-1 fully, column 2 not, column 3 half
        ASSERT_EQ(0, doc.m_SelMask.Create(kW, kH));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                *doc.m_SelMask.GetPixelPtr(x, y) = x <= 1 ? 255 : x == 2 ? 0 : x == 3 ? 128 : 0;
    }
    Down(0, 8);
    Move(5, 8);
    Up(5, 8);
    // canvas x = layer x - 2; green's grey is 153 at full strength, alpha kept
    const CPixel green = Rgba(0, 255, 0, 100);
    EXPECT_EQ(green.Value(), At(0, 1, 1).Value()) << "off the canvas";
    EXPECT_EQ(green.Value(), At(1, 1, 1).Value()) << "off the canvas";
    EXPECT_EQ(Rgba(153, 153, 153, 100).Value(), At(2, 1, 1).Value());
    EXPECT_EQ(Rgba(153, 153, 153, 100).Value(), At(3, 1, 1).Value());
    EXPECT_EQ(green.Value(), At(4, 1, 1).Value()) << "outside the selection";
    // half selected: (128 x 153 + 127 x 0) / 255 = 76, (128 x 153 + 127 x 255) / 255 = 203
    EXPECT_EQ(Rgba(76, 203, 76, 100).Value(), At(5, 1, 1).Value());
    EXPECT_EQ(0, CountNot(kRed)) << "the background is not the current layer";
    EXPECT_EQ(1u, g_AppContext.m_pLayerHistory->GetStep(Steps() - 1).nParam);
    {
        CDocLockScope lock(&doc);
        doc.m_SelMask.Free();
    }
}

// A key that selects another layer during the drag (the frame's shortcuts run meanwhile) does
// not move the stroke: the layer it began on is greyed and recorded.
TEST_F(DesatToolTest, TheStepIsOfTheLayerTheStrokeBeganOn)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        ASSERT_NE(nullptr, doc.InsertNewLayer(0, LAYER_KIND_IMAGE));
    }
    ASSERT_EQ(0, doc.GetCurLayerIndex());
    Down(2, 2);
    doc.SetCurLayerIndex(1);
    Move(4, 2);
    Up(4, 2);
    EXPECT_EQ(Rgba(76, 76, 76).Value(), At(4, 2, 0).Value());
    EXPECT_EQ(0u, g_AppContext.m_pLayerHistory->GetStep(Steps() - 1).nParam);
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_EQ(0, CountNot(kRed)) << "the undo takes the greying back";
}

TEST_F(DesatToolTest, EscOrALostCaptureEndTheStrokeWithItsStep)
{
    const struct {
        const char* what;
        std::function<void(CDesatTool&)> cut;
    } cases[] = {
        {"Esc", [](CDesatTool& t) { t.Deactivate(); }},
        {"capture lost", [](CDesatTool& t) { t.OnCaptureChanged(nullptr); }},
    };
    int steps = Steps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tool.Activate());
        Down(1, 1);
        Move(3, 1);
        c.cut(tool);
        EXPECT_FALSE(tool.m_bPainting);
        EXPECT_EQ(nullptr, tool.m_SavedImage.m_pData) << "the saved copy goes with the stroke";
        EXPECT_EQ(++steps, Steps());
        Up(3, 1);
        EXPECT_EQ(steps, Steps());
    }
    EXPECT_EQ(Rgba(76, 76, 76).Value(), At(3, 1).Value());
}

}  // namespace
