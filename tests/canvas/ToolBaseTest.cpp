// The tool base: XOR lines on a memory bitmap that drawing again takes away, the overlay
// forgetting its lines after a full repaint, a tool's defaults, and the headless harness that
// later tools are tested with (a rubber-band tool driven through the stand-in canvas).
#include <gtest/gtest.h>

#include "TestApp.h"
#include "ToolHarness.h"
#include "canvas/ToolBase.h"
#include "canvas/ToolPlatform.h"
#include "foundation/ProgressStatusBar.h"
#include "res/resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using testutil::FakeToolPlatform;
using testutil::FakeToolView;
using testutil::Pixels;

namespace {

// The pixels a rectangle's outline covers, XORed once each with white: what one DrawXorRect
// must leave over `before`.
Pixels WithOutline(Pixels p, int left, int top, int right, int bottom)
{
    // Sorting the corners lets the caller pass a band dragged up or left as it stands: (60, 45) to
    // (20, 5) becomes x 20 to 60 and y 5 to 45.
    const int x0 = std::min(left, right), x1 = std::max(left, right);
    const int y0 = std::min(top, bottom), y1 = std::max(top, bottom);
    // Walking the whole box and testing the four edges joined by "or" visits a corner once, so it
    // is flipped once. Drawing four sides one after another with shared ends would flip a corner
    // twice and give it back its old colour. Both ends count as part of the outline, and pixels
    // off the bitmap are skipped.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((x == x0 || x == x1 || y == y0 || y == y1) && x >= 0 && y >= 0 && x < p.width && y < p.height)
                p.px[(size_t)y * p.width + x] ^= 0xFFFFFF;
    return p;
}

// A device context of our own on the harness's memory bitmap.
struct MemoryDC {
    CDC dc;
    explicit MemoryDC(FakeToolPlatform& platform) { dc.Attach(platform.canvas.Hdc()); }
    // The handle is borrowed from the platform's canvas. Without Detach the CDC destructor would
    // delete it, so a MemoryDC is also declared after its platform and goes first.
    ~MemoryDC() { dc.Detach(); }
};

// The predicted picture comes from WithOutline, which works pixel by pixel without GDI, so a pen
// that leaves out or doubles an end pixel shows up as a difference. Each case starts with a new
// tool, hence an empty segment list, on a bitmap that the erase of the case before has restored.
TEST(XorOverlay, OneRectangleXorsEveryOutlinePixelOnceAndEraseRestoresThem)
{
    struct Case {
        int left, top, right, bottom;
    } cases[] = {
        {10, 10, 50, 40},
        {60, 45, 20, 5},  // dragged up and to the left
        {0, 0, 199, 149},  // along the bitmap's edges
    };
    FakeToolPlatform platform;
    platform.PaintPattern();
    const Pixels original = platform.Snapshot();
    MemoryDC mem(platform);
    for (const Case& c : cases) {
        CToolBase tool(nullptr, "help", 0);
        tool.DrawXorRect(&mem.dc, c.left, c.top, c.right, c.bottom);
        Pixels drawn = platform.Snapshot();
        EXPECT_TRUE(drawn == WithOutline(original, c.left, c.top, c.right, c.bottom))
            << "each outline pixel, corners too, changed exactly once: " << c.left << "," << c.top;
        EXPECT_EQ(drawn.At(c.left, c.top), original.At(c.left, c.top) ^ 0xFFFFFF);
        EXPECT_EQ(drawn.At(c.right, c.bottom), original.At(c.right, c.bottom) ^ 0xFFFFFF);
        ASSERT_EQ(4u, tool.Segments().size());
        EXPECT_EQ(c.right, tool.Segments()[0].x1);
        EXPECT_EQ(c.top, tool.Segments()[3].y1);
        // XOR with the same value twice gives the old pixel back, so erasing means drawing the
        // kept segments again and emptying the list. With the list empty, the next erase cannot
        // bring the lines back.
        tool.EraseXorLines(&mem.dc);
        EXPECT_TRUE(platform.Snapshot() == original);
        EXPECT_TRUE(tool.Segments().empty());
    }
    // the device context's drawing mode and pen are as they were
    EXPECT_EQ(R2_COPYPEN, ::GetROP2(mem.dc.m_hDC));
    EXPECT_NE(::GetStockObject(WHITE_PEN), ::GetCurrentObject(mem.dc.m_hDC, OBJ_PEN));
}

// A pixel v becomes v ^ 0xFFFFFF and then v again, so the screen alone cannot tell whether a band
// is out. The list must still take the second rectangle: if it dropped the duplicate and held four
// segments, the erase would flip the outline an odd number of times and leave it visible.
TEST(XorOverlay, SameRectangleTwiceCancelsOnScreenButKeepsEightSegments)
{
    FakeToolPlatform platform;
    platform.PaintPattern();
    const Pixels original = platform.Snapshot();
    MemoryDC mem(platform);
    CToolBase tool(nullptr, "help", 0);
    tool.DrawXorRect(&mem.dc, 20, 30, 90, 70);
    tool.DrawXorRect(&mem.dc, 20, 30, 90, 70);
    EXPECT_TRUE(platform.Snapshot() == original);
    EXPECT_EQ(8u, tool.Segments().size());
    // the erase draws all eight once more, which again leaves the screen as it is
    tool.EraseXorLines(&mem.dc);
    EXPECT_TRUE(platform.Snapshot() == original);
    EXPECT_TRUE(tool.Segments().empty());
}

// Where two segments cross, the pixel is flipped twice while drawing and twice while erasing, so
// the count stays even without the tool knowing about crossings. This works as long as the erase
// repeats exactly the same lines; another route between the same ends would cover other pixels.
TEST(XorOverlay, CrossingRubberBandStepsEraseToTheExactPicture)
{
    FakeToolPlatform platform;
    platform.PaintPattern();
    const Pixels original = platform.Snapshot();
    MemoryDC mem(platform);
    CToolBase tool(nullptr, "help", 0);
    // a lasso-like path whose segments cross each other, then a band step by step
    tool.DrawXorLine(&mem.dc, 5, 5, 120, 90);
    tool.DrawXorLine(&mem.dc, 120, 90, 5, 80);
    tool.DrawXorLine(&mem.dc, 5, 80, 100, 3);
    tool.DrawXorLine(&mem.dc, 100, 3, 7, 60);
    EXPECT_FALSE(platform.Snapshot() == original);
    tool.EraseXorLines(&mem.dc);
    EXPECT_TRUE(platform.Snapshot() == original);
    // The first erase of the loop meets an empty list and must do nothing. Step 0 is a band of no
    // width, from (40, 40) to (40, 20); step 2 ends at (66, 34), still above the start, and step 4
    // at (92, 48), below it, so the band turns over on the way.
    for (int step = 0; step < 5; ++step) {
        tool.EraseXorLines(&mem.dc);
        tool.DrawXorRect(&mem.dc, 40, 40, 40 + step * 13, 40 + step * 7 - 20);
    }
    tool.EraseXorLines(&mem.dc);
    EXPECT_TRUE(platform.Snapshot() == original);
}

// The segment list describes what is on the screen at this moment. Once the canvas has painted
// over the lines, drawing them again would put an outline there instead of taking one away, so the
// notice of a full repaint has to empty the list.
TEST(XorOverlay, FullRepaintForgetsTheLinesSoEraseDrawsNothing)
{
    FakeToolPlatform platform;
    platform.PaintPattern();
    MemoryDC mem(platform);
    CToolBase tool(nullptr, "help", 0);
    CXorOverlay* overlay = tool.m_pOverlay;

    tool.DrawXorRect(&mem.dc, 10, 10, 60, 60);
    overlay->OnViewRedrawn(&mem.dc, FALSE);
    EXPECT_EQ(4u, tool.Segments().size()) << "a plain overlay draw keeps what is on screen";

    // as if the canvas had repainted: whatever is there now must stay
    const Pixels repainted = platform.Snapshot();
    EXPECT_EQ(0, overlay->OnViewRedrawn(&mem.dc, TRUE));
    EXPECT_TRUE(tool.Segments().empty());
    tool.EraseXorLines(&mem.dc);
    EXPECT_TRUE(platform.Snapshot() == repainted);

    // with no device context nothing is drawn, so nothing is remembered to be erased later
    tool.DrawXorRect(nullptr, 1, 1, 5, 5);
    EXPECT_TRUE(tool.Segments().empty());
}

TEST(ToolBase, ConstructedAsAToolWithoutViewOrTip)
{
    CToolBase tool(nullptr, "helpzoom", 171);
    EXPECT_EQ(nullptr, tool.m_pView);
    EXPECT_EQ(nullptr, tool.m_pPanel);
    // The tool is overlay and event receiver by inheritance, so these pointers lead to base parts
    // of the same object, whose addresses may differ from the tool's own; the casts make the
    // comparison hold.
    EXPECT_EQ(static_cast<CXorOverlay*>(&tool), tool.m_pOverlay);
    EXPECT_EQ(static_cast<IToolEvents*>(&tool), tool.m_pEvents);
    EXPECT_STREQ("helpzoom", tool.m_szHelpKey);
    EXPECT_EQ(171, tool.m_nIconId);
    EXPECT_EQ(nullptr, tool.m_szTipKey);
    EXPECT_EQ(1, tool.m_bEnabled);
    EXPECT_FALSE(tool.SkipsDocumentHistory());
    EXPECT_STREQ("", tool.GetHelpText());
    EXPECT_TRUE(tool.Activate());
    EXPECT_TRUE(tool.Deactivate());

    // the events a tool does not handle leave the canvas its own handling
    IToolEvents* events = tool.m_pEvents;
    RECT rc = {0, 0, 10, 10};
    EXPECT_FALSE(events->OnMouseWheel(0, 120, 5, 5));
    EXPECT_FALSE(events->OnSetCursor(rc, 5, 5));
    FakeToolView view;
    EXPECT_EQ(0, events->SetView(&view));
    EXPECT_EQ(&view, tool.m_pView) << "the event interface's SetView reaches the tool";
    tool.OnJobNotify(1, 7);
}

// ---- the harness, with a small rubber-band tool ----

// Draws a band from the press to the pointer while the button is down, holding the capture;
// remembers the image points of the press and the release. A right click asks whether to
// forget them.
class CBandTool : public CToolBase {
public:
    // There is no view yet: SetTool on the view supplies it through SetView. The press handler
    // uses m_pView without a test, so the tool has to be set on a view before the first press.
    CBandTool() : CToolBase(nullptr, "helpband", 0) {}

