#include "LensBlur.h"

#include "BandPool.h"
#include "Cpu.h"
#include "GaussBlur.h"
#include "imaging/Resize.h"

#include "lpimg/LPImageCodec.h"

#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The product's processor has SSE2, as every 64-bit x86 does; elsewhere one pixel at a time
// does the same integer sums.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define FL_LENS_SSE2 1
#endif
#ifdef FL_HAVE_AVX2
#include <immintrin.h>
#endif

namespace {

bool SameSize(const CLPChannel* ch, const CLPImage* img)
{
    return ch && ch->m_pData && ch->m_nWidth == img->m_nWidth && ch->m_nHeight == img->m_nHeight;
}

// Every pixel's alpha 255, in bands of rows on the pool's threads.
void MakeOpaque(CLPImage* img)
{
    const size_t w = img->m_nWidth;
    engine::CBandPool::Shared().Run((int)img->m_nHeight, 16, [&](int, int y0, int y1) {
        for (size_t i = (size_t)y0 * w, end = (size_t)y1 * w; i < end; ++i)
            img->m_pData[i].alpha = 255;
        return true;
    });
}

}  // namespace

CLensBlur::CLensBlur()
    : m_pDepth(nullptr),
      m_pProtect(nullptr),
      m_dRadius(0.0),
      m_nThreshold(0),
      m_nStrength(0),
      m_nPixels(0),
      m_bHasLarge(0)
{
    memset(m_kernels, 0, sizeof(m_kernels));
    memset(m_highlight, 0, sizeof(m_highlight));
}

CLensBlur::~CLensBlur() {}

bool CLensBlur::Cancelled()
{
    return m_pOuter ? m_pOuter->Cancelled() : TestAbort() == 1;
}

HRESULT CLensBlur::Process(const void* params)
{
    const HRESULT hr = Run(params);
    // the work pictures are as large as the source: give them back after every run
    m_radius.Free();
    m_prefilled.Free();
    m_halfSrc.Free();
    m_halfDepth.Free();
    m_halfResult.Free();
    return hr;
}

