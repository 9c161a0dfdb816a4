// The rectangle, the ellipse and the lasso driven through the stand-in canvas as a user drags:
// the masks they leave, the modes (the panel's and Shift or Ctrl held), the steps they record
// and undo, the rubber band on screen, autoscroll and the cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "SelToolFixture.h"
#include "canvas/FreeSelTool.h"
#include "canvas/RectSelTool.h"
#include "canvas/RoundSelTool.h"
#include "res/resource.h"

using namespace seltest;

namespace {

// Image point (x, y) at the fixture's layout.
struct Pt {
    // Whole pixels of the picture, not of the window. A point may lie off the canvas, even at
    // negative coordinates, and some ellipse paths use that.
    int x, y;
};

// Press at a, moves through the points between, release at the last one (image points).
void Drag(CSelToolBase& tool, const std::vector<Pt>& path)
{
    // The tools take client coordinates, and in this layout the picture starts one pixel in from
    // the client's corner at a scale of one, so image point (5, 4) is sent as (6, 5). The path
    // must hold at least one point, since front() and back() are undefined on an empty vector.
    tool.OnLButtonDown(MK_LBUTTON, path.front().x + 1, path.front().y + 1);
    // The last point gets a move as well as the release, so a path such as {9, 9}, {9, 9} is a
    // press, a move on the spot and a release: a click.
    for (size_t i = 1; i < path.size(); ++i)
        tool.OnMouseMove(MK_LBUTTON, path[i].x + 1, path[i].y + 1);
    // The flags are 0 because the button is already up when Windows reports its release.
    tool.OnLButtonUp(0, path.back().x + 1, path.back().y + 1);
}

// The mask expected of add mode: the shape laid over the earlier selection in proportion to its
// coverage, rounded down. With 128 in both, (127 * 128 + 255 * 128) / 255 gives 191; over a base
// of 0 the shape's own value stays, and over 255 the result stays 255.
std::vector<BYTE> Added(const std::vector<BYTE>& base, const std::vector<BYTE>& shape)
{
    std::vector<BYTE> out(base);
    // The loop runs to the base's size, so the shape must be at least as long; ShapeOf ensures
    // that by returning a full-size mask even when nothing is selected.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (BYTE)(shape[i] == 255 ? 255 : ((255 - shape[i]) * base[i] + 255 * shape[i]) / 255);
    return out;
}

// The mask expected of subtract mode: what the shape leaves uncovered of the base, rounded down. A
// shape value of 255 gives 0, a value of 0 leaves the base as it was, and 128 in both gives 127 *
// 128 / 255 = 63.
std::vector<BYTE> Subtracted(const std::vector<BYTE>& base, const std::vector<BYTE>& shape)
{
    std::vector<BYTE> out(base);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (BYTE)((255 - shape[i]) * base[i] / 255);
    return out;
}

// Adds to the selection fixture a way to get a tool's bare shape. The mode tests feed that shape
// to Added or Subtracted to work out what they want, so they check how a shape is combined, while
// separate tests check the shape itself.
class SelDragTest : public SelToolTest {
protected:
    // The mask that tool leaves when dragged along path in new mode on no selection.
    template <class Tool>
    std::vector<BYTE> ShapeOf(const std::vector<Pt>& path)
    {
        // The drag below replaces the document's selection and records a step of its own. Tests
        // therefore call ShapeOf before they set up the earlier selection and count the history's
        // steps.
        SetSelection({});
        Tool tool;
        view.SetTool(&tool);
        tool.Activate();
        Drag(tool, path);
        // The view holds the address of a local tool, so it has to let go of it before the tool
        // goes out of scope. The tests below end the same way.
        view.SetTool(nullptr);
        std::vector<BYTE> m = Selection();
        // No selection comes back as an empty vector. It is turned into a full mask of zeros so
        // that callers can index it by y * W + x and compare it pixel by pixel.
        if (m.empty())
            m.assign((size_t)W * H, 0);
        return m;
    }

