#include "engine/QuadWarp.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace enginetest;

namespace {

QuadWarpParams Params(std::initializer_list<double> ax, std::initializer_list<double> ay, int w, int h, BOOL absolute)
{
    QuadWarpParams p;
    memset(&p, 0, sizeof(p));
    std::copy(ax.begin(), ax.end(), p.ax);
    std::copy(ay.begin(), ay.end(), p.ay);
    p.nWidth = w;
    p.nHeight = h;
    p.crFill = Bgra(10, 20, 30, 40);
    p.bAbsolute = absolute;
    return p;
}

HRESULT Warp(CQuadWarp& q, CLPImage* src, CLPImage* dst, const QuadWarpParams& p)
{
    q.SetImages(src, dst);
    return q.Process(&p);
}

// A smooth picture: neighbouring pixels differ by a few levels.
void Ramp(CLPImage* img, int w, int h)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->PutPixel(x, y, Bgra(x * 3, y * 4, 100 + x + y, 200 + (x + y) % 50));
}

TEST(QuadWarp, TheIdentityQuadrilateralIsTheIdentity)
{
    // Absolute mode: the polynomials give fractions of the source size; with sizes of two's
    // powers the fractions are exact.
    CLPImage src, dst;
    NoiseImage(&src, 64, 32, 4);
    CQuadWarp q;
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 1.0 / 64, 0, 0}, {0, 0, 0, 0, 1.0 / 32, 0}, 64, 32, TRUE)), 0);
    EXPECT_TRUE(SameBytes(src, dst));
    for (size_t i = 0; i < 64 * 32; ++i)
        ASSERT_EQ(src.m_pData[i].alpha, dst.m_pData[i].alpha) << i;
}

TEST(QuadWarp, RelativeModeNearIdentityAndConstantMaps)
{
    CLPImage src, dst;
    Ramp(&src, 40, 30);
    CQuadWarp q;
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 39, 0, 0}, {0, 0, 0, 0, 29, 0}, 40, 30, FALSE)), 0);
    ASSERT_EQ(dst.m_nWidth, 40u);
    ASSERT_EQ(dst.m_nHeight, 30u);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const CPixel a = src.GetPixel2(x, y), b = dst.GetPixel2(x, y);
            EXPECT_LE(std::abs(a.blue - b.blue), 6) << x << "," << y;
            EXPECT_LE(std::abs(a.green - b.green), 6) << x << "," << y;
            EXPECT_LE(std::abs(a.red - b.red), 6) << x << "," << y;
            EXPECT_EQ(b.alpha, 255);
        }

    // X = Y = 5 everywhere: source pixel (5, 5), a value of 200 darkened to 198
    src.PutPixel(5, 5, Bgra(200, 100, 0, 7));
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 0, 0, 5}, {0, 0, 0, 0, 0, 5}, 3, 2, FALSE)), 0);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(dst.m_pData[i].Value(), Bgra(198, 98, 0, 255).Value());
}

TEST(QuadWarp, OutsideTheSource)
{
    CLPImage src, dst;
    Ramp(&src, 16, 16);
    CQuadWarp q;
    // relative: the fill colour, darkened like any sample, and opaque
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 0, 0, 40}, {0, 0, 0, 0, 0, 3}, 2, 2, FALSE)), 0);
    EXPECT_EQ(dst.m_pData[0].Value(), Bgra(8, 18, 28, 255).Value());

    // A position just left of the source (-1 < X < 0) is outside too: blending there would
    // extrapolate from the first two columns and wrap around.
    src.PutPixel(0, 5, Bgra(0, 0, 0, 255));
    src.PutPixel(1, 5, Bgra(255, 255, 255, 255));
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 0, 0, -0.5}, {0, 0, 0, 0, 0, 5}, 2, 2, FALSE)), 0);
    EXPECT_EQ(dst.m_pData[0].Value(), Bgra(8, 18, 28, 255).Value());

    // absolute: the nearest source pixel's colour, transparent
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 1.0 / 16, 0, 0}, {0, 0, 0, 0, 1.0 / 16, 0}, 4, 4, TRUE)), 0);
    QuadWarpParams away = Params({0, 0, 0, 1.0 / 16, 0, 0}, {0, 0, 0, 0, 1.0 / 16, 0}, 3, 3, TRUE);
    away.nOffsetX = 100;
    away.nOffsetY = -50;
    ASSERT_EQ(Warp(q, &src, &dst, away), 0);
    CPixel corner = src.GetPixel2(15, 0);
    corner.alpha = 0;
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(dst.m_pData[i].Value(), corner.Value()) << i;

    // halfway over the right edge: half the alpha of the last column
    QuadWarpParams edge = Params({0, 0, 0, 0, 0, 15.5 / 16}, {0, 0, 0, 0, 0, 4.0 / 16}, 1, 1, TRUE);
    ASSERT_EQ(Warp(q, &src, &dst, edge), 0);
    EXPECT_NEAR(dst.m_pData[0].alpha, src.GetPixel2(15, 4).alpha / 2, 1);
    EXPECT_EQ(dst.m_pData[0].red, src.GetPixel2(15, 4).red);
}

TEST(QuadWarp, SizesAndRefusals)
{
    CLPImage src, dst;
    Ramp(&src, 8, 8);
    CQuadWarp q;
    ASSERT_EQ(Warp(q, &src, &dst, Params({0}, {0}, 0, 0, FALSE)), 0);
    EXPECT_EQ(dst.m_nWidth, 0u);
    EXPECT_EQ(dst.m_nHeight, 0u);
    EXPECT_EQ(Warp(q, &src, &dst, Params({0}, {0}, -1, 4, FALSE)), E_FAIL);
    q.SetImages(&src, &dst);
    EXPECT_EQ(q.Process(nullptr), E_FAIL);
    // coefficients that are not numbers, or huge, land outside without harm
    const double nan = std::nan("");
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 0, 0, nan}, {0, 0, 0, 0, 0, 1e300}, 2, 2, FALSE)), 0);
    EXPECT_EQ(dst.m_pData[0].Value(), Bgra(8, 18, 28, 255).Value());
    ASSERT_EQ(Warp(q, &src, &dst, Params({0, 0, 0, 0, 0, nan}, {0, 0, 0, 0, 0, -1e300}, 2, 2, TRUE)), 0);
    EXPECT_EQ(dst.m_pData[0].alpha, 0);
}

}  // namespace
