#include "Resize.h"

#include "BandRunner.h"
#include "Cpu.h"

#include "WorkBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(FL_HAVE_AVX2)
#include <immintrin.h>
#define FL_RESIZE_AVX2 1
#endif

using engine::TryAssign;
using engine::TryResize;

namespace {

// Which source rectangle a resize reads, checked against the source before any pixel is
// read: a rectangle reaching outside it, or with no pixels, is refused.
bool RectInside(UINT sw, UINT sh, int x0, int y0, int rw, int rh)
{
    return x0 >= 0 && y0 >= 0 && rw >= 1 && rh >= 1 && (int64_t)x0 + rw <= (int64_t)sw &&
           (int64_t)y0 + rh <= (int64_t)sh;
}

// For a box average: the output lines each source line of `count` lines adds into, among
// `out` output lines, turned round into the range of source lines that every output line
// averages (always at least one).
bool BoxRanges(int count, int out, std::vector<int>& first, std::vector<int>& last)
{
    if (!TryAssign(first, (size_t)out, -1) || !TryAssign(last, (size_t)out, -1))
        return false;
    for (int i = 0; i < count; ++i) {
        int lo = (int)((int64_t)i * out / count);
        int hi = (int)((int64_t)(i + 1) * out / count);
        if (hi <= lo)
            hi = lo + 1;
        for (int o = lo; o < hi && o < out; ++o) {
            if (first[o] < 0)
                first[o] = i;
            last[o] = i;
        }
    }
    return true;
}

// Box average of a rectangle with `lanes` bytes a sample. Each output sample is the mean of
// the source samples whose row and column ranges cover it; those are a block of source rows
// by a block of source columns, so the sums are formed row block first.
bool BoxAverage(const BYTE* src, size_t srcStride, int rw, int rh, BYTE* dst, int w, int h, int lanes)
{
    std::vector<int> colFirst, colLast, rowFirst, rowLast;
    std::vector<uint64_t> colSums;
    if (!BoxRanges(rw, w, colFirst, colLast) || !BoxRanges(rh, h, rowFirst, rowLast) ||
        !TryResize(colSums, (size_t)rw * lanes))
        return false;
    for (int y = 0; y < h; ++y) {
        std::fill(colSums.begin(), colSums.end(), 0);
        const int r0 = rowFirst[y], r1 = rowLast[y];
        for (int r = r0; r <= r1; ++r) {
            const BYTE* s = src + (size_t)r * srcStride;
            for (size_t k = 0; k < (size_t)rw * lanes; ++k)
                colSums[k] += s[k];
        }
        BYTE* d = dst + (size_t)y * w * lanes;
        for (int x = 0; x < w; ++x) {
            const int c0 = colFirst[x], c1 = colLast[x];
            const uint64_t count = (uint64_t)(r1 - r0 + 1) * (uint64_t)(c1 - c0 + 1);
            for (int l = 0; l < lanes; ++l) {
                uint64_t sum = 0;
                for (int c = c0; c <= c1; ++c)
                    sum += colSums[(size_t)c * lanes + l];
                d[(size_t)x * lanes + l] = (BYTE)(sum / count);
            }
        }
    }
    return true;
}

// Corner-aligned sample positions: integer part and 8-bit fraction of x * (from - 1) / (to - 1).
// Formed in 64 bits: x * (from - 1) * 256 passes 2^31 on pictures over 4096 pixels.
void Positions(int to, int from, int* index, int* frac)
{
    for (int x = 0; x < to; ++x) {
        int64_t num = (int64_t)x * (from - 1);
        index[x] = (int)(num / (to - 1));
        frac[x] = (int)((num * 256 / (to - 1)) & 255);
    }
}

// The horizontal step of the image's bilinear path: each byte of a source row interpolated
// between its pixel pair, as doubled half-products (the rounding of 16-bit fixed-point
// lanes). wl and wr hold the weights 255 - f and f of each output byte.
void LerpRow(const BYTE* row, const int* ix, const uint16_t* wl, const uint16_t* wr, uint16_t* out, int w)
{
    int x = 0;
#ifdef __SSE2__
    // two output pixels at a time; every product fits 16 bits (255 x 255)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 2 <= w; x += 2) {
        const __m128i p0 = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + (size_t)ix[x] * 4)), zero);
        const __m128i p1 = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + (size_t)ix[x + 1] * 4)), zero);
        const __m128i left = _mm_unpacklo_epi64(p0, p1), right = _mm_unpackhi_epi64(p0, p1);
        const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(left, _mm_loadu_si128((const __m128i*)(wl + (size_t)x * 4))), 9);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(right, _mm_loadu_si128((const __m128i*)(wr + (size_t)x * 4))), 9);
        _mm_storeu_si128((__m128i*)(out + (size_t)x * 4), _mm_slli_epi16(_mm_add_epi16(a, b), 1));
    }
#endif
    for (; x < w; ++x) {
        const BYTE* L = row + (size_t)ix[x] * 4;
        for (int b = 0; b < 4; ++b) {
            const size_t q = (size_t)x * 4 + b;
            out[q] = (uint16_t)(2 * (((L[b] * wl[q]) >> 9) + ((L[b + 4] * wr[q]) >> 9)));
        }
    }
}

