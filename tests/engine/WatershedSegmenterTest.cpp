#include "engine/WatershedSegmenter.h"

#include "tests/engine/EngineTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

using namespace enginetest;

namespace {

uint32_t LabelAt(const CLPImage& img, int x, int y)
{
    return img.GetPixel(x, y) & 0xFFFFFF;
}

HRESULT Segment(CWatershedSegmenter& s, CLPImage* src, CLPImage* dst, const int* smoothness)
{
    s.SetImages(src, dst);
    return s.Process(smoothness);
}

std::set<uint32_t> InteriorLabels(const CLPImage& img)
{
    std::set<uint32_t> labels;
    for (int y = 1; y + 1 < (int)img.m_nHeight; ++y)
        for (int x = 1; x + 1 < (int)img.m_nWidth; ++x)
            labels.insert(LabelAt(img, x, y));
    return labels;
}

void ExpectBorderUnlabelled(const CLPImage& img)
{
    const int w = (int)img.m_nWidth, h = (int)img.m_nHeight;
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1}) {
            EXPECT_EQ(img.GetPixel(x, y), 0xFF000000u) << x << "," << y;
        }
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1}) {
            EXPECT_EQ(img.GetPixel(x, y), 0xFF000000u) << x << "," << y;
        }
}

// Textured but not flat: smooth waves of colour, so that the flood meets many levels.
void Waves(CLPImage* img, int w, int h)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double a = std::sin(x * 0.05) * std::cos(y * 0.07), b = std::sin((x + 2 * y) * 0.031);
            img->PutPixel(x, y, Bgra((int)(128 + 100 * a), (int)(128 + 90 * b), (int)(128 + 60 * a * b), 255));
        }
}

// The flood as plain passes over the whole interior at every level, with the pending list
// of at most 20000 pixels between them, then the neighbour collection: the regions as they
// stand before small ones are merged, slowly. It starts from the processor's gradient
// (alpha) and works on its own labels.
struct ReferenceFlood {
    int w, h;
    std::vector<int> grad, grey, label;
    std::vector<WatershedRegion> regions;
    int level = 8;

    bool Fillable(int p) const { return grad[p] < level && label[p] == 0; }

    void Basins()
    {
        for (int seed = 0; seed < w * h; ++seed) {
            if (!Fillable(seed))
                continue;
            const int l = (int)regions.size() + 1;
            int count = 0;
            std::vector<int> stack{seed};
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                if (!Fillable(p))
                    continue;
                label[p] = l;
                ++count;
                const int x = p % w, y = p / w;
                if (x > 0)
                    stack.push_back(p - 1);
                if (x < w - 1)
                    stack.push_back(p + 1);
                if (y > 0)
                    stack.push_back(p - w);
                if (y < h - 1)
                    stack.push_back(p + w);
            }
            WatershedRegion r{};
            r.nLabel = l;
            r.nLevel = level & 0xFF;
            r.nPixels = count;
            regions.push_back(r);
        }
    }

    bool Join(int p)
    {
        int best = 256, win = 0;
        for (int q : {p - 1, p + 1, p - w, p + w})
            if (label[q] != 0 && std::abs(grey[p] - grey[q]) < best) {
                best = std::abs(grey[p] - grey[q]);
                win = label[q];
            }
        if (win == 0)
            return false;
        label[p] = win;
        ++regions[win - 1].nPixels;
        return true;
    }

    void Grow()
    {
        std::vector<int> pending;
        bool full = true;
        for (;;) {
            int done = 0;
            if (full) {
                pending.clear();
                for (int y = 1; y < h - 1; ++y)
                    for (int x = 1; x < w - 1; ++x) {
                        const int p = y * w + x;
                        if (!Fillable(p))
                            continue;
                        if (Join(p))
                            ++done;
                        else if (pending.size() < 20000)
                            pending.push_back(p);
                    }
            } else {
                std::vector<int> keep;
                for (int p : pending)
                    if (Join(p))
                        ++done;
                    else
                        keep.push_back(p);
                pending = keep;
            }
            if (done == 0)
                break;
            full = pending.empty() || pending.size() >= 20000;
        }
    }

    void Run(int endLevel, const std::vector<UINT>& histogram)
    {
        Basins();
        while (level < endLevel) {
            ++level;
            Grow();
            Basins();
        }
        while (level < 256) {
            ++level;
            if (histogram[level - 1] != 0)
                Grow();
        }
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const int p = y * w + x;
                if (label[p] == 0)
                    continue;
                WatershedRegion& r = regions[label[p] - 1];
                if (r.nNeighbours >= 5)
                    continue;
                for (int q : {p - w, p - 1, p + 1, p + w}) {
                    if (label[q] == 0 || label[q] == label[p])
                        continue;
                    int k = 0;
                    while (k < r.nNeighbours && r.neighbours[k] != label[q])
                        ++k;
                    if (k < r.nNeighbours) {
                        ++r.boundary[k];
                        r.gradientSum[k] += grad[p];
                    } else if (r.nNeighbours < 5) {
                        r.neighbours[k] = label[q];
                        r.boundary[k] = 1;
                        r.gradientSum[k] = grad[p];
                        ++r.nNeighbours;
                    }
                }
            }
    }
};

