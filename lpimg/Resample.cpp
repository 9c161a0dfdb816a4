// Resampling. Mode 1 is a separable triangle filter whose width follows the scale, so that
// shrinking averages every source pixel (no aliasing) and enlarging interpolates bilinearly.
#include "LPImageCodec.h"

#include "imaging/BandRunner.h"
#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

const int kShift = 14;

struct Taps {
    std::vector<int> first;   // first source index of each output index
    std::vector<int> count;   // taps of each output index
    std::vector<int> offset;  // where its weights start in weights
    std::vector<int> weights; // fixed point, summing to 1 << kShift
};

Taps MakeTaps(int srcLen, int dstLen)
{
    Taps t;
    t.first.resize(dstLen);
    t.count.resize(dstLen);
    t.offset.resize(dstLen);
    const double scale = (double)srcLen / dstLen;
    const double radius = scale > 1.0 ? scale : 1.0;
    std::vector<double> w;
    for (int i = 0; i < dstLen; ++i) {
        double centre = (i + 0.5) * scale - 0.5;
        int lo = (int)std::floor(centre - radius) + 1;
        int hi = (int)std::ceil(centre + radius) - 1;
        if (lo > hi)
            lo = hi = (int)std::lround(centre);
        w.clear();
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            double k = 1.0 - std::fabs(j - centre) / radius;
            if (k < 0)
                k = 0;
            w.push_back(k);
            sum += k;
        }
        if (sum <= 0) {
            w.assign(w.size(), 0.0);
            w[0] = sum = 1.0;
        }
        // taps outside the source repeat the edge pixel
        t.first[i] = lo;
        t.count[i] = (int)w.size();
        t.offset[i] = (int)t.weights.size();
        int acc = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            int q = (int)std::lround(w[k] / sum * (1 << kShift));
            t.weights.push_back(q);
            acc += q;
        }
        t.weights[t.offset[i]] += (1 << kShift) - acc;  // exact unit gain
    }
    return t;
}

inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline BYTE ToByte(int acc)
{
    int v = (acc + (1 << (kShift - 1))) >> kShift;
    return (BYTE)Clamp(v, 0, 255);
}

// One source row filtered across into row y of mid.
void RowAcross(const CLPImage* src, int sw, const Taps& tx, int width, int y, CLPImage* mid)
{
    const BYTE* in = (const BYTE*)src->GetBuffer(0, y);
    BYTE* out = (BYTE*)mid->GetBuffer(0, y);
    for (int x = 0; x < width; ++x) {
        int a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        const int* w = &tx.weights[tx.offset[x]];
        for (int k = 0; k < tx.count[x]; ++k) {
            const BYTE* p = in + 4 * Clamp(tx.first[x] + k, 0, sw - 1);
            a0 += w[k] * p[0];
            a1 += w[k] * p[1];
            a2 += w[k] * p[2];
            a3 += w[k] * p[3];
        }
        out[4 * x] = ToByte(a0);
        out[4 * x + 1] = ToByte(a1);
        out[4 * x + 2] = ToByte(a2);
        out[4 * x + 3] = ToByte(a3);
    }
}

bool Filtered(const CLPImage* src, CLPImage* dst, int width, int height)
{
    const int sw = (int)src->m_nWidth, sh = (int)src->m_nHeight;
    Taps tx = MakeTaps(sw, width), ty = MakeTaps(sh, height);

    CLPImage mid;  // width x source height
    if (mid.Create((UINT)width, (UINT)sh) != 0 || dst->Create((UINT)width, (UINT)height) != 0)
        return false;

    // Both passes go in bands of rows, perhaps on several threads: every row is worked out on
    // its own.
    auto across = [&](size_t y0, size_t y1) {
        for (int y = (int)y0; y < (int)y1; ++y)
            RowAcross(src, sw, tx, width, y, &mid);
        return true;
    };
    if (!imaging::RunBands((size_t)sh, 16, across))
        return false;
    auto down = [&](size_t y0, size_t y1) {
        std::vector<int> acc;
        if (!engine::TryResize(acc, (size_t)width * 4))
            return false;
        for (int y = (int)y0; y < (int)y1; ++y) {
            std::fill(acc.begin(), acc.end(), 0);
            const int* w = &ty.weights[ty.offset[y]];
            for (int k = 0; k < ty.count[y]; ++k) {
                const BYTE* row = (const BYTE*)mid.GetBuffer(0, Clamp(ty.first[y] + k, 0, sh - 1));
                const int wk = w[k];
                for (int i = 0; i < width * 4; ++i)
                    acc[i] += wk * row[i];
            }
            BYTE* out = (BYTE*)dst->GetBuffer(0, y);
            for (int i = 0; i < width * 4; ++i)
                out[i] = ToByte(acc[i]);
        }
        return true;
    };
    return imaging::RunBands((size_t)height, 16, down);
}

bool Nearest(const CLPImage* src, CLPImage* dst, int width, int height)
{
    if (dst->Create((UINT)width, (UINT)height) != 0)
        return false;
    for (int y = 0; y < height; ++y) {
        int sy = (int)((int64_t)y * src->m_nHeight / height);
        const CPixel* in = src->GetBuffer(0, sy);
        CPixel* out = dst->GetBuffer(0, y);
        for (int x = 0; x < width; ++x)
            out[x] = in[(int64_t)x * src->m_nWidth / width];
    }
    return true;
}

}  // namespace

int CLPImageCodec::Resample(const CLPImage* src, CLPImage* dst, int width, int height, int mode)
{
    if (!src || !dst || !src->m_pData || src->m_nWidth == 0 || src->m_nHeight == 0 || width <= 0 || height <= 0 ||
        (mode != 0 && mode != 1) || RasterByteSize((UINT)width, (UINT)height, 4) == 0)
        return 0;
    if (src == dst) {
        CLPImage copy;
        if (!copy.DuplicateFrom(src))
            return 0;
        return Resample(&copy, dst, width, height, mode);
    }
    try {
        if (mode == 0 ? Nearest(src, dst, width, height) : Filtered(src, dst, width, height))
            return 1;
    } catch (const std::bad_alloc&) {
        // the filter tables of a huge target can outgrow a 32-bit address space
    }
    dst->Free();
    return 0;
}
