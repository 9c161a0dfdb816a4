// The HSB and YUV pixel forms.
#include "LPImageCodec.h"

#include "Hue.h"

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

BYTE ClampByte(int v)
{
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

#ifdef __SSE2__
// Eight pixels at a time in 16-bit lanes. Where a sum of the one-pixel formulas would not fit
// in 16 bits, a whole multiple of 256 is taken out of it before the shift and added after:
// (256 k + x) >> 8 is k + (x >> 8) for any integers, the shift rounding down either way.

// Bytes 0, 1, 2 and 3 of eight pixels, each in its own 16-bit lanes.
inline void Split(const CPixel* p, __m128i* b0, __m128i* b1, __m128i* b2, __m128i* b3)
{
    const __m128i lo = _mm_loadu_si128((const __m128i*)p);
    const __m128i hi = _mm_loadu_si128((const __m128i*)(p + 4));
    const __m128i m = _mm_set1_epi32(0xff);
    *b0 = _mm_packs_epi32(_mm_and_si128(lo, m), _mm_and_si128(hi, m));
    *b1 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), m), _mm_and_si128(_mm_srli_epi32(hi, 8), m));
    *b2 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), m), _mm_and_si128(_mm_srli_epi32(hi, 16), m));
    *b3 = _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24));
}

// Bytes 0, 1 and 2 held to 0..255, byte 3 as it is (0..255), back into eight pixels.
inline void Join(CPixel* p, __m128i b0, __m128i b1, __m128i b2, __m128i b3)
{
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
    b0 = _mm_min_epi16(_mm_max_epi16(b0, zero), top);
    b1 = _mm_min_epi16(_mm_max_epi16(b1, zero), top);
    b2 = _mm_min_epi16(_mm_max_epi16(b2, zero), top);
    const __m128i low = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
    const __m128i high = _mm_or_si128(b2, _mm_slli_epi16(b3, 8));
    _mm_storeu_si128((__m128i*)p, _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128((__m128i*)(p + 4), _mm_unpackhi_epi16(low, high));
}

inline void Rgb2Yuv8(CPixel* p)
{
    __m128i b, g, r, a;
    Split(p, &b, &g, &r, &a);
    const __m128i one = _mm_set1_epi16(1), c128 = _mm_set1_epi16(128);
    // luma: at most 65408, exact in unsigned 16 bits
    const __m128i y = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(77)),
                                                                 _mm_mullo_epi16(g, _mm_set1_epi16(150))),
                                                   _mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(29)), c128)),
                                     8);
    // u: 128 b + 32768 is 256 (b / 2 + 128) + 128 (b & 1)
    __m128i x = _mm_sub_epi16(_mm_sub_epi16(c128, _mm_mullo_epi16(r, _mm_set1_epi16(43))), _mm_mullo_epi16(g, _mm_set1_epi16(85)));
    x = _mm_add_epi16(x, _mm_slli_epi16(_mm_and_si128(b, one), 7));
    const __m128i u = _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(b, 1), c128), _mm_srai_epi16(x, 8));
    // v: 128 r + 32768 the same way
    x = _mm_sub_epi16(_mm_sub_epi16(c128, _mm_mullo_epi16(g, _mm_set1_epi16(107))), _mm_mullo_epi16(b, _mm_set1_epi16(21)));
    x = _mm_add_epi16(x, _mm_slli_epi16(_mm_and_si128(r, one), 7));
    const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(r, 1), c128), _mm_srai_epi16(x, 8));
    Join(p, u, v, y, a);
}

inline void Yuv2Rgb8(CPixel* p)
{
    __m128i u, v, y, a;
    Split(p, &u, &v, &y, &a);
    const __m128i c128 = _mm_set1_epi16(128);
    u = _mm_sub_epi16(u, c128);
    v = _mm_sub_epi16(v, c128);
    // 359 v = 256 v + 103 v
    const __m128i r = _mm_add_epi16(_mm_add_epi16(y, v), _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(103)), c128), 8));
    // 183 v = 256 v - 73 v
    const __m128i gx = _mm_sub_epi16(_mm_sub_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(88)), _mm_mullo_epi16(v, _mm_set1_epi16(73))), c128);
    const __m128i g = _mm_sub_epi16(_mm_sub_epi16(y, v), _mm_srai_epi16(gx, 8));
    // 454 u = 512 u - 58 u
    const __m128i bx = _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(-58)), c128);
    const __m128i b = _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(u, u)), _mm_srai_epi16(bx, 8));
    Join(p, b, g, r, a);
}
#endif

}  // namespace

