#include "QuadWarp.h"

#include "imaging/WorkBuffer.h"

#include <cmath>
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

// The terms of a polynomial that depend on s alone, on t alone, and the factor of t in the
// mixed term, so that a pixel costs one product and the sums, added in the same order as
// the whole polynomial: s^2 term + t^2 term + s*t term + s term + t term + constant.
struct SideTerms {
    double ss, st, s;  // a0*s*s, a2*s, a3*s
};
struct RowTerms {
    double tt, t;      // a1*t*t, a4*t
};
inline SideTerms ColumnTerms(const double* a, double s)
{
    return {a[0] * s * s, a[2] * s, a[3] * s};
}
inline RowTerms LineTerms(const double* a, double t)
{
    return {a[1] * t * t, a[4] * t};
}
inline double PolyAt(const double* a, const SideTerms& c, const RowTerms& r, double t)
{
    return c.ss + r.tt + c.st * t + c.s + r.t + a[5];
}

// One bilinear sample: pair0 holds the upper pixels P00, P10 side by side, pair1 the lower
// P01, P11; each division by 256 (DIV255 false) or by 255, truncating.
template <bool DIV255>
inline void Bilinear(const BYTE* pair0, const BYTE* pair1, int fx, int fy, BYTE* out)
{
#ifdef __SSE2__
    // Every product and sum fits 16 bits (at most 255 x 255); (v + 1 + (v >> 8)) >> 8 is
    // v / 255 for every v up to 65280.
    const __m128i zero = _mm_setzero_si128();
    auto weights = [](int f) {
        const __m128i v = _mm_cvtsi32_si128((255 - f) | (f << 16));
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

    if (!p.bAbsolute) {
        std::vector<SideTerms> colX, colY;
        if (!TryResize(colX, (size_t)ow) || !TryResize(colY, (size_t)ow))
            return E_FAIL;
        for (int x = 0; x < ow; ++x) {
            const double s = (double)x / ow;
            colX[x] = ColumnTerms(p.ax, s);
            colY[x] = ColumnTerms(p.ay, s);
        }
        BYTE fill[8];
        memcpy(fill, &p.crFill, 4);
        memcpy(fill + 4, &p.crFill, 4);
        const size_t stride = (size_t)sw * 4;
        for (int y = 0; y < oh; ++y) {
            const double t = (double)y / oh;
            const RowTerms rowX = LineTerms(p.ax, t), rowY = LineTerms(p.ay, t);
            BYTE* out = (BYTE*)m_pDstImage->GetBuffer(0, y);
            for (int x = 0; x < ow; ++x) {
                const double X = Bound(PolyAt(p.ax, colX[x], rowX, t)), Y = Bound(PolyAt(p.ay, colY[x], rowY, t));
                const int ix = (int)X, iy = (int)Y;
                const int fx = (int)((X - ix) * 255), fy = (int)((Y - iy) * 255);
                // A position left of or above the source is outside even when its integer
                // part truncates to 0: sampling there would extrapolate past 0..255.
                const BYTE* upper = fill;
                const BYTE* lower = fill;
                if (!(X < 0 || Y < 0 || ix >= sw - 1 || iy >= sh - 1)) {
                    upper = (const BYTE*)src->m_pData + (size_t)iy * stride + (size_t)ix * 4;
                    lower = upper + stride;
                }
                Bilinear<false>(upper, lower, fx, fy, out + (size_t)x * 4);
                out[(size_t)x * 4 + 3] = 255;
            }
        }
        return 0;
    }

    if (sw == 0 || sh == 0) {
        // nothing to sample: the whole output is transparent
        memset(m_pDstImage->m_pData, 0, (size_t)ow * oh * 4);
        return 0;
    }
    std::vector<SideTerms> colX, colY;
    if (!TryResize(colX, (size_t)ow) || !TryResize(colY, (size_t)ow))
        return E_FAIL;
    for (int x = 0; x < ow; ++x) {
        const double s = (double)x + p.nOffsetX;
        colX[x] = ColumnTerms(p.ax, s);
        colY[x] = ColumnTerms(p.ay, s);
    }
    const size_t stride = (size_t)sw * 4;
    for (int y = 0; y < oh; ++y) {
        const double t = (double)y + p.nOffsetY;
        const RowTerms rowX = LineTerms(p.ax, t), rowY = LineTerms(p.ay, t);
        BYTE* out = (BYTE*)m_pDstImage->GetBuffer(0, y);
        for (int x = 0; x < ow; ++x) {
            const double X = Bound(PolyAt(p.ax, colX[x], rowX, t) * sw), Y = Bound(PolyAt(p.ay, colY[x], rowY, t) * sh);
            const int ix = X > 0 ? (int)X : (int)X - 1;
            const int iy = Y > 0 ? (int)Y : (int)Y - 1;
            const int fx = (int)((X - ix) * 255), fy = (int)((Y - iy) * 255);
            if (ix >= 0 && ix < sw - 1 && iy >= 0 && iy < sh - 1) {
                const BYTE* upper = (const BYTE*)src->m_pData + (size_t)iy * stride + (size_t)ix * 4;
                Bilinear<true>(upper, upper + stride, fx, fy, out + (size_t)x * 4);
                continue;
            }
            // a sample outside the source: the nearest edge pixel's colour, transparent
            CPixel q[4];
            const int xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
            for (int k = 0; k < 4; ++k) {
                const int qx = xs[k & 1], qy = ys[k >> 1];
                if (qx >= 0 && qx < sw && qy >= 0 && qy < sh) {
                    q[k] = *src->GetBuffer(qx, qy);
                } else {
                    q[k] = src->GetSafePixel(qx, qy);
                    q[k].alpha = 0;
                }
            }
            Bilinear<true>((const BYTE*)&q[0], (const BYTE*)&q[2], fx, fy, out + (size_t)x * 4);
        }
    }
    return 0;
}