// Checks the merging of small regions region by region, in label order, against the rules:
// given what the processor decided for the regions before it, the state a region has at its
// turn follows from the regions as they stood before merging (ref), and from it what the
// region must do. A region's own fields change only when another merges into it: it gains that
// one's pixels and loses it from its neighbour list. So if each decision follows from the
// earlier ones, all of them are right.
void ExpectMergesFollowTheRules(const ReferenceFlood& ref, const CWatershedSegmenter& s, const char* name)
{
    const int n = (int)ref.regions.size();
    const std::vector<WatershedRegion>& got = s.m_regions;
    std::vector<int> pixelsAtTurn(n + 1, 0);
    // Those merged into a, in the order they were merged (their own turns, so label order).
    auto mergedInto = [&](int a, int before) {
        std::vector<int> from;
        for (int j = 1; j < before; ++j)
            if (got[j - 1].nMergedInto == a)
                from.push_back(j);
        return from;
    };
    // The neighbours of a with those merged into it taken out, in their order.
    auto neighboursWithout = [&](int a, const std::vector<int>& gone) {
        std::vector<int> k;
        const WatershedRegion& r = ref.regions[a - 1];
        for (int i = 0; i < r.nNeighbours; ++i)
            if (std::find(gone.begin(), gone.end(), r.neighbours[i]) == gone.end())
                k.push_back(i);
        return k;
    };
    for (int a = 1; a <= n; ++a) {
        SCOPED_TRACE(std::string(name) + " region " + std::to_string(a));
        const WatershedRegion& pre = ref.regions[a - 1];
        const std::vector<int> early = mergedInto(a, a);
        int pixels = pre.nPixels;
        for (int j : early)
            pixels += pixelsAtTurn[j];
        pixelsAtTurn[a] = pixels;
        const std::vector<int> k = neighboursWithout(a, early);
        auto mean = [&](int i) { return pre.gradientSum[k[i]] / pre.boundary[k[i]]; };
        int target = 0;
        if (pixels >= 1 && pixels <= 399 && !k.empty()) {
            if (k.size() == 1 && mean(0) < 16) {
                target = pre.neighbours[k[0]];
            } else {
                size_t best = 0;
                for (size_t i = 1; i < k.size(); ++i)
                    if (mean((int)i) < mean((int)best))
                        best = i;
                if (mean((int)best) < 8)
                    target = pre.neighbours[k[best]];
            }
            // no merge into itself, outside the list, or into a region already merged
            if (target == a || target < 1 || target > n || (target < a && got[target - 1].nMergedInto != 0))
                target = 0;
        }
        EXPECT_EQ(target, got[a - 1].nMergedInto);

        // the fields the merging never touches, and the neighbour list at the end: the
        // unmerged neighbours in their order, with their boundary and gradient
        const WatershedRegion& r = got[a - 1];
        EXPECT_EQ(pre.nLabel, r.nLabel);
        EXPECT_EQ(pre.nLevel, r.nLevel);
        const std::vector<int> left = neighboursWithout(a, mergedInto(a, n + 1));
        ASSERT_EQ((int)left.size(), r.nNeighbours);
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(pre.neighbours[left[i]], r.neighbours[i]);
            EXPECT_EQ(pre.boundary[left[i]], r.boundary[i]);
            EXPECT_EQ(pre.gradientSum[left[i]], r.gradientSum[i]);
        }
    }
}

