/*
 * Aligns a subject shot with a reference shot of the same size and writes the warped subject with
 * its difference from the reference in alpha. Run measures the usual difference on thumbnails,
 * BuildEdgeMap marks reference texture where the shots agree, SearchBlocks picks strong spots and
 * has MatchBlock find them in the subject, FitAffine turns three matches into a map, and
 * WarpAndDifference samples through it. The order is fixed: the edge map needs the median and the
 * differences kept in the source thumbnail's alpha, and matching needs both grey channels.
 */
#include "DiffAlign.h"

#include "GaussBlur.h"
#include "imaging/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int kThumbSide = 64;
// MatchBlock reads 32 pixels to each side of a block's centre without a bounds check on the
// reference; this margin, being larger, keeps those reads inside the picture. A grid cell must be
// at least 85 pixels on each side to hold a centre at all.
const int kBlockMargin = 42;

int Abs(int v)
{
    return v < 0 ? -v : v;
}

// Solves m x = r for two right-hand sides by Gaussian elimination in the row order given,
// optionally choosing the largest pivot of each column. False on a zero pivot.
bool Eliminate(double m[3][3], double r[2][3], bool choosePivot)
{
    // Works in place: m ends up upper triangular and r ends up holding the two solutions, so the
    // caller's inputs are lost.
    for (int c = 0; c < 3; ++c) {
        if (choosePivot) {
            int best = c;
            for (int k = c + 1; k < 3; ++k)
                if (std::fabs(m[k][c]) > std::fabs(m[best][c]))
                    best = k;
            if (best != c) {
                for (int j = 0; j < 3; ++j)
                    std::swap(m[c][j], m[best][j]);
                std::swap(r[0][c], r[0][best]);
                std::swap(r[1][c], r[1][best]);
            }
        }
        if (m[c][c] == 0.0)
            return false;
        for (int k = c + 1; k < 3; ++k) {
            const double f = m[k][c] / m[c][c];
            for (int j = c; j < 3; ++j)
                m[k][j] -= f * m[c][j];
            r[0][k] -= f * r[0][c];
            r[1][k] -= f * r[1][c];
        }
    }
    // Back substitution runs from the last unknown up, because each row needs the unknowns to its
    // right already solved in r.
    for (int s = 0; s < 2; ++s)
        for (int c = 2; c >= 0; --c) {
            double v = r[s][c];
            for (int j = c + 1; j < 3; ++j)
                v -= m[c][j] * r[s][j];
            r[s][c] = v / m[c][c];
        }
    return true;
}

}  // namespace

CDiffAlign::CDiffAlign() : m_pReference(nullptr), m_nMedian(0)
{
    memset(&m_blockA, 0, sizeof(m_blockA));
    memset(&m_blockB, 0, sizeof(m_blockB));
    memset(&m_blockC, 0, sizeof(m_blockC));
    for (double& u : m_u)
        u = 0.0;
}

CDiffAlign::~CDiffAlign() {}

HRESULT CDiffAlign::Process(const void* params)
{
    const HRESULT hr = Run(params);
    // the grey and edge channels are as large as the shots: give them back after every run
    m_gray.Free();
    m_refGray.Free();
    m_edge.Free();
    return hr;
}

