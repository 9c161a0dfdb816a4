#include "LensBlur.h"

#include "GaussBlur.h"
#include "imaging/Resize.h"

#include "lpimg/LPImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

bool SameSize(const CLPChannel* ch, const CLPImage* img)
{
    return ch && ch->m_pData && ch->m_nWidth == img->m_nWidth && ch->m_nHeight == img->m_nHeight;
}

}  // namespace

CLensBlur::CLensBlur()
    : m_pDepth(nullptr),
      m_pProtect(nullptr),
      m_dRadius(0.0),
      m_nThreshold(0),
      m_nStrength(0),
      m_nPixels(0),
      m_bHasLarge(0)
{
    memset(m_kernels, 0, sizeof(m_kernels));
    memset(m_highlight, 0, sizeof(m_highlight));
}

CLensBlur::~CLensBlur() {}

HRESULT CLensBlur::Process(const void* params)
{
    const HRESULT hr = Run(params);
    // the work pictures are as large as the source: give them back after every run
    m_radius.Free();
    m_prefilled.Free();
    m_halfSrc.Free();
    m_halfDepth.Free();
    m_halfResult.Free();
    return hr;
}

HRESULT CLensBlur::Run(const void* params)
{
    // the gather reads neighbours of pixels it has already written: never in place
    if (!params || !ImageRunReady() || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    const LensBlurParams* p = (const LensBlurParams*)params;
    // The kernel table is cut from a 64 x 64 iris; any other size would be read out of bounds.
    if (p->iris.m_nWidth != kIrisSize || p->iris.m_nHeight != kIrisSize || !m_iris.CopyFrom(&p->iris))
        return E_FAIL;
    m_pDepth = p->pDepth;
    m_pProtect = p->pProtect;
    m_dRadius = p->dRadius;
    m_nThreshold = p->nThreshold;
    m_nStrength = p->nStrength;
    CLPImage* src = m_pSrcImage;
    // A radius that is not a finite number would never shrink below the half-size limit.
    if (!SameSize(m_pDepth, src) || (m_pProtect && !SameSize(m_pProtect, src)) || !std::isfinite(m_dRadius))
        return E_FAIL;
    if (!CopySourceToDest())
        return E_FAIL;

    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    m_nPixels = (int)((int64_t)w * h);
    BYTE sizes[256];
    m_bHasLarge = 0;
    for (int d = 0; d < 256; ++d) {
        const double r = std::trunc(std::pow(d / 255.0, 1.5) * m_dRadius * 2);
        if (r >= 64)
            m_bHasLarge = 1;
        sizes[d] = (BYTE)(r > 255 ? 255 : (r > 0 ? r : 0));
    }
    if (m_radius.Create(w, h) != 0)
        return E_FAIL;
    const size_t n = (size_t)w * h;
    for (size_t i = 0; i < n; ++i)
        m_radius.m_pData[i] = sizes[m_pDepth->m_pData[i]];
    ReportProgress(3);

    if (m_pProtect) {
        if (!Prefill(src))
            return E_FAIL;
        src = &m_prefilled;
    }
    ReportProgress(8);
    if (!BuildKernels())
        return E_FAIL;
    BuildHighlight();
    ReportProgress(10);
    if (m_bHasLarge) {
        if (!HalfSizePass(src))
            return E_FAIL;
        ReportProgress(30);
    }
    Convolve(src);
    // The gather left the grey in the alpha of the picture it read; the caller's source ends
    // opaque whether that picture was the source itself or its prefilled copy.
    if (src != m_pSrcImage) {
        for (size_t i = 0; i < n; ++i)
            m_pSrcImage->m_pData[i].alpha = 255;
    }
    ReportProgress(100);
    return 0;
}

bool CLensBlur::Prefill(CLPImage* src)
{
    // A picture of our own for the cut-out subject: the destination may be a layer on show
    // while the job runs, and must not flash transparent black meanwhile.
    CLPImage scratch;
    if (scratch.Create(src->m_nWidth, src->m_nHeight) != 0)
        return false;
    const size_t n = (size_t)src->m_nWidth * src->m_nHeight;
    const BYTE* protect = m_pProtect->m_pData;
    for (size_t i = 0; i < n; ++i) {
        if (protect[i] < 65) {
            scratch.m_pData[i] = src->m_pData[i];
            scratch.m_pData[i].alpha = 255;
        } else {
            scratch.m_pData[i] = CPixel::FromValue(0);
        }
    }
    ReportProgress(4);
    CGaussBlur blur;
    const double sigma = 1.25 * m_dRadius;
    blur.SetImages(&scratch, &m_prefilled);
    if (blur.Process(&sigma) != 0)
        return false;
    scratch.Free();
    ReportProgress(7);
    for (size_t i = 0; i < n; ++i) {
        CPixel& p = m_prefilled.m_pData[i];
        if (protect[i] < 65 || p.alpha < 17) {
            p = src->m_pData[i];
        } else {
            p.blue = (BYTE)std::min(255, p.blue * 255 / p.alpha);
            p.green = (BYTE)std::min(255, p.green * 255 / p.alpha);
            p.red = (BYTE)std::min(255, p.red * 255 / p.alpha);
        }
    }
    return true;
}

bool CLensBlur::BuildKernels()
{
    memset(m_kernels, 0, sizeof(m_kernels));
    CLPImage shape, sized;
    if (shape.Create(kIrisSize, kIrisSize) != 0)
        return false;
    for (int y = 0; y < kIrisSize; ++y)
        for (int x = 0; x < kIrisSize; ++x) {
            const BYTE v = *m_iris.GetPixelPtr(x, y);
            shape.PutPixel(x, y, CPixel::FromBGRA(v, v, v, v));
        }
    CLPImageCodec codec;
    for (int i = 2; i <= kIrisSize; ++i) {
        if (!codec.Resample(&shape, &sized, i, i, 1))
            return false;
        const int at = (kIrisSize - i) / 2;
        for (int y = 0; y < i; ++y)
            for (int x = 0; x < i; ++x)
                m_kernels[i - 1][at + y][at + x] = sized.GetBuffer(x, y)->red;
    }
    return true;
}

void CLensBlur::BuildHighlight()
{
    const int t = m_nThreshold;
    for (int i = 0; i < 256; ++i)
        m_highlight[i] = i;
    if (t > 254)
        return;
    const int64_t k = (int64_t)m_nStrength * 32 / (255 - t);
    for (int j = std::max(t, 0); j < 256; ++j) {
        // not capped at 255: the boost lifts the average of a whole bright spot
        const int64_t v = j + k * (j - t);
        m_highlight[j] = (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v));
    }
}