#ifdef FL_RESIZE_AVX2
// LerpBlendRows four output pixels a step, each pixel's bytes in the lanes where the SSE2
// loop has them (pixels 0 and 1 in the low 128 bits, 2 and 3 in the high): the same numbers.
// Returns the columns done.
FL_AVX2 int LerpBlendRowsWide(const BYTE* row0, const BYTE* row1, const int* ix, const uint16_t* wl,
                              const uint16_t* wr, int g, BYTE* out, int w)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vt = _mm256_set1_epi16((short)(255 - g)), vb = _mm256_set1_epi16((short)g);
    const __m256i top = _mm256_set1_epi16(255), bias = _mm256_set_epi16(0, 2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m256i l = _mm256_loadu_si256((const __m256i*)(wl + (size_t)x * 4));
        const __m256i r = _mm256_loadu_si256((const __m256i*)(wr + (size_t)x * 4));
        const size_t i0 = (size_t)ix[x] * 4, i1 = (size_t)ix[x + 1] * 4, i2 = (size_t)ix[x + 2] * 4,
                     i3 = (size_t)ix[x + 3] * 4;
        __m256i lerped[2];
        const BYTE* rows[2] = {row0, row1};
        for (int k = 0; k < 2; ++k) {
            const BYTE* row = rows[k];
            const __m128i a = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)(row + i0)),
                                                 _mm_loadl_epi64((const __m128i*)(row + i1)));
            const __m128i b = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)(row + i2)),
                                                 _mm_loadl_epi64((const __m128i*)(row + i3)));
            const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
            // pixels 0 and 2, then 1 and 3, each as its pair in 16-bit lanes
            const __m256i p02 = _mm256_unpacklo_epi8(pairs, zero), p13 = _mm256_unpackhi_epi8(pairs, zero);
            const __m256i left = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi64(p02, p13), l), 9);
            const __m256i right = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi64(p02, p13), r), 9);
            lerped[k] = _mm256_slli_epi16(_mm256_add_epi16(left, right), 1);
        }
        const __m256i a = _mm256_srli_epi16(_mm256_mullo_epi16(lerped[0], vt), 9);
        const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(lerped[1], vb), 9);
        const __m256i v = _mm256_add_epi16(_mm256_min_epi16(_mm256_slli_epi16(_mm256_add_epi16(a, b), 1), top), bias);
        const __m256i packed = _mm256_packus_epi16(v, v);
        _mm_storeu_si128((__m128i*)(out + (size_t)x * 4), _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    return x;
}
#endif

// Both steps of the image's bilinear path at once, for an output row whose two source rows
// are not interpolated already: the same numbers as LerpRow on each row and BlendRows.
void LerpBlendRows(const BYTE* row0, const BYTE* row1, const int* ix, const uint16_t* wl, const uint16_t* wr, int g,
                   BYTE* out, int w)
{
    int x = 0;
#ifdef FL_RESIZE_AVX2
    if (imaging::UseAvx2())
        x = LerpBlendRowsWide(row0, row1, ix, wl, wr, g, out, w);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i vt = _mm_set1_epi16((short)(255 - g)), vb = _mm_set1_epi16((short)g);
    const __m128i top = _mm_set1_epi16(255), bias = _mm_set_epi16(0, 2, 2, 2, 0, 2, 2, 2);
    for (; x + 2 <= w; x += 2) {
        const __m128i l = _mm_loadu_si128((const __m128i*)(wl + (size_t)x * 4));
        const __m128i r = _mm_loadu_si128((const __m128i*)(wr + (size_t)x * 4));
        const size_t i0 = (size_t)ix[x] * 4, i1 = (size_t)ix[x + 1] * 4;
        auto lerp = [&](const BYTE* row) {
            const __m128i p0 = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + i0)), zero);
            const __m128i p1 = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + i1)), zero);
            const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(p0, p1), l), 9);
            const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi64(p0, p1), r), 9);
            return _mm_slli_epi16(_mm_add_epi16(a, b), 1);
        };
        const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(lerp(row0), vt), 9);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(lerp(row1), vb), 9);
        const __m128i v = _mm_add_epi16(_mm_min_epi16(_mm_slli_epi16(_mm_add_epi16(a, b), 1), top), bias);
        _mm_storel_epi64((__m128i*)(out + (size_t)x * 4), _mm_packus_epi16(v, v));
    }
#endif
    for (; x < w; ++x) {
        const BYTE* L = row0 + (size_t)ix[x] * 4;
        const BYTE* M = row1 + (size_t)ix[x] * 4;
        for (int b = 0; b < 4; ++b) {
            const size_t q = (size_t)x * 4 + b;
            const uint16_t t = (uint16_t)(2 * (((L[b] * wl[q]) >> 9) + ((L[b + 4] * wr[q]) >> 9)));
            const uint16_t u = (uint16_t)(2 * (((M[b] * wl[q]) >> 9) + ((M[b + 4] * wr[q]) >> 9)));
            uint16_t v = (uint16_t)(2 * ((uint16_t)(t * (255 - g)) >> 9) + 2 * ((uint16_t)(u * g) >> 9));
            v = v > 255 ? 255 : v;
            v = (uint16_t)(v + (b == 3 ? 0 : 2));
            out[q] = (BYTE)(v > 255 ? 255 : v);
        }
    }
}


