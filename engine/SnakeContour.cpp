/*
 * Fits a closed polygon to the edges of a picture and turns the result into a mask. A run first
 * builds an edge map in m_edges, then copies the caller's points into m_points and evens out their
 * spacing. Greedy passes over that list follow, each reading the edge map and resampling the list
 * if a point moved, until a pass moves nothing or a limit is reached. Through all of this the last
 * entry of m_points repeats the first, and loops over the distinct points stop one short of the
 * end.
 */
#include "SnakeContour.h"

#include "GaussBlur.h"
#include "PolygonToMask.h"
#include "imaging/WorkBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

double Dist(double ax, double ay, double bx, double by)
{
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// The coordinates become double before they are subtracted, so points far apart cannot overflow an
// integer.
double Dist(const POINT& a, const POINT& b)
{
    return Dist(a.x, a.y, b.x, b.y);
}

// Resampling stops after this many sweeps even when it still changes something: with a
// spacing below about 4 pixels an inserted midpoint can lie closer than 3 pixels to its
// neighbours, be dropped by the next sweep and be inserted again forever.
const int kMaxResampleSweeps = 256;

// The nine values of one energy term scaled to 0..1 over their range; a term that is the
// same at every candidate cannot tell them apart and counts 0.
void Normalise(double v[9])
{
    double lo = v[0], hi = v[0];
    for (int i = 1; i < 9; ++i) {
        lo = v[i] < lo ? v[i] : lo;
        hi = v[i] > hi ? v[i] : hi;
    }
    for (int i = 0; i < 9; ++i)
        v[i] = hi > lo ? (v[i] - lo) / (hi - lo) : 0.0;
}

}  // namespace

CSnakeContour::CSnakeContour() : m_dMeanSpacing(0), m_dCentreX(0), m_dCentreY(0)
{
    memset(&m_params, 0, sizeof(m_params));
}

CSnakeContour::~CSnakeContour() {}

HRESULT CSnakeContour::ProcessChannel(const void* params)
{
    if (!ChannelRunReady() || !params)
        return E_FAIL;
    m_params = *(const SnakeParams*)params;
    const SnakeParams& p = m_params;
    if (!p.pPoints || p.nPoints < 1 || !p.pImage || !p.pImage->m_pData)
        return E_FAIL;
    const POINT& first = p.pPoints[0];
    const POINT& last = p.pPoints[p.nPoints - 1];
    if (first.x != last.x || first.y != last.y)
        return E_FAIL;
    if (!MakeEdges())
        return E_FAIL;
    if (!engine::TryAlloc([&] { m_points.assign(p.pPoints, p.pPoints + p.nPoints); }))
        return E_FAIL;
    ResampleFully();

    // The greedy moves need not settle, so the passes are capped by the caller's point count: 100
    // points allow 1 + 6400 passes.
    if (Pass()) {
        const long long more = 64LL * p.nPoints;
        for (long long i = 0; i < more && Pass(); ++i) {
        }
    }

    // The source channel only supplies the size here; the picture to fit comes from the
    // parameters.
    const int w = (int)m_pSrcChannel->m_nWidth, h = (int)m_pSrcChannel->m_nHeight;
    if (m_pDstChannel->Create(w, h) != 0)
        return E_FAIL;
    memset(m_pDstChannel->m_pData, 0, (size_t)w * h);
    // Four entries are three distinct points plus the closing one. On this failure the destination
    // is already created and zeroed.
    if (m_points.size() < 4)
        return E_FAIL;
    return PolygonToMask(m_points, m_pDstChannel);
}

bool CSnakeContour::MakeEdges()
{
    CGaussBlur blur;
    const double sigma = 0.5;
    blur.SetImages(m_params.pImage, &m_edges);
    if (blur.Process(&sigma) != 0)
        return false;
    const int w = (int)m_edges.m_nWidth, h = (int)m_edges.m_nHeight;
    CPixel* e = m_edges.m_pData;
    // Colour hidden under full transparency would otherwise show up as edges. This has to come
    // before the alpha bytes are overwritten below.
    for (size_t i = 0; i < (size_t)w * h; ++i)
        if (e[i].alpha == 0)
            e[i] = CPixel::FromValue(0);
    // the strengths go into the alpha bytes, which the 3 x 3 sums never read
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            CPixel* q = m_edges.GetBuffer(x, y);
            // Border pixels lack a full 3 x 3 neighbourhood and count as the strongest edge, so an
            // outline can settle on the picture's border.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                q->alpha = 255;
                continue;
            }
            int s = 0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int dx, int dy) { return (int)((const BYTE*)m_edges.GetBuffer(x + dx, y + dy))[c]; };
                const int gx = (at(-1, -1) + at(-1, 0) + at(-1, 1)) - (at(1, -1) + at(1, 0) + at(1, 1));
                const int gy = (at(-1, -1) + at(0, -1) + at(1, -1)) - (at(-1, 1) + at(0, 1) + at(1, 1));
                s += std::abs(gx) > std::abs(gy) ? std::abs(gx) : std::abs(gy);
            }
            // Squaring suppresses faint edges: across a straight vertical edge, a step of 5 levels
            // in each colour gives 15 * 15 / 256 = 0, a step of 40 gives 120 * 120 / 256 = 56, and
            // 86 or more reaches the cap.
            const int v = (s / 3) * (s / 3) / 256;
            q->alpha = (BYTE)(v < 255 ? v : 255);
        }
    return true;
}

