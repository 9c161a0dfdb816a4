// What a click of a colour-picking tool reads: the mean of the pixel at the image point and
// three of its neighbours, as the eyedropper and the background picker both take it.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "imaging/WinTypes.h"

// Blue, green and red are the truncated means of the pixels at p, (p.x - 1, p.y - 1),
// (p.x + 1, p.y + 1) and (p.x - 1, p.y + 1); alpha is that of the pixel at p. A sample beyond
// the picture reads the nearest edge pixel: the coordinates are clamped here, since the image's
// safe read is not bound to do so for a negative one. The image must have pixels.
inline CPixel MeanOfPickSamples(const CLPImage& image, POINT p)
{
    const int w = (int)image.m_nWidth, h = (int)image.m_nHeight;
    auto clampX = [w](long long x) { return (int)(x < 0 ? 0 : (x >= w ? w - 1 : x)); };
    auto clampY = [h](long long y) { return (int)(y < 0 ? 0 : (y >= h ? h - 1 : y)); };
    const int dx[4] = {0, -1, 1, -1}, dy[4] = {0, -1, 1, 1};
    int b = 0, g = 0, r = 0;
    for (int i = 0; i < 4; ++i) {
        const CPixel c = image.GetSafePixel(clampX((long long)p.x + dx[i]), clampY((long long)p.y + dy[i]));
        b += c.blue;
        g += c.green;
        r += c.red;
    }
    const BYTE a = image.GetSafePixel(clampX(p.x), clampY(p.y)).alpha;
    return CPixel::FromBGRA((BYTE)(b / 4), (BYTE)(g / 4), (BYTE)(r / 4), a);
}
