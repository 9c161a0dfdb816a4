#include "QuadWarp.h"

#include "BandPool.h"
#include "Cpu.h"

#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(FL_HAVE_AVX2)
#include <immintrin.h>
#define FL_WARP_AVX2 1
#endif

using engine::TryResize;

namespace {

// Far enough outside every picture that the integer part and the fraction cannot overflow,
// and a value that is not a number lands outside too.
double Bound(double v)
{
    if (!(v > -1e9))
        return -1e9;
    return v < 1e9 ? v : 1e9;
}

// The terms of a polynomial that depend on the output column alone (a0*s*s, a2*s, a3*s),
// worked out once, so that a pixel costs one product and the sums, added in the same order
// as the whole polynomial: s^2 term + t^2 term + s*t term + s term + t term + constant.
struct ColumnTerms {
    std::vector<double> ss, st, s;
    bool Build(const double* a, int n, bool absolute, int offset)
    {
        if (!TryResize(ss, (size_t)n) || !TryResize(st, (size_t)n) || !TryResize(s, (size_t)n))
            return false;
        for (int x = 0; x < n; ++x) {
            const double v = absolute ? (double)x + offset : (double)x / n;
            ss[x] = a[0] * v * v;
            st[x] = a[2] * v;
            s[x] = a[3] * v;
        }
        return true;
    }
};

// The sample positions of one output row: integer part and 8-bit fraction of the polynomial
// at every column (times the source size in absolute mode, which floors; relative mode
// truncates and also marks positions left of or above the source). Plain loops over the
// row, which the compiler runs on wide registers.
template <bool kAbsolute>
void RowPositions(const double* a, const ColumnTerms& c, double t, double size, int n, int* idx, int* frac,
                  int* negative, int from = 0)
{
    const double tt = a[1] * t * t, tl = a[4] * t, k = a[5];
    int x = from;
#ifdef __SSE2__
    // Two columns at a time, the same operations in the same order. The maximum takes its
    // second operand when the first is not a number, as Bound does.
    const __m128d vtt = _mm_set1_pd(tt), vt = _mm_set1_pd(t), vtl = _mm_set1_pd(tl), vk = _mm_set1_pd(k);
    const __m128d vsize = _mm_set1_pd(size), lo = _mm_set1_pd(-1e9), hi = _mm_set1_pd(1e9);
    const __m128d zero = _mm_setzero_pd(), scale = _mm_set1_pd(255.0);
    for (; x + 2 <= n; x += 2) {
        __m128d sum = _mm_add_pd(_mm_loadu_pd(&c.ss[x]), vtt);
        sum = _mm_add_pd(sum, _mm_mul_pd(_mm_loadu_pd(&c.st[x]), vt));
        sum = _mm_add_pd(_mm_add_pd(_mm_add_pd(sum, _mm_loadu_pd(&c.s[x])), vtl), vk);
        if (kAbsolute)
            sum = _mm_mul_pd(sum, vsize);
        const __m128d v = _mm_min_pd(_mm_max_pd(sum, lo), hi);
        __m128i i = _mm_cvttpd_epi32(v);
        if (kAbsolute) {
            // minus one where v is not above 0
            const __m128i notAbove = _mm_castpd_si128(_mm_cmple_pd(v, zero));
            i = _mm_add_epi32(i, _mm_shuffle_epi32(notAbove, _MM_SHUFFLE(2, 0, 2, 0)));
        }
        const __m128i f = _mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(v, _mm_cvtepi32_pd(i)), scale));
        _mm_storel_epi64((__m128i*)(idx + x), i);
        _mm_storel_epi64((__m128i*)(frac + x), f);
        if (!kAbsolute) {
            const int below = _mm_movemask_pd(_mm_cmplt_pd(v, zero));
            negative[x] = below & 1;
            negative[x + 1] = below >> 1;
        }
    }
#endif
    for (; x < n; ++x) {
        const double sum = c.ss[x] + tt + c.st[x] * t + c.s[x] + tl + k;
        const double v = Bound(kAbsolute ? sum * size : sum);
        const int i = kAbsolute ? (v > 0 ? (int)v : (int)v - 1) : (int)v;
        idx[x] = i;
        frac[x] = (int)((v - i) * 255);
        if (!kAbsolute)
            negative[x] = v < 0;
    }
}