bool CSnakeContour::Resample()
{
    const size_t n = m_points.size();
    if (n < 2)
        return false;
    const double longest = 2.0 * m_params.nSpacing;
    std::vector<POINT> out;
    // Each distinct point adds at most itself and one midpoint, so 2n entries suffice and no later
    // push_back reallocates. On failure the old polygon stays as it was.
    if (!engine::TryAlloc([&] { out.reserve(2 * n); }))
        return false;
    bool changed = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        const POINT& pt = m_points[i];
        // A point close to the last point kept is dropped. Measuring from the previous
        // point of the old list instead would drop every point of a densely drawn outline
        // and leave nothing to fit.
        if (i > 0 && Dist(pt, out.back()) < 3.0) {
            changed = true;
            continue;
        }
        out.push_back(pt);
        const POINT& next = m_points[i + 1];
        // One sweep halves a gap once; longer gaps need more sweeps. With a spacing of 8, a gap of
        // 40 becomes 20 + 20, then four of 10, which are within the limit of 16.
        if (Dist(pt, next) > longest) {
            out.push_back(POINT{(pt.x + next.x) / 2, (pt.y + next.y) / 2});
            changed = true;
        }
    }
    out.push_back(out.front());
    m_points.swap(out);
    return changed;
}

void CSnakeContour::ResampleFully()
{
    for (int i = 0; i < kMaxResampleSweeps && Resample(); ++i) {
    }
}

bool CSnakeContour::Pass()
{
    const size_t n = m_points.size();
    if (n < 2)
        return false;
    double total = 0, cx = 0, cy = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        total += Dist(m_points[i], m_points[i + 1]);
        cx += m_points[i].x;
        cy += m_points[i].y;
    }
    m_dMeanSpacing = total / (double)(n - 1);
    // The centre is taken before any point moves and stays fixed for the whole pass.
    m_dCentreX = cx / (double)(n - 1);
    m_dCentreY = cy / (double)(n - 1);

    const int w = (int)m_edges.m_nWidth, h = (int)m_edges.m_nHeight;
    const double pull = m_params.bInward ? 4.8 : 2.0;
    bool moved = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        // Points are moved in place, so prev normally has its new position already while next
        // still has its old one. Neighbours wrap past the closing duplicate.
        const POINT prev = i == 0 ? m_points[n - 2] : m_points[i - 1];
        const POINT next = i == n - 2 ? m_points[0] : m_points[i + 1];
        const POINT cur = m_points[i];
        double e1[9], e2[9], e3[9], e4[9];
        for (int k = 0; k < 9; ++k) {
            // Candidates run row by row from the top left; k = 4 is the current position and k = 5
            // the pixel to its right.
            const double x = cur.x + k % 3 - 1, y = cur.y + k / 3 - 1;
            e1[k] = Dist(x, y, prev.x, prev.y);
            const double ax = x - prev.x, ay = y - prev.y, bx = next.x - x, by = next.y - y;
            const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
            // One minus the cosine of the turn: 0 for straight on, 1 for a right angle, 2 for
            // doubling back. A candidate on top of a neighbour has no direction and gets 1.
            e2[k] = la == 0 || lb == 0 ? 1.0 : 1.0 - (ax * bx + ay * by) / (la * lb);
            const int qx = (int)x < 0 ? 0 : ((int)x >= w ? w - 1 : (int)x);
            const int qy = (int)y < 0 ? 0 : ((int)y >= h ? h - 1 : (int)y);
            e3[k] = m_edges.GetBuffer(qx, qy)->alpha;
            // Cut to whole pixels, so distances of 10.2 and 10.9 to the centre count as equal.
            e4[k] = (double)(long long)Dist(x, y, m_dCentreX, m_dCentreY);
        }
        Normalise(e1);
        Normalise(e2);
        Normalise(e4);
        double lo = e3[0], hi = e3[0];
        for (int k = 1; k < 9; ++k) {
            lo = e3[k] < lo ? e3[k] : lo;
            hi = e3[k] > hi ? e3[k] : hi;
        }
        // The edge range is taken as at least 5, which keeps slight noise from weighing like a
        // real edge and the divisor above zero. Strengths of 10 to 12 give m = 7 and terms of -0.6
        // to -1.
        const double m = lo < hi - 5 ? lo : hi - 5;
        int best = 0;
        double bestEnergy = 0;
        for (int k = 0; k < 9; ++k) {
            const double edge = -(e3[k] - m) / (hi - m);
            const double energy = e2[k] + e4[k] * pull + edge * 4.9 + e1[k] * 1.5;
            // On a tie the earlier candidate wins, even over staying put.
            if (k == 0 || energy < bestEnergy) {
                bestEnergy = energy;
                best = k;
            }
        }
        const int nx = cur.x + best % 3 - 1, ny = cur.y + best / 3 - 1;
        // A best position outside the picture is not replaced by the second best; the point stays
        // for this pass.
        if (best != 4 && nx >= 0 && nx < w && ny >= 0 && ny < h) {
            m_points[i] = POINT{nx, ny};
            moved = true;
        }
        // The closing entry must follow the first point, since Resample measures the last gap up
        // to it.
        m_points[n - 1] = m_points[0];
    }
    // Resampling changes the number of points, so it waits until the loop over them is done.
    if (moved)
        ResampleFully();
    return moved;
}
