#include "LayerMerge.h"

#include "LayerDoc.h"

#include "imaging/BandRunner.h"
#include "imaging/Cpu.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

// The product's processor has SSE2, as every 64-bit x86 does; elsewhere the pixel loop
// alone does the same arithmetic.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define FL_MERGE_SSE2 1
#endif
#if defined(FL_MERGE_SSE2) && defined(FL_HAVE_AVX2)
#include <immintrin.h>
#define FL_MERGE_AVX2 1
#endif

const char* const g_BlendKeys[BLEND_MODE_COUNT] = {"norm", "dark", "lite", "colr", "lum ", "mul ",
                                                   "scrn", "over", "hLit", "sLit", "diff"};

namespace {

template <int M>
void BlendColours(const BYTE* lower, const BYTE* upper, BYTE* out)
{
    for (int c = 0; c < 3; c++)
        out[c] = (BYTE)BlendChannel<M>(lower[c], upper[c]);
}

}  // namespace

void BlendPixel(const BYTE* lower, const BYTE* upper, BYTE* out, int mode)
{
    switch (mode) {
    case BLEND_DARKEN:
        BlendColours<BLEND_DARKEN>(lower, upper, out);
        break;
    case BLEND_LIGHTEN:
        BlendColours<BLEND_LIGHTEN>(lower, upper, out);
        break;
    case BLEND_MULTIPLY:
        BlendColours<BLEND_MULTIPLY>(lower, upper, out);
        break;
    case BLEND_SCREEN:
        BlendColours<BLEND_SCREEN>(lower, upper, out);
        break;
    case BLEND_DIFFERENCE:
        BlendColours<BLEND_DIFFERENCE>(lower, upper, out);
        break;
    default:
        memcpy(out, upper, 4);
        break;
    }
}

namespace {

// One pixel of a layer in mode M over an opaque destination: BlendPixel, then the composite's
// over step.
template <int M>
inline void OverPixel(BYTE* d, const BYTE* s, int opacity)
{
    BYTE b[3];
    BlendColours<M>(d, s, b);
    OverOpaqueRounded(d, b, CoverageRounded(s[3], opacity));
}

#ifdef FL_MERGE_SSE2
// Eight 16-bit lanes divided by 255 as above.
inline __m128i Div255x8(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes (blue, green, red, alpha, blue, ...): BlendChannel and the
// composite's over step (CoverageRounded, OverOpaqueRounded), eight lanes at a time.
template <int M>
inline __m128i OverTwo(__m128i d, __m128i s, __m128i opacity)
{
    const __m128i k127 = _mm_set1_epi16(127), k255 = _mm_set1_epi16(255);
    // every lane of a pixel takes its alpha
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i c = Div255x8(_mm_add_epi16(_mm_mullo_epi16(a, opacity), k127));
    __m128i b;
    switch (M) {
    case BLEND_MULTIPLY:
        b = Div255x8(_mm_add_epi16(_mm_mullo_epi16(d, s), k127));
        break;
    case BLEND_SCREEN:
        b = _mm_sub_epi16(
            k255, Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(k255, d), _mm_sub_epi16(k255, s)), k127)));
        break;
    default:  // the byte-wise modes are blended before the widening
        b = s;
        break;
    }
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, c)), _mm_mullo_epi16(b, c)), k127);
    return Div255x8(sum);
}

