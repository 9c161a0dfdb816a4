/*
 * Draws the ellipse band during a drag and writes the finished ellipse into the selection mask.
 * Both paths start at GetDragRect, which refreshes the radii and centre that EllipseValue, the
 * outline and the rasterizer share, so it has to run before them. A redraw turns the outline's
 * image points into client lines; applying lets CombineIntoMask supply the channel and settle new,
 * add or subtract.
 */
#include "canvas/RoundSelTool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/IImageView.h"
#include "res/resource.h"

CRoundSelTool::CRoundSelTool() : CRectSelTool("helproundsel", IDI_ROUND_SEL), m_nRx(0), m_nRy(0), m_nCx(0), m_nCy(0)
{
    m_szTipKey = "roundseltip";
}

RECT CRoundSelTool::GetDragRect()
{
    // Only a running drag follows the pointer; otherwise the corner keeps its last value.
    if (m_pView && m_bDragging)
        m_ptCorner = m_pView->ClientToImage(m_ptMouse.x, m_ptMouse.y);
    RECT r = {m_ptAnchor.x, m_ptAnchor.y, m_ptCorner.x, m_ptCorner.y};
    // The radii are signed: a drag to the left or upwards makes them negative. EllipseValue
    // squares them, and in BuildOutline a negative m_nRy only swaps the two halves.
    m_nRx = (r.right - r.left) / 2;
    m_nRy = (r.bottom - r.top) / 2;
    m_nCx = (m_ptAnchor.x + m_ptCorner.x) / 2;
    m_nCy = (m_ptAnchor.y + m_ptCorner.y) / 2;
    return r;
}

double CRoundSelTool::EllipseValue(double x, double y) const
{
    // A radius of 0 puts every point off the centre line infinitely far out.
    const double dx = x - m_nCx, dy = y - m_nCy;
    const double rx2 = (double)m_nRx * m_nRx, ry2 = (double)m_nRy * m_nRy;
    const double inf = std::numeric_limits<double>::infinity();
    const double a = dx == 0 ? 0.0 : (rx2 == 0 ? inf : dx * dx / rx2);
    const double b = dy == 0 ? 0.0 : (ry2 == 0 ? inf : dy * dy / ry2);
    return a + b;
}

void CRoundSelTool::BuildOutline()
{
    m_Outline.clear();
    GetDragRect();
    const int xa = std::min(m_ptAnchor.x, m_ptCorner.x), xb = std::max(m_ptAnchor.x, m_ptCorner.x);
    // How far up and down the edge lies at column x, as a share of the vertical radius.
    auto s = [this](int x) {
        const double rx2 = (double)m_nRx * m_nRx;
        const double q = 1.0 - (double)(x - m_nCx) * (x - m_nCx) / rx2;
        // Halving drops remainders, so an end column can lie beyond the radius: from 10 to 21 the
        // centre is 15 and the radius 5, and x = 21 gives 1 - 36/25, below 0, hence 0. A radius of
        // 0 makes q non-finite, which also gives 0.
        return (q >= 0 && std::isfinite(q)) ? std::sqrt(q) : 0.0;
    };
    for (int x = xa; x < xb; ++x)
        m_Outline.push_back(POINT{x, (LONG)(m_nCy - s(x) * m_nRy)});
    // The way back includes both end columns; at xa both halves meet at m_nCy, which closes the
    // loop.
    for (int x = xb; x >= xa; --x)
        m_Outline.push_back(POINT{x, (LONG)(m_nCy + s(x) * m_nRy)});
}

void CRoundSelTool::RasterizeEllipse(int left, int top, int right, int bottom, CLPChannel* channel) const
{
    const int w = (int)channel->m_nWidth, h = (int)channel->m_nHeight;
    for (int y = std::max(top, 0); y <= bottom && y < h; ++y) {
        BYTE* row = channel->GetPixelPtr(0, y);
        for (int x = std::max(left, 0); x <= right && x < w; ++x) {
            int count = 0;
            for (int l = 0; l < 4; ++l)
                for (int k = 0; k < 4; ++k)
                    if (EllipseValue(x - 0.375 + 0.25 * k, y - 0.375 + 0.25 * l) <= 1.0)
                        ++count;
            // 16 * 16 = 256 would wrap to 0 in a BYTE, so full cover is written as 255; 8 samples
            // give 128.
            row[x] = count == 16 ? 255 : (BYTE)(16 * count);
        }
    }
}

BOOL CRoundSelTool::ApplyToMask()
{
    RECT box = GetDragRect();
    if (box.left > box.right || box.top > box.bottom) {
        const RECT r = box;
        box.left = std::min(r.left, r.right);
        box.right = std::max(r.left, r.right);
        box.top = std::min(r.top, r.bottom);
        box.bottom = std::max(r.top, r.bottom);
    }
    return CombineIntoMask([&](CLPChannel* channel) {
        RECT b = box;
        const LONG w = (LONG)channel->m_nWidth, h = (LONG)channel->m_nHeight;
        b.left = std::max<LONG>(b.left, 0);
        // A right edge equal to w is harmless, and bottom can stay unclipped: RasterizeEllipse
        // stops at the channel's last column and row.
        b.right = std::min<LONG>(b.right, w);
        b.top = std::min<LONG>(std::max<LONG>(b.top, 0), h);
        if (b.left > w || b.right < 0 || b.top > h)
            b.left = b.right = b.top = 0;
        RasterizeEllipse(b.left, b.top, b.right, b.bottom, channel);
        return TRUE;
    });
}

int CRoundSelTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    CXorOverlay::OnViewRedrawn(pDC, bErased);
    if (!m_bDragging || !m_pView || (m_ptCorner.x == m_ptDrawn.x && m_ptCorner.y == m_ptDrawn.y))
        return 0;
    BuildOutline();
    EraseXorLines(pDC);
    for (size_t i = 1; i < m_Outline.size(); ++i) {
        const POINT a = m_pView->ImageToClient(m_Outline[i - 1].x, m_Outline[i - 1].y);
        const POINT b = m_pView->ImageToClient(m_Outline[i].x, m_Outline[i].y);
        DrawXorLine(pDC, a.x, a.y, b.x, b.y);
    }
    return 0;
}
