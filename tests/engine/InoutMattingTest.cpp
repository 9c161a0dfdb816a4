#include "engine/InoutMatting.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace enginetest;

namespace {

// Big enough that the spreading steps (a 140th of the picture's diagonal scale) reach
// past the blur's cut-off; on tiny pictures the known colours do not spread.
const int kSize = 256;
const int kCentre = 128;

// A subject colour inside a disc, the backdrop outside, and between radius 64 and 96 a
// linear blend whose coverage is known. The inner mark ends at 64, the outer at 96.
struct Scene {
    CLPImage image;
    CLPChannel inside, outside;
    std::vector<double> coverage;
};

double Cover(int x, int y)
{
    const double d = std::hypot(x - kCentre, y - kCentre);
    const double a = (96.0 - d) / 32.0;
    return a < 0 ? 0 : (a > 1 ? 1 : a);
}

void MakeScene(Scene* s, CPixel fore, CPixel back)
{
    ASSERT_EQ(s->image.Create(kSize, kSize), 0);
    FillChannel(&s->inside, kSize, kSize, 0);
    FillChannel(&s->outside, kSize, kSize, 0);
    s->coverage.assign(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double a = Cover(x, y), d = std::hypot(x - kCentre, y - kCentre);
            auto mix = [&](int f, int b) { return (BYTE)std::lround(a * f + (1 - a) * b); };
            s->image.PutPixel(x, y, Bgra(mix(fore.blue, back.blue), mix(fore.green, back.green), mix(fore.red, back.red), 255));
            s->coverage[(size_t)y * kSize + x] = a;
            *s->inside.GetPixelPtr(x, y) = d <= 64 ? 255 : 0;
            *s->outside.GetPixelPtr(x, y) = d < 96 ? 255 : 0;
        }
}

HRESULT RunMatting(CInoutMatting& m, Scene& s, CLPImage* dst)
{
    InoutParams p{&s.inside, &s.outside, 0, 0};
    m.SetImages(&s.image, dst);
    return m.Process(&p);
}

// Channel values of 0 and 255 survive the spreading exactly (the blurred colour and the
// blurred alpha truncate alike), so the recovered matte is the blend's coverage.
TEST(InoutMatting, RecoversTheCoverageOfABlendedEdge)
{
    Scene s;
    MakeScene(&s, Bgra(0, 0, 255, 255), Bgra(255, 0, 0, 255));
    CLPImage dst;
    CInoutMatting m;
    ProgressLog::Calls().clear();
    m.SetCallback(ProgressLog::Record);
    m.SetProgressRange(0, 100);
    ASSERT_EQ(RunMatting(m, s, &dst), 0);
    int band = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const CPixel got = dst.GetPixel2(x, y), src = s.image.GetPixel2(x, y);
            const double d = std::hypot(x - kCentre, y - kCentre);
            if (d >= 96) {
                EXPECT_EQ(got.Value(), 0u) << x << "," << y;
                continue;
            }
            EXPECT_TRUE(got == src) << "colours are kept";
            if (d <= 64) {
                EXPECT_EQ(got.alpha, 255);
            } else {
                EXPECT_NEAR(got.alpha, 255 * s.coverage[(size_t)y * kSize + x], 3) << x << "," << y;
                ++band;
            }
        }
    EXPECT_GT(band, 10000);
    const std::vector<int> v = ProgressLog::Values();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front(), 2);
    EXPECT_EQ(v.back(), 100);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_TRUE(m.m_fore.m_pData == nullptr && m.m_back.m_pData == nullptr) << "work images released";

    // the same masks again give the same matte
    CLPImage again;
    ASSERT_EQ(RunMatting(m, s, &again), 0);
    EXPECT_TRUE(SameBytes(dst, again));
}

// Band pixels whose colour is placed by hand relative to the two spread colours.
TEST(InoutMatting, AlphaFromTheColourLine)
{
    const struct {
        const char* what;
        CPixel fore, back, probe;
        int alpha;
        int slack;
    } cases[] = {
        {"exactly the backdrop", Bgra(0, 0, 255, 255), Bgra(255, 0, 0, 255), Bgra(255, 0, 0, 255), 0, 0},
        {"exactly the subject", Bgra(0, 0, 255, 255), Bgra(255, 0, 0, 255), Bgra(0, 0, 255, 255), 255, 0},
        // Beyond the backdrop on the line: the projection's magnitude, not 0. With w = 54,
        // e = 234, o = 180: (2916 - 54756 + 32400) x 255 / 64800 = -76. The backdrop's 128s
        // drift a little while they spread.
        {"beyond the backdrop", Bgra(0, 0, 255, 255), Bgra(128, 0, 128, 255), Bgra(166, 0, 89, 255), 76, 6},
        // subject and backdrop closer than 8 (here equal): the distance ratio, 5 x 255 / 10
        {"close colours", Bgra(255, 255, 255, 255), Bgra(255, 255, 255, 255), Bgra(250, 255, 255, 255), 127, 0},
    };
    for (const auto& c : cases) {
        Scene s;
        MakeScene(&s, c.fore, c.back);
        // a band pixel far from both marks takes the probe colour
        s.image.PutPixel(kCentre, kCentre - 80, c.probe);
        CLPImage dst;
        CInoutMatting m;
        ASSERT_EQ(RunMatting(m, s, &dst), 0) << c.what;
        EXPECT_NEAR(dst.GetPixel2(kCentre, kCentre - 80).alpha, c.alpha, c.slack) << c.what;
    }
}

