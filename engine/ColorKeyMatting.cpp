#include "ColorKeyMatting.h"

#include "BandPool.h"
#include "Cpu.h"
#include "GaussBlur.h"
#include "imaging/WorkBuffer.h"

#include "lpimg/Hue.h"
#include "lpimg/LPImageCodec.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(FL_HAVE_AVX2)
#include <immintrin.h>
#define FL_KEY_AVX2 1
#endif

using engine::CBandPool;
using engine::EveryRows;
using engine::TryResize;

namespace {

// Truncated square root of a non-negative integer, exact whatever the floating point unit.
int ISqrt(int64_t v)
{
    int64_t r = (int64_t)std::sqrt((double)v);
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return (int)r;
}

int Grey(int r, int g, int b)
{
    return (6 * g + 3 * r + b) / 10;
}

BYTE ClampByte(int v)
{
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Keeps per sample the smaller of the alpha and its blurred copy: the matte shrinks at its
// soft edges only. blurred: a work channel, its contents not needed.
bool ErodeByBlur(CLPChannel* alpha, double sigma, CLPChannel* blurred)
{
    CGaussBlur blur;
    blur.SetChannels(alpha, blurred);
    if (blur.ProcessChannel(&sigma) != 0)
        return false;
    for (UINT i = 0; i < alpha->m_nSize; ++i)
        if (blurred->m_pData[i] < alpha->m_pData[i])
            alpha->m_pData[i] = blurred->m_pData[i];
    return true;
}

// Raw alphas of n pixels from their squared chroma and hue weight: 255 less the chroma (the
// square root) times the weight over 255, truncated, at least 0; counted into four
// histograms by turns, so that runs of one value do not wait on the same counter. Two pixels
// at a time go through the same double operations in the same order as one at a time, each
// correctly rounded, so the answers are the same. A weight of 0 makes the product 0 whatever
// the chroma.
#ifdef FL_KEY_AVX2
// The chroma (the square root) times the weight over 255, truncated, of four pixels.
FL_AVX2 inline __m128i ChromaTimesWeight(const int32_t* sumSquares, const int32_t* weight, __m256d d255)
{
    const __m256d s = _mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)sumSquares));
    const __m256d w = _mm256_cvtepi32_pd(_mm_loadu_si128((const __m128i*)weight));
    return _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_mul_pd(_mm256_sqrt_pd(s), w), d255));
}

// RawAlphas eight pixels a step, four square roots at once: the same correctly rounded double
// operations on each pixel. Returns the pixels done.
FL_AVX2 int RawAlphasWide(const int32_t* sumSquares, const int32_t* weight, int n, BYTE* out,
                          uint32_t histograms[4][256])
{
    const __m256d d255 = _mm256_set1_pd(255.0);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i weights = _mm256_loadu_si256((const __m256i*)(weight + i));
        if (_mm256_testz_si256(weights, weights)) {
            for (int j = 0; j < 8; ++j) {
                out[i + j] = 255;
                ++histograms[j & 3][255];
            }
            continue;
        }
        const __m128i q0 = ChromaTimesWeight(sumSquares + i, weight + i, d255);
        const __m128i q1 = ChromaTimesWeight(sumSquares + i + 4, weight + i + 4, d255);
        __m256i raw = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_inserti128_si256(_mm256_castsi128_si256(q0), q1, 1));
        raw = _mm256_max_epi32(raw, _mm256_setzero_si256());
        alignas(32) int32_t r[8];
        _mm256_store_si256((__m256i*)r, raw);
        for (int j = 0; j < 8; ++j) {
            out[i + j] = (BYTE)r[j];
            ++histograms[j & 3][r[j]];
        }
    }
    return i;
}
#endif