// Four pixels at once; the destination's alpha bytes stay as they are. opaqueLayer: the
// layer's opacity is 255.
template <int M>
inline void OverFour(BYTE* dp, const BYTE* sp, __m128i opacity, bool opaqueLayer)
{
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    const __m128i s = _mm_loadu_si128((const __m128i*)sp);
    // no coverage anywhere (alpha 0): nothing changes
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), _mm_setzero_si128())) == 0xFFFF)
        return;
    const __m128i d = _mm_loadu_si128((const __m128i*)dp);
    __m128i u = s;  // the upper colour after the byte-wise blends, alpha still the layer's
    switch (M) {
    case BLEND_DARKEN:
        u = _mm_or_si128(_mm_andnot_si128(alpha, _mm_min_epu8(d, s)), _mm_and_si128(alpha, s));
        break;
    case BLEND_LIGHTEN:
        u = _mm_or_si128(_mm_andnot_si128(alpha, _mm_max_epu8(d, s)), _mm_and_si128(alpha, s));
        break;
    case BLEND_DIFFERENCE:
        u = _mm_or_si128(_mm_andnot_si128(alpha, _mm_or_si128(_mm_subs_epu8(d, s), _mm_subs_epu8(s, d))),
                         _mm_and_si128(alpha, s));
        break;
    default:
        break;
    }
    // Full coverage everywhere (alpha and opacity 255): the weight is 255 and the over step
    // gives the blended colour itself; for the byte-wise modes that is u.
    if (M != BLEND_MULTIPLY && M != BLEND_SCREEN && opaqueLayer &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
        _mm_storeu_si128((__m128i*)dp, _mm_or_si128(_mm_andnot_si128(alpha, u), _mm_and_si128(alpha, d)));
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = OverTwo<M>(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(u, zero), opacity);
    const __m128i hi = OverTwo<M>(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(u, zero), opacity);
    const __m128i out = _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi)), _mm_and_si128(alpha, d));
    _mm_storeu_si128((__m128i*)dp, out);
}
#endif

#ifdef FL_MERGE_AVX2
// OverTwo in 256 bits: four pixels, each 128-bit half as OverTwo's lanes.
FL_AVX2 inline __m256i Div255x16(__m256i x)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

template <int M>
FL_AVX2 inline __m256i OverFourWide(__m256i d, __m256i s, __m256i opacity)
{
    const __m256i k127 = _mm256_set1_epi16(127), k255 = _mm256_set1_epi16(255);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i c = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(a, opacity), k127));
    __m256i b;
    switch (M) {
    case BLEND_MULTIPLY:
        b = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(d, s), k127));
        break;
    case BLEND_SCREEN:
        b = _mm256_sub_epi16(k255, Div255x16(_mm256_add_epi16(
                                       _mm256_mullo_epi16(_mm256_sub_epi16(k255, d), _mm256_sub_epi16(k255, s)), k127)));
        break;
    default:
        b = s;
        break;
    }
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(k255, c)), _mm256_mullo_epi16(b, c)), k127);
    return Div255x16(sum);
}

// OverFour for eight pixels: the same steps on each pixel, so the same bytes.
template <int M>
FL_AVX2 inline void OverEight(BYTE* dp, const BYTE* sp, __m256i opacity, bool opaqueLayer)
{
    const __m256i alpha = _mm256_set1_epi32((int)0xFF000000u);
    const __m256i s = _mm256_loadu_si256((const __m256i*)sp);
    const __m256i zero = _mm256_setzero_si256();
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), zero)) == -1)
        return;
    const __m256i d = _mm256_loadu_si256((const __m256i*)dp);
    __m256i u = s;
    switch (M) {
    case BLEND_DARKEN:
        u = _mm256_or_si256(_mm256_andnot_si256(alpha, _mm256_min_epu8(d, s)), _mm256_and_si256(alpha, s));
        break;
    case BLEND_LIGHTEN:
        u = _mm256_or_si256(_mm256_andnot_si256(alpha, _mm256_max_epu8(d, s)), _mm256_and_si256(alpha, s));
        break;
    case BLEND_DIFFERENCE:
        u = _mm256_or_si256(
            _mm256_andnot_si256(alpha, _mm256_or_si256(_mm256_subs_epu8(d, s), _mm256_subs_epu8(s, d))),
            _mm256_and_si256(alpha, s));
        break;
    default:
        break;
    }
    if (M != BLEND_MULTIPLY && M != BLEND_SCREEN && opaqueLayer &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), alpha)) == -1) {
        _mm256_storeu_si256((__m256i*)dp, _mm256_or_si256(_mm256_andnot_si256(alpha, u), _mm256_and_si256(alpha, d)));
        return;
    }
    // the unpacks and the pack work within each 128-bit half: the pixels come back in order
    const __m256i lo = OverFourWide<M>(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(u, zero), opacity);
    const __m256i hi = OverFourWide<M>(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(u, zero), opacity);
    const __m256i out =
        _mm256_or_si256(_mm256_andnot_si256(alpha, _mm256_packus_epi16(lo, hi)), _mm256_and_si256(alpha, d));
    _mm256_storeu_si256((__m256i*)dp, out);
}

