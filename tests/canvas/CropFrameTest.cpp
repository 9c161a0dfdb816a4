// The crop frame's geometry without a window: handles and their cursors at several zooms, the
// inside test at every orientation and on big photographs, corner, edge, move, pivot and
// rotation drags in the three modes, the ratio's fit, and both maps between the frame and the
// unit square.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "canvas/CropFrame.h"
#include "core/IImageView.h"

namespace {

// A canvas that only knows its zoom, which is all the frame asks of it.
class ZoomOnlyView : public IImageView {
public:
    explicit ZoomOnlyView(double zoom) : m_dZoom(zoom) {}
    int SetSource(IViewSource*) override { return 0; }
    IViewSource* GetSource() override { return nullptr; }
    int SetTool(IToolEvents*) override { return 0; }
    int SetOverlay(CXorOverlay*) override { return 0; }
    int Redraw() override { return 0; }
    void DrawOverlay() override {}
    double SetZoom(double zoom, BOOL) override { return m_dZoom = zoom; }
    double GetZoom() override { return m_dZoom; }
    POINT SetOrigin(int, int, BOOL) override { return POINT{0, 0}; }
    POINT GetOrigin() override { return POINT{0, 0}; }
    SIZE GetViewSize() override { return SIZE{0, 0}; }
    RECT GetImageRect() override { return RECT{0, 0, 0, 0}; }
    POINT ClientToImage(int x, int y) override { return POINT{x, y}; }
    POINT ImageToClient(int x, int y) override { return POINT{x, y}; }
    HWND GetHwnd() override { return nullptr; }
    int Refresh() override { return 0; }
    CLPImage* GetViewBuffer() override { return nullptr; }
    void SetDisplayImage(CLPImage*) override {}

private:
    double m_dZoom;
};

POINT Pt(int x, int y)
{
    return POINT{x, y};
}

// A frame on a w x h picture, reset to the rectangle.
void MakeFrame(CCropFrame* f, int w, int h, int l, int t, int r, int b)
{
    f->m_szImage = SIZE{w, h};
    f->Reset(l, t, r, b);
}

// The corners of a frame set directly, with the centre as their mean and the maps built.
void SetCorners(CCropFrame* f, const POINT c[4])
{
    for (int i = 0; i < 4; ++i)
        f->m_pt[i + 1] = f->m_ptBase[i + 1] = c[i];
    f->m_pt[0] = f->m_ptBase[0] = Pt((c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4);
    f->BuildMaps();
}

// A w x h rectangle centred at (cx, cy) turned by deg degrees.
void RotatedRect(POINT out[4], double cx, double cy, double w, double h, double deg)
{
    const double a = deg * 3.14159265358979 / 180.0;
    const double dx[4] = {-w / 2, w / 2, w / 2, -w / 2}, dy[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i)
        out[i] = Pt((int)std::lround(cx + dx[i] * std::cos(a) - dy[i] * std::sin(a)),
                    (int)std::lround(cy + dx[i] * std::sin(a) + dy[i] * std::cos(a)));
}

// Strictly inside or strictly outside a convex quadrilateral, from the signs of the cross
// products; 0 when the point lies on the line of an edge (left out of the comparison).
int ReferenceSide(const POINT c[4], int x, int y)
{
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        const POINT p = c[i], q = c[(i + 1) % 4];
        const int64_t cross = ((int64_t)q.x - p.x) * ((int64_t)y - p.y) - ((int64_t)q.y - p.y) * ((int64_t)x - p.x);
        if (cross == 0)
            return 0;
        (cross > 0 ? pos : neg)++;
    }
    return pos == 4 || neg == 4 ? 1 : -1;
}

void ExpectEvaluates(const double k[6], double u, double v, double expected, double tol)
{
    const double got = k[0] * u * u + k[1] * v * v + k[2] * u * v + k[3] * u + k[4] * v + k[5];
    EXPECT_NEAR(expected, got, tol) << "at (" << u << ", " << v << ")";
}

// ---- handles ----

TEST(CropFrameHandles, ToleranceFollowsTheZoom)
{
    struct Case {
        double zoom;  // 0: no view
        int within;   // the farthest distance still hit
    } cases[] = {{0.5, 7}, {1.0, 3}, {2.0, 1}, {4.0, 1}, {8.0, 1}, {0.0, 3}};
    for (const Case& c : cases) {
        ZoomOnlyView view(c.zoom);
        CCropFrame f;
        f.m_pView = c.zoom > 0 ? &view : nullptr;
        MakeFrame(&f, 1000, 1000, 100, 100, 500, 400);
        // Left of and above corner 1 lies outside the frame, so only the handle can be hit.
        EXPECT_TRUE(f.HitTest(100 - c.within, 100 - c.within)) << c.zoom;
        EXPECT_EQ(1, f.m_nHit) << c.zoom;
        EXPECT_FALSE(f.HitTest(100 - c.within - 1, 100)) << c.zoom;
        EXPECT_EQ(-1, f.m_nHit) << c.zoom;
    }
}

TEST(CropFrameHandles, HitsAndCursors)
{
    struct Case {
        int rotate, freeShape;
        POINT p;
        int hit;
        CCropFrame::Cursor cursor;
    } cases[] = {
        // frame (100, 100) - (300, 200), centre (200, 150)
        {0, 0, {100, 100}, 1, CCropFrame::CURSOR_SIZENWSE},
        {0, 0, {300, 100}, 2, CCropFrame::CURSOR_SIZENESW},
        {0, 0, {300, 200}, 3, CCropFrame::CURSOR_SIZENWSE},
        {0, 0, {100, 200}, 4, CCropFrame::CURSOR_SIZENESW},
        {0, 0, {200, 100}, 11, CCropFrame::CURSOR_SIZENS},
        {0, 0, {300, 150}, 12, CCropFrame::CURSOR_SIZEWE},
        {0, 0, {200, 200}, 13, CCropFrame::CURSOR_SIZENS},
        {0, 0, {100, 150}, 14, CCropFrame::CURSOR_SIZEWE},
        {0, 0, {150, 130}, 6, CCropFrame::CURSOR_MOVE},
        {0, 0, {200, 150}, 6, CCropFrame::CURSOR_MOVE},  // the centre is no handle without rotation
        {0, 0, {50, 50}, -1, CCropFrame::CURSOR_NONE},
        {1, 0, {200, 150}, 0, CCropFrame::CURSOR_SIZEALL},
        {1, 0, {50, 50}, 7, CCropFrame::CURSOR_ROTATE},
        {1, 1, {200, 100}, 6, CCropFrame::CURSOR_MOVE},  // no edge handles in free shape
        {1, 1, {300, 200}, 3, CCropFrame::CURSOR_SIZENWSE},
    };
    for (const Case& c : cases) {
        CCropFrame f;
        MakeFrame(&f, 1000, 1000, 100, 100, 300, 200);
        f.m_bRotate = c.rotate;
        f.m_bFreeShape = c.freeShape;
        EXPECT_EQ(c.hit >= 0, f.HitTest(c.p.x, c.p.y)) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.hit, f.m_nHit) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.cursor, f.m_nCursor) << c.p.x << "," << c.p.y;
    }
}

