#include "QuadWarp.h"

#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstring>
#include <vector>

using engine::TryResize;

namespace {

double Poly(const double* a, double s, double t)
{
    return a[0] * s * s + a[1] * t * t + a[2] * s * t + a[3] * s + a[4] * t + a[5];
}

// Far enough outside every picture that the integer part and the fraction cannot overflow,
// and a value that is not a number lands outside too.
double Bound(double v)
{
    if (!(v > -1e9))
        return -1e9;
    return v < 1e9 ? v : 1e9;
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
        std::vector<double> sCol;
        if (!TryResize(sCol, (size_t)ow))
            return E_FAIL;
        for (int x = 0; x < ow; ++x)
            sCol[x] = (double)x / ow;
        for (int y = 0; y < oh; ++y) {
            const double t = (double)y / oh;
            CPixel* out = m_pDstImage->GetBuffer(0, y);
            for (int x = 0; x < ow; ++x) {
                const double s = sCol[x];
                const double X = Bound(Poly(p.ax, s, t)), Y = Bound(Poly(p.ay, s, t));
                const int ix = (int)X, iy = (int)Y;
                const int fx = (int)((X - ix) * 255), fy = (int)((Y - iy) * 255);
                CPixel q[4];
                // A position left of or above the source is outside even when its integer
                // part truncates to 0: sampling there would extrapolate past 0..255.
                if (X < 0 || Y < 0 || ix >= sw - 1 || iy >= sh - 1) {
                    q[0] = q[1] = q[2] = q[3] = p.crFill;
                } else {
                    q[0] = *src->GetBuffer(ix, iy);
                    q[1] = *src->GetBuffer(ix + 1, iy);
                    q[2] = *src->GetBuffer(ix, iy + 1);
                    q[3] = *src->GetBuffer(ix + 1, iy + 1);
                }
                const BYTE* b00 = (const BYTE*)&q[0];
                const BYTE* b10 = (const BYTE*)&q[1];
                const BYTE* b01 = (const BYTE*)&q[2];
                const BYTE* b11 = (const BYTE*)&q[3];
                BYTE* o = (BYTE*)&out[x];
                for (int c = 0; c < 3; ++c) {
                    const int top = (b00[c] * (255 - fx) + b10[c] * fx) / 256;
                    const int bottom = (b01[c] * (255 - fx) + b11[c] * fx) / 256;
                    o[c] = (BYTE)((top * (255 - fy) + bottom * fy) / 256);
                }
                o[3] = 255;
            }
        }
        return 0;
    }

    if (sw == 0 || sh == 0) {
        // nothing to sample: the whole output is transparent
        memset(m_pDstImage->m_pData, 0, (size_t)ow * oh * 4);
        return 0;
    }
    for (int y = 0; y < oh; ++y) {
        const double t = (double)y + p.nOffsetY;
        CPixel* out = m_pDstImage->GetBuffer(0, y);
        for (int x = 0; x < ow; ++x) {
            const double s = (double)x + p.nOffsetX;
            const double X = Bound(Poly(p.ax, s, t) * sw), Y = Bound(Poly(p.ay, s, t) * sh);
            const int ix = X > 0 ? (int)X : (int)X - 1;
            const int iy = Y > 0 ? (int)Y : (int)Y - 1;
            const int fx = (int)((X - ix) * 255), fy = (int)((Y - iy) * 255);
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
            const BYTE* b00 = (const BYTE*)&q[0];
            const BYTE* b10 = (const BYTE*)&q[1];
            const BYTE* b01 = (const BYTE*)&q[2];
            const BYTE* b11 = (const BYTE*)&q[3];
            BYTE* o = (BYTE*)&out[x];
            for (int c = 0; c < 4; ++c) {
                const int top = (b00[c] * (255 - fx) + b10[c] * fx) / 255;
                const int bottom = (b01[c] * (255 - fx) + b11[c] * fx) / 255;
                o[c] = (BYTE)((top * (255 - fy) + bottom * fy) / 255);
            }
        }
    }
    return 0;
}
