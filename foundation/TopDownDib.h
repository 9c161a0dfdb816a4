// Our images as GDI bitmaps: 32 bits a pixel, rows from the top down, as they lie in memory.
// The header under which GDI reads them, and the one way the foundation draws them.
#pragma once

#include "classlib/Afx.h"

inline BITMAPINFO TopDownDibInfo(int width, int height)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// Copies the whole picture (width x height pixels from `pixels`) onto the rectangle at x, y of
// cx x cy on the device context, stretched to it where the sizes differ. A part of a taller
// picture is drawn by pointing `pixels` at its first row, so that no source offset of a top-down
// bitmap is involved. stretchMode 0 draws with the context's own mode; any other is set for the
// copy and put back after it (HALFTONE with the brush origin at 0, 0, as that mode needs).
void DrawTopDownDib(HDC hDC, int x, int y, int cx, int cy, const void* pixels, int width, int height,
                    int stretchMode = 0);