// Positive results tell which stage gave up: 1 sizes differ, 2 too small, 5 thumbnails, 15 shots
// too different, 20 edge map or blur, 25 blocks, 30 no map, 35 warp. They pass the SUCCEEDED test,
// so a caller has to compare with 0.
HRESULT CDiffAlign::Run(const void* params)
{
    if (!params || !ImageRunReady())
        return E_FAIL;
    m_pReference = ((const DiffAlignParams*)params)->pReference;
    if (!m_pReference || !m_pReference->m_pData)
        return E_FAIL;
    // the warp samples both shots while it writes: re-creating either as the result loses it
    if (m_pDstImage == m_pSrcImage || m_pDstImage == m_pReference)
        return E_FAIL;
    const CLPImage* src = m_pSrcImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    if (m_pReference->m_nWidth != src->m_nWidth || m_pReference->m_nHeight != src->m_nHeight)
        return 1;
    // Only a shot with both sides under 512 is turned away here; a long, narrow one goes on and
    // may fail later for want of blocks.
    if (w < 512 && h < 512)
        return 2;

    const int longer = std::max(w, h), shorter = std::min(w, h);
    // The longer side becomes 64 and the other keeps the proportion, rounded down: 3000 x 2000
    // gives 64 x 42.
    const int across = (int)((int64_t)shorter * kThumbSide / longer);
    const int tw = w >= h ? kThumbSide : across, th = w >= h ? across : kThumbSide;
    if (!ResizeImageRect(src, &m_thumbSrc, tw, th, 0, 0, -1, -1) ||
        !ResizeImageRect(m_pReference, &m_thumbRef, tw, th, 0, 0, -1, -1) ||
        m_thumbSrc.m_nWidth != m_thumbRef.m_nWidth || m_thumbSrc.m_nHeight != m_thumbRef.m_nHeight)
        return 5;
    ReportProgress(5);
    ReportProgress(10);

    int64_t histogram[256] = {};
    const size_t thumbPixels = (size_t)m_thumbSrc.m_nWidth * m_thumbSrc.m_nHeight;
    for (size_t i = 0; i < thumbPixels; ++i) {
        CPixel& s = m_thumbSrc.m_pData[i];
        const CPixel& r = m_thumbRef.m_pData[i];
        const int d = std::min(255, Abs(s.red - r.red) + Abs(s.green - r.green));
        // The thumbnail's own alpha is given up to carry the red and green difference to
        // BuildEdgeMap.
        s.alpha = (BYTE)d;
        ++histogram[d];
    }
    int64_t taken = 0;
    m_nMedian = 0;
    for (int i = 0; i < 256; ++i) {
        taken += histogram[i];
        m_nMedian = i + 1;
        // The division truncates, so the loop stops once at least 51 percent of the pixels are
        // counted. The result is one above the level reached: identical thumbnails give 1, not 0,
        // and the value lies in 1..256.
        if (100 * taken / (int64_t)thumbPixels > 50)
            break;
    }
    if (m_nMedian > 128)
        return 15;
    ReportProgress(15);
    if (Aborted())
        return E_FAIL;

    if (!BuildEdgeMap())
        return 20;
    // The grey of the subject shot goes to a channel of our own: the shot is usually the
    // layer itself, whose alpha is its transparency.
    if (m_gray.Create(w, h) != 0)
        return E_FAIL;
    for (size_t i = 0; i < (size_t)w * h; ++i)
        m_gray.m_pData[i] = src->m_pData[i].GetGray2();
    ReportProgress(20);
    if (Aborted())
        return E_FAIL;

    const int found = SearchBlocks();
    // SearchBlocks returns 25 when it is aborted as well, so the abort is tested before its result
    // is passed on.
    if (Aborted())
        return E_FAIL;
    if (found != 0)
        return found;
    if (!FitAffine(m_blockA, m_blockB, m_blockC, m_u))
        return 30;
    ReportProgress(30);
    if (!WarpAndDifference())
        return Aborted() ? E_FAIL : 35;
    ReportProgress(100);
    return 0;
}

