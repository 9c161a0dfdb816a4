/*
 * Turns a page's metrics and a picture's pixel size into a print size in inches, then into
 * rectangles in sheet and printer pixels. Sizes are fitted to the printable area, but placement
 * works from margins taken off the whole sheet, so a fitted picture can reach past those margins.
 */
#include "frame/PrintLayout.h"

namespace {

const double kInchesPerCm = 0.39370079331436747;
const int kMaxBitmapDpi = 300;

// Where a length of size starts between lo and hi for an alignment.
int AlignedStart(int lo, int hi, int size, int align)
{
    if (align == PRINT_ALIGN_START)
        return lo;
    if (align == PRINT_ALIGN_END)
        return hi - size;
    // Centre, and also a value outside the enum. A size larger than the room starts before lo: 100
    // to 200 with size 120 gives 90.
    return lo + (hi - lo - size) / 2;
}

}  // namespace

void PrintPageInches(const PrintPage& page, double* pWidth, double* pHeight)
{
    *pWidth = page.pageWidthMm10 * 0.01 * kInchesPerCm;
    *pHeight = page.pageHeightMm10 * 0.01 * kInchesPerCm;
}

double CutToHundredths(double value)
{
    // The cast drops the fraction, so cutting never enlarges a size: 8.267 becomes 826, then 8.26.
    return (double)(long long)(value * 100) * 0.01;
}

void FitPrintSize(int picWidth, int picHeight, const PrintPage& page, double* pWidth, double* pHeight)
{
    double pageW = 0, pageH = 0;
    PrintPageInches(page, &pageW, &pageH);
    double w = 0, h = 0;
    if (picWidth > 0 && picHeight > 0) {
        // Proportions compared by cross-multiplying, without a division. For 3000 by 2000 pixels
        // on 8 by 11 inches, 33000 > 16000, so w is 8 and h is 5.33.
        if ((double)picWidth * pageH > (double)picHeight * pageW) {
            w = pageW;
            h = picHeight * pageW / picWidth;
        } else {
            h = pageH;
            w = picWidth * pageH / picHeight;
        }
    }
    *pWidth = CutToHundredths(w);
    *pHeight = CutToHundredths(h);
}

void FollowPrintSize(int picWidth, int picHeight, const PrintPage& page, BOOL bHeight, double* pWidth,
                     double* pHeight)
{
    double fitW = 0, fitH = 0;
    FitPrintSize(picWidth, picHeight, page, &fitW, &fitH);
    if (picWidth <= 0 || picHeight <= 0) {
        *pWidth = *pHeight = 0;
        return;
    }
    // The limit is applied before the other side is derived, so both come down together; the other
    // side's incoming value is ignored.
    if (bHeight) {
        if (*pHeight > fitH)
            *pHeight = fitH;
        *pWidth = picWidth * *pHeight / picHeight;
    } else {
        if (*pWidth > fitW)
            *pWidth = fitW;
        *pHeight = picHeight * *pWidth / picWidth;
    }
    *pWidth = CutToHundredths(*pWidth);
    *pHeight = CutToHundredths(*pHeight);
}

RECT PrintMargins(const PrintPage& page)
{
    RECT r;
    r.left = page.physWidth / 50;
    r.right = page.physWidth - page.physWidth / 50;
    r.top = page.physHeight / 50;
    r.bottom = page.physHeight - page.physHeight / 50;
    return r;
}

RECT PrintImageRect(const PrintPage& page, double width, double height, int hAlign, int vAlign)
{
    const RECT m = PrintMargins(page);
    const int w = (int)(width * page.dpiX), h = (int)(height * page.dpiY);
    RECT r;
    r.left = AlignedStart(m.left, m.right, w, hAlign);
    r.top = AlignedStart(m.top, m.bottom, h, vAlign);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

RECT SheetToPrinter(const PrintPage& page, RECT sheet)
{
    RECT r = sheet;
    OffsetRect(&r, -page.offsetX, -page.offsetY);
    return r;
}

SIZE PrintBitmapSize(const PrintPage& page, RECT rect)
{
    SIZE s = {rect.right - rect.left, rect.bottom - rect.top};
    if (page.dpiX > kMaxBitmapDpi) {
        // Both sides scale by dpiX, which keeps the rectangle's pixel proportions: at 600 dpi,
        // 4800 by 3200 becomes 2400 by 1600. The 64-bit product avoids overflow.
        s.cx = (LONG)((long long)s.cx * kMaxBitmapDpi / page.dpiX);
        s.cy = (LONG)((long long)s.cy * kMaxBitmapDpi / page.dpiX);
    }
    return s;
}
