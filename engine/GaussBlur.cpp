#include "GaussBlur.h"

#include "BandPool.h"
#include "Cpu.h"
#include "imaging/Resize.h"
#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef FL_HAVE_AVX2
#include <immintrin.h>
#endif

using engine::TryAssign;
using engine::TryResize;

namespace {

// A raster seen as rows of `lanes` interleaved byte samples.
struct Plane {
    BYTE* data;
    int width;
    int height;
    int lanes;
    size_t Stride() const { return (size_t)width * lanes; }
};

// Exact integer division by a divisor fixed for a whole line or row: with l = ceil(log2 d)
// and m = ceil(2^(20 + l) / d), floor(n * m / 2^(20 + l)) = floor(n / d) for every n below
// 2^20, and a window sum stays below 255 x 2^11.
struct Divider {
    uint64_t mul;
    int shift;
    explicit Divider(uint32_t d = 1)
    {
        int l = 0;
        while ((1u << l) < d)
            ++l;
        shift = 20 + l;
        mul = (((uint64_t)1 << shift) + d - 1) / d;
    }
    uint32_t operator()(uint32_t n) const { return (uint32_t)((n * mul) >> shift); }
};

// Sum of the kernel weights that fall inside a line of `count` samples around position i.
int WindowSum(const int* wt, int n, int i, int count)
{
    const int lo = i - n + 1 > 0 ? i - n + 1 : 0;
    const int hi = (i + n < count ? i + n : count) - 1;
    int sum = 0;
    for (int p = lo; p <= hi; ++p)
        sum += wt[p - i];
    return sum;
}

// Where the whole window lies inside the line: out[q] = (k0 x centre[q] + sum over t of
// kt x (lo[t][q] + hi[t][q])) / d for q below len, the division truncating; lo[t] and hi[t]
// are the samples t steps before and after. A sum stays below 255 x 2^11.
#ifdef FL_HAVE_AVX2
// Two samples' terms in 16-bit lanes, the sum of tap t's lower and upper sample, for the
// thirty-two samples at `at`: bytes 0-7 and 16-23 in lo8, 8-15 and 24-31 in hi8.
FL_AVX2 inline void TapPair256(const BYTE* a, const BYTE* b, __m256i* lo8, __m256i* hi8)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i va = _mm256_loadu_si256((const __m256i*)a), vb = _mm256_loadu_si256((const __m256i*)b);
    *lo8 = _mm256_add_epi16(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero));
    *hi8 = _mm256_add_epi16(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero));
}

FL_AVX2 inline void Weigh256(__m256i* acc, __m256i u0, __m256i u1, __m256i v0, __m256i v1, __m256i kk)
{
    acc[0] = _mm256_add_epi32(acc[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(u0, v0), kk));
    acc[1] = _mm256_add_epi32(acc[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(u0, v0), kk));
    acc[2] = _mm256_add_epi32(acc[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(u1, v1), kk));
    acc[3] = _mm256_add_epi32(acc[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(u1, v1), kk));
}

