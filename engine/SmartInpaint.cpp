/*
 * Fills a hole in a picture with pieces copied from its surroundings. Process measures the hole
 * and either works on the picture itself or, when the hole lies near the border, on a padded copy
 * through a second object. The direct run derives a map of known pixels and a band around the
 * hole, lays a grid of square cells over the hole, and fills the cells one by one, the one with
 * the most band pixels around it first. Each fill updates the destination, the known map and the
 * band, so later cells build on earlier ones.
 */
#include "SmartInpaint.h"

#include "BandPool.h"
#include "GaussBlur.h"
#include "imaging/Resize.h"
#include "imaging/WorkBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Answer for input this method will not work on, and for a cell that could not be filled. E_FAIL
// stands for missing input, failed preparation or a cancelled run.
const HRESULT kRefused = 13;

// Blurs a channel into a new one; false when the blur fails.
bool BlurChannel(const CLPChannel& src, CLPChannel* dst, double sigma)
{
    CGaussBlur blur;
    blur.SetChannels(const_cast<CLPChannel*>(&src), dst);
    return blur.ProcessChannel(&sigma) == 0;
}

BYTE MaxOf(const CLPChannel& ch)
{
    BYTE m = 0;
    const size_t n = (size_t)ch.m_nWidth * ch.m_nHeight;
    for (size_t i = 0; i < n; ++i)
        if (ch.m_pData[i] > m)
            m = ch.m_pData[i];
    return m;
}

// A copy of a picture or channel made in bands of rows on the pool's threads; false when
// there is no memory for it.
template <class Raster>
bool CopyInBands(const Raster* from, Raster* to)
{
    // A picture that is its own destination needs no copy, and creating it anew would come before
    // its pixels were read.
    if (from == to)
        return true;
    if (to->Create(from->m_nWidth, from->m_nHeight) != 0)
        return false;
    const size_t rowBytes = (size_t)from->m_nWidth * (sizeof(*from->m_pData));
    // Bands share no rows, so the threads can write into the same buffer without a lock.
    engine::CBandPool::Shared().Run((int)from->m_nHeight, 16, [&](int, int y0, int y1) {
        memcpy((BYTE*)to->m_pData + (size_t)y0 * rowBytes, (const BYTE*)from->m_pData + (size_t)y0 * rowBytes,
               (size_t)(y1 - y0) * rowBytes);
        return true;
    });
    return true;
}

typedef CSmartInpaint::Sample Sample;

// The pixels of a window with alpha 255, with offsets for a picture `stride` pixels wide.
bool CountedSamples(const CLPImage& window, int stride, std::vector<Sample>* out)
{
    out->clear();
    const int d = (int)window.m_nWidth;
    for (int i = 0; i < (int)window.m_nHeight; ++i) {
        const CPixel* row = window.GetBuffer(0, i);
        for (int j = 0; j < d; ++j) {
            if (row[j].alpha != 255)
                continue;
            // The offset is relative to a window's top left pixel in the searched picture: row 2,
            // column 3 with a stride of 100 gives 203. One list thus serves every candidate
            // position.
            Sample s = {(ptrdiff_t)i * stride + j, row[j].blue, row[j].green, row[j].red};
            try {
                out->push_back(s);
            } catch (...) {
                return false;
            }
        }
    }
    return true;
}

// Sum of absolute colour differences at a candidate; stops once it passes `limit`.
int64_t Difference(const CPixel* origin, const std::vector<Sample>& samples, int64_t limit)
{
    int64_t sum = 0;
    for (const Sample& s : samples) {
        const CPixel& p = origin[s.offset];
        const int db = p.blue - s.blue, dg = p.green - s.green, dr = p.red - s.red;
        sum += (db < 0 ? -db : db) + (dg < 0 ? -dg : dg) + (dr < 0 ? -dr : dr);
        // A sum cut short is already above the limit, so the caller's test for a smaller one fails
        // without the exact value. Without samples the sum is 0 and the first candidate wins.
        if (sum > limit)
            return sum;
    }
    return sum;
}

}  // namespace

CSmartInpaint::CSmartInpaint()
    : m_nMinX(0),
      m_nMinY(0),
      m_nMaxX(0),
      m_nMaxY(0),
      m_nHoleCount(0),
      m_nBand(0),
      m_nScale(1),
      m_pOuter(nullptr)
{
    memset(&m_params, 0, sizeof(m_params));
}

