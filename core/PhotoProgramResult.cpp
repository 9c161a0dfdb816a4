/*
 * Blends retouched colours into a layer in place, finding each pixel's selection value by shifting
 * its layer position to canvas coordinates. The checks come before the first write, so a refusal
 * leaves the layer untouched.
 */
#include "core/PhotoProgramResult.h"

BOOL ApplyPhotoProgramResult(CLayer* pLayer, const CLPImage* pResult, const CLPChannel* pSelection)
{
    if (!pLayer || !pResult || !pResult->m_pData || !pLayer->m_Image.m_pData)
        return FALSE;
    CLPImage& image = pLayer->m_Image;
    if (pResult->m_nWidth != image.m_nWidth || pResult->m_nHeight != image.m_nHeight)
        return FALSE;
    const bool masked = pSelection && pSelection->m_pData;
    for (UINT y = 0; y < image.m_nHeight; ++y) {
        CPixel* out = image.GetBuffer(0, (int)y);
        const CPixel* in = pResult->GetBuffer(0, (int)y);
        const long long cy = (long long)pLayer->m_y + y;
        for (UINT x = 0; x < image.m_nWidth; ++x) {
            if (!masked) {
                out[x].blue = in[x].blue;
                out[x].green = in[x].green;
                out[x].red = in[x].red;
                continue;
            }
            const long long cx = (long long)pLayer->m_x + x;
            // A layer may hang over the canvas edge: with m_x at -10, columns 0 to 9 have no mask
            // value and keep their colour.
            if (cx < 0 || cy < 0 || cx >= (long long)pSelection->m_nWidth || cy >= (long long)pSelection->m_nHeight)
                continue;
            const int m = *pSelection->GetPixelPtr((int)cx, (int)cy);
            if (!m)
                continue;
            // With m = 51, new 200 and old 100 this gives (10200 + 20400) / 255 = 120; m = 255
            // gives exactly the new colour.
            out[x].blue = (BYTE)((in[x].blue * m + out[x].blue * (255 - m)) / 255);
            out[x].green = (BYTE)((in[x].green * m + out[x].green * (255 - m)) / 255);
            out[x].red = (BYTE)((in[x].red * m + out[x].red * (255 - m)) / 255);
        }
    }
    return TRUE;
}