// The vertical step of the image's bilinear path on two interpolated rows, with the colour
// bias. Every product fits 16 bits (254 x 255), so 16-bit lanes hold them exactly.
void BlendRows(const uint16_t* t, const uint16_t* u, const uint16_t* bias, BYTE* out, size_t len, int g)
{
    const uint16_t wt = (uint16_t)(255 - g), wb = (uint16_t)g;
    size_t q = 0;
#ifdef __SSE2__
    // all values stay below 2^15, so the signed minimum serves
    const __m128i vt = _mm_set1_epi16((short)wt), vb = _mm_set1_epi16((short)wb), top = _mm_set1_epi16(255);
    for (; q + 16 <= len; q += 16) {
        __m128i r[2];
        for (int k = 0; k < 2; ++k) {
            const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(_mm_loadu_si128((const __m128i*)(t + q + 8 * k)), vt), 9);
            const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_loadu_si128((const __m128i*)(u + q + 8 * k)), vb), 9);
            const __m128i v = _mm_min_epi16(_mm_slli_epi16(_mm_add_epi16(a, b), 1), top);
            r[k] = _mm_add_epi16(v, _mm_loadu_si128((const __m128i*)(bias + q + 8 * k)));
        }
        // the pack saturates the biased values at 255
        _mm_storeu_si128((__m128i*)(out + q), _mm_packus_epi16(r[0], r[1]));
    }
#endif
    for (; q < len; ++q) {
        uint16_t v = (uint16_t)(2 * ((uint16_t)(t[q] * wt) >> 9) + 2 * ((uint16_t)(u[q] * wb) >> 9));
        v = v > 255 ? 255 : v;
        v = (uint16_t)(v + bias[q]);
        out[q] = (BYTE)(v > 255 ? 255 : v);
    }
}

}  // namespace

int ResizeImageRect(const CLPImage* src, CLPImage* dst, int w, int h, int x0, int y0, int rw, int rh)
{
    if (!src || !dst || src == dst || w < 0 || h < 0)
        return 0;
    const UINT sw = src->m_nWidth, sh = src->m_nHeight;
    if (rw == -1)
        rw = (int)sw - x0;
    if (rh == -1)
        rh = (int)sh - y0;
    if (dst->Create((UINT)w, (UINT)h) != 0)
        return 0;
    if (w == 0 || h == 0) {
        if (dst->Create(1, 1) != 0)
            return 0;
        dst->m_pData[0] = CPixel::FromBGRA(255, 255, 255, 255);
        return 1;
    }
    if (!src->m_pData || !RectInside(sw, sh, x0, y0, rw, rh))
        return 0;

    const size_t stride = (size_t)sw * 4;
    const BYTE* origin = (const BYTE*)src->GetBuffer(x0, y0);
    if (w == 1 || h == 1 || rw == 1 || rh == 1)
        return BoxAverage(origin, stride, rw, rh, (BYTE*)dst->m_pData, w, h, 4) ? 1 : 0;

    std::vector<int> ix, fx, jy, gy;
    if (!TryResize(ix, (size_t)w) || !TryResize(fx, (size_t)w) || !TryResize(jy, (size_t)h) || !TryResize(gy, (size_t)h))
        return 0;
    Positions(w, rw, ix.data(), fx.data());
    Positions(h, rh, jy.data(), gy.data());
    // the last column samples the rectangle's last column as the far side of its last pair
    for (int x = 0; x < w; ++x) {
        if (ix[x] == rw - 1) {
            ix[x] = rw - 2;
            fx[x] = 255;
        }
    }

    const size_t len = (size_t)w * 4;
    std::vector<uint16_t> bias;
    if (!TryResize(bias, len))
        return 0;
    for (size_t q = 0; q < len; ++q)
        bias[q] = (q & 3) == 3 ? 0 : 2;  // colour only, not alpha
    std::vector<uint16_t> wl, wr;
    if (!TryResize(wl, len) || !TryResize(wr, len))
        return 0;
    for (int x = 0; x < w; ++x)
        for (int b = 0; b < 4; ++b) {
            wl[(size_t)x * 4 + b] = (uint16_t)(255 - fx[x]);
            wr[(size_t)x * 4 + b] = (uint16_t)fx[x];
        }
    auto lerpRow = [&](int j, std::vector<uint16_t>& out) {
        LerpRow(origin + (size_t)j * stride, ix.data(), wl.data(), wr.data(), out.data(), w);
    };
    // Bands of output rows, perhaps on several threads, each with its own horizontally
    // interpolated source rows, kept for the output rows that share them: the same numbers as
    // forming them anew for each.
    auto band = [&](size_t b0, size_t b1) {
        std::vector<uint16_t> rowA, rowB;
        if (!TryResize(rowA, len) || !TryResize(rowB, len))
            return false;
        int topRow = -1, bottomRow = -1;
        std::vector<uint16_t>* top = &rowA;
        std::vector<uint16_t>* bottom = &rowB;

        for (int y = (int)b0; y < (int)b1; ++y) {
            const int j = jy[y], g = gy[y];
            BYTE* out = (BYTE*)dst->GetBuffer(0, y);
            if ((int64_t)y0 + j + 1 >= (int64_t)sh) {
                // no row below: this row alone, in full precision
                const BYTE* row0 = origin + (size_t)j * stride;
                for (int x = 0; x < w; ++x) {
                    const BYTE* L = row0 + (size_t)ix[x] * 4;
                    const int f = fx[x];
                    for (int b = 0; b < 4; ++b)
                        out[x * 4 + b] = (BYTE)(((uint32_t)(L[b] * (255 - f) + L[b + 4] * f) * (uint32_t)(255 - g)) >> 16);
                }
                continue;
            }
            const bool reused = y + 1 < h && (jy[y + 1] == j || jy[y + 1] == j + 1);
            if (topRow != j && bottomRow != j && !reused) {
                // neither source row is at hand nor wanted again (a shrink): interpolate and
                // blend in one go
                LerpBlendRows(origin + (size_t)j * stride, origin + (size_t)(j + 1) * stride, ix.data(), wl.data(),
                              wr.data(), g, out, w);
                continue;
            }
            if (topRow != j) {
                if (bottomRow == j) {
                    std::swap(top, bottom);
                    topRow = j;
                } else {
                    lerpRow(j, *top);
                    topRow = j;
                }
                lerpRow(j + 1, *bottom);
                bottomRow = j + 1;
            }
            BlendRows(top->data(), bottom->data(), bias.data(), out, len, g);
        }
        return true;
    };
    return imaging::RunBands((size_t)h, 16, band) ? 1 : 0;
}