TEST(WatershedSegmenter, FloodMatchesPlainPassesOverTheWholePicture)
{
    const struct {
        const char* name;
        int w, h;
        int noise;
    } cases[] = {{"waves", 300, 220, 0}, {"noisy waves", 257, 199, 40}, {"noise", 180, 150, 255}};
    int merges = 0;
    for (const auto& c : cases) {
        CLPImage src, dst;
        Waves(&src, c.w, c.h);
        if (c.noise) {
            CLPImage n;
            NoiseImage(&n, c.w, c.h, 77);
            for (size_t i = 0; i < (size_t)c.w * c.h; ++i) {
                BYTE* p = (BYTE*)&src.m_pData[i];
                const BYTE* q = (const BYTE*)&n.m_pData[i];
                for (int k = 0; k < 3; ++k)
                    p[k] = (BYTE)((p[k] * (255 - c.noise) + q[k] * c.noise) / 255);
            }
        }
        CWatershedSegmenter s;
        const int smooth = 40;
        ASSERT_EQ(Segment(s, &src, &dst, &smooth), 0) << c.name;

        ReferenceFlood ref;
        ref.w = c.w;
        ref.h = c.h;
        ref.label.assign((size_t)c.w * c.h, 0);
        std::vector<UINT> histogram(256, 0);
        for (size_t i = 0; i < (size_t)c.w * c.h; ++i) {
            ref.grad.push_back(dst.m_pData[i].alpha);
            ref.grey.push_back(src.m_pData[i].GetGray2());
            ++histogram[dst.m_pData[i].alpha];
        }
        ref.Run(s.m_nEndLevel, histogram);
        ASSERT_EQ((int)ref.regions.size(), s.GetRegionCount()) << c.name;
        EXPECT_GT(s.GetRegionCount(), 3) << c.name;
        ExpectMergesFollowTheRules(ref, s, c.name);

        // every pixel carries the label at the end of its region's chain of merges
        for (const WatershedRegion& r : s.m_regions)
            merges += r.nMergedInto != 0;
        std::vector<int> pixels(s.m_regions.size() + 1, 0);
        for (size_t i = 0; i < (size_t)c.w * c.h; ++i) {
            int l = ref.label[i];
            while (l != 0 && s.m_regions[l - 1].nMergedInto != 0)
                l = s.m_regions[l - 1].nMergedInto;
            ASSERT_EQ((int)(dst.m_pData[i].Value() & 0xFFFFFF), l) << c.name << " pixel " << i;
            ++pixels[l];
        }
        // and the pixel counts follow the pixels
        for (const WatershedRegion& r : s.m_regions)
            EXPECT_EQ(r.nPixels, r.nMergedInto != 0 ? 0 : pixels[r.nLabel]) << c.name << " region " << r.nLabel;
    }
    EXPECT_GT(merges, 0) << "the pictures are meant to have small regions to merge";
}