TEST(CropFrameHandles, DirectionsOfSlopes)
{
    // Corner handles of frames around the centre (0, 0) at various slopes: shallow ones are
    // horizontal, steep ones vertical, the rest diagonal by quadrant, with no gap at the borders.
    struct Case {
        POINT corner;
        CCropFrame::Cursor cursor;
    } cases[] = {
        {{100, 10}, CCropFrame::CURSOR_SIZEWE},   {{100, 20}, CCropFrame::CURSOR_SIZENWSE},
        {{100, 100}, CCropFrame::CURSOR_SIZENWSE}, {{20, 100}, CCropFrame::CURSOR_SIZENWSE},
        {{10, 100}, CCropFrame::CURSOR_SIZENS},   {{100, -50}, CCropFrame::CURSOR_SIZENESW},
        {{-100, 50}, CCropFrame::CURSOR_SIZENESW}, {{-100, -50}, CCropFrame::CURSOR_SIZENWSE},
    };
    for (const Case& c : cases) {
        CCropFrame f;
        f.m_szImage = SIZE{1000, 1000};
        // corner 1 at the case's point, the others placed so that the corners' mean is (0, 0)
        const POINT corners[4] = {c.corner, Pt(-c.corner.x, -c.corner.y), Pt(c.corner.x + 1000, 5000),
                                  Pt(-c.corner.x - 1000, -5000)};
        SetCorners(&f, corners);
        f.m_bFreeShape = 1;
        ASSERT_TRUE(f.HitTest(c.corner.x, c.corner.y));
        EXPECT_EQ(1, f.m_nHit);
        EXPECT_EQ(c.cursor, f.m_nCursor) << c.corner.x << "," << c.corner.y;
    }
}

