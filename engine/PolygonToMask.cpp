#include "PolygonToMask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Points this far out are beyond any raster; holding coordinates to it keeps every product
// of the exact crossing arithmetic (eighths of a pixel times a coordinate difference)
// inside 64 bits.
const int64_t kCoordLimit = (int64_t)1 << 27;

int64_t Hold(LONG v)
{
    return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v);
}

// One edge with y0 != y1; horizontal edges never cross a sample's row and are left out.
struct Edge {
    int64_t x0, y0, dx, dy;  // start point and direction, dy != 0
    int64_t ymin, ymax;      // rows ymin <= y < ymax
};

int64_t FloorDiv(int64_t a, int64_t b)
{
    // the usual case fits 32 bits, whose division is several times quicker
    if (a >= INT32_MIN && a <= INT32_MAX && b > INT32_MIN && b <= INT32_MAX) {
        const int32_t a32 = (int32_t)a, b32 = (int32_t)b;
        int32_t q = a32 / b32;
        if ((a32 % b32 != 0) && ((a32 < 0) != (b32 < 0)))
            --q;
        return q;
    }
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// An edge counts for a sample on its row when it crosses the row strictly left of the
// sample. With the sample and the edge measured in units of 1/scale pixel, the crossing
// lies at xc = scale x0 + (sy - scale y0) dx / dy, and the sample at sx counts the edge
// when sx > xc, that is sx >= floor(xc) + 1. The crossing is exact: rounding the slope
// would drop edges flatter than the rounding step and misplace long shallow ones.
int64_t FirstCountingX(const Edge& e, int64_t sy, int64_t scale)
{
    return scale * e.x0 + FloorDiv((sy - scale * e.y0) * e.dx, e.dy) + 1;
}

// Thresholds of the edges active on sample row sy (in 1/scale pixels), sorted: a sample at
// sx lies inside when an odd number of them are <= sx.
void RowThresholds(const std::vector<Edge>& edges, const std::vector<int>& active, int64_t sy, int64_t scale,
                   std::vector<int64_t>& out)
{
    out.clear();
    for (int k : active) {
        const Edge& e = edges[k];
        if (scale * e.ymin <= sy && sy < scale * e.ymax)
            out.push_back(FirstCountingX(e, sy, scale));
    }
    std::sort(out.begin(), out.end());
}

// Columns a <= x < b.
struct Span {
    int64_t a, b;
};

// The union of three rows' sorted lists of disjoint, non-touching spans, each span widened
// by one on both sides.
void UnionWidened(const Span* const rows[3], const size_t counts[3], std::vector<Span>& out)
{
    out.clear();
    size_t at[3] = {0, 0, 0};
    for (;;) {
        int pick = -1;
        for (int r = 0; r < 3; ++r)
            if (at[r] < counts[r] && (pick < 0 || rows[r][at[r]].a < rows[pick][at[pick]].a))
                pick = r;
        if (pick < 0)
            return;
        const Span& s = rows[pick][at[pick]++];
        if (!out.empty() && s.a - 1 <= out.back().b)
            out.back().b = std::max(out.back().b, s.b + 1);
        else
            out.push_back(Span{s.a - 1, s.b + 1});
    }
}

// The columns that two sorted lists of disjoint spans both cover.
void Intersect(const Span* a, size_t na, const Span* b, size_t nb, std::vector<Span>& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const int64_t lo = std::max(a[i].a, b[j].a), hi = std::min(a[i].b, b[j].b);
        if (lo < hi)
            out.push_back(Span{lo, hi});
        if (a[i].b < b[j].b)
            ++i;
        else
            ++j;
    }
}

struct OutlineScratch {
    std::vector<Span> reached, both, full;
};