TEST(WatershedSegmenter, UniformPictureIsOneRegion)
{
    CLPImage src, dst;
    FillImage(&src, 40, 30, Bgra(90, 120, 150, 255));
    CWatershedSegmenter s;
    ASSERT_EQ(Segment(s, &src, &dst, nullptr), 0);
    EXPECT_EQ(s.GetRegionCount(), 1);
    EXPECT_EQ(s.m_nSmoothness, 10);
    EXPECT_EQ(InteriorLabels(dst), std::set<uint32_t>{1});
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x)
            EXPECT_EQ(dst.GetPixel2(x, y).alpha, 0);
    ExpectBorderUnlabelled(dst);
    EXPECT_EQ(s.m_regions[0].nPixels, 38 * 28);
}

TEST(WatershedSegmenter, TwoFlatHalvesSplitAtTheirEdge)
{
    CLPImage src, dst;
    FillImage(&src, 60, 40, Bgra(40, 40, 40, 255));
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x)
            src.PutPixel(x, y, Bgra(200, 210, 220, 255));
    CWatershedSegmenter s;
    ASSERT_EQ(Segment(s, &src, &dst, nullptr), 0);
    const uint32_t left = LabelAt(dst, 1, 1), right = LabelAt(dst, 58, 1);
    EXPECT_NE(left, 0u);
    EXPECT_NE(right, 0u);
    EXPECT_NE(left, right);
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 59; ++x)
            EXPECT_EQ(LabelAt(dst, x, y), x < 30 ? left : right) << x << "," << y;
    // the edge shows in the gradient
    EXPECT_GT(dst.GetPixel2(30, 20).alpha, 100);
}

TEST(WatershedSegmenter, SmallRegionsMergeAcrossWeakBoundaries)
{
    // A faint 10 x 10 patch, its own basin, has one neighbour across a weak boundary and
    // merges into it; the strong edge between the halves stays.
    CLPImage src, dst;
    FillImage(&src, 80, 60, Bgra(100, 100, 100, 255));
    for (int y = 0; y < 60; ++y)
        for (int x = 40; x < 80; ++x)
            src.PutPixel(x, y, Bgra(230, 230, 230, 255));
    for (int y = 25; y < 35; ++y)
        for (int x = 60; x < 70; ++x)
            src.PutPixel(x, y, Bgra(240, 240, 240, 255));
    CWatershedSegmenter s;
    const int smooth = 50;
    ASSERT_EQ(Segment(s, &src, &dst, &smooth), 0);
    EXPECT_GT(s.GetRegionCount(), 2) << "the patch was a region of its own";
    int merged = 0;
    for (const WatershedRegion& r : s.m_regions)
        merged += r.nMergedInto != 0;
    EXPECT_GT(merged, 0);
    EXPECT_EQ(LabelAt(dst, 65, 30), LabelAt(dst, 50, 10));
    EXPECT_NE(LabelAt(dst, 10, 10), LabelAt(dst, 50, 10));
    EXPECT_EQ(InteriorLabels(dst).size(), 2u);
}

// Two black pixels next to the left border of a white picture. The first of them has no
// labelled left neighbour (the border is never labelled) and the other is black too, so
// the only labelled neighbours differ by the full 255. Starting the search at 255 with a
// strictly smaller difference needed would leave both pixels unlabelled for good, a hole
// in the segmentation; the first labelled neighbour wins instead.
TEST(WatershedSegmenter, FullGreyDifferenceStillJoins)
{
    CLPImage src, dst;
    FillImage(&src, 40, 40, Bgra(255, 255, 255, 255));
    src.PutPixel(1, 10, Bgra(0, 0, 0, 255));
    src.PutPixel(2, 10, Bgra(0, 0, 0, 255));
    CWatershedSegmenter s;
    ASSERT_EQ(Segment(s, &src, &dst, nullptr), 0);
    // the black pair joins the white region around it, which covers the whole interior
    EXPECT_EQ(LabelAt(dst, 1, 10), 1u);
    EXPECT_EQ(LabelAt(dst, 2, 10), 1u);
    EXPECT_EQ(InteriorLabels(dst), std::set<uint32_t>{1});
    EXPECT_EQ(s.GetRegionCount(), 1);
    EXPECT_EQ(s.m_regions[0].nPixels, 38 * 38);
}