CSmartInpaint::~CSmartInpaint() {}

bool CSmartInpaint::Cancelled()
{
    // A padded run asks the object that started it, and so on outward, so a cancel of the
    // outermost run reaches the inner one.
    return m_pOuter ? m_pOuter->Cancelled() : TestAbort() == 1;
}

HRESULT CSmartInpaint::Process(const void* params)
{
    if (!params || !ImageRunReady())
        return E_FAIL;
    m_params = *(const InpaintParams*)params;
    const CLPChannel* hole = m_params.pHole;
    if (!hole || !hole->m_pData)
        return E_FAIL;
    const CLPImage* src = m_pSrcImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const int P = m_params.nPatch;
    // A cell needs at least one pixel: with none the grid divides by zero, and padding by
    // nothing would never bring the hole away from the border. A one-pixel cell cannot be
    // filled either: its window (the cell and a band of at least 2) is 5 x 5, and no window
    // within 4 pixels of it clears the cell itself, so every search would come back empty.
    if (P < 2)
        return kRefused;

    // The box starts inside out, so that the first hole pixel sets all four sides. Both maxima are
    // inclusive. Without a hole the box stays this way and the count is 0.
    m_nMinX = w;
    m_nMinY = h;
    m_nMaxX = -1;
    m_nMaxY = -1;
    m_nHoleCount = 0;
    const bool sameSize = (int)hole->m_nWidth == w && (int)hole->m_nHeight == h;
    // The hole's box and size, and whether any pixel of the picture is transparent, in bands
    // of rows: each thread keeps its own and they are put together after.
    struct Extent {
        int minX, minY, maxX, maxY, count;
        bool transparent;
    };
    engine::CBandPool& pool = engine::CBandPool::Shared();
    std::vector<Extent> extents;
    // One entry for each pool thread; an entry whose thread gets no rows keeps these start values,
    // which change nothing when the entries are merged.
    if (sameSize && !engine::TryAssign(extents, (size_t)pool.Threads(), Extent{w, h, -1, -1, 0, false}))
        return E_FAIL;
    if (sameSize)
        pool.Run(h, 16, [&](int slot, int y0, int y1) {
            Extent& e = extents[(size_t)slot];
            for (int y = y0; y < y1; ++y) {
                const BYTE* m = hole->GetPixelPtr(0, y);
                const CPixel* row = src->GetBuffer(0, y);
                for (int x = 0; x < w; ++x) {
                    e.transparent = e.transparent || row[x].alpha == 0;
                    if (!m[x])
                        continue;
                    ++e.count;
                    e.minX = std::min(e.minX, x);
                    e.maxX = std::max(e.maxX, x);
                    e.minY = std::min(e.minY, y);
                    e.maxY = std::max(e.maxY, y);
                }
            }
            return true;
        });
    bool transparent = false;
    for (const Extent& e : extents) {
        m_nHoleCount += e.count;
        m_nMinX = std::min(m_nMinX, e.minX);
        m_nMaxX = std::max(m_nMaxX, e.maxX);
        m_nMinY = std::min(m_nMinY, e.minY);
        m_nMaxY = std::max(m_nMaxY, e.maxY);
        transparent = transparent || e.transparent;
    }
    m_nBand = P / 4;

    // The hole may cover at most a fifth of the picture: of 10000 pixels 2000 pass, while 2001
    // give 10005 and are refused. Every non-zero mask byte counts here, whereas the filling takes
    // a pixel as hole from 128 up.
    if (!sameSize || (uint64_t)w * h < 5 * (uint64_t)m_nHoleCount || transparent)
        return kRefused;

    // The margin is the band plus half a cell, because the grid can stick out past the hole and
    // each window adds the band around its cell. A patch of 16 gives 4 + 8 = 12 pixels.
    const int a = std::max(2, m_nBand) + P / 2;
    HRESULT hr;
    if (m_nMinX >= a && m_nMinY >= a && m_nMaxX <= w - a && m_nMaxY <= h - a)
        hr = RunDirect();
    else
        hr = RunPadded();
    // the work buffers are as large as the picture: give them back between runs
    m_known.Free();
    m_hole.Free();
    m_band.Free();
    m_mask.Free();
    m_small.Free();
    m_unknownSum.clear();
    m_unknownSum.shrink_to_fit();
    return hr;
}