    // A selection recorded as its own step, as the user made it earlier.
    void RecordSelection(const std::vector<BYTE>& sel)
    {
        SetSelection(sel);
        // The recorded step is what a later Undo returns to. A failed ASSERT here leaves this
        // helper alone, not the test that called it.
        ASSERT_GT(History().AddStep(&Doc(), HIS_MASK_PIXELS, -1, "earlier"), 0);
    }
};

// Columns 2 to 13 of rows 2 to 11. The shapes dragged in the mode tests overlap part of this
// block, so replacing, adding and subtracting each give a different mask.
const std::vector<BYTE> kEarlier = MaskOf(SelToolTest::W, SelToolTest::H,
                                          [](int x, int y) { return x >= 2 && x < 14 && y >= 2 && y < 12; });

// ---- the rectangle ----

TEST_F(SelDragTest, ARectangleSelectsTheSameBoxWhicheverWayItIsDragged)
{
    // The point in the middle must not matter: the box is spanned by the press and the last point,
    // as the two-point paths below confirm.
    const std::vector<BYTE> want = ShapeOf<CRectSelTool>({{5, 4}, {12, 9}, {20, 17}});
    // The rasteriser's rule at the edges: a sample on the left edge is outside, the top
    // edge's row is inside; the right and bottom edges' columns and rows are outside. So the
    // drag from (5, 4) to (20, 17) selects columns 6 to 19 of rows 4 to 16, wholly.
    const auto at = [&](int x, int y) { return (int)want[(size_t)y * W + x]; };
    EXPECT_EQ(255, at(6, 4));
    EXPECT_EQ(255, at(19, 16));
    EXPECT_EQ(0, at(5, 4));
    EXPECT_EQ(0, at(20, 16));
    EXPECT_EQ(0, at(6, 3));
    EXPECT_EQ(0, at(6, 17));
    // 14 columns by 13 rows make 182 selected pixels. With the count of zeros in the next check
    // this also proves that no pixel has a value in between, so the rectangle's edges are hard.
    EXPECT_EQ(14 * 13, std::count(want.begin(), want.end(), 255));
    EXPECT_EQ((long)want.size() - 14 * 13, std::count(want.begin(), want.end(), 0));
    const std::vector<std::vector<Pt>> others = {
        {{20, 17}, {5, 4}},  // up and to the left
        {{20, 4}, {5, 17}},  // down and to the left
        {{5, 17}, {20, 4}},  // up and to the right
    };
    for (const auto& path : others) {
        SCOPED_TRACE(path.front().x);
        EXPECT_EQ(Picture(want, W), Picture(ShapeOf<CRectSelTool>(path), W));
    }
}

TEST_F(SelDragTest, ARectangleGoesInByTheModeOfThePanelOrOfTheKeyHeld)
{
    const std::vector<Pt> path = {{8, 6}, {30, 20}};
    // Made before the loop because ShapeOf clears the selection and adds a step. By the edge rule
    // above, the shape covers columns 9 to 29 of rows 6 to 19 and meets the earlier block in
    // columns 9 to 13 of rows 6 to 11.
    const std::vector<BYTE> shape = ShapeOf<CRectSelTool>(path);
    const struct Case {
        const char* name;
        int panelMode;
        UINT keyHeld;  // 0: none
        std::vector<BYTE> want;
    } cases[] = {
        {"new replaces", 0, 0, shape},
        {"panel add", 1, 0, Added(kEarlier, shape)},
        {"panel subtract", 2, 0, Subtracted(kEarlier, shape)},
        {"Shift held adds", 0, VK_SHIFT, Added(kEarlier, shape)},
        {"Ctrl held subtracts", 0, VK_CONTROL, Subtracted(kEarlier, shape)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordSelection(kEarlier);
        // Counted after the earlier selection is recorded, so the difference below is the drag's
        // own. The history keeps growing from case to case, which is why counts are compared
        // relatively.
        const int steps = History().GetStepCount();
        CRectSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        tool.m_PropSel.SetMode(c.panelMode);
        // The key goes down before the press and comes up after the release, so the temporary mode
        // holds for the whole drag while the panel stays at mode 0.
        if (c.keyHeld)
            tool.OnKeyDown(c.keyHeld, 0);
        Drag(tool, path);
        if (c.keyHeld)
            tool.OnKeyUp(c.keyHeld, 0);
        EXPECT_EQ(Picture(c.want, W), Picture(Selection(), W));
        ASSERT_EQ(steps + 1, History().GetStepCount()) << "one step per drag";
        EXPECT_EQ(std::string(g_AppContext.GetText("rectseltip")), LastStepName());
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(Picture(kEarlier, W), Picture(Selection(), W)) << "one undo gives the earlier selection back";
        view.SetTool(nullptr);
    }
}

TEST_F(SelDragTest, AClickOrADragThatLeavesNothingRecordsThatNothingIsSelected)
{
    // Both paths must end in the same state by different ways: a box without area in new mode, and
    // a box that covers the whole earlier block. By the edge rule, the box from (0, 0) leaves
    // column 0 out, which does no harm since the block starts at column 2.
    const struct Case {
        const char* name;
        int mode;
        std::vector<Pt> path;
    } cases[] = {
        {"a click in new mode", 0, {{9, 9}, {9, 9}}},
        {"subtracting all of it", 2, {{0, 0}, {W, H}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordSelection(kEarlier);
        const int steps = History().GetStepCount();
        CRectSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        tool.m_PropSel.SetMode(c.mode);
        Drag(tool, c.path);
        // The mask's buffer itself must be gone. A mask full of zeros would look the same through
        // its pixels, but it would not be the state the document uses for "nothing selected".
        EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData) << "no selection, not an empty one";
        ASSERT_EQ(steps + 1, History().GetStepCount());
        // The step is named after its outcome rather than after the tool, and it still has to be
        // there, since Undo needs it to bring the earlier block back.
        EXPECT_EQ(std::string(g_AppContext.GetText("His_selectnone")), LastStepName());
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(Picture(kEarlier, W), Picture(Selection(), W));
        view.SetTool(nullptr);
    }
}

// A new selection takes the old one away when its drag begins; a drag cut short by leaving the
// tool (Esc, another tool) keeps that as a step, or undo would skip back past the user's edit.
TEST_F(SelDragTest, LeavingTheToolMidDragKeepsTheClearedSelectionAsAStep)
{
    RecordSelection(kEarlier);
    const int steps = History().GetStepCount();
    CRectSelTool tool;
    view.SetTool(&tool);
    tool.Activate();
    tool.OnLButtonDown(MK_LBUTTON, 20, 20);
    tool.OnMouseMove(MK_LBUTTON, 30, 25);
    // This stands in for the release, which never comes. The press already took the old selection
    // away, so the step has to be recorded here.
    tool.Deactivate();
    EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
    ASSERT_EQ(steps + 1, History().GetStepCount());
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Picture(kEarlier, W), Picture(Selection(), W));
    // In add mode nothing was taken away: leaving records nothing.
    tool.Activate();
    tool.m_PropSel.SetMode(1);
    // The undo above has put the earlier block back, so this half starts from the same selection
    // as the first; the count is taken anew because undo and activation lie in between.
    const int before = History().GetStepCount();
    tool.OnLButtonDown(MK_LBUTTON, 20, 20);
    tool.Deactivate();
    EXPECT_EQ(before, History().GetStepCount());
    view.SetTool(nullptr);
}

TEST_F(SelDragTest, AReleaseWithoutAPressInTheViewChangesNothing)
{
    RecordSelection(kEarlier);
    const int steps = History().GetStepCount();
    CRectSelTool rect;
    view.SetTool(&rect);
    rect.Activate();
    // The button is down in the flags but no press came first, as when a drag begins in another
    // window and enters the view. Both tools must go by their own press, not by the flag.
    rect.OnMouseMove(MK_LBUTTON, 30, 20);
    rect.OnLButtonUp(0, 30, 20);
    CFreeSelTool lasso;
    view.SetTool(&lasso);
    lasso.Activate();
    lasso.OnMouseMove(MK_LBUTTON, 30, 20);
    lasso.OnLButtonUp(0, 30, 20);
    EXPECT_EQ(steps, History().GetStepCount());
    EXPECT_EQ(Picture(kEarlier, W), Picture(Selection(), W));
    // Neither tool may take the mouse capture or release it without a press, since a release could
    // end a capture that belongs to someone else.
    EXPECT_TRUE(platform.captureCalls.empty());
    view.SetTool(nullptr);
}

TEST_F(SelDragTest, ANudgeNotYetRecordedGetsItsOwnStepBeforeTheNextDrag)
{
    RecordSelection(kEarlier);
    const int steps = History().GetStepCount();
    CRectSelTool tool;
    view.SetTool(&tool);
    tool.Activate();
    // An arrow key moves the selection at once, but its step is still outstanding when the key
    // comes up, so the next drag has to record it first.
    tool.OnKeyDown(VK_DOWN, 0);
    tool.OnKeyUp(VK_DOWN, 0);
    const std::vector<BYTE> nudged = Selection();
    // Add mode keeps the nudged selection in the result. The undo below must then stop at the
    // nudged mask and not go back to the earlier one.
    tool.m_PropSel.SetMode(1);
    Drag(tool, {{20, 20}, {30, 25}});
    ASSERT_EQ(steps + 2, History().GetStepCount());
    // Steps are indexed from 0, so the old count is the index of the first new step. With 2 steps
    // before, GetStep(2) is the nudge and the drag comes after it.
    EXPECT_EQ(std::string(g_AppContext.GetText("movesel")), History().GetStep(steps).szName);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Picture(nudged, W), Picture(Selection(), W));
    view.SetTool(nullptr);
}

TEST_F(SelDragTest, TheRubberBandFollowsThePointerAndLeavesNothingBehind)
{
    // An uneven background makes a leftover line, or one erased at the wrong place, show up in the
    // comparison of snapshots below.
    platform.PaintPattern();
    const testutil::Pixels clean = platform.Snapshot();
    CRectSelTool tool;
    view.SetTool(&tool);
    view.SetOverlay(&tool);
    tool.Activate();
    tool.OnLButtonDown(MK_LBUTTON, CX(5), CY(5));
    EXPECT_EQ(std::vector<std::string>{"set"}, platform.captureCalls);
    tool.OnMouseMove(MK_LBUTTON, CX(20), CY(12));
    // One segment for each side of the box. The count must stay at four after the second move,
    // because a new band replaces the old one instead of adding to it.
    ASSERT_EQ(4u, tool.Segments().size());
    tool.OnMouseMove(MK_LBUTTON, CX(25), CY(18));
    // Only the newest band is on screen: the first was taken away before.
    ASSERT_EQ(4u, tool.Segments().size());
    // The first segment starts at the pressed corner and runs to the pointer's column, so it is
    // the box's side along the row of the press.
    const CXorOverlay::Segment s = tool.Segments()[0];
    EXPECT_EQ(CX(5), s.x0);
    EXPECT_EQ(CY(5), s.y0);
    EXPECT_EQ(CX(25), s.x1);
    // XOR drawing is its own inverse: the same lines drawn a second time bring the old pixels
    // back, provided they are exactly the lines on screen.
    tool.EraseXorLines(CToolViewDC(&view));
    EXPECT_TRUE(platform.Snapshot() == clean) << "erasing the band restores the screen";
    tool.OnLButtonUp(0, CX(25), CY(18));
    EXPECT_EQ((std::vector<std::string>{"set", "release"}), platform.captureCalls);
    // After the release a repaint draws no band again.
    view.Redraw();
    EXPECT_TRUE(tool.Segments().empty());
    view.SetTool(nullptr);
    view.SetOverlay(nullptr);
}

TEST_F(SelDragTest, DraggingPastTheEdgeScrollsOnlyWhereThePictureFillsTheView)
{
    // A picture larger than the view: 300 x 200 in a view of 100 x 80 client pixels.
    {
        CDocLockScope lock(&Doc());
        Doc().RemoveAll();
        ASSERT_TRUE(Doc().CreateFilled(300, 200, 0xFF808080));
    }
    ASSERT_TRUE(History().Reset());
    ASSERT_EQ(1, History().AddStep(&Doc(), HIS_FULL_SNAPSHOT, 0, "open"));
    // One tick moves the origin by 64 pixels on an axis where the pointer is past the view's edge:
    // from 0 to 64 to the right or down, from 100 to 36 to the left or up. The last case leaves a
    // margin at both sides of the picture, so there is nothing to scroll to.
    const struct Case {
        const char* name;
        RECT imageRect;
        POINT start;  // the origin before
        POINT release;
        POINT want;  // the origin after one tick
    } cases[] = {
        {"right, picture fills the view", {1, 1, 101, 81}, {0, 0}, {130, 60}, {64, 0}},
        {"down", {1, 1, 101, 81}, {0, 0}, {70, 95}, {0, 64}},
        {"left and up", {1, 1, 101, 81}, {100, 100}, {-10, -5}, {36, 36}},
        {"picture narrower than the view: no scroll", {20, 1, 80, 81}, {0, 0}, {130, 60}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetLayout(RECT{1, 1, 101, 81}, c.imageRect);
        view.origin = c.start;
        CRectSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        tool.OnLButtonDown(MK_LBUTTON, 50, 40);
        // Copied right after the press. It is an image point, so it stays valid when the scroll
        // changes which image point lies under a given client position.
        const POINT anchor = tool.m_ptAnchor;
        tool.OnMouseMove(MK_LBUTTON, c.release.x, c.release.y);
        // Called directly, so that exactly one tick happens and the test doesn't depend on a real
        // timer.
        tool.OnTimer();
        EXPECT_EQ(c.want.x, view.origin.x);
        EXPECT_EQ(c.want.y, view.origin.y);
        // The band reaches the image point under the pointer after the scroll, before any
        // further move, and so does the box of the release.
        const POINT corner = view.ClientToImage(c.release.x, c.release.y);
        EXPECT_EQ(corner.x, tool.m_ptCorner.x);
        EXPECT_EQ(corner.y, tool.m_ptCorner.y);
        tool.OnLButtonUp(0, c.release.x, c.release.y);
        EXPECT_EQ(corner.x, tool.m_ptCorner.x);
        EXPECT_EQ(corner.y, tool.m_ptCorner.y);
        const CLPChannel& sel = Doc().m_SelMask;
        ASSERT_NE(nullptr, sel.m_pData);
        // The middle of the box, whichever way it was dragged, must be selected. This ties the
        // released mask to the anchor and to the corner after the scroll, not to where the corner
        // was before it.
        const int x = (std::min(anchor.x, corner.x) + std::max(anchor.x, corner.x)) / 2;
        const int y = (std::min(anchor.y, corner.y) + std::max(anchor.y, corner.y)) / 2;
        EXPECT_EQ(255, *sel.GetPixelPtr(std::max(0, x), std::max(0, y)));
        view.SetTool(nullptr);
    }
    view.origin = POINT{0, 0};
}

TEST_F(SelDragTest, TheCursorShowsTheMode)
{
    RecordSelection(kEarlier);
    using testutil::FakeToolPlatform;
    CRectSelTool rect;
    CFreeSelTool lasso;
    const struct Case {
        CSelToolBase* tool;
        UINT key;
        HCURSOR want;
    } cases[] = {
        {&rect, 0, FakeToolPlatform::StandardCursor(IDC_CROSS)},
        {&rect, VK_SHIFT, FakeToolPlatform::ResourceCursor(IDC_SEL_ADD_CURSOR)},
        {&rect, VK_CONTROL, FakeToolPlatform::ResourceCursor(IDC_SEL_SUBTRACT_CURSOR)},
        {&lasso, 0, FakeToolPlatform::ResourceCursor(IDC_LASSO_CURSOR)},
        {&lasso, VK_SHIFT, FakeToolPlatform::ResourceCursor(IDC_LASSO_ADD_CURSOR)},
        {&lasso, VK_CONTROL, FakeToolPlatform::ResourceCursor(IDC_LASSO_SUBTRACT_CURSOR)},
    };
    for (const Case& c : cases) {
        view.SetTool(c.tool);
        c.tool->Activate();
        // With a key, the cursor must change on the key press itself, with no mouse message in
        // between. Without one, OnSetCursor is asked for it.
        if (c.key)
            c.tool->OnKeyDown(c.key, 0);
        else
            EXPECT_TRUE(c.tool->OnSetCursor(view.viewArea, 10, 10));
        EXPECT_EQ(c.want, platform.cursor) << c.key;
        if (c.key) {
            c.tool->OnKeyUp(c.key, 0);
            EXPECT_EQ(c.tool == &rect ? FakeToolPlatform::StandardCursor(IDC_CROSS)
                                      : FakeToolPlatform::ResourceCursor(IDC_LASSO_CURSOR),
                      platform.cursor)
                << "back to new on release";
        }
    }
    view.SetTool(nullptr);
}

// ---- the ellipse ----

TEST_F(SelDragTest, TheEllipseStaysInItsBoxWithGradedEdgesAndAFullInside)
{
    const struct Case {
        const char* name;
        std::vector<Pt> path;
        int left, top, right, bottom;  // the box, edges included
    } cases[] = {
        {"5 wide from column 0", {{0, 4}, {4, 12}}, 0, 4, 4, 12},
        {"dragged up and to the left", {{30, 25}, {11, 3}}, 11, 3, 30, 25},
        {"an even box", {{6, 6}, {16, 14}}, 6, 6, 16, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> m = ShapeOf<CRoundSelTool>(c.path);
        int full = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const BYTE v = m[(size_t)y * W + x];
                const bool inBox = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                if (!inBox) {
                    EXPECT_EQ(0, v) << x << "," << y;
                }
                // Partial coverage is stored as 16 for each sixteenth, so 240 is the highest value
                // at an edge. Full coverage would be 256, which doesn't fit in a byte, and is
                // stored as 255.
                EXPECT_TRUE(v == 255 || v % 16 == 0) << "edge values are sixteenths: " << (int)v;
                full += v == 255;
            }
        // the centre is inside, the box's corners are not
        const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
        EXPECT_EQ(255, m[(size_t)cy * W + cx]);
        EXPECT_EQ(0, m[(size_t)c.top * W + c.left]);
        EXPECT_EQ(0, m[(size_t)c.bottom * W + c.right]);
        EXPECT_GT(full, 0);
        // the ellipse is symmetric about its centre
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = c.left; x <= c.right; ++x) {
                // The centre is rounded down to a whole pixel, so in a box of even width one
                // column has no partner. For columns 11 to 30 the centre is 20 and column 30
                // mirrors to 10, outside the box, which the check below skips.
                const int mx = 2 * cx - x, my = 2 * cy - y;
                if (mx >= c.left && mx <= c.right && my >= c.top && my <= c.bottom) {
                    EXPECT_EQ(m[(size_t)y * W + x], m[(size_t)my * W + mx]) << x << "," << y;
                }
            }
    }
}

TEST_F(SelDragTest, AnEllipseOfWidthOrHeightUnderTwoOrOffTheCanvasSelectsNothing)
{
    // Widths of 0 and 1, heights of 0 and 1, then boxes wholly beyond the top left corner and
    // beyond the right edge. The size is the difference of the end points, so 5 to 6 counts as 1.
    const std::vector<std::vector<Pt>> paths = {
        {{5, 5}, {5, 20}}, {{5, 5}, {6, 20}}, {{5, 5}, {20, 5}}, {{5, 5}, {20, 6}},
        {{-30, -30}, {-10, -12}}, {{W + 5, 3}, {W + 25, 20}},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.back().x);
        // With something selected beforehand, the missing mask below shows that the new-mode drag
        // cleared it, not that it was never there.
        RecordSelection(kEarlier);
        CRoundSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        Drag(tool, path);
        EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
        EXPECT_EQ(std::string(g_AppContext.GetText("His_selectnone")), LastStepName());
        view.SetTool(nullptr);
    }
}