TEST(WatershedSegmenter, NullSmoothnessMeansTen)
{
    CLPImage src, a, b, c;
    Waves(&src, 120, 90);
    CWatershedSegmenter s;
    const int ten = 10, fifty = 50;
    ASSERT_EQ(Segment(s, &src, &a, nullptr), 0);
    ASSERT_EQ(Segment(s, &src, &b, &ten), 0);
    EXPECT_TRUE(SameBytes(a, b));
    ASSERT_EQ(Segment(s, &src, &c, &fifty), 0);
    EXPECT_FALSE(SameBytes(a, c)) << "less smoothing, other gradients";
}

// Whether the segmenter under watch still held its blurred copy at each progress report.
const CWatershedSegmenter* g_watched = nullptr;
std::vector<bool> g_smoothedHeld;

int RecordWithSmoothed(int kind, int value)
{
    g_smoothedHeld.push_back(g_watched->m_smoothed.m_pData != nullptr);
    return ProgressLog::Record(kind, value);
}

TEST(WatershedSegmenter, LargePicturesGoThroughAProxy)
{
    CLPImage src, dst;
    Waves(&src, 900, 300);
    CWatershedSegmenter s;
    ProgressLog::Calls().clear();
    g_watched = &s;
    g_smoothedHeld.clear();
    s.SetCallback(RecordWithSmoothed);
    s.SetProgressRange(0, 100);
    ASSERT_EQ(Segment(s, &src, &dst, nullptr), 0);
    const std::vector<int> v = ProgressLog::Values();
    // the blurred copy is needed for the gradient only; it is gone before the proxy run
    ASSERT_EQ(v.size(), g_smoothedHeld.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (g_smoothedHeld[i] != (v[i] < 15)) {
            ADD_FAILURE() << "blurred copy " << (g_smoothedHeld[i] ? "held" : "gone") << " at report " << v[i];
            break;
        }
    // proxy shrink, the proxy's own run within 20..55, back at full size from 65
    EXPECT_NE(std::find(v.begin(), v.end(), 20), v.end());
    EXPECT_NE(std::find(v.begin(), v.end(), 65), v.end());
    EXPECT_EQ(std::find(v.begin(), v.end(), 95), v.end()) << "no merging at full size";
    EXPECT_EQ(v.back(), 100);
    // every interior pixel ends in a region
    for (int y = 1; y < 299; ++y)
        for (int x = 1; x < 899; ++x)
            ASSERT_NE(LabelAt(dst, x, y), 0u) << x << "," << y;
    ExpectBorderUnlabelled(dst);
    for (const uint32_t l : InteriorLabels(dst))
        ASSERT_LE(l, (uint32_t)s.GetRegionCount());
}

TEST(WatershedSegmenter, ThinStripsAndTinyPictures)
{
    // 1601 x 2 has a proxy less than one row high by the plain ratio
    const struct {
        int w, h;
    } sizes[] = {{1601, 2}, {2, 1601}, {1, 1}, {3, 3}, {2000, 3}};
    for (const auto& sz : sizes) {
        CLPImage src, dst;
        Waves(&src, sz.w, sz.h);
        CWatershedSegmenter s;
        ASSERT_EQ(Segment(s, &src, &dst, nullptr), 0) << sz.w << "x" << sz.h;
        EXPECT_EQ(dst.m_nWidth, (UINT)sz.w);
        EXPECT_EQ(dst.m_nHeight, (UINT)sz.h);
    }
}

TEST(WatershedSegmenter, AbortEndsTheRun)
{
    CLPImage src, dst;
    Waves(&src, 50, 40);
    CWatershedSegmenter s;
    s.Abort();
    EXPECT_EQ(Segment(s, &src, &dst, nullptr), E_FAIL);
    EXPECT_EQ(Segment(s, &src, &dst, nullptr), 0);
    CLPImage none;
    EXPECT_EQ(Segment(s, &none, &dst, nullptr), E_FAIL);
}

}  // namespace
