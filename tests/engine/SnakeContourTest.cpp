#include "engine/SnakeContour.h"

#include "tests/engine/EngineTestUtil.h"

#include <vector>

using namespace enginetest;

namespace {

// A dark square (20..39 on both axes) on a light ground.
void DarkSquare(CLPImage* img)
{
    FillImage(img, 60, 60, Bgra(230, 230, 230, 255));
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            img->PutPixel(x, y, Bgra(30, 30, 30, 255));
}

std::vector<POINT> Square(int lo, int hi, int step)
{
    std::vector<POINT> pts;
    for (int x = lo; x < hi; x += step)
        pts.push_back(POINT{x, lo});
    for (int y = lo; y < hi; y += step)
        pts.push_back(POINT{hi, y});
    for (int x = hi; x > lo; x -= step)
        pts.push_back(POINT{x, hi});
    for (int y = hi; y > lo; y -= step)
        pts.push_back(POINT{lo, y});
    pts.push_back(pts.front());
    return pts;
}

HRESULT Fit(CSnakeContour& s, CLPChannel* src, CLPChannel* dst, CLPImage* img, const std::vector<POINT>& pts,
            BOOL inward, int spacing)
{
    SnakeParams p{pts.data(), (int32_t)pts.size(), img, inward, spacing};
    s.SetChannels(src, dst);
    return s.ProcessChannel(&p);
}

int Area(const CLPChannel& ch)
{
    int n = 0;
    for (size_t i = 0; i < (size_t)ch.m_nWidth * ch.m_nHeight; ++i)
        n += ch.m_pData[i] >= 128;
    return n;
}

// Pixels of the mask outside the square grown by `slack`.
int Outside(const CLPChannel& ch, int slack)
{
    int n = 0;
    for (int y = 0; y < (int)ch.m_nHeight; ++y)
        for (int x = 0; x < (int)ch.m_nWidth; ++x)
            if (*ch.GetPixelPtr(x, y) >= 128 && (x < 20 - slack || x >= 40 + slack || y < 20 - slack || y >= 40 + slack))
                ++n;
    return n;
}

TEST(SnakeContour, ContractsOntoTheEdges)
{
    CLPImage img;
    DarkSquare(&img);
    CLPChannel src, dst;
    FillChannel(&src, 60, 60, 0);
    CSnakeContour s;
    ASSERT_EQ(Fit(s, &src, &dst, &img, Square(14, 46, 8), FALSE, 16), 0);
    EXPECT_EQ(dst.m_nWidth, 60u);
    EXPECT_EQ(Outside(dst, 2), 0);
    EXPECT_GT(Area(dst), 150);
    ASSERT_GE(s.m_points.size(), 4u);
    for (const POINT& p : s.m_points) {
        // every point sits on the two columns or rows where the strength peaks
        const bool onX = p.x == 19 || p.x == 20 || p.x == 39 || p.x == 40;
        const bool onY = p.y == 19 || p.y == 20 || p.y == 39 || p.y == 40;
        EXPECT_TRUE((onX || onY) && p.x >= 19 && p.x <= 40 && p.y >= 19 && p.y <= 40) << p.x << "," << p.y;
    }
    EXPECT_EQ(s.m_points.front().x, s.m_points.back().x);
    EXPECT_EQ(s.m_points.front().y, s.m_points.back().y);

    // pulled harder toward the centre, it ends no larger
    CLPChannel inward;
    ASSERT_EQ(Fit(s, &src, &inward, &img, Square(14, 46, 8), TRUE, 16), 0);
    EXPECT_LE(Area(inward), Area(dst));
}

TEST(SnakeContour, ResamplingKeepsPointsApartButNotTooFar)
{
    // Drawn one pixel apart, as a lasso draws: close points thin out to about 3 pixels
    // instead of vanishing all at once.
    CLPImage img;
    DarkSquare(&img);
    CLPChannel src, dst;
    FillChannel(&src, 60, 60, 0);
    CSnakeContour s;
    ASSERT_EQ(Fit(s, &src, &dst, &img, Square(14, 46, 1), FALSE, 16), 0);
    EXPECT_EQ(Outside(dst, 2), 0);
    EXPECT_GT(Area(dst), 150);

    // a coarse square gets midpoints, so no gap stays longer than twice the spacing
    ASSERT_EQ(Fit(s, &src, &dst, &img, Square(10, 50, 40), FALSE, 16), 0);
    for (size_t i = 1; i < s.m_points.size(); ++i) {
        const double dx = s.m_points[i].x - s.m_points[i - 1].x, dy = s.m_points[i].y - s.m_points[i - 1].y;
        EXPECT_LE(dx * dx + dy * dy, 32.0 * 32.0);
        EXPECT_GE(dx * dx + dy * dy, 9.0);
    }
    // Spacings below 3 pixels make midpoints that the next sweep drops again; the run
    // still ends.
    for (int spacing : {2, 1, 0})
        Fit(s, &src, &dst, &img, Square(10, 50, 8), FALSE, spacing);
}

TEST(SnakeContour, Refusals)
{
    CLPImage img;
    DarkSquare(&img);
    CLPChannel src, dst;
    FillChannel(&src, 60, 60, 0);
    CSnakeContour s;
    std::vector<POINT> open = Square(14, 46, 8);
    open.pop_back();
    EXPECT_EQ(Fit(s, &src, &dst, &img, open, FALSE, 16), E_FAIL);
    // everything within 3 pixels of the start: fewer than 3 distinct points remain
    EXPECT_EQ(Fit(s, &src, &dst, &img, {{30, 30}, {31, 30}, {31, 31}, {30, 30}}, FALSE, 16), E_FAIL);
    CLPImage none;
    EXPECT_EQ(Fit(s, &src, &dst, &img, {}, FALSE, 16), E_FAIL);
    EXPECT_EQ(Fit(s, &src, &dst, &none, Square(14, 46, 8), FALSE, 16), E_FAIL);
    s.SetChannels(&src, &dst);
    EXPECT_EQ(s.ProcessChannel(nullptr), E_FAIL);
}

}  // namespace
