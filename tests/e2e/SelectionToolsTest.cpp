// The selection tools in the editor, with the real mouse: a rectangle dragged, an ellipse added
// to it through the panel's add button, a lasso square taken out through its subtract button.
// What the user keeps is read from the projects the editor saves: the selection mask, compared
// with the three shapes; one Ctrl+Z gives back the selection of before the lasso, and the right
// arrow key nudges it by a pixel.
#include "Pictures.h"
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const int kW = 240, kH = 180;

// The shapes, in image points: the rectangle's and the ellipse's drags, and the lasso's square.
const POINT kRectFrom = {30, 25}, kRectTo = {130, 105};
const POINT kEllipseFrom = {100, 60}, kEllipseTo = {200, 150};
struct Square {
    int left, top, right, bottom;
};
const Square kLasso = {50, 40, 110, 90};

// The rectangle as the selection takes it: the drag's left column is outside, its top row is
// inside, the columns and rows of the release point are outside.
int RectValue(int x, int y)
{
    return x > kRectFrom.x && x < kRectTo.x && y >= kRectFrom.y && y < kRectTo.y ? 255 : 0;
}

// The ellipse inscribed in its drag's box (edges included): 16 points a pixel, 255 when all
// lie inside, else 16 for each one that does.
int EllipseValue(int x, int y)
{
    const int rx = (kEllipseTo.x - kEllipseFrom.x) / 2, ry = (kEllipseTo.y - kEllipseFrom.y) / 2;
    const int cx = (kEllipseFrom.x + kEllipseTo.x) / 2, cy = (kEllipseFrom.y + kEllipseTo.y) / 2;
    if (x < kEllipseFrom.x || x > kEllipseTo.x || y < kEllipseFrom.y || y > kEllipseTo.y)
        return 0;
    int n = 0;
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
            const double dx = x - 0.375 + 0.25 * k - cx, dy = y - 0.375 + 0.25 * j - cy;
            n += dx * dx / ((double)rx * rx) + dy * dy / ((double)ry * ry) <= 1.0;
        }
    return n == 16 ? 255 : 16 * n;
}

// The rectangle with the ellipse added to it.
int UnionValue(int x, int y)
{
    const int r = RectValue(x, y), e = EllipseValue(x, y);
    return e == 255 ? 255 : ((255 - e) * r + 255 * e) / 255;
}

// How far a point lies from the lasso square's outline (Chebyshev distance to its border).
int FromLassoEdge(int x, int y)
{
    const int inside = std::min(std::min(x - kLasso.left, kLasso.right - x), std::min(y - kLasso.top, kLasso.bottom - y));
    if (inside >= 0)
        return inside;
    const int dx = std::max(std::max(kLasso.left - x, x - kLasso.right), 0);
    const int dy = std::max(std::max(kLasso.top - y, y - kLasso.bottom), 0);
    return std::max(dx, dy);
}

bool InLasso(int x, int y)
{
    return x > kLasso.left && x < kLasso.right && y > kLasso.top && y < kLasso.bottom;
}

// The selection as the save dialog writes it into a project, read back, as one value a pixel.
::testing::AssertionResult SavedSelection(Editor& ed, const char* name, std::vector<int>* sel)
{
    CLPChannel m;
    ::testing::AssertionResult r = e2e::SavedSelection(ed, name, &m);
    if (!r)
        return r;
    if (!m.m_pData)
        return ::testing::AssertionFailure() << "no selection in " << name;
    if ((int)m.m_nWidth != kW || (int)m.m_nHeight != kH)
        return ::testing::AssertionFailure() << "a selection of " << m.m_nWidth << " x " << m.m_nHeight;
    sel->assign(m.m_pData, m.m_pData + m.m_nSize);
    return ::testing::AssertionSuccess();
}

// Every pixel for which want answers a value (not -1) holds it; says how many and which first
// do not.
::testing::AssertionResult MaskIs(const std::vector<int>& sel, int (*want)(int, int))
{
    int off = 0, fx = 0, fy = 0, got = 0, wanted = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int w = want(x, y);
            if (w < 0 || sel[(size_t)y * kW + x] == w)
                continue;
            if (!off++) {
                fx = x;
                fy = y;
                got = sel[(size_t)y * kW + x];
                wanted = w;
            }
        }
    if (!off)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " pixels off, the first at " << fx << "," << fy << ": " << got
                                         << " rather than " << wanted;
}

// The three shapes away from the lasso's outline, where the mouse's path may cut a corner.
int ThreeShapesValue(int x, int y)
{
    if (FromLassoEdge(x, y) <= 3)
        return -1;
    return InLasso(x, y) ? 0 : UnionValue(x, y);
}

class Canvas {
public:
    Canvas(Editor& ed, const RECT& box) : m_ed(ed), m_box(box) {}
    // The screen point of an image point at 100 %.
    POINT Screen(POINT p) const
    {
        POINT s = {m_box.left + p.x, m_box.top + p.y};
        ::ClientToScreen(m_ed.Canvas(), &s);
        return s;
    }

private:
    Editor& m_ed;
    RECT m_box;
};

void Button(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    ::SendInput(1, &in, sizeof in);
}