bool CLensBlur::HalfSizePass(CLPImage* src)
{
    const int hw = ((int)src->m_nWidth + 1) / 2, hh = ((int)src->m_nHeight + 1) / 2;
    CLPImageCodec codec;
    if (!codec.Resample(src, &m_halfSrc, hw, hh, 1) || m_halfDepth.Create(hw, hh) != 0 ||
        !ShrinkChannelArea(m_pDepth, &m_halfDepth, hw, hh))
        return false;
    // 256 KB of kernels: not for the stack of a worker thread, least of all nested.
    CLensBlur* inner = new (std::nothrow) CLensBlur;
    if (!inner)
        return false;
    LensBlurParams p;
    p.pDepth = &m_halfDepth;
    p.pProtect = nullptr;
    p.dRadius = m_dRadius / 2;
    p.nThreshold = m_nThreshold;
    p.nStrength = m_nStrength;
    bool ok = p.iris.CopyFrom(&m_iris) != 0;
    if (ok) {
        inner->SetCallback(GetCallback());
        inner->SetProgressRange(10, 30);
        inner->SetImages(&m_halfSrc, &m_halfResult);
        ok = inner->Process(&p) == 0;
    }
    delete inner;
    m_halfSrc.Free();
    m_halfDepth.Free();
    return ok;
}

void CLensBlur::Convolve(CLPImage* src)
{
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    src->BuildGrayChannel();  // the grey, in the alpha bytes, picks the highlights

    // Each kernel row's taps lie between its first and last non-zero weight.
    int first[kPlanes][kIrisSize], last[kPlanes][kIrisSize];
    for (int k = 0; k < kPlanes; ++k)
        for (int ky = 0; ky < kIrisSize; ++ky) {
            int a = kIrisSize, b = 0;
            for (int kx = std::max(0, 32 - k); kx < std::min(kIrisSize, 32 + k); ++kx)
                if (m_kernels[k][ky][kx]) {
                    a = std::min(a, kx);
                    b = kx + 1;
                }
            first[k][ky] = a;
            last[k][ky] = b;
        }

    for (int y = 0; y < h; ++y) {
        const BYTE* radius = m_radius.GetPixelPtr(0, y);
        CPixel* out = dst->GetBuffer(0, y);
        for (int x = 0; x < w; ++x) {
            const int r = radius[x];
            if (r == 0) {
                out[x] = src->GetPixel2(x, y);
                out[x].alpha = 255;
                continue;
            }
            if (r >= 64) {
                out[x] = m_halfResult.GetPixel2(x / 2, y / 2);
                continue;
            }
            int64_t sb = 0, sg = 0, sr = 0, weight = 0;
            const int ky0 = std::max({0, 32 - r, 32 - y}), ky1 = std::min({kIrisSize, 32 + r, h - y + 32});
            for (int ky = ky0; ky < ky1; ++ky) {
                const int kx0 = std::max(first[r][ky], 32 - x), kx1 = std::min(last[r][ky], w - x + 32);
                if (kx0 >= kx1)
                    continue;
                const BYTE* v = m_kernels[r][ky];
                const CPixel* row = src->GetBuffer(0, y + ky - 32);
                int32_t rb = 0, rg = 0, rr = 0, rw = 0;
                int64_t hb = 0, hg = 0, hr = 0;
                for (int kx = kx0; kx < kx1; ++kx) {
                    const int vk = v[kx];
                    const CPixel& p = row[x + kx - 32];
                    if (p.alpha <= 220) {
                        rb += vk * p.blue;
                        rg += vk * p.green;
                        rr += vk * p.red;
                    } else {
                        hb += (int64_t)vk * m_highlight[p.blue];
                        hg += (int64_t)vk * m_highlight[p.green];
                        hr += (int64_t)vk * m_highlight[p.red];
                    }
                    rw += vk;
                }
                sb += rb + hb;
                sg += rg + hg;
                sr += rr + hr;
                weight += rw;
            }
            if (weight == 0)
                continue;
            auto level = [weight](int64_t s) {
                const int64_t v = s / weight;
                return (BYTE)(v > 255 ? 255 : (v < 0 ? 0 : v));
            };
            out[x] = CPixel::FromBGRA(level(sb), level(sg), level(sr), 255);
        }
        if (y % 10 == 0)
            ReportProgress(m_bHasLarge ? 30 + 70 * y / h : 10 + 90 * y / h);
    }
    const size_t n = (size_t)w * h;
    for (size_t i = 0; i < n; ++i)
        src->m_pData[i].alpha = 255;
}