template <int M>
FL_AVX2 size_t OverRowWide(BYTE* d, const BYTE* s, size_t n, int opacity)
{
    const __m256i op = _mm256_set1_epi16((short)opacity);
    size_t x = 0;
    for (; x + 8 <= n; x += 8)
        OverEight<M>(d + 4 * x, s + 4 * x, op, opacity == 255);
    return x;
}
#endif

template <int M>
void OverRow(BYTE* d, const BYTE* s, size_t n, int opacity)
{
    size_t x = 0;
#ifdef FL_MERGE_AVX2
    if (imaging::UseAvx2())
        x = OverRowWide<M>(d, s, n, opacity);
#endif
#ifdef FL_MERGE_SSE2
    const __m128i op = _mm_set1_epi16((short)opacity);
    for (; x + 4 <= n; x += 4)
        OverFour<M>(d + 4 * x, s + 4 * x, op, opacity == 255);
#endif
    for (; x < n; x++)
        OverPixel<M>(d + 4 * x, s + 4 * x, opacity);
}

// The rows y0 <= y < y1 of a layer composed onto dst, the mode chosen once for all of them.
void BlendLayerRows(CLPImage* dst, const CLayer* layer, long long y0, long long y1)
{
    const CLPImage& src = layer->m_Image;
    // The part of the layer image that falls inside dst, in dst coordinates.
    const long long x0 = std::max<long long>(layer->m_x, 0);
    const long long x1 = std::min<long long>((long long)layer->m_x + src.m_nWidth, dst->m_nWidth);
    y0 = std::max<long long>({y0, (long long)layer->m_y, 0});
    y1 = std::min<long long>({y1, (long long)layer->m_y + src.m_nHeight, (long long)dst->m_nHeight});
    if (x0 >= x1 || y0 >= y1)
        return;
    const int opacity = layer->m_nOpacity;
    void (*row)(BYTE*, const BYTE*, size_t, int);
    switch (layer->m_nBlendMode) {
    case BLEND_DARKEN:
        row = OverRow<BLEND_DARKEN>;
        break;
    case BLEND_LIGHTEN:
        row = OverRow<BLEND_LIGHTEN>;
        break;
    case BLEND_MULTIPLY:
        row = OverRow<BLEND_MULTIPLY>;
        break;
    case BLEND_SCREEN:
        row = OverRow<BLEND_SCREEN>;
        break;
    case BLEND_DIFFERENCE:
        row = OverRow<BLEND_DIFFERENCE>;
        break;
    default:
        row = OverRow<BLEND_NORMAL>;
        break;
    }
    for (long long y = y0; y < y1; y++) {
        BYTE* d = (BYTE*)dst->GetBuffer((int)x0, (int)y);
        const BYTE* s = (const BYTE*)src.GetBuffer((int)(x0 - layer->m_x), (int)(y - layer->m_y));
        row(d, s, (size_t)(x1 - x0), opacity);
    }
}

}  // namespace

BOOL BlendLayerOnto(CLPImage* dst, CLayer* layer)
{
    if (!layer->m_bVisible)
        return FALSE;
    if (!layer->m_Image.m_pData || !dst->m_pData)
        return TRUE;
    BlendLayerRows(dst, layer, 0, dst->m_nHeight);
    return TRUE;
}

