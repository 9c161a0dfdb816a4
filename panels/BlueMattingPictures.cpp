/*
 * Paints into images the caller owns and keeps nothing between calls. The levels picture counts an
 * alpha channel's values, smooths the counts and then draws column by column, one column standing
 * for the same level in the histogram and in the band below. The hue strip is the input of the hue
 * preview, which runs the keying on it and takes only the resulting alpha.
 */
#include "panels/BlueMattingPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/LPChannel.h"
#include "lpimg/LPImageCodec.h"

namespace {

// A level v as the band draws it: green over a 4 x 4 checkerboard.
CPixel BandPixel(int v, bool whiteCell)
{
    CPixel p;
    // Level v acts as the opacity of green over the cell: 0 leaves the bare checkerboard, 255
    // covers it, and 100 gives red, green, blue of 155, 255, 155 on white and 0, 100, 0 on black.
    if (whiteCell) {
        p.red = (BYTE)(255 - v);
        p.green = 255;
        p.blue = (BYTE)(255 - v);
    } else {
        p.red = 0;
        p.green = (BYTE)v;
        p.blue = 0;
    }
    p.alpha = 255;
    return p;
}

// Stretches low..high to 0..255: with limits 50 and 200, level 100 becomes 50 * 255 / 150 = 85.
// Equal limits skip the division and give 255.
int MapLevel(int f, int low, int high)
{
    if (f < low)
        return 0;
    if (f > high)
        return 255;
    return high > low ? (f - low) * 255 / (high - low) : 255;
}

}  // namespace

BOOL HueStripShows(CPixel key)
{
    // key is a copy, so converting it in place leaves the caller's colour alone.
    CLPImageCodec::RGB2HSB(&key, 1);
    // byte 0 brightness, byte 1 saturation
    return key.green > 11 && key.blue >= 32 && key.blue <= 220;
}

BOOL BuildLevelsPicture(const CLPChannel* pAlpha, int nLow, int nHigh, CLPImage* pImage, int nWidth, int nHeight)
{
    if (!pAlpha || !pAlpha->m_pData || nWidth <= 0 || nHeight < LEVEL_BAND_ROWS)
        return FALSE;
    if (pImage->Create((UINT)nWidth, (UINT)nHeight) != 0)
        return FALSE;

    unsigned hist[256] = {};
    const BYTE* a = pAlpha->m_pData;
    for (UINT i = 0; i < pAlpha->m_nSize; ++i)
        ++hist[a[i]];
    // Each bin the mean of its neighbours within two levels; the fully transparent pixels
    // (bin 0) would dwarf everything else and are left out.
    double smooth[256] = {};
    double largest = 0;
    for (int i = 0; i < 256; ++i) {
        double sum = 0;
        int used = 0;
        for (int j = i - 2; j <= i + 2; ++j) {
            // Bins outside 1..255 do not count in the divisor either: bin 1 is averaged over bins
            // 1 to 3.
            if (j < 1 || j > 255)
                continue;
            sum += hist[j];
            ++used;
        }
        smooth[i] = used ? sum / used : 0;
        largest = std::max(largest, smooth[i]);
    }

    const int F = nHeight - LEVEL_BAND_ROWS;
    const CPixel black = CPixel::FromValue(0xFF000000);
    const CPixel grey = CPixel::FromValue(0xFFA0A0A0);
    const CPixel white = CPixel::FromValue(0xFFFFFFFF);
    for (int x = 0; x < nWidth; ++x) {
        const int f = (int)((long long)x * 256 / nWidth);
        const int g = MapLevel(f, nLow, nHigh);
        for (int row = 0; row < LEVEL_BAND_ROWS; ++row) {
            CPixel p = black;
            // Row 8 stays black; below it, row - 1 puts the checkerboard in step with the upper
            // band.
            if (row < 8)
                p = BandPixel(f, (x / 4 + row / 4) % 2 == 1);
            else if (row > 8)
                p = BandPixel(g, (x / 4 + (row - 1) / 4) % 2 == 1);
            pImage->PutPixel(x, F + row, p);
        }
        int bar = 0;
        // The root keeps small bins visible: one with 1% of the largest still gets 10% of the
        // height.
        if (smooth[f] > 0 && largest > 0)
            bar = (int)(F * std::sqrt(smooth[f] / largest));
        const CPixel barColour = (f >= nLow && f <= nHigh) ? white : grey;
        for (int y = 0; y < F; ++y)
            pImage->PutPixel(x, y, y >= F - bar ? barColour : black);
    }
    return TRUE;
}

BOOL BuildHueStrip(CLPImage* pStrip)
{
    if (pStrip->Create(HUE_STRIP_WIDTH, HUE_STRIP_HEIGHT) != 0)
        return FALSE;
    CPixel row[HUE_STRIP_WIDTH];
    for (int i = 0; i < HUE_STRIP_WIDTH; ++i) {
        row[i].blue = 128;   // brightness
        row[i].green = 255;  // saturation
        row[i].red = (BYTE)i;
        row[i].alpha = 255;
    }
    CLPImageCodec::HSB2RGB(row, HUE_STRIP_WIDTH);
    for (int y = 0; y < HUE_STRIP_HEIGHT; ++y)
        memcpy(pStrip->GetBuffer(0, y), row, sizeof row);
    return TRUE;
}

void BuildHuePreview(const CLPImage* pStrip, const BlueMattingParams& params, CLPImage* pPreview)
{
    BlueMattingParams p = params;
    p.nLevelLow = 0;
    p.nLevelHigh = 255;
    CBlueMatting matting;
    CLPImage keyed;
    matting.SetImages(const_cast<CLPImage*>(pStrip), &keyed);
    // The preview is not created here, so it must already have the keyed picture's size.
    if (matting.Process(&p) != 0 || keyed.m_nWidth != pPreview->m_nWidth || keyed.m_nHeight != pPreview->m_nHeight)
        return;
    for (int y = 0; y < (int)keyed.m_nHeight; ++y) {
        for (int x = 0; x < (int)keyed.m_nWidth; ++x) {
            const int c = keyed.GetPixel2(x, y).alpha;
            CPixel hue = pStrip->GetPixel2(x, y);
            // Mixes by alpha: red 200 at alpha 102 over a white cell gives (200 * 102 + 255 * 153)
            // / 255 = 233.
            if (c != 255) {
                const int cell = ((x / 10 + y / 5) % 2) ? 0 : 255;
                hue.red = (BYTE)((hue.red * c + cell * (255 - c)) / 255);
                hue.green = (BYTE)((hue.green * c + cell * (255 - c)) / 255);
                hue.blue = (BYTE)((hue.blue * c + cell * (255 - c)) / 255);
            }
            pPreview->PutPixel(x, y, hue);
        }
    }
}