// The order of the steps matters: the band is built from the final mask and the final band width,
// the grid needs that same width, and the destination must hold the source's pixels before the
// first cell is matched and blended.
HRESULT CSmartInpaint::RunDirect()
{
    const int P = m_params.nPatch;
    ReportProgress(1);
    if (!CopyInBands(m_params.pHole, &m_mask))
        return E_FAIL;
    // Blurring moves the 128 threshold line and also gives the mask soft edges, which later act as
    // blending weights. It works on the copy, so the caller's mask keeps its values.
    if (m_params.bBlurHole) {
        CLPChannel blurred;
        if (!BlurChannel(m_mask, &blurred, P / 6.0))
            return E_FAIL;
        m_mask.SwapWith(blurred);
    }
    // The band width is a quarter of the patch, held within 2 to 8: a patch of 4 gets 2 instead of
    // 1, a patch of 40 gets 8 instead of 10.
    m_nBand = std::min(8, std::max(2, m_nBand));
    if (!BuildBand())
        return E_FAIL;
    ReportProgress(3);
    if (!CopyInBands(m_pSrcImage, m_pDstImage))
        return E_FAIL;
    ReportProgress(4);

    // Larger patches are searched on a shrunk picture first: patches below 12 at full size, 12 to
    // 24 at half, larger ones at a third.
    m_nScale = P < 12 ? 1 : (P <= 24 ? 2 : 3);
    if (m_nScale > 1) {
        const int sw = std::max(1, (int)m_pSrcImage->m_nWidth / m_nScale);
        const int sh = std::max(1, (int)m_pSrcImage->m_nHeight / m_nScale);
        if (m_small.Create((UINT)sw, (UINT)sh) != 0 || !ShrinkImageArea(m_pSrcImage, &m_small, sw, sh))
            return E_FAIL;
    }
    if (!BuildGrid())
        return E_FAIL;
    ReportProgress(5);

    // No cell to fill, as with an empty hole, is a success: the destination is then a plain copy
    // of the source.
    int next = PickCell(true);
    if (next < 0)
        return 0;
    const int64_t cells = (int64_t)m_cells.size();
    int64_t filled = 0;
    for (;;) {
        if (!FillCell(m_cells[next]))
            return kRefused;
        m_cells[next].bFilled = 1;
        ++filled;
        ReportProgress((int)(5 + 95 * filled / cells));
        if (Cancelled())
            return E_FAIL;
        // Scores from the last count are used up before a new count is made. Cells deep in a large
        // hole score 0 until a neighbour is filled, so the filling moves inward in rounds, each
        // round started by a recount.
        next = PickCell(false);
        if (next < 0)
            next = PickCell(true);
        if (next < 0)
            return 0;
    }
}

// Surrounds the picture with P extra pixels on each side, runs a second object on that, and cuts
// the original area out of its result. The sizes are added in 64 bits, since a large patch could
// push them past the range of int.
HRESULT CSmartInpaint::RunPadded()
{
    const CLPImage* src = m_pSrcImage;
    const int w = (int)src->m_nWidth, h = (int)src->m_nHeight;
    const int P = m_params.nPatch;
    const int64_t pw = (int64_t)w + 2 * (int64_t)P, ph = (int64_t)h + 2 * (int64_t)P;
    if (pw > 0x7FFFFFFF || ph > 0x7FFFFFFF)
        return E_FAIL;
    CLPImage padded;
    CLPChannel paddedMask;
    if (padded.Create((UINT)pw, (UINT)ph) != 0 || paddedMask.Create((int)pw, (int)ph) != 0)
        return E_FAIL;
    // The padding is opaque, or the inner run would refuse the picture as transparent, and it lies
    // outside the hole, so it counts as known pixels.
    const CPixel black = CPixel::FromBGRA(0, 0, 0, 255);
    std::fill(padded.m_pData, padded.m_pData + (size_t)pw * ph, black);
    memset(paddedMask.m_pData, 0, (size_t)pw * ph);
    for (int y = 0; y < h; ++y) {
        memcpy(padded.GetBuffer(P, y + P), src->GetBuffer(0, y), (size_t)w * sizeof(CPixel));
        memcpy(paddedMask.GetPixelPtr(P, y + P), m_params.pHole->GetPixelPtr(0, y), (size_t)w);
    }
    ReportProgress(10);

    // The inner run sees the hole P pixels further from each border, which as a rule brings it to
    // the direct path. With a patch of 2 the margin is 3, so a hole at the left or top edge is
    // padded a second time.
    CSmartInpaint inner;
    inner.m_pOuter = this;
    inner.SetCallback(GetCallback());
    inner.SetProgressRange(10, 100);
    CLPImage result;
    inner.SetImages(&padded, &result);
    InpaintParams p = m_params;
    p.pHole = &paddedMask;
    // Any inner failure, a refusal included, comes out as E_FAIL here.
    if (inner.Process(&p) != 0)
        return E_FAIL;
    padded.Free();
    if (!CopySourceToDest())
        return E_FAIL;
    for (int y = 0; y < h; ++y)
        memcpy(m_pDstImage->GetBuffer(0, y), result.GetBuffer(P, y + P), (size_t)w * sizeof(CPixel));
    return 0;
}