bool CDiffAlign::BuildEdgeMap()
{
    const CLPImage* ref = m_pReference;
    const int w = (int)ref->m_nWidth, h = (int)ref->m_nHeight;
    if (m_refGray.Create(w, h) != 0 || m_edge.Create(w, h) != 0)
        return false;
    for (size_t i = 0; i < (size_t)w * h; ++i)
        m_refGray.m_pData[i] = ref->m_pData[i].GetGray2();
    // The one-pixel frame and the pixels skipped below are never written, so they rely on this
    // zero.
    memset(m_edge.m_pData, 0, (size_t)w * h);

    // Each pixel's thumbnail cell, scaled on its own axis: a landscape thumbnail is shorter
    // than it is wide, and scaling rows by the width would run past its last row.
    const int tw = (int)m_thumbSrc.m_nWidth, th = (int)m_thumbSrc.m_nHeight;
    std::vector<int> column((size_t)w);
    for (int x = 0; x < w; ++x)
        column[x] = (int)((int64_t)x * tw / w);
    for (int y = 1; y < h - 1; ++y) {
        const CPixel* thumbRow = m_thumbSrc.GetBuffer(0, (int)((int64_t)y * th / h));
        const BYTE* up = m_refGray.GetPixelPtr(0, y - 1);
        const BYTE* mid = m_refGray.GetPixelPtr(0, y);
        const BYTE* down = m_refGray.GetPixelPtr(0, y + 1);
        BYTE* out = m_edge.GetPixelPtr(0, y);
        for (int x = 1; x < w - 1; ++x) {
            const int m = thumbRow[column[x]].alpha;
            // Cells that differ more than the median are left without edges, so blocks are not
            // drawn to places where the two shots show different things.
            if (m > m_nMedian)
                continue;
            const int gx = up[x - 1] + mid[x - 1] + down[x - 1] - up[x + 1] - mid[x + 1] - down[x + 1];
            const int gy = up[x - 1] + up[x] + up[x + 1] - down[x - 1] - down[x] - down[x + 1];
            // The larger of the two 3 x 3 gradients, faded as the cell's difference grows: a
            // gradient of 200 in a cell with m = 51 gives 200 * 204 / 255 = 160.
            out[x] = (BYTE)std::min(255, std::max(Abs(gx), Abs(gy)) * (255 - m) / 255);
        }
    }
    return true;
}

// Blurring the edge map makes its peaks stand for richly textured surroundings instead of single
// sharp pixels. The peak of each outer cell of a 3 x 3 grid is matched, poor matches are dropped,
// and three well-spread ones become A, B and C.
int CDiffAlign::SearchBlocks()
{
    const int w = (int)m_pSrcImage->m_nWidth, h = (int)m_pSrcImage->m_nHeight;
    CLPChannel blurred;
    {
        CGaussBlur blur;
        const double sigma = 32.0;
        blur.SetChannels(&m_edge, &blurred);
        if (blur.ProcessChannel(&sigma) != 0)
            return 20;
    }
    m_edge.Free();

    DiffBlock blocks[9];
    memset(blocks, 0, sizeof(blocks));
    const int cw = w / 3, ch = h / 3;
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            // The centre cell keeps its zero strength and is therefore never matched.
            if (gx == 1 && gy == 1)
                continue;
            DiffBlock& b = blocks[gy * 3 + gx];
            for (int y = gy * ch + kBlockMargin; y < gy * ch + ch - kBlockMargin; ++y) {
                const BYTE* row = blurred.GetPixelPtr(0, y);
                for (int x = gx * cw + kBlockMargin; x < gx * cw + cw - kBlockMargin; ++x)
                    if (row[x] > b.strength) {
                        b.strength = row[x];
                        b.x = x;
                        b.y = y;
                    }
            }
        }
    blurred.Free();
    ReportProgress(10);
    ReportProgress(12);  // the subject's grey channel is ready

    bool matched[9] = {};
    for (int gy = 0; gy < 3; ++gy) {
        for (int gx = 0; gx < 3; ++gx) {
            DiffBlock& b = blocks[gy * 3 + gx];
            if (b.strength > 0) {
                MatchBlock(b);
                matched[gy * 3 + gx] = b.error >= 0;
            }
        }
        ReportProgress(17 + 5 * gy);
        if (Aborted())
            return 25;
    }

    int64_t total = 0;
    int count = 0;
    for (int i = 0; i < 9; ++i)
        if (matched[i]) {
            total += blocks[i].error;
            ++count;
        }
    // A flat or blown-out backdrop has no texture to match at all.
    if (count == 0)
        return 25;
    // Blocks with an error above the mean are dropped. Errors 100, 200, 300 and 1000 have the mean
    // 400 and leave three; 100, 200 and 900 also have the mean 400 but leave two, too few for an
    // affine map.
    const int64_t mean = total / count;
    bool left[9];
    int remaining = 0;
    for (int i = 0; i < 9; ++i) {
        left[i] = matched[i] && blocks[i].error <= mean;
        remaining += left[i];
    }
    if (remaining <= 2)
        return 25;

    // A perfect match (error 0) is weighed as an error of 1: as good as any, no better.
    auto weight = [](const DiffBlock& b) {
        const double e = std::max(1, b.error);
        return b.strength / (e * e);
    };
    int a = -1;
    for (int i = 0; i < 9; ++i)
        if (left[i] && (a < 0 || blocks[i].error < blocks[a].error))
            a = i;
    const DiffBlock& A = blocks[a];
    int bi = -1;
    // Starting below zero means that the first candidate is always taken; with at least three
    // blocks left, bi and later ci are valid indices.
    double best = -1.0;
    for (int i = 0; i < 9; ++i) {
        if (!left[i] || i == a)
            continue;
        const double dx = blocks[i].x - A.x, dy = blocks[i].y - A.y;
        const double v = std::sqrt(dx * dx + dy * dy) * weight(blocks[i]);
        if (v > best) {
            best = v;
            bi = i;
        }
    }
    const DiffBlock& B = blocks[bi];
    int ci = -1;
    best = -1.0;
    for (int i = 0; i < 9; ++i) {
        if (!left[i] || i == a || i == bi)
            continue;
        const double sx = Abs(blocks[i].x - A.x) + Abs(blocks[i].x - B.x);
        const double sy = Abs(blocks[i].y - A.y) + Abs(blocks[i].y - B.y);
        const double s = std::sqrt(sx * sx + sy * sy);
        // The cube lets spread outweigh match quality. With A at (100,100) and B at (900,100), a
        // block at (100,700) has s of about 1442 and one at (500,100) has 800, a factor of nearly
        // 6 at equal weight.
        const double v = s * s * s * weight(blocks[i]);
        if (v > best) {
            best = v;
            ci = i;
        }
    }
    m_blockA = A;
    m_blockB = B;
    m_blockC = blocks[ci];
    return 0;
}

