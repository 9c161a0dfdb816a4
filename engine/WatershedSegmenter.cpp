/*
 * Segments the source image by a watershed flood, using the destination as shared working state:
 * the top byte of each 32-bit pixel holds its gradient, the low 24 bits its label. Process blurs,
 * computes gradients, then alternates Grow, which extends existing regions, with LabelBasins,
 * which opens new ones, up to m_nEndLevel; after that it only grows. A large picture gets its
 * first labels from a nested run on a reduced copy, while a direct run ends by merging small
 * regions. Label n stands for m_regions[n - 1], so entries must keep their places.
 */
#include "WatershedSegmenter.h"

#include "GaussBlur.h"
#include "imaging/Resize.h"
#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

using engine::TryResize;

namespace {

const uint32_t kLabelMask = 0xFFFFFF;
const size_t kPendingMax = 20000;
const int kProxySide = 800;

inline uint32_t Label(uint32_t v)
{
    return v & kLabelMask;
}

inline int Level(uint32_t v)
{
    return (int)(v >> 24);
}

inline void SetLabel(uint32_t& v, uint32_t label)
{
    v = (v & ~kLabelMask) | (label & kLabelMask);
}

// Squared colour distance between the means (integer, per byte) of two three-pixel groups.
inline int GroupDistance2(const BYTE* a0, const BYTE* a1, const BYTE* a2, const BYTE* b0, const BYTE* b1,
                          const BYTE* b2)
{
    int d2 = 0;
    for (int c = 0; c < 3; ++c) {
        const int d = (a0[c] + a1[c] + a2[c]) / 3 - (b0[c] + b1[c] + b2[c]) / 3;
        d2 += d * d;
    }
    return d2;
}

}  // namespace

CWatershedSegmenter::CWatershedSegmenter()
    : m_nLevel(0), m_nEndLevel(0), m_bFullRes(FALSE), m_nSmoothness(50), m_bQueueReady(false), m_nAdmitted(0)
{
    memset(m_histogram, 0, sizeof(m_histogram));
}

CWatershedSegmenter::~CWatershedSegmenter() {}

