#include "CubicResize.h"

#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using engine::TryResize;

namespace {

// Transposes src (w x h) into dst (h x w) in tiles, so that neither side is walked with the
// stride of a whole row for long.
void Transpose(const CLPImage* src, CLPImage* dst)
{
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const int tile = 32;
    for (int by = 0; by < h; by += tile) {
        const int ey = by + tile < h ? by + tile : h;
        for (int bx = 0; bx < w; bx += tile) {
            const int ex = bx + tile < w ? bx + tile : w;
            for (int y = by; y < ey; ++y) {
                const CPixel* s = src->GetBuffer(0, y);
                for (int x = bx; x < ex; ++x)
                    *dst->GetBuffer(y, x) = s[x];
            }
        }
    }
}

// One input line of an output line's filter: its index and the magnitude of its weight.
struct Tap {
    int line;
    float weight;
};

// Scratch of the line merges, allocated once a pass.
struct MergeScratch {
    std::vector<std::vector<BYTE>> lines;  // merged lines, one per merge
    std::vector<const BYTE*> current;
    std::vector<float> weights;
};

// Merges a group of weighted lines into one: pairs in input order, each pair blended with an
// 8-bit share and carrying the sum of the weights, until one line is left. Merged lines are
// written to the scratch lines from `next` on; returns the line and its weight in *total.
//
// Each input line comes with its filter weight as it is; only a merged line's weight is held
// in 1/256 steps (the sum truncated to the step below). The share of a pair is
// trunc(w1 * 256 / (w1 + w2)) of whatever the two weights are, single or merged. Two merged
// lines whose weights both truncated to nothing are blended half and half.
const BYTE* MergeGroup(const CLPImage* src, const std::vector<Tap>& taps, MergeScratch& m, size_t* next, size_t len,
                       float* total)
{
    size_t count = taps.size();
    for (size_t k = 0; k < count; ++k) {
        m.current[k] = (const BYTE*)src->GetBuffer(0, taps[k].line);
        m.weights[k] = taps[k].weight;
    }
    while (count > 1) {
        size_t out = 0;
        for (size_t k = 0; k + 1 < count; k += 2) {
            const float w1 = m.weights[k], w2 = m.weights[k + 1];
            const float sum = w1 + w2;
            int share = sum > 0.0f ? (int)(w1 * 256.0f / sum) : 128;
            if (share > 256)
                share = 256;
            BYTE* d = m.lines[(*next)++].data();
            const BYTE* p = m.current[k];
            const BYTE* q = m.current[k + 1];
            for (size_t i = 0; i < len; ++i)
                d[i] = (BYTE)((share * p[i] + (256 - share) * q[i]) >> 8);
            m.current[out] = d;
            m.weights[out] = (float)(int64_t)(sum * 256.0f) / 256.0f;
            ++out;
        }
        if (count & 1) {
            m.current[out] = m.current[count - 1];
            m.weights[out] = m.weights[count - 1];
            ++out;
        }
        count = out;
    }
    *total = m.weights[0];
    return m.current[0];
}

}  // namespace

CCubicResize::CCubicResize() : m_nWidth(0), m_nHeight(0), m_fB(0.33f), m_fC(0.73f) {}

CCubicResize::~CCubicResize() {}

