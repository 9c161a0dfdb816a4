#include "CubicResize.h"

#include "BandPool.h"
#include "Cpu.h"

#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef FL_HAVE_AVX2
#include <immintrin.h>
#endif

using engine::TryResize;

namespace {

// One input line of an output line's filter: its index and the magnitude of its weight.
struct Tap {
    int line;
    float weight;
};

// Two lines blended into a new one: slots a and b, the first weighed share / 256.
struct Merge {
    int a;
    int b;
    int share;
};

// What one output line is made of, worked out once from the filter weights alone (they do
// not depend on the pixels): the input lines of the positive and of the negative group, the
// pairwise merges of each group and the final weights. Slots number the group's lines, the
// positive ones first, then the merged lines in the order they are made.
struct LinePlan {
    enum Kind { kCopyInput, kCopyPositive, kBoth } kind = kCopyInput;
    int input = 0;       // kCopyInput: the input line copied
    int tapBegin = 0;    // into Plans::taps: the positive lines, then the negative ones
    int posCount = 0;
    int negCount = 0;
    int mergeBegin = 0;  // into Plans::merges
    int mergeCount = 0;
    int posResult = 0;   // slot of each group's merged line
    int negResult = 0;
    float wp = 0, wn = 0, fd = 0;  // the groups' weights and their difference
};

struct Plans {
    std::vector<LinePlan> lines;
    std::vector<int> taps;
    std::vector<Merge> merges;
    int maxSlots = 0;
};

// Plans the merges of a group: pairs in input order, each pair blended with an 8-bit share
// and carrying the sum of the weights, until one line is left. Returns the slot of that line
// and its weight in *total.
//
// Each input line comes with its filter weight as it is; only a merged line's weight is held
// in 1/256 steps (the sum truncated to the step below). The share of a pair is
// trunc(w1 * 256 / (w1 + w2)) of whatever the two weights are, single or merged. Two merged
// lines whose weights both truncated to nothing are blended half and half.
bool PlanGroup(const std::vector<Tap>& taps, int firstSlot, int* nextSlot, std::vector<int>& slots,
               std::vector<float>& weights, std::vector<Merge>& merges, int* result, float* total)
{
    size_t count = taps.size();
    if (!TryResize(slots, count) || !TryResize(weights, count))
        return false;
    for (size_t k = 0; k < count; ++k) {
        slots[k] = firstSlot + (int)k;
        weights[k] = taps[k].weight;
    }
    while (count > 1) {
        size_t out = 0;
        for (size_t k = 0; k + 1 < count; k += 2) {
            const float w1 = weights[k], w2 = weights[k + 1];
            const float sum = w1 + w2;
            int share = sum > 0.0f ? (int)(w1 * 256.0f / sum) : 128;
            if (share > 256)
                share = 256;
            if (!engine::TryPush(merges, Merge{slots[k], slots[k + 1], share}))
                return false;
            slots[out] = (*nextSlot)++;
            weights[out] = (float)(int64_t)(sum * 256.0f) / 256.0f;
            ++out;
        }
        if (count & 1) {
            slots[out] = slots[count - 1];
            weights[out] = weights[count - 1];
            ++out;
        }
        count = out;
    }
    *result = slots[0];
    *total = weights[0];
    return true;
}

// The plans of `lines` output lines resampled from `c` input lines with the filter of B and C.
bool BuildPlans(int c, int lines, float B, float C, Plans& plans)
{
    const float o = (float)c / (float)lines;
    const float s = o > 1.0f ? 1.05f * o : 1.0f;
    const float rad = 2.0f * s;
    // the filter scaled by 6
    const float a3 = 12.0f - 9.0f * B - 6.0f * C, a2 = -18.0f + 12.0f * B + 6.0f * C, a0 = 6.0f - 2.0f * B;
    const float b3 = -B - 6.0f * C, b2 = 6.0f * B + 30.0f * C, b1 = -12.0f * B - 48.0f * C, b0 = 8.0f * B + 24.0f * C;

    if (!TryResize(plans.lines, (size_t)lines))
        return false;
    plans.taps.clear();
    plans.merges.clear();
    plans.maxSlots = 0;
    std::vector<Tap> pos, neg;
    std::vector<int> slots;
    std::vector<float> weights;
    for (int k = 0; k < lines; ++k) {
        LinePlan& plan = plans.lines[k];
        const float centre = (float)k * o;
        const float lo = centre - rad > 0.0f ? centre - rad : 0.0f;
        const float hi = centre + rad < (float)(c - 1) ? centre + rad : (float)(c - 1);
        const int first = (int)lo, last = (int)hi;
        plan.kind = LinePlan::kCopyInput;
        plan.input = first;
        if (first >= last)
            continue;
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
            if (!engine::TryPush(h > 0.0f ? pos : neg, Tap{line, std::fabs(h)}))
                return false;
        }
        if (pos.empty())
            continue;
        plan.tapBegin = (int)plans.taps.size();
        plan.posCount = (int)pos.size();
        plan.negCount = (int)neg.size();
        for (const Tap& t : pos)
            if (!engine::TryPush(plans.taps, t.line))
                return false;
        for (const Tap& t : neg)
            if (!engine::TryPush(plans.taps, t.line))
                return false;
        plan.mergeBegin = (int)plans.merges.size();
        int next = plan.posCount + plan.negCount;
        float wp = 0.0f, wn = 0.0f;
        if (!PlanGroup(pos, 0, &next, slots, weights, plans.merges, &plan.posResult, &wp))
            return false;
        plan.kind = LinePlan::kCopyPositive;
        plan.negResult = plan.posResult;
        if (!neg.empty()) {
            if (!PlanGroup(neg, plan.posCount, &next, slots, weights, plans.merges, &plan.negResult, &wn))
                return false;
            if (wp > wn)
                plan.kind = LinePlan::kBoth;
        }
        plan.mergeCount = (int)plans.merges.size() - plan.mergeBegin;
        plan.wp = wp;
        plan.wn = wn;
        plan.fd = wp - wn;
        if (next > plans.maxSlots)
            plans.maxSlots = next;
    }
    return true;
}

