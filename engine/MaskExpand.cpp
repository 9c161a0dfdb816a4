#include "MaskExpand.h"

#include "BandPool.h"
#include "Cpu.h"

#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The product's processor has SSE2, as every 64-bit x86 does; elsewhere the byte loops
// alone do the same comparisons.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define FL_EXPAND_SSE2 1
#endif

#ifdef FL_HAVE_AVX2
#include <immintrin.h>
#endif

using engine::TryResize;

namespace {

struct MaxOp {
    static BYTE Pick(BYTE a, BYTE b) { return a > b ? a : b; }
    static const BYTE kNeutral = 0;
#ifdef FL_EXPAND_SSE2
    static __m128i Pick(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
#endif
#ifdef FL_HAVE_AVX2
    FL_AVX2 static __m256i Pick(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
#endif
};

struct MinOp {
    static BYTE Pick(BYTE a, BYTE b) { return a < b ? a : b; }
    static const BYTE kNeutral = 255;
#ifdef FL_EXPAND_SSE2
    static __m128i Pick(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
#endif
#ifdef FL_HAVE_AVX2
    FL_AVX2 static __m256i Pick(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
#endif
};

#ifdef FL_HAVE_AVX2
// The loops below 32 samples a step, where the processor has AVX2; how many they did. The
// same order of reads and writes as theirs, so out may be a and b may lie ahead of it.
template <class Op>
FL_AVX2 size_t PickRowAvx2(BYTE* out, const BYTE* a, const BYTE* b, size_t n)
{
    size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i va = _mm256_loadu_si256((const __m256i*)(a + x));
        const __m256i vb = _mm256_loadu_si256((const __m256i*)(b + x));
        _mm256_storeu_si256((__m256i*)(out + x), Op::Pick(va, vb));
    }
    return x;
}

template <class Op>
FL_AVX2 size_t PickRow3Avx2(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* c, size_t n)
{
    size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i va = _mm256_loadu_si256((const __m256i*)(a + x));
        const __m256i vb = _mm256_loadu_si256((const __m256i*)(b + x));
        const __m256i vc = _mm256_loadu_si256((const __m256i*)(c + x));
        _mm256_storeu_si256((__m256i*)(out + x), Op::Pick(Op::Pick(va, vb), vc));
    }
    return x;
}
#endif

// out[x] = Pick(a[x], b[x]) for x < n; out may be a, and b may lie ahead of out in the same
// buffer (each step reads before it writes, and never what an earlier step wrote).
template <class Op>
void PickRow(BYTE* out, const BYTE* a, const BYTE* b, size_t n)
{
    size_t x = 0;
#ifdef FL_HAVE_AVX2
    if (engine::UseAvx2())
        x = PickRowAvx2<Op>(out, a, b, n);
#endif
#ifdef FL_EXPAND_SSE2
    for (; x + 16 <= n; x += 16) {
        const __m128i va = _mm_loadu_si128((const __m128i*)(a + x));
        const __m128i vb = _mm_loadu_si128((const __m128i*)(b + x));
        _mm_storeu_si128((__m128i*)(out + x), Op::Pick(va, vb));
    }
#endif
    for (; x < n; ++x)
        out[x] = Op::Pick(a[x], b[x]);
}

// The square window is separable: the extreme over (2R+1) x (2R+1) is the extreme over
// 2R+1 rows of the extremes over 2R+1 columns, and clipping at the edge is the same as
// padding with a value that never wins, since the window always holds the pixel itself.
//
// Along a row the window's extreme comes from doubling spans: with the row padded by r
// neutral samples on each side, after the steps 1, 2, 4, ... up to the largest power of two
// p <= k = 2r+1, sample x holds the extreme of p samples from x on; two overlapping spans of
// p then cover any window of k. Every step is one pass of wide comparisons along the row.
template <class Op>
void RowPass(const BYTE* src, BYTE* dst, int w, int r, BYTE* padded)
{
    const size_t k = 2 * (size_t)r + 1, len = (size_t)w + 2 * (size_t)r, n = (size_t)w;
    // The first step (spans of 2) reads the row itself: neutral on either side, the first
    // and last samples alone where a span reaches into the margin.
    memset(padded, Op::kNeutral, (size_t)r - 1);
    padded[r - 1] = src[0];
    PickRow<Op>(padded + r, src, src + 1, n - 1);
    padded[r + n - 1] = src[n - 1];
    memset(padded + r + n, Op::kNeutral, (size_t)r);
    size_t p = 2;
    for (; 2 * p <= k; p *= 2)
        PickRow<Op>(padded, padded, padded + p, len - p);
    // output x covers padded samples x .. x + k - 1
    PickRow<Op>(dst, padded, padded + (k - p), n);
}

// out[x] = Pick(a[x], b[x], c[x]) for x < n.
template <class Op>
void PickRow3(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* c, size_t n)
{
    size_t x = 0;
#ifdef FL_HAVE_AVX2
    if (engine::UseAvx2())
        x = PickRow3Avx2<Op>(out, a, b, c, n);
#endif
#ifdef FL_EXPAND_SSE2
    for (; x + 16 <= n; x += 16) {
        const __m128i va = _mm_loadu_si128((const __m128i*)(a + x));
        const __m128i vb = _mm_loadu_si128((const __m128i*)(b + x));
        const __m128i vc = _mm_loadu_si128((const __m128i*)(c + x));
        _mm_storeu_si128((__m128i*)(out + x), Op::Pick(Op::Pick(va, vb), vc));
    }
#endif
    for (; x < n; ++x)
        out[x] = Op::Pick(Op::Pick(a[x], b[x]), c[x]);
}

// Radius 1, the panes' and the contour's step, in two passes a row: the three rows' extreme,
// then the extreme of each sample and its two neighbours, the edges clipped.
template <class Op>
void Filter3x3(const CLPChannel* src, CLPChannel* dst, BYTE* column, int y0, int y1)
{
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const size_t n = (size_t)w;
    for (int y = y0; y < y1; ++y) {
        const BYTE* mid = src->GetPixelPtr(0, y);
        const BYTE* up = y > 0 ? src->GetPixelPtr(0, y - 1) : mid;
        const BYTE* down = y + 1 < h ? src->GetPixelPtr(0, y + 1) : mid;
        PickRow3<Op>(column, up, mid, down, n);
        BYTE* out = dst->GetPixelPtr(0, y);
        if (n == 1) {
            out[0] = column[0];
        } else {
            out[0] = Op::Pick(column[0], column[1]);
            PickRow3<Op>(out + 1, column, column + 1, column + 2, n - 2);
            out[n - 1] = Op::Pick(column[n - 2], column[n - 1]);
        }
    }
}

// Work rows of one thread.
struct ExpandWork {
    BYTE* block;                        // backward extremes of one block of rows
    BYTE* row;                          // forward extremes, then the column extremes of one row
    BYTE* column;                       // the column extremes of one output row
    BYTE* padded;                       // one row with its neutral margins
    const BYTE** backward;              // the backward extreme of each row of the block
};

// Down the columns the van Herk / Gil-Werman scheme on whole rows: in padded row numbers
// (source row + r, r neutral rows above and below) output row y is the extreme of padded
// rows y .. y + 2r. With blocks of k = 2r+1 rows, the extreme from y to the end of its block
// (backward, made once per block) and the extreme from the start of the next block down to
// y + 2r (forward, one more row for each output row) give it in two comparisons a sample,
// whatever r is; the rows of a block and the next stay in the cache. Each output row then
// goes through the row filter straight into the destination, which is never read. The
// blocks are independent of each other: this makes those numbered [b0, b1).
template <class Op>
void Filter(const CLPChannel* src, CLPChannel* dst, int r, const ExpandWork& work, int b0, int b1)
{
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const long long k = 2LL * r + 1, lastReal = (long long)h - 1 + r;
    auto real = [&](long long i) { return src->GetPixelPtr(0, (int)(i - r)); };  // r <= i <= lastReal
    const BYTE** backward = work.backward;
    for (long long b = b0 * k; b < h && b < b1 * k; b += k) {
        // Backward extremes of the block's rows b .. b + k - 1; null where only neutral
        // rows lie between the row and the block's end. The last real row is used as it is.
        const long long first = std::max<long long>(b, r), last = std::min(b + k - 1, lastReal);
        for (long long i = b + k - 1; i > last; --i)
            backward[(size_t)(i - b)] = nullptr;
        const BYTE* acc = nullptr;
        for (long long i = last; i >= b; --i) {
            if (i >= first) {
                if (!acc) {
                    acc = real(i);
                } else {
                    BYTE* out = work.block + (size_t)(i - first) * (size_t)w;
                    PickRow<Op>(out, acc, real(i), (size_t)w);
                    acc = out;
                }
            }
            backward[(size_t)(i - b)] = acc;
        }
        // Output rows of the block; at its start the window is the block itself.
        const BYTE* forward = nullptr;
        for (long long y = b; y < std::min(b + k, (long long)h); ++y) {
            const BYTE* v = backward[(size_t)(y - b)];
            if (y > b) {
                const long long j = y + 2LL * r;  // one row further into the next block
                if (j <= lastReal) {
                    if (!forward) {
                        forward = real(j);
                    } else {
                        PickRow<Op>(work.row, forward, real(j), (size_t)w);
                        forward = work.row;
                    }
                }
                if (forward && v) {
                    PickRow<Op>(work.column, v, forward, (size_t)w);
                    v = work.column;
                } else if (forward) {
                    v = forward;
                }
            }
            RowPass<Op>(v, dst->GetPixelPtr(0, (int)y), w, r, work.padded);
        }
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

    // After each row, as the rows get done: Esc looked for, progress every 100 rows.
    int nextRow = 0;
    auto rowsDone = [&](int rows) {
        for (; nextRow < rows && nextRow < h; ++nextRow) {
            if (TestAbort() == 1)
                return false;
            if (nextRow % 100 == 0)
                ReportProgress((int)(100LL * nextRow / h));
        }
        return true;
    };
    bool done = true;
    if (r == 0 || w == 0 || h == 0) {
        if (!m_pDstChannel->CopyFrom(m_pSrcChannel))
            return E_FAIL;
        done = rowsDone(h);
    } else {
        // The work rows stay with the object, so that repeated runs (the panes' previews)
        // neither allocate nor touch fresh memory: a set for each thread, as many threads as
        // keep them within a few megabytes when the blocks are tall. Run in place, the source
        // is read from a copy: the rows written would otherwise feed later ones.
        engine::CBandPool& pool = engine::CBandPool::Shared();
        const size_t k = (size_t)(2LL * r + 1);
        const size_t blockRows = (size_t)std::min<long long>((long long)k, h);
        const size_t perThread = blockRows * (size_t)w + 3 * (size_t)w + 2 * (size_t)r;
        const size_t kWorkBytes = (size_t)32 << 20;
        size_t threads = kWorkBytes / perThread;
        threads = std::max<size_t>(1, std::min<size_t>(threads, (size_t)pool.Threads()));
        if (!TryResize(m_block, threads * blockRows * (size_t)w) || !TryResize(m_row, threads * (size_t)w) ||
            !TryResize(m_column, threads * (size_t)w) || !TryResize(m_padded, threads * ((size_t)w + 2 * (size_t)r)) ||
            !TryResize(m_backward, threads * k))
            return E_FAIL;
        const CLPChannel* src = m_pSrcChannel;
        if (src == m_pDstChannel) {
            if (!m_copy.CopyFrom(src))
                return E_FAIL;
            src = &m_copy;
        } else if (m_pDstChannel->Create(w, h) != 0) {
            return E_FAIL;
        }
        CLPChannel* dst = m_pDstChannel;
        const bool expand = m_bExpand != 0;
        if (r == 1) {
            auto rows = [&](int slot, int y0, int y1) {
                BYTE* column = m_column.data() + (size_t)slot * w;
                if (expand)
                    Filter3x3<MaxOp>(src, dst, column, y0, y1);
                else
                    Filter3x3<MinOp>(src, dst, column, y0, y1);
                return true;
            };
            done = pool.Run(h, 16, rows, rowsDone, (int)threads);
        } else {
            auto blocks = [&](int slot, int b0, int b1) {
                const size_t s = (size_t)slot;
                const ExpandWork work{m_block.data() + s * blockRows * (size_t)w, m_row.data() + s * (size_t)w,
                                      m_column.data() + s * (size_t)w, m_padded.data() + s * ((size_t)w + 2 * (size_t)r),
                                      m_backward.data() + s * k};
                if (expand)
                    Filter<MaxOp>(src, dst, r, work, b0, b1);
                else
                    Filter<MinOp>(src, dst, r, work, b0, b1);
                return true;
            };
            const int count = (int)(((long long)h + (long long)k - 1) / (long long)k);
            auto blocksDone = [&](int n) { return rowsDone((int)std::min<long long>((long long)n * (long long)k, h)); };
            done = pool.Run(count, 1, blocks, blocksDone, (int)threads);
        }
    }
    if (!done)
        return E_FAIL;
    ReportProgress(100);
    return 0;
}