TEST_F(SelDragTest, AnEllipseCutByTheCanvasEdgeKeepsWhatLiesOnTheCanvas)
{
    const std::vector<BYTE> m = ShapeOf<CRoundSelTool>({{-10, -8}, {10, 8}});
    EXPECT_EQ(255, m[0]) << "the centre (0, 0) is inside";
    // The half axes are 10 and 8, so (3, 3) gives 9/100 + 9/64, about 0.23, well inside. The box's
    // corner (10, 8) gives 2 and is outside.
    EXPECT_EQ(255, m[(size_t)3 * W + 3]);
    EXPECT_EQ(0, m[(size_t)8 * W + 10]);
    EXPECT_EQ(0, m[(size_t)H * W - 1]);
}

// ---- the lasso ----

TEST_F(SelDragTest, ALassoAroundABoxSelectsWhatTheRectangleSelects)
{
    const std::vector<BYTE> rect = ShapeOf<CRectSelTool>({{6, 5}, {27, 19}});
    // The path stops at the lower left corner. The left side back to (6, 5) is never drawn, so the
    // tool has to close the outline itself.
    const std::vector<BYTE> lasso = ShapeOf<CFreeSelTool>({{6, 5}, {27, 5}, {27, 19}, {6, 19}, {6, 19}});
    EXPECT_EQ(Picture(rect, W), Picture(lasso, W));
    EXPECT_EQ(std::string(g_AppContext.GetText("freeseltip")), LastStepName());
}

