// Where a picture lands on a printed page: the page's metrics as the printer gives them, the
// size of the picture in inches that fits the page with its proportions, and the picture's
// rectangle in printer pixels for an alignment. No window is needed for any of it.
#pragma once

#include "classlib/Afx.h"

struct PrintPage {
    int pageWidthMm10;   // printable width and height in tenths of a millimetre
    int pageHeightMm10;
    int dpiX;            // dots per inch
    int dpiY;
    int physWidth;       // the whole sheet in printer pixels
    int physHeight;
    int offsetX;         // where the printable area, and so the printer's (0, 0), lies on the sheet
    int offsetY;
};

enum PrintAlign { PRINT_ALIGN_START = 0, PRINT_ALIGN_CENTRE = 1, PRINT_ALIGN_END = 2 };

// The page's size in inches.
void PrintPageInches(const PrintPage& page, double* pWidth, double* pHeight);
// value cut (not rounded) to hundredths.
double CutToHundredths(double value);
// The largest size of a picture's proportions inside the page, in inches, cut to hundredths.
void FitPrintSize(int picWidth, int picHeight, const PrintPage& page, double* pWidth, double* pHeight);
// A width typed for the picture: lowered to the fitting width when larger; the height follows
// the proportions; both cut to hundredths. bHeight: the same for a typed height.
void FollowPrintSize(int picWidth, int picHeight, const PrintPage& page, BOOL bHeight, double* pWidth,
                     double* pHeight);
// The margins: a fiftieth of the sheet on every side, in sheet pixels.
RECT PrintMargins(const PrintPage& page);
// The picture's rectangle on the sheet (sheet pixels) for its size in inches and alignment.
RECT PrintImageRect(const PrintPage& page, double width, double height, int hAlign, int vAlign);
// A sheet rectangle in the printer's own coordinates, which start at the printable area.
RECT SheetToPrinter(const PrintPage& page, RECT sheet);
// The size of the bitmap sent for rect: its own size, or at most 300 dots per inch (by the
// horizontal resolution) for the printer to stretch.
SIZE PrintBitmapSize(const PrintPage& page, RECT rect);