// One bilinear sample: pair0 holds the upper pixels P00, P10 side by side, pair1 the lower
// P01, P11; each division by 256 (DIV255 false) or by 255, truncating.
template <bool DIV255>
inline void Bilinear(const BYTE* pair0, const BYTE* pair1, int fx, int fy, BYTE* out)
{
#ifdef __SSE2__
    // Every sum fits 16 bits (at most 255 x 255); (v + 1 + (v >> 8)) >> 8 is v / 255 for
    // every v up to 65280. Relative mode can bring a negative fraction, but only with the
    // fill colour in all four samples: the products then wrap in 16 bits, their sum 255 x
    // the colour does not, and the lanes give the same numbers as the integers.
    const __m128i zero = _mm_setzero_si128();
    auto weights = [](int f) {
        const __m128i v = _mm_cvtsi32_si128((int)(((uint32_t)(255 - f) & 0xffff) | ((uint32_t)f << 16)));
        return _mm_unpacklo_epi64(_mm_shufflelo_epi16(v, 0x00), _mm_shufflelo_epi16(v, 0x55));
    };
    auto divide = [](__m128i v) {
        if (DIV255)
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_srli_epi16(v, 8)), 8);
        return _mm_srli_epi16(v, 8);
    };
    const __m128i wx = weights(fx);
    const __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)pair0), zero), wx);
    const __m128i b = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)pair1), zero), wx);
    // top and bottom side by side
    const __m128i tb = divide(_mm_add_epi16(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b)));
    const __m128i v = _mm_mullo_epi16(tb, weights(fy));
    const __m128i r = divide(_mm_add_epi16(v, _mm_srli_si128(v, 8)));
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(r, r));
    memcpy(out, &bytes, 4);
#else
    const int d = DIV255 ? 255 : 256;
    for (int c = 0; c < 4; ++c) {
        const int top = (pair0[c] * (255 - fx) + pair0[c + 4] * fx) / d;
        const int bottom = (pair1[c] * (255 - fx) + pair1[c + 4] * fx) / d;
        out[c] = (BYTE)((top * (255 - fy) + bottom * fy) / d);
    }
#endif
}

#ifdef FL_WARP_AVX2
// RowPositions four columns at a time: the same operations in the same order on each (no
// fused multiply-adds), so the same positions.
template <bool kAbsolute>
FL_AVX2 void RowPositionsWide(const double* a, const ColumnTerms& c, double t, double size, int n, int* idx,
                              int* frac, int* negative)
{
    const double tt = a[1] * t * t, tl = a[4] * t, k = a[5];
    const __m256d vtt = _mm256_set1_pd(tt), vt = _mm256_set1_pd(t), vtl = _mm256_set1_pd(tl), vk = _mm256_set1_pd(k);
    const __m256d vsize = _mm256_set1_pd(size), lo = _mm256_set1_pd(-1e9), hi = _mm256_set1_pd(1e9);
    const __m256d zero = _mm256_setzero_pd(), scale = _mm256_set1_pd(255.0), one = _mm256_set1_pd(1.0);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m256d sum = _mm256_add_pd(_mm256_loadu_pd(&c.ss[x]), vtt);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(&c.st[x]), vt));
        sum = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(sum, _mm256_loadu_pd(&c.s[x])), vtl), vk);
        if (kAbsolute)
            sum = _mm256_mul_pd(sum, vsize);
        const __m256d v = _mm256_min_pd(_mm256_max_pd(sum, lo), hi);
        __m128i i = _mm256_cvttpd_epi32(v);
        if (kAbsolute)  // one less where v is not above 0
            i = _mm_sub_epi32(i, _mm256_cvttpd_epi32(_mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_LE_OQ), one)));
        const __m128i f = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(v, _mm256_cvtepi32_pd(i)), scale));
        _mm_storeu_si128((__m128i*)(idx + x), i);
        _mm_storeu_si128((__m128i*)(frac + x), f);
        if (!kAbsolute) {
            const int below = _mm256_movemask_pd(_mm256_cmp_pd(v, zero, _CMP_LT_OQ));
            for (int j = 0; j < 4; ++j)
                negative[x + j] = (below >> j) & 1;
        }
    }
    RowPositions<kAbsolute>(a, c, t, size, n, idx, frac, negative, x);
}