namespace {

// Rows of the whole-document merge, in blocks of `block` rows: each block the background,
// then every layer over it, so that the block of the composite stays in the cache while the
// layers stream past it; each pixel still sees the layers in order.
struct MergeBands {
    CLayerDoc* doc;
    CLPImage* dst;
    const CLPImage* back;
    size_t block;

    static bool Work(void* ctx, size_t from, size_t to)
    {
        const MergeBands& m = *(const MergeBands*)ctx;
        const size_t w = m.back->m_nWidth;
        // The background is opaque colour whatever its own alpha, opacity or visibility.
        const uint32_t opaque = CPixel::FromBGRA(0, 0, 0, 255).Value();
        for (size_t y0 = from; y0 < to; y0 += m.block) {
            const size_t y1 = std::min(to, y0 + m.block);
            const uint32_t* s = (const uint32_t*)m.back->GetBuffer(0, (int)y0);
            uint32_t* d = (uint32_t*)m.dst->GetBuffer(0, (int)y0);
            for (size_t i = 0, n = w * (y1 - y0); i < n; i++)
                d[i] = s[i] | opaque;
            for (int i = 1; i < m.doc->GetLayerCount(); i++) {
                const CLayer* layer = m.doc->GetLayer(i);
                if (layer->m_bVisible && layer->m_Image.m_pData)
                    BlendLayerRows(m.dst, layer, (long long)y0, (long long)y1);
            }
        }
        return true;
    }
};

}  // namespace

BOOL MergeLayers(CLayerDoc* doc, CLPImage* dst, BOOL bSelAlpha)
{
    CLayer* bg = doc->GetLayer(0);
    if (!bg || !bg->m_Image.m_pData)
        return FALSE;
    const CLPImage& back = bg->m_Image;
    if (dst->Create(back.m_nWidth, back.m_nHeight) != 0)
        return FALSE;
    // Blocks of 64 KB of the composite; bands of them may go to other threads at once.
    const size_t w = back.m_nWidth, h = back.m_nHeight;
    const size_t block = std::max<size_t>(1, (64 * 1024) / std::max<size_t>(1, w * 4));
    MergeBands bands = {doc, dst, &back, block};
    imaging::RunBands(h, block, &MergeBands::Work, &bands);
    if (bSelAlpha) {
        const CLPChannel& sel = doc->m_SelMask;
        for (UINT y = 0; y < dst->m_nHeight; y++) {
            CPixel* row = dst->GetBuffer(0, (int)y);
            bool rowInSel = sel.m_pData && y < sel.m_nHeight;
            for (UINT x = 0; x < dst->m_nWidth; x++)
                row[x].alpha = rowInSel && x < sel.m_nWidth ? *sel.GetPixelPtr((int)x, (int)y) : 0;
        }
    }
    return TRUE;
}

