/*
 * Checks mask growing and shrinking against a slow window search, and mask feathering against a
 * separately computed blur and one-pixel shrink. Small helpers set the source and destination
 * channels, pass the parameters by pointer and return the engine's HRESULT. Where a run overwrites
 * its own input, the expected values are taken first. Several tests keep one engine object for
 * many runs, so state left over from an earlier size, radius or abort would show as a wrong
 * result.
 */
#include "engine/MaskExpand.h"
#include "engine/GaussBlur.h"
#include "engine/MaskFeather.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <vector>

using namespace enginetest;

namespace {

// A positive radius grows the mask, a negative one shrinks it and 0 copies it. The channels are
// set again on each call, so one object can go through many sizes.
HRESULT Expand(CMaskExpand& e, CLPChannel* src, CLPChannel* dst, int radius)
{
    e.SetChannels(src, dst);
    return e.ProcessChannel(&radius);
}

// The square window searched pixel by pixel.
std::vector<int> BruteForce(const CLPChannel& src, int radius)
{
    const int w = (int)src.m_nWidth, h = (int)src.m_nHeight, r = radius < 0 ? -radius : radius;
    std::vector<int> out((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The centre pixel lies in its own window, so it is a valid start for both the maximum
            // and the minimum.
            int v = *src.GetPixelPtr(x, y);
            // The window is cut off at the border: for x = 0 and r = 2 it covers columns 0 to 2.
            // Pixels beyond the edge do not count as 0, so a shrink does not eat in from the
            // border.
            for (int j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j)
                for (int i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i)
                    v = radius > 0 ? std::max(v, (int)*src.GetPixelPtr(i, j)) : std::min(v, (int)*src.GetPixelPtr(i, j));
            out[(size_t)y * w + x] = v;
        }
    return out;
}

// Sparse blobs make the maximum interesting; dense noise the minimum.
void RandomMask(CLPChannel* ch, int w, int h, uint32_t seed, bool sparse)
{
    NoiseChannel(ch, w, h, seed);
    // Only values from 246 to 255 survive. In dense noise the maximum over a large window would be
    // close to 255 nearly everywhere and show little.
    if (sparse)
        for (size_t i = 0; i < (size_t)w * h; ++i)
            ch->m_pData[i] = ch->m_pData[i] > 245 ? ch->m_pData[i] : 0;
}

TEST(MaskExpand, MatchesTheSquareWindowSearch)
{
    // Includes channels one pixel wide or high, and many where the radius exceeds a side, so that
    // the window covers whole rows or columns.
    const struct {
        int w, h;
    } sizes[] = {{37, 23}, {1, 17}, {19, 1}, {1, 1}, {64, 50}, {5, 40}, {133, 9}};
    CMaskExpand e;
    uint32_t seed = 1;
    for (const auto& s : sizes)
        for (int radius : {1, -1, 2, -2, 3, -5, 7, -7, 16, -16, 32, -32, 60}) {
            for (bool sparse : {true, false}) {
                CLPChannel src, dst;
                RandomMask(&src, s.w, s.h, seed++, sparse);
                ASSERT_EQ(Expand(e, &src, &dst, radius), 0);
                EXPECT_EQ(ChannelValues(dst), BruteForce(src, radius))
                    << s.w << "x" << s.h << " radius " << radius << (sparse ? " sparse" : " dense");
            }
        }
}

TEST(MaskExpand, HandWorkedCases)
{
    CMaskExpand e;
    // one pixel grows into a 7 x 7 square, and that square shrinks back to one pixel
    CLPChannel dot, grown, shrunk;
    FillChannel(&dot, 15, 15, 0);
    *dot.GetPixelPtr(7, 7) = 255;
    ASSERT_EQ(Expand(e, &dot, &grown, 3), 0);
    EXPECT_TRUE(e.m_bExpand);
    EXPECT_EQ(e.m_nRadius, 3);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            EXPECT_EQ(*grown.GetPixelPtr(x, y), (x >= 4 && x <= 10 && y >= 4 && y <= 10) ? 255 : 0) << x << "," << y;
    // Only the window around (7, 7), columns and rows 4 to 10, fits wholly inside the grown
    // square, so one pixel is left.
    ASSERT_EQ(Expand(e, &grown, &shrunk, -3), 0);
    EXPECT_FALSE(e.m_bExpand);
    EXPECT_TRUE(SameBytes(shrunk, dot));

    // radius 0 copies
    CLPChannel noise, copy;
    NoiseChannel(&noise, 9, 6, 3);
    ASSERT_EQ(Expand(e, &noise, &copy, 0), 0);
    EXPECT_TRUE(SameBytes(noise, copy));

    // a square at the corner grows only inside the channel
    CLPChannel corner, out;
    FillChannel(&corner, 10, 10, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            *corner.GetPixelPtr(x, y) = 200;
    ASSERT_EQ(Expand(e, &corner, &out, 2), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(*out.GetPixelPtr(x, y), (x <= 3 && y <= 3) ? 200 : 0);
}

TEST(MaskExpand, InPlaceReadsOnlyTheOriginal)
{
    for (int radius : {4, 1, -1, -3}) {
        CLPChannel ch;
        RandomMask(&ch, 30, 20, 9, radius > 0);
        // Must come before the run, which writes its result over the same channel.
        const std::vector<int> want = BruteForce(ch, radius);
        CMaskExpand e;
        ASSERT_EQ(Expand(e, &ch, &ch, radius), 0);
        EXPECT_EQ(ChannelValues(ch), want) << radius;
    }
}

TEST(MaskExpand, ProgressAbortAndRefusals)
{
    CLPChannel src, dst;
    NoiseChannel(&src, 8, 250, 5);
    CMaskExpand e;
    // The log is shared with the feather test, so entries from earlier runs have to go first.
    ProgressLog::Calls().clear();
    e.SetCallback(ProgressLog::Record);
    e.SetProgressRange(0, 100);
    ASSERT_EQ(Expand(e, &src, &dst, 2), 0);
    // The values fit a report at rows 0, 100 and 200 of the 250, then a final 100.
    EXPECT_EQ(ProgressLog::Values(), (std::vector<int>{0, 40, 80, 100}));

    // The request is made while nothing runs. It stays pending, fails the next run and is used up
    // by it.
    e.Abort();
    EXPECT_EQ(Expand(e, &src, &dst, 2), E_FAIL);
    EXPECT_EQ(Expand(e, &src, &dst, 2), 0) << "an abort ends one run only";

    // Called directly because the helper passes the address of its radius and so cannot pass null.
    e.SetChannels(&src, &dst);
    EXPECT_EQ(e.ProcessChannel(nullptr), E_FAIL);
    CLPChannel none;
    EXPECT_EQ(Expand(e, &none, &dst, 1), E_FAIL);
}

HRESULT Feather(CMaskFeather& f, CLPChannel* src, CLPChannel* dst, int radius, BOOL insideOnly, BOOL shrinkFirst)
{
    FeatherParams p{radius, insideOnly, shrinkFirst};
    f.SetChannels(src, dst);
    return f.ProcessChannel(&p);
}

// A disc matte with a soft rim and a few thin hairs sticking out of it.
void Matte(CLPChannel* ch)
{
    const int w = 80, h = 70;
    FillChannel(ch, w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The disc is centred on (40, 35): 400 is a radius of 20, and 480 is just under 22,
            // which leaves a rim about two pixels wide.
            const int d2 = (x - 40) * (x - 40) + (y - 35) * (y - 35);
            if (d2 < 400)
                *ch->GetPixelPtr(x, y) = 255;
            else if (d2 < 480)
                *ch->GetPixelPtr(x, y) = 128;
        }
    // Even rows use column 40 and odd rows column 41, so each row holds a single hair pixel, which
    // a wide blur spreads thin.
    for (int y = 2; y < 10; ++y)
        *ch->GetPixelPtr(40 + y % 2, y) = 255;
}

TEST(MaskFeather, NothingToDoIsACopy)
{
    CLPChannel src, dst;
    Matte(&src);
    CMaskFeather f;
    ASSERT_EQ(Feather(f, &src, &dst, 0, FALSE, FALSE), 0);
    EXPECT_TRUE(SameBytes(src, dst));
}

TEST(MaskFeather, ShrinkFirstIsTheOnePixelShrink)
{
    CLPChannel src, dst, want;
    Matte(&src);
    CMaskExpand e;
    ASSERT_EQ(Expand(e, &src, &want, -1), 0);
    CMaskFeather f;
    ASSERT_EQ(Feather(f, &src, &dst, 0, FALSE, TRUE), 0);
    EXPECT_TRUE(SameBytes(want, dst));
}

TEST(MaskFeather, InsideOnlyBlendsByTheWideBlur)
{
    CLPChannel src, dst, blurred, wide;
    Matte(&src);
    CGaussBlur g;
    // The feather radius below is 3: its blur has that sigma, while the blur that decides where to
    // blend is one wider.
    double sigma = 3, four = 4;
    g.SetChannels(&src, &blurred);
    ASSERT_EQ(g.ProcessChannel(&sigma), 0);
    g.SetChannels(&src, &wide);
    ASSERT_EQ(g.ProcessChannel(&four), 0);

    CMaskFeather f;
    ProgressLog::Calls().clear();
    f.SetCallback(ProgressLog::Record);
    f.SetProgressRange(0, 100);
    ASSERT_EQ(Feather(f, &src, &dst, 3, TRUE, FALSE), 0);
    EXPECT_EQ(ProgressLog::Values(), (std::vector<int>{40, 60, 80, 100}));
    int outside = 0, inside = 0, ramp = 0;
    for (size_t i = 0; i < (size_t)src.m_nWidth * src.m_nHeight; ++i) {
        const int a = wide.m_pData[i], s = src.m_pData[i], b = blurred.m_pData[i];
        if (a <= 65) {
            // the hairs keep their unblurred edge
            EXPECT_EQ(dst.m_pData[i], s) << i;
            ++outside;
        } else if (a >= 128) {
            EXPECT_EQ(dst.m_pData[i], b) << i;
            ++inside;
        } else {
            // The weight runs from 4 at a = 66 to 248 at a = 127; from 128 on the blur is taken
            // whole. For a = 97 it is 128, so s = 255 and b = 155 give 205.
            const int wgt = 4 * (a - 65);
            EXPECT_EQ(dst.m_pData[i], ((256 - wgt) * s + wgt * b) / 256) << i;
            ++ramp;
        }
    }
    // Without these counts the loop could pass although one of the three branches was never
    // reached.
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);
    EXPECT_GT(ramp, 0);
}

// Unlike the expand, which may work in place, feathering needs a separate destination.
TEST(MaskFeather, RefusesOneChannelForBoth)
{
    CLPChannel src;
    Matte(&src);
    CMaskFeather f;
    EXPECT_EQ(Feather(f, &src, &src, 2, TRUE, FALSE), E_FAIL);
    f.SetChannels(&src, &src);
    EXPECT_EQ(f.ProcessChannel(nullptr), E_FAIL);
}

}  // namespace