// Four pixel pairs, pixels 0 and 1 in the low 128 bits, 2 and 3 in the high.
FL_AVX2 inline __m256i PairsOfFour(const BYTE* const p[4])
{
    const __m128i a = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)p[0]), _mm_loadl_epi64((const __m128i*)p[1]));
    const __m128i b = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)p[2]), _mm_loadl_epi64((const __m128i*)p[3]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

// Bilinear's weights of the four samples of f: 255 - f in the low four 16-bit lanes of a
// half and f in the high four, samples 0 and 2 (odd false) or 1 and 3 (odd true) in the two
// halves.
FL_AVX2 inline void WeightsOfFour(const int* f, __m256i& even, __m256i& odd)
{
    const __m128i v = _mm_loadu_si128((const __m128i*)f);
    const __m128i both = _mm_or_si128(_mm_and_si128(_mm_sub_epi32(_mm_set1_epi32(255), v), _mm_set1_epi32(0xffff)),
                                      _mm_slli_epi32(v, 16));
    const __m256i w = _mm256_broadcastsi128_si256(both);
    even = _mm256_shuffle_epi8(w, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8, 9, 8, 9,
                                                   10, 11, 10, 11, 10, 11, 10, 11));
    odd = _mm256_shuffle_epi8(w, _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12, 13, 12, 13,
                                                  12, 13, 14, 15, 14, 15, 14, 15, 14, 15));
}

template <bool DIV255>
FL_AVX2 inline __m256i DivideWide(__m256i v)
{
    if (DIV255)
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(1)), _mm256_srli_epi16(v, 8)), 8);
    return _mm256_srli_epi16(v, 8);
}

// Bilinear's steps for two samples, one in each 128-bit half; the result in the low four
// lanes of each half.
template <bool DIV255>
FL_AVX2 inline __m256i BilinearTwo(__m256i up, __m256i down, __m256i wx, __m256i wy)
{
    const __m256i t = _mm256_mullo_epi16(up, wx), d = _mm256_mullo_epi16(down, wx);
    const __m256i tb = DivideWide<DIV255>(_mm256_add_epi16(_mm256_unpacklo_epi64(t, d), _mm256_unpackhi_epi64(t, d)));
    const __m256i v = _mm256_mullo_epi16(tb, wy);
    return DivideWide<DIV255>(_mm256_add_epi16(v, _mm256_srli_si256(v, 8)));
}

// Bilinear for four samples at once, each in the lanes where Bilinear has it, with the same
// products and divisions.
template <bool DIV255>
FL_AVX2 inline void BilinearFour(const BYTE* const upper[4], const BYTE* const lower[4], const int* fx, const int* fy,
                                 BYTE* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i u = PairsOfFour(upper), l = PairsOfFour(lower);
    __m256i wx02, wx13, wy02, wy13;
    WeightsOfFour(fx, wx02, wx13);
    WeightsOfFour(fy, wy02, wy13);
    // samples 0 and 2, then 1 and 3, in 16-bit lanes
    const __m256i r02 = BilinearTwo<DIV255>(_mm256_unpacklo_epi8(u, zero), _mm256_unpacklo_epi8(l, zero), wx02, wy02);
    const __m256i r13 = BilinearTwo<DIV255>(_mm256_unpackhi_epi8(u, zero), _mm256_unpackhi_epi8(l, zero), wx13, wy13);
    const __m256i packed = _mm256_packus_epi16(_mm256_unpacklo_epi64(r02, r13), zero);
    _mm_storeu_si128((__m128i*)out, _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}

// An absolute mode row on AVX2: four samples at a time where all four lie inside the source,
// the others by `one` (the one-pixel path).
template <class One>
FL_AVX2 void AbsoluteRowWide(const BYTE* data, size_t stride, int sw, int sh, const int* ix, const int* fx,
                             const int* iy, const int* fy, int ow, BYTE* out, const One& one)
{
    const __m128i lastX = _mm_set1_epi32(sw - 1), lastY = _mm_set1_epi32(sh - 1), minus1 = _mm_set1_epi32(-1);
    int x = 0;
    for (; x + 4 <= ow; x += 4) {
        const __m128i i = _mm_loadu_si128((const __m128i*)(ix + x)), j = _mm_loadu_si128((const __m128i*)(iy + x));
        const __m128i in = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(i, minus1), _mm_cmpgt_epi32(lastX, i)),
                                         _mm_and_si128(_mm_cmpgt_epi32(j, minus1), _mm_cmpgt_epi32(lastY, j)));
        if (_mm_movemask_epi8(in) != 0xffff) {
            for (int k = 0; k < 4; ++k)
                one(x + k);
            continue;
        }
        const BYTE* upper[4];
        const BYTE* lower[4];
        for (int k = 0; k < 4; ++k) {
            upper[k] = data + (size_t)iy[x + k] * stride + (size_t)ix[x + k] * 4;
            lower[k] = upper[k] + stride;
        }
        BilinearFour<true>(upper, lower, fx + x, fy + x, out + (size_t)x * 4);
    }
    for (; x < ow; ++x)
        one(x);
}

