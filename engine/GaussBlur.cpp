#include "GaussBlur.h"

#include "Resize.h"
#include "WorkBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

// One horizontal pass: each row of src filtered into the same row of dst. At the ends the
// window is cut and the division by the weights actually used keeps the level.
void HorizontalPass(const Plane& src, const Plane& dst, const int* kernel, int n)
{
    const int w = src.width, lanes = src.lanes;
    const int* wt = kernel + 16;
    for (int y = 0; y < src.height; ++y) {
        const BYTE* s = src.data + (size_t)y * src.Stride();
        BYTE* d = dst.data + (size_t)y * dst.Stride();
        for (int i = 0; i < w; ++i) {
            const int lo = i - n + 1 > 0 ? i - n + 1 : 0;
            const int hi = (i + n < w ? i + n : w) - 1;
            int wsum = 0;
            for (int p = lo; p <= hi; ++p)
                wsum += wt[p - i];
            for (int l = 0; l < lanes; ++l) {
                int acc = 0;
                for (int p = lo; p <= hi; ++p)
                    acc += wt[p - i] * s[(size_t)p * lanes + l];
                d[(size_t)i * lanes + l] = (BYTE)(acc / wsum);
            }
        }
    }
}

// The vertical pass, in place on dst. Filtering column by column walks memory with the
// stride of a row; summing whole rows into an accumulator row gives the same values per
// column and stays in cache.
bool VerticalPass(const Plane& img, const int* kernel, int n)
{
    const int h = img.height;
    const size_t len = img.Stride();
    const int* wt = kernel + 16;
    std::vector<int> acc;
    std::vector<BYTE> ring;  // unfiltered copies of the last n rows
    if (!TryResize(acc, len) || !TryResize(ring, len * (size_t)(n < h ? n : h)))
        return false;
    // Output row i needs input rows up to i + n - 1, but writes row i: rows i - n + 1 .. i are
    // already overwritten by then, so the n most recent unfiltered rows are kept aside.
    const size_t ringRows = (size_t)(n < h ? n : h);
    for (int i = 0; i < h; ++i) {
        const int lo = i - n + 1 > 0 ? i - n + 1 : 0;
        const int hi = (i + n < h ? i + n : h) - 1;
        int wsum = 0;
        for (int p = lo; p <= hi; ++p)
            wsum += wt[p - i];
        std::fill(acc.begin(), acc.end(), 0);
        for (int p = lo; p <= hi; ++p) {
            const BYTE* row = p < i ? ring.data() + (size_t)(p % ringRows) * len : img.data + (size_t)p * len;
            const int k = wt[p - i];
            for (size_t q = 0; q < len; ++q)
                acc[q] += k * row[q];
        }
        BYTE* out = img.data + (size_t)i * len;
        memcpy(ring.data() + (size_t)(i % ringRows) * len, out, len);
        for (size_t q = 0; q < len; ++q)
            out[q] = (BYTE)(acc[q] / wsum);
    }
    return true;
}

// Blurs src into dst (same size, already allocated) with the kernel of `sigma`.
bool BlurPlane(const Plane& src, const Plane& dst, double sigma)
{
    int kernel[33];
    const int n = CGaussBlur::BuildKernel(sigma, kernel);
    if (src.width == 0 || src.height == 0)
        return true;
    HorizontalPass(src, dst, kernel, n);
    return VerticalPass(dst, kernel, n);
}

// Box shrink by f: each output sample is the mean of its f x f block, the right and bottom
// remainder dropped. A side shorter than f still gives one sample, the mean of what there
// is, rather than an empty copy.
bool ShrinkBox(const Plane& src, const Plane& dst, int f)
{
    const int lanes = src.lanes;
    std::vector<uint64_t> colSums;
    if (!TryResize(colSums, src.Stride()))
        return false;
    for (int oy = 0; oy < dst.height; ++oy) {
        const int64_t y0 = (int64_t)oy * f;
        const int64_t y1 = y0 + f < src.height ? y0 + f : src.height;
        std::fill(colSums.begin(), colSums.end(), 0);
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
        if (!dst->CopyFrom(src))
            return E_FAIL;
        return BlurPlane({src->m_pData, w, h, 1}, {dst->m_pData, w, h, 1}, m_dSigma) ? 0 : E_FAIL;
    }
    const int f = m_nFactor;
    const int sw = w / f > 0 ? w / f : 1, sh = h / f > 0 ? h / f : 1;
    CLPChannel small, blurred;
    if (small.Create(sw, sh) != 0 || blurred.Create(sw, sh) != 0)
        return E_FAIL;
    if (!ShrinkBox({src->m_pData, w, h, 1}, {small.m_pData, sw, sh, 1}, f) || !blurred.CopyFrom(&small) || !BlurPlane({small.m_pData, sw, sh, 1}, {blurred.m_pData, sw, sh, 1}, m_dSigma))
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
        if (!CopySourceToDest())
            return E_FAIL;
        return BlurPlane({(BYTE*)src->m_pData, w, h, 4}, {(BYTE*)dst->m_pData, w, h, 4}, m_dSigma) ? 0 : E_FAIL;
    }
    const int f = m_nFactor;
    const int sw = w / f > 0 ? w / f : 1, sh = h / f > 0 ? h / f : 1;
    CLPImage small, blurred;
    if (small.Create((UINT)sw, (UINT)sh) != 0 || blurred.Create((UINT)sw, (UINT)sh) != 0)
        return E_FAIL;
    if (!ShrinkBox({(BYTE*)src->m_pData, w, h, 4}, {(BYTE*)small.m_pData, sw, sh, 4}, f) || !blurred.DuplicateFrom(&small) ||
        !BlurPlane({(BYTE*)small.m_pData, sw, sh, 4}, {(BYTE*)blurred.m_pData, sw, sh, 4}, m_dSigma))
        return E_FAIL;
    return ResizeImageRect(&blurred, dst, w, h, 0, 0, -1, -1) ? 0 : E_FAIL;
}