// The left button held along a closed path through the corners, in steps of 4 pixels.
void LassoAlong(Editor& ed, const Canvas& canvas, const std::vector<POINT>& corners)
{
    POINT at = canvas.Screen(corners[0]);
    ed.MoveMouse(at.x, at.y);
    Button(MOUSEEVENTF_LEFTDOWN);
    for (size_t i = 1; i <= corners.size(); ++i) {
        const POINT a = corners[i - 1], b = corners[i % corners.size()];
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 4;
        for (int k = 1; k <= steps; ++k) {
            const POINT p = canvas.Screen(POINT{a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
            ed.MoveMouse(p.x, p.y);
        }
    }
    Button(MOUSEEVENTF_LEFTUP);
}

// The mode button of the panel the property bar shows (IDC_SEL_NEW, IDC_SEL_ADD ...), clicked.
::testing::AssertionResult ClickModeButton(Editor& ed, int id)
{
    HWND button = nullptr;
    WaitUntil([&] { return (button = Descendant(ed.MainWindow(), id)) != nullptr; }, 5000);
    if (!button)
        return ::testing::AssertionFailure() << "no mode button " << id << " shown";
    return ClickWindow(ed, button) ? ::testing::AssertionSuccess()
                                   : ::testing::AssertionFailure() << "cannot click mode button " << id;
}

// Whether the canvas shows the selection's outline (its marching ants, neither of the
// picture's colours) along the inside of the lasso square's left edge.
bool LassoOutlineShown(Editor& ed, const RECT& box)
{
    const Shot shot = ed.ShootCanvas();
    if (shot.Empty())
        return false;
    for (int y = kLasso.top + 5; y < kLasso.bottom - 5; ++y) {
        DWORD want = 0;
        if (!QuarterAt(kW, kH, kLasso.left + 1, y, 2, &want))
            continue;
        for (int dx = 0; dx <= 2; ++dx)
            if (!Near(shot.At(box.left + kLasso.left + dx, box.top + y), want, 8))
                return true;
    }
    return false;
}

}  // namespace

TEST(SelectionTools, RectanglePlusEllipseMinusLassoAndOneUndo)
{
    Editor ed("selection-tools");
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(kW, kH)));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, kW, kH, &box));
    const Canvas canvas(ed, box);

    ASSERT_TRUE(TakeTool(ed, "矩形选择工具"));
    ed.Drag(canvas.Screen(kRectFrom), canvas.Screen(kRectTo));

    ASSERT_TRUE(TakeTool(ed, "椭圆选择工具"));
    ASSERT_TRUE(ClickModeButton(ed, IDC_SEL_ADD));
    ed.Drag(canvas.Screen(kEllipseFrom), canvas.Screen(kEllipseTo));

    ASSERT_TRUE(TakeTool(ed, "套索自由选择工具"));
    ASSERT_TRUE(ClickModeButton(ed, IDC_SEL_SUBTRACT));
    LassoAlong(ed, canvas,
               {{kLasso.left, kLasso.top}, {kLasso.right, kLasso.top}, {kLasso.right, kLasso.bottom},
                {kLasso.left, kLasso.bottom}});
    // the pointer off the canvas, so that the shot shows the selection alone
    MoveToEmptyToolBoxSpot(ed);
    EXPECT_TRUE(WaitUntil([&] { return LassoOutlineShown(ed, box); }, 5000)) << "the selection's outline on the canvas";
    ed.Save(ShootWindow(ed.MainWindow(), false), "three-shapes");

    std::vector<int> sel;
    ASSERT_TRUE(SavedSelection(ed, "three-shapes", &sel));
    EXPECT_TRUE(MaskIs(sel, ThreeShapesValue));
    EXPECT_EQ(0, sel[(size_t)65 * kW + 80]) << "the lasso's square is taken out";
    EXPECT_EQ(255, sel[(size_t)100 * kW + 40]) << "the rectangle below it stays";
    EXPECT_EQ(255, sel[(size_t)120 * kW + 170]) << "the ellipse is added";
    EXPECT_EQ(0, sel[(size_t)10 * kW + 10]);

    // One undo: the lasso's step is gone, the rectangle and the ellipse are there whole. Right
    // after a dialog the frame may not have the keys back yet: the undo is asked for again only
    // when the lasso's outline is still shown on the canvas.
    bool undone = false;
    for (int i = 0; i < 3 && !undone; ++i) {
        ed.Activate(ed.MainWindow());
        ed.Chord(VK_CONTROL, 'Z');
        undone = WaitUntil([&] { return !LassoOutlineShown(ed, box); }, 4000);
    }
    ASSERT_TRUE(undone) << "the lasso's outline stays on the canvas";
    ASSERT_TRUE(SavedSelection(ed, "after-undo", &sel));
    EXPECT_TRUE(MaskIs(sel, UnionValue));
    ed.Save(ShootWindow(ed.MainWindow(), false), "after-undo");

    // The right arrow key on the canvas nudges the whole selection one pixel to the right. The
    // undo left no tool current: a selection tool is taken again, the pointer brought over the
    // canvas, which then has the keys.
    ASSERT_TRUE(TakeTool(ed, "矩形选择工具"));
    const POINT over = canvas.Screen(POINT{kW / 2, kH - 10});
    ed.MoveMouse(over.x, over.y);
    ed.Key(VK_RIGHT);
    ASSERT_TRUE(SavedSelection(ed, "nudged", &sel));
    EXPECT_TRUE(MaskIs(sel, [](int x, int y) { return x == 0 ? 0 : UnionValue(x - 1, y); }));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