#ifdef FL_RESIZE_AVX2
namespace {

// The channel's horizontal step for groups of sixteen samples, each eight of them by a byte
// shuffle of the 16 source bytes from their base (groups whose base is -1 stop the run):
// L x (255 - f) + R x f in 16-bit lanes. Returns the samples done.
FL_AVX2 int LerpChannelWide(const BYTE* row, const BYTE* shuffles, const int* base, int groups, const uint16_t* wl,
                            const uint16_t* wr, uint16_t* out)
{
    const __m256i low = _mm256_set1_epi16(0xff);
    int g = 0;
    for (; g < groups && base[2 * g] >= 0 && base[2 * g + 1] >= 0; ++g) {
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)(row + base[2 * g]))),
            _mm_loadu_si128((const __m128i*)(row + base[2 * g + 1])), 1);
        const __m256i pairs = _mm256_shuffle_epi8(bytes, _mm256_loadu_si256((const __m256i*)(shuffles + (size_t)g * 32)));
        const size_t x = (size_t)g * 16;
        const __m256i v = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_and_si256(pairs, low), _mm256_loadu_si256((const __m256i*)(wl + x))),
            _mm256_mullo_epi16(_mm256_srli_epi16(pairs, 8), _mm256_loadu_si256((const __m256i*)(wr + x))));
        _mm256_storeu_si256((__m256i*)(out + x), v);
    }
    return g * 16;
}

}  // namespace
#endif

