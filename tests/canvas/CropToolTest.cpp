// The crop tool against the stand-in canvas: drawing, dragging and nudging the frame, the
// panel's ratios (the custom one through a stand-in dialog), the dimmed outside, both crops'
// pixels and sizes with their one history step that undo and redo give back exactly, and the
// pending-frame flag. The panel's own window is made on the editor's template.
#include <gtest/gtest.h>

#include "RetouchTestDocs.h"
#include "ToolHarness.h"
#include "canvas/CropTool.h"
#include "res/resource.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace retouchtest;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

// Every pixel different from its neighbours, so that a shifted or stretched crop shows.
CPixel Pattern(int x, int y)
{
    return Rgba((x * 7 + y) & 255, (y * 5 + x * 3) & 255, (x * y) & 255);
}

// The warp samples between pixels where a position falls a hair short of a whole one.
bool Close(CPixel a, CPixel b)
{
    return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2;
}

struct DocPixels {
    int w = 0, h = 0, layers = 0;
    std::vector<DWORD> bg;
    std::vector<POINT> offsets;
    bool operator==(const DocPixels& o) const
    {
        if (w != o.w || h != o.h || layers != o.layers || bg != o.bg || offsets.size() != o.offsets.size())
            return false;
        for (size_t i = 0; i < offsets.size(); ++i)
            if (offsets[i].x != o.offsets[i].x || offsets[i].y != o.offsets[i].y)
                return false;
        return true;
    }
};

DocPixels Capture()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    DocPixels d;
    d.w = doc.m_nWidth;
    d.h = doc.m_nHeight;
    d.layers = doc.GetLayerCount();
    const CLPImage& img = doc.GetLayer(0)->m_Image;
    for (UINT y = 0; y < img.m_nHeight; ++y)
        for (UINT x = 0; x < img.m_nWidth; ++x)
            d.bg.push_back(img.GetPixel((int)x, (int)y));
    for (int i = 0; i < d.layers; ++i)
        d.offsets.push_back(POINT{doc.GetLayer(i)->m_x, doc.GetLayer(i)->m_y});
    return d;
}

const int kW = 120, kH = 90;

class CropToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view{200, 150};
    CCropTool tool;

    void SetUp() override
    {
        EnsureEditor();
        MakeDocument(kW, kH, Pattern);
        g_AppContext.m_bFramePending = 0;
        view.source = &g_AppContext.m_CompositeDoc;
        view.SetTool(&tool);
        view.SetOverlay(&tool);
        view.RebuildBuffer();
        ASSERT_TRUE(tool.Activate());
    }
    void TearDown() override
    {
        tool.Deactivate();
        CPropCrop::SetRatioAsker(nullptr);
        EndDocuments();
    }

    CLayerDoc& Doc() { return g_AppContext.m_CompositeDoc; }
    int Steps() { return g_AppContext.m_pLayerHistory->GetStepCount(); }
    POINT C(int x, int y) { return view.ImageToClient(x, y); }
    void Down(int x, int y) { tool.OnLButtonDown(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Move(int x, int y) { tool.OnMouseMove(MK_LBUTTON, C(x, y).x, C(x, y).y); }
    void Up(int x, int y) { tool.OnLButtonUp(0, C(x, y).x, C(x, y).y); }
    // A new frame from (x0, y0) to (x1, y1), whatever was shown before.
    void Draw(int x0, int y0, int x1, int y1)
    {
        tool.m_nState = CCropTool::STATE_NONE;
        Down(x0, y0);
        Move(x1, y1);
        Up(x1, y1);
    }
    // The shown frame as left, top, right, bottom of corners 1 and 3.
    RECT Frame() { return RECT{tool.m_Frame.m_pt[1].x, tool.m_Frame.m_pt[1].y, tool.m_Frame.m_pt[3].x, tool.m_Frame.m_pt[3].y}; }
    void Choose(int ratio, int freeShape = 0)
    {
        tool.m_Panel.m_nRatio = ratio;
        tool.m_Panel.m_bFreeShape = freeShape;
        tool.OnPanelChanged();
    }
};

#define EXPECT_RECT(l, t, r, b, rc)  \
    do {                             \
        const RECT rc_ = (rc);       \
        EXPECT_EQ(l, rc_.left);      \
        EXPECT_EQ(t, rc_.top);       \
        EXPECT_EQ(r, rc_.right);     \
        EXPECT_EQ(b, rc_.bottom);    \
    } while (0)

// ---- the state machine ----

TEST_F(CropToolTest, DrawingAFrameShowsItAndAClickLeavesNone)
{
    Down(10, 20);
    EXPECT_EQ(CCropTool::STATE_DRAWING, tool.m_nState);
    EXPECT_EQ(view.GetHwnd(), platform.capture);
    Move(70, 60);
    EXPECT_EQ("60 x 40,左:10 右:70 上:20 下:60", platform.statusText);
    Up(70, 60);
    EXPECT_EQ(CCropTool::STATE_SHOWN, tool.m_nState);
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_RECT(10, 20, 70, 60, Frame());
    EXPECT_EQ(1, g_AppContext.m_bFramePending);
    EXPECT_EQ("", platform.statusText);
    EXPECT_EQ(&tool.m_Display, view.displayImage);

    // A press away from the frame starts a new one; a click there leaves no frame, and no
    // frame is pending.
    Down(100, 5);
    EXPECT_EQ(CCropTool::STATE_DRAWING, tool.m_nState);
    EXPECT_EQ(nullptr, view.displayImage);
    Up(100, 5);
    EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_EQ(nullptr, platform.capture);
}

TEST_F(CropToolTest, HandlesDragTheFrameAndTheReleaseRecentresIt)
{
    Draw(10, 20, 70, 60);
    struct Case {
        POINT from, to;
        RECT expected;
    } cases[] = {
        {{70, 60}, {90, 80}, {10, 20, 90, 80}},   // corner 3
        {{50, 20}, {50, 5}, {10, 5, 90, 80}},     // the top edge's middle
        {{40, 40}, {45, 30}, {15, 0, 95, 75}},    // inside: the move stops at the picture's top
        {{95, 40}, {200, 40}, {15, 0, 120, 75}},  // the right edge, clamped to the picture
    };
    for (const Case& c : cases) {
        Down(c.from.x, c.from.y);
        ASSERT_EQ(CCropTool::STATE_DRAGGING, tool.m_nState) << c.from.x << "," << c.from.y;
        Move(c.to.x, c.to.y);
        Up(c.to.x, c.to.y);
        EXPECT_EQ(CCropTool::STATE_SHOWN, tool.m_nState);
        EXPECT_RECT(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom, Frame());
        EXPECT_EQ((c.expected.left + c.expected.right) / 2, tool.m_Frame.m_pt[0].x);
    }
    EXPECT_EQ(nullptr, platform.capture);
}

TEST_F(CropToolTest, ArrowKeysNudgeByOneScreenPixel)
{
    struct Case {
        double zoom;
        int step;
    } cases[] = {{0.5, 2}, {1.0, 1}, {2.0, 1}, {0.25, 4}};
    for (const Case& c : cases) {
        view.zoom = 1.0;
        Draw(10, 20, 70, 60);
        view.zoom = c.zoom;
        EXPECT_EQ(1, tool.OnKeyDown(VK_RIGHT, 0));
        EXPECT_EQ(1, tool.OnKeyDown(VK_DOWN, 0));
        EXPECT_RECT(10 + c.step, 20 + c.step, 70 + c.step, 60 + c.step, Frame());
        EXPECT_EQ(1, tool.OnKeyDown(VK_LEFT, 0));
        EXPECT_EQ(1, tool.OnKeyDown(VK_UP, 0));
        EXPECT_RECT(10, 20, 70, 60, Frame());
        EXPECT_EQ(0, tool.OnKeyDown('A', 0));
    }
    // At the picture's edge the frame stops.
    view.zoom = 1.0;
    Draw(0, 0, 30, 30);
    tool.OnKeyDown(VK_LEFT, 0);
    EXPECT_RECT(0, 0, 30, 30, Frame());
    EXPECT_EQ("30 x 30,左:0 右:30 上:0 下:30", platform.statusText);
}

// A key pressed while the mouse drags the frame leaves it where the drag puts it: the next
// move neither jumps nor turns the frame by the whole drag again.
TEST_F(CropToolTest, ArrowKeysWaitWhileTheMouseDragsTheFrame)
{
    Choose(CPropCrop::RATIO_FREE, 1);
    const struct {
        const char* what;
        POINT from, via, to;
    } cases[] = {
        {"turn", {100, 40}, {100, 55}, {95, 70}},  // outside the frame: rotates about the pivot
        {"move", {40, 40}, {45, 42}, {50, 45}},
        {"corner", {70, 60}, {75, 62}, {80, 66}},
    };
    for (const auto& c : cases) {
        POINT dragged[5], keyed[5];
        for (bool key : {false, true}) {
            Draw(10, 20, 70, 60);
            Down(c.from.x, c.from.y);
            ASSERT_EQ(CCropTool::STATE_DRAGGING, tool.m_nState) << c.what;
            Move(c.via.x, c.via.y);
            if (key) {
                EXPECT_EQ(1, tool.OnKeyDown(VK_RIGHT, 0)) << c.what;
                EXPECT_EQ(1, tool.OnKeyDown(VK_DOWN, 0)) << c.what;
            }
            Move(c.to.x, c.to.y);
            Up(c.to.x, c.to.y);
            std::copy(tool.m_Frame.m_pt, tool.m_Frame.m_pt + 5, key ? keyed : dragged);
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(dragged[i].x, keyed[i].x) << c.what << " point " << i;
            EXPECT_EQ(dragged[i].y, keyed[i].y) << c.what << " point " << i;
        }
    }
    // While a frame is being drawn the key leaves the band alone too.
    tool.m_nState = CCropTool::STATE_NONE;
    Down(10, 20);
    ASSERT_EQ(CCropTool::STATE_DRAWING, tool.m_nState);
    Move(40, 30);
    EXPECT_EQ(1, tool.OnKeyDown(VK_LEFT, 0));
    Up(40, 30);
    EXPECT_RECT(10, 20, 40, 30, Frame());
}

TEST_F(CropToolTest, DrawingPastTheCanvasScrollsItAtAPaceWithoutWaiting)
{
    // The picture shown from (30, 30) at zoom 2: the canvas shows less than all of it.
    view.zoom = 2.0;
    view.origin = POINT{30, 30};
    Down(40, 40);
    const RECT rc = view.imageRect;
    tool.OnMouseMove(MK_LBUTTON, rc.left - 5, rc.top + 10);  // left of the picture
    EXPECT_EQ(25, view.origin.x);                              // by 10 / zoom
    EXPECT_EQ(30, view.origin.y);
    tool.OnMouseMove(MK_LBUTTON, rc.left - 6, rc.top - 3);     // at once again: not yet
    EXPECT_EQ(25, view.origin.x);
    platform.now += 100;
    tool.OnMouseMove(MK_LBUTTON, rc.left - 6, rc.top - 3);     // left and above
    EXPECT_EQ(20, view.origin.x);
    EXPECT_EQ(25, view.origin.y);
    EXPECT_TRUE(platform.sleeps.empty()) << "the window never waits";
    Up(40, 40);
}

TEST_F(CropToolTest, CursorsByStateAndHandle)
{
    const RECT rc = view.viewArea;
    EXPECT_TRUE(tool.OnSetCursor(rc, C(5, 5).x, C(5, 5).y));
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_CROP_CURSOR), platform.cursor);
    Draw(10, 20, 70, 60);
    const struct {
        POINT p;
        HCURSOR cursor;
    } cases[] = {
        {{10, 20}, FakeToolPlatform::StandardCursor(IDC_SIZENWSE)},
        {{70, 20}, FakeToolPlatform::StandardCursor(IDC_SIZENESW)},
        {{40, 60}, FakeToolPlatform::StandardCursor(IDC_SIZENS)},
        {{30, 30}, FakeToolPlatform::ResourceCursor(IDC_CROP_MOVE_CURSOR)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(tool.OnSetCursor(rc, C(c.p.x, c.p.y).x, C(c.p.x, c.p.y).y));
        EXPECT_EQ(c.cursor, platform.cursor) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(tool.OnSetCursor(rc, C(100, 80).x, C(100, 80).y));
    Choose(CPropCrop::RATIO_FREE, 1);  // free shape turns rotation on: outside rotates
    EXPECT_TRUE(tool.OnSetCursor(rc, C(100, 80).x, C(100, 80).y));
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_CROP_ROTATE_CURSOR), platform.cursor);
}