// The outline pixels of a row after the fill, those that differ from one of their 8
// neighbours, in columns lo <= x < hi. Given the filled spans of the row above, the row
// itself and the row below: a pixel's 3 x 3 neighbourhood is all filled when its column
// lies in the intersection of the three rows narrowed by one, all clear when it lies
// outside their union widened by one; everything else is outline.
void OutlineOfRow(const Span* const rows[3], const size_t counts[3], int64_t lo, int64_t hi, OutlineScratch& s,
                  std::vector<Span>& out)
{
    UnionWidened(rows, counts, s.reached);
    Intersect(rows[0], counts[0], rows[1], counts[1], s.both);
    Intersect(s.both.data(), s.both.size(), rows[2], counts[2], s.full);
    out.clear();
    auto emit = [&](int64_t a, int64_t b) {
        a = std::max(a, lo);
        b = std::min(b, hi);
        if (a < b)
            out.push_back(Span{a, b});
    };
    // reached minus full narrowed by one; every span of full lies inside one of reached
    size_t f = 0;
    for (const Span& n : s.reached) {
        int64_t a = n.a;
        for (; f < s.full.size() && s.full[f].a < n.b; ++f) {
            if (s.full[f].b - s.full[f].a <= 2)
                continue;  // narrowed to nothing
            emit(a, s.full[f].a + 1);
            a = s.full[f].b - 1;
        }
        emit(a, n.b);
    }
}