    POINT m_ptDown = {0, 0};
    POINT m_ptImageDown = {0, 0};
    POINT m_ptImageUp = {0, 0};
    bool m_bDragging = false;
    bool m_bHasBand = false;
    int m_nViewChanges = 0;

    int OnLButtonDown(UINT, int x, int y) override
    {
        ToolPlatform().SetCapture(m_pView->GetHwnd());
        m_bDragging = true;
        m_ptDown = POINT{x, y};
        m_ptImageDown = m_pView->ClientToImage(x, y);
        return 0;
    }
    int OnMouseMove(UINT, int x, int y) override
    {
        if (!m_bDragging)
            return 0;
        CToolViewDC dc(m_pView);
        // Erase before draw: EraseXorLines takes away the whole list, so in the opposite order the
        // new band would vanish with the old one.
        EraseXorLines(dc);
        DrawXorRect(dc, m_ptDown.x, m_ptDown.y, x, y);
        return 0;
    }
    int OnLButtonUp(UINT, int x, int y) override
    {
        if (!m_bDragging)
            return 0;
        m_bDragging = false;
        {
            // The inner block ends the life of the CToolViewDC here, which gives the device
            // context back before the capture is released.
            CToolViewDC dc(m_pView);
            EraseXorLines(dc);
        }
        ToolPlatform().ReleaseCapture();
        m_ptImageUp = m_pView->ClientToImage(x, y);
        m_bHasBand = true;
        return 0;
    }
    int OnRButtonDown(UINT, int, int) override
    {
        if (m_bHasBand && ToolPlatform().MessageBox(m_pView->GetHwnd(), "Forget the band?", MB_YESNO) == IDYES)
            m_bHasBand = false;
        return 0;
    }
    BOOL OnSetCursor(RECT, int, int) override
    {
        ToolPlatform().SetCursor(ToolPlatform().LoadStandardCursor(IDC_CROSS));
        return TRUE;
    }
    int OnViewChanged() override
    {
        ++m_nViewChanges;
        return 0;
    }
};

TEST(ToolHarness, RubberBandDrawsThroughTheCanvasContextAndHoldsTheCapture)
{
    FakeToolPlatform platform;
    platform.PaintPattern();
    const Pixels original = platform.Snapshot();
    FakeToolView view;
    CBandTool tool;
    view.SetOverlay(tool.m_pOverlay);
    view.SetTool(tool.m_pEvents);
    ASSERT_EQ(&view, tool.m_pView);

    tool.OnMouseMove(0, 30, 30);
    EXPECT_TRUE(platform.Snapshot() == original) << "no band before the press";
    tool.OnLButtonDown(MK_LBUTTON, 10, 12);
    EXPECT_EQ(view.GetHwnd(), platform.capture);
    tool.OnMouseMove(MK_LBUTTON, 50, 40);
    EXPECT_TRUE(platform.Snapshot() == WithOutline(original, 10, 12, 50, 40));
    tool.OnMouseMove(MK_LBUTTON, 30, 90);
    EXPECT_TRUE(platform.Snapshot() == WithOutline(original, 10, 12, 30, 90)) << "the last band is gone";
    testutil::SaveGallery(platform.Snapshot(), "tool-rubber-band");
    EXPECT_EQ(4u, tool.Segments().size());
    tool.OnLButtonUp(0, 30, 90);
    EXPECT_TRUE(platform.Snapshot() == original);
    EXPECT_EQ(nullptr, platform.capture);
    EXPECT_EQ((std::vector<std::string>{"set", "release"}), platform.captureCalls);
    ASSERT_FALSE(platform.dcViews.empty());
    EXPECT_EQ(&view, platform.dcViews.front());
    EXPECT_EQ(0, platform.dcsOut);

    // a full repaint in the middle of a drag: the tool forgets its lines and does not "erase"
    // them from the new picture
    view.SetLayout(RECT{1, 1, 199, 149}, RECT{20, 20, 180, 130});
    tool.OnLButtonDown(MK_LBUTTON, 40, 40);
    tool.OnMouseMove(MK_LBUTTON, 100, 100);
    // The repaint covers the image rectangle (20, 20) to (180, 130), with the band from (40, 40)
    // to (100, 100) wholly inside it, so no trace of the band remains. The drag itself goes on:
    // m_ptDown is kept, and the next move starts a new band from (40, 40).
    view.Redraw();
    EXPECT_TRUE(tool.Segments().empty());
    const Pixels repainted = platform.Snapshot();
    EXPECT_EQ(0u, repainted.At(50, 50)) << "the empty view buffer is painted at the image rectangle";
    EXPECT_EQ(original.At(10, 10), repainted.At(10, 10)) << "and nowhere else";
    tool.OnMouseMove(MK_LBUTTON, 60, 70);
    EXPECT_TRUE(platform.Snapshot() == WithOutline(repainted, 40, 40, 60, 70));
    tool.OnLButtonUp(0, 60, 70);
    EXPECT_TRUE(platform.Snapshot() == repainted);

    // cursor and message boxes
    RECT rcView = view.viewArea;
    EXPECT_TRUE(tool.OnSetCursor(rcView, 5, 5));
    EXPECT_EQ(FakeToolPlatform::StandardCursor(IDC_CROSS), platform.cursor);
    platform.answers = {IDNO, IDYES};
    tool.OnRButtonDown(0, 5, 5);
    EXPECT_TRUE(tool.m_bHasBand);
    tool.OnRButtonDown(0, 5, 5);
    EXPECT_FALSE(tool.m_bHasBand);
    ASSERT_EQ(2u, platform.boxes.size());
    EXPECT_EQ("Forget the band?", platform.boxes[1].text);
    EXPECT_EQ((UINT)MB_YESNO, platform.boxes[1].nType);
    EXPECT_EQ(view.GetHwnd(), platform.boxes[1].hOwner);
}

// The image rectangle begins at client (1, 1), so the client point loses one before it is divided
// by the zoom; then 0.5 is added, the result is cut toward zero and the origin (5, 7) is added.
// For y = 21 at zoom 2: 20 / 2 + 0.5 = 10.5, cut to 10, plus 7 gives 17.
TEST(ToolHarness, PressAndReleaseConvertToImagePointsAtTheViewsZoom)
{
    struct Case {
        double zoom;
        int x, y;
        POINT image;
    } cases[] = {
        {2.0, 11, 21, {10, 17}},  // (10 / 2 + 0.5) = 5.5 -> 5, plus the origin
        {2.0, 12, 2, {11, 8}},
        {2.0, 0, 0, {5, 7}},  // one pixel left of and above the image rectangle
        {1.0 / 3, 11, 21, {35, 67}},  // 10 * 3 + 0.5 -> 30
        {1.0 / 3, 0, 0, {3, 5}},  // -3 + 0.5 -> -2, toward zero
    };
    FakeToolPlatform platform;
    FakeToolView view;
    CBandTool tool;
    view.SetTool(&tool);
    view.origin = POINT{5, 7};
    for (const Case& c : cases) {
        view.zoom = c.zoom;
        tool.OnLButtonDown(MK_LBUTTON, c.x, c.y);
        tool.OnLButtonUp(0, c.x + 1, c.y);
        EXPECT_EQ(c.image.x, tool.m_ptImageDown.x) << c.zoom << " at " << c.x;
        EXPECT_EQ(c.image.y, tool.m_ptImageDown.y) << c.zoom << " at " << c.y;
        POINT back = view.ImageToClient(tool.m_ptImageUp.x, tool.m_ptImageUp.y);
        // At zoom 2 two client pixels share one image pixel, so the way back may miss by one. At
        // 1/3 neighbouring client pixels are three image pixels apart, and the way back has to be
        // exact.
        EXPECT_LE(std::abs(back.x - (c.x + 1)), c.zoom > 1 ? 1 : 0) << "and back to the client";
    }
}

// A picture whose pixels tell the zoom and origin they were drawn at, to see when the stand-in
// canvas rebuilds its buffer.
class CStampSource : public IViewSource {
public:
    IImageView* m_pView = nullptr;
    int m_nDraws = 0;
    int SetView(IImageView* pView) override
    {
        m_pView = pView;
        return 0;
    }
    BOOL Draw(CLPImage* pBuffer) override
    {
        ++m_nDraws;
        POINT o = m_pView->GetOrigin();
        // Origin x goes into red, origin y into green and ten times the zoom into blue. Origin (3,
        // 4) at zoom 2 gives 3, 4 and 20, which is the 0x030414 expected in the test; origin (0,
        // 0) at zoom 1 gives 0x00000A.
        CPixel p = CPixel::FromValue(0xFF000000u | (DWORD)(o.x & 0xFF) << 16 | (DWORD)(o.y & 0xFF) << 8 |
                                     (DWORD)(m_pView->GetZoom() * 10));
        for (UINT y = 0; y < pBuffer->m_nHeight; ++y)
            for (UINT x = 0; x < pBuffer->m_nWidth; ++x)
                pBuffer->PutPixel((int)x, (int)y, p);
        return TRUE;
    }
    SIZE GetSize() override { return SIZE{400, 300}; }
    BOOL DrawScaled(CLPImage*, int, int) override { return FALSE; }
};

TEST(ToolHarness, ViewBufferIsRebuiltFromTheSourceAndTheToolIsTold)
{
    FakeToolPlatform platform;
    FakeToolView view(120, 100);
    CBandTool tool;
    CStampSource source;
    view.SetTool(&tool);
    EXPECT_EQ(-2147467259.0, view.SetZoom(2.0, TRUE)) << "as the canvas: no source, no zoom";

    view.SetSource(&source);
    EXPECT_EQ(&view, source.m_pView);
    ASSERT_NE(nullptr, view.GetViewBuffer()->m_pData);
    // Two less than the view's 120 by 100: one pixel on each side stays free, which is also why
    // the buffer's first pixel appears at (1, 1) of the canvas.
    EXPECT_EQ(118u, view.GetViewBuffer()->m_nWidth);
    EXPECT_EQ(98u, view.GetViewBuffer()->m_nHeight);
    EXPECT_EQ(1, tool.m_nViewChanges);
    EXPECT_EQ(0x0000000Au, view.GetViewBuffer()->GetPixel(5, 5) & 0xFFFFFF);
    EXPECT_EQ(1, view.redraws);
    EXPECT_EQ(0x0Au, platform.Snapshot().At(1, 1)) << "the repaint shows the buffer";

    view.Redraw();
    EXPECT_EQ(1, source.m_nDraws) << "nothing moved: the buffer stays";
    // The TRUE redraws at once and so rebuilds for the new origin; the FALSE leaves the new zoom
    // waiting until the next Redraw. Had both redrawn, the count would be 3 here already.
    view.SetOrigin(3, 4, TRUE);
    view.SetZoom(2.0, FALSE);
    EXPECT_EQ(2, source.m_nDraws) << "the origin moved";
    view.Redraw();
    EXPECT_EQ(3, source.m_nDraws) << "the zoom changed";
    EXPECT_EQ(0x00030414u, view.GetViewBuffer()->GetPixel(0, 0) & 0xFFFFFF);
    view.Refresh();
    EXPECT_EQ(4, source.m_nDraws) << "a refresh always rebuilds";
    EXPECT_EQ(4, tool.m_nViewChanges);
    EXPECT_EQ(1, view.refreshes);

    CLPImage shown;
    ASSERT_EQ(0, shown.Create(118, 98));
    memset(shown.m_pData, 0x7F, shown.m_nSize);
    view.SetDisplayImage(&shown);
    view.Redraw();
    EXPECT_EQ(0x7F7F7Fu, platform.Snapshot().At(60, 50)) << "the display image is painted instead";
    // The view was handed the address of a local image, and `shown` is destroyed before `view` is,
    // so it is taken off again while it still exists.
    view.SetDisplayImage(nullptr);
    EXPECT_EQ((std::vector<CLPImage*>{&shown, nullptr}), view.displayImagesSet);

    view.ZoomAtPoint(TRUE, 30, 40);
    ASSERT_EQ(1u, view.zoomSteps.size());
    EXPECT_EQ(30, view.zoomSteps[0].x);
}

TEST(ToolPlatform, TestsPutTheirOwnInPlaceAndTheRealOneReachesTheWindow)
{
    CToolPlatform* real = &ToolPlatform();
    {
        FakeToolPlatform platform;
        EXPECT_EQ(&platform, &ToolPlatform());
        FakeToolView view;
        platform.Sleep(30);
        platform.Sleep(20);
        // Sleep moves the fake clock on: 30 and 20 are added to a start of 100000.
        EXPECT_EQ(100050u, ToolPlatform().TickCount());
    }
    EXPECT_EQ(real, &ToolPlatform()) << "the stand-in puts the real one back";

    FakeToolView view;
    {
        CToolViewDC dc(&view);
        ASSERT_NE(nullptr, (CDC*)dc);
        EXPECT_EQ(view.GetHwnd(), ::WindowFromDC(dc->m_hDC));
    }
    EXPECT_NE(nullptr, ToolPlatform().LoadStandardCursor(IDC_CROSS));
    EXPECT_NE(nullptr, ToolPlatform().LoadCursor(IDC_HAND_CURSOR)) << "the program's own cursor";
    EXPECT_EQ(nullptr, ToolPlatform().GetViewDC(nullptr));

    // The status text goes to the frame's status bar, when there is one.
    ToolPlatform().SetStatusText("no bar yet");
    CProgressStatusBar bar;
    ASSERT_TRUE(bar.Create(&MainWnd()));
    const UINT indicators[] = {0};
    ASSERT_TRUE(bar.SetIndicators(indicators, 1));
    g_StatusBarLock.Lock();
    g_pStatusBar = &bar;
    g_StatusBarLock.Unlock();
    ToolPlatform().SetStatusText("120 x 80");
    EXPECT_EQ(std::string("120 x 80"), (LPCSTR)bar.GetPaneText(0));
    ToolPlatform().SetStatusText(nullptr);
    EXPECT_EQ(std::string(), (LPCSTR)bar.GetPaneText(0));
    g_StatusBarLock.Lock();
    // Cleared before the bar goes, since `bar` is a local and the global pointer would otherwise
    // outlive it.
    g_pStatusBar = nullptr;
    g_StatusBarLock.Unlock();
    bar.DestroyWindow();
}

}  // namespace