void RawAlphas(const int32_t* sumSquares, const int32_t* weight, int n, BYTE* out, uint32_t histograms[4][256])
{
    int i = 0;
#ifdef FL_KEY_AVX2
    if (engine::UseAvx2())
        i = RawAlphasWide(sumSquares, weight, n, out, histograms);
#endif
#ifdef __SSE2__
    const __m128d d255 = _mm_set1_pd(255.0);
    for (; i + 4 <= n; i += 4) {
        // four hues far from the key's (the subject, mostly): no square roots to take
        const __m128i weights = _mm_loadu_si128((const __m128i*)(weight + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(weights, _mm_setzero_si128())) == 0xffff) {
            for (int j = 0; j < 4; ++j) {
                out[i + j] = 255;
                ++histograms[j][255];
            }
            continue;
        }
        const __m128d s0 = _mm_cvtepi32_pd(_mm_loadl_epi64((const __m128i*)(sumSquares + i)));
        const __m128d s1 = _mm_cvtepi32_pd(_mm_loadl_epi64((const __m128i*)(sumSquares + i + 2)));
        const __m128d w0 = _mm_cvtepi32_pd(_mm_loadl_epi64((const __m128i*)(weight + i)));
        const __m128d w1 = _mm_cvtepi32_pd(_mm_loadl_epi64((const __m128i*)(weight + i + 2)));
        const __m128i q0 = _mm_cvttpd_epi32(_mm_div_pd(_mm_mul_pd(_mm_sqrt_pd(s0), w0), d255));
        const __m128i q1 = _mm_cvttpd_epi32(_mm_div_pd(_mm_mul_pd(_mm_sqrt_pd(s1), w1), d255));
        // 255 - q, at least 0, in four 32-bit lanes
        __m128i raw = _mm_sub_epi32(_mm_set1_epi32(255), _mm_unpacklo_epi64(q0, q1));
        raw = _mm_and_si128(raw, _mm_cmpgt_epi32(raw, _mm_setzero_si128()));
        int32_t r[4];
        _mm_storeu_si128((__m128i*)r, raw);
        for (int j = 0; j < 4; ++j) {
            out[i + j] = (BYTE)r[j];
            ++histograms[j][r[j]];
        }
    }
#endif
    for (; i < n; ++i) {
        const double c = std::sqrt((double)sumSquares[i]);
        int raw = 255 - (int)(c * weight[i] / 255.0);
        if (raw < 0)
            raw = 0;
        out[i] = (BYTE)raw;
        ++histograms[i & 3][raw];
    }
}

}  // namespace

bool CUnmixTable::Init(CPixel key)
{
    m_key[0] = key.blue;
    m_key[1] = key.green;
    m_key[2] = key.red;
    for (bool& made : m_made)
        made = false;
    // four bytes more: a 32-bit read of the last answer stays inside
    return engine::TryResize(m_table, (size_t)256 * 768 + 4);
}

void CUnmixTable::Make(int a, BYTE* row)
{
    m_made[a] = true;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            row[c * 256 + v] = ClampUnmixed((v * 255 - m_key[c] * (255 - a)) / a);
}

CColorKeyMatting::CColorKeyMatting()
{
    memset(&m_params, 0, sizeof(m_params));
    m_keyHsb = CPixel::FromValue(0);
    memset(m_gauss, 0, sizeof(m_gauss));
    memset(m_softCurve, 0, sizeof(m_softCurve));
}

CColorKeyMatting::~CColorKeyMatting() {}

void CColorKeyMatting::BuildSoftCurve(BYTE curve[256])
{
    for (int i = 0; i < 256; ++i)
        curve[i] = (BYTE)((std::sqrt(i / 256.0) * 256.0 * (255 - i) + i * i) / 255.0);
}

bool CColorKeyMatting::BuildAlphaLevels(BYTE table[256], int low, int high)
{
    if (low == 0 && high == 255)
        return false;
    for (int i = 0; i < 256; ++i) {
        if (i < low)
            table[i] = 0;
        else if (i > high || high <= low)  // levels out of order: a hard step at low
            table[i] = 255;
        else
            table[i] = (BYTE)(255 * (i - low) / (high - low));
    }
    return true;
}

void CColorKeyMatting::ApplyAlphaLevels(CLPImage* image, int low, int high)
{
    BYTE table[256];
    if (!image || !image->m_pData || !BuildAlphaLevels(table, low, high))
        return;
    const size_t w = image->m_nWidth;
    CBandPool::Shared().Run((int)image->m_nHeight, 16, [&](int, int y0, int y1) {
        for (size_t k = (size_t)y0 * w, end = (size_t)y1 * w; k < end; ++k)
            image->m_pData[k].alpha = table[image->m_pData[k].alpha];
        return true;
    });
}

int CColorKeyMatting::HueOf(int r, int g, int b)
{
    return lpimg::HueByte(r, g, b);
}

void CColorKeyMatting::BuildHueWeights()
{
    // the tolerance is 0..100; below that the width would reach zero
    int s = m_params.nTolerance * 32 / 100 + 1;
    if (s < 1)
        s = 1;
    for (int d = 0; d < 256; ++d)
        m_gauss[d] = (int32_t)(std::pow(2.7188282, -(double)(d * d) / (2.0 * s * s)) * 255.0);
}

