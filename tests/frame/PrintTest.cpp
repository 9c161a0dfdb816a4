// Printing: where the picture lands on the page (sizes, alignment, the printer's unprintable
// border), and the composite printed through the print dialog to a printer whose port is a
// file, read back from the PostScript it wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "FrameTestUtil.h"
#include "foundation/ProcessThread.h"
#include "frame/PrintImageDlg.h"
#include "frame/PrintLayout.h"
#include "res/resource.h"
#include "tests/common/FilePrinter.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/WindowPixels.h"
#include "tests/panels/DialogScript.h"

using namespace dlgscript;

namespace {

// A4 at 600 dots per inch with a quarter-inch unprintable border, as the test printer has it.
PrintPage A4At600()
{
    PrintPage p = {1970, 2840, 600, 600, 4958, 7016, 150, 150};
    return p;
}

TEST(PrintLayout, SizesFitThePageWithThePicturesProportions)
{
    struct Row {
        const char* what;
        int picW, picH;
        double typedW;  // 0: the size the dialog starts with
        double wantW, wantH;
    } rows[] = {
        {"wider than the page starts at its full width", 400, 100, 0, 7.75, 1.93},
        {"taller than the page starts at its full height", 100, 400, 0, 2.79, 11.18},
        {"a width larger than the page is lowered to it", 400, 100, 20, 7.75, 1.93},
        {"a smaller width keeps the proportions", 400, 100, 5.5, 5.5, 1.37},
    };
    const PrintPage page = A4At600();
    for (const Row& r : rows) {
        double w = 0, h = 0;
        FitPrintSize(r.picW, r.picH, page, &w, &h);
        if (r.typedW > 0) {
            w = r.typedW;
            FollowPrintSize(r.picW, r.picH, page, FALSE, &w, &h);
        }
        EXPECT_DOUBLE_EQ(r.wantW, w) << r.what;
        EXPECT_DOUBLE_EQ(r.wantH, h) << r.what;
    }
}

TEST(PrintLayout, AlignmentPlacesThePictureBetweenTheMargins)
{
    // 1000 x 1500 pixels at 100 dots per inch: margins of 20 and 30 pixels
    const PrintPage page = {2540, 3810, 100, 100, 1000, 1500, 0, 0};
    struct Row {
        double w, h;
        int hAlign, vAlign;
        RECT want;
    } rows[] = {
        {2, 1, PRINT_ALIGN_START, PRINT_ALIGN_START, {20, 30, 220, 130}},
        {2, 1, PRINT_ALIGN_CENTRE, PRINT_ALIGN_CENTRE, {400, 700, 600, 800}},
        {2, 1, PRINT_ALIGN_END, PRINT_ALIGN_END, {780, 1370, 980, 1470}},
        // the whole width between the margins: right is left
        {9.6, 1, PRINT_ALIGN_END, PRINT_ALIGN_START, {20, 30, 980, 130}},
    };
    for (const Row& r : rows) {
        const RECT got = PrintImageRect(page, r.w, r.h, r.hAlign, r.vAlign);
        EXPECT_TRUE(EqualRect(&r.want, &got)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

// The printer's coordinates start at its printable area, not at the sheet's corner: a picture
// centred on the sheet is drawn the unprintable border further up and left, or it would be
// pushed right and down and cut off there.
TEST(PrintLayout, PrinterCoordinatesStartAtThePrintableArea)
{
    const PrintPage page = A4At600();
    const RECT sheet = PrintImageRect(page, 7.75, 1.93, PRINT_ALIGN_CENTRE, PRINT_ALIGN_CENTRE);
    const RECT printer = SheetToPrinter(page, sheet);
    EXPECT_EQ(sheet.left - 150, printer.left);
    EXPECT_EQ(sheet.top - 150, printer.top);
    EXPECT_LE(printer.right, page.physWidth - 2 * page.offsetX) << "inside the printable width";
    // 600 dots per inch: the bitmap is made at 300 and stretched by the printer
    const SIZE bitmap = PrintBitmapSize(page, sheet);
    EXPECT_EQ((sheet.right - sheet.left) / 2, bitmap.cx);
    EXPECT_EQ((sheet.bottom - sheet.top) / 2, bitmap.cy);
}

// What follows "gsave" in the PostScript the driver wrote for a picture: its place, its size
// and the bitmap's own size.
struct PrintedImage {
    long x = -1, y = -1, w = -1, h = -1, bitmapW = -1, bitmapH = -1;
};

PrintedImage ReadPrintedImage(const std::string& path)
{
    PrintedImage p;
    std::ifstream in(path);
    std::string line;
    bool inPicture = false;
    while (std::getline(in, line)) {
        if (line == "gsave")
            inPicture = true;
        if (!inPicture)
            continue;
        long a = 0, b = 0;
        char word[16] = "";
        if (sscanf(line.c_str(), "%ld %ld %15s", &a, &b, word) == 3) {
            if (strcmp(word, "translate") == 0 && p.x < 0) {
                p.x = a;
                p.y = b;
            } else if (strcmp(word, "scale") == 0 && p.w < 0) {
                p.w = a;
                p.h = b;
            }
        }
        sscanf(line.c_str(), " /Width %ld", &p.bitmapW);
        sscanf(line.c_str(), " /Height %ld", &p.bitmapH);
    }
    return p;
}

// The dialog starts with the picture at the page's width; a width typed with a decimal point
// stays as typed while the height follows; right alignment; OK prints the composite there.
TEST(PrintImageDlgTest, PrintsTheCompositeAtTheChosenSizeAndPlace)
{
    frametest::EnsureContext();
    // the worker, which resamples the picture for the printer
    if (!g_ProcessThread.m_hThread) {
        ASSERT_TRUE(g_ProcessThread.CreateThread(0, 0, nullptr));
    }
    g_AppContext.m_pProcessThread = &g_ProcessThread;
    const std::string out = testutil::ScratchDir() + "\\printed.ps";
    remove(out.c_str());
    ASSERT_TRUE(testutil::InstallFilePrinter(out.c_str()));
    frametest::ResetDocument(400, 100, 0xFF3060C0);
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        // the composite as the merge thread makes it for a canvas (there is none here)
        CDocLockScope lock(&doc);
        ASSERT_TRUE(doc.GetComposite()->DuplicateFrom(&doc.GetLayer(0)->m_Image));
    }

    CPrintImageDlg dlg(&MainWnd());
    ASSERT_TRUE(dlg.m_Printer.AttachDC(testutil::FilePrinterDC()));
    std::string startW, startH, typedW, followedH;
    DialogScript script({[&](CDialog* d) {
        startW = TextOf(Item(d, IDC_PRINT_WIDTH));
        startH = TextOf(Item(d, IDC_PRINT_HEIGHT));
        Type(d, IDC_PRINT_WIDTH, "5.5");
        typedW = TextOf(Item(d, IDC_PRINT_WIDTH));
        followedH = TextOf(Item(d, IDC_PRINT_HEIGHT));
        ::SendMessageA(Item(d, IDC_PRINT_HALIGN), CB_SETCURSEL, PRINT_ALIGN_END, 0);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_HALIGN, CBN_SELCHANGE), (LPARAM)Item(d, IDC_PRINT_HALIGN));
        d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(testutil::SaveGallery(testutil::CaptureClient(d->m_hWnd, false), "print-dialog"));
        Click(d, IDOK);
    }});
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(7.75, atof(startW.c_str()));
    EXPECT_EQ(1.93, atof(startH.c_str()));
    EXPECT_EQ("5.5", typedW);
    EXPECT_EQ("1.37", followedH);

    // 5.5 x 1.37 inches are 3300 x 822 printer pixels, right-aligned at 4859 and centred between
    // 140 and 6876 on the sheet, less the 150-pixel border; sent at 300 dots per inch.
    const PrintedImage p = ReadPrintedImage(out);
    EXPECT_EQ(1409, p.x);
    EXPECT_EQ(2947, p.y);
    EXPECT_EQ(3300, p.w);
    EXPECT_EQ(822, p.h);
    EXPECT_EQ(1650, p.bitmapW);
    EXPECT_EQ(411, p.bitmapH);
}

}  // namespace