// The SSE2 loop below thirty-two samples at a time: each 128-bit half of a register holds
// what an SSE2 register holds there, and the unpacking and packing stay within the halves,
// so every sum, product and rounding is the SSE2 form's. Returns how many samples it made.
template <int N>
FL_AVX2 size_t FilterInteriorAvx2(const BYTE* centre, const BYTE* const* lo, const BYTE* const* hi, const int* wt,
                                  uint32_t d, BYTE* out, size_t len)
{
    const int n = N;
    const __m256i zero = _mm256_setzero_si256();
    const __m256 recip = _mm256_set1_ps(1.0f / (float)d), half = _mm256_set1_ps(0.5f);
    __m256i k[8];
    for (int t = 0; t < n; t += 2) {
        const int k2 = t + 1 < n ? wt[t + 1] : 0;
        k[t / 2] = _mm256_set1_epi32((int)((uint32_t)wt[t] | ((uint32_t)k2 << 16)));
    }
    size_t q = 0;
    for (; q + 32 <= len; q += 32) {
        __m256i acc[4] = {zero, zero, zero, zero};
        const __m256i c = _mm256_loadu_si256((const __m256i*)(centre + q));
        __m256i v0 = zero, v1 = zero;
        if (n > 1)
            TapPair256(lo[1] + q, hi[1] + q, &v0, &v1);
        Weigh256(acc, _mm256_unpacklo_epi8(c, zero), _mm256_unpackhi_epi8(c, zero), v0, v1, k[0]);
        int t = 2;
        for (; t + 1 < n; t += 2) {
            __m256i u0, u1;
            TapPair256(lo[t] + q, hi[t] + q, &u0, &u1);
            TapPair256(lo[t + 1] + q, hi[t + 1] + q, &v0, &v1);
            Weigh256(acc, u0, u1, v0, v1, k[t / 2]);
        }
        if (t < n) {
            __m256i u0, u1;
            TapPair256(lo[t] + q, hi[t] + q, &u0, &u1);
            Weigh256(acc, u0, u1, zero, zero, k[t / 2]);
        }
        __m256i r[4];
        for (int j = 0; j < 4; ++j)
            r[j] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(acc[j]), half), recip));
        _mm256_storeu_si256((__m256i*)(out + q),
                            _mm256_packus_epi16(_mm256_packs_epi32(r[0], r[1]), _mm256_packs_epi32(r[2], r[3])));
    }
    return q;
}
#endif

template <int N>
void FilterInteriorN(const BYTE* centre, const BYTE* const* lo, const BYTE* const* hi, const int* wt, uint32_t d,
                     BYTE* out, size_t len)
{
    const int n = N;
    size_t q = 0;
#ifdef FL_HAVE_AVX2
    if (engine::UseAvx2())
        q = FilterInteriorAvx2<N>(centre, lo, hi, wt, d, out, len);
#endif
#ifdef __SSE2__
    // Sixteen samples at a time: the terms (the centre, then each pair of taps added) in
    // 16-bit lanes, two terms interleaved so that one multiply-add weighs both into 32 bits.
    // The division by d in single precision: with the sum s below 2^19 and d at most 2^11,
    // (s + 1/2) x (1/d) lies at least 1/(2d) from the integers on either side of s/d, far more
    // than the rounding, so truncating it gives s/d truncated exactly.
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128 recip = _mm_set1_ps(1.0f / (float)d), half = _mm_set1_ps(0.5f);
        // weights of the term pairs (0, 1), (2, 3), ...; a missing last term weighs 0
        __m128i k[8];
        for (int t = 0; t < n; t += 2) {
            const int k2 = t + 1 < n ? wt[t + 1] : 0;
            k[t / 2] = _mm_set1_epi32((int)((uint32_t)wt[t] | ((uint32_t)k2 << 16)));
        }
        auto tapPair = [&](int t, size_t at, __m128i* lo8, __m128i* hi8) {
            const __m128i a = _mm_loadu_si128((const __m128i*)(lo[t] + at));
            const __m128i b = _mm_loadu_si128((const __m128i*)(hi[t] + at));
            *lo8 = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
            *hi8 = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        };
        auto weigh = [&](__m128i* acc, __m128i u0, __m128i u1, __m128i v0, __m128i v1, __m128i kk) {
            acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(u0, v0), kk));
            acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(u0, v0), kk));
            acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(u1, v1), kk));
            acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(u1, v1), kk));
        };
        for (; q + 16 <= len; q += 16) {
            __m128i acc[4] = {zero, zero, zero, zero};
            const __m128i c = _mm_loadu_si128((const __m128i*)(centre + q));
            __m128i v0 = zero, v1 = zero;
            if (n > 1)
                tapPair(1, q, &v0, &v1);
            weigh(acc, _mm_unpacklo_epi8(c, zero), _mm_unpackhi_epi8(c, zero), v0, v1, k[0]);
            int t = 2;
            for (; t + 1 < n; t += 2) {
                __m128i u0, u1;
                tapPair(t, q, &u0, &u1);
                tapPair(t + 1, q, &v0, &v1);
                weigh(acc, u0, u1, v0, v1, k[t / 2]);
            }
            if (t < n) {
                __m128i u0, u1;
                tapPair(t, q, &u0, &u1);
                weigh(acc, u0, u1, zero, zero, k[t / 2]);
            }
            __m128i r[4];
            for (int j = 0; j < 4; ++j)
                r[j] = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(acc[j]), half), recip));
            _mm_storeu_si128((__m128i*)(out + q),
                             _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3])));
        }
    }