#ifdef FL_HAVE_AVX2
// MergeLines and CombineLines below, 32 bytes a step where the processor has AVX2: each
// 128-bit half of a register holds what an SSE2 register holds there, and the unpacking and
// packing stay within the halves, so the bytes are theirs. They return how many they made.
FL_AVX2 size_t MergeLinesAvx2(const BYTE* p, const BYTE* q, int share, BYTE* d, size_t len)
{
    size_t i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = _mm256_set1_epi16((short)share), wb = _mm256_set1_epi16((short)(256 - share));
    for (; i + 32 <= len; i += 32) {
        const __m256i a = _mm256_loadu_si256((const __m256i*)(p + i));
        const __m256i b = _mm256_loadu_si256((const __m256i*)(q + i));
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wa),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wb));
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wa),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wb));
        _mm256_storeu_si256((__m256i*)(d + i), _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    return i;
}

FL_AVX2 inline __m256i CombineQuarter(__m256i ai, __m256i bi, __m256 vp, __m256 vn, __m256 vd)
{
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    __m256 v = _mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(ai), vp), _mm256_mul_ps(_mm256_cvtepi32_ps(bi), vn)), vd);
    v = _mm256_min_ps(_mm256_max_ps(v, lo), hi);
    const __m256i t = _mm256_cvttps_epi32(v);
    const __m256 up = _mm256_cmp_ps(_mm256_sub_ps(v, _mm256_cvtepi32_ps(t)), half, _CMP_GE_OQ);
    return _mm256_sub_epi32(t, _mm256_castps_si256(up));
}

FL_AVX2 size_t CombineLinesAvx2(const BYTE* p, const BYTE* q, float wp, float wn, float fd, BYTE* out, size_t len)
{
    size_t i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256 vp = _mm256_set1_ps(wp), vn = _mm256_set1_ps(wn), vd = _mm256_set1_ps(fd);
    for (; i + 32 <= len; i += 32) {
        const __m256i a = _mm256_loadu_si256((const __m256i*)(p + i));
        const __m256i b = _mm256_loadu_si256((const __m256i*)(q + i));
        const __m256i a0 = _mm256_unpacklo_epi8(a, zero), a1 = _mm256_unpackhi_epi8(a, zero);
        const __m256i b0 = _mm256_unpacklo_epi8(b, zero), b1 = _mm256_unpackhi_epi8(b, zero);
        const __m256i r0 = CombineQuarter(_mm256_unpacklo_epi16(a0, zero), _mm256_unpacklo_epi16(b0, zero), vp, vn, vd);
        const __m256i r1 = CombineQuarter(_mm256_unpackhi_epi16(a0, zero), _mm256_unpackhi_epi16(b0, zero), vp, vn, vd);
        const __m256i r2 = CombineQuarter(_mm256_unpacklo_epi16(a1, zero), _mm256_unpacklo_epi16(b1, zero), vp, vn, vd);
        const __m256i r3 = CombineQuarter(_mm256_unpackhi_epi16(a1, zero), _mm256_unpackhi_epi16(b1, zero), vp, vn, vd);
        _mm256_storeu_si256((__m256i*)(out + i),
                            _mm256_packus_epi16(_mm256_packs_epi32(r0, r1), _mm256_packs_epi32(r2, r3)));
    }
    return i;
}
#endif