HRESULT CWatershedSegmenter::Process(const void* params)
{
    // Source and destination must differ: ProxySegment still reads the source after Gradient has
    // filled the destination with gradient levels.
    if (!ImageRunReady() || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    m_nSmoothness = params ? *(const int*)params : 10;
    const UINT w = m_pSrcImage->m_nWidth, h = m_pSrcImage->m_nHeight;

    m_bQueueReady = false;
    m_candidates.clear();
    m_waiting.clear();
    m_waitingStart.clear();
    // Runs on every return, failures included. The grey channel has to last until here because
    // TryJoin reads it, and the vectors are swapped with empty ones because clear() would keep
    // their capacity.
    struct Release {
        CWatershedSegmenter* s;
        ~Release()
        {
            // the work buffers are large; only the regions and the labels outlive a run
            s->m_gray.Free();
            s->m_smoothed.Free();
            std::vector<uint32_t>().swap(s->m_candidates);
            std::vector<uint32_t>().swap(s->m_waiting);
            std::vector<uint32_t>().swap(s->m_waitingStart);
            std::vector<uint32_t>().swap(s->m_fill);
        }
    } release{this};

    // Sigma follows the longer side, so a setting acts alike on a picture and its proxy. A larger
    // setting blurs less: 800 pixels with 10 give 800 / 200 = 4.0, with 50 only 0.8.
    const double sigma = (double)(w > h ? w : h) / ((double)m_nSmoothness * 20);
    CGaussBlur blur;
    blur.SetImages(m_pSrcImage, &m_smoothed);
    if (blur.Process(&sigma) != 0)
        return E_FAIL;
    ReportProgress(10);

    const bool gradient = Gradient();
    // Only the gradient reads the blurred copy; a picture's worth of memory goes back
    // before the flood.
    m_smoothed.Free();
    if (!gradient)
        return E_FAIL;
    ReportProgress(15);
    if (TestAbort())
        return E_FAIL;

    const bool direct = (w <= (UINT)kProxySide && h <= (UINT)kProxySide) || m_bFullRes;
    if (direct) {
        if (!LabelBasins(true))
            return E_FAIL;
        ReportProgress(35);
        if (TestAbort())
            return E_FAIL;
    } else {
        if (!ProxySegment())
            return E_FAIL;
        ReportProgress(65);
    }

    // Growing comes first at each level, so pixels that touch a region join it and only those left
    // over become new basins. In the other order, the rim of a region would split off under its
    // own label. After ProxySegment both levels are equal and this loop is skipped.
    while (m_nLevel < m_nEndLevel) {
        ++m_nLevel;
        if (!Grow() || !LabelBasins(false))
            return E_FAIL;
        ReportProgress(35 + m_nLevel * 30 / m_nEndLevel);
        if (TestAbort())
            return E_FAIL;
    }
    // No new basins from here on. An empty histogram bin lets in no pixels, so Grow can be
    // skipped. The loop runs to 256 because the flood takes gradients strictly below the level,
    // and they reach 255.
    while (m_nLevel < 256) {
        ++m_nLevel;
        if (m_histogram[m_nLevel - 1] != 0 && !Grow())
            return E_FAIL;
        ReportProgress(65 + m_nLevel * 25 / 256);
        if (TestAbort())
            return E_FAIL;
    }

    if (direct) {
        CollectNeighbours();
        ReportProgress(95);
        MergeSmallRegions();
        if (!ResolveMerges())
            return E_FAIL;
    }
    ReportProgress(100);
    return 0;
}

bool CWatershedSegmenter::Gradient()
{
    const CLPImage* src = m_pSrcImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const size_t n = (size_t)w * h;
    if (m_gray.Create(w, h) != 0 || m_pDstImage->Create((UINT)w, (UINT)h) != 0)
        return false;
    for (size_t i = 0; i < n; ++i)
        m_gray.m_pData[i] = src->m_pData[i].GetGray2();

    uint32_t* d = (uint32_t*)m_pDstImage->m_pData;
    memset(d, 0, n * 4);
    // The border has no full 3 x 3 neighbourhood, so it gets the highest level instead of a
    // computed one. Grow never labels it.
    const uint32_t border = 255u << 24;
    for (int x = 0; x < w; ++x) {
        d[x] = border;
        d[(size_t)(h - 1) * w + x] = border;
    }
    for (int y = 0; y < h; ++y) {
        d[(size_t)y * w] = border;
        d[(size_t)y * w + w - 1] = border;
    }
    const size_t stride = (size_t)w * 4;
    for (int y = 1; y < h - 1; ++y) {
        const BYTE* up = (const BYTE*)m_smoothed.GetBuffer(0, y - 1);
        const BYTE* mid = up + stride;
        const BYTE* dn = mid + stride;
        for (int x = 1; x < w - 1; ++x) {
            const BYTE *ul = up + (x - 1) * 4, *u = up + x * 4, *ur = up + (x + 1) * 4;
            const BYTE *l = mid + (x - 1) * 4, *r = mid + (x + 1) * 4;
            const BYTE *dl = dn + (x - 1) * 4, *dd = dn + x * 4, *dr = dn + (x + 1) * 4;
            // Three neighbours on one side are compared with the three opposite, along both
            // diagonals, vertically and horizontally. Taking the largest contrast makes an edge
            // count whichever way it runs.
            int m = GroupDistance2(ul, u, l, dr, r, dd);
            m = std::max(m, GroupDistance2(ul, u, ur, dl, dd, dr));
            m = std::max(m, GroupDistance2(u, ur, r, dd, dl, l));
            m = std::max(m, GroupDistance2(ur, r, dr, ul, l, dl));
            // the root of an integer is never rounded across a whole number
            const int g = m >= 255 * 255 ? 255 : (int)std::sqrt((double)m);
            // The squared distance can reach 3 * 255 * 255 = 195075, whose root is 441, hence the
            // cap to fit a byte. Channel differences of 10, 10 and 10 give 300 and level 17.
            d[(size_t)y * w + x] = (uint32_t)g << 24;
        }
    }

    memset(m_histogram, 0, sizeof(m_histogram));
    for (size_t i = 0; i < n; ++i)
        ++m_histogram[Level(d[i])];
    m_nLevel = 8;
    uint64_t sum = 0;
    int bins = 0;
    // Counts the lowest levels that together hold more than a tenth of the pixels. If levels 0 to
    // 19 are needed, bins ends at 20, and flooding at level 20 takes in exactly those, since its
    // comparison is strict.
    while (bins < 256) {
        sum += m_histogram[bins++];
        if (sum * 10 > n)
            break;
    }
    m_nEndLevel = bins > 16 ? bins : 16;
    return true;
}

// Gives each 4-connected patch of unlabelled pixels below the level its own label, filling run by
// run from a stack of seeds. Without start, numbering continues after the existing regions.
bool CWatershedSegmenter::LabelBasins(bool start)
{
    if (start)
        m_regions.clear();
    uint32_t* d = (uint32_t*)m_pDstImage->m_pData;
    const int w = (int)m_pDstImage->m_nWidth, h = (int)m_pDstImage->m_nHeight;
    const size_t n = (size_t)w * h;
    const int level = m_nLevel;
    auto fillable = [&](size_t p) { return Level(d[p]) < level && Label(d[p]) == 0; };
    for (size_t seed = 0; seed < n; ++seed) {
        if (!fillable(seed))
            continue;
        const uint32_t label = (uint32_t)m_regions.size() + 1;
        int32_t count = 0;
        m_fill.clear();
        if (!engine::TryPush(m_fill, (uint32_t)seed))
            return false;
        while (!m_fill.empty()) {
            const size_t p = m_fill.back();
            m_fill.pop_back();
            if (!fillable(p))
                continue;
            const int y = (int)(p / w);
            const size_t row = (size_t)y * w;
            int xl = (int)(p - row), xr = xl;
            while (xl > 0 && fillable(row + xl - 1))
                --xl;
            while (xr < w - 1 && fillable(row + xr + 1))
                ++xr;
            for (int x = xl; x <= xr; ++x)
                SetLabel(d[row + x], label);
            count += xr - xl + 1;
            for (int ny : {y - 1, y + 1}) {
                if (ny < 0 || ny >= h)
                    continue;
                const size_t nrow = (size_t)ny * w;
                bool inRun = false;
                // Pushes one seed per unbroken stretch, at its first pixel within the run. For a
                // run from 2 to 7 with 2, 3, 5 and 6 fillable in this row, the seeds are 2 and 5;
                // popping one finds the stretch's full width.
                for (int x = xl; x <= xr; ++x) {
                    const bool f = fillable(nrow + x);
                    if (f && !inRun && !engine::TryPush(m_fill, (uint32_t)(nrow + x)))
                        return false;
                    inRun = f;
                }
            }
        }
        WatershedRegion r;
        memset(&r, 0, sizeof(r));
        r.nLabel = (int32_t)label;
        r.nLevel = m_nLevel & 0xFF;
        r.nPixels = count;
        if (!engine::TryPush(m_regions, r))
            return false;
    }
    return true;
}

// p must be an interior pixel, since four neighbours are read without bounds checks. The label is
// written at once, so later pixels of the same pass can join through this one. Ties go to the
// earlier of left, right, up, down: grey 100 between 104 and 96 joins the left.
bool CWatershedSegmenter::TryJoin(size_t p)
{
    uint32_t* d = (uint32_t*)m_pDstImage->m_pData;
    const size_t w = m_pDstImage->m_nWidth;
    const BYTE* grey = m_gray.m_pData;
    const int g = grey[p];
    uint32_t winner = 0;
    // A labelled left neighbour sets the first mark; without one, any labelled neighbour
    // beats the start value, even at the largest grey difference.
    int best = 256;
    const size_t nb[4] = {p - 1, p + 1, p - w, p + w};
    for (size_t q : nb) {
        const uint32_t l = Label(d[q]);
        if (l == 0)
            continue;
        const int diff = std::abs(g - (int)grey[q]);
        if (diff < best) {
            best = diff;
            winner = l;
        }
    }
    if (winner == 0)
        return false;
    SetLabel(d[p], winner);
    ++m_regions[winner - 1].nPixels;
    return true;
}

// Spreads existing regions over unlabelled interior pixels below m_nLevel and creates none. On
// success no remaining candidate touches a region, which is what LabelBasins relies on to open
// separate basins.
bool CWatershedSegmenter::Grow()
{
    uint32_t* d = (uint32_t*)m_pDstImage->m_pData;
    const int w = (int)m_pDstImage->m_nWidth, h = (int)m_pDstImage->m_nHeight;
    if (!m_bQueueReady) {
        // The flood visits only pixels that are still unlabelled: those below the level
        // now, and the others one gradient level at a time (a bucket queue), instead of
        // scanning the whole picture at every level.
        std::vector<uint32_t> counts;
        if (!TryResize(counts, 257) || !TryResize(m_waitingStart, 257))
            return false;
        size_t below = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const uint32_t v = d[(size_t)y * w + x];
                if (Label(v) != 0)
                    continue;
                if (Level(v) < m_nLevel)
                    ++below;
                else
                    ++counts[Level(v)];
            }
        uint32_t total = 0;
        // Running totals turn counts into slices of m_waiting: counts 0, 3, 2 for levels 0 to 2
        // give starts 0, 0, 3 and an end of 5. The last slice needs an end too, hence 257 entries.
        for (int g = 0; g < 256; ++g) {
            m_waitingStart[g] = total;
            total += counts[g];
        }
        m_waitingStart[256] = total;
        if (!TryResize(m_candidates, below) || !TryResize(m_waiting, total))
            return false;
        // Separate write positions keep the starts intact. This scan must apply the same tests as
        // the counting one, or the sizes would not match; its row order leaves each slice sorted,
        // as std::merge below requires.
        std::vector<uint32_t> next(m_waitingStart.begin(), m_waitingStart.end());
        size_t c = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const size_t p = (size_t)y * w + x;
                const uint32_t v = d[p];
                if (Label(v) != 0)
                    continue;
                if (Level(v) < m_nLevel)
                    m_candidates[c++] = (uint32_t)p;
                else
                    m_waiting[next[Level(v)]++] = (uint32_t)p;
            }
        m_nAdmitted = m_nLevel;
        m_bQueueReady = true;
    }
    // let in the pixels whose gradient is now below the level, keeping row order
    for (; m_nAdmitted < m_nLevel && m_nAdmitted < 256; ++m_nAdmitted) {
        const uint32_t* b = m_waiting.data() + m_waitingStart[m_nAdmitted];
        const uint32_t* e = m_waiting.data() + m_waitingStart[m_nAdmitted + 1];
        if (b == e)
            continue;
        std::vector<uint32_t> merged;
        if (!TryResize(merged, m_candidates.size() + (size_t)(e - b)))
            return false;
        merged.resize((size_t)(std::merge(m_candidates.begin(), m_candidates.end(), b, e, merged.begin()) -
                               merged.begin()));
        m_candidates.swap(merged);
    }

    // Passes until one labels nothing. A pass over every candidate is the scan of the whole
    // interior in row order (only candidates can join); the pixels that could not join are
    // the pending list of the passes between.
    std::vector<uint32_t> pending;
    if (!TryResize(pending, kPendingMax))
        return false;
    pending.clear();  // keeps the room, so that adding never allocates
    bool fullScan = true;
    for (;;) {
        size_t labelled = 0;
        if (fullScan) {
            pending.clear();
            size_t kept = 0;
            for (size_t i = 0; i < m_candidates.size(); ++i) {
                const uint32_t p = m_candidates[i];
                // LabelBasins may have labelled a candidate since the last call, and passes over
                // the pending list do not remove theirs from m_candidates.
                if (Label(d[p]) != 0)
                    continue;
                if (TryJoin(p)) {
                    ++labelled;
                    continue;
                }
                m_candidates[kept++] = p;
                if (pending.size() < kPendingMax)
                    pending.push_back(p);
            }
            m_candidates.resize(kept);
        } else {
            size_t kept = 0;
            for (size_t i = 0; i < pending.size(); ++i) {
                if (TryJoin(pending[i]))
                    ++labelled;
                else
                    pending[kept++] = pending[i];
            }
            pending.resize(kept);
        }
        if (labelled == 0)
            break;
        // A list below the limit holds every candidate still unlabelled, so the next pass needs
        // nothing else. With 12,000 left, only those are tried again; with 50,000 the list stops
        // at 20,000 and all candidates are rescanned. An empty list leads to one last full pass,
        // which labels nothing and ends the loop.
        fullScan = pending.empty() || pending.size() >= kPendingMax;
    }
    return true;
}

