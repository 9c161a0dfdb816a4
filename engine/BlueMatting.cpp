#include "BlueMatting.h"

#include "BandPool.h"
#include "ColorKeyMatting.h"
#include "GaussBlur.h"
#include "imaging/WorkBuffer.h"

#include "lpimg/LPImageCodec.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using engine::CBandPool;
using engine::EveryRows;

namespace {

BYTE ClampByte(int v)
{
    return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

CBlueMatting::CBlueMatting() : m_nNeutralTolerance(32), m_bColorKey(FALSE)
{
    memset(&m_params, 0, sizeof(m_params));
    memset(m_softCurve, 0, sizeof(m_softCurve));
    memset(m_lumaAlpha, 0, sizeof(m_lumaAlpha));
}

CBlueMatting::~CBlueMatting() {}

bool CBlueMatting::NeutralAlpha(bool fill)
{
    const CLPImage* src = m_pSrcImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    if (m_alpha.Create(w, h) != 0)
        return false;
    CPixel key = m_params.crKey;
    CLPImageCodec::RGB2YUV(&key, 1);
    const int keyLuma = key.red;

    if (m_nNeutralTolerance == -1)
        m_nNeutralTolerance = 32;
    // Outside 0..100 the scale would reach zero (a division by zero at -26) or turn negative.
    const int tolerance = m_nNeutralTolerance < 0 ? 0 : (m_nNeutralTolerance > 100 ? 100 : m_nNeutralTolerance);
    const int scale = (2 * tolerance - 100) / 3 + 50;

    // The alpha depends on the luma alone: one table for the 256 lumas.
    for (int luma = 0; luma < 256; ++luma) {
        int a = luma - keyLuma;
        a = a < 0 ? -a : a;
        if (a != 255) {
            a = a * 255 / scale;
            if (a > 255)
                a = 255;
        }
        m_lumaAlpha[luma] = (BYTE)a;
    }
    auto band = [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const CPixel* s = src->GetBuffer(0, y);
            BYTE* alpha = m_alpha.GetPixelPtr(0, y);
            for (int x = 0; x < w; ++x)
                alpha[x] = m_lumaAlpha[CLPImageCodec::Luma(s[x].red, s[x].green, s[x].blue)];
        }
        return true;
    };
    return !fill || CBandPool::Shared().Run(h, 16, band, EveryRows(64, [&](int) { return !TestAbort(); }));
}

bool CBlueMatting::Compose(bool fromLuma)
{
    const CLPImage* src = m_pSrcImage;
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const CPixel key = m_params.crKey;
    CUnmixTable unmix;
    const bool tables = m_params.bBackCalc && unmix.Init(key);
    // The alpha levels come last, on what is written to the destination's alpha.
    BYTE levels[256];
    if (!CColorKeyMatting::BuildAlphaLevels(levels, m_params.nLevelLow, m_params.nLevelHigh))
        for (int i = 0; i < 256; ++i)
            levels[i] = (BYTE)i;
    const CPixel cleared = CPixel::FromBGRA(0, 0, 0, levels[0]);
    if (tables)
        unmix.MakeAll();
    auto band = [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const CPixel* s = src->GetBuffer(0, y);
            CPixel* d = dst->GetBuffer(0, y);
            BYTE* alpha = m_alpha.GetPixelPtr(0, y);
            for (int x = 0; x < w; ++x) {
                const int a = fromLuma ? m_lumaAlpha[CLPImageCodec::Luma(s[x].red, s[x].green, s[x].blue)] : alpha[x];
                if (a == 0) {
                    alpha[x] = 0;  // the soft curve keeps 0
                    d[x] = cleared;
                    continue;
                }
                CPixel p = s[x];
                if (tables) {
                    const BYTE* row = unmix.Row(a);
                    p.blue = row[s[x].blue];
                    p.green = row[256 + s[x].green];
                    p.red = row[512 + s[x].red];
                } else if (m_params.bBackCalc) {
                    p.red = ClampByte((s[x].red * 255 - key.red * (255 - a)) / a);
                    p.green = ClampByte((s[x].green * 255 - key.green * (255 - a)) / a);
                    p.blue = ClampByte((s[x].blue * 255 - key.blue * (255 - a)) / a);
                }
                const BYTE soft = m_softCurve[a];
                alpha[x] = soft;
                p.alpha = levels[soft];
                d[x] = p;  // one store of the whole pixel
            }
        }
        return true;
    };
    return CBandPool::Shared().Run(h, 8, band, EveryRows(40, [&](int y) {
        ReportProgress(60 + (20 * y) / h);
        return !TestAbort();
    }));
}