bool CColorKeyMatting::SmoothChroma()
{
    const CLPImage* src = m_pCallerSrc;
    if (!src || !src->m_pData || m_smoothed.Create(src->m_nWidth, src->m_nHeight) != 0)
        return false;
    const int w = (int)m_smoothed.m_nWidth, h = (int)m_smoothed.m_nHeight;
    auto toYuv = [&](BYTE* out, int y) {
        memcpy(out, src->GetBuffer(0, y), (size_t)w * sizeof(CPixel));
        CLPImageCodec::RGB2YUV((CPixel*)out, w);
    };
    auto toRgb = [&](int y) { CLPImageCodec::YUV2RGB(m_smoothed.GetBuffer(0, y), w); };
    // Fill the odd positions of every whole 2 x 2 block of the even grid from its corners:
    // the colour differences only, the luma is left as it is. The blocks of rows i and i + 1
    // read the even positions of row i + 2, which nothing writes, and write no row after
    // i + 1. Bands of block rows: each copies its rows and turns them into YUV as the blocks
    // need them, and back into RGB once the blocks are done with them; the row after a band
    // is another band's, so the band reads its own YUV copy of it.
    const int blockRows = h >= 3 ? (h - 1) / 2 : 0;
    CBandPool& pool = CBandPool::Shared();
    std::vector<std::vector<BYTE>> nextRows((size_t)pool.Threads());
    for (std::vector<BYTE>& row : nextRows)
        if (!TryResize(row, (size_t)w * sizeof(CPixel)))
            return false;
    auto band = [&](int slot, int b0, int b1) {
        BYTE* own = (BYTE*)m_smoothed.GetBuffer(0, 2 * b0);
        toYuv(own, 2 * b0);
        for (int b = b0; b < b1; ++b) {
            const int i = 2 * b;
            BYTE* r0 = (BYTE*)m_smoothed.GetBuffer(0, i);
            BYTE* r1 = (BYTE*)m_smoothed.GetBuffer(0, i + 1);
            BYTE* r2 = b + 1 < b1 ? (BYTE*)m_smoothed.GetBuffer(0, i + 2) : nextRows[(size_t)slot].data();
            toYuv(r1, i + 1);
            toYuv(r2, i + 2);
            for (int j = 0; j + 2 < w; j += 2) {
                const BYTE* p00 = r0 + 4 * j;
                const BYTE* p20 = r0 + 4 * (j + 2);
                const BYTE* p02 = r2 + 4 * j;
                const BYTE* p22 = r2 + 4 * (j + 2);
                BYTE* p10 = r0 + 4 * (j + 1);
                BYTE* p01 = r1 + 4 * j;
                BYTE* p11 = r1 + 4 * (j + 1);
                for (int c = 0; c < 2; ++c) {
                    p10[c] = (BYTE)((p00[c] + p20[c]) / 2);
                    p01[c] = (BYTE)((p00[c] + p02[c]) / 2);
                    p11[c] = (BYTE)((p00[c] + p20[c] + p02[c] + p22[c]) / 4);
                }
            }
            toRgb(i);
            toRgb(i + 1);
        }
        return true;
    };
    if (!pool.Run(blockRows, 8, band, EveryRows(32, [&](int) { return !TestAbort(); })))
        return false;
    // the rows below the last whole block go through YUV and back unchanged
    for (int i = 2 * blockRows; i < h; ++i) {
        toYuv((BYTE*)m_smoothed.GetBuffer(0, i), i);
        toRgb(i);
    }
    return true;
}