// Splits the mask at 128 into two opposite maps, known and hole, then blurs the hole map to find
// the pixels near it. Known pixels that the blur reaches at all become band (255), and the hole's
// own pixels are cleared from it.
bool CSmartInpaint::BuildBand()
{
    const int w = (int)m_mask.m_nWidth, h = (int)m_mask.m_nHeight;
    if (m_known.Create(w, h) != 0 || m_hole.Create(w, h) != 0)
        return false;
    engine::CBandPool& pool = engine::CBandPool::Shared();
    // Turns a range of rows into a range of indices: rows 16 to 32 of a picture 100 wide are the
    // pixels 1600 to 3200, the end excluded.
    auto pixels = [w](int y0, int y1) { return std::make_pair((size_t)y0 * w, (size_t)y1 * w); };
    pool.Run(h, 16, [&](int, int y0, int y1) {
        for (size_t i = pixels(y0, y1).first, end = pixels(y0, y1).second; i < end; ++i) {
            const bool inHole = m_mask.m_pData[i] >= 128;
            m_known.m_pData[i] = inHole ? 0 : 255;
            m_hole.m_pData[i] = inHole ? 255 : 0;
        }
        return true;
    });
    if (!BlurChannel(m_hole, &m_band, m_nBand * 0.7692307692307692))
        return false;
    pool.Run(h, 16, [&](int, int y0, int y1) {
        for (size_t i = pixels(y0, y1).first, end = pixels(y0, y1).second; i < end; ++i) {
            if (m_hole.m_pData[i])
                m_band.m_pData[i] = 0;
            else if (m_band.m_pData[i])
                m_band.m_pData[i] = 255;
        }
        return true;
    });
    return true;
}

bool CSmartInpaint::BuildGrid()
{
    const int P = m_params.nPatch, b = m_nBand;
    m_cells.clear();
    // Rounds up to whole cells, and the surplus is split between both sides. With P = 16 and a box
    // from 10 to 40 this gives 45 / 16 = 2 columns and a surplus of 32 - 30 = 2, so the cells
    // start at 9 and end before 41.
    int columns = (P + m_nMaxX - m_nMinX - 1) / P;
    int rows = (P + m_nMaxY - m_nMinY - 1) / P;
    int spanX = P * columns + m_nMinX - m_nMaxX, spanY = P * rows + m_nMinY - m_nMaxY;
    if (m_nHoleCount > 0) {
        // A hole one pixel wide or high still gets its row or column of cells, centred so
        // that the windows stay as far inside the picture as for any other hole.
        columns = std::max(columns, 1);
        rows = std::max(rows, 1);
        spanX = std::min(P * columns + m_nMinX - m_nMaxX, P - 1);
        spanY = std::min(P * rows + m_nMinY - m_nMaxY, P - 1);
    } else {
        columns = rows = 0;
    }
    const int left = m_nMinX - spanX / 2, top = m_nMinY - spanY / 2;
    if (columns > 0 && rows > 0) {
        if (!engine::TryResize(m_cells, (size_t)columns * rows))
            return false;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                InpaintCell& cell = m_cells[(size_t)r * columns + c];
                cell.left = left + c * P;
                cell.top = top + r * P;
                cell.right = cell.left + P;
                cell.bottom = cell.top + P;
                cell.bFilled = 0;
                cell.nScore = 0;
            }
    }

    const int D = P + 2 * b;
    if (m_patch.Create((UINT)D, (UINT)D) != 0 || m_ramp.Create(D, D) != 0)
        return false;
    // Weight across a window: rising over the band, full over the cell, falling again after it.
    // With b = 4 and P = 16, positions 0, 2, 4 and 22 give 0, 127, 255 and 127. Multiplying both
    // directions makes corners weaker still: 127 * 127 / 255 = 63.
    auto edge = [&](int i) { return i < b ? 255 * i / b : (i > b + P ? 255 * (D - i) / b : 255); };
    for (int i = 0; i < D; ++i) {
        BYTE* row = m_ramp.GetPixelPtr(0, i);
        for (int j = 0; j < D; ++j)
            row[j] = (BYTE)(edge(i) * edge(j) / 255);
    }
    return true;
}