HRESULT CLensBlur::Run(const void* params)
{
    // the gather reads neighbours of pixels it has already written: never in place
    if (!params || !ImageRunReady() || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    const LensBlurParams* p = (const LensBlurParams*)params;
    // The kernel table is cut from a 64 x 64 iris; any other size would be read out of bounds.
    if (p->iris.m_nWidth != kIrisSize || p->iris.m_nHeight != kIrisSize || !m_iris.CopyFrom(&p->iris))
        return E_FAIL;
    m_pDepth = p->pDepth;
    m_pProtect = p->pProtect;
    m_dRadius = p->dRadius;
    m_nThreshold = p->nThreshold;
    m_nStrength = p->nStrength;
    CLPImage* src = m_pSrcImage;
    // A radius that is not a finite number would never shrink below the half-size limit.
    if (!SameSize(m_pDepth, src) || (m_pProtect && !SameSize(m_pProtect, src)) || !std::isfinite(m_dRadius))
        return E_FAIL;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    // The destination starts as a copy of the source (pixels the gather gives no weight
    // keep it), made in bands of rows.
    if (m_pDstImage->Create((UINT)w, (UINT)h) != 0)
        return E_FAIL;
    engine::CBandPool& pool = engine::CBandPool::Shared();
    pool.Run(h, 16, [&](int, int y0, int y1) {
        memcpy(m_pDstImage->GetBuffer(0, y0), src->GetBuffer(0, y0), (size_t)(y1 - y0) * w * sizeof(CPixel));
        return true;
    });
    m_nPixels = (int)((int64_t)w * h);
    BYTE sizes[256];
    m_bHasLarge = 0;
    for (int d = 0; d < 256; ++d) {
        const double r = std::trunc(std::pow(d / 255.0, 1.5) * m_dRadius * 2);
        if (r >= 64)
            m_bHasLarge = 1;
        sizes[d] = (BYTE)(r > 255 ? 255 : (r > 0 ? r : 0));
    }
    if (m_radius.Create(w, h) != 0)
        return E_FAIL;
    pool.Run(h, 16, [&](int, int y0, int y1) {
        for (size_t i = (size_t)y0 * w, end = (size_t)y1 * w; i < end; ++i)
            m_radius.m_pData[i] = sizes[m_pDepth->m_pData[i]];
        return true;
    });
    ReportProgress(3);
    // Esc is looked at after every step and between the gather's bands of rows.
    if (Cancelled())
        return E_FAIL;

    if (m_pProtect) {
        if (!Prefill(src))
            return E_FAIL;
        src = &m_prefilled;
    }
    ReportProgress(8);
    if (Cancelled() || !BuildKernels())
        return E_FAIL;
    BuildHighlight();
    ReportProgress(10);
    if (Cancelled())
        return E_FAIL;
    if (m_bHasLarge) {
        if (!HalfSizePass(src))
            return E_FAIL;
        ReportProgress(30);
        if (Cancelled())
            return E_FAIL;
    }
    const bool done = Convolve(src);
    // The gather left the grey in the alpha of the picture it read; the caller's source ends
    // opaque whether that picture was the source itself or its prefilled copy, and whether
    // the gather ran to its end or not.
    if (src != m_pSrcImage)
        MakeOpaque(m_pSrcImage);
    if (!done)
        return E_FAIL;
    ReportProgress(100);
    return 0;
}

bool CLensBlur::Prefill(CLPImage* src)
{
    // A picture of our own for the cut-out subject: the destination may be a layer on show
    // while the job runs, and must not flash transparent black meanwhile.
    CLPImage scratch;
    if (scratch.Create(src->m_nWidth, src->m_nHeight) != 0)
        return false;
    const size_t n = (size_t)src->m_nWidth * src->m_nHeight;
    const BYTE* protect = m_pProtect->m_pData;
    for (size_t i = 0; i < n; ++i) {
        if (protect[i] < 65) {
            scratch.m_pData[i] = src->m_pData[i];
            scratch.m_pData[i].alpha = 255;
        } else {
            scratch.m_pData[i] = CPixel::FromValue(0);
        }
    }
    ReportProgress(4);
    if (Cancelled())
        return false;
    CGaussBlur blur;
    const double sigma = 1.25 * m_dRadius;
    blur.SetImages(&scratch, &m_prefilled);
    if (blur.Process(&sigma) != 0)
        return false;
    scratch.Free();
    ReportProgress(7);
    if (Cancelled())
        return false;
    for (size_t i = 0; i < n; ++i) {
        CPixel& p = m_prefilled.m_pData[i];
        if (protect[i] < 65 || p.alpha < 17) {
            p = src->m_pData[i];
        } else {
            p.blue = (BYTE)std::min(255, p.blue * 255 / p.alpha);
            p.green = (BYTE)std::min(255, p.green * 255 / p.alpha);
            p.red = (BYTE)std::min(255, p.red * 255 / p.alpha);
        }
    }
    return true;
}

bool CLensBlur::BuildKernels()
{
    memset(m_kernels, 0, sizeof(m_kernels));
    CLPImage shape, sized;
    if (shape.Create(kIrisSize, kIrisSize) != 0)
        return false;
    for (int y = 0; y < kIrisSize; ++y)
        for (int x = 0; x < kIrisSize; ++x) {
            const BYTE v = *m_iris.GetPixelPtr(x, y);
            shape.PutPixel(x, y, CPixel::FromBGRA(v, v, v, v));
        }
    CLPImageCodec codec;
    for (int i = 2; i <= kIrisSize; ++i) {
        if (!codec.Resample(&shape, &sized, i, i, 1))
            return false;
        const int at = (kIrisSize - i) / 2;
        for (int y = 0; y < i; ++y)
            for (int x = 0; x < i; ++x)
                m_kernels[i - 1][at + y][at + x] = sized.GetBuffer(x, y)->red;
    }
    return true;
}

void CLensBlur::BuildHighlight()
{
    const int t = m_nThreshold;
    for (int i = 0; i < 256; ++i)
        m_highlight[i] = i;
    if (t > 254)
        return;
    const int64_t k = (int64_t)m_nStrength * 32 / (255 - t);
    for (int j = std::max(t, 0); j < 256; ++j) {
        // not capped at 255: the boost lifts the average of a whole bright spot
        const int64_t v = j + k * (j - t);
        m_highlight[j] = (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v));
    }
}