bool CColorKeyMatting::KeyAlpha(int keyHue)
{
    const CLPImage* src = m_pSrcImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    if (m_hue.Create(w, h) != 0 || m_alpha.Create(w, h) != 0)
        return false;
    CBandPool& pool = CBandPool::Shared();
    // a set of histograms for each thread, added up afterwards: the counts are the same
    std::vector<uint32_t> histogramSets;
    if (!TryResize(histogramSets, (size_t)pool.Threads() * 4 * 256))
        return false;
    const int64_t count = (int64_t)w * h;

    // Progress after the first pixel and every 40000 after it, as each band of rows is done;
    // a band's pixels go in blocks whose square roots go two at a time.
    ReportProgress(5);
    auto band = [&](int slot, int y0, int y1) {
        uint32_t(*histograms)[256] = (uint32_t(*)[256])(histogramSets.data() + (size_t)slot * 4 * 256);
        const int kBlock = 256;
        int32_t sumSquares[kBlock], weight[kBlock];
        const int64_t end = (int64_t)y1 * w;
        for (int64_t k = (int64_t)y0 * w; k < end;) {
            const int n = (int)(end - k < (int64_t)kBlock ? end - k : (int64_t)kBlock);
            const CPixel* s = src->m_pData + k;
            BYTE* hue = m_hue.m_pData + k;
            lpimg::HueBytes(s, n, hue);
            int i = 0;
#ifdef __SSE2__
            // Eight at a time in 16-bit lanes; the sums of squares (up to 3 x 255 x 255) by
            // multiply-adds into 32 bits. The hue distance is the smaller way round the circle.
            const __m128i zero = _mm_setzero_si128(), byteMask = _mm_set1_epi32(0xff);
            const __m128i key = _mm_set1_epi16((short)keyHue), circle = _mm_set1_epi16(256);
            for (; i + 8 <= n; i += 8) {
                const __m128i lo = _mm_loadu_si128((const __m128i*)(s + i));
                const __m128i hi = _mm_loadu_si128((const __m128i*)(s + i + 4));
                auto channel = [&](int shift) {
                    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), byteMask),
                                           _mm_and_si128(_mm_srli_epi32(hi, shift), byteMask));
                };
                const __m128i b = channel(0), g = channel(8), r = channel(16);
                const __m128i mx = _mm_max_epi16(r, _mm_max_epi16(g, b));
                const __m128i mn = _mm_min_epi16(r, _mm_min_epi16(g, b));
                const __m128i l = _mm_srli_epi16(_mm_add_epi16(mx, mn), 1);
                const __m128i dr = _mm_sub_epi16(r, l), dg = _mm_sub_epi16(g, l), db = _mm_sub_epi16(b, l);
                const __m128i rgLo = _mm_unpacklo_epi16(dr, dg), rgHi = _mm_unpackhi_epi16(dr, dg);
                const __m128i bLo = _mm_unpacklo_epi16(db, zero), bHi = _mm_unpackhi_epi16(db, zero);
                _mm_storeu_si128((__m128i*)(sumSquares + i), _mm_add_epi32(_mm_madd_epi16(rgLo, rgLo), _mm_madd_epi16(bLo, bLo)));
                _mm_storeu_si128((__m128i*)(sumSquares + i + 4), _mm_add_epi32(_mm_madd_epi16(rgHi, rgHi), _mm_madd_epi16(bHi, bHi)));
                __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(hue + i)), zero), key);
                d = _mm_max_epi16(d, _mm_sub_epi16(zero, d));
                d = _mm_min_epi16(d, _mm_sub_epi16(circle, d));
                uint16_t distance[8];
                _mm_storeu_si128((__m128i*)distance, d);
                for (int j = 0; j < 8; ++j)
                    weight[i + j] = m_gauss[distance[j]];
            }
#endif
            for (; i < n; ++i) {
                const CPixel p = s[i];
                const int r = p.red, g = p.green, b = p.blue;
                const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
                const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
                const int l = (mx + mn) / 2;
                const int hu = hue[i];
                // hues far from the key's weigh nothing: their chroma counts for nothing
                weight[i] = m_gauss[HueDistance(hu, keyHue)];
                sumSquares[i] = (r - l) * (r - l) + (g - l) * (g - l) + (b - l) * (b - l);
            }
            RawAlphas(sumSquares, weight, n, m_alpha.m_pData + k, histograms);
            k += n;
        }
        return true;
    };
    int64_t reportAt = 0;
    auto done = [&](int rowsDone) {
        for (; reportAt < (int64_t)rowsDone * w; reportAt += 40000) {
            ReportProgress((int)(5 + 20 * reportAt / count));
            if (TestAbort())
                return false;
        }
        return true;
    };
    if (!pool.Run(h, 4, band, done))
        return false;
    uint32_t histogram[256] = {};
    for (size_t set = 0; set < histogramSets.size(); set += 256)
        for (int v = 0; v < 256; ++v)
            histogram[v] += histogramSets[set + (size_t)v];

    // Threshold at the tenth of the pixels with the lowest raw alpha, moved by the tolerance.
    int t = 0;
    const int64_t n = count / 10;
    if (n) {
        int64_t sum = 0;
        while (t < 256) {
            sum += histogram[t++];
            if (sum >= n)
                break;
        }
    }
    t += (m_params.nTolerance - 50) / 4;
    if (t > 250)
        t = 250;

    // The cut and stretch depends on the raw alpha alone: one table for the 256 values.
    BYTE stretch[256];
    for (int raw = 0; raw < 256; ++raw) {
        int a;
        if (raw < t)
            a = 0;
        else if (raw >= 253)
            a = 255;
        else
            a = (raw - t) * 255 / (252 - t);
        stretch[raw] = (BYTE)a;
    }
    BYTE* alpha = m_alpha.m_pData;
    auto stretchBand = [&](int, int y0, int y1) {
        for (size_t k = (size_t)y0 * w, end = (size_t)y1 * w; k < end; ++k)
            alpha[k] = stretch[alpha[k]];
        return true;
    };
    int64_t reportAt2 = 0;
    auto stretchDone = [&](int rowsDone) {
        for (; reportAt2 < (int64_t)rowsDone * w; reportAt2 += 40000) {
            ReportProgress((int)(25 + 10 * reportAt2 / count));
            if (TestAbort())
                return false;
        }
        return true;
    };
    if (!pool.Run(h, 16, stretchBand, stretchDone))
        return false;
    // The spill removal writes every byte of every pixel when it un-mixes the key colour; the
    // colours of the copy are needed only without that.
    if (m_params.bBackCalc)
        return m_pDstImage->Create(src->m_nWidth, src->m_nHeight) == 0;
    return m_pDstImage->DuplicateFrom(src) != 0;
}

