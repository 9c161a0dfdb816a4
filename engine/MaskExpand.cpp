#include "MaskExpand.h"

#include "core/WorkBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

using engine::TryResize;

namespace {

struct MaxOp {
    static BYTE Pick(BYTE a, BYTE b) { return a > b ? a : b; }
    static const BYTE kNeutral = 0;
};

struct MinOp {
    static BYTE Pick(BYTE a, BYTE b) { return a < b ? a : b; }
    static const BYTE kNeutral = 255;
};

// A row with r neutral samples on the left and neutral ones on the right up to a whole
// number of blocks of 2r+1.
int PaddedLength(int w, int r)
{
    const int k = 2 * r + 1;
    return ((w + 2 * r + k - 1) / k) * k;
}

// The square window is separable: the extreme over (2R+1) x (2R+1) is the extreme over
// 2R+1 rows of the extremes over 2R+1 columns, and clipping at the edge is the same as
// padding with a value that never wins, since the window always holds the pixel itself.
//
// Rows go through the van Herk / Gil-Werman scheme: with blocks of k = 2R+1 samples, a
// running extreme from each block's start (fwd) and one from its end (bwd) give any window
// as Pick(bwd[start], fwd[end]), three comparisons a sample whatever R is.
template <class Op>
void RowPass(const BYTE* src, BYTE* dst, int w, int r, BYTE* fwd, BYTE* bwd)
{
    const int k = 2 * r + 1;
    const int padded = PaddedLength(w, r);
    auto at = [&](int i) -> BYTE {
        const int x = i - r;
        return x >= 0 && x < w ? src[x] : Op::kNeutral;
    };
    for (int b = 0; b < padded; b += k) {
        BYTE m = Op::kNeutral;
        for (int i = b; i < b + k; ++i)
            fwd[i] = m = Op::Pick(m, at(i));
        m = Op::kNeutral;
        for (int i = b + k - 1; i >= b; --i)
            bwd[i] = m = Op::Pick(m, at(i));
    }
    // output x covers padded samples x .. x + 2r
    for (int x = 0; x < w; ++x)
        dst[x] = Op::Pick(bwd[x], fwd[x + 2 * r]);
}

// One output row from the rows of horizontal extremes that its window reaches. The loop
// over whole rows stays in cache and runs on wide registers.
template <class Op>
void ColumnRow(const BYTE* rows, size_t stride, int lo, int hi, BYTE* out, int w)
{
    memcpy(out, rows + (size_t)lo * stride, (size_t)w);
    for (int y = lo + 1; y <= hi; ++y) {
        const BYTE* s = rows + (size_t)y * stride;
        for (int x = 0; x < w; ++x)
            out[x] = Op::Pick(out[x], s[x]);
    }
}

}  // namespace

CMaskExpand::CMaskExpand() : m_nRadius(0), m_bExpand(FALSE) {}

CMaskExpand::~CMaskExpand() {}

HRESULT CMaskExpand::ProcessChannel(const void* params)
{
    if (!ChannelRunReady() || !params)
        return E_FAIL;
    const int radius = *(const int*)params;
    const int w = (int)m_pSrcChannel->m_nWidth, h = (int)m_pSrcChannel->m_nHeight;
    // Past the channel's longer side a larger window changes nothing; the cap keeps the
    // window arithmetic inside int (the magnitude of INT_MIN included).
    const long long mag = radius < 0 ? -(long long)radius : (long long)radius;
    const int cap = (w > h ? w : h) + 1;
    m_nRadius = mag > cap ? cap : (int)mag;
    m_bExpand = radius > 0;
    const int r = m_nRadius;

    // The rows of horizontal extremes are kept whole, so the destination may even be the
    // source: nothing is read from it once they are made.
    std::vector<BYTE> rows, fwd, bwd;
    const int padded = r > 0 ? PaddedLength(w, r) : 0;
    if (r > 0 && (!TryResize(rows, (size_t)w * h) || !TryResize(fwd, (size_t)padded) || !TryResize(bwd, (size_t)padded)))
        return E_FAIL;
    const CLPChannel* src = m_pSrcChannel;
    for (int y = 0; r > 0 && y < h; ++y) {
        BYTE* out = rows.data() + (size_t)y * w;
        if (m_bExpand)
            RowPass<MaxOp>(src->GetPixelPtr(0, y), out, w, r, fwd.data(), bwd.data());
        else
            RowPass<MinOp>(src->GetPixelPtr(0, y), out, w, r, fwd.data(), bwd.data());
    }
    if (!m_pDstChannel->CopyFrom(src))
        return E_FAIL;
    for (int y = 0; y < h; ++y) {
        if (r > 0) {
            const int lo = y - r > 0 ? y - r : 0;
            const int hi = y + r < h - 1 ? y + r : h - 1;
            BYTE* out = m_pDstChannel->GetPixelPtr(0, y);
            if (m_bExpand)
                ColumnRow<MaxOp>(rows.data(), (size_t)w, lo, hi, out, w);
            else
                ColumnRow<MinOp>(rows.data(), (size_t)w, lo, hi, out, w);
        }
        if (TestAbort() == 1)
            return E_FAIL;
        if (y % 100 == 0)
            ReportProgress((int)(100LL * y / h));
    }
    ReportProgress(100);
    return 0;
}