bool CLensBlur::HalfSizePass(CLPImage* src)
{
    const int hw = ((int)src->m_nWidth + 1) / 2, hh = ((int)src->m_nHeight + 1) / 2;
    CLPImageCodec codec;
    if (!codec.Resample(src, &m_halfSrc, hw, hh, 1) || m_halfDepth.Create(hw, hh) != 0 ||
        !ShrinkChannelArea(m_pDepth, &m_halfDepth, hw, hh))
        return false;
    // 256 KB of kernels: not for the stack of a worker thread, least of all nested.
    CLensBlur* inner = new (std::nothrow) CLensBlur;
    if (!inner)
        return false;
    LensBlurParams p;
    p.pDepth = &m_halfDepth;
    p.pProtect = nullptr;
    p.dRadius = m_dRadius / 2;
    p.nThreshold = m_nThreshold;
    p.nStrength = m_nStrength;
    bool ok = p.iris.CopyFrom(&m_iris) != 0;
    if (ok) {
        inner->m_pOuter = this;
        inner->SetCallback(GetCallback());
        inner->SetProgressRange(10, 30);
        inner->SetImages(&m_halfSrc, &m_halfResult);
        ok = inner->Process(&p) == 0;
    }
    delete inner;
    m_halfSrc.Free();
    m_halfDepth.Free();
    return ok;
}

namespace {

// The gather's kernel rows taken apart for sums over whole runs: the longest run of full
// weight (255) in a row comes from row prefix sums, two lookups whatever its length, and
// the taps around it are paired for SSE2's multiply-add of two taps at once.
struct TapPair {
    int16_t k0, k1;   // kernel columns
    int32_t weights;  // v0 in the low half, v1 in the high half (0 for a missing partner)
};

struct KernelRow {
    int16_t runBegin, runEnd;  // kernel columns of the full-weight run, empty when equal
    int32_t pairBegin, pairEnd;
};

// Kernel rows of every plane, in the window the gather reads.
struct KernelRuns {
    std::vector<KernelRow> rows;  // plane r, row ky at r * 64 + ky
    std::vector<TapPair> pairs;
};

bool BuildRuns(const BYTE (*kernels)[CLensBlur::kIrisSize][CLensBlur::kIrisSize], KernelRuns& out)
{
    const int n = CLensBlur::kIrisSize;
    if (!engine::TryResize(out.rows, (size_t)CLensBlur::kPlanes * n))
        return false;
    out.pairs.clear();
    try {
        for (int r = 1; r < CLensBlur::kPlanes; ++r)
            for (int ky = 0; ky < n; ++ky) {
                const BYTE* v = kernels[r][ky];
                const int k0 = std::max(0, 32 - r), k1 = std::min(n, 32 + r);
                int best = k0, bestLen = 0;
                for (int kx = k0; kx < k1;) {
                    int e = kx;
                    while (e < k1 && v[e] == 255)
                        ++e;
                    if (e - kx > bestLen) {
                        best = kx;
                        bestLen = e - kx;
                    }
                    kx = e > kx ? e : kx + 1;
                }
                if (bestLen < 4)  // short runs cost less as taps
                    bestLen = 0;
                KernelRow& row = out.rows[(size_t)r * n + ky];
                row.runBegin = (int16_t)best;
                row.runEnd = (int16_t)(best + bestLen);
                row.pairBegin = (int32_t)out.pairs.size();
                int pending = -1;
                for (int kx = k0; kx < k1; ++kx) {
                    if (!v[kx] || (kx >= row.runBegin && kx < row.runEnd))
                        continue;
                    if (pending < 0) {
                        pending = kx;
                    } else {
                        out.pairs.push_back(TapPair{(int16_t)pending, (int16_t)kx, (int32_t)(v[pending] | (v[kx] << 16))});
                        pending = -1;
                    }
                }
                if (pending >= 0)
                    out.pairs.push_back(TapPair{(int16_t)pending, (int16_t)pending, (int32_t)v[pending]});
                row.pairEnd = (int32_t)out.pairs.size();
            }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// One picture row as the gather reads it: blue, green, red boosted where the pixel's grey is
// above 220, and a plane of ones (the weight), with zero margins so that taps past the
// picture's sides add nothing; then each plane's running sums.
struct RingRows {
    static const int kMargin = 40;  // 32 taps to either side, and the 4 pixels of a group
    int padded = 0;                      // samples a plane row holds
    std::unique_ptr<int16_t[]> values;   // slot, plane, sample
    std::unique_ptr<uint32_t[]> sums;    // slot, plane, sample: the sum of the samples before it
    int rowOf[64];
    bool onesLoaded[64] = {};  // the weight plane and its sums, the same for every row


    int16_t* Values(int slot, int plane) { return values.get() + ((size_t)slot * 4 + plane) * (size_t)padded; }
    uint32_t* Sums(int slot, int plane) { return sums.get() + ((size_t)slot * 4 + plane) * (size_t)(padded + 1); }
};

#ifdef FL_LENS_SSE2
// Blue, green and red of pixels [x, x + 8) as 16-bit samples; false, with nothing written,
// when one of them is bright (grey above 220, i.e. 6 green + 3 red + blue of 2210 or more),
// whose samples go through the highlight curve.
inline bool PlainEight(const CPixel* row, int16_t* b, int16_t* g, int16_t* r)
{
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128i p0 = _mm_loadu_si128((const __m128i*)row), p1 = _mm_loadu_si128((const __m128i*)(row + 4));
    auto plane = [&](int shift) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, shift), low), _mm_and_si128(_mm_srli_epi32(p1, shift), low));
    };
    const __m128i vb = plane(0), vg = plane(8), vr = plane(16);
    const __m128i grey10 = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(vg, _mm_set1_epi16(6)), _mm_mullo_epi16(vr, _mm_set1_epi16(3))), vb);
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(grey10, _mm_set1_epi16(2209))))
        return false;
    _mm_storeu_si128((__m128i*)b, vb);
    _mm_storeu_si128((__m128i*)g, vg);
    _mm_storeu_si128((__m128i*)r, vr);
    return true;
}