namespace {

#ifdef FL_KEY_AVX2
// n / 255 for 0 <= n <= 65534, in 32-bit lanes.
FL_AVX2 inline __m256i Div255Wide(__m256i n)
{
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(1)), _mm256_srli_epi32(n, 8)), 8);
}

// The table's answers at row + v, one byte each.
FL_AVX2 inline __m256i UnmixedWide(const BYTE* table, __m256i row, __m256i v)
{
    return _mm256_and_si256(_mm256_i32gather_epi32((const int*)table, _mm256_add_epi32(row, v), 1),
                            _mm256_set1_epi32(0xff));
}

// ((255 - sat) t + sat c) / 255, rest being 255 - sat.
FL_AVX2 inline __m256i GreyedWide(__m256i rest, __m256i t, __m256i sat, __m256i c)
{
    return Div255Wide(_mm256_add_epi32(_mm256_mullo_epi32(rest, t), _mm256_mullo_epi32(sat, c)));
}

// The spill removal of one row with the un-mixing table, eight pixels a step: the table
// answers and the curves read by 32-bit gathers, the divisions by 10 and 255 by multiplies
// and shifts that give the integer quotients for every value these sums take (at most 2550
// and 65025). Returns the pixels done.
FL_AVX2 int RemoveSpillWide(const CPixel* s, CPixel* d, BYTE* alpha, const BYTE* hue, int w, int keyHue,
                            const BYTE* table, const int32_t* saturation, const int32_t* soft)
{
    const __m256i byte = _mm256_set1_epi32(0xff), k255 = _mm256_set1_epi32(255);
    const __m256i key = _mm256_set1_epi32(keyHue), circle = _mm256_set1_epi32(256);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(alpha + x)));
        const __m256i none = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(none) == -1) {
            _mm256_storeu_si256((__m256i*)(d + x), _mm256_setzero_si256());
            continue;
        }
        const __m256i p = _mm256_loadu_si256((const __m256i*)(s + x));
        const __m256i row = _mm256_mullo_epi32(a, _mm256_set1_epi32(768));
        const __m256i b = UnmixedWide(table, row, _mm256_and_si256(p, byte));
        const __m256i g = UnmixedWide(table, _mm256_add_epi32(row, _mm256_set1_epi32(256)),
                                      _mm256_and_si256(_mm256_srli_epi32(p, 8), byte));
        const __m256i r = UnmixedWide(table, _mm256_add_epi32(row, _mm256_set1_epi32(512)),
                                      _mm256_and_si256(_mm256_srli_epi32(p, 16), byte));
        // Grey: (6 g + 3 r + b) / 10
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(g, _mm256_set1_epi32(6)),
                                                              _mm256_mullo_epi32(r, _mm256_set1_epi32(3))),
                                             b);
        const __m256i t = _mm256_srli_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(6554)), 16);
        __m256i dh = _mm256_abs_epi32(_mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(hue + x))), key));
        dh = _mm256_min_epi32(dh, _mm256_sub_epi32(circle, dh));
        const __m256i sat = Div255Wide(_mm256_mullo_epi32(_mm256_i32gather_epi32((const int*)saturation, dh, 4), a));
        const __m256i rest = _mm256_sub_epi32(k255, sat);
        const __m256i out = _mm256_i32gather_epi32((const int*)soft, a, 4);
        __m256i pixel = _mm256_or_si256(
            _mm256_or_si256(GreyedWide(rest, t, sat, b), _mm256_slli_epi32(GreyedWide(rest, t, sat, g), 8)),
            _mm256_or_si256(_mm256_slli_epi32(GreyedWide(rest, t, sat, r), 16), _mm256_slli_epi32(out, 24)));
        pixel = _mm256_andnot_si256(none, pixel);
        _mm256_storeu_si256((__m256i*)(d + x), pixel);
        // the alpha channel takes the soft curve too (0 stays 0)
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(out), _mm256_extracti128_si256(out, 1));
        _mm_storel_epi64((__m128i*)(alpha + x), _mm_packus_epi16(words, words));
    }
    return x;
}
#endif

}  // namespace