// Thin strokes of the inner mark far out in the backdrop fade below the cut-off in the
// first blur and leave the known set, which then shrinks while the subject's colour is
// still spreading towards the band. Spreading goes on as long as new pixels are reached,
// so the band's matte is the one the plain disc gives.
TEST(InoutMatting, FadingStrokesDoNotEndTheSpreading)
{
    const int size = 600, c = 300;
    CLPImage image;
    ASSERT_EQ(image.Create(size, size), 0);
    CLPChannel disc, outside, striped;
    FillChannel(&disc, size, size, 0);
    FillChannel(&outside, size, size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c), a = std::min(1.0, std::max(0.0, (160 - d) / 60));
            // white subject, dark red backdrop
            const BYTE gb = (BYTE)std::lround(255 * a), red = (BYTE)std::lround(255 * a + 128 * (1 - a));
            image.PutPixel(x, y, Bgra(gb, gb, red, 255));
            *disc.GetPixelPtr(x, y) = d <= 100 ? 255 : 0;
            *outside.GetPixelPtr(x, y) = d < 160 ? 255 : 0;
        }
    striped.CopyFrom(&disc);
    for (int y = 0; y < size; y += 25)
        for (int x = 0; x < size; ++x)
            if (std::hypot(x - c, y - c) > 200)
                *striped.GetPixelPtr(x, y) = 255;

    CInoutMatting m;
    CLPImage plain, withStrokes;
    InoutParams p{&disc, &outside, 0, 0};
    m.SetImages(&image, &plain);
    ASSERT_EQ(m.Process(&p), 0);
    p.pInside = &striped;
    m.SetImages(&image, &withStrokes);
    ASSERT_EQ(m.Process(&p), 0);
    int band = 0, differ = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (*disc.GetPixelPtr(x, y) != 0 || *outside.GetPixelPtr(x, y) != 255)
                continue;
            ++band;
            const int a = plain.GetPixel2(x, y).alpha, b = withStrokes.GetPixel2(x, y).alpha;
            if (a != b && differ++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << ": " << a << " against " << b;
        }
    EXPECT_GT(band, 40000);
    EXPECT_EQ(differ, 0);
}

TEST(InoutMatting, Refusals)
{
    Scene s;
    MakeScene(&s, Bgra(40, 50, 220, 255), Bgra(200, 120, 30, 255));
    CInoutMatting m;
    CLPImage dst;
    FillImage(&dst, 3, 3, Bgra(1, 2, 3, 4));
    CLPImage before;
    before.DuplicateFrom(&dst);

    // masks of another size leave the destination as it was
    CLPChannel small;
    FillChannel(&small, kSize - 1, kSize, 255);
    InoutParams wrong{&s.inside, &small, 0, 0};
    m.SetImages(&s.image, &dst);
    EXPECT_EQ(m.Process(&wrong), E_FAIL);
    EXPECT_TRUE(SameBytes(dst, before));
    InoutParams missing{nullptr, &s.outside, 0, 0};
    EXPECT_EQ(m.Process(&missing), E_FAIL);
    EXPECT_EQ(m.Process(nullptr), E_FAIL);

    // nothing undecided: every pixel is known
    CLPChannel all;
    FillChannel(&all, kSize, kSize, 255);
    InoutParams known{&all, &s.outside, 0, 0};
    EXPECT_EQ(m.Process(&known), E_FAIL);
}

TEST(InoutMatting, NoInnerMarkStillFinishes)
{
    Scene s;
    MakeScene(&s, Bgra(40, 50, 220, 255), Bgra(200, 120, 30, 255));
    FillChannel(&s.inside, kSize, kSize, 0);
    CLPChannel insideBefore, outsideBefore;
    insideBefore.CopyFrom(&s.inside);
    outsideBefore.CopyFrom(&s.outside);
    CInoutMatting m;
    CLPImage dst;
    ASSERT_EQ(RunMatting(m, s, &dst), 0);
    EXPECT_TRUE(SameBytes(s.inside, insideBefore));
    EXPECT_TRUE(SameBytes(s.outside, outsideBefore));
}

}  // namespace