// ---- inside ----

TEST(CropFrameContains, AgreesWithTheReferenceAtEveryOrientation)
{
    std::mt19937 rng(7);
    for (int deg = 0; deg < 360; deg += 5) {
        POINT c[4];
        RotatedRect(c, 200, 150, 220, 130, deg);
        CCropFrame f;
        SetCorners(&f, c);
        std::uniform_int_distribution<int> px(40, 360), py(0, 300);
        for (int k = 0; k < 400; ++k) {
            const int x = px(rng), y = py(rng);
            const int side = ReferenceSide(c, x, y);
            if (side != 0) {
                ASSERT_EQ(side > 0, f.Contains(x, y) != 0) << deg << "deg at " << x << "," << y;
            }
        }
    }
}

TEST(CropFrameContains, NearlyVerticalAndNearlyHorizontalEdgesOfBigPictures)
{
    // A 6000 x 4000 photograph: the left edge leans one pixel over the whole height, the top
    // edge falls five pixels over the whole width. Products of these slopes outgrow 32 bits,
    // and a slope flatter than 1/256 must still count.
    struct Case {
        POINT c[4];
    } cases[] = {
        {{{1000, 0}, {5999, 0}, {5999, 3999}, {1001, 3999}}},
        {{{2, 10}, {5990, 15}, {5990, 3990}, {2, 3990}}},
        {{{0, 0}, {6000, 1}, {6000, 4000}, {1, 4000}}},
    };
    for (const Case& cs : cases) {
        CCropFrame f;
        SetCorners(&f, cs.c);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> px(0, 6000), py(0, 4000);
        int checked = 0;
        for (int k = 0; k < 20000; ++k) {
            const int x = px(rng), y = py(rng);
            const int side = ReferenceSide(cs.c, x, y);
            if (side == 0)
                continue;
            ++checked;
            ASSERT_EQ(side > 0, f.Contains(x, y) != 0) << x << "," << y;
        }
        // and right beside the leaning edges, where a wrong slope shows first
        for (int y = 0; y < 4000; y += 97) {
            for (int x = 0; x < 8; ++x) {
                const int side = ReferenceSide(cs.c, cs.c[0].x + x - 3, y);
                if (side != 0) {
                    ASSERT_EQ(side > 0, f.Contains(cs.c[0].x + x - 3, y) != 0) << cs.c[0].x + x - 3 << "," << y;
                }
            }
            const int side = ReferenceSide(cs.c, 3000, cs.c[0].y + 2);
            if (side != 0) {
                ASSERT_EQ(side > 0, f.Contains(3000, cs.c[0].y + 2) != 0);
            }
        }
        EXPECT_GT(checked, 15000);
    }
}

// ---- drags ----