// A relative mode row on AVX2: `pair` picks each sample's two pixel pairs (the fill colour's
// outside the source); the output opaque.
template <class Pair>
FL_AVX2 void RelativeRowWide(const int* fx, const int* fy, int ow, BYTE* out, const Pair& pair)
{
    int x = 0;
    for (; x + 4 <= ow; x += 4) {
        const BYTE* upper[4];
        const BYTE* lower[4];
        for (int k = 0; k < 4; ++k)
            pair(x + k, upper[k], lower[k]);
        BilinearFour<false>(upper, lower, fx + x, fy + x, out + (size_t)x * 4);
        _mm_storeu_si128((__m128i*)(out + (size_t)x * 4),
                         _mm_or_si128(_mm_loadu_si128((const __m128i*)(out + (size_t)x * 4)), _mm_set1_epi32((int)0xff000000u)));
    }
    for (; x < ow; ++x) {
        const BYTE* upper;
        const BYTE* lower;
        pair(x, upper, lower);
        Bilinear<false>(upper, lower, fx[x], fy[x], out + (size_t)x * 4);
        out[(size_t)x * 4 + 3] = 255;
    }
}
#endif

}  // namespace

CQuadWarp::CQuadWarp()
{
    memset(&m_params, 0, sizeof(m_params));
}

CQuadWarp::~CQuadWarp() {}