// ---- the panel's ratios ----

TEST_F(CropToolTest, RatiosHoldTheFrameAndDropTheOneShown)
{
    double asked[2] = {0, 0};
    static double* s_asked;
    s_asked = asked;
    CPropCrop::SetRatioAsker([](CWnd*, double* w, double* h) -> BOOL {
        s_asked[0] = *w;
        s_asked[1] = *h;
        *w = 5.0;
        *h = 2.0;
        return TRUE;
    });
    struct Case {
        int ratio;
        double expected;
    } cases[] = {{CPropCrop::RATIO_ORIGINAL, (double)kW / kH},
                 {CPropCrop::RATIO_4_3, 4.0 / 3.0},
                 {CPropCrop::RATIO_3_4, 0.75},
                 {CPropCrop::RATIO_3_2, 1.5},
                 {CPropCrop::RATIO_2_3, 2.0 / 3.0},
                 {CPropCrop::RATIO_CUSTOM, 2.5}};
    for (const Case& c : cases) {
        Draw(10, 10, 50, 50);
        tool.m_Panel.m_nRatio = c.ratio;
        tool.m_Panel.OnSelchangeRatio();
        EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState) << c.ratio;
        EXPECT_EQ(0, g_AppContext.m_bFramePending) << "no frame holds the commands back";
        EXPECT_TRUE(tool.m_Frame.m_bKeepRatio);
        EXPECT_DOUBLE_EQ(c.expected, tool.m_Frame.m_dRatio) << c.ratio;
    }
    // the dialog opened on the previous custom ratio, 2 : 1
    EXPECT_DOUBLE_EQ(2.0, asked[0]);
    EXPECT_DOUBLE_EQ(1.0, asked[1]);
    EXPECT_DOUBLE_EQ(2.5, tool.m_Panel.m_dCustomRatio);

    // 4:3, a frame dragged 40 down: 53 wide on the pointer's side, to the right and to the left
    Choose(CPropCrop::RATIO_4_3);
    Draw(20, 10, 90, 50);
    EXPECT_RECT(20, 10, 73, 50, Frame());
    Draw(80, 10, 30, 50);
    EXPECT_RECT(27, 10, 80, 50, Frame());
    // A frame drawn past the picture's left edge is fitted inside, keeping its ratio.
    Draw(30, 10, 0, 70);  // 80 wide from x = -50
    EXPECT_EQ(0, Frame().left);
    EXPECT_NEAR(4.0 / 3.0, (double)(Frame().right - Frame().left) / (Frame().bottom - Frame().top), 0.1);

    // Free shape keeps the frame; turning it off again drops it.
    Choose(CPropCrop::RATIO_FREE, 1);
    EXPECT_EQ(CCropTool::STATE_SHOWN, tool.m_nState);
    EXPECT_EQ(1, g_AppContext.m_bFramePending);
    EXPECT_TRUE(tool.m_Frame.m_bFreeShape);
    EXPECT_TRUE(tool.m_Frame.m_bRotate);
    EXPECT_FALSE(tool.m_Frame.m_bKeepRatio);
    Choose(CPropCrop::RATIO_FREE, 0);
    EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_FALSE(tool.m_Frame.m_bKeepRatio);
}