void CWatershedSegmenter::CollectNeighbours()
{
    const uint32_t* d = (const uint32_t*)m_pDstImage->m_pData;
    const int w = (int)m_pDstImage->m_nWidth, h = (int)m_pDstImage->m_nHeight;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const size_t p = (size_t)y * w + x;
            const uint32_t lab = Label(d[p]);
            if (lab == 0)
                continue;
            WatershedRegion& r = m_regions[lab - 1];
            // Once a region has five neighbours its further pixels are skipped, so its sums cover
            // the boundary met up to then in row order.
            if (r.nNeighbours >= 5)
                continue;
            const size_t nb[4] = {p - w, p - 1, p + 1, p + w};
            for (size_t q : nb) {
                const int32_t other = (int32_t)Label(d[q]);
                if (other == 0 || other == (int32_t)lab)
                    continue;
                int k = 0;
                while (k < r.nNeighbours && r.neighbours[k] != other)
                    ++k;
                if (k < r.nNeighbours) {
                    // Pixel sides are counted: a pixel with two sides on one neighbour adds 2, and
                    // its gradient twice. New entries start at 1, so MergeSmallRegions never
                    // divides by zero.
                    ++r.boundary[k];
                    r.gradientSum[k] += Level(d[p]);
                } else if (r.nNeighbours < 5) {
                    r.neighbours[k] = other;
                    r.boundary[k] = 1;
                    r.gradientSum[k] = Level(d[p]);
                    ++r.nNeighbours;
                }
            }
        }
}