// Returns the index of the unfilled cell with the highest score, or -1 when none scores above 0.
// The score is the number of band pixels in the cell's window, clipped to the picture. Without a
// recount the stored scores are compared as they stand, and of equal ones the first in grid order
// wins.
int CSmartInpaint::PickCell(bool recount)
{
    const int b = m_nBand;
    const int w = (int)m_known.m_nWidth, h = (int)m_known.m_nHeight;
    int best = -1, bestScore = 0;
    for (size_t k = 0; k < m_cells.size(); ++k) {
        InpaintCell& cell = m_cells[k];
        if (cell.bFilled)
            continue;
        if (recount) {
            const int x0 = std::max(0, cell.left - b), x1 = std::min(w, cell.right + b);
            const int y0 = std::max(0, cell.top - b), y1 = std::min(h, cell.bottom + b);
            int score = 0;
            bool allKnown = true;
            for (int y = y0; y < y1; ++y) {
                const BYTE* band = m_band.GetPixelPtr(0, y);
                const BYTE* known = m_known.GetPixelPtr(0, y);
                for (int x = x0; x < x1; ++x) {
                    score += band[x] != 0;
                    allKnown = allKnown && known[x] != 0;
                }
            }
            // Fills of neighbouring cells, or a hole that does not reach this far, can leave a
            // window without unknown pixels; such a cell is closed without a search.
            if (allKnown) {
                cell.bFilled = 1;
                cell.nScore = 0;
                continue;
            }
            cell.nScore = score;
        }
        if (cell.nScore > bestScore) {
            bestScore = cell.nScore;
            best = (int)k;
        }
    }
    return best;
}

