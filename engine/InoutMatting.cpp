#include "InoutMatting.h"

#include "BandPool.h"
#include "GaussBlur.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int Distance(const CPixel& a, const CPixel& b)
{
    const int db = a.blue - b.blue, dg = a.green - b.green, dr = a.red - b.red;
    return (int)std::sqrt((double)(db * db + dg * dg + dr * dr));
}

}  // namespace

CInoutMatting::CInoutMatting() : m_pInside(nullptr), m_pOutside(nullptr), m_nUndecided(0) {}

CInoutMatting::~CInoutMatting() {}

HRESULT CInoutMatting::Process(const void* params)
{
    if (!params || !ImageRunReady() || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    const InoutParams* p = (const InoutParams*)params;
    m_pInside = p->pInside;
    m_pOutside = p->pOutside;
    const CLPImage* src = m_pSrcImage;
    const UINT w = src->m_nWidth, h = src->m_nHeight;
    for (const CLPChannel* m : {m_pInside, m_pOutside})
        if (!m || !m->m_pData || m->m_nWidth != w || m->m_nHeight != h)
            return E_FAIL;
    // The alpha solve writes every pixel of the destination: it needs no copy of the source.
    if (m_pDstImage->Create(w, h) != 0)
        return E_FAIL;
    ReportProgress(2);

    if (m_background.Create((int)w, (int)h) != 0)
        return E_FAIL;
    // in bands of rows on the pool's threads, the counts kept for each thread and added up
    engine::CBandPool& pool = engine::CBandPool::Shared();
    std::vector<uint64_t> undecided((size_t)pool.Threads(), 0);
    pool.Run((int)h, 16, [&](int slot, int y0, int y1) {
        uint64_t here = 0;
        for (size_t i = (size_t)y0 * w, end = (size_t)y1 * w; i < end; ++i) {
            m_background.m_pData[i] = (BYTE)(255 - m_pOutside->m_pData[i]);
            here += m_pInside->m_pData[i] == 0 && m_background.m_pData[i] == 0;
        }
        undecided[(size_t)slot] += here;
        return true;
    });
    ReportProgress(10);

    m_nUndecided = 0;
    for (uint64_t count : undecided)
        m_nUndecided += (uint32_t)count;
    if (m_nUndecided == 0)
        return E_FAIL;

    if (!Spread(*m_pInside, &m_fore, 15, 35))
        return E_FAIL;
    ReportProgress(50);
    if (!Spread(m_background, &m_back, 50, 30))
        return E_FAIL;
    ReportProgress(80);

    SolveAlpha();
    ReportProgress(100);
    m_fore.Free();
    m_back.Free();
    return 0;
}

bool CInoutMatting::Spread(const CLPChannel& known, CLPImage* out, int lo, int span)
{
    const UINT w = m_pSrcImage->m_nWidth, h = m_pSrcImage->m_nHeight;
    const double size = std::sqrt((double)w * (double)h);
    const double step = size / 140;
    CGaussBlur blur;

    // The first pass reads the source and the known set as they are; later passes read the
    // work picture and its known set of the pass before.
    CLPImage work;
    CLPChannel k;
    if (work.Create(w, h) != 0 || k.Create((int)w, (int)h) != 0)
        return false;
    bool first = true;
    int sum = 0;
    ReportProgress(lo);

    const BYTE* inside = m_pInside->m_pData;
    const BYTE* back = m_background.m_pData;
    // The loops over the pixels go in bands of rows to the pool's threads; the counts are
    // kept for each thread and added up.
    engine::CBandPool& pool = engine::CBandPool::Shared();
    std::vector<uint64_t> counts((size_t)pool.Threads() * 2);
    auto pixels = [w](int y0, int y1) { return std::make_pair((size_t)y0 * w, (size_t)y1 * w); };
    for (;;) {
        CPixel* wp = work.m_pData;
        const CPixel* from = first ? m_pSrcImage->m_pData : wp;
        const BYTE* kp = first ? known.m_pData : k.m_pData;
        first = false;
        pool.Run((int)h, 16, [&](int, int y0, int y1) {
            for (size_t i = pixels(y0, y1).first, end = pixels(y0, y1).second; i < end; ++i) {
                if (kp[i] != 0) {
                    wp[i] = from[i];
                    wp[i].alpha = 255;
                } else {
                    wp[i] = CPixel::FromValue(0);
                }
            }
            return true;
        });
        blur.SetImages(&work, out);
        if (blur.Process(&step) != 0)
            return false;
        CPixel* f = out->m_pData;
        // Pixels the known set did not hold before this blur. Thin marks fade below the
        // cut-off and drop out, so the size of the set may shrink while it still spreads.
        std::fill(counts.begin(), counts.end(), 0);
        pool.Run((int)h, 16, [&](int slot, int y0, int y1) {
            uint64_t unreachedHere = 0, newlyHere = 0;
            for (size_t i = pixels(y0, y1).first, end = pixels(y0, y1).second; i < end; ++i) {
                CPixel& q = f[i];
                if (q.alpha < 40) {
                    q = CPixel::FromValue(0);
                } else if (kp[i] < 254) {
                    const int a = q.alpha;
                    const int b = q.blue * 255 / a, g = q.green * 255 / a, r = q.red * 255 / a;
                    q = CPixel::FromBGRA((BYTE)(b < 255 ? b : 255), (BYTE)(g < 255 ? g : 255), (BYTE)(r < 255 ? r : 255), 255);
                } else {
                    q = wp[i];
                    q.alpha = 255;
                }
                unreachedHere += inside[i] == 0 && back[i] == 0 && q.alpha == 0;
                newlyHere += q.alpha != 0 && kp[i] == 0;
            }
            counts[(size_t)slot * 2] += unreachedHere;
            counts[(size_t)slot * 2 + 1] += newlyHere;
            return true;
        });
        uint32_t unreached = 0;
        size_t newlyReached = 0;
        for (size_t t = 0; t < counts.size(); t += 2) {
            unreached += (uint32_t)counts[t];
            newlyReached += (size_t)counts[t + 1];
        }
        // W = F and K = alpha of F; the old work image becomes the next blur's target.
        work.SwapWith(*out);
        pool.Run((int)h, 16, [&](int, int y0, int y1) {
            for (size_t i = pixels(y0, y1).first, end = pixels(y0, y1).second; i < end; ++i)
                k.m_pData[i] = work.m_pData[i].alpha;
            return true;
        });
        ReportProgress(lo + (int)((uint64_t)span * (m_nUndecided - unreached) / m_nUndecided));
        sum = (int)(sum + step);
        if (!(size / 2 >= sum && unreached > 0 && newlyReached > 0))
            break;
    }
    const double fine = 0.5;
    blur.SetImages(&work, out);
    return blur.Process(&fine) == 0;
}

void CInoutMatting::SolveAlpha()
{
    const CPixel* src = m_pSrcImage->m_pData;
    CPixel* dst = m_pDstImage->m_pData;
    const CPixel* fore = m_fore.m_pData;
    const CPixel* back = m_back.m_pData;
    const BYTE* inside = m_pInside->m_pData;
    const BYTE* bg = m_background.m_pData;
    const size_t width = m_pSrcImage->m_nWidth;
    const int h = (int)m_pSrcImage->m_nHeight;
    const size_t count = width * h;
    auto band = [&](int, int y0, int y1) {
        for (size_t i = (size_t)y0 * width, end = (size_t)y1 * width; i < end; ++i) {
            const CPixel c = src[i];
            if (inside[i] != 0) {
                dst[i] = c;
                dst[i].alpha = 255;
            } else if (bg[i] != 0) {
                dst[i] = CPixel::FromValue(0);
            } else {
                const int w = Distance(c, back[i]), e = Distance(c, fore[i]), o = Distance(fore[i], back[i]);
                int value;
                if (w + e == 0)
                    value = 255;
                else if (o < 8)
                    value = w * 255 / (w + e);
                else
                    value = (w * w - e * e + o * o) * 255 / (2 * o * o);
                if (value < 0)
                    value = -value;
                dst[i] = c;
                dst[i].alpha = (BYTE)(value < 255 ? value : 255);
            }
        }
        return true;
    };
    // progress after pixel 0 and every 10000th, as the rows get done
    size_t reportAt = 0;
    engine::CBandPool::Shared().Run(h, 16, band, [&](int rowsDone) {
        for (; reportAt < (size_t)rowsDone * width; reportAt += 10000)
            ReportProgress(80 + (int)(20 * (uint64_t)reportAt / count));
        return true;
    });
}