// Records the merge and moves the pixel count; the image changes only in ResolveMerges. a must not
// be merged yet. Refusing a itself or an already merged region as the target keeps the links free
// of cycles. Other regions' lists may still name a, and a later merge towards it does nothing.
void CWatershedSegmenter::Merge(WatershedRegion& a, int b)
{
    const int count = (int)m_regions.size();
    if (b == a.nLabel || b < 1 || b > count || m_regions[b - 1].nMergedInto != 0)
        return;
    WatershedRegion& target = m_regions[b - 1];
    a.nMergedInto = b;
    target.nPixels += a.nPixels;
    a.nPixels = 0;
    for (int k = 0; k < target.nNeighbours; ++k) {
        if (target.neighbours[k] != a.nLabel)
            continue;
        for (int j = k; j + 1 < target.nNeighbours; ++j) {
            target.neighbours[j] = target.neighbours[j + 1];
            target.boundary[j] = target.boundary[j + 1];
            target.gradientSum[j] = target.gradientSum[j + 1];
        }
        --target.nNeighbours;
        break;
    }
}

void CWatershedSegmenter::MergeSmallRegions()
{
    for (size_t i = 0; i < m_regions.size(); ++i) {
        WatershedRegion& r = m_regions[i];
        if (r.nPixels < 1 || r.nPixels > 399 || r.nNeighbours < 1)
            continue;
        // A sole neighbour gets the looser limit. Integer division lets 47 / 3 = 15 pass and stops
        // 48 / 3 = 16. Earlier merges may have shortened the list to one.
        if (r.nNeighbours == 1 && r.gradientSum[0] / r.boundary[0] < 16) {
            Merge(r, r.neighbours[0]);
            continue;
        }
        int best = 0;
        for (int k = 1; k < r.nNeighbours; ++k)
            if (r.gradientSum[k] / r.boundary[k] < r.gradientSum[best] / r.boundary[best])
                best = k;
        // With several neighbours the weakest boundary must average below 8. If that neighbour was
        // already merged away, Merge refuses and no other is tried.
        if (r.gradientSum[best] / r.boundary[best] < 8)
            Merge(r, r.neighbours[best]);
    }
}