void lpimg::HueBytes(const CPixel* pixels, int count, BYTE* hues)
{
    int i = 0;
#ifdef __SSE2__
    // Eight at a time: the strongest channel picks the difference and the offset, the
    // division goes through the same multipliers, 32 x 32 bits into 64, the top half kept.
    const uint32_t* multipliers = SixthsMultipliers();
    const __m128i zero = _mm_setzero_si128(), low8 = _mm_set1_epi16(255);
    const __m128i high32 = _mm_set_epi32(-1, 0, -1, 0);
    for (; i + 8 <= count; i += 8) {
        __m128i b, g, r, a;
        Split(pixels + i, &b, &g, &r, &a);
        const __m128i mx = _mm_max_epi16(r, _mm_max_epi16(g, b));
        const __m128i mn = _mm_min_epi16(r, _mm_min_epi16(g, b));
        const __m128i redTop = _mm_cmpeq_epi16(r, mx);
        const __m128i greenTop = _mm_andnot_si128(redTop, _mm_cmpeq_epi16(g, mx));
        const __m128i blueTop = _mm_andnot_si128(_mm_or_si128(redTop, greenTop), _mm_set1_epi16(-1));
        const __m128i x = _mm_or_si128(_mm_or_si128(_mm_and_si128(redTop, _mm_sub_epi16(g, b)), _mm_and_si128(greenTop, _mm_sub_epi16(b, r))),
                                       _mm_and_si128(blueTop, _mm_sub_epi16(r, g)));
        const __m128i offset = _mm_or_si128(_mm_and_si128(greenTop, _mm_set1_epi16(85)), _mm_and_si128(blueTop, _mm_set1_epi16(-86)));
        const __m128i negative = _mm_cmpgt_epi16(zero, x);
        // |x| 255 is at most 65025: exact in unsigned 16 bits
        const __m128i n = _mm_mullo_epi16(_mm_max_epi16(x, _mm_sub_epi16(zero, x)), low8);
        uint16_t k[8];
        _mm_storeu_si128((__m128i*)k, _mm_sub_epi16(mx, mn));
        const __m128i m0 = _mm_set_epi32((int)multipliers[k[3]], (int)multipliers[k[2]], (int)multipliers[k[1]], (int)multipliers[k[0]]);
        const __m128i m1 = _mm_set_epi32((int)multipliers[k[7]], (int)multipliers[k[6]], (int)multipliers[k[5]], (int)multipliers[k[4]]);
        auto quotients = [&](__m128i n32, __m128i m) {
            const __m128i even = _mm_srli_epi64(_mm_mul_epu32(n32, m), 32);
            const __m128i odd = _mm_and_si128(_mm_mul_epu32(_mm_srli_epi64(n32, 32), _mm_srli_epi64(m, 32)), high32);
            return _mm_or_si128(even, odd);
        };
        // each quotient is at most 65025 / 6: it fits a signed 16-bit lane
        __m128i q = _mm_packs_epi32(quotients(_mm_unpacklo_epi16(n, zero), m0), quotients(_mm_unpackhi_epi16(n, zero), m1));
        q = _mm_sub_epi16(_mm_xor_si128(q, negative), negative);
        const __m128i hue = _mm_and_si128(_mm_add_epi16(q, offset), low8);
        _mm_storel_epi64((__m128i*)(hues + i), _mm_packus_epi16(hue, zero));
    }
#endif
    for (; i < count; ++i)
        hues[i] = (BYTE)HueByte(pixels[i].red, pixels[i].green, pixels[i].blue);
}

