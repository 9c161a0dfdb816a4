#include "QuadWarp.h"

#include "BandPool.h"

#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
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
                  int* negative)
{
    const double tt = a[1] * t * t, tl = a[4] * t, k = a[5];
    int x = 0;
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

    if (!p.bAbsolute) {
        BYTE fill[8];
        memcpy(fill, &p.crFill, 4);
        memcpy(fill + 4, &p.crFill, 4);
        auto rows = [&](int slot, int y0, int y1) {
            int* ix = positions.data() + (size_t)slot * 6 * n;
            int *fx = ix + n, *iy = fx + n, *fy = iy + n, *negX = fy + n, *negY = negX + n;
            for (int y = y0; y < y1; ++y) {
                const double t = (double)y / oh;
                RowPositions<false>(p.ax, colX, t, 0, ow, ix, fx, negX);
                RowPositions<false>(p.ay, colY, t, 0, ow, iy, fy, negY);
                BYTE* out = (BYTE*)m_pDstImage->GetBuffer(0, y);
                for (int x = 0; x < ow; ++x) {
                    // A position left of or above the source is outside even when its integer
                    // part truncates to 0: sampling there would extrapolate past 0..255.
                    const BYTE* upper = fill;
                    const BYTE* lower = fill;
                    if (!(negX[x] || negY[x] || ix[x] >= sw - 1 || iy[x] >= sh - 1)) {
                        upper = (const BYTE*)src->m_pData + (size_t)iy[x] * stride + (size_t)ix[x] * 4;
                        lower = upper + stride;
                    }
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
        for (int y = y0; y < y1; ++y) {
            const double t = (double)y + p.nOffsetY;
            RowPositions<true>(p.ax, colX, t, sw, ow, ix, fx, nullptr);
            RowPositions<true>(p.ay, colY, t, sh, ow, iy, fy, nullptr);
            BYTE* out = (BYTE*)m_pDstImage->GetBuffer(0, y);
            for (int x = 0; x < ow; ++x) {
                const int i = ix[x], j = iy[x];
                if (i >= 0 && i < sw - 1 && j >= 0 && j < sh - 1) {
                    const BYTE* upper = (const BYTE*)src->m_pData + (size_t)j * stride + (size_t)i * 4;
                    Bilinear<true>(upper, upper + stride, fx[x], fy[x], out + (size_t)x * 4);
                    continue;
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
                Bilinear<true>((const BYTE*)&q[0], (const BYTE*)&q[2], fx[x], fy[x], out + (size_t)x * 4);
            }
        }
        return true;
    };
    return pool.Run(oh, 4, rows) ? 0 : E_FAIL;
}