// Finds the block's 64 x 64 surroundings in the subject by the least sum of squared grey
// differences: first on every second pixel at every second position, then at full resolution
// within two pixels of that result.
void CDiffAlign::MatchBlock(DiffBlock& block)
{
    const int w = (int)m_gray.m_nWidth, h = (int)m_gray.m_nHeight;
    const int x = block.x, y = block.y;
    // The search reaches a twentieth of the diagonal each way: 250 pixels for a 4000 x 3000 shot.
    const int r = (int)std::trunc(std::sqrt((double)w * w + (double)h * h)) / 20;
    block.error = -1;

    int samples[32][32];
    for (int k = 0; k < 32; ++k)
        for (int l = 0; l < 32; ++l)
            samples[k][l] = *m_refGray.GetPixelPtr(x - 32 + 2 * l, y - 32 + 2 * k);

    int64_t best = INT64_MAX;
    int bx = -1, by = -1;
    const int cy1 = std::min(h - 65, y + r - 32), cx1 = std::min(w - 65, x + r - 32);
    for (int cy = std::max(0, y - r - 32); cy < cy1; cy += 2)
        for (int cx = std::max(0, x - r - 32); cx < cx1; cx += 2) {
            int64_t e = 0;
            // The sum only grows, so a candidate already above the best can be left early without
            // changing the winner.
            for (int k = 0; k < 32 && e <= best; ++k) {
                const BYTE* g = m_gray.GetPixelPtr(cx, cy + 2 * k);
                int32_t rowSum = 0;
                for (int l = 0; l < 32; ++l) {
                    const int d = samples[k][l] - g[2 * l];
                    rowSum += d * d;
                }
                e += rowSum;
            }
            if (e < best) {
                best = e;
                bx = cx;
                by = cy;
            }
        }
    if (bx < 0)
        return;

    // The coarse search works with top left corners; adding 32 gives the centre, so that matchX
    // and matchY name the same point of the block as x and y.
    const int mx = bx + 32, my = by + 32;
    best = INT64_MAX;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int cx = mx + dx, cy = my + dy;
            if (cx - 32 < 0 || cy - 32 < 0 || cx + 32 > w || cy + 32 > h)
                continue;
            int64_t e = 0;
            for (int k = 0; k < 64 && e <= best; ++k) {
                const BYTE* rg = m_refGray.GetPixelPtr(x - 32, y - 32 + k);
                const BYTE* g = m_gray.GetPixelPtr(cx - 32, cy - 32 + k);
                int32_t rowSum = 0;
                for (int l = 0; l < 64; ++l) {
                    const int d = rg[l] - g[l];
                    rowSum += d * d;
                }
                e += rowSum;
            }
            if (e < best) {
                best = e;
                block.matchX = cx;
                block.matchY = cy;
                // The largest possible sum, 64 * 64 * 255 * 255 = 266342400, fits in 32 bits.
                block.error = (int32_t)best;
            }
        }
}