// Copies the window of the cell with its band, finds the fully known window nearby whose colours
// differ least from the known part, and blends it in. False when the window leaves the picture,
// memory runs out or no candidate is found.
bool CSmartInpaint::FillCell(InpaintCell& cell)
{
    const int P = m_params.nPatch, b = m_nBand, D = P + 2 * b, s = m_nScale;
    CLPImage* dst = m_pDstImage;
    const int w = (int)dst->m_nWidth, h = (int)dst->m_nHeight;
    const int wx = cell.left - b, wy = cell.top - b;
    if (wx < 0 || wy < 0 || wx + D > w || wy + D > h)
        return false;

    for (int i = 0; i < D; ++i) {
        const CPixel* t = dst->GetBuffer(wx, wy + i);
        const BYTE* band = m_band.GetPixelPtr(wx, wy + i);
        const BYTE* known = m_known.GetPixelPtr(wx, wy + i);
        CPixel* p = m_patch.GetBuffer(0, i);
        for (int j = 0; j < D; ++j) {
            p[j] = t[j];
            // Alpha serves as a marker in this copy, since only 255 makes a sample. Band pixels
            // count whatever their own alpha, unknown ones never do, and other known pixels count
            // only when they are opaque.
            p[j].alpha = band[j] ? 255 : (known[j] == 0 ? 128 : t[j].alpha);
        }
    }
    std::vector<Sample>& full = m_samples;
    std::vector<Sample>& small = m_samplesSmall;
    if (!CountedSamples(m_patch, w, &full))
        return false;
    const int ds = std::max(1, D / s);
    if (s > 1) {
        // These offsets use the width of the shrunk picture, because that is where they are
        // applied.
        if (m_patchSmall.Create((UINT)ds, (UINT)ds) != 0 || !ShrinkImageArea(&m_patch, &m_patchSmall, ds, ds) ||
            !CountedSamples(m_patchSmall, (int)m_small.m_nWidth, &small))
            return false;
    }

    // Candidate corners reach four patches beyond the cell, and the upper bounds are exclusive. A
    // cell at 100 with P = 16 and D = 24, far from the borders, gives x0 = 36 and x1 = 116 + 64 -
    // 24 = 156.
    const int64_t x0 = std::max<int64_t>(0, (int64_t)cell.left - 4 * (int64_t)P);
    const int64_t x1 = std::min<int64_t>(w, (int64_t)cell.right + 4 * (int64_t)P) - D;
    const int64_t y0 = std::max<int64_t>(0, (int64_t)cell.top - 4 * (int64_t)P);
    const int64_t y1 = std::min<int64_t>(h, (int64_t)cell.bottom + 4 * (int64_t)P) - D;
    if (x1 <= x0 || y1 <= y0)
        return false;

    // Unknown-pixel counts over the area any candidate here can cover, the refinement's
    // reach included, so that rejecting a window costs four lookups.
    const int ax = (int)std::max<int64_t>(0, x0 - s), ay = (int)std::max<int64_t>(0, y0 - s);
    const int bx = (int)std::min<int64_t>(w, x1 - 1 + s + D), by = (int)std::min<int64_t>(h, y1 - 1 + s + D);
    const int aw = bx - ax, ah = by - ay;
    if (!engine::TryResize(m_unknownSum, (size_t)(aw + 1) * (ah + 1)))
        return false;
    int32_t* sum = m_unknownSum.data();
    // The table has an extra row and column of zeros, so that windows at the area's top or left
    // edge need no special case.
    std::fill(sum, sum + aw + 1, 0);
    for (int y = 0; y < ah; ++y) {
        const BYTE* known = m_known.GetPixelPtr(ax, ay + y);
        int32_t* above = sum + (size_t)y * (aw + 1);
        int32_t* row = above + aw + 1;
        row[0] = 0;
        int32_t run = 0;
        for (int x = 0; x < aw; ++x) {
            run += known[x] == 0;
            row[x + 1] = above[x + 1] + run;
        }
    }
    auto rejected = [&](int x, int y) {
        // Unknown pixels in the D x D window come from its four corner entries. One is enough to
        // reject it, so no unfilled pixel is ever copied.
        const int32_t* r0 = sum + (size_t)(y - ay) * (aw + 1) + (x - ax);
        const int32_t* r1 = r0 + (size_t)D * (aw + 1);
        return r1[D] - r1[0] - r0[D] + r0[0] != 0;
    };

    // The best candidate of a grid of positions (steps of `step` from x0, y0 up to x1, y1),
    // scored at full size, or on the shrunk picture when step is the search scale above 1;
    // the first of equal scores wins. False when every position is rejected.
    // The rows of positions go in bands to the pool's threads, each band keeping its own best
    // (exact: a sum is cut short only once it passes the band's best); of the bands' bests the
    // least wins, the earliest band among equals, as in one scan.
    int fx = -1, fy = -1;
    typedef SearchBest Best;
    auto search = [&](int sx0, int sy0, int sx1, int sy1, int step, bool shrunk) {
        fx = fy = -1;
        if (sy1 <= sy0)
            return false;
        const int rows = (sy1 - sy0 + step - 1) / step;
        if (!engine::TryResize(m_bandBests, (size_t)rows))
            return false;
        Best* bests = m_bandBests.data();
        auto band = [&](int, int r0, int r1) {
            Best b = {INT64_MAX, -1, -1};
            for (int y = sy0 + r0 * step; y < sy0 + r1 * step; y += step)
                for (int x = sx0; x < sx1; x += step) {
                    if (rejected(x, y))
                        continue;
                    const int64_t d = shrunk ? Difference(m_small.GetBuffer(x / s, y / s), small, b.d)
                                             : Difference(dst->GetBuffer(x, y), full, b.d);
                    if (d < b.d)
                        b = {d, x, y};
                }
            // Each band stores its result under its first row, so reading the entries in order
            // follows the order of the scan. The entries in between keep x = -1 from the reset
            // before the run and are skipped.
            bests[r0] = b;
            return true;
        };
        for (int r = 0; r < rows; ++r)
            bests[r] = {INT64_MAX, -1, -1};
        engine::CBandPool::Shared().Run(rows, 1, band);
        int64_t best = INT64_MAX;
        for (int r = 0; r < rows; ++r)
            if (bests[r].x >= 0 && bests[r].d < best) {
                best = bests[r].d;
                fx = bests[r].x;
                fy = bests[r].y;
            }
        return fx >= 0;
    };
    if (s == 1) {
        search((int)x0, (int)y0, (int)x1, (int)y1, 1, false);
    } else if (search((int)x0, (int)y0, (int)x1, (int)y1, s, true)) {
        const int cx = fx, cy = fy;
        // Refines at full size within s pixels of the coarse find, at most 5 x 5 positions for s =
        // 2. The coarse position itself is among them and has already passed the rejection test,
        // so this search finds a window too.
        search(std::max(0, cx - s), std::max(0, cy - s), std::min(cx + s + 1, w - D), std::min(cy + s + 1, h - D), 1,
               false);
    }
    if (fx < 0)
        return false;

    // The found window may overlap the one being filled: blend from a copy of it.
    if (!engine::TryResize(m_found, (size_t)D * D))
        return false;
    for (int i = 0; i < D; ++i)
        memcpy(&m_found[(size_t)i * D], dst->GetBuffer(fx, fy + i), (size_t)D * sizeof(CPixel));
    for (int i = 0; i < D; ++i) {
        CPixel* t = dst->GetBuffer(wx, wy + i);
        const BYTE* ramp = m_ramp.GetPixelPtr(0, i);
        const BYTE* mask = m_mask.GetPixelPtr(wx, wy + i);
        BYTE* known = m_known.GetPixelPtr(wx, wy + i);
        BYTE* band = m_band.GetPixelPtr(wx, wy + i);
        const CPixel* S = &m_found[(size_t)i * D];
        for (int j = 0; j < D; ++j) {
            // The ramp fades the window's rim and the mask limits the change to the hole: where
            // the mask is 0 the pixel and its maps stay untouched. With m = 127, a found value of
            // 200 over 100 gives 149.
            const int m = ramp[j] * mask[j] / 255;
            if (!m)
                continue;
            t[j].blue = (BYTE)((m * S[j].blue + (255 - m) * t[j].blue) / 255);
            t[j].green = (BYTE)((m * S[j].green + (255 - m) * t[j].green) / 255);
            t[j].red = (BYTE)((m * S[j].red + (255 - m) * t[j].red) / 255);
            // Any blended pixel becomes known, however small its weight, and joins the band. That
            // lets it serve as a sample for neighbouring cells, raises their scores at the next
            // recount and opens it to later candidate windows.
            known[j] = 255;
            band[j] = 255;
        }
    }
    return true;
}

