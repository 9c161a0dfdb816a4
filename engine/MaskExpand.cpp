#include "MaskExpand.h"

#include "imaging/WorkBuffer.h"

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

template <class Op>
void PickRow(BYTE* out, const BYTE* a, const BYTE* b, int w)
{
    for (int x = 0; x < w; ++x)
        out[x] = Op::Pick(a[x], b[x]);
}

// The same block scheme down the columns, on whole rows of horizontal extremes so the inner
// loops run on wide registers. In padded row numbers (source row + r) output row y is
// Pick(bwd[y], fwd[y + 2r]); y and y + 2r lie in one block or in two neighbouring ones.
// The blocks are worked one after another: the backward extremes of a block go straight
// into its output rows, the forward extremes overwrite that block's rows of horizontal
// extremes once nothing else reads them, and a block's outputs are finished as soon as the
// forward extremes of the next block exist. rowDone is called after each finished output
// row and ends the pass by answering false.
template <class Op, class RowDone>
bool ColumnPass(BYTE* rows, int w, int h, int r, CLPChannel* dst, BYTE* scratch, RowDone rowDone)
{
    const long long k = 2LL * r + 1, lastReal = (long long)h - 1 + r;
    auto real = [&](long long i) { return rows + (size_t)(i - r) * (size_t)w; };  // r <= i <= lastReal

    // From the block's last real row back to its start; the rows past the channel only
    // pass through scratch, the rows before it (neutral) take the extreme as it stands.
    auto backward = [&](long long s) {
        const BYTE* acc = nullptr;
        for (long long i = std::min(s + k - 1, lastReal); i >= s; --i) {
            BYTE* out = i < h ? dst->GetPixelPtr(0, (int)i) : scratch;
            if (i >= r) {
                if (acc)
                    PickRow<Op>(out, acc, real(i), w);
                else
                    memcpy(out, real(i), (size_t)w);
            } else if (out != acc) {
                memcpy(out, acc, (size_t)w);
            }
            acc = out;
        }
    };
    // Blocks after the first start past the neutral rows at the top.
    auto forward = [&](long long s) {
        for (long long i = s + 1; i <= std::min(s + k - 1, lastReal); ++i)
            PickRow<Op>(real(i), real(i - 1), real(i), w);
    };

    backward(0);
    for (long long b = 0; b < h; b += k) {
        const long long s = b + k;
        if (s < h)
            backward(s);
        forward(s);
        const long long end = std::min(s, (long long)h);
        for (long long y = b; y < end; ++y) {
            // at the block's start the window is the block itself: bwd alone
            const long long j = y + 2 * r;
            BYTE* out = dst->GetPixelPtr(0, (int)y);
            if (y > b) {
                if (j <= lastReal)
                    PickRow<Op>(out, out, real(j), w);
                else if (s <= lastReal)  // the rest of the block lies past the channel
                    PickRow<Op>(out, out, real(lastReal), w);
            }
            if (!rowDone((int)y))
                return false;
        }
    }
    return true;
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
    std::vector<BYTE> rows, fwd, bwd, scratch;
    const int padded = r > 0 ? PaddedLength(w, r) : 0;
    if (r > 0 &&
        (!TryResize(rows, (size_t)w * h) || !TryResize(fwd, (size_t)padded) || !TryResize(bwd, (size_t)padded) ||
         !TryResize(scratch, (size_t)w)))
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
    auto rowDone = [this, h](int y) {
        if (TestAbort() == 1)
            return false;
        if (y % 100 == 0)
            ReportProgress((int)(100LL * y / h));
        return true;
    };
    bool done;
    if (r == 0) {
        done = true;
        for (int y = 0; done && y < h; ++y)
            done = rowDone(y);
    } else if (m_bExpand) {
        done = ColumnPass<MaxOp>(rows.data(), w, h, r, m_pDstChannel, scratch.data(), rowDone);
    } else {
        done = ColumnPass<MinOp>(rows.data(), w, h, r, m_pDstChannel, scratch.data(), rowDone);
    }
    if (!done)
        return E_FAIL;
    ReportProgress(100);
    return 0;
}