// The map leads from reference to subject coordinates: u[0..2] give x and u[3..5] give y. Matches
// all shifted by (5, -3) give 1, 0, 5 and 0, 1, -3.
bool CDiffAlign::FitAffine(const DiffBlock& a, const DiffBlock& b, const DiffBlock& c, double u[6])
{
    const DiffBlock* p[3] = {&a, &b, &c};
    double m[3][3], r[2][3];
    for (int i = 0; i < 3; ++i) {
        m[i][0] = p[i]->x;
        m[i][1] = p[i]->y;
        m[i][2] = 1.0;
        r[0][i] = p[i]->matchX;
        r[1][i] = p[i]->matchY;
    }
    // Decided exactly on the integer centres: three blocks on one line give no map. Where
    // elimination in the blocks' order meets a zero pivot of a solvable system (A and B on
    // one line through the origin), the rows are taken in pivot order instead.
    const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    const int64_t det = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (det == 0)
        return false;
    // These are the first two pivots of elimination in the given order, up to a factor. A at
    // (100,100) and B at (300,300) give 300 * 100 - 100 * 300 = 0, so rows are then chosen by
    // pivot.
    const bool inOrder = ax != 0 && by * ax - ay * bx != 0;
    if (!Eliminate(m, r, !inOrder))
        return false;
    for (int i = 0; i < 3; ++i) {
        u[i] = r[0][i];
        u[3 + i] = r[1][i];
    }
    return true;
}

bool CDiffAlign::WarpAndDifference()
{
    if (!CopySourceToDest())
        return false;
    ReportProgress(35);
    const CLPImage* src = m_pSrcImage;
    const CLPImage* ref = m_pReference;
    CLPImage* dst = m_pDstImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    ReportProgress(45);
    for (int y = 0; y < h; ++y) {
        CPixel* out = dst->GetBuffer(0, y);
        const CPixel* back = ref->GetBuffer(0, y);
        for (int x = 0; x < w; ++x) {
            const double px = m_u[0] * x + m_u[1] * y + m_u[2];
            const double py = m_u[3] * x + m_u[4] * y + m_u[5];
            int b = 0, g = 0, r = 0;
            // The strict upper limits keep ix + 1 and iy + 1 inside the picture for the four
            // samples. Positions outside stay black, so their alpha is the sum of the reference's
            // channels: 100, 80 and 60 give 240.
            if (px > 0 && px < w - 1 && py > 0 && py < h - 1) {
                const int ix = (int)px, iy = (int)py;
                const double fx = px - ix, fy = py - iy;
                const CPixel* s0 = src->GetBuffer(ix, iy);
                const CPixel* s1 = s0 + w;
                auto lerp = [&](int p00, int p01, int p10, int p11) {
                    // Each step truncates to an integer, so 10 and 11 blended half and half give
                    // 10.
                    const int top = (int)(p00 * (1 - fx) + p01 * fx);
                    const int bottom = (int)(p10 * (1 - fx) + p11 * fx);
                    return (int)(top * (1 - fy) + bottom * fy);
                };
                b = lerp(s0[0].blue, s0[1].blue, s1[0].blue, s1[1].blue);
                g = lerp(s0[0].green, s0[1].green, s1[0].green, s1[1].green);
                r = lerp(s0[0].red, s0[1].red, s1[0].red, s1[1].red);
            }
            const int diff = Abs(r - back[x].red) + Abs(g - back[x].green) + Abs(b - back[x].blue);
            out[x] = CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)std::min(255, diff));
        }
        if (y == h / 2)
            ReportProgress(50);
        // An abort is noticed every 64 rows and leaves the destination partly written; Run then
        // reports E_FAIL instead of 35.
        if (y % 64 == 0 && Aborted())
            return false;
    }
    ReportProgress(80);
    return true;
}