// sum[i + 1] = sum[i] + v[i] for i in [0, n), wrapping in 32 bits as the plain loop does
// (the order of wrapping additions does not change their result); sum[0] is 0.
inline void RunningSums(const int16_t* v, int n, uint32_t* sum)
{
    sum[0] = 0;
    __m128i carry = _mm_setzero_si128();
    int i = 0;
    auto four = [&](__m128i x, int at) {
        x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi32(x, carry);
        _mm_storeu_si128((__m128i*)(sum + at + 1), x);
        carry = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
    };
    for (; i + 8 <= n; i += 8) {
        const __m128i e = _mm_loadu_si128((const __m128i*)(v + i));
        four(_mm_srai_epi32(_mm_unpacklo_epi16(e, e), 16), i);
        four(_mm_srai_epi32(_mm_unpackhi_epi16(e, e), 16), i + 4);
    }
    uint32_t acc = (uint32_t)_mm_cvtsi128_si32(carry);
    for (; i < n; ++i)
        sum[i + 1] = acc += (uint32_t)(int32_t)v[i];
}
#else
inline void RunningSums(const int16_t* v, int n, uint32_t* sum)
{
    uint32_t acc = 0;
    sum[0] = 0;
    for (int i = 0; i < n; ++i)
        sum[i + 1] = acc += (uint32_t)(int32_t)v[i];
}
#endif

#ifdef FL_HAVE_AVX2
// The gather's sums of blue, green, red and (away from the sides, unless inside) weight for
// the eight pixels whose windows start at `base` in the ring's rows, eight lanes where the
// SSE2 gather has four: the same wrapping 32-bit additions of the same products, so the same
// sums. The interleaved taps are put together in 128-bit halves, so that lane i is pixel i.
FL_AVX2 void GatherEight(RingRows& ring, const KernelRow* krows, const TapPair* pairs, int ky0, int ky1, int y,
                         int base, bool inside, uint32_t lanes[4][8])
{
    __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    const int planes = inside ? 3 : 4;
    for (int ky = ky0; ky < ky1; ++ky) {
        const int slot = (y + ky - 32) & 63;
        const KernelRow& kr = krows[ky];
        if (kr.runEnd > kr.runBegin)
            for (int c = 0; c < planes; ++c) {
                const uint32_t* sum = ring.Sums(slot, c) + base;
                const __m256i d = _mm256_sub_epi32(_mm256_loadu_si256((const __m256i*)(sum + kr.runEnd)),
                                                   _mm256_loadu_si256((const __m256i*)(sum + kr.runBegin)));
                acc[c] = _mm256_add_epi32(acc[c], _mm256_sub_epi32(_mm256_slli_epi32(d, 8), d));  // 255 d
            }
        for (int i = kr.pairBegin; i < kr.pairEnd; ++i) {
            const TapPair& t = pairs[i];
            const __m256i wt = _mm256_set1_epi32(t.weights);
            for (int c = 0; c < planes; ++c) {
                const int16_t* v = ring.Values(slot, c) + base;
                const __m128i t0 = _mm_loadu_si128((const __m128i*)(v + t.k0));
                const __m128i t1 = _mm_loadu_si128((const __m128i*)(v + t.k1));
                const __m256i both = _mm256_set_m128i(_mm_unpackhi_epi16(t0, t1), _mm_unpacklo_epi16(t0, t1));
                acc[c] = _mm256_add_epi32(acc[c], _mm256_madd_epi16(both, wt));
            }
        }
    }
    for (int c = 0; c < 4; ++c)
        _mm256_storeu_si256((__m256i*)lanes[c], acc[c]);
}

