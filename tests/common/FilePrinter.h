// A printer for the tests: the system's PostScript driver with a page description of our own
// (A4 at 600 dots per inch, with a quarter-inch unprintable border), whose port is a file, so
// that what is printed lands there without any dialog. Made in the test's own prefix.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

namespace testutil {

const char kFilePrinterName[] = "Fennlight File Printer";

// Installs the printer printing into outPath (a Windows path) and makes it the default one;
// false when the system refuses.
inline bool InstallFilePrinter(const char* outPath)
{
    static const char kPpd[] =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FENNFILE.PPD\"\n*Manufacturer: \"Fennlight\"\n"
        "*Product: \"(Fennlight File Printer)\"\n*ModelName: \"Fennlight File Printer\"\n"
        "*ShortNickName: \"Fennlight File Printer\"\n*NickName: \"Fennlight File Printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
        "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*DefaultResolution: 600dpi\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 18 577 824\"\n*DefaultPaperDimension: A4\n"
        "*PaperDimension A4/A4: \"595 842\"\n";
    char dir[MAX_PATH] = "";
    DWORD got = 0;
    if (!::GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (BYTE*)dir, sizeof dir, &got))
        return false;
    ::CreateDirectoryA(dir, nullptr);
    const std::string ppd = std::string(dir) + "\\fennfile.ppd";
    FILE* fp = fopen(ppd.c_str(), "wb");
    if (!fp)
        return false;
    fwrite(kPpd, 1, sizeof kPpd - 1, fp);
    fclose(fp);
    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = (LPSTR) "Wine PostScript Driver";
    driver.pDriverPath = (LPSTR) "wineps.drv";
    driver.pDataFile = (LPSTR) "fennfile.ppd";
    driver.pConfigFile = (LPSTR) "wineps.drv";
    ::AddPrinterDriverA(nullptr, 3, (BYTE*)&driver);
    PRINTER_INFO_2A info = {};
    info.pPrinterName = (LPSTR)kFilePrinterName;
    info.pPortName = (LPSTR)outPath;
    info.pDriverName = driver.pName;
    info.pPrintProcessor = (LPSTR) "WinPrint";
    info.pDatatype = (LPSTR) "RAW";
    HANDLE h = ::AddPrinterA(nullptr, 2, (BYTE*)&info);
    if (h)
        ::ClosePrinter(h);
    return ::SetDefaultPrinterA(kFilePrinterName) != FALSE;
}

// A device context of the printer, or null.
inline HDC FilePrinterDC()
{
    return ::CreateDCA("WINSPOOL", kFilePrinterName, nullptr, nullptr);
}

}  // namespace testutil
