/*
 * Draws a 32-bit image held in memory through StretchDIBits, with a header whose negative height
 * marks the rows as top-down, and leaves the context's stretch mode and brush origin as they were.
 */
#include "foundation/TopDownDib.h"

void DrawTopDownDib(HDC hDC, int x, int y, int cx, int cy, const void* pixels, int width, int height,
                    int stretchMode)
{
    const BITMAPINFO bmi = TopDownDibInfo(width, height);
    const int oldMode = stretchMode ? ::SetStretchBltMode(hDC, stretchMode) : 0;
    POINT oldOrg = {0, 0};
    if (stretchMode == HALFTONE)
        ::SetBrushOrgEx(hDC, 0, 0, &oldOrg);
    ::StretchDIBits(hDC, x, y, cx, cy, 0, 0, width, height, pixels, &bmi, DIB_RGB_COLORS, SRCCOPY);
    if (stretchMode == HALFTONE)
        ::SetBrushOrgEx(hDC, oldOrg.x, oldOrg.y, nullptr);
    if (stretchMode)
        ::SetStretchBltMode(hDC, oldMode);
}
