#include "DiffCache.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// A bijection of 32-bit values: two different pixels (or bytes) never give the same mixed
// value, so moving value between colour channels changes a sum as any other edit does.
inline uint32_t Mix(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    v *= 0xC2B2AE35u;
    v ^= v >> 16;
    return v;
}

inline uint32_t ValueOf(const CPixel& p)
{
    return p.Value();
}

inline uint32_t ValueOf(BYTE v)
{
    return v;
}

// Each value is mixed together with its position (x, and the mixed row index) before it is
// summed into its row and its column, so the pixels of a uniformly filled area add unrelated
// amounts. With fixed odd weights per position instead, a fill of a power-of-two-sized area
// changes every sum by the one value difference times a power of two, which vanishes modulo
// 2^32 for some pairs of values (a whole 1024 x 1024 channel of 45s refilled with 144s).
// The mix of (value ^ position) is a bijection of the value, so any single changed pixel
// still changes its row's and its column's sum.
template <class Value>
void SumRaster(const Value* data, int width, int height, int* rows, int* cols)
{
    uint32_t* r = (uint32_t*)rows;
    uint32_t* c = (uint32_t*)cols;
    for (int x = 0; x < width; x++)
        c[x] = 0;
    for (int y = 0; y < height; y++) {
        const Value* p = data + (size_t)y * width;
        const uint32_t ky = Mix(~(uint32_t)y);
        uint32_t sum = 0;
        for (int x = 0; x < width; x++) {
            const uint32_t m = Mix(ValueOf(p[x]) ^ ky ^ ((uint32_t)x * 0x9E3779B9u));
            sum += m;
            c[x] += m;
        }
        r[y] = sum;
    }
}

}  // namespace

CDiffCache::CDiffCache() : m_pRows(nullptr), m_pCols(nullptr), m_nHeight(0), m_nWidth(0), m_bValid(FALSE) {}

CDiffCache::~CDiffCache()
{
    Free();
}

CDiffCache::CDiffCache(CDiffCache&& other) noexcept : CDiffCache()
{
    *this = std::move(other);
}

CDiffCache& CDiffCache::operator=(CDiffCache&& other) noexcept
{
    if (this != &other) {
        Free();
        std::swap(m_pRows, other.m_pRows);
        std::swap(m_pCols, other.m_pCols);
        std::swap(m_nHeight, other.m_nHeight);
        std::swap(m_nWidth, other.m_nWidth);
        std::swap(m_bValid, other.m_bValid);
    }
    return *this;
}

void CDiffCache::Free()
{
    delete[] m_pRows;
    delete[] m_pCols;
    m_pRows = nullptr;
    m_pCols = nullptr;
    m_nHeight = 0;
    m_nWidth = 0;
    m_bValid = FALSE;
}

namespace {

template <class Raster>
BOOL InitFrom(CDiffCache& cache, const Raster* src, void (CDiffCache::*sum)(const Raster*))
{
    cache.Free();
    if (!src || !src->m_pData)
        return FALSE;
    const int h = (int)src->m_nHeight, w = (int)src->m_nWidth;
    cache.m_pRows = new (std::nothrow) int[2 * (size_t)h];
    cache.m_pCols = new (std::nothrow) int[2 * (size_t)w];
    if (!cache.m_pRows || !cache.m_pCols) {
        cache.Free();
        return FALSE;
    }
    cache.m_nHeight = h;
    cache.m_nWidth = w;
    (cache.*sum)(src);
    std::copy(cache.m_pRows + h, cache.m_pRows + 2 * h, cache.m_pRows);
    std::copy(cache.m_pCols + w, cache.m_pCols + 2 * w, cache.m_pCols);
    cache.m_bValid = TRUE;
    return TRUE;
}

// Moves every changed sum's reference forward; first and last changed index, or -1.
void ChangedRange(int* sums, int n, int* first, int* last)
{
    *first = *last = -1;
    for (int i = 0; i < n; i++) {
        if (sums[n + i] != sums[i]) {
            sums[i] = sums[n + i];
            if (*first < 0)
                *first = i;
            *last = i;
        }
    }
}

template <class Raster>
RECT DiffWith(CDiffCache& cache, const Raster* src, BOOL (CDiffCache::*init)(const Raster*),
              void (CDiffCache::*sum)(const Raster*))
{
    RECT r = {0, 0, 0, 0};
    if (!cache.m_bValid || !src || !src->m_pData || (int)src->m_nWidth != cache.m_nWidth ||
        (int)src->m_nHeight != cache.m_nHeight) {
        (cache.*init)(src);
        r.left = -1;
        return r;
    }
    (cache.*sum)(src);
    int r0, r1, c0, c1;
    ChangedRange(cache.m_pRows, cache.m_nHeight, &r0, &r1);
    ChangedRange(cache.m_pCols, cache.m_nWidth, &c0, &c1);
    if (r0 < 0 && c0 < 0)
        return r;
    r.left = c0 < 0 ? 0 : c0;
    r.right = c0 < 0 ? cache.m_nWidth : c1 + 1;
    r.top = r0 < 0 ? 0 : r0;
    r.bottom = r0 < 0 ? cache.m_nHeight : r1 + 1;
    return r;
}

}  // namespace

BOOL CDiffCache::InitFromImage(const CLPImage* src)
{
    return InitFrom(*this, src, &CDiffCache::SumImage);
}

BOOL CDiffCache::InitFromChannel(const CLPChannel* src)
{
    return InitFrom(*this, src, &CDiffCache::SumChannel);
}

RECT CDiffCache::DiffImage(const CLPImage* src)
{
    return DiffWith(*this, src, &CDiffCache::InitFromImage, &CDiffCache::SumImage);
}

RECT CDiffCache::DiffChannel(const CLPChannel* src)
{
    return DiffWith(*this, src, &CDiffCache::InitFromChannel, &CDiffCache::SumChannel);
}

void CDiffCache::SumImage(const CLPImage* src)
{
    if (m_pRows && src && src->m_pData && (int)src->m_nWidth == m_nWidth && (int)src->m_nHeight == m_nHeight)
        SumRaster(src->m_pData, m_nWidth, m_nHeight, m_pRows + m_nHeight, m_pCols + m_nWidth);
}

void CDiffCache::SumChannel(const CLPChannel* src)
{
    if (m_pRows && src && src->m_pData && (int)src->m_nWidth == m_nWidth && (int)src->m_nHeight == m_nHeight)
        SumRaster(src->m_pData, m_nWidth, m_nHeight, m_pRows + m_nHeight, m_pCols + m_nWidth);
}