int ResizeChannelRect(const CLPChannel* src, CLPChannel* dst, int w, int h, int x0, int y0, int rw, int rh)
{
    if (!src || !dst || src == dst || w < 0 || h < 0)
        return 0;
    const UINT sw = src->m_nWidth, sh = src->m_nHeight;
    if (rw == -1)
        rw = (int)sw - x0;
    if (rh == -1)
        rh = (int)sh - y0;
    if (dst->Create(w, h) != 0)
        return 0;
    if (w == 0 || h == 0)
        return 1;
    if (!src->m_pData || !RectInside(sw, sh, x0, y0, rw, rh))
        return 0;

    const size_t stride = sw;
    const BYTE* origin = src->GetPixelPtr(x0, y0);
    if (w == 1 || h == 1)
        return BoxAverage(origin, stride, rw, rh, dst->m_pData, w, h, 1) ? 1 : 0;

    std::vector<int> ix, fx, jy, gy;
    if (!TryResize(ix, (size_t)w) || !TryResize(fx, (size_t)w) || !TryResize(jy, (size_t)h) || !TryResize(gy, (size_t)h))
        return 0;
    // The last column comes out as index rw - 1 with fraction 0: it samples that column alone.
    Positions(w, rw, ix.data(), fx.data());
    Positions(h, rh, jy.data(), gy.data());

    // A zero fraction weighs the right neighbour by 0: it is not read, since past the
    // rectangle's last column it may lie past the end of the buffer.
    std::vector<int> ir;
    if (!TryResize(ir, (size_t)w))
        return 0;
    for (int x = 0; x < w; ++x)
        ir[x] = fx[x] ? ix[x] + 1 : ix[x];
    std::vector<uint16_t> wl, wr;
    if (!TryResize(wl, (size_t)w) || !TryResize(wr, (size_t)w))
        return 0;
    for (int x = 0; x < w; ++x) {
        wl[x] = (uint16_t)(255 - fx[x]);
        wr[x] = (uint16_t)fx[x];
    }
#ifdef FL_RESIZE_AVX2
    // Sixteen samples at a time where each eight of them read within 16 bytes of the
    // rectangle's row: a byte shuffle of those bytes gathers each sample's pair, as the loop
    // below does byte by byte.
    const bool wide = imaging::UseAvx2();
    const int groups = wide ? w / 16 : 0;
    std::vector<BYTE> shuffles;
    std::vector<int> groupBase;
    if (!TryAssign(shuffles, (size_t)groups * 32, (BYTE)0) || !TryAssign(groupBase, (size_t)groups * 2, -1))
        return 0;
    for (int g = 0; g < groups; ++g)
        for (int half = 0; half < 2; ++half) {
            const int first = g * 16 + half * 8, base = ix[first];
            if (ir[first + 7] - base >= 16 || (int64_t)base + 16 > rw)
                continue;
            groupBase[(size_t)g * 2 + half] = base;
            for (int k = 0; k < 8; ++k) {
                shuffles[(size_t)g * 32 + half * 16 + 2 * k] = (BYTE)(ix[first + k] - base);
                shuffles[(size_t)g * 32 + half * 16 + 2 * k + 1] = (BYTE)(ir[first + k] - base);
            }
        }
#endif
    auto lerpRow = [&](int j, std::vector<uint16_t>& out) {
        const BYTE* row = origin + (size_t)j * stride;
        int x = 0;
#ifdef FL_RESIZE_AVX2
        if (wide)
            x = LerpChannelWide(row, shuffles.data(), groupBase.data(), groups, wl.data(), wr.data(), out.data());
#endif
#ifdef __SSE2__
        // eight samples at a time: each pair of bytes gathered into one 16-bit lane
        for (; x + 8 <= w; x += 8) {
            const int* i = ix.data() + x;
            const int* k = ir.data() + x;
            __m128i pairs = _mm_cvtsi32_si128(row[i[0]] | (row[k[0]] << 8));
            pairs = _mm_insert_epi16(pairs, row[i[1]] | (row[k[1]] << 8), 1);
            pairs = _mm_insert_epi16(pairs, row[i[2]] | (row[k[2]] << 8), 2);
            pairs = _mm_insert_epi16(pairs, row[i[3]] | (row[k[3]] << 8), 3);
            pairs = _mm_insert_epi16(pairs, row[i[4]] | (row[k[4]] << 8), 4);
            pairs = _mm_insert_epi16(pairs, row[i[5]] | (row[k[5]] << 8), 5);
            pairs = _mm_insert_epi16(pairs, row[i[6]] | (row[k[6]] << 8), 6);
            pairs = _mm_insert_epi16(pairs, row[i[7]] | (row[k[7]] << 8), 7);
            const __m128i left = _mm_and_si128(pairs, _mm_set1_epi16(0xff)), right = _mm_srli_epi16(pairs, 8);
            // at most 255 x 255 in all
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(left, _mm_loadu_si128((const __m128i*)(wl.data() + x))),
                                            _mm_mullo_epi16(right, _mm_loadu_si128((const __m128i*)(wr.data() + x))));
            _mm_storeu_si128((__m128i*)(out.data() + x), v);
        }
#endif
        for (; x < w; ++x)
            out[x] = (uint16_t)(row[ix[x]] * wl[x] + row[ir[x]] * wr[x]);
    };
    // Bands of output rows, perhaps on several threads, each with its own horizontal steps,
    // L x (255 - f) + R x f, kept for the output rows that share the source row; they fit
    // 16 bits.
    auto band = [&](size_t b0, size_t b1) {
        std::vector<uint16_t> rowA, rowB;
        if (!TryResize(rowA, (size_t)w) || !TryResize(rowB, (size_t)w))
            return false;
        int topRow = -1, bottomRow = -1;
        std::vector<uint16_t>* top = &rowA;
        std::vector<uint16_t>* bottom = &rowB;

        for (int y = (int)b0; y < (int)b1; ++y) {
            const int j = jy[y], g = gy[y];
            const bool below = (int64_t)y0 + j + 1 >= (int64_t)sh;
            if (topRow != j) {
                if (bottomRow == j) {
                    std::swap(top, bottom);
                    bottomRow = -1;
                } else {
                    lerpRow(j, *top);
                }
                topRow = j;
            }
            // the row below only where it is weighed
            const bool both = !below && g;
            if (both && bottomRow != j + 1) {
                lerpRow(j + 1, *bottom);
                bottomRow = j + 1;
            }
            const uint16_t* t = top->data();
            const uint16_t* u = bottom->data();
            BYTE* out = dst->GetPixelPtr(0, y);
            int x = 0;
#ifdef __SSE2__
            // the high half of a 16 x 16-bit product is the shift by 16
            const __m128i vt = _mm_set1_epi16((short)(255 - g)), vb = _mm_set1_epi16((short)g);
            for (; x + 16 <= w; x += 16) {
                __m128i r[2];
                for (int k = 0; k < 2; ++k) {
                    r[k] = _mm_mulhi_epu16(_mm_loadu_si128((const __m128i*)(t + x + 8 * k)), vt);
                    if (both)
                        r[k] = _mm_add_epi16(r[k], _mm_mulhi_epu16(_mm_loadu_si128((const __m128i*)(u + x + 8 * k)), vb));
                }
                _mm_storeu_si128((__m128i*)(out + x), _mm_packus_epi16(r[0], r[1]));
            }
#endif
            for (; x < w; ++x) {
                uint32_t v = ((uint32_t)t[x] * (uint32_t)(255 - g)) >> 16;
                if (both)
                    v += ((uint32_t)u[x] * (uint32_t)g) >> 16;
                out[x] = (BYTE)v;
            }
        }
        return true;
    };
    return imaging::RunBands((size_t)h, 16, band) ? 1 : 0;
}

namespace {

#ifdef FL_RESIZE_AVX2
// The area shrink's steps on 32-bit sums, eight at a time where the one-by-one loops take
// one: the same integer sums and the same double quotients. Each returns how far it got.

// Each sum divided by the divisor in double precision, truncated and held to 255.
FL_AVX2 size_t EmitWide(const int32_t* acc, size_t n, double divisor, BYTE* out)
{
    const __m256d dd = _mm256_set1_pd(divisor);
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i lo = _mm256_cvttpd_epi32(
            _mm256_div_pd(_mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)(acc + k))), dd));
        const __m128i hi = _mm256_cvttpd_epi32(
            _mm256_div_pd(_mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)(acc + k + 4))), dd));
        // the quotients are not negative: the saturating packs hold them to 255
        const __m128i words = _mm_packs_epi32(lo, hi);
        _mm_storel_epi64((__m128i*)(out + k), _mm_packus_epi16(words, words));
    }
    return k;
}