#endif
    const Divider div(d);
    const uint32_t k0 = (uint32_t)wt[0];
    for (; q < len; ++q) {
        uint32_t sum = k0 * centre[q];
        for (int t = 1; t < n; ++t)
            sum += (uint32_t)wt[t] * (uint32_t)(lo[t][q] + hi[t][q]);
        out[q] = (BYTE)div(sum);
    }
}

// The tap count fixed at compile time, so that the loops over the taps unroll.
void FilterInterior(const BYTE* centre, const BYTE* const* lo, const BYTE* const* hi, const int* wt, int n,
                    uint32_t d, BYTE* out, size_t len)
{
    typedef void (*Filter)(const BYTE*, const BYTE* const*, const BYTE* const*, const int*, uint32_t, BYTE*, size_t);
    static const Filter filters[16] = {
        FilterInteriorN<1>,  FilterInteriorN<2>,  FilterInteriorN<3>,  FilterInteriorN<4>,
        FilterInteriorN<5>,  FilterInteriorN<6>,  FilterInteriorN<7>,  FilterInteriorN<8>,
        FilterInteriorN<9>,  FilterInteriorN<10>, FilterInteriorN<11>, FilterInteriorN<12>,
        FilterInteriorN<13>, FilterInteriorN<14>, FilterInteriorN<15>, FilterInteriorN<16>,
    };
    filters[n - 1](centre, lo, hi, wt, d, out, len);
}

// The horizontal filter of one row: at the ends the window is cut and the division by the
// weights actually used keeps the level. Where the whole window fits, the row is treated as
// one line of bytes whose taps lie LANES bytes apart, which the compiler can run on wide
// registers. div: the divider of each position; [first, last): the positions whose window
// fits.
template <int LANES>
void HorizontalRow(const BYTE* s, BYTE* d, int w, const int* wt, int n, const Divider* div, int first, int last)
{
    for (int i = 0; i < w; ++i) {
        if (i == first && last > first) {
            const size_t q0 = (size_t)first * LANES;
            const BYTE* lo[16];
            const BYTE* hi[16];
            for (int t = 1; t < n; ++t) {
                lo[t] = s + q0 - (size_t)t * LANES;
                hi[t] = s + q0 + (size_t)t * LANES;
            }
            FilterInterior(s + q0, lo, hi, wt, n, WindowSum(wt, n, first, w), d + q0, (size_t)(last - first) * LANES);
            i = last - 1;
            continue;
        }
        const int lo = i - n + 1 > 0 ? i - n + 1 : 0;
        const int hi = (i + n < w ? i + n : w) - 1;
        uint32_t sum[LANES] = {};
        for (int p = lo; p <= hi; ++p) {
            const uint32_t k = (uint32_t)wt[p - i];
            const BYTE* q = s + (size_t)p * LANES;
            for (int l = 0; l < LANES; ++l)
                sum[l] += k * q[l];
        }
        for (int l = 0; l < LANES; ++l)
            d[(size_t)i * LANES + l] = (BYTE)div[i](sum[l]);
    }
}