void CLPImageCodec::RGB2HSB(CPixel* pixels, int count)
{
    // Brightness is the middle of the strongest and weakest channel and saturation their
    // spread: a pure colour sits at mid brightness (128) with full saturation, and greys with
    // a slight cast stay unsaturated at any brightness, as the key classification and the hue
    // strip expect.
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        int r = p.red, g = p.green, b = p.blue;
        int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
        int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
        p.red = (BYTE)lpimg::HueByte(r, g, b);
        p.green = (BYTE)(mx - mn);
        p.blue = (BYTE)((mx + mn + 1) / 2);
    }
}

void CLPImageCodec::HSB2RGB(CPixel* pixels, int count)
{
    for (int i = 0; i < count; ++i) {
        CPixel& p = pixels[i];
        // RGB2HSB puts each sector of the strongest channel at its own centre: red -42..42
        // (negatives wrapped to 214..255), green 43..127 round 85, blue 128..212 round 170.
        const int h = p.red;
        // The brightness byte rounds the sum of the strongest and weakest channel up; aim
        // at the middle of the two sums it may stand for.
        const double sum = 2.0 * p.blue - 0.5;
        double v = (sum + p.green) / 2, mn = (sum - p.green) / 2;
        if (v > 255)
            v = 255;
        if (mn < 0)
            mn = 0;
        double c = v - mn;
        if (c < 0)
            c = 0;
        int sector;
        double t;
        if (h <= 42 || h >= 214) {
            sector = 0;
            t = h >= 214 ? h - 256 : h;
        } else if (h <= 127) {
            sector = 1;
            t = h - 85;
        } else {
            sector = 2;
            t = h - 170;
        }
        // the truncated hue lies up to one step below its true value
        if (t > 0)
            t += 0.5;
        else if (t < 0)
            t -= 0.5;
        double d = t * 6.0 / 255.0 * c;  // difference of the two weaker channels
        if (d > c)
            d = c;
        if (d < -c)
            d = -c;
        const double lowest = v - c;
        const double hi = d >= 0 ? lowest + d : lowest, lo = d >= 0 ? lowest : lowest - d;
        double r, g, b;
        switch (sector) {
        case 0: r = v; g = hi; b = lo; break;   // d = G - B
        case 1: g = v; b = hi; r = lo; break;   // d = B - R
        default: b = v; r = hi; g = lo; break;  // d = R - G
        }
        p.red = ClampByte((int)lround(r));
        p.green = ClampByte((int)lround(g));
        p.blue = ClampByte((int)lround(b));
    }
}

void CLPImageCodec::RGB2YUV(CPixel* pixels, int count)
{
    int i = 0;
#ifdef __SSE2__
    for (; i + 8 <= count; i += 8)
        Rgb2Yuv8(pixels + i);
#endif
    for (; i < count; ++i) {
        CPixel& p = pixels[i];
        int r = p.red, g = p.green, b = p.blue;
        // 8-bit fixed point of the usual full-range coefficients; the offset keeps the sums
        // positive so the shifts round the same way everywhere
        int u = (-43 * r - 85 * g + 128 * b + 32768 + 128) >> 8;
        int v = (128 * r - 107 * g - 21 * b + 32768 + 128) >> 8;
        p.red = Luma(r, g, b);
        p.blue = ClampByte(u);
        p.green = ClampByte(v);
    }
}

void CLPImageCodec::YUV2RGB(CPixel* pixels, int count)
{
    int i = 0;
#ifdef __SSE2__
    for (; i + 8 <= count; i += 8)
        Yuv2Rgb8(pixels + i);
#endif
    for (; i < count; ++i) {
        CPixel& p = pixels[i];
        int y = p.red, u = p.blue - 128, v = p.green - 128;
        int r = y + ((359 * v + 128) >> 8);
        int g = y - ((88 * u + 183 * v - 128) >> 8);
        int b = y + ((454 * u + 128) >> 8);
        p.red = ClampByte(r);
        p.green = ClampByte(g);
        p.blue = ClampByte(b);
    }
}

void CLPImageCodec::RGBToYUV(CLPImage* image)
{
    if (image && image->m_pData)
        RGB2YUV(image->m_pData, (int)((size_t)image->m_nWidth * image->m_nHeight));
}

void CLPImageCodec::YUVToRGB(CLPImage* image)
{
    if (image && image->m_pData)
        YUV2RGB(image->m_pData, (int)((size_t)image->m_nWidth * image->m_nHeight));
}