// Each byte of a row added to its column's sum.
FL_AVX2 size_t GatherWide(const BYTE* s, size_t n, int32_t* sums)
{
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i* o = (__m256i*)(sums + k);
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(s + k)));
        _mm256_storeu_si256(o, _mm256_add_epi32(_mm256_loadu_si256(o), v));
    }
    return k;
}

// The column sums of four-byte samples spread over the output columns by their parts there
// and in the next, the sums cleared; added up in registers while the source columns stay in
// one output column (the columns only rise).
FL_AVX2 void SpreadFourWide(int32_t* acc, int32_t* columns, const int* col, const int* before, const int* beyond, int sw)
{
    const __m128i zero = _mm_setzero_si128();
    int c = sw > 0 ? col[0] : 0;
    __m128i inCol = zero, inNext = zero;
    for (int x = 0; x < sw; ++x) {
        if (col[x] != c) {
            int32_t* o = acc + (size_t)c * 4;
            _mm_storeu_si128((__m128i*)o, _mm_add_epi32(_mm_loadu_si128((const __m128i*)o), inCol));
            _mm_storeu_si128((__m128i*)(o + 4), _mm_add_epi32(_mm_loadu_si128((const __m128i*)(o + 4)), inNext));
            c = col[x];
            inCol = inNext = zero;
        }
        __m128i* v4 = (__m128i*)(columns + (size_t)x * 4);
        const __m128i v = _mm_loadu_si128(v4);
        inCol = _mm_add_epi32(inCol, _mm_mullo_epi32(v, _mm_set1_epi32(before[x])));
        inNext = _mm_add_epi32(inNext, _mm_mullo_epi32(v, _mm_set1_epi32(beyond[x])));
        _mm_storeu_si128(v4, zero);
    }
    int32_t* o = acc + (size_t)c * 4;
    _mm_storeu_si128((__m128i*)o, _mm_add_epi32(_mm_loadu_si128((const __m128i*)o), inCol));
    _mm_storeu_si128((__m128i*)(o + 4), _mm_add_epi32(_mm_loadu_si128((const __m128i*)(o + 4)), inNext));
}

// The same for one-byte samples: the products eight at a time, added up in registers while
// the source columns stay in one output column (the columns only rise), each output column
// then taking its two sums at once.
FL_AVX2 void SpreadOneWide(int32_t* acc, int32_t* columns, const int* col, const int* before, const int* beyond, int sw)
{
    alignas(32) int32_t parts[2][8];
    int c = sw > 0 ? col[0] : 0;
    int32_t inCol = 0, inNext = 0;
    auto add = [&](int to, int32_t p, int32_t q) {
        if (to != c) {
            acc[c] += inCol;
            acc[c + 1] += inNext;
            c = to;
            inCol = inNext = 0;
        }
        inCol += p;
        inNext += q;
    };
    int x = 0;
    for (; x + 8 <= sw; x += 8) {
        __m256i* v8 = (__m256i*)(columns + x);
        const __m256i v = _mm256_loadu_si256(v8);
        _mm256_store_si256((__m256i*)parts[0], _mm256_mullo_epi32(v, _mm256_loadu_si256((const __m256i*)(before + x))));
        _mm256_store_si256((__m256i*)parts[1], _mm256_mullo_epi32(v, _mm256_loadu_si256((const __m256i*)(beyond + x))));
        _mm256_storeu_si256(v8, _mm256_setzero_si256());
        for (int k = 0; k < 8; ++k)
            add(col[x + k], parts[0][k], parts[1][k]);
    }
    for (; x < sw; ++x) {
        add(col[x], columns[x] * before[x], columns[x] * beyond[x]);
        columns[x] = 0;
    }
    acc[c] += inCol;
    acc[c + 1] += inNext;
}
#endif