bool CBlueMatting::CleanDarkFringe(CLPChannel& mask, CLPChannel& blurred)
{
    CLPImage* dst = m_pDstImage;
    const int w = (int)dst->m_nWidth, h = (int)dst->m_nHeight;
    if (mask.Create(w, h) != 0)
        return false;
    CBandPool& pool = CBandPool::Shared();
    std::vector<BYTE> opaqueColumns;
    if (!engine::TryResize(opaqueColumns, (size_t)pool.Threads() * w))
        return false;
    // The mask starts as the alpha. Everything next to the opaque subject counts as touching
    // it. A pixel that is not opaque itself touches it when any of the three columns around it
    // holds an opaque pixel in the three rows around it (its own place among them is not
    // opaque).
    auto touching = [&](int slot, int y0, int y1) {
        BYTE* column = opaqueColumns.data() + (size_t)slot * w;
        for (int y = y0; y < y1; ++y) {
            const CPixel* a1 = dst->GetBuffer(0, y);
            BYTE* m = mask.GetPixelPtr(0, y);
            for (int x = 0; x < w; ++x)
                m[x] = a1[x].alpha;
            if (y == 0 || y == h - 1)
                continue;
            const CPixel* a0 = dst->GetBuffer(0, y - 1);
            const CPixel* a2 = dst->GetBuffer(0, y + 1);
            for (int x = 0; x < w; ++x)
                column[x] = (BYTE)((a0[x].alpha == 255) | (a1[x].alpha == 255) | (a2[x].alpha == 255));
            for (int x = 1; x < w - 1; ++x) {
                if (m[x] == 255)
                    continue;
                m[x] = (column[x - 1] | column[x] | column[x + 1]) ? 255 : 0;
            }
        }
        return true;
    };
    if (!pool.Run(h, 8, touching))
        return false;
    ReportProgress(85);
    if (TestAbort())
        return false;
    {
        CGaussBlur blur;
        double sigma = 2.0;
        blur.SetChannels(&mask, &blurred);
        if (blur.ProcessChannel(&sigma) != 0)
            return false;
    }
    ReportProgress(95);
    if (TestAbort())
        return false;
    // Dark pixels away from the subject are shadow on the backdrop: fade them out.
    auto fade = [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            CPixel* d = dst->GetBuffer(0, y);
            const BYTE* b = blurred.GetPixelPtr(0, y);
            for (int x = 0; x < w; ++x) {
                if (b[x] >= 128 || d[x].GetGray2() >= 16)
                    continue;
                int a = d[x].alpha * (2 * b[x]) / 255;
                d[x].alpha = (BYTE)(a < 16 ? 0 : a);
            }
        }
        return true;
    };
    if (!pool.Run(h, 16, fade, EveryRows(64, [&](int) { return !TestAbort(); })))
        return false;
    ReportProgress(100);
    return true;
}