// Relabels pixels to the end of their merge chain: with 3 merged into 7 and 7 into 9, both become
// 9. Merged entries stay in m_regions with zero pixels, so GetRegionCount includes them.
bool CWatershedSegmenter::ResolveMerges()
{
    const size_t count = m_regions.size();
    std::vector<uint32_t> final;
    if (!TryResize(final, count + 1))
        return false;
    for (size_t l = 1; l <= count; ++l) {
        uint32_t t = (uint32_t)l;
        // merge targets are never merged themselves at the time, so chains end
        while (m_regions[t - 1].nMergedInto != 0)
            t = (uint32_t)m_regions[t - 1].nMergedInto;
        final[l] = t;
    }
    uint32_t* d = (uint32_t*)m_pDstImage->m_pData;
    const size_t n = (size_t)m_pDstImage->m_nWidth * m_pDstImage->m_nHeight;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t l = Label(d[i]);
        if (l != 0 && final[l] != l)
            SetLabel(d[i], final[l]);
    }
    return true;
}

bool CWatershedSegmenter::ProxySegment()
{
    const int w = (int)m_pSrcImage->m_nWidth, h = (int)m_pSrcImage->m_nHeight;
    int pw, ph;
    // A very long, thin picture still gets a proxy at least one pixel thick.
    if (w >= h) {
        // 4000 x 3000 becomes 800 x 600; 8000 x 5 gives height 0, which the clamp below raises to
        // 1.
        pw = kProxySide;
        ph = (int)((int64_t)h * kProxySide / w);
    } else {
        ph = kProxySide;
        pw = (int)((int64_t)w * kProxySide / h);
    }
    pw = pw > 0 ? pw : 1;
    ph = ph > 0 ? ph : 1;
    CLPImage proxy, labels;
    if (proxy.Create((UINT)pw, (UINT)ph) != 0 || !ShrinkImage2Tap(m_pSrcImage, &proxy, pw, ph))
        return false;
    ReportProgress(20);

    CWatershedSegmenter sub;
    sub.m_bFullRes = TRUE;
    sub.SetCallback(GetCallback());
    sub.SetProgressRange(20, 55);
    sub.SetImages(&proxy, &labels);
    if (sub.Process(&m_nSmoothness) != 0)
        return false;
    if (!TryResize(m_regions, sub.m_regions.size()))
        return false;
    std::copy(sub.m_regions.begin(), sub.m_regions.end(), m_regions.begin());

    std::vector<int> pxOf;
    if (!TryResize(pxOf, (size_t)w))
        return false;
    for (int x = 0; x < w; ++x)
        pxOf[x] = (int)((int64_t)x * pw / w);
    const uint32_t* pl = (const uint32_t*)labels.m_pData;
    uint32_t* d = (uint32_t*)m_pDstImage->m_pData;
    for (int y = 0; y < h; ++y) {
        const int py = (int)((int64_t)y * ph / h);
        uint32_t* row = d + (size_t)y * w;
        for (int x = 0; x < w; ++x) {
            const int px = pxOf[x];
            uint32_t label = 0;
            // A label is carried over only where this proxy pixel and those to its right, below
            // and diagonally below agree. Elsewhere, the last proxy row and column included, the
            // pixel stays 0 and is left to Grow, so region edges follow the full-size gradient and
            // grey values.
            if (px < pw - 1 && py < ph - 1) {
                const uint32_t* q = pl + (size_t)py * pw + px;
                const uint32_t a = Label(q[0]);
                if (a == Label(q[1]) && a == Label(q[pw]) && a == Label(q[pw + 1]))
                    label = a;
            }
            SetLabel(row[x], label);
            if (label != 0)
                ++m_regions[label - 1].nPixels;
        }
    }
    // Equal levels make Process skip the loop that opens basins, so the region list stays the
    // nested run's and only growing remains.
    m_nLevel = m_nEndLevel = sub.m_nEndLevel;
    return true;
}