// Finds a patch size that suits the hole's thickness: the blur width at which the peak of the
// blurred hole drops below 230. Thick holes keep a high peak longer and so get larger patches. The
// result is 8 for a thin hole or a missing one, and at most 63.
int CSmartInpaint::EstimatePatchSize(const CLPChannel* hole)
{
    CLPChannel q, blurred;
    if (!hole || !q.CopyFrom(hole))
        return 8;
    const size_t n = (size_t)q.m_nWidth * q.m_nHeight;
    for (size_t i = 0; i < n; ++i)
        q.m_pData[i] = q.m_pData[i] >= 128 ? 255 : 0;

    int s = 8;
    if (!BlurChannel(q, &blurred, s))
        return s;
    // Doubles the width while the peak stays high, stopping at 64 without trying that blur. A
    // failed blur ends the estimate with the width just tried.
    while (MaxOf(blurred) >= 230) {
        s *= 2;
        if (s >= 64)
            break;
        if (!BlurChannel(q, &blurred, s))
            return s;
    }
    if (s == 8)
        return 8;
    // Halves the interval between the last width that was too small and the one that ended the
    // doubling. From 8 and 16, a hole whose peak drops at 14 tries 12, 14 and 13, and returns 13.
    int lo = s / 2, hi = s;
    int mid = (lo + hi) / 2;
    for (;;) {
        if (!BlurChannel(q, &blurred, mid))
            return mid;
        if (MaxOf(blurred) >= 230)
            lo = mid;
        else
            hi = mid;
        if (hi - lo <= 1)
            return mid;
        mid = (lo + hi) / 2;
    }
}