BOOL MergeRect(CLayerDoc* doc, CLPImage* dst, RECT* rect, int step)
{
    CLayer* bg = doc->GetLayer(0);
    if (!bg || !bg->m_Image.m_pData || step < 1)
        return FALSE;
    const CLPImage& back = bg->m_Image;
    const int bw = (int)back.m_nWidth, bh = (int)back.m_nHeight;
    if (rect->left > rect->right)
        std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom)
        std::swap(rect->top, rect->bottom);
    rect->left = std::max<LONG>(rect->left, 0);
    rect->top = std::max<LONG>(rect->top, 0);
    rect->right = std::min<LONG>(rect->right, bw);
    rect->bottom = std::min<LONG>(rect->bottom, bh);
    const int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
    if (rw < step || rh < step) {
        dst->Free();
        return TRUE;
    }
    int d = rw / step;
    const int cols = (long long)rect->left + (long long)step * (d + 1) > bw ? d : d + 1;
    d = rh / step;
    const int rows = (long long)rect->top + (long long)step * (d + 1) > bh ? d : d + 1;
    if (dst->Create((UINT)cols, (UINT)rows) != 0)
        return FALSE;

    for (int r = 0; r < rows; r++) {
        CPixel* out = dst->GetBuffer(0, r);
        for (int k = 0; k < cols; k++) {
            CPixel p = *back.GetBuffer(rect->left + k * step, rect->top + r * step);
            int m = p.alpha;
            if (m != 255) {
                // Laid over white.
                p.blue = (BYTE)((m * (p.blue - 255) + 65025) >> 8);
                p.green = (BYTE)((m * (p.green - 255) + 65025) >> 8);
                p.red = (BYTE)((m * (p.red - 255) + 65025) >> 8);
                p.alpha = 255;
            }
            out[k] = p;
        }
    }

    for (int i = 1; i < doc->GetLayerCount(); i++) {
        CLayer* layer = doc->GetLayer(i);
        if (!layer->m_bVisible || !layer->m_Image.m_pData)
            continue;
        const CLPImage& img = layer->m_Image;
        // Layer edges relative to the rect's top-left.
        const long long lx = (long long)layer->m_x - rect->left, ly = (long long)layer->m_y - rect->top;
        const long long firstCol = std::max<long long>(0, lx), firstRow = std::max<long long>(0, ly);
        // A sample index must stay below cols and rows even when the first column or row is
        // not a multiple of step (the edge of the picture shortens the grid by one).
        const long long colEnd = std::min({firstCol + (long long)step * cols, (long long)rw, lx + img.m_nWidth,
                                           (long long)step * cols});
        const long long rowEnd = std::min({firstRow + (long long)step * rows, (long long)rh, ly + img.m_nHeight,
                                           (long long)step * rows});
        const int mode = layer->m_nBlendMode, opacity = layer->m_nOpacity;
        for (long long row = firstRow; row < rowEnd; row += step) {
            const BYTE* src = (const BYTE*)img.GetBuffer(0, (int)(row - ly));
            BYTE* out = (BYTE*)dst->GetBuffer(0, (int)(row / step));
            for (long long col = firstCol; col < colEnd; col += step) {
                const BYTE* s = src + 4 * (col - lx);
                BYTE* o = out + 4 * (col / step);
                BYTE b[4];
                BlendPixel(o, s, b, mode);
                OverOpaquePreview(o, b, CoveragePreview(s[3], opacity));
            }
        }
    }
    return TRUE;
}

namespace {

// A layer's pixel at a canvas position, or NULL outside its image.
const BYTE* PixelAt(const CLayer* layer, int x, int y)
{
    const CLPImage& img = layer->m_Image;
    long long lx = (long long)x - layer->m_x, ly = (long long)y - layer->m_y;
    if (!img.m_pData || lx < 0 || ly < 0 || lx >= img.m_nWidth || ly >= img.m_nHeight)
        return nullptr;
    return (const BYTE*)img.GetBuffer((int)lx, (int)ly);
}

// Content rectangle in canvas coordinates; false when the layer has no visible pixel.
bool CanvasContent(const CLayer* layer, RECT* r)
{
    RECT c = layer->GetContentRect();
    if (c.right <= c.left || c.bottom <= c.top)
        return false;
    r->left = c.left + layer->m_x;
    r->top = c.top + layer->m_y;
    r->right = c.right + layer->m_x;
    r->bottom = c.bottom + layer->m_y;
    return true;
}

}  // namespace