// The gather's last step for the eight pixels of GatherEight: each colour's sum over the
// weight, truncated and at most 255, opaque, as one pixel at a time (a division is exact
// whatever the width of the register); pixels of weight 0 keep what the destination has.
FL_AVX2 void FinishEight(const uint32_t lanes[4][8], CPixel* out)
{
    const __m256i weight = _mm256_loadu_si256((const __m256i*)lanes[3]);
    const __m256d w0 = _mm256_cvtepi32_pd(_mm256_castsi256_si128(weight));
    const __m256d w1 = _mm256_cvtepi32_pd(_mm256_extracti128_si256(weight, 1));
    __m256i result = _mm256_set1_epi32((int)0xff000000u);
    for (int c = 0; c < 3; ++c) {
        const __m256i s = _mm256_loadu_si256((const __m256i*)lanes[c]);
        const __m128i q0 = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), w0));
        const __m128i q1 = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), w1));
        __m256i q = _mm256_min_epi32(_mm256_set_m128i(q1, q0), _mm256_set1_epi32(255));
        q = _mm256_and_si256(q, _mm256_set1_epi32(0xff));
        result = _mm256_or_si256(result, _mm256_slli_epi32(q, 8 * c));
    }
    const __m256i keep = _mm256_cmpeq_epi32(weight, _mm256_setzero_si256());
    const __m256i old = _mm256_loadu_si256((const __m256i*)out);
    _mm256_storeu_si256((__m256i*)out, _mm256_blendv_epi8(result, old, keep));
}
#endif

}  // namespace