bool CColorKeyMatting::RemoveSpill(int keyHue)
{
    const CLPImage* src = m_pSrcImage;
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const CPixel key = m_params.crKey;
    CUnmixTable unmix;
    const bool tables = m_params.bBackCalc && unmix.Init(key);
    if (tables)
        unmix.MakeAll();
#ifdef FL_KEY_AVX2
    // the wide loop's curves as 32-bit tables: the saturation by hue distance, the soft curve
    const bool wide = tables && engine::UseAvx2();
    int32_t saturation[129], soft[256];
    for (int dh = 0; dh <= 128; ++dh)
        saturation[dh] = dh < 24 ? 0 : (dh >= 64 ? 255 : (dh - 24) * 255 / 40);
    for (int a = 0; a < 256; ++a)
        soft[a] = m_softCurve[a];
#endif
    auto band = [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const CPixel* s = src->GetBuffer(0, y);
            CPixel* d = dst->GetBuffer(0, y);
            BYTE* alpha = m_alpha.GetPixelPtr(0, y);
            const BYTE* hue = m_hue.GetPixelPtr(0, y);
            int x = 0;
#ifdef FL_KEY_AVX2
            if (wide)
                x = RemoveSpillWide(s, d, alpha, hue, w, keyHue, unmix.Table(), saturation, soft);
#endif
            for (; x < w; ++x) {
                const int a = alpha[x];
                if (a == 0) {
                    d[x] = CPixel::FromValue(0);
                    continue;
                }
                if (m_params.bBackCalc) {
                    // un-mix: C = aF + (1 - a)K solved for F
                    int r, g, b;
                    if (tables) {
                        const BYTE* row = unmix.Row(a);
                        b = row[s[x].blue];
                        g = row[256 + s[x].green];
                        r = row[512 + s[x].red];
                    } else {
                        r = ClampByte((s[x].red * 255 - key.red * (255 - a)) / a);
                        g = ClampByte((s[x].green * 255 - key.green * (255 - a)) / a);
                        b = ClampByte((s[x].blue * 255 - key.blue * (255 - a)) / a);
                    }
                    const int t = Grey(r, g, b);
                    const int dh = HueDistance(hue[x], keyHue);
                    int sat = dh < 24 ? 0 : (dh >= 64 ? 255 : (dh - 24) * 255 / 40);
                    sat = sat * a / 255;
                    // hues near the key's turn grey: what is left of them is spill
                    d[x].red = (BYTE)(((255 - sat) * t + sat * r) / 255);
                    d[x].green = (BYTE)(((255 - sat) * t + sat * g) / 255);
                    d[x].blue = (BYTE)(((255 - sat) * t + sat * b) / 255);
                }
                const BYTE soft = m_softCurve[a];
                alpha[x] = soft;
                d[x].alpha = soft;
            }
        }
        return true;
    };
    return CBandPool::Shared().Run(h, 8, band, EveryRows(40, [&](int y) {
        ReportProgress(45 + (20 * y) / h);
        return !TestAbort();
    }));
}

bool CColorKeyMatting::RefineEdges(int keyHue)
{
    const CLPImage* src = m_pSrcImage;
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    CLPChannel& edges = m_edges;
    if (edges.Create(w, h) != 0)
        return false;
    memset(edges.m_pData, 0, edges.m_nSize);

    // Alpha gradient, then weighed by how much the hue changes and how bright the pixel is
    // (only where there is a gradient: elsewhere the weighing keeps 0). The gradient works on
    // the alpha bytes of three rows taken out of the pixels.
    CBandPool& pool = CBandPool::Shared();
    std::vector<BYTE> alphaRows;
    if (!TryResize(alphaRows, (size_t)pool.Threads() * 3 * w))
        return false;
    auto takeAlpha = [&](BYTE* out, int y) {
        const CPixel* p = dst->GetBuffer(0, y);
        for (int x = 0; x < w; ++x)
            out[x] = p[x].alpha;
    };
    // rows 1 .. h - 2, in bands that each take the alpha of the two rows above them first
    auto gradient = [&](int slot, int b0, int b1) {
        BYTE* own = alphaRows.data() + (size_t)slot * 3 * w;
        BYTE* rows[3] = {own, own + w, own + 2 * w};
        takeAlpha(rows[1], b0);
        takeAlpha(rows[2], b0 + 1);
        for (int y = b0 + 1; y < b1 + 1; ++y) {
            BYTE* const oldest = rows[0];
            rows[0] = rows[1];
            rows[1] = rows[2];
            rows[2] = oldest;
            takeAlpha(rows[2], y + 1);
            const BYTE* a0 = rows[0];
            const BYTE* a1 = rows[1];
            const BYTE* a2 = rows[2];
            BYTE* e = edges.GetPixelPtr(0, y);
            int x = 1;
#ifdef __SSE2__
            // eight at a time in 16-bit lanes: the sums reach 765, the halves 382, held to 255
            const __m128i zero = _mm_setzero_si128();
            auto at = [&](const BYTE* row, int i) { return _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + i)), zero); };
            for (; x + 8 <= w - 1; x += 8) {
                const __m128i up = _mm_add_epi16(_mm_add_epi16(at(a0, x - 1), at(a0, x)), at(a0, x + 1));
                const __m128i down = _mm_add_epi16(_mm_add_epi16(at(a2, x - 1), at(a2, x)), at(a2, x + 1));
                const __m128i left = _mm_add_epi16(_mm_add_epi16(at(a0, x - 1), at(a1, x - 1)), at(a2, x - 1));
                const __m128i right = _mm_add_epi16(_mm_add_epi16(at(a0, x + 1), at(a1, x + 1)), at(a2, x + 1));
                __m128i gy = _mm_sub_epi16(up, down), gx = _mm_sub_epi16(left, right);
                gy = _mm_srai_epi16(_mm_max_epi16(gy, _mm_sub_epi16(zero, gy)), 1);
                gx = _mm_srai_epi16(_mm_max_epi16(gx, _mm_sub_epi16(zero, gx)), 1);
                _mm_storel_epi64((__m128i*)(e + x), _mm_packus_epi16(_mm_max_epi16(gx, gy), zero));
            }