// Exact area shrink of LANES-byte samples. Coverage is counted in 1/1024 of a source pixel
// along each axis; output boundaries are accumulated in single precision. Acc is wide enough
// for the sum of one output sample (see ShrinkArea).
template <int LANES, class Acc>
bool ShrinkAreaT(const BYTE* src, int sw, int sh, BYTE* dst, int w, int h, float sx, float sy, int64_t divisor)
{
    std::vector<int> col, before, beyond;
    const size_t rowLen = (size_t)w * LANES;
    if (!TryResize(col, (size_t)sw) || !TryResize(before, (size_t)sw) || !TryResize(beyond, (size_t)sw))
        return false;

    // Split of every source column between its output column and the next.
    {
        int c = 0;
        float bx = sx;
        for (int x = 0; x < sw; ++x) {
            while (c < w - 1 && bx <= (float)x) {
                ++c;
                bx += sx;
            }
            col[x] = c;
            if ((float)(x + 1) <= bx) {
                before[x] = 1024;
                beyond[x] = 0;
            } else if (bx > (float)x) {
                beyond[x] = (int)(((float)(x + 1) - bx) * 1024.0f);
                before[x] = 1024 - beyond[x];
            } else {
                before[x] = beyond[x] = 0;  // past the last boundary by rounding drift
            }
            if (c + 1 >= w)
                beyond[x] = 0;
        }
    }
    // The same for the rows: the output row each source row starts in and its parts there
    // and in the next. The boundaries accumulate in single precision, so they are walked once
    // from the top; first[r] is the first source row that starts in output row r or below.
    std::vector<int> rowOut, partIn, partNext, first;
    if (!TryResize(rowOut, (size_t)sh) || !TryResize(partIn, (size_t)sh) || !TryResize(partNext, (size_t)sh) ||
        !TryResize(first, (size_t)h + 1))
        return false;
    {
        int r = 0;
        float by = sy;
        for (int y = 0; y < sh; ++y) {
            while (r < h - 1 && by <= (float)y) {
                ++r;
                by += sy;
            }
            int vb, vy;
            if ((float)(y + 1) <= by) {
                vb = 1024;
                vy = 0;
            } else if (by > (float)y) {
                vy = (int)(((float)(y + 1) - by) * 1024.0f);
                vb = 1024 - vy;
            } else {
                vb = vy = 0;
            }
            if (r + 1 >= h)
                vy = 0;
            rowOut[y] = r;
            partIn[y] = vb;
            partNext[y] = vy;
        }
        int y = 0;
        for (int o = 0; o <= h; ++o) {
            while (y < sh && rowOut[y] < o)
                ++y;
            first[o] = y;
        }
    }

    // The quotient in double precision is the integer quotient: both are integers far below
    // 2^53, so the rounding cannot carry it across an integer.
    const double dd = (double)divisor;
#ifdef FL_RESIZE_AVX2
    const bool wide = sizeof(Acc) == 4 && imaging::UseAvx2();
#endif
    // Bands of output rows, perhaps on several threads. A source pixel adds value x
    // (horizontal part) x (vertical part) / 1024, truncated; with the whole height (1024)
    // that is value x horizontal part exactly, so the rows that lie wholly in one output row
    // are first summed per source column (the sums are exact integers, their order does not
    // matter) and spread over the output columns once. Every product fits 31 bits
    // (255 x 1024 x 1024).
    auto band = [&](size_t b0, size_t b1) {
        const int r0 = (int)b0, r1 = (int)b1;
        std::vector<Acc> acc0, acc1, columns;
        // one sample more: a split that reaches past the last output column adds nothing there
        if (!TryAssign(acc0, rowLen + LANES, (Acc)0) || !TryAssign(acc1, rowLen + LANES, (Acc)0) ||
            !TryAssign(columns, (size_t)sw * LANES, (Acc)0))
            return false;
        auto emit = [&](int r, std::vector<Acc>& acc) {
            BYTE* d = dst + (size_t)r * rowLen;
            size_t k = 0;
#ifdef FL_RESIZE_AVX2
            if (wide)
                k = EmitWide((const int32_t*)acc.data(), rowLen, dd, d);
#endif
            for (; k < rowLen; ++k) {
                const int64_t v = (int64_t)((double)acc[k] / dd);
                d[k] = (BYTE)(v > 255 ? 255 : v);
            }
        };
        bool pending = false;
        auto gather = [&](const BYTE* s) {
            const size_t len = (size_t)sw * LANES;
            Acc* c = columns.data();
            size_t k = 0;
#ifdef FL_RESIZE_AVX2
            if (wide)
                k = GatherWide(s, len, (int32_t*)c);
#endif
#ifdef __SSE2__
            if (sizeof(Acc) == 4) {
                const __m128i zero = _mm_setzero_si128();
                for (; k + 16 <= len; k += 16) {
                    const __m128i v = _mm_loadu_si128((const __m128i*)(s + k));
                    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
                    const __m128i parts[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                                              _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
                    for (int j = 0; j < 4; ++j) {
                        __m128i* o = (__m128i*)(c + k + 4 * j);
                        _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), parts[j]));
                    }
                }
            }
#endif
            for (; k < len; ++k)
                c[k] += (Acc)s[k];
            pending = true;
        };
        auto spread = [&](std::vector<Acc>& acc) {
            if (!pending)
                return;
            Acc* a = acc.data();
            Acc* c = columns.data();
#ifdef FL_RESIZE_AVX2
            if (wide) {
                if (LANES == 4)
                    SpreadFourWide((int32_t*)a, (int32_t*)c, col.data(), before.data(), beyond.data(), sw);
                else
                    SpreadOneWide((int32_t*)a, (int32_t*)c, col.data(), before.data(), beyond.data(), sw);
                pending = false;
                return;
            }
#endif
            for (int x = 0; x < sw; ++x) {
                Acc* o = a + (size_t)col[x] * LANES;
                const Acc hb = (Acc)before[x], hy = (Acc)beyond[x];
                for (int l = 0; l < LANES; ++l) {
                    const Acc v = c[(size_t)x * LANES + l];
                    o[l] += v * hb;
                    o[l + LANES] += v * hy;
                    c[(size_t)x * LANES + l] = 0;
                }
            }
            pending = false;
        };
        auto add = [&](const BYTE* s, std::vector<Acc>& acc, int vp) {
            if (!vp)
                return;
            Acc* a = acc.data();
            for (int x = 0; x < sw; ++x) {
                Acc* o = a + (size_t)col[x] * LANES;
                const int hb = before[x], hy = beyond[x];
                for (int l = 0; l < LANES; ++l) {
                    const int v = s[(size_t)x * LANES + l];
                    o[l] += (Acc)((v * hb * vp) >> 10);
                    o[l + LANES] += (Acc)((v * hy * vp) >> 10);
                }
            }
        };
        auto row = [&](int y) { return src + (size_t)y * sw * LANES; };

        // what the source rows of the output row above give to the band's first row
        if (r0 > 0)
            for (int y = first[r0 - 1]; y < first[r0]; ++y)
                add(row(y), acc0, partNext[y]);
        int r = r0;
        for (int y = first[r0]; y < first[r1]; ++y) {
            while (r < rowOut[y]) {
                spread(acc0);
                emit(r, acc0);
                acc0.swap(acc1);
                std::fill(acc1.begin(), acc1.end(), (Acc)0);
                ++r;
            }
            if (partIn[y] == 1024) {
                // the whole row in output row r (its next part is then 0)
                gather(row(y));
                continue;
            }
            add(row(y), acc0, partIn[y]);
            if (r + 1 < r1)  // the band below adds it to its own first row
                add(row(y), acc1, partNext[y]);
        }
        spread(acc0);
        emit(r, acc0);
        if (r + 1 < r1)
            emit(r + 1, acc1);
        for (int rest = r + 2; rest < r1; ++rest)
            memset(dst + (size_t)rest * rowLen, 0, rowLen);
        return true;
    };
    return imaging::RunBands((size_t)h, 8, band);
}

