#include "engine/PolygonToMask.h"

#include "tests/engine/EngineTestUtil.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace enginetest;

namespace {

std::vector<POINT> Closed(std::vector<POINT> pts)
{
    pts.push_back(pts.front());
    return pts;
}

// The rasteriser's rule tested pixel by pixel against every edge, with exact crossings:
// a sample counts an edge on whose half-open row range it lies when the edge crosses its
// row strictly to its left. Coordinates in eighths of a pixel.
bool InsideRef(const std::vector<POINT>& pts, int64_t sx8, int64_t sy8)
{
    int count = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const int64_t x0 = 8 * (int64_t)pts[i - 1].x, y0 = 8 * (int64_t)pts[i - 1].y;
        const int64_t x1 = 8 * (int64_t)pts[i].x, y1 = 8 * (int64_t)pts[i].y;
        if (y0 == y1 || sy8 < std::min(y0, y1) || sy8 >= std::max(y0, y1))
            continue;
        // crossing x - sample x = ((sy - y0) (x1 - x0) + (x0 - sx) (y1 - y0)) / (y1 - y0)
        const int64_t num = (sy8 - y0) * (x1 - x0) + (x0 - sx8) * (y1 - y0);
        if ((num < 0) == (y1 > y0) && num != 0)
            ++count;
    }
    return count & 1;
}

std::vector<int> Reference(const std::vector<POINT>& pts, int w, int h)
{
    int minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
    for (const POINT& p : pts) {
        minX = std::min(minX, (int)p.x);
        maxX = std::max(maxX, (int)p.x);
        minY = std::min(minY, (int)p.y);
        maxY = std::max(maxY, (int)p.y);
    }
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, w);
    maxY = std::min(maxY, h);
    std::vector<int> v((size_t)w * h, 0);
    for (int y = minY; y < maxY; ++y)
        for (int x = minX; x < maxX; ++x)
            if (InsideRef(pts, 8 * x, 8 * y))
                v[(size_t)y * w + x] = 255;
    std::vector<int> out = v;
    for (int y = minY + 1; y <= maxY - 2; ++y)
        for (int x = minX + 1; x <= maxX - 2; ++x) {
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    edge |= v[(size_t)(y + dy) * w + x + dx] != v[(size_t)y * w + x];
            if (!edge)
                continue;
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    n += InsideRef(pts, 8 * x - 3 + 2 * k, 8 * y - 3 + 2 * j);
            out[(size_t)y * w + x] = n == 16 ? 255 : n * 16;
        }
    return out;
}

std::vector<int> Rasterise(const std::vector<POINT>& pts, int w, int h)
{
    CLPChannel ch;
    FillChannel(&ch, w, h, 0);
    EXPECT_EQ(PolygonToMask(pts, &ch), 0);
    return ChannelValues(ch);
}

double Coverage(const std::vector<int>& v)
{
    double s = 0;
    for (int a : v)
        s += a / 255.0;
    return s;
}