// Resamples the rows of src (its height in lines) to `lines` rows of dst, which has src's
// width and `lines` rows.
bool CCubicResize::ResampleLines(const CLPImage* src, CLPImage* dst, int lines)
{
    const int c = (int)src->m_nHeight;
    const size_t len = (size_t)src->m_nWidth * 4;
    const float o = (float)c / (float)lines;
    const float s = o > 1.0f ? 1.05f * o : 1.0f;
    const float rad = 2.0f * s;
    const float B = m_fB, C = m_fC;
    // the filter scaled by 6
    const float a3 = 12.0f - 9.0f * B - 6.0f * C, a2 = -18.0f + 12.0f * B + 6.0f * C, a0 = 6.0f - 2.0f * B;
    const float b3 = -B - 6.0f * C, b2 = 6.0f * B + 30.0f * C, b1 = -12.0f * B - 48.0f * C, b0 = 8.0f * B + 24.0f * C;

    // Scratch lines for the merges: at most one per input line of the widest window.
    const int maxTaps = (int)(2.0f * rad) + 3;
    MergeScratch scratch;
    if (!TryResize(scratch.lines, (size_t)maxTaps) || !TryResize(scratch.current, (size_t)maxTaps) ||
        !TryResize(scratch.weights, (size_t)maxTaps))
        return false;
    for (auto& line : scratch.lines)
        if (!TryResize(line, len))
            return false;
    std::vector<Tap> pos, neg;
    if (!TryResize(pos, (size_t)maxTaps) || !TryResize(neg, (size_t)maxTaps))
        return false;

    for (int k = 0; k < lines; ++k) {
        const float centre = (float)k * o;
        const float lo = centre - rad > 0.0f ? centre - rad : 0.0f;
        const float hi = centre + rad < (float)(c - 1) ? centre + rad : (float)(c - 1);
        const int first = (int)lo, last = (int)hi;
        BYTE* out = (BYTE*)dst->GetBuffer(0, k);
        if (first >= last) {
            memcpy(out, src->GetBuffer(0, first), len);
            continue;
        }
        pos.clear();
        neg.clear();
        for (int line = first; line <= last; ++line) {
            float t = std::fabs((float)line - centre) / s;
            float h;
            if (t < 1.0f)
                h = a3 * t * t * t + a2 * t * t + a0;
            else if (t < 2.0f)
                h = b3 * t * t * t + b2 * t * t + b1 * t + b0;
            else
                h = 0.0f;
            // Every line of the window takes part with its own weight, however small; a line
            // whose weight is exactly zero (at the filter's end, t >= 2) is in neither group.
            if (h == 0.0f)
                continue;
            (h > 0.0f ? pos : neg).push_back({line, std::fabs(h)});
        }
        if (pos.empty()) {
            memcpy(out, src->GetBuffer(0, first), len);
            continue;
        }
        float wp = 0.0f, wn = 0.0f;
        size_t next = 0;
        const BYTE* p = MergeGroup(src, pos, scratch, &next, len, &wp);
        if (neg.empty()) {
            memcpy(out, p, len);
            continue;
        }
        const BYTE* q = MergeGroup(src, neg, scratch, &next, len, &wn);
        if (wp <= wn) {
            memcpy(out, p, len);
            continue;
        }
        const float fd = wp - wn;
        for (size_t i = 0; i < len; ++i) {
            float v = ((float)p[i] * wp - (float)q[i] * wn) / fd;
            long r = std::lround(v);
            out[i] = (BYTE)(r < 0 ? 0 : (r > 255 ? 255 : r));
        }
    }
    return true;
}

HRESULT CCubicResize::Process(const void* params)
{
    if (!ImageRunReady() || !params || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    const int* size = (const int*)params;
    m_nWidth = size[0];
    m_nHeight = size[1];
    CLPImage* src = m_pSrcImage;
    CLPImage* dst = m_pDstImage;
    const int sw = (int)src->m_nWidth, sh = (int)src->m_nHeight;
    // an empty picture in or out has nothing to filter
    if (m_nWidth < 1 || m_nHeight < 1 || sw < 1 || sh < 1)
        return E_FAIL;
    if (dst->Create((UINT)sw, (UINT)m_nHeight) != 0)
        return E_FAIL;
    if (m_nWidth == sw && m_nHeight == sh) {
        memcpy(dst->m_pData, src->m_pData, (size_t)sw * sh * 4);
        return 0;
    }
    if (m_nWidth < sw) {
        m_fB = 0.13f;
        m_fC = 1.25f;
    } else {
        m_fB = 0.33f;
        m_fC = 0.73f;
    }

    if (!ResampleLines(src, dst, m_nHeight))
        return E_FAIL;
    ReportProgress(40);
    CLPImage work;
    if (work.Create((UINT)m_nHeight, (UINT)sw) != 0)
        return E_FAIL;
    Transpose(dst, &work);
    ReportProgress(50);
    if (dst->Create((UINT)m_nHeight, (UINT)m_nWidth) != 0 || !ResampleLines(&work, dst, m_nWidth))
        return E_FAIL;
    ReportProgress(90);
    if (work.Create((UINT)m_nWidth, (UINT)m_nHeight) != 0)
        return E_FAIL;
    Transpose(dst, &work);
    if (!dst->DuplicateFrom(&work))
        return E_FAIL;
    ReportProgress(100);
    return 0;
}