// d = (share x p + (256 - share) x q) / 256 for every byte; the sum is at most 256 x 255, so
// 16-bit lanes hold it.
void MergeLines(const BYTE* p, const BYTE* q, int share, BYTE* d, size_t len)
{
    size_t i = 0;
#ifdef FL_HAVE_AVX2
    if (engine::UseAvx2())
        i = MergeLinesAvx2(p, q, share, d, len);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16((short)share), wb = _mm_set1_epi16((short)(256 - share));
    for (; i + 16 <= len; i += 16) {
        const __m128i a = _mm_loadu_si128((const __m128i*)(p + i));
        const __m128i b = _mm_loadu_si128((const __m128i*)(q + i));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
        _mm_storeu_si128((__m128i*)(d + i), _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    for (; i < len; ++i)
        d[i] = (BYTE)((share * p[i] + (256 - share) * q[i]) >> 8);
}

// Each output byte = (P x wp - N x wn) / (wp - wn) in single precision, taken to the nearest
// integer (halves away from zero) and clamped to 0..255. Clamping before the rounding gives
// the same bytes and keeps the conversion in range.
void CombineLines(const BYTE* p, const BYTE* q, float wp, float wn, float fd, BYTE* out, size_t len)
{
    size_t i = 0;
#ifdef FL_HAVE_AVX2
    if (engine::UseAvx2())
        i = CombineLinesAvx2(p, q, wp, wn, fd, out, len);
#endif
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128 vp = _mm_set1_ps(wp), vn = _mm_set1_ps(wn), vd = _mm_set1_ps(fd);
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    for (; i + 16 <= len; i += 16) {
        const __m128i a = _mm_loadu_si128((const __m128i*)(p + i));
        const __m128i b = _mm_loadu_si128((const __m128i*)(q + i));
        const __m128i a16[2] = {_mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero)};
        const __m128i b16[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
        __m128i r32[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i ai = (k & 1) ? _mm_unpackhi_epi16(a16[k >> 1], zero) : _mm_unpacklo_epi16(a16[k >> 1], zero);
            const __m128i bi = (k & 1) ? _mm_unpackhi_epi16(b16[k >> 1], zero) : _mm_unpacklo_epi16(b16[k >> 1], zero);
            __m128 v = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(_mm_cvtepi32_ps(ai), vp), _mm_mul_ps(_mm_cvtepi32_ps(bi), vn)), vd);
            v = _mm_min_ps(_mm_max_ps(v, lo), hi);
            const __m128i t = _mm_cvttps_epi32(v);
            // the fraction is exact; at or above one half rounds up
            const __m128 up = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(t)), half);
            r32[k] = _mm_sub_epi32(t, _mm_castps_si128(up));
        }
        const __m128i r16a = _mm_packs_epi32(r32[0], r32[1]), r16b = _mm_packs_epi32(r32[2], r32[3]);
        _mm_storeu_si128((__m128i*)(out + i), _mm_packus_epi16(r16a, r16b));
    }
#endif
    for (; i < len; ++i) {
        float v = ((float)p[i] * wp - (float)q[i] * wn) / fd;
        long r = std::lround(v);
        out[i] = (BYTE)(r < 0 ? 0 : (r > 255 ? 255 : r));
    }
}

// Scratch lines of one pass's merges.
struct Scratch {
    std::vector<BYTE> bytes;
    std::vector<const BYTE*> slots;
    size_t len = 0;
    bool Prepare(int maxSlots, size_t lineLen)
    {
        len = lineLen;
        return TryResize(bytes, (size_t)maxSlots * lineLen) && TryResize(slots, (size_t)maxSlots);
    }
};

// Makes one output line of `len` bytes by its plan; line(i) gives input line i.
template <class Lines>
void ApplyPlan(const Plans& plans, const LinePlan& plan, Lines line, size_t len, Scratch& scratch, BYTE* out)
{
    if (plan.kind == LinePlan::kCopyInput) {
        memcpy(out, line(plan.input), len);
        return;
    }
    const int taps = plan.posCount + plan.negCount;
    for (int k = 0; k < taps; ++k)
        scratch.slots[k] = line(plans.taps[(size_t)plan.tapBegin + k]);
    int next = taps;
    for (int m = 0; m < plan.mergeCount; ++m) {
        const Merge& mg = plans.merges[(size_t)plan.mergeBegin + m];
        BYTE* d = scratch.bytes.data() + (size_t)next * scratch.len;
        MergeLines(scratch.slots[mg.a], scratch.slots[mg.b], mg.share, d, len);
        scratch.slots[next++] = d;
    }
    if (plan.kind == LinePlan::kCopyPositive)
        memcpy(out, scratch.slots[plan.posResult], len);
    else
        CombineLines(scratch.slots[plan.posResult], scratch.slots[plan.negResult], plan.wp, plan.wn, plan.fd, out,
                     len);
}

}  // namespace