bool CLensBlur::Convolve(CLPImage* src)
{
    // The branch-free gather needs the boosted values small enough that no sum over a
    // kernel (at most 4096 taps of weight 255) leaves 31 bits, and never below zero; other
    // curves take the tap by tap gather.
    bool fast = true;
    for (int i = 0; i < 256; ++i)
        fast = fast && m_highlight[i] >= 0 && m_highlight[i] <= 2055;
    KernelRuns runs;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    // A ring of 64 rows for each thread: a few megabytes each on a wide picture, so as many
    // threads as keep them within a few tens of megabytes in the 32-bit editor.
    engine::CBandPool& pool = engine::CBandPool::Shared();
    const size_t padded = (size_t)w + 2 * RingRows::kMargin;
    const size_t ringBytes = (size_t)64 * 4 * (padded * sizeof(int16_t) + (padded + 1) * sizeof(uint32_t));
    const size_t kRingBudget = (size_t)32 << 20;
    const int threads = (int)std::max<size_t>(1, std::min<size_t>((size_t)pool.Threads(), kRingBudget / ringBytes));
    std::vector<RingRows> rings;
    if (fast) {
        fast = BuildRuns(m_kernels, runs) && engine::TryResize(rings, (size_t)threads);
        for (size_t t = 0; fast && t < rings.size(); ++t) {
            RingRows& ring = rings[t];
            // not cleared: a row is written whole before the gather reads it, by the thread
            // that reads it
            ring.padded = (int)padded;
            ring.values.reset(new (std::nothrow) int16_t[(size_t)64 * 4 * ring.padded]);
            ring.sums.reset(new (std::nothrow) uint32_t[(size_t)64 * 4 * (ring.padded + 1)]);
            fast = ring.values && ring.sums;
        }
    }
    if (!fast) {
        rings.clear();
        return ConvolveTaps(src);
    }
    // Per plane the running sum over its rows of each row's weight in the window.
    std::vector<int32_t> rowWeights((size_t)kPlanes * 65, 0);
    for (int r = 1; r < kPlanes; ++r)
        for (int ky = 0; ky < kIrisSize; ++ky) {
            int32_t sum = 0;
            if (ky >= 32 - r && ky < 32 + r)
                for (int kx = std::max(0, 32 - r); kx < std::min(kIrisSize, 32 + r); ++kx)
                    sum += m_kernels[r][ky][kx];
            rowWeights[(size_t)r * 65 + ky + 1] = rowWeights[(size_t)r * 65 + ky] + sum;
        }
    const int M = RingRows::kMargin;
    auto load = [&](RingRows& ring, int iy) {
        const int slot = iy & 63;
        if (ring.rowOf[slot] == iy)
            return;
        ring.rowOf[slot] = iy;
        int16_t* b = ring.Values(slot, 0) + M;
        int16_t* g = ring.Values(slot, 1) + M;
        int16_t* r = ring.Values(slot, 2) + M;
        const CPixel* row = src->GetBuffer(0, iy);
        auto one = [&](int i) {
            const CPixel p = row[i];
            const bool bright = p.GetGray2() > 220;  // the grey the tap by tap gather keeps in alpha
            b[i] = (int16_t)(bright ? m_highlight[p.blue] : p.blue);
            g[i] = (int16_t)(bright ? m_highlight[p.green] : p.green);
            r[i] = (int16_t)(bright ? m_highlight[p.red] : p.red);
        };
        int x = 0;
#ifdef FL_LENS_SSE2
        for (; x + 8 <= w; x += 8)
            if (!PlainEight(row + x, b + x, g + x, r + x))
                for (int i = x; i < x + 8; ++i)
                    one(i);
#endif
        for (; x < w; ++x)
            one(x);
        const int planes = ring.onesLoaded[slot] ? 3 : 4;
        if (planes == 4)
            std::fill(ring.Values(slot, 3) + M, ring.Values(slot, 3) + M + w, (int16_t)1);
        ring.onesLoaded[slot] = true;
        for (int c = 0; c < planes; ++c) {
            int16_t* v = ring.Values(slot, c);
            memset(v, 0, (size_t)M * sizeof(int16_t));
            memset(v + M + w, 0, (size_t)(ring.padded - M - w) * sizeof(int16_t));
            RunningSums(v, ring.padded, ring.Sums(slot, c));
        }
    };

    CLPImage* dst = m_pDstImage;
#ifdef FL_HAVE_AVX2
    const bool avx2 = engine::UseAvx2();
#endif
    // Bands of rows, each with its own ring, which it fills first with the rows above its
    // first row that the kernels reach.
    auto band = [&](int slot, int y0, int y1) {
        RingRows& ring = rings[(size_t)slot];
        for (int& r : ring.rowOf)
            r = INT_MIN;
        for (int iy = std::max(0, y0 - 32); iy < std::min(h, y0 + 31); ++iy)
            load(ring, iy);
        for (int y = y0; y < y1; ++y) {
            if (y + 31 < h)
                load(ring, y + 31);
            const BYTE* radius = m_radius.GetPixelPtr(0, y);
            CPixel* out = dst->GetBuffer(0, y);
            int x = 0;
            while (x < w) {
                const int r = radius[x];
                if (r == 0) {
                    out[x] = src->GetPixel2(x, y);
                    out[x].alpha = 255;
                    ++x;
                    continue;
                }
                if (r >= 64) {
                    out[x] = m_halfResult.GetPixel2(x / 2, y / 2);
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < w && radius[end] == r)
                    ++end;
                // kernel rows that meet the picture
                const int ky0 = std::max({0, 32 - r, 32 - y}), ky1 = std::min({kIrisSize, 32 + r, h - y + 32});
                const KernelRow* krows = runs.rows.data() + (size_t)r * kIrisSize;
                const TapPair* pairs = runs.pairs.data();
                auto finish = [&](int px, const uint32_t sum[4]) {
                    const int32_t weight = (int32_t)sum[3];
                    if (weight == 0)
                        return;
                    // the quotient of two exact integers below 2^31 is exact in double
                    auto level = [weight](uint32_t s) {
                        const int v = (int)((double)(int32_t)s / weight);
                        return (BYTE)(v > 255 ? 255 : v);
                    };
                    out[px] = CPixel::FromBGRA(level(sum[0]), level(sum[1]), level(sum[2]), 255);
                };
#ifdef FL_HAVE_AVX2
                for (; avx2 && x + 8 <= end; x += 8) {
                    const bool inside = x >= 32 && x + 8 + 32 <= w;
                    uint32_t lanes[4][8];
                    GatherEight(ring, krows, pairs, ky0, ky1, y, x - 32 + M, inside, lanes);
                    if (inside)
                        std::fill(lanes[3], lanes[3] + 8,
                                  (uint32_t)(rowWeights[(size_t)r * 65 + ky1] - rowWeights[(size_t)r * 65 + ky0]));
                    FinishEight(lanes, out + x);
                }
#endif
#ifdef FL_LENS_SSE2
                for (; x + 4 <= end; x += 4) {
                    // Away from the sides every tap of the rows lies in the picture: the weight
                    // is the rows' sum and needs no plane of its own.
                    const bool inside = x >= 32 && x + 4 + 32 <= w;
                    __m128i ab = _mm_setzero_si128(), ag = ab, ar = ab, aw = ab;
                    const int base = x - 32 + M;
                    for (int ky = ky0; ky < ky1; ++ky) {
                        const int slot = (y + ky - 32) & 63;
                        const KernelRow& kr = krows[ky];
                        const int16_t* vb = ring.Values(slot, 0) + base;
                        const int16_t* vg = ring.Values(slot, 1) + base;
                        const int16_t* vr = ring.Values(slot, 2) + base;
                        const int16_t* vw = ring.Values(slot, 3) + base;
                        if (kr.runEnd > kr.runBegin) {
                            auto run = [&](int c, __m128i a) {
                                const uint32_t* sum = ring.Sums(slot, c) + base;
                                const __m128i d = _mm_sub_epi32(_mm_loadu_si128((const __m128i*)(sum + kr.runEnd)),
                                                                _mm_loadu_si128((const __m128i*)(sum + kr.runBegin)));
                                return _mm_add_epi32(a, _mm_sub_epi32(_mm_slli_epi32(d, 8), d));  // 255 d
                            };
                            ab = run(0, ab);
                            ag = run(1, ag);
                            ar = run(2, ar);
                            if (!inside)
                                aw = run(3, aw);
                        }
                        for (int i = kr.pairBegin; i < kr.pairEnd; ++i) {
                            const TapPair& t = pairs[i];
                            const __m128i wt = _mm_set1_epi32(t.weights);
                            auto tap = [&](const int16_t* v, __m128i a) {
                                const __m128i t0 = _mm_loadl_epi64((const __m128i*)(v + t.k0));
                                const __m128i t1 = _mm_loadl_epi64((const __m128i*)(v + t.k1));
                                return _mm_add_epi32(a, _mm_madd_epi16(_mm_unpacklo_epi16(t0, t1), wt));
                            };
                            ab = tap(vb, ab);
                            ag = tap(vg, ag);
                            ar = tap(vr, ar);
                            if (!inside)
                                aw = tap(vw, aw);
                        }
                    }
                    alignas(16) uint32_t lanes[4][4];
                    _mm_store_si128((__m128i*)lanes[0], ab);
                    _mm_store_si128((__m128i*)lanes[1], ag);
                    _mm_store_si128((__m128i*)lanes[2], ar);
                    if (inside)
                        aw = _mm_set1_epi32(rowWeights[(size_t)r * 65 + ky1] - rowWeights[(size_t)r * 65 + ky0]);
                    _mm_store_si128((__m128i*)lanes[3], aw);
                    for (int i = 0; i < 4; ++i) {
                        const uint32_t sum[4] = {lanes[0][i], lanes[1][i], lanes[2][i], lanes[3][i]};
                        finish(x + i, sum);
                    }
                }
#endif
                for (; x < end; ++x) {
                    uint32_t sum[4] = {0, 0, 0, 0};
                    const int base = x - 32 + M;
                    for (int ky = ky0; ky < ky1; ++ky) {
                        const int slot = (y + ky - 32) & 63;
                        const KernelRow& kr = krows[ky];
                        for (int c = 0; c < 4; ++c) {
                            if (kr.runEnd > kr.runBegin) {
                                const uint32_t* run = ring.Sums(slot, c) + base;
                                sum[c] += 255u * (run[kr.runEnd] - run[kr.runBegin]);
                            }
                            const int16_t* v = ring.Values(slot, c) + base;
                            for (int i = kr.pairBegin; i < kr.pairEnd; ++i) {
                                const TapPair& t = pairs[i];
                                const int v0 = t.weights & 0xFFFF, v1 = (int)((uint32_t)t.weights >> 16);
                                sum[c] += (uint32_t)(v0 * v[t.k0] + v1 * v[t.k1]);
                            }
                        }
                    }
                    finish(x, sum);
                }
            }
        }
        return true;
    };
    const bool done = pool.Run(h, 64, band, engine::EveryRows(10, [&](int y) {
        ReportProgress(m_bHasLarge ? 30 + 70 * y / h : 10 + 90 * y / h);
        return !Cancelled();
    }), threads);
    MakeOpaque(src);
    return done;
}