TEST(CropFrameDrag, CornerAndEdgeDragsKeepARectangle)
{
    struct Case {
        int keepRatio;
        int hit;
        POINT to;
        RECT expected;  // left, top, right, bottom
    } cases[] = {
        {0, 1, {50, 80}, {50, 80, 300, 200}},
        {0, 3, {400, 260}, {100, 100, 400, 260}},
        {0, 3, {50, 50}, {100, 100, 101, 101}},     // a pixel from the opposite edges at least
        {0, 2, {2000, -10}, {100, 0, 1000, 200}},   // clamped to the picture
        {0, 11, {0, 150}, {100, 150, 300, 200}},
        {0, 13, {0, 50}, {100, 100, 300, 101}},
        {0, 14, {350, 0}, {299, 100, 300, 200}},
        // 4:3, frame 200 x 150: corner drags take x from y
        {1, 3, {999, 281}, {100, 100, 341, 281}},
        {1, 1, {0, 40}, {20, 40, 300, 250}},
        // the right edge widened by 40 grows the height by 30, half above, half below
        {1, 12, {340, 0}, {100, 85, 340, 265}},
        // the bottom edge lowered by 30 widens by 40, half each side
        {1, 13, {0, 280}, {80, 100, 320, 280}},
    };
    for (const Case& c : cases) {
        CCropFrame f;
        f.m_bKeepRatio = c.keepRatio;
        f.m_dRatio = 4.0 / 3.0;
        MakeFrame(&f, 1000, 1000, 100, 100, 300, c.keepRatio ? 250 : 200);
        f.m_nHit = c.hit;
        f.BeginDrag();
        ASSERT_TRUE(f.Drag(Pt(0, 0), c.to));
        f.EndDrag();
        const RECT r = {f.m_pt[1].x, f.m_pt[1].y, f.m_pt[3].x, f.m_pt[3].y};
        EXPECT_EQ(c.expected.left, r.left) << "hit " << c.hit;
        EXPECT_EQ(c.expected.top, r.top) << "hit " << c.hit;
        EXPECT_EQ(c.expected.right, r.right) << "hit " << c.hit;
        EXPECT_EQ(c.expected.bottom, r.bottom) << "hit " << c.hit;
        int v[6];
        ASSERT_TRUE(f.GetStatusValues(v)) << "hit " << c.hit;
        EXPECT_EQ(r.right - r.left, v[0]);
        EXPECT_EQ(r.bottom - r.top, v[1]);
        EXPECT_EQ((r.left + r.right) / 2, f.m_pt[0].x);
    }
}

TEST(CropFrameDrag, RatioFitsTheFrameIntoThePicture)
{
    // A 4:3 frame 400 x 300 drawn from x = -100: shrunk to the picture's left edge, the height
    // losing trunc(100 / (4/3)) / 2 = 37 at the top and at the bottom.
    CCropFrame f;
    f.m_bKeepRatio = 1;
    f.m_dRatio = 4.0 / 3.0;
    MakeFrame(&f, 1000, 800, -100, 100, 300, 400);
    EXPECT_EQ(0, f.m_pt[1].x);
    EXPECT_EQ(137, f.m_pt[1].y);
    EXPECT_EQ(300, f.m_pt[3].x);
    EXPECT_EQ(363, f.m_pt[3].y);
    // The centre and the unrotated copy follow the fit: a later drag in rotation mode starts
    // from the frame as shown.
    EXPECT_EQ(150, f.m_pt[0].x);
    EXPECT_EQ(250, f.m_pt[0].y);
    f.m_bRotate = 1;
    f.m_bKeepRatio = 0;
    f.m_nHit = 3;
    f.BeginDrag();
    f.Drag(Pt(0, 0), Pt(310, 370));
    EXPECT_EQ(0, f.m_pt[1].x);
    EXPECT_EQ(137, f.m_pt[1].y);
    EXPECT_EQ(310, f.m_pt[3].x);
    EXPECT_EQ(370, f.m_pt[3].y);
}

TEST(CropFrameDrag, FreeShapeRefusesAConcaveCorner)
{
    CCropFrame f;
    MakeFrame(&f, 1000, 1000, 100, 100, 300, 300);
    f.m_bRotate = f.m_bFreeShape = 1;
    f.m_nHit = 3;
    f.BeginDrag();
    f.Drag(Pt(0, 0), Pt(260, 240));  // convex: taken
    EXPECT_EQ(260, f.m_pt[3].x);
    EXPECT_EQ(240, f.m_pt[3].y);
    int v[6];
    EXPECT_FALSE(f.GetStatusValues(v));  // no longer a rectangle: the status pane is emptied
    f.Drag(Pt(0, 0), Pt(150, 150));  // folds the frame in: the corner stays
    EXPECT_EQ(260, f.m_pt[3].x);
    EXPECT_EQ(240, f.m_pt[3].y);
    f.m_nHit = 1;
    f.Drag(Pt(0, 0), Pt(290, 290));  // kept 4 pixels from the opposite sides
    EXPECT_LE(f.m_pt[1].x, 256);
    EXPECT_LE(f.m_pt[1].y, 236);
}