#endif
            for (; x < w - 1; ++x) {
                const int up = a0[x - 1] + a0[x] + a0[x + 1];
                const int down = a2[x - 1] + a2[x] + a2[x + 1];
                const int left = a0[x - 1] + a1[x - 1] + a2[x - 1];
                const int right = a0[x + 1] + a1[x + 1] + a2[x + 1];
                int gy = up - down, gx = left - right;
                gy = (gy < 0 ? -gy : gy) / 2;
                gx = (gx < 0 ? -gx : gx) / 2;
                const int m = gx > gy ? gx : gy;
                e[x] = (BYTE)(m > 255 ? 255 : m);
            }
        }
        return true;
    };
    if (!pool.Run(h - 2, 8, gradient))
        return false;
    ReportProgress(70);
    if (TestAbort())
        return false;
    auto weigh = [&](int, int b0, int b1) {
        for (int y = b0 + 1; y < b1 + 1; ++y) {
            const BYTE* h0 = m_hue.GetPixelPtr(0, y - 1);
            const BYTE* h1 = m_hue.GetPixelPtr(0, y);
            const BYTE* h2 = m_hue.GetPixelPtr(0, y + 1);
            const CPixel* row = src->GetBuffer(0, y);
            BYTE* e = edges.GetPixelPtr(0, y);
            for (int x = 1; x < w - 1; ++x) {
                if (!e[x])
                    continue;
                const int v = HueDistance(h0[x - 1], h2[x - 1]) + HueDistance(h0[x], h2[x]) + HueDistance(h0[x + 1], h2[x + 1]);
                const int z = HueDistance(h0[x - 1], h0[x + 1]) + HueDistance(h1[x - 1], h1[x + 1]) + HueDistance(h2[x - 1], h2[x + 1]);
                const CPixel p = row[x];
                int s = Grey(p.red, p.green, p.blue) * (v > z ? v : z) / 64;
                if (s > 255)
                    s = 255;
                e[x] = (BYTE)(s * e[x] / 255);
            }
        }
        return true;
    };
    if (!pool.Run(h - 2, 8, weigh))
        return false;
    {
        CLPChannel& blurred = m_edgesBlurred;
        CGaussBlur blur;
        double sigma = 0.5;
        blur.SetChannels(&edges, &blurred);
        if (blur.ProcessChannel(&sigma) != 0)
            return false;
        auto twice = [&](int, int y0, int y1) {
            size_t i = (size_t)y0 * w;
            const size_t end = (size_t)y1 * w;
#ifdef __SSE2__
            // twice the blurred value held to 255: a saturating add of the bytes to themselves
            for (; i + 16 <= end; i += 16) {
                const __m128i b = _mm_loadu_si128((const __m128i*)(blurred.m_pData + i));
                _mm_storeu_si128((__m128i*)(edges.m_pData + i), _mm_adds_epu8(b, b));
            }
#endif
            for (; i < end; ++i) {
                const int e = 2 * blurred.m_pData[i];
                edges.m_pData[i] = (BYTE)(e > 255 ? 255 : e);
            }
            return true;
        };
        if (!pool.Run(h, 16, twice))
            return false;
    }
    ReportProgress(75);
    if (TestAbort())
        return false;

    const CPixel key = m_params.crKey;
    // In place, row after row on this thread: a pixel sees the refined pixels above and to
    // its left, which ties each row to the one before. Only the edge pixels do the work, a
    // small share of the keying's time; the threads waiting on each other step by step cost
    // more than they gain.
    for (int y = 3; y < h - 3; ++y) {
        for (int x = 3; x < w - 3; ++x) {
            const int e = *edges.GetPixelPtr(x, y);
            if (!e)
                continue;
            // Local foreground: the 7 x 7 neighbours that are neither key-coloured nor
            // transparent, weighed by both. In place, so the refined alpha above and to the
            // left already counts.
            int64_t sr = 0, sg = 0, sb = 0, sw = 0;
            for (int v = y - 3; v <= y + 3; ++v) {
                const BYTE* hue = m_hue.GetPixelPtr(0, v);
                const CPixel* s = src->GetBuffer(0, v);
                const CPixel* d = dst->GetBuffer(0, v);
                for (int u = x - 3; u <= x + 3; ++u) {
                    const int dh = HueDistance(hue[u], keyHue);
                    if (dh <= 16 || d[u].alpha == 0)
                        continue;
                    const int64_t wt = (int64_t)dh * d[u].alpha;
                    sr += wt * s[u].red;
                    sg += wt * s[u].green;
                    sb += wt * s[u].blue;
                    sw += wt;
                }
            }
            if (sw < 1)
                continue;
            const int fr = (int)(sr / sw), fg = (int)(sg / sw), fb = (int)(sb / sw);
            const CPixel c = *src->GetBuffer(x, y);
            auto dist = [](int r1, int g1, int b1, int r2, int g2, int b2) {
                return ISqrt((int64_t)(r1 - r2) * (r1 - r2) + (int64_t)(g1 - g2) * (g1 - g2) + (int64_t)(b1 - b2) * (b1 - b2));
            };
            const int m = dist(fr, fg, fb, key.red, key.green, key.blue);
            const int i = dist(c.red, c.green, c.blue, key.red, key.green, key.blue);
            const int j = dist(c.red, c.green, c.blue, fr, fg, fb);
            if (i + j == 0 || m < 16 || j > m || i + j > 2 * m)
                continue;
            // projection of the colour on the line from the key to the foreground
            int alpha = (i * i + m * m - j * j) * 255 / (2 * m * m);
            if (alpha < 0)
                continue;
            if (alpha > 255)
                alpha = 255;
            CPixel* d = dst->GetBuffer(x, y);
            d->red = (BYTE)((fr * e + d->red * (255 - e)) / 255);
            d->green = (BYTE)((fg * e + d->green * (255 - e)) / 255);
            d->blue = (BYTE)((fb * e + d->blue * (255 - e)) / 255);
            d->alpha = (BYTE)((alpha * e + d->alpha * (255 - e)) / 255);
        }
        if (y % 32 == 0) {
            ReportProgress(75 + (20 * y) / h);
            if (TestAbort())
                return false;
        }
    }
    return true;
}