bool CLensBlur::ConvolveTaps(CLPImage* src)
{
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    src->BuildGrayChannel();  // the grey, in the alpha bytes, picks the highlights

    // Each kernel row's taps lie between its first and last non-zero weight.
    int first[kPlanes][kIrisSize], last[kPlanes][kIrisSize];
    for (int k = 0; k < kPlanes; ++k)
        for (int ky = 0; ky < kIrisSize; ++ky) {
            int a = kIrisSize, b = 0;
            for (int kx = std::max(0, 32 - k); kx < std::min(kIrisSize, 32 + k); ++kx)
                if (m_kernels[k][ky][kx]) {
                    a = std::min(a, kx);
                    b = kx + 1;
                }
            first[k][ky] = a;
            last[k][ky] = b;
        }

    auto band = [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* radius = m_radius.GetPixelPtr(0, y);
            CPixel* out = dst->GetBuffer(0, y);
            for (int x = 0; x < w; ++x) {
                const int r = radius[x];
                if (r == 0) {
                    out[x] = src->GetPixel2(x, y);
                    out[x].alpha = 255;
                    continue;
                }
                if (r >= 64) {
                    out[x] = m_halfResult.GetPixel2(x / 2, y / 2);
                    continue;
                }
                int64_t sb = 0, sg = 0, sr = 0, weight = 0;
                const int ky0 = std::max({0, 32 - r, 32 - y}), ky1 = std::min({kIrisSize, 32 + r, h - y + 32});
                for (int ky = ky0; ky < ky1; ++ky) {
                    const int kx0 = std::max(first[r][ky], 32 - x), kx1 = std::min(last[r][ky], w - x + 32);
                    if (kx0 >= kx1)
                        continue;
                    const BYTE* v = m_kernels[r][ky];
                    const CPixel* row = src->GetBuffer(0, y + ky - 32);
                    int32_t rb = 0, rg = 0, rr = 0, rw = 0;
                    int64_t hb = 0, hg = 0, hr = 0;
                    for (int kx = kx0; kx < kx1; ++kx) {
                        const int vk = v[kx];
                        const CPixel& p = row[x + kx - 32];
                        if (p.alpha <= 220) {
                            rb += vk * p.blue;
                            rg += vk * p.green;
                            rr += vk * p.red;
                        } else {
                            hb += (int64_t)vk * m_highlight[p.blue];
                            hg += (int64_t)vk * m_highlight[p.green];
                            hr += (int64_t)vk * m_highlight[p.red];
                        }
                        rw += vk;
                    }
                    sb += rb + hb;
                    sg += rg + hg;
                    sr += rr + hr;
                    weight += rw;
                }
                if (weight == 0)
                    continue;
                auto level = [weight](int64_t s) {
                    const int64_t v = s / weight;
                    return (BYTE)(v > 255 ? 255 : (v < 0 ? 0 : v));
                };
                out[x] = CPixel::FromBGRA(level(sb), level(sg), level(sr), 255);
            }
        }
        return true;
    };
    const bool done = engine::CBandPool::Shared().Run(h, 8, band, engine::EveryRows(10, [&](int y) {
        ReportProgress(m_bHasLarge ? 30 + 70 * y / h : 10 + 90 * y / h);
        return !Cancelled();
    }));
    MakeOpaque(src);
    return done;
}