HRESULT CQuadWarp::Process(const void* params)
{
    if (!ImageRunReady() || !params || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    m_params = *(const QuadWarpParams*)params;
    const QuadWarpParams& p = m_params;
    if (p.nWidth < 0 || p.nHeight < 0 || m_pDstImage->Create((UINT)p.nWidth, (UINT)p.nHeight) != 0)
        return E_FAIL;
    const CLPImage* src = m_pSrcImage;
    const int sw = (int)src->m_nWidth, sh = (int)src->m_nHeight;
    const int ow = p.nWidth, oh = p.nHeight;

    ColumnTerms colX, colY;
    if (!colX.Build(p.ax, ow, p.bAbsolute != 0, p.nOffsetX) || !colY.Build(p.ay, ow, p.bAbsolute != 0, p.nOffsetX))
        return E_FAIL;
    // Each thread's row of positions: ix, fx, iy, fy, negX, negY.
    engine::CBandPool& pool = engine::CBandPool::Shared();
    const size_t n = (size_t)ow;
    std::vector<int> positions;
    if (!TryResize(positions, (size_t)pool.Threads() * 6 * n))
        return E_FAIL;
    const size_t stride = (size_t)sw * 4;
#ifdef FL_WARP_AVX2
    const bool avx2 = engine::UseAvx2();
#endif

    if (!p.bAbsolute) {
        BYTE fill[8];
        memcpy(fill, &p.crFill, 4);
        memcpy(fill + 4, &p.crFill, 4);
        auto rows = [&](int slot, int y0, int y1) {
            int* ix = positions.data() + (size_t)slot * 6 * n;
            int *fx = ix + n, *iy = fx + n, *fy = iy + n, *negX = fy + n, *negY = negX + n;
            // A position left of or above the source is outside even when its integer part
            // truncates to 0: sampling there would extrapolate past 0..255.
            auto pair = [&](int x, const BYTE*& upper, const BYTE*& lower) {
                upper = lower = fill;
                if (!(negX[x] || negY[x] || ix[x] >= sw - 1 || iy[x] >= sh - 1)) {
                    upper = (const BYTE*)src->m_pData + (size_t)iy[x] * stride + (size_t)ix[x] * 4;
                    lower = upper + stride;
                }
            };
            for (int y = y0; y < y1; ++y) {
                const double t = (double)y / oh;
                BYTE* out = (BYTE*)m_pDstImage->GetBuffer(0, y);
#ifdef FL_WARP_AVX2
                if (avx2) {
                    RowPositionsWide<false>(p.ax, colX, t, 0, ow, ix, fx, negX);
                    RowPositionsWide<false>(p.ay, colY, t, 0, ow, iy, fy, negY);
                    RelativeRowWide(fx, fy, ow, out, pair);
                    continue;
                }
#endif
                RowPositions<false>(p.ax, colX, t, 0, ow, ix, fx, negX);
                RowPositions<false>(p.ay, colY, t, 0, ow, iy, fy, negY);
                for (int x = 0; x < ow; ++x) {
                    const BYTE* upper;
                    const BYTE* lower;
                    pair(x, upper, lower);
                    Bilinear<false>(upper, lower, fx[x], fy[x], out + (size_t)x * 4);
                    out[(size_t)x * 4 + 3] = 255;
                }
            }
            return true;
        };
        return pool.Run(oh, 4, rows) ? 0 : E_FAIL;
    }

    if (sw == 0 || sh == 0) {
        // nothing to sample: the whole output is transparent
        memset(m_pDstImage->m_pData, 0, (size_t)ow * oh * 4);
        return 0;
    }
    auto rows = [&](int slot, int y0, int y1) {
        int* ix = positions.data() + (size_t)slot * 6 * n;
        int *fx = ix + n, *iy = fx + n, *fy = iy + n;
        auto inside = [&](int x) { return ix[x] >= 0 && ix[x] < sw - 1 && iy[x] >= 0 && iy[x] < sh - 1; };
        auto one = [&](int x, BYTE* out) {
            const int i = ix[x], j = iy[x];
            if (inside(x)) {
                const BYTE* upper = (const BYTE*)src->m_pData + (size_t)j * stride + (size_t)i * 4;
                Bilinear<true>(upper, upper + stride, fx[x], fy[x], out);
                return;
            }
            // a sample outside the source: the nearest edge pixel's colour, transparent
            CPixel q[4];
            const int xs[2] = {i, i + 1}, ys[2] = {j, j + 1};
            for (int k = 0; k < 4; ++k) {
                const int qx = xs[k & 1], qy = ys[k >> 1];
                if (qx >= 0 && qx < sw && qy >= 0 && qy < sh) {
                    q[k] = *src->GetBuffer(qx, qy);
                } else {
                    q[k] = src->GetSafePixel(qx, qy);
                    q[k].alpha = 0;
                }
            }
            Bilinear<true>((const BYTE*)&q[0], (const BYTE*)&q[2], fx[x], fy[x], out);
        };
        for (int y = y0; y < y1; ++y) {
            const double t = (double)y + p.nOffsetY;
            BYTE* out = (BYTE*)m_pDstImage->GetBuffer(0, y);
#ifdef FL_WARP_AVX2
            if (avx2) {
                RowPositionsWide<true>(p.ax, colX, t, sw, ow, ix, fx, nullptr);
                RowPositionsWide<true>(p.ay, colY, t, sh, ow, iy, fy, nullptr);
                AbsoluteRowWide((const BYTE*)src->m_pData, stride, sw, sh, ix, fx, iy, fy, ow, out,
                                [&](int x) { one(x, out + (size_t)x * 4); });
                continue;
            }
#endif
            RowPositions<true>(p.ax, colX, t, sw, ow, ix, fx, nullptr);
            RowPositions<true>(p.ay, colY, t, sh, ow, iy, fy, nullptr);
            for (int x = 0; x < ow; ++x)
                one(x, out + (size_t)x * 4);
        }
        return true;
    };
    return pool.Run(oh, 4, rows) ? 0 : E_FAIL;
}
