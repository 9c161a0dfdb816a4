/*
 * Reads the skin's colours and tile image, makes its font and pattern brush, and paints
 * backgrounds and gradients. LoadColors has to run before FillTiled can fall back on the
 * background colour, since the constructor leaves every colour at 0. Gradients take their colours
 * from the caller instead: GradientFill moves the two end points into the image's own coordinates,
 * SkinGradientPixels computes the pixels in memory, and DrawTopDownDib copies them to the device
 * context in one go.
 */
#include "foundation/Skin.h"

#include <cmath>
#include <cstdlib>

#include "foundation/AppContext.h"
#include "lpimg/LPImageCodec.h"
#include "foundation/TopDownDib.h"

namespace {

// The dialog background pattern, a 304 x 52 bitmap among the editor's resources.
const UINT kPatternBitmapId = 283;

int CrtRandom()
{
    return rand();
}

BYTE RampChannel(int from1, int from0, int k)
{
    // Weights add up to 256: from1 = 0, from0 = 255 and k = 128 give 32640 / 256 = 127. The clamp
    // to 2..253 leaves room for the dither.
    int v = (from1 * (256 - k) + from0 * k) / 256;
    if (v < 2)
        v = 2;
    if (v > 253)
        v = 253;
    return (BYTE)v;
}

}  // namespace

CSkin::CSkin()
    : m_DarkColor(0), m_LightColor(0), m_FontColor(0), m_BackDarkColor(0), m_BackColor(0), m_BackLightColor(0)
{
}

CSkin::~CSkin()
{
    m_TileImage.Free();
    m_PatternBrush.DeleteObject();
    m_Font.DeleteObject();
}

int CSkin::LoadColors()
{
    m_DarkColor = g_AppContext.GetInt("DarkColor", 0);
    m_LightColor = g_AppContext.GetInt("LightColor", 0xFFFFFF);
    m_FontColor = g_AppContext.GetInt("FontColor", 0);
    m_BackColor = g_AppContext.GetInt("BackColor", 0xD2D2D2);
    m_BackLightColor = g_AppContext.GetInt("BackLightColor", 0xF0F0F0);
    m_BackDarkColor = g_AppContext.GetInt("BackDarkColor", 0x808080);

    // A failed font ends the load with the colours already set and no pattern brush made.
    if (!m_Font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                           CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "宋体"))
        return 0;

    CBitmap pattern;
    // A missing bitmap still counts as success; the brush then stays without a handle. A pattern
    // brush does not need its bitmap afterwards, so the bitmap can be deleted below.
    if (pattern.LoadBitmap(kPatternBitmapId))
        m_PatternBrush.CreatePatternBrush(&pattern);
    pattern.DeleteObject();
    return 1;
}

int LoadSkinFile(LPCSTR lpszFile, CLPImage* pImage)
{
    CString path = g_AppContext.GetSkinPath(lpszFile);
    CLPImageCodec codec;
    return codec.LoadFile(path, pImage) != 0;
}

int CSkin::LoadImage(LPCSTR lpszFile)
{
    return LoadSkinFile(lpszFile, &m_TileImage);
}

void CSkin::FillTiled(CDC* pDC, const RECT& rect)
{
    // The size test also protects the loops below, which step by the tile's width and height and
    // would never end on 0.
    if (!m_TileImage.m_pData || m_TileImage.m_nWidth == 0 || m_TileImage.m_nHeight == 0) {
        pDC->FillSolidRect(&rect, (COLORREF)m_BackColor);
        return;
    }
    const int w = (int)m_TileImage.m_nWidth;
    const int h = (int)m_TileImage.m_nHeight;
    int oldMode = pDC->SetStretchBltMode(COLORONCOLOR);
    // The last column and row may reach past the rectangle; the callers' rectangles are whole
    // client areas, so what lies beyond is clipped away.
    for (int y = rect.top; y < rect.bottom; y += h)
        for (int x = rect.left; x < rect.right; x += w)
            DrawTopDownDib(pDC->m_hDC, x, y, w, h, m_TileImage.m_pData, w, h);
    pDC->SetStretchBltMode(oldMode);
}

void SkinGradientPixels(CLPImage* image, POINT p0, POINT p1, COLORREF c0, COLORREF c1, int (*nextRandom)())
{
    double D = std::sqrt((double)(p1.x - p0.x) * (p1.x - p0.x) + (double)(p1.y - p0.y) * (p1.y - p0.y));
    // Coinciding end points would otherwise make the divisions by D below divide by zero.
    if (std::fabs(D) < 0.00001)
        D = 0.00001;

    // Entry 0 is c1, entry 256 is c0; kept two steps inside the byte so that the dither below
    // cannot wrap.
    CPixel ramp[257];
    for (int k = 0; k <= 256; ++k) {
        ramp[k].blue = RampChannel(GetBValue(c1), GetBValue(c0), k);
        ramp[k].green = RampChannel(GetGValue(c1), GetGValue(c0), k);
        ramp[k].red = RampChannel(GetRValue(c1), GetRValue(c0), k);
        ramp[k].alpha = 255;
    }

    const int width = (int)image->m_nWidth;
    const int height = (int)image->m_nHeight;
    for (int y = 0; y < height; ++y) {
        CPixel* row = image->GetBuffer(0, y);
        for (int x = 0; x < width; ++x) {
            double dx0 = x - p0.x, dy0 = y - p0.y;
            double dx1 = x - p1.x, dy1 = y - p1.y;
            double d0sq = dx0 * dx0 + dy0 * dy0;
            double d1sq = dx1 * dx1 + dy1 * dy1;
            // The distance from p0 along the line to p1, by the law of cosines. With p0 = (0, 0),
            // p1 = (100, 0) and the pixel (25, 0), t = (625 + 10000 - 5625) / 200 = 25, so the
            // index is 256 - 64 = 192: three quarters c0.
            double t = (d0sq + D * D - d1sq) / (2 * D);
            int index;
            if (t <= 0) {
                index = 255;
            } else {
                index = (int)(256 - 256 * t / D);
                if (index < 0)
                    index = 0;
            }
            // From -2 to 1, given a random number that is not negative. One value serves all three
            // channels, so the dither changes brightness rather than hue.
            int r = nextRandom() % 4 - 2;
            const CPixel& e = ramp[index];
            row[x].blue = (BYTE)(e.blue + r);
            row[x].green = (BYTE)(e.green + r);
            row[x].red = (BYTE)(e.red + r);
            row[x].alpha = 255;
        }
    }
}

void CSkin::GradientFill(CDC* pDC, const RECT& rect, POINT p0, POINT p1, COLORREF c0, COLORREF c1)
{
    CRect rc(rect);
    rc.NormalizeRect();
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    CLPImage image;
    if (image.Create((UINT)rc.Width(), (UINT)rc.Height()) != 0)
        return;
    POINT q0 = {p0.x - rc.left, p0.y - rc.top};
    POINT q1 = {p1.x - rc.left, p1.y - rc.top};
    SkinGradientPixels(&image, q0, q1, c0, c1, CrtRandom);

    DrawTopDownDib(pDC->m_hDC, rc.left, rc.top, rc.Width(), rc.Height(), image.m_pData, rc.Width(), rc.Height());
}