// One output row of the vertical filter from the rows filtered across; row(p) gives filtered
// row p. acc: a work row of len sums.
template <class Rows>
void VerticalRow(Rows row, int i, int h, size_t len, const int* wt, int n, uint32_t* acc, BYTE* out)
{
    const BYTE* centre = row(i);
    if (i - n + 1 >= 0 && i + n - 1 < h) {
        // the whole window inside the picture
        const BYTE* lo[16];
        const BYTE* hi[16];
        for (int d = 1; d < n; ++d) {
            lo[d] = row(i - d);
            hi[d] = row(i + d);
        }
        FilterInterior(centre, lo, hi, wt, n, (uint32_t)WindowSum(wt, n, i, h), out, len);
        return;
    }
    const Divider div((uint32_t)WindowSum(wt, n, i, h));
    const uint32_t k0 = (uint32_t)wt[0];
    for (size_t q = 0; q < len; ++q)
        acc[q] = k0 * centre[q];
    for (int d = 1; d < n; ++d) {
        const uint32_t k = (uint32_t)wt[d];
        const bool up = i - d >= 0, down = i + d < h;
        if (up && down) {
            // the kernel is symmetric: one product for both rows
            const BYTE* a = row(i - d);
            const BYTE* b = row(i + d);
            for (size_t q = 0; q < len; ++q)
                acc[q] += k * (uint32_t)(a[q] + b[q]);
        } else if (up || down) {
            const BYTE* a = row(up ? i - d : i + d);
            for (size_t q = 0; q < len; ++q)
                acc[q] += k * a[q];
        }
    }
    for (size_t q = 0; q < len; ++q)
        out[q] = (BYTE)div(acc[q]);
}

// Blurs src into dst (same size, already allocated) with the kernel of `sigma`: the rows
// filtered across, then down. Bands of output rows on the pool's threads, each filtering
// across the rows its window reaches into a ring of its own, so that the filtered rows are
// read down while they are still in the cache; the rows next to a band's ends are filtered
// across by both bands that need them, with the same result.
template <int LANES>
bool BlurPlaneOf(const Plane& src, const Plane& dst, const int* kernel, int n)
{
    const int w = src.width, h = src.height;
    const size_t len = src.Stride();
    const int* wt = kernel + 16;
    std::vector<Divider> div;
    if (!TryResize(div, (size_t)w))
        return false;
    for (int i = 0; i < w; ++i)
        div[i] = Divider((uint32_t)WindowSum(wt, n, i, w));
    // positions [first, last) have the whole window inside the row
    const int first = n - 1 < w ? n - 1 : w;
    const int last = w - n + 1 > first ? w - n + 1 : first;

    engine::CBandPool& pool = engine::CBandPool::Shared();
    const int threads = pool.Threads();
    const size_t ringRows = (size_t)(2 * n - 1 < h ? 2 * n - 1 : h);
    std::vector<BYTE> rings;
    std::vector<uint32_t> accs;
    if (!TryResize(rings, (size_t)threads * ringRows * len) || !TryResize(accs, (size_t)threads * len))
        return false;
    auto band = [&](int slot, int y0, int y1) {
        BYTE* ring = rings.data() + (size_t)slot * ringRows * len;
        auto row = [&](int p) -> const BYTE* { return ring + (size_t)p % ringRows * len; };
        int next = y0 - n + 1 > 0 ? y0 - n + 1 : 0;  // the next row to filter across
        for (int i = y0; i < y1; ++i) {
            const int need = i + n - 1 < h ? i + n - 1 : h - 1;
            for (; next <= need; ++next)
                HorizontalRow<LANES>(src.data + (size_t)next * len, ring + (size_t)next % ringRows * len, w, wt, n,
                                     div.data(), first, last);
            VerticalRow(row, i, h, len, wt, n, accs.data() + (size_t)slot * len, dst.data + (size_t)i * len);
        }
        return true;
    };
    // One thread takes the picture whole: no row is filtered across twice.
    return pool.Run(h, threads > 1 ? 16 * n : h, band);
}