bool ShrinkArea(const BYTE* src, int sw, int sh, BYTE* dst, int w, int h, int lanes)
{
    const float sx = (float)sw / (float)w;
    const float sy = (float)sh / (float)h;
    const float area = sx * sy * 1024.0f;
    const int64_t divisor = (int64_t)area;
    if (divisor <= 0)
        return false;
    // An output sample gathers about (sw / w + 2) x (sh / h + 2) source pixels (a few more
    // allowed for the drift of the boundaries), each adding at most 255 x 1024: 32-bit sums
    // serve unless the shrink is very large.
    const int64_t most = ((int64_t)(sw / w) + 4) * ((int64_t)(sh / h) + 4) * 255 * 1024;
    if (most < ((int64_t)1 << 31))
        return lanes == 4 ? ShrinkAreaT<4, int32_t>(src, sw, sh, dst, w, h, sx, sy, divisor)
                          : ShrinkAreaT<1, int32_t>(src, sw, sh, dst, w, h, sx, sy, divisor);
    return lanes == 4 ? ShrinkAreaT<4, int64_t>(src, sw, sh, dst, w, h, sx, sy, divisor)
                      : ShrinkAreaT<1, int64_t>(src, sw, sh, dst, w, h, sx, sy, divisor);
}

}  // namespace

int ShrinkChannelArea(const CLPChannel* src, CLPChannel* dst, int w, int h)
{
    if (!src || !dst || src == dst || !src->m_pData || !dst->m_pData || w < 1 || h < 1 ||
        w > (int)src->m_nWidth || h > (int)src->m_nHeight || (int)dst->m_nWidth != w || (int)dst->m_nHeight != h)
        return 0;
    return ShrinkArea(src->m_pData, (int)src->m_nWidth, (int)src->m_nHeight, dst->m_pData, w, h, 1) ? 1 : 0;
}

int ShrinkImageArea(const CLPImage* src, CLPImage* dst, int w, int h)
{
    if (!src || !dst || src == dst || !src->m_pData || !dst->m_pData || w < 1 || h < 1 ||
        w > (int)src->m_nWidth || h > (int)src->m_nHeight || (int)dst->m_nWidth != w || (int)dst->m_nHeight != h)
        return 0;
    return ShrinkArea((const BYTE*)src->m_pData, (int)src->m_nWidth, (int)src->m_nHeight, (BYTE*)dst->m_pData, w, h, 4)
               ? 1
               : 0;
}

int ShrinkImage2Tap(const CLPImage* src, CLPImage* dst, int w, int h)
{
    if (!src || !dst || src == dst || !src->m_pData || !dst->m_pData || w < 1 || h < 1 || src->m_nWidth == 0 ||
        src->m_nHeight == 0 || (int)dst->m_nWidth != w || (int)dst->m_nHeight != h)
        return 0;
    const int sw = (int)src->m_nWidth, sh = (int)src->m_nHeight;
    const double sx = (double)sw / w, sy = (double)sh / h;
    std::vector<int> c0, c1, wc;
    if (!TryResize(c0, (size_t)w) || !TryResize(c1, (size_t)w) || !TryResize(wc, (size_t)w))
        return 0;
    for (int c = 0; c < w; ++c) {
        const double a = c * sx, b = (c + 1) * sx;
        c0[c] = (int)a;
        c1[c] = (int)b < sw - 1 ? (int)b : sw - 1;
        wc[c] = (int)((1.0 - (a - c0[c])) * 256.0);
    }
    for (int r = 0; r < h; ++r) {
        const double a = r * sy, b = (r + 1) * sy;
        const int r0 = (int)a;
        const int r1 = (int)b < sh - 1 ? (int)b : sh - 1;
        const int wr = (int)((1.0 - (a - r0)) * 256.0);
        const BYTE* top = (const BYTE*)src->GetBuffer(0, r0);
        const BYTE* bot = (const BYTE*)src->GetBuffer(0, r1);
        BYTE* out = (BYTE*)dst->GetBuffer(0, r);
        for (int c = 0; c < w; ++c) {
            const int p0 = c0[c] * 4, p1 = c1[c] * 4, k = wc[c];
            for (int b = 0; b < 4; ++b) {
                int t = (top[p0 + b] * k + top[p1 + b] * (256 - k)) / 256;
                int u = (bot[p0 + b] * k + bot[p1 + b] * (256 - k)) / 256;
                out[c * 4 + b] = (BYTE)((t * wr + u * (256 - wr)) / 256);
            }
        }
    }
    return 1;
}