TEST_F(SelDragTest, ALassoAddsAndSubtractsByTheKeyHeldAndUndoesInOneStep)
{
    const std::vector<Pt> path = {{10, 8}, {35, 8}, {35, 26}, {10, 26}};
    // Taken before the loop for the same reason as with the rectangle. The outline meets the
    // earlier block in columns 11 to 13 of rows 8 to 11, so both keys have pixels to change or
    // keep.
    const std::vector<BYTE> shape = ShapeOf<CFreeSelTool>(path);
    const struct Case {
        UINT key;
        std::vector<BYTE> want;
    } cases[] = {{VK_SHIFT, Added(kEarlier, shape)}, {VK_CONTROL, Subtracted(kEarlier, shape)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        RecordSelection(kEarlier);
        const int steps = History().GetStepCount();
        CFreeSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        tool.OnKeyDown(c.key, 0);
        Drag(tool, path);
        tool.OnKeyUp(c.key, 0);
        EXPECT_EQ(Picture(c.want, W), Picture(Selection(), W));
        ASSERT_EQ(steps + 1, History().GetStepCount());
        ASSERT_TRUE(History().Undo());
        EXPECT_EQ(Picture(kEarlier, W), Picture(Selection(), W));
        view.SetTool(nullptr);
    }
}

TEST_F(SelDragTest, ALassoClickWithoutMovementSelectsNothingNewAndKeepsWhatWasThere)
{
    // A click's outline has no area. In new mode the old selection is gone from the press on,
    // while adding or subtracting an empty shape gives the base back unchanged.
    const struct Case {
        int mode;
        bool keeps;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordSelection(kEarlier);
        const int steps = History().GetStepCount();
        CFreeSelTool tool;
        view.SetTool(&tool);
        tool.Activate();
        tool.m_PropSel.SetMode(c.mode);
        Drag(tool, {{9, 9}, {9, 9}});
        if (c.keeps)
            EXPECT_EQ(Picture(kEarlier, W), Picture(Selection(), W));
        else
            EXPECT_EQ(nullptr, Doc().m_SelMask.m_pData);
        EXPECT_EQ(steps + 1, History().GetStepCount()) << "the stroke is a step all the same";
        view.SetTool(nullptr);
    }
}

TEST_F(SelDragTest, TheLassosOutlineGrowsASegmentAMoveAndAFullRepaintDrawsItWholeOnce)
{
    CFreeSelTool tool;
    view.SetTool(&tool);
    view.SetOverlay(&tool);
    tool.Activate();
    // The background is taken from a repaint, not from a test pattern, because the later snapshots
    // follow a repaint too and must be comparable with it.
    view.Redraw();
    const testutil::Pixels background = platform.Snapshot();
    tool.OnLButtonDown(MK_LBUTTON, CX(5), CY(5));
    for (const Pt& p : std::vector<Pt>{{25, 6}, {30, 20}, {12, 24}, {6, 15}})
        tool.OnMouseMove(MK_LBUTTON, CX(p.x), CY(p.y));
    const testutil::Pixels grown = platform.Snapshot();
    EXPECT_FALSE(grown == background);
    // A repaint mid-drag (a wheel zoom, say) draws the picture and the whole outline on it.
    view.Redraw();
    // With XOR lines, a segment drawn twice would vanish. Equal pictures therefore show that the
    // repaint neither skips a segment nor repeats one.
    EXPECT_TRUE(platform.Snapshot() == grown) << "the same lines as drawn segment by segment, each once";
    tool.OnLButtonUp(0, CX(6), CY(15));
    view.Redraw();
    EXPECT_TRUE(platform.Snapshot() == background) << "nothing of the outline after the release";
    view.SetTool(nullptr);
    view.SetOverlay(nullptr);
}

TEST(LassoThinning, LongOutlinesAreThinnedToAThousandPointsKeepingBothEnds)
{
    // Unit steps along a square's outline, closed: every pass keeps every (t + 1)th point.
    const struct Case {
        int side;
    } cases[] = {{250}, {251}, {1500}};
    // A side of n gives 4n + 2 points: 1002, 1006 and 6002. The first two lie just over a
    // thousand, where thinning too much is easiest to notice; the last needs far more points
    // dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<POINT> pts;
        for (int i = 0; i < c.side; ++i) pts.push_back(POINT{i, 0});
        for (int i = 0; i < c.side; ++i) pts.push_back(POINT{c.side, i});
        for (int i = 0; i < c.side; ++i) pts.push_back(POINT{c.side - i, c.side});
        for (int i = 0; i < c.side; ++i) pts.push_back(POINT{0, c.side - i});
        pts.push_back(pts.front());
        // The first point is (0, 0) and the last (0, 1), so y tells them apart. Had the outline
        // ended on its start, losing the true last point could go unnoticed.
        pts.push_back(POINT{0, 1});  // the last point differs from the first
        // ThinOutline works on the vector in place, so the ends and the size to compare with have
        // to be kept here.
        const std::vector<POINT> before = pts;
        CFreeSelTool::ThinOutline(pts);
        if (before.size() <= CFreeSelTool::MAX_POINTS) {
            EXPECT_EQ(before.size(), pts.size()) << "short outlines are left alone";
            continue;
        }
        EXPECT_LE(pts.size(), (size_t)CFreeSelTool::MAX_POINTS);
        EXPECT_GT(pts.size(), (size_t)CFreeSelTool::MAX_POINTS / 10) << "no more thinning than needed";
        EXPECT_EQ(before.front().x, pts.front().x);
        EXPECT_EQ(before.back().y, pts.back().y);
        // Between unit steps, the sum of the x and y distances is the number of steps skipped,
        // round a corner too, so kept points are at least 5 steps apart. The gap before the last
        // point is left out, because that point is kept wherever the thinning happens to end.
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            EXPECT_GT(std::abs(pts[i].x - pts[i - 1].x) + std::abs(pts[i].y - pts[i - 1].y), 4) << i;
    }
}

TEST_F(SelDragTest, ALassoOfMoreThanAThousandPointsStillSelectsItsArea)
{
    // A circle of 1500 points round (20, 15), radius 12.
    std::vector<Pt> path;
    for (int i = 0; i < 1500; ++i) {
        const double a = i * 2 * 3.14159265358979 / 1500;
        // The cast cuts to whole pixels, so many neighbouring points coincide. The outline must
        // survive both these repeats and the thinning.
        path.push_back(Pt{20 + (int)(12 * std::cos(a)), 15 + (int)(12 * std::sin(a))});
    }
    const std::vector<BYTE> m = ShapeOf<CFreeSelTool>(path);
    EXPECT_EQ(255, m[(size_t)15 * W + 20]);
    // Column 28 is 8 from the centre and inside the radius of 12; column 36, checked next, is 16
    // away and outside.
    EXPECT_EQ(255, m[(size_t)15 * W + 28]);
    EXPECT_EQ(0, m[(size_t)15 * W + 36]);
    EXPECT_EQ(0, m[0]);
}

}  // namespace