TEST(CropFrameDrag, MoveStopsAtThePictureOnlyWithoutRotation)
{
    for (int rotate = 0; rotate <= 1; ++rotate) {
        CCropFrame f;
        MakeFrame(&f, 500, 400, 100, 100, 300, 200);
        f.m_bRotate = rotate;
        f.m_nHit = 4;
        f.BeginDrag();
        f.MoveBy(-150, 300);
        EXPECT_EQ(4, f.m_nHit);
        EXPECT_EQ(rotate ? -50 : 0, f.m_pt[1].x);
        EXPECT_EQ(rotate ? 500 : 400, f.m_pt[4].y);
        EXPECT_EQ(f.m_pt[1].x + 100, f.m_pt[0].x);
        EXPECT_EQ(f.m_pt[0].x, f.m_ptBase[0].x);
    }
}

TEST(CropFrameDrag, PivotMovesNothingAndTheNextTurnIsAboutIt)
{
    CCropFrame f;
    MakeFrame(&f, 1000, 1000, 100, 100, 300, 200);
    f.m_bRotate = 1;
    f.m_nHit = 0;
    f.BeginDrag();
    f.Drag(Pt(200, 150), Pt(100, 100));  // the pivot onto corner 1
    EXPECT_EQ(100, f.m_pt[0].x);
    EXPECT_EQ(100, f.m_pt[0].y);
    EXPECT_EQ(300, f.m_pt[3].x);
    EXPECT_EQ(200, f.m_pt[3].y);
    // A quarter turn (from the right of the pivot to below it) about corner 1.
    f.m_nHit = 7;
    f.BeginDrag();
    f.Drag(Pt(150, 100), Pt(100, 150));
    EXPECT_NEAR(3.14159265 / 2, f.m_dAngle, 1e-6);
    EXPECT_EQ(100, f.m_pt[1].x);
    EXPECT_EQ(100, f.m_pt[1].y);
    EXPECT_EQ(100, f.m_pt[2].x);  // (300, 100) turned about (100, 100)
    EXPECT_EQ(300, f.m_pt[2].y);
    EXPECT_EQ(0, f.m_pt[3].x);
    EXPECT_EQ(300, f.m_pt[3].y);
    // No turn from or to the pivot itself.
    f.BeginDrag();
    f.Drag(Pt(100, 100), Pt(180, 120));
    EXPECT_NEAR(3.14159265 / 2, f.m_dAngle, 1e-6);
}

TEST(CropFrameDrag, CornerDragOfATurnedFrameWorksOnItsUnturnedShape)
{
    // Turned a quarter about its centre, the frame's corner 3 dragged outward by 20 along the
    // turned axes grows it in the turned frame's own width and height.
    CCropFrame f;
    MakeFrame(&f, 1000, 1000, 100, 100, 300, 200);
    f.m_bRotate = 1;
    f.m_nHit = 7;
    f.BeginDrag();
    f.Drag(Pt(300, 150), Pt(200, 250));
    const POINT c3 = f.m_pt[3];
    f.m_nHit = 3;
    f.BeginDrag();
    f.Drag(Pt(0, 0), Pt(c3.x - 10, c3.y + 20));
    f.EndDrag();
    EXPECT_EQ(220, f.m_ptBase[3].x - f.m_ptBase[1].x);
    EXPECT_EQ(110, f.m_ptBase[3].y - f.m_ptBase[1].y);
    EXPECT_EQ(220, f.EdgeLength(0));
    EXPECT_EQ(110, f.EdgeLength(1));
}

// ---- maps ----

TEST(CropFrameMaps, BothMapsMeetTheCornersAndMidpointsAtEveryOrientation)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> jitter(-40, 40);
    for (int deg = 0; deg < 360; deg += 15) {
        for (int big = 0; big <= 1; ++big) {
            POINT c[4];
            // on a small picture and on a 6000 x 4000 photograph; corner 1 sometimes at x = 0
            if (big)
                RotatedRect(c, 3000, 2000, 3800, 2600, deg);
            else
                RotatedRect(c, 200, 150, 220, 130, deg);
            for (POINT& p : c)
                p = Pt(p.x + jitter(rng), p.y + jitter(rng));
            if (deg % 45 == 0)
                for (int i = 1; i < 4; ++i)
                    c[i].x -= c[0].x;
            if (deg % 45 == 0)
                c[0].x = 0;
            CCropFrame f;
            SetCorners(&f, c);
            const POINT T = Pt((c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2);
            const POINT L = Pt((c[0].x + c[3].x) / 2, (c[0].y + c[3].y) / 2);
            const struct {
                POINT p;
                double u, v;
            } anchors[] = {{c[0], 0, 0}, {c[1], 1, 0}, {c[2], 1, 1}, {c[3], 0, 1}, {T, 0.5, 0}, {L, 0, 0.5}};
            for (const auto& a : anchors) {
                ExpectEvaluates(f.m_dFwdX, a.u, a.v, a.p.x, 1e-6);
                ExpectEvaluates(f.m_dFwdY, a.u, a.v, a.p.y, 1e-6);
                double u, v;
                f.MapToUnit(a.p.x, a.p.y, &u, &v);
                EXPECT_NEAR(a.u, u, 1e-7) << deg << "deg big " << big;
                EXPECT_NEAR(a.v, v, 1e-7) << deg << "deg big " << big;
            }
        }
    }
}