TEST(PolygonToMask, SquareFillsItsUpperLeftSamples)
{
    const std::vector<int> v = Rasterise(Closed({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), 30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(v[(size_t)y * 30 + x], (x >= 11 && x <= 19 && y >= 10 && y <= 19) ? 255 : 0) << x << "," << y;
}

// Simple shapes cover about their area (the samples sit on pixel corners, so one row or
// column of the outline may be in or out), and match the per-pixel rule exactly.
TEST(PolygonToMask, ShapesCoverTheirAreaAndFollowThePerPixelRule)
{
    const struct {
        const char* name;
        std::vector<POINT> pts;
        double area, slack;
    } cases[] = {
        {"square", Closed({{20, 20}, {120, 20}, {120, 120}, {20, 120}}), 10000, 110},
        {"triangle", Closed({{10, 10}, {130, 40}, {40, 140}}), 0.5 * std::abs(120.0 * 130 - 30.0 * 30), 120},
        // an L: a 100 x 100 square without its upper right 60 x 60
        {"concave", Closed({{10, 10}, {50, 10}, {50, 70}, {110, 70}, {110, 110}, {10, 110}}), 10000 - 3600, 150},
        // a bow tie: two triangles of 50 x 100 / 2 meeting at (60, 60)
        {"self-intersecting", Closed({{10, 10}, {110, 110}, {110, 10}, {10, 110}}), 5000, 220},
        {"clipped by the channel", Closed({{-40, -30}, {100, 5}, {150, 150}, {20, 160}}), -1, 0},
        {"star", Closed({{75, 5}, {95, 140}, {5, 50}, {145, 50}, {55, 140}}), -1, 0},
    };
    for (const auto& c : cases) {
        const std::vector<int> got = Rasterise(c.pts, 150, 150);
        EXPECT_EQ(got, Reference(c.pts, 150, 150)) << c.name;
        if (c.area > 0) {
            EXPECT_NEAR(Coverage(got), c.area, c.slack) << c.name;
        }
    }
}

TEST(PolygonToMask, RandomPolygonsFollowThePerPixelRule)
{
    uint32_t s = 7;
    auto next = [&](int range) {
        s = s * 1664525u + 1013904223u;
        return (int)((s >> 8) % (uint32_t)range);
    };
    for (int k = 0; k < 40; ++k) {
        std::vector<POINT> pts;
        const int n = 3 + next(9);
        for (int i = 0; i < n; ++i)
            pts.push_back(POINT{next(90) - 10, next(70) - 10});
        pts = Closed(pts);
        EXPECT_EQ(Rasterise(pts, 64, 48), Reference(pts, 64, 48)) << "polygon " << k;
    }
    // Lassos: many short edges that wobble, cross themselves, run along rows and columns
    // and leave the channel on every side, so the outline rows see many spans come and go.
    for (int k = 0; k < 6; ++k) {
        std::vector<POINT> pts;
        const int n = 40 + next(120);
        for (int i = 0; i < n; ++i) {
            const double t = 6.2831853 * i / n, r = 45 + next(40) - (k & 1) * 20;
            POINT p{(LONG)(80 + r * std::cos(t)), (LONG)(60 + r * 0.8 * std::sin(t))};
            if (next(4) == 0 && !pts.empty())
                p.y = pts.back().y;  // a run along the row
            pts.push_back(p);
        }
        pts = Closed(pts);
        EXPECT_EQ(Rasterise(pts, 150, 110), Reference(pts, 150, 110)) << "lasso " << k;
    }
}

TEST(PolygonToMask, EdgesFlatterThanOneIn256)
{
    // A long, nearly horizontal edge must bound the fill on its rows instead of being lost
    // and leaving the rest of the row to the vertical edge alone.
    const std::vector<POINT> wedge = Closed({{0, 0}, {300, 1}, {0, 100}});
    const std::vector<int> v = Rasterise(wedge, 400, 200);
    for (int x = 1; x < 300; ++x)
        EXPECT_EQ(v[x], 0) << x;
    EXPECT_EQ(v, Reference(wedge, 400, 200));

    // A shallow edge from (100, 0) to (400, 3) crosses row 2 at x = 300, not 356.
    const std::vector<POINT> ramp = Closed({{100, 0}, {400, 3}, {400, 10}, {100, 10}});
    const std::vector<int> r = Rasterise(ramp, 420, 20);
    EXPECT_EQ(r[2 * 420 + 250], 255);
    EXPECT_EQ(r[2 * 420 + 350], 0);
    EXPECT_EQ(r[3 * 420 + 360], 255);
}

TEST(PolygonToMask, SlantedEdgesAreAntiAliasedInSixteenths)
{
    const std::vector<int> v = Rasterise(Closed({{5, 5}, {60, 5}, {5, 40}}), 70, 50);
    int partial = 0;
    for (int a : v) {
        EXPECT_TRUE(a == 255 || a % 16 == 0) << a;
        partial += a != 0 && a != 255;
    }
    EXPECT_GT(partial, 20);
    EXPECT_EQ(v[10 * 70 + 10], 255);
}

TEST(PolygonToMask, LongSteepEdgesOnWidePictures)
{
    // dy 3000 over dx 1, sampled 3000 pixels away: products far beyond 32 bits
    const std::vector<POINT> sliver = Closed({{3999, 0}, {4000, 3000}, {0, 3000}});
    CLPChannel ch;
    FillChannel(&ch, 4001, 3001, 0);
    ASSERT_EQ(PolygonToMask(sliver, &ch), 0);
    EXPECT_EQ(*ch.GetPixelPtr(10, 2999), 255);
    EXPECT_EQ(*ch.GetPixelPtr(3990, 2999), 255);
    EXPECT_EQ(*ch.GetPixelPtr(10, 10), 0);
}

TEST(PolygonToMask, RefusalsAndPolygonsOffTheChannel)
{
    CLPChannel ch;
    FillChannel(&ch, 20, 20, 7);
    EXPECT_EQ(PolygonToMask({}, &ch), E_FAIL);
    EXPECT_EQ(PolygonToMask({{1, 1}, {10, 10}}, &ch), E_FAIL);
    EXPECT_EQ(ChannelValues(ch), std::vector<int>(400, 7));
    CLPChannel none;
    EXPECT_EQ(PolygonToMask(Closed({{1, 1}, {10, 1}, {10, 10}}), &none), E_FAIL);
    EXPECT_EQ(PolygonToMask(Closed({{1, 1}, {10, 1}, {10, 10}}), nullptr), E_FAIL);

    for (const auto& pts : {Closed({{-30, 2}, {-5, 2}, {-5, 15}}), Closed({{2, 25}, {15, 25}, {15, 40}}),
                            Closed({{-2000000000, -5}, {2000000000, 3}, {0, 2000000000}})}) {
        CLPChannel c;
        FillChannel(&c, 20, 20, 0);
        ASSERT_EQ(PolygonToMask(pts, &c), 0);
        if (pts[0].x == -30 || pts[0].x == 2) {
            EXPECT_EQ(ChannelValues(c), std::vector<int>(400, 0));
        }
    }
}

}  // namespace