HRESULT Rasterise(const std::vector<POINT>& points, CLPChannel* channel)
{
    const int width = (int)channel->m_nWidth, height = (int)channel->m_nHeight;

    int64_t minX = Hold(points[0].x), maxX = minX, minY = Hold(points[0].y), maxY = minY;
    std::vector<Edge> edges;
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t x = Hold(points[i].x), y = Hold(points[i].y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        if (i == 0)
            continue;
        const int64_t px = Hold(points[i - 1].x), py = Hold(points[i - 1].y);
        if (py == y)
            continue;
        edges.push_back(Edge{px, py, x - px, y - py, std::min(py, y), std::max(py, y)});
    }
    minX = std::max<int64_t>(minX, 0);
    minY = std::max<int64_t>(minY, 0);
    maxX = std::min<int64_t>(maxX, width);
    maxY = std::min<int64_t>(maxY, height);
    if (minX >= maxX || minY >= maxY)
        return 0;

    // Edges by the first box row they reach, so that each row sees only the edges that
    // cross it (and the anti-aliasing rows those that come within 3/8 of a pixel).
    std::vector<std::pair<int64_t, int>> starts;
    for (size_t k = 0; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        if (e.ymax < minY || e.ymin >= maxY)
            continue;
        starts.push_back({std::max(e.ymin, minY), (int)k});
    }
    std::sort(starts.begin(), starts.end());
    // Takes into `active` the edges that start on rows up to y, from `next` on.
    auto take = [&](std::vector<int>& active, size_t& next, int64_t y) {
        for (; next < starts.size() && starts[next].first <= y; ++next)
            active.push_back(starts[next].second);
    };

    // Fill: pixel (x, y) is sampled at its integer position. Each row's filled spans are
    // kept: with the channel clear beforehand they are all its 255s, and the outline is
    // found from them instead of from the pixels.
    std::vector<int> active;
    std::vector<int64_t> th;
    std::vector<Span> spans;
    std::vector<size_t> rowStart((size_t)(maxY - minY) + 1, 0);
    size_t next = 0;
    for (int64_t y = minY; y < maxY; ++y) {
        take(active, next, y);
        active.erase(std::remove_if(active.begin(), active.end(), [&](int k) { return edges[k].ymax < y; }),
                     active.end());
        RowThresholds(edges, active, y, 1, th);
        BYTE* row = channel->GetPixelPtr(0, (int)y);
        // spans between successive thresholds alternate outside, inside, outside ...
        for (size_t i = 0; i < th.size(); i += 2) {
            const int64_t a = std::max(th[i], minX);
            const int64_t b = i + 1 < th.size() ? std::min(th[i + 1], maxX) : maxX;
            if (a < b) {
                memset(row + a, 255, (size_t)(b - a));
                // spans that touch make one run of 255
                if (spans.size() > rowStart[(size_t)(y - minY)] && spans.back().b == a)
                    spans.back().b = b;
                else
                    spans.push_back(Span{a, b});
            }
        }
        rowStart[(size_t)(y - minY) + 1] = spans.size();
    }

    // Anti-aliasing: 16 samples at x - 0.375 + k x 0.25, y - 0.375 + j x 0.25, in eighths of
    // a pixel 8x - 3 + 2k and 8y - 3 + 2j. A pixel row's samples reach the edges with
    // ymin <= y <= ymax.
    active.clear();
    std::vector<int64_t> sub[4];
    std::vector<Span> outline;
    OutlineScratch scratch;
    std::vector<int> inside;
    next = 0;
    for (int64_t y = minY + 1; y <= maxY - 2; ++y) {
        const Span* rows[3];
        size_t counts[3];
        for (int r = 0; r < 3; ++r) {
            const size_t at = (size_t)(y - 1 + r - minY);
            rows[r] = spans.data() + rowStart[at];
            counts[r] = rowStart[at + 1] - rowStart[at];
        }
        OutlineOfRow(rows, counts, minX + 1, maxX - 1, scratch, outline);
        if (outline.empty())
            continue;
        take(active, next, y);
        active.erase(std::remove_if(active.begin(), active.end(), [&](int k) { return edges[k].ymax < y; }),
                     active.end());
        // an edge starting on row y + 1 is never reached: its samples begin at 8y + 8
        for (int j = 0; j < 4; ++j)
            RowThresholds(edges, active, 8 * y - 3 + 2 * j, 8, sub[j]);
        BYTE* row = channel->GetPixelPtr(0, (int)y);
        // A sample is inside when an odd number of its row's thresholds lie at or left of
        // it, that is inside one of the intervals [t0, t1), [t2, t3), ... (the last one
        // open to the right when their number is odd). Each interval adds to the pixels it
        // reaches the number of their four samples on that row that it holds.
        for (const Span& s : outline) {
            inside.assign((size_t)(s.b - s.a), 0);
            for (int j = 0; j < 4; ++j) {
                const std::vector<int64_t>& t = sub[j];
                // the first interval that can end right of the span's first sample
                size_t i = (size_t)(std::upper_bound(t.begin(), t.end(), 8 * s.a - 3) - t.begin()) & ~(size_t)1;
                for (; i < t.size(); i += 2) {
                    const int64_t p = t[i], q = i + 1 < t.size() ? t[i + 1] : INT64_MAX / 2;
                    // pixels with a sample in [p, q): 8x + 3 >= p and 8x - 3 < q
                    // (an arithmetic shift right by 3 is the floor of a division by 8)
                    const int64_t x0 = std::max(s.a, (p + 4) >> 3), x1 = std::min(s.b - 1, (q + 2) >> 3);
                    if (x0 > s.b - 1)
                        break;
                    // pixels with all four samples in it: 8x - 3 >= p and 8x + 3 < q
                    const int64_t f0 = std::max(x0, (p + 10) >> 3), f1 = std::min(x1, (q - 4) >> 3);
                    auto partly = [&](int64_t x) {
                        const int64_t base = 8 * x - 3;  // samples base, base + 2, base + 4, base + 6
                        const int64_t lo = std::max<int64_t>(p - base, 0), hi = std::min<int64_t>(q - base, 8);
                        const int n = (int)((hi + 1) / 2 - (lo + 1) / 2);
                        inside[(size_t)(x - s.a)] += n > 0 ? n : 0;
                    };
                    if (f0 > f1) {
                        for (int64_t x = x0; x <= x1; ++x)
                            partly(x);
                        continue;
                    }
                    for (int64_t x = x0; x < f0; ++x)
                        partly(x);
                    int* whole = inside.data() + (f0 - s.a);
                    for (int64_t k = 0; k <= f1 - f0; ++k)
                        whole[k] += 4;
                    for (int64_t x = f1 + 1; x <= x1; ++x)
                        partly(x);
                }
            }
            for (int64_t x = s.a; x < s.b; ++x) {
                const int n = inside[(size_t)(x - s.a)];
                row[x] = (BYTE)(n == 16 ? 255 : n * 16);
            }
        }
    }
    return 0;
}

}  // namespace

HRESULT PolygonToMask(const std::vector<POINT>& points, CLPChannel* channel)
{
    if (points.size() < 3 || !channel || !channel->m_pData)
        return E_FAIL;
    // The edge, row and outline lists grow with the polygon and the picture; running out
    // of memory for them is a refusal like any other.
    try {
        return Rasterise(points, channel);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    } catch (const std::length_error&) {
        return E_FAIL;
    }
}
