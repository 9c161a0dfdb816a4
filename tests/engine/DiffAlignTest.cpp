#include "engine/DiffAlign.h"

#include "tests/engine/EngineTestUtil.h"

#include <cmath>
#include <cstdlib>

using namespace enginetest;

namespace {

// A textured scene without repeats: random values on a 9-pixel lattice, interpolated.
struct Scene {
    int cells;
    std::vector<int> lattice;
    explicit Scene(int n) : cells(n), lattice((size_t)n * n * 3)
    {
        uint32_t s = 7;
        for (int& v : lattice) {
            s = s * 1664525u + 1013904223u;
            v = 30 + (int)(s >> 24) * 190 / 255;
        }
    }
    CPixel At(int x, int y) const
    {
        const int gx = x / 9, gy = y / 9, fx = x % 9, fy = y % 9;
        int c[3];
        for (int k = 0; k < 3; ++k) {
            auto v = [&](int i, int j) { return lattice[((size_t)j * cells + i) * 3 + k]; };
            const int top = v(gx, gy) * (9 - fx) + v(gx + 1, gy) * fx;
            const int bottom = v(gx, gy + 1) * (9 - fx) + v(gx + 1, gy + 1) * fx;
            c[k] = (top * (9 - fy) + bottom * fy) / 81;
        }
        return Bgra(c[0], c[1], c[2], 255);
    }
};

// The scene as the background shot, and as the subject shot moved by (dx, dy) with a flat
// disc (the subject) in front of it at (cx, cy).
void MakeShots(CLPImage* reference, CLPImage* subject, int w, int h, int dx, int dy, int cx, int cy, int r)
{
    Scene scene((std::max(w, h) + 40) / 9 + 2);
    ASSERT_EQ(reference->Create((UINT)w, (UINT)h), 0);
    ASSERT_EQ(subject->Create((UINT)w, (UINT)h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            reference->PutPixel(x, y, scene.At(x + 10, y + 10));
            CPixel p = scene.At(x - dx + 10, y - dy + 10);
            if (r > 0 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                p = Bgra(255, 255, 255, 255);  // brighter than anything in the scene
            p.alpha = 200;  // the layer's own transparency, which the run must keep
            subject->PutPixel(x, y, p);
        }
}

HRESULT Align(CDiffAlign& d, CLPImage* subject, CLPImage* reference, CLPImage* dst)
{
    DiffAlignParams p = {reference, 20, 20};
    d.SetImages(subject, dst);
    return d.Process(&p);
}

TEST(DiffAlign, RefusesShotsItCannotCompare)
{
    const struct {
        const char* what;
        int w, h, rw, rh;
        CPixel subject, reference;
        HRESULT expected;
    } cases[] = {
        {"sizes differ", 600, 600, 600, 601, Bgra(9, 9, 9, 255), Bgra(9, 9, 9, 255), 1},
        {"too small", 400, 500, 400, 500, Bgra(9, 9, 9, 255), Bgra(9, 9, 9, 255), 2},
        {"narrow strip: passes the size check, has no blocks", 512, 100, 512, 100, Bgra(9, 9, 9, 255),
         Bgra(9, 9, 9, 255), 25},
        {"thumbnail one pixel high", 700, 8, 700, 8, Bgra(9, 9, 9, 255), Bgra(9, 9, 9, 255), 25},
        {"not the same scene", 600, 520, 600, 520, Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255), 15},
        // a blown-out backdrop has no edges: no block is matched at all
        {"flat white backdrop", 600, 520, 600, 520, Bgra(255, 255, 255, 255), Bgra(255, 255, 255, 255), 25},
    };
    for (const auto& c : cases) {
        CLPImage subject, reference, dst;
        FillImage(&subject, c.w, c.h, c.subject);
        FillImage(&reference, c.rw, c.rh, c.reference);
        CDiffAlign d;
        EXPECT_EQ(Align(d, &subject, &reference, &dst), c.expected) << c.what;
    }
    CLPImage a, dst;
    FillImage(&a, 600, 600, Bgra(1, 1, 1, 255));
    CDiffAlign d;
    EXPECT_EQ(Align(d, &a, nullptr, &dst), E_FAIL);
    d.SetImages(&a, &dst);
    EXPECT_EQ(d.Process(nullptr), E_FAIL);
}

TEST(DiffAlign, RefusesToWriteOverEitherShot)
{
    CLPImage subject, reference, before;
    MakeShots(&reference, &subject, 600, 520, 0, 0, 0, 0, 0);
    ASSERT_TRUE(before.DuplicateFrom(&reference));
    CDiffAlign d;
    EXPECT_EQ(Align(d, &subject, &reference, &subject), E_FAIL) << "over the subject shot";
    EXPECT_EQ(Align(d, &subject, &reference, &reference), E_FAIL) << "over the reference";
    EXPECT_TRUE(SameBytes(reference, before));
}

TEST(DiffAlign, AffineFitFromThreeBlocks)
{
    // matches moved by (5, -3) and scaled by 1.01 about the origin
    auto block = [](int x, int y) {
        DiffBlock b = {x, y, 0, 0, 1, 1};
        b.matchX = (int)std::lround(x * 1.01 + 5);
        b.matchY = (int)std::lround(y * 1.01 - 3);
        return b;
    };
    const struct {
        const char* what;
        DiffBlock a, b, c;
        bool solvable;
    } cases[] = {
        {"a triangle", block(100, 120), block(500, 140), block(300, 400), true},
        // A and B on one line through the origin: elimination in this order meets a zero pivot
        {"A and B in line with the origin", block(100, 300), block(200, 600), block(400, 100), true},
        {"all three in one line", block(100, 100), block(200, 150), block(400, 250), false},
    };
    for (const auto& c : cases) {
        double u[6] = {};
        ASSERT_EQ(CDiffAlign::FitAffine(c.a, c.b, c.c, u), c.solvable) << c.what;
        if (!c.solvable)
            continue;
        for (const DiffBlock* p : {&c.a, &c.b, &c.c}) {
            EXPECT_NEAR(u[0] * p->x + u[1] * p->y + u[2], p->matchX, 1e-6) << c.what;
            EXPECT_NEAR(u[3] * p->x + u[4] * p->y + u[5], p->matchY, 1e-6) << c.what;
        }
    }
}

TEST(DiffAlign, IdenticalShotsGiveTheIdentityAndNoDifference)
{
    CLPImage subject, reference, dst;
    MakeShots(&reference, &subject, 640, 520, 0, 0, 0, 0, 0);
    CDiffAlign d;
    ASSERT_EQ(Align(d, &subject, &reference, &dst), 0);
    const double identity[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(d.m_u[i], identity[i], 1e-6) << "u" << i;
    // perfect matches: every block's error is 0
    EXPECT_EQ(d.m_blockA.error, 0);
    EXPECT_EQ(d.m_blockB.error, 0);
    EXPECT_EQ(d.m_blockC.error, 0);
    int outside = 0, different = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 640; ++x) {
            const CPixel p = dst.GetPixel2(x, y);
            if (x == 0 || y == 0 || x == 639 || y == 519)
                outside += p != Bgra(0, 0, 0, 0);
            else
                different += p.alpha > 3;
        }
    EXPECT_EQ(outside, 0) << "the outermost rows and columns sample nothing";
    EXPECT_EQ(different, 0);
}

TEST(DiffAlign, ShiftedSubjectShotIsAlignedAndTheSubjectCutOut)
{
    // a landscape shape whose thumbnail height is truncated (64 x 42)
    const int w = 1000, h = 663, dx = 5, dy = -3, cx = 520, cy = 330, r = 70;
    CLPImage subject, reference, dst;
    MakeShots(&reference, &subject, w, h, dx, dy, cx, cy, r);
    CLPImage subjectBefore, referenceBefore;
    ASSERT_TRUE(subjectBefore.DuplicateFrom(&subject));
    ASSERT_TRUE(referenceBefore.DuplicateFrom(&reference));

    CDiffAlign d;
    ProgressLog::Calls().clear();
    d.SetCallback(&ProgressLog::Record);
    d.SetProgressRange(0, 100);
    ASSERT_EQ(Align(d, &subject, &reference, &dst), 0);
    EXPECT_EQ(ProgressLog::Values().back(), 100);
    EXPECT_NEAR(d.m_u[0], 1, 0.002);
    EXPECT_NEAR(d.m_u[4], 1, 0.002);
    EXPECT_NEAR(d.m_u[2], dx, 1.0);
    EXPECT_NEAR(d.m_u[5], dy, 1.0);

    // the matte: high on the disc (seen in the reference's geometry), low elsewhere; the
    // scene is at least 35 below white in each colour
    int missed = 0, spurious = 0, area = 0;
    for (int y = 10; y < h - 10; ++y)
        for (int x = 10; x < w - 10; ++x) {
            const double dist = std::hypot(x + dx - cx, y + dy - cy);
            const int a = dst.GetPixel2(x, y).alpha;
            if (dist < r - 1.5) {
                ++area;
                missed += a < 60;
            } else if (dist > r + 1.5) {
                spurious += a > 40;
            }
        }
    EXPECT_GT(area, 14000);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(spurious, 0);

    // both shots are only read: the subject shot is usually the layer itself
    EXPECT_TRUE(SameBytes(subject, subjectBefore));
    EXPECT_TRUE(SameBytes(reference, referenceBefore));
}

}  // namespace

// Esc in the progress dialog sets the job's abort flag while the alignment runs. It must stop
// at its next check wherever that is, say so by failing, and leave the flag set for the caller
// that tells a cancel from a failure; both shots stay as they were.
TEST(DiffAlign, ACancelDuringTheRunEndsItWithAFailure)
{
    const int w = 600, h = 520;
    CLPImage subject, reference;
    MakeShots(&reference, &subject, w, h, 3, 2, 300, 260, 60);
    CLPImage subjectBefore;
    ASSERT_TRUE(subjectBefore.DuplicateFrom(&subject));

    // How many reports a whole run makes.
    CDiffAlign whole;
    CLPImage dst;
    whole.SetCallback(&abortat::Report);
    whole.SetProgressRange(0, 100);
    abortat::target = nullptr;
    abortat::reports = 0;
    ASSERT_EQ(Align(whole, &subject, &reference, &dst), 0);
    const int reports = abortat::reports;
    ASSERT_GE(reports, 8);

    // Esc after any report but the two final ones (after which nothing is left to stop).
    for (int at = 1; at < reports - 1; ++at) {
        SCOPED_TRACE(at);
        CDiffAlign d;
        CLPImage out;
        d.SetCallback(&abortat::Report);
        d.SetProgressRange(0, 100);
        abortat::target = &d;
        abortat::at = at;
        abortat::reports = 0;
        EXPECT_NE(Align(d, &subject, &reference, &out), 0);
        EXPECT_NE(d.m_bAbort.load(), 0);
    }
    abortat::target = nullptr;
    EXPECT_EQ(memcmp(subject.m_pData, subjectBefore.m_pData, (size_t)w * h * 4), 0);
}