// A cancel (Abort, from the worker thread's progress dialog) is looked for wherever progress is
// reported and in the long row loops, here and in the colour-key step; it ends the run with
// E_FAIL, the destination left half made.
HRESULT CBlueMatting::Process(const void* params)
{
    if (!ImageRunReady() || !params || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    const BlueMattingParams* p = (const BlueMattingParams*)params;
    m_params = *p;
    CColorKeyMatting::BuildSoftCurve(m_softCurve);

    CPixel hsb = m_params.crKey;
    CLPImageCodec::RGB2HSB(&hsb, 1);
    const int brightness = hsb.blue, saturation = hsb.green;
    m_bColorKey = saturation >= 13 && brightness > 32 && brightness < 220;

    if (m_bColorKey) {
        // The step copies the picture it keys into the destination itself.
        if (!m_pColorKey)
            m_pColorKey.reset(new (std::nothrow) CColorKeyMatting);
        if (!m_pColorKey)
            return E_FAIL;
        CColorKeyMatting& step = *m_pColorKey;
        step.SetImages(m_pSrcImage, m_pDstImage);
        step.SetCallback(GetCallback());
        step.SetProgressRange(0, m_params.bIncludeShadow ? 100 : 80);
        // the worker cancels this processor; the step looks at that flag too
        step.m_pAbortOwner = this;
        // The step gets this run's own copy: the caller's block may change while the run goes
        // on (the batch review rewrites the key colour in it while the worker runs).
        if (step.Process(&m_params) != 0)
            return E_FAIL;
        // The step's alpha becomes ours; our previous one is the step's to fill next run.
        m_alpha.SwapWith(step.m_alpha);
        // the step's edge channels are done with: the clean-up works in them
        if (!m_params.bIncludeShadow && !CleanDarkFringe(step.m_edges, step.m_edgesBlurred))
            return E_FAIL;
        ReportProgress(100);
        return 0;
    }

    // The composing writes every pixel of the destination: it needs no copy of the source
    // first.
    if (m_pDstImage->Create(m_pSrcImage->m_nWidth, m_pSrcImage->m_nHeight) != 0)
        return E_FAIL;
    // Without the erosion the alpha goes straight from the luma into the composing.
    if (!NeutralAlpha(m_params.bFeather != 0))
        return E_FAIL;
    ReportProgress(60);
    if (TestAbort())
        return E_FAIL;
    if (m_params.bFeather) {
        CLPChannel blurred;
        CGaussBlur blur;
        double sigma = 1.0;
        blur.SetChannels(&m_alpha, &blurred);
        if (blur.ProcessChannel(&sigma) != 0)
            return E_FAIL;
        for (UINT i = 0; i < m_alpha.m_nSize; ++i)
            if (blurred.m_pData[i] < m_alpha.m_pData[i])
                m_alpha.m_pData[i] = blurred.m_pData[i];
        if (TestAbort())
            return E_FAIL;
    }
    if (!Compose(!m_params.bFeather))  // the alpha levels included
        return E_FAIL;
    ReportProgress(100);
    return 0;
}

CPixel EstimateBorderColor(const CLPImage* image)
{
    const CPixel black = CPixel::FromBGRA(0, 0, 0, 255);
    if (!image || !image->m_pData || image->m_nWidth == 0 || image->m_nHeight == 0)
        return black;
    const int w = (int)image->m_nWidth, h = (int)image->m_nHeight;

    // Visits each pixel of the band once: `top` rows at the top and left, `bottom` at the
    // bottom and right.
    auto band = [&](int top, int bottom, auto&& visit) {
        for (int y = 0; y < h; ++y) {
            const CPixel* row = image->GetBuffer(0, y);
            if (y < top || y >= h - bottom) {
                for (int x = 0; x < w; ++x)
                    visit(row[x]);
                continue;
            }
            const int left = top < w ? top : w;
            for (int x = 0; x < left; ++x)
                visit(row[x]);
            for (int x = (w - bottom > left ? w - bottom : left); x < w; ++x)
                visit(row[x]);
        }
    };

    uint64_t sr = 0, sg = 0, sb = 0, n = 0;
    band(16, 15, [&](const CPixel& p) {
        sr += p.red;
        sg += p.green;
        sb += p.blue;
        ++n;
    });
    if (!n)
        n = 1;
    const int mr = (int)(sr / n), mg = (int)(sg / n), mb = (int)(sb / n);

    // Mean of the wider band, leaving out what is far from the first mean (the subject).
    sr = sg = sb = n = 0;
    band(128, 127, [&](const CPixel& p) {
        const int dr = p.red - mr, dg = p.green - mg, db = p.blue - mb;
        if (dr * dr + dg * dg + db * db < 32 * 32) {
            sr += p.red;
            sg += p.green;
            sb += p.blue;
            ++n;
        }
    });
    if (!n)
        return black;
    return CPixel::FromBGRA((BYTE)(sb / n), (BYTE)(sg / n), (BYTE)(sr / n), 255);
}