BOOL CLayerDoc::MergeDown(int index)
{
    if (index <= 0 || index >= GetLayerCount())
        return TRUE;
    CLayer* lower = m_Layers[index - 1];
    CLayer* upper = m_Layers[index];

    // What the two layers show together: a hidden layer adds nothing (the background is
    // always drawn); two hidden layers are merged as they are and stay hidden.
    bool bothHidden = !upper->m_bVisible && !lower->m_bVisible && index > 1;
    bool useUpper = upper->m_bVisible || bothHidden;
    bool useLower = lower->m_bVisible || bothHidden || index == 1;

    RECT r;
    if (index == 1) {
        r = {0, 0, (LONG)lower->m_Image.m_nWidth, (LONG)lower->m_Image.m_nHeight};
    } else {
        RECT lr, ur;
        bool hasL = CanvasContent(lower, &lr), hasU = CanvasContent(upper, &ur);
        if (hasL && hasU)
            r = {std::min(lr.left, ur.left), std::min(lr.top, ur.top), std::max(lr.right, ur.right),
                 std::max(lr.bottom, ur.bottom)};
        else if (hasL || hasU)
            r = hasL ? lr : ur;
        else  // nothing to show: an empty layer where the lower one was
            r = {lower->m_x, lower->m_y, lower->m_x + 1, lower->m_y + 1};
    }

    const long long width = (long long)r.right - r.left, height = (long long)r.bottom - r.top;
    if (width > INT_MAX || height > INT_MAX)
        return FALSE;
    CLayer* merged = new (std::nothrow) CLayer;
    if (!merged)
        return FALSE;
    if (merged->m_Image.Create((UINT)width, (UINT)height) != 0) {
        delete merged;
        return FALSE;
    }
    memcpy(merged->m_szName, lower->m_szName, sizeof merged->m_szName);
    // When only the upper layer shows, its mode is the one that keeps the look.
    merged->m_nBlendMode = useLower ? lower->m_nBlendMode : upper->m_nBlendMode;
    // Each layer's opacity is folded into the merged pixels' alpha, so the merged layer
    // itself is fully opaque and the picture looks as it did before the merge.
    merged->m_nOpacity = 255;
    merged->m_bVisible = bothHidden ? 0 : 1;
    merged->m_x = r.left;
    merged->m_y = r.top;

    const int lowerOpacity = lower->m_nOpacity, upperOpacity = upper->m_nOpacity, upperMode = upper->m_nBlendMode;
    for (int y = r.top; y < r.bottom; y++) {
        BYTE* out = (BYTE*)merged->m_Image.GetBuffer(0, y - r.top);
        for (int x = r.left; x < r.right; x++, out += 4) {
            const BYTE* L = useLower ? PixelAt(lower, x, y) : nullptr;
            const BYTE* U = useUpper ? PixelAt(upper, x, y) : nullptr;
            // The background is drawn as opaque colour whatever its alpha and opacity.
            int lw = !L ? 0 : index == 1 ? 255 : L[3] * lowerOpacity / 255;
            int iw = U ? U[3] * upperOpacity / 255 : 0;
            if (!L && !U) {
                memset(out, 0, 4);
            } else if (!U || (L && iw <= 0)) {
                memcpy(out, L, 3);
                out[3] = (BYTE)lw;
            } else if (!L) {
                memcpy(out, U, 3);
                out[3] = (BYTE)iw;
            } else {
                BYTE b[4];
                memcpy(b, L, 4);
                BlendPixel(L, U, b, upperMode);
                out[3] = (BYTE)OverTransparent(L, lw, b, iw, out);
            }
        }
    }

    CDocLockScope lock(this);
    m_Layers[index - 1] = merged;
    m_Layers.erase(m_Layers.begin() + index);
    delete lower;
    delete upper;
    return TRUE;
}

BOOL CLayerDoc::Flatten()
{
    CLayer* flat = new (std::nothrow) CLayer;
    if (!flat)
        return FALSE;
    if (!MergeLayers(this, &flat->m_Image, FALSE)) {
        delete flat;
        return FALSE;
    }
    MakeLayerName(flat->m_szName);
    // The selection goes inside the lock too: the merge thread may be reading it.
    CDocLockScope lock(this);
    RemoveAll();
    m_Layers.push_back(flat);
    m_nWidth = (int)flat->m_Image.m_nWidth;
    m_nHeight = (int)flat->m_Image.m_nHeight;
    return TRUE;
}