TEST(CropFrameMaps, InverseMapOfATurnedFrameAtTheLeftEdgeIsNotTheAxisAlignedOne)
{
    // Corner 1 at x = 0 gives the first column of the system nothing to divide by: the map
    // must still follow the turned frame, not the rectangle's default.
    const POINT c[4] = {{0, 100}, {100, 0}, {200, 100}, {100, 200}};
    CCropFrame f;
    SetCorners(&f, c);
    double u, v;
    f.MapToUnit(100, 100, &u, &v);  // the centre
    EXPECT_NEAR(0.5, u, 1e-9);
    EXPECT_NEAR(0.5, v, 1e-9);
    f.MapToUnit(200, 100, &u, &v);
    EXPECT_NEAR(1.0, u, 1e-9);
    EXPECT_NEAR(1.0, v, 1e-9);
}

TEST(CropFrameMaps, AxisAlignedFrameHasTheDefaultMapAndADegenerateOneNoNumbersOfNothing)
{
    CCropFrame f;
    MakeFrame(&f, 1000, 1000, 0, 50, 400, 250);
    const double expectU[6] = {0, 0, 0, 1.0 / 400, 0, 0};
    const double expectV[6] = {0, 0, 0, 0, 1.0 / 200, -50.0 / 200};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(expectU[i], f.m_dInvU[i], 1e-12) << i;
        EXPECT_NEAR(expectV[i], f.m_dInvV[i], 1e-12) << i;
    }
    // All corners in one point: no system to solve, no division by zero.
    MakeFrame(&f, 1000, 1000, 30, 30, 30, 30);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(f.m_dInvU[i]));
        EXPECT_TRUE(std::isfinite(f.m_dInvV[i]));
    }
}

TEST(CropFrameMaps, BoundsHoldTheCornersWhereverTheFrameLies)
{
    struct Case {
        POINT c[4];
        RECT expected;
    } cases[] = {
        {{{10, 20}, {50, 5}, {60, 40}, {0, 30}}, {0, 5, 60, 40}},
        // wholly left of and above the canvas
        {{{-300, -200}, {-100, -210}, {-90, -50}, {-320, -60}}, {-320, -210, -90, -50}},
        // far beyond 20000
        {{{25000, 30000}, {41000, 30500}, {40000, 45000}, {24000, 44000}}, {24000, 30000, 41000, 45000}},
    };
    for (const Case& cs : cases) {
        CCropFrame f;
        SetCorners(&f, cs.c);
        const RECT r = f.GetBounds();
        EXPECT_EQ(cs.expected.left, r.left);
        EXPECT_EQ(cs.expected.top, r.top);
        EXPECT_EQ(cs.expected.right, r.right);
        EXPECT_EQ(cs.expected.bottom, r.bottom);
    }
}

TEST(CropFrameMaps, EdgeLengthsAreTruncated)
{
    const POINT c[4] = {{0, 0}, {300, 0}, {250, 150}, {50, 150}};
    CCropFrame f;
    SetCorners(&f, c);
    EXPECT_EQ(300, f.EdgeLength(0));
    EXPECT_EQ(158, f.EdgeLength(1));  // sqrt(50^2 + 150^2) = 158.11
    EXPECT_EQ(200, f.EdgeLength(2));
    EXPECT_EQ(158, f.EdgeLength(3));
}

}  // namespace