TEST_F(CropToolTest, CancelledCustomRatioKeepsThePreviousOne)
{
    CPropCrop::SetRatioAsker([](CWnd*, double* w, double*) -> BOOL {
        *w = 9.0;
        return FALSE;
    });
    tool.m_Panel.m_nRatio = CPropCrop::RATIO_CUSTOM;
    tool.m_Panel.OnSelchangeRatio();
    EXPECT_DOUBLE_EQ(2.0, tool.m_Frame.m_dRatio);
}

TEST_F(CropToolTest, ThePanelOnItsTemplateListsTheRatiosAndEnablesItsControlsByEachOther)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "panel parent", WS_POPUP, CRect(0, 0, 400, 100), nullptr, 0));
    ASSERT_TRUE(tool.m_Panel.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 60), &parent, 1));
    HWND combo = ::GetDlgItem(tool.m_Panel.m_hWnd, IDC_CROP_RATIO);
    HWND check = ::GetDlgItem(tool.m_Panel.m_hWnd, IDC_CROP_FREE_SHAPE);
    ASSERT_NE(nullptr, combo);
    ASSERT_NE(nullptr, check);
    ASSERT_NE(nullptr, ::GetDlgItem(tool.m_Panel.m_hWnd, IDC_CROP_APPLY));
    EXPECT_EQ(7, (int)::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    char text[32] = "";
    ::SendMessageA(combo, CB_GETLBTEXT, 2, (LPARAM)text);
    EXPECT_STREQ("4:3", text);
    ::SendMessageA(combo, CB_GETLBTEXT, 6, (LPARAM)text);
    EXPECT_STREQ("自定义", text);
    EXPECT_EQ(0, (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0));

    // a ratio greys the free shape out; the free shape greys the ratios out
    ::SendMessageA(combo, CB_SETCURSEL, 2, 0);
    tool.m_Panel.OnSelchangeRatio();
    EXPECT_EQ(CPropCrop::RATIO_4_3, tool.m_Panel.m_nRatio);
    EXPECT_FALSE(::IsWindowEnabled(check));
    ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
    tool.m_Panel.OnSelchangeRatio();
    EXPECT_TRUE(::IsWindowEnabled(check));
    ::SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    tool.m_Panel.OnFreeShape();
    EXPECT_TRUE(tool.m_Frame.m_bFreeShape);
    EXPECT_FALSE(::IsWindowEnabled(combo));

    tool.m_Panel.SetRatioIndex(CPropCrop::RATIO_ORIGINAL);
    EXPECT_EQ(1, (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    tool.m_Panel.DestroyWindow();
    parent.DestroyWindow();
}

// ---- the dimmed outside ----

TEST_F(CropToolTest, TheOutsideOfTheFrameIsDimmed)
{
    for (UINT i = 0; i < view.buffer.m_nWidth * view.buffer.m_nHeight; ++i)
        view.buffer.m_pData[i] = Rgba(201, 101, 51);
    Draw(10, 20, 70, 60);
    ASSERT_EQ(&tool.m_Display, view.displayImage);
    const RECT rc = view.imageRect;
    auto at = [&](int x, int y) { return tool.m_Display.GetPixel2(C(x, y).x - rc.left, C(x, y).y - rc.top); };
    // inside: right of the left edge up to the right edge, from the top edge to above the bottom
    for (POINT p : {POINT{40, 40}, POINT{11, 20}, POINT{70, 59}})
        EXPECT_EQ(Rgba(201, 101, 51).Value(), at(p.x, p.y).Value()) << p.x << "," << p.y;
    for (POINT p : {POINT{5, 40}, POINT{10, 40}, POINT{71, 40}, POINT{40, 60}, POINT{40, 19}})
        EXPECT_EQ(Rgba(100, 50, 25).Value(), at(p.x, p.y).Value()) << p.x << "," << p.y;
}

// ---- cropping ----

TEST_F(CropToolTest, RectangularCropIsOneStepThatUndoAndRedoGiveBack)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        CLayer* upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        ASSERT_EQ(0, upper->m_Image.Create(4, 4));
        for (int i = 0; i < 16; ++i)
            upper->m_Image.m_pData[i] = Rgba(9, 9, 9);
        upper->m_x = 50;
        upper->m_y = 40;
        ASSERT_EQ(0, doc.m_SelMask.Create(kW, kH));
    }
    ASSERT_EQ(2, g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "layer"));
    const DocPixels before = Capture();
    ASSERT_EQ(40, doc.GetLayer(1)->m_y);
    Draw(10, 20, 70, 60);
    EXPECT_RECT(10, 20, 70, 60, Frame());
    EXPECT_EQ(1, tool.OnLButtonDblClk(MK_LBUTTON, C(30, 30).x, C(30, 30).y));

    EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_EQ(nullptr, view.displayImage);
    EXPECT_EQ(60, doc.m_nWidth);
    EXPECT_EQ(40, doc.m_nHeight);
    EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
    EXPECT_EQ(40, doc.GetLayer(1)->m_x);
    EXPECT_EQ(20, doc.GetLayer(1)->m_y);
    const CLPImage& bg = doc.GetLayer(0)->m_Image;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(Pattern(x + 10, y + 20).Value(), bg.GetPixel(x, y)) << x << "," << y;
    ASSERT_EQ(3, Steps());
    const HISTORY_ENTRY& step = g_AppContext.m_pLayerHistory->GetStep(2);
    EXPECT_STREQ("裁剪工具", step.szName);
    EXPECT_EQ((uint32_t)HIS_FULL_SNAPSHOT, step.nType);
    const DocPixels cropped = Capture();

    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_TRUE(before == Capture());
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Redo());
    EXPECT_TRUE(cropped == Capture());
}