CCubicResize::CCubicResize() : m_nWidth(0), m_nHeight(0), m_fB(0.33f), m_fC(0.73f) {}

CCubicResize::~CCubicResize() {}

// The columns are resampled first, then the rows, each by merging whole lines. The second
// pass works on bands of rows turned on their side in a small buffer, so that its lines are
// short columns that stay in the cache; no whole-picture copy is made.
HRESULT CCubicResize::Process(const void* params)
{
    if (!ImageRunReady() || !params || m_pSrcImage == m_pDstImage)
        return E_FAIL;
    const int* size = (const int*)params;
    m_nWidth = size[0];
    m_nHeight = size[1];
    const CLPImage* src = m_pSrcImage;
    CLPImage* dst = m_pDstImage;
    const int sw = (int)src->m_nWidth, sh = (int)src->m_nHeight;
    // an empty picture in or out has nothing to filter
    if (m_nWidth < 1 || m_nHeight < 1 || sw < 1 || sh < 1)
        return E_FAIL;
    const int W = m_nWidth, H = m_nHeight;
    if (W == sw && H == sh) {
        if (dst->Create((UINT)sw, (UINT)sh) != 0)
            return E_FAIL;
        memcpy(dst->m_pData, src->m_pData, (size_t)sw * sh * 4);
        return 0;
    }
    if (W < sw) {
        m_fB = 0.13f;
        m_fC = 1.25f;
    } else {
        m_fB = 0.33f;
        m_fC = 0.73f;
    }

    const int band = 16;  // rows turned on their side at a time
    Plans columns, rows;
    if (!BuildPlans(sh, H, m_fB, m_fC, columns) || !BuildPlans(sw, W, m_fB, m_fC, rows) ||
        dst->Create((UINT)W, (UINT)H) != 0)
        return E_FAIL;
    // The work lines of each thread: band x sw, sw x band and W x band samples.
    struct Lines {
        Scratch vscratch, hscratch;
        std::vector<uint32_t> across, down, result;
    };
    engine::CBandPool& pool = engine::CBandPool::Shared();
    std::vector<Lines> lines;
    if (!TryResize(lines, (size_t)pool.Threads()))
        return E_FAIL;
    for (Lines& l : lines)
        if (!l.vscratch.Prepare(columns.maxSlots, (size_t)sw * 4) || !l.hscratch.Prepare(rows.maxSlots, (size_t)band * 4) ||
            !TryResize(l.across, (size_t)band * sw) || !TryResize(l.down, (size_t)sw * band) ||
            !TryResize(l.result, (size_t)W * band))
            return E_FAIL;

    const BYTE* srcBytes = (const BYTE*)src->m_pData;
    auto srcRow = [&](int i) { return srcBytes + (size_t)i * sw * 4; };
    // bands of `band` output rows, by their number
    auto work = [&](int slot, int b0, int b1) {
        Lines& l = lines[(size_t)slot];
        const BYTE* downBytes = (const BYTE*)l.down.data();
        auto downColumn = [&](int i) { return downBytes + (size_t)i * band * 4; };
        for (int k0 = b0 * band; k0 < b1 * band && k0 < H; k0 += band) {
            const int n = H - k0 < band ? H - k0 : band;
            for (int r = 0; r < n; ++r)
                ApplyPlan(columns, columns.lines[(size_t)k0 + r], srcRow, (size_t)sw * 4, l.vscratch,
                          (BYTE*)(l.across.data() + (size_t)r * sw));
            for (int x = 0; x < sw; ++x)
                for (int r = 0; r < n; ++r)
                    l.down[(size_t)x * band + r] = l.across[(size_t)r * sw + x];
            for (int x = 0; x < W; ++x)
                ApplyPlan(rows, rows.lines[x], downColumn, (size_t)n * 4, l.hscratch,
                          (BYTE*)(l.result.data() + (size_t)x * band));
            for (int r = 0; r < n; ++r) {
                BYTE* out = (BYTE*)dst->GetBuffer(0, k0 + r);
                for (int x = 0; x < W; ++x)
                    memcpy(out + (size_t)x * 4, &l.result[(size_t)x * band + r], 4);
            }
        }
        return true;
    };
    bool halfway = false;
    auto done = [&](int bandsDone) {
        if (!halfway && (int64_t)bandsDone * band >= (H + 1) / 2) {
            ReportProgress(40);
            ReportProgress(50);
            halfway = true;
        }
        return true;
    };
    if (!pool.Run((H + band - 1) / band, 1, work, done))
        return E_FAIL;
    ReportProgress(90);
    ReportProgress(100);
    return 0;
}