int CColorKeyMatting::TestAbort()
{
    // Both flags are looked at (and taken), so that neither cancel is left for a later run.
    const int own = CImageProcessor::TestAbort();
    const int owner = m_pAbortOwner ? m_pAbortOwner->TestAbort() : 0;
    return own || owner ? 1 : 0;
}

HRESULT CColorKeyMatting::Process(const void* params)
{
    // A run with bJpegOptimize leaves the source pointer at the smoothed copy. When the same
    // object runs again without SetImages, the picture to key is still the caller's: smoothing
    // the copy again would blur its chroma twice, and copying it onto itself would be worse.
    if (m_pSrcImage == &m_smoothed && m_pCallerSrc)
        m_pSrcImage = m_pCallerSrc;
    m_pCallerSrc = m_pSrcImage;
    if (!ImageRunReady() || !params || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    m_params = *(const BlueMattingParams*)params;
    m_keyHsb = m_params.crKey;
    CLPImageCodec::RGB2HSB(&m_keyHsb, 1);
    const int keyHue = m_keyHsb.red;

    // A cancel is looked for wherever progress is reported and in the long row loops; it ends
    // the run with E_FAIL, leaving the destination half made.
    if (m_params.bJpegOptimize) {
        if (!SmoothChroma())
            return E_FAIL;
        m_pSrcImage = &m_smoothed;
    }
    BuildSoftCurve(m_softCurve);
    BuildHueWeights();

    if (!KeyAlpha(keyHue))
        return E_FAIL;
    ReportProgress(35);
    if (m_params.bFeather) {
        if (!ErodeByBlur(&m_alpha, 1.5, &m_edgesBlurred))
            return E_FAIL;
        ReportProgress(45);
    }
    if (!RemoveSpill(keyHue))
        return E_FAIL;
    ReportProgress(65);
    if (!RefineEdges(keyHue))
        return E_FAIL;
    ReportProgress(95);
    if (TestAbort())
        return E_FAIL;
    ApplyAlphaLevels(m_pDstImage, m_params.nLevelLow, m_params.nLevelHigh);
    ReportProgress(100);
    return 0;
}