bool BlurPlane(const Plane& src, const Plane& dst, double sigma)
{
    int kernel[33];
    const int n = CGaussBlur::BuildKernel(sigma, kernel);
    if (src.width == 0 || src.height == 0)
        return true;
    return src.lanes == 4 ? BlurPlaneOf<4>(src, dst, kernel, n) : BlurPlaneOf<1>(src, dst, kernel, n);
}

// Box shrink by f: each output sample is the mean of its f x f block, the right and bottom
// remainder dropped. A side shorter than f still gives one sample, the mean of what there
// is, rather than an empty copy.
bool ShrinkBox(const Plane& src, const Plane& dst, int f)
{
    const int lanes = src.lanes;
    engine::CBandPool& pool = engine::CBandPool::Shared();
    std::vector<uint64_t> sums;  // a row of column sums for each thread
    if (!TryResize(sums, (size_t)pool.Threads() * src.Stride()))
        return false;
    auto band = [&](int slot, int oy0, int oy1) {
        uint64_t* colSums = sums.data() + (size_t)slot * src.Stride();
        for (int oy = oy0; oy < oy1; ++oy) {
            const int64_t y0 = (int64_t)oy * f;
            const int64_t y1 = y0 + f < src.height ? y0 + f : src.height;
            std::fill(colSums, colSums + src.Stride(), 0);
            for (int64_t y = y0; y < y1; ++y) {
                const BYTE* s = src.data + (size_t)y * src.Stride();
                for (size_t q = 0; q < src.Stride(); ++q)
                    colSums[q] += s[q];
            }
            BYTE* d = dst.data + (size_t)oy * dst.Stride();
            for (int ox = 0; ox < dst.width; ++ox) {
                const int64_t x0 = (int64_t)ox * f;
                const int64_t x1 = x0 + f < src.width ? x0 + f : src.width;
                const uint64_t count = (uint64_t)(y1 - y0) * (uint64_t)(x1 - x0);
                for (int l = 0; l < lanes; ++l) {
                    uint64_t sum = 0;
                    for (int64_t x = x0; x < x1; ++x)
                        sum += colSums[(size_t)x * lanes + l];
                    d[(size_t)ox * lanes + l] = (BYTE)(sum / count);
                }
            }
        }
        return true;
    };
    return pool.Run(dst.height, 1, band);
}

}  // namespace

CGaussBlur::CGaussBlur() : m_dSigma(0.0), m_nFactor(1) {}

CGaussBlur::~CGaussBlur() {}

int CGaussBlur::BuildKernel(double sigma, int weights[33])
{
    for (int k = 0; k < 33; ++k)
        weights[k] = 0;
    const double v = 2.0 * sigma * sigma;
    int total = 0;
    int n = 0;
    for (int i = 0; i < 16; ++i) {
        const int wi = (int)(std::pow(2.7188282, -(double)(i * i) / v) * 1024.0);
        if (wi == 0)
            break;
        weights[16 + i] = weights[16 - i] = wi;
        total += i == 0 ? wi : 2 * wi;
        n = i + 1;
    }
    if (total <= 0)
        return 1;
    for (int i = 0; i < n; ++i) {
        const int wi = weights[16 + i] * 2048 / total;
        weights[16 + i] = weights[16 - i] = wi;
    }
    return n;
}

bool CGaussBlur::Reduce(double sigma)
{
    if (std::isnan(sigma))
        return false;
    m_dSigma = sigma;
    m_nFactor = 1;
    if (sigma > 2.5) {
        // Past any picture's size the shrunk copy is one sample whatever the factor.
        if (sigma > 1e9)
            m_dSigma = sigma = 1e9;
        double d = std::trunc(sigma);
        if (d > 2.5) {
            // The smallest factor at which the truncated sigma falls to 2 or less; the search
            // starts just below it, so that huge sigmas do not count up from 2.
            int f = (int)(sigma / 3.0) - 1;
            m_nFactor = f > 2 ? f : 2;
            d = std::trunc(m_dSigma / m_nFactor);
            while (d > 2.5) {
                ++m_nFactor;
                d = std::trunc(m_dSigma / m_nFactor);
            }
        }
        m_dSigma = d;
    }
    return true;
}