TEST_F(CropToolTest, OutsideThePictureTheCropTakesTheCurrentColour)
{
    // A frame left pending while the canvas shrank reaches past the picture.
    g_AppContext.m_ForeColor = (int)0x80123456;
    tool.m_Frame.m_szImage = SIZE{1000, 1000};
    tool.m_Frame.Reset(100, 80, 130, 100);
    tool.m_nState = CCropTool::STATE_SHOWN;
    tool.Apply();
    ASSERT_EQ(30, Doc().m_nWidth);
    const CLPImage& bg = Doc().GetLayer(0)->m_Image;
    EXPECT_EQ(Pattern(119, 89).Value(), bg.GetPixel(19, 9));
    EXPECT_EQ(0x80123456u, bg.GetPixel(20, 9));
    EXPECT_EQ(0x80123456u, bg.GetPixel(0, 10));
}

TEST_F(CropToolTest, ACropThatCannotBeMadeLeavesThePictureAsItWas)
{
    // A frame far too big for memory: the new background cannot be made, the message says so
    // and the picture keeps its pixels, size and layers (the perspective crop does not leave
    // them merged).
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        CLayer* upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        ASSERT_EQ(0, upper->m_Image.Create(4, 4));
        for (int i = 0; i < 16; ++i)
            upper->m_Image.m_pData[i] = Rgba(9, 9, 9);
        upper->m_x = 50;
        upper->m_y = 40;
    }
    const DocPixels before = Capture();
    for (int freeShape : {0, 1}) {
        SCOPED_TRACE(freeShape ? "perspective" : "rectangle");
        platform.boxes.clear();
        platform.answers.push_back(IDOK);
        Choose(CPropCrop::RATIO_FREE, freeShape);
        tool.m_Frame.m_szImage = SIZE{200000, 200000};
        tool.m_Frame.Reset(0, 0, 150000, 150000);
        tool.m_nState = CCropTool::STATE_SHOWN;
        tool.Apply();
        EXPECT_EQ(1u, platform.boxes.size());
        EXPECT_TRUE(before == Capture());
        EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
        EXPECT_EQ(0, g_AppContext.m_bFramePending);
    }
}