HRESULT CGaussBlur::ProcessChannel(const void* params)
{
    if (!ChannelRunReady() || !params)
        return E_FAIL;
    // The destination is always a separate channel: blurring in place would read rows the
    // pass has already overwritten.
    if (m_pSrcChannel == m_pDstChannel)
        return E_FAIL;
    if (!Reduce(*(const double*)params))
        return E_FAIL;
    CLPChannel* src = m_pSrcChannel;
    CLPChannel* dst = m_pDstChannel;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;

    if (*(const double*)params < 0.01 || w == 0 || h == 0)
        return dst->CopyFrom(src) ? 0 : E_FAIL;
    if (m_nFactor == 1) {
        // every sample of the destination is written by the passes
        if (dst->Create(w, h) != 0)
            return E_FAIL;
        return BlurPlane({src->m_pData, w, h, 1}, {dst->m_pData, w, h, 1}, m_dSigma) ? 0 : E_FAIL;
    }
    const int f = m_nFactor;
    const int sw = w / f > 0 ? w / f : 1, sh = h / f > 0 ? h / f : 1;
    CLPChannel& shrunk = m_shrunkChannel;
    CLPChannel& blurred = m_blurredChannel;
    if (shrunk.Create(sw, sh) != 0 || blurred.Create(sw, sh) != 0)
        return E_FAIL;
    if (!ShrinkBox({src->m_pData, w, h, 1}, {shrunk.m_pData, sw, sh, 1}, f) ||
        !BlurPlane({shrunk.m_pData, sw, sh, 1}, {blurred.m_pData, sw, sh, 1}, m_dSigma))
        return E_FAIL;
    return ResizeChannelRect(&blurred, dst, w, h, 0, 0, -1, -1) ? 0 : E_FAIL;
}

HRESULT CGaussBlur::Process(const void* params)
{
    if (!ImageRunReady() || !params)
        return E_FAIL;
    if (m_pSrcImage == m_pDstImage)
        return E_FAIL;
    if (!Reduce(*(const double*)params))
        return E_FAIL;
    CLPImage* src = m_pSrcImage;
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;

    if (*(const double*)params < 0.01 || w == 0 || h == 0)
        return CopySourceToDest() ? 0 : E_FAIL;
    if (m_nFactor == 1) {
        if (dst->Create((UINT)w, (UINT)h) != 0)
            return E_FAIL;
        return BlurPlane({(BYTE*)src->m_pData, w, h, 4}, {(BYTE*)dst->m_pData, w, h, 4}, m_dSigma) ? 0 : E_FAIL;
    }
    const int f = m_nFactor;
    const int sw = w / f > 0 ? w / f : 1, sh = h / f > 0 ? h / f : 1;
    CLPImage& shrunk = m_shrunkImage;
    CLPImage& blurred = m_blurredImage;
    if (shrunk.Create((UINT)sw, (UINT)sh) != 0 || blurred.Create((UINT)sw, (UINT)sh) != 0)
        return E_FAIL;
    if (!ShrinkBox({(BYTE*)src->m_pData, w, h, 4}, {(BYTE*)shrunk.m_pData, sw, sh, 4}, f) ||
        !BlurPlane({(BYTE*)shrunk.m_pData, sw, sh, 4}, {(BYTE*)blurred.m_pData, sw, sh, 4}, m_dSigma))
        return E_FAIL;
    return ResizeImageRect(&blurred, dst, w, h, 0, 0, -1, -1) ? 0 : E_FAIL;
}