TEST_F(CropToolTest, ApplyWithoutAFrameRecordsNothing)
{
    const DocPixels before = Capture();
    tool.Apply();
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(before == Capture());
}

TEST_F(CropToolTest, PerspectiveCropStraightensTheFrame)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        CLayer* upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        ASSERT_EQ(0, upper->m_Image.Create(2, 2));
        for (int i = 0; i < 4; ++i)
            upper->m_Image.m_pData[i] = Rgba(0, 0, 0, 0);
    }
    ASSERT_EQ(2, g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "layer"));
    // An axis-aligned frame in free shape: the warp lands on whole pixels, so the result is
    // exactly the frame's pixels, in one layer.
    Choose(CPropCrop::RATIO_FREE, 1);
    Draw(10, 20, 70, 60);
    tool.Apply();
    ASSERT_EQ(1, doc.GetLayerCount());
    ASSERT_EQ(60, doc.m_nWidth);
    ASSERT_EQ(40, doc.m_nHeight);
    const CLPImage& bg = doc.GetLayer(0)->m_Image;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_TRUE(Close(Pattern(x + 10, y + 20), bg.GetPixel2(x, y))) << x << "," << y;
    EXPECT_EQ(3, Steps());
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Undo());
    EXPECT_EQ(2, doc.GetLayerCount());
    EXPECT_EQ(kW, doc.m_nWidth);
}

TEST_F(CropToolTest, PerspectiveCropOfATrapeziumHasItsLongestEdges)
{
    MakeDocument(400, 200, Pattern);
    view.RebuildBuffer();
    Choose(CPropCrop::RATIO_FREE, 1);
    // top edge 300, bottom edge 200, sides sqrt(50^2 + 141^2) = 149.6 ... 150 with the rounding
    tool.m_Frame.m_szImage = SIZE{400, 200};
    tool.m_Frame.Reset(50, 20, 350, 162);
    tool.m_Frame.m_pt[3] = POINT{300, 162};
    tool.m_Frame.m_pt[4] = POINT{100, 162};
    tool.m_Frame.BuildMaps();
    tool.m_nState = CCropTool::STATE_SHOWN;
    tool.Apply();
    EXPECT_EQ(300, Doc().m_nWidth);
    EXPECT_EQ(tool.m_Frame.EdgeLength(1), Doc().m_nHeight);
    EXPECT_EQ(150, Doc().m_nHeight);
    EXPECT_EQ(1, Doc().GetLayerCount());
    // the top edge is taken as it is
    EXPECT_TRUE(Close(Pattern(50, 20), Doc().GetLayer(0)->m_Image.GetPixel2(0, 0)));
    EXPECT_TRUE(Close(Pattern(150, 20), Doc().GetLayer(0)->m_Image.GetPixel2(100, 0)));
}

TEST_F(CropToolTest, LeavingTheToolDropsTheFrameAndTheMouse)
{
    Draw(10, 20, 70, 60);
    Down(70, 60);
    ASSERT_EQ(CCropTool::STATE_DRAGGING, tool.m_nState);
    EXPECT_TRUE(tool.Deactivate());
    EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_EQ(nullptr, view.displayImage);
    EXPECT_EQ(0, g_AppContext.m_bFramePending);
    EXPECT_EQ(1, Steps());
}

TEST_F(CropToolTest, LosingTheCaptureEndsTheDrag)
{
    Draw(10, 20, 70, 60);
    Down(70, 60);
    Move(80, 70);
    EXPECT_EQ(1, tool.OnCaptureChanged(nullptr));
    EXPECT_EQ(CCropTool::STATE_SHOWN, tool.m_nState);
    EXPECT_RECT(10, 20, 80, 70, Frame());
    Down(100, 5);
    EXPECT_EQ(1, tool.OnCaptureChanged(nullptr));
    EXPECT_EQ(CCropTool::STATE_NONE, tool.m_nState);
}

TEST_F(CropToolTest, TheFrameIsDrawnWithItsHandles)
{
    Draw(10, 20, 70, 60);
    view.Redraw();
    // four edges and four corner and four edge handles, four lines each
    EXPECT_EQ(4u + 8u * 4u, tool.Segments().size());
    Choose(CPropCrop::RATIO_FREE, 1);
    view.Redraw();
    // free shape: no edge handles, the pivot's instead
    EXPECT_EQ(4u + 5u * 4u, tool.Segments().size());
}

}  // namespace
