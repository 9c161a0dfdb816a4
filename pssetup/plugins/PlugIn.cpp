// The filter plug-in that hands the host's picture to Fennlight for a cut-out and puts the
// result back. Built twice from this file: FL_PLUGIN_METHOD 0 (single-colour backdrop, "-i0")
// and 1 (inside/outside contours, "-i1").
//
// The host calls PluginMain on its own thread; the plug-in keeps its state in one static object.
// Nothing may leave PluginMain but its result code: every failure ends as a text for the host
// (the plug-in throws nothing and takes its memory with malloc, which answers NULL).
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pssetup/plugins/FilterInterface.h"
#include "pssetup/plugins/PluginCore.h"

#ifndef FL_PLUGIN_METHOD
#error "FL_PLUGIN_METHOD (0 or 1) chooses the cut-out method"
#endif

namespace {

const char kAppKey[] = "SOFTWARE\\MORVANE\\Fennlight";
const char kAppPathValue[] = "ApplicationPath";
const char kExchangeName[] = "fennlight.tmp";
const char kPsdSuffix[] = ".24bit.psd";
const size_t kPathSize = 512;

const char kNoFennlightText[] = "Can not find Fennlight, Please reinstall and run it before run as plugin";
const char kNoFennlight[] = "Can not find Fennlight";
const char kBadFormat[] = "Unexpected data format";
const char kNoAdvance[] = "advanceState no go!";
const char kNoRecord[] = "pFilterRecord == NULL in CMFCPlugInApp::Entry";
const char kCannotStart[] = "Can not start Fennlight";
// A result of another size, or one cut short, leaves the host's picture as it was; the user is
// told, since the cut-out made in the editor did not arrive.
const char kBadResult[] = "The picture Fennlight gave back does not fit the image";

class CMFCPlugInApp {
public:
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    char m_szTempPath[kPathSize] = {};
    char m_szAppPath[kPathSize] = {};
    FilterRecord* m_pFilterRecord = nullptr;
    intptr_t* m_pData = nullptr;

    void Entry(int16_t selector, FilterRecord* pRecord, intptr_t* pData, int16_t* pResult);

private:
    // The error of the current call: a text shown by the host, or none.
    const char* m_pszError = nullptr;

    bool Fail(const char* pszText)
    {
        m_pszError = pszText;
        return false;
    }

    bool Start();
    bool FindMainProgram();
    bool WriteExchangeFile();
    bool RunMainProgram();
    bool ReadResult();
    bool PsdPath(char* pszPath) const;
};

CMFCPlugInApp g_PlugIn;

// A rectangle of all zeros: with inRect, outRect and maskRect so, the host stops asking.
const FilterRect kEmptyRect = {0, 0, 0, 0};

void CMFCPlugInApp::Entry(int16_t selector, FilterRecord* pRecord, intptr_t* pData, int16_t* pResult)
{
    m_pFilterRecord = pRecord;
    m_pData = pData;
    m_pszError = nullptr;

    if (!pRecord) {
        Fail(kNoRecord);
    } else {
        switch (selector) {
        case kFilterSelectorPrepare:
            pRecord->maxSpace = 0;
            pRecord->bufferSpace = 0;
            break;
        case kFilterSelectorStart:
            Start();
            break;
        case kFilterSelectorContinue:
            pRecord->inRect = kEmptyRect;
            pRecord->outRect = kEmptyRect;
            pRecord->maskRect = kEmptyRect;
            break;
        default:  // about, parameters, finish and selectors of later interfaces
            break;
        }
        // The host locked the data word's handle for this call; without a record there are
        // no handle procedures to give it back through.
        if (pData && *pData && pRecord->handleProcs && pRecord->handleProcs->unlockProc)
            pRecord->handleProcs->unlockProc((FilterHandle)*pData);
    }

    if (m_pszError) {
        ::OutputDebugStringA(m_pszError);
        if (pRecord && pRecord->errorString)
            plugin::CopyErrorText(pRecord->errorString, m_pszError);
        if (pResult)
            *pResult = kErrReportString;
    }
}

bool CMFCPlugInApp::Start()
{
    if (!FindMainProgram())
        return false;
    if (!WriteExchangeFile())
        return m_pszError ? false : Fail(kBadFormat);
    if (!RunMainProgram()) {
        // Whatever the exchange file holds now is no answer of the editor: it may still be the
        // picture as it was handed over, whose bytes would read as a result with red and blue
        // swapped.
        ::DeleteFileA(m_szTempPath);
        return false;
    }
    return ReadResult();
}

bool CMFCPlugInApp::FindMainProgram()
{
    // One byte beyond the size passed in stays zero: a value stored without its closing zero
    // still ends inside the buffer.
    char szPath[kPathSize + 1] = {};
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        LONG size = (LONG)kPathSize;
        if (::RegQueryValueA(hKey, kAppPathValue, szPath, &size) != ERROR_SUCCESS)
            szPath[0] = 0;
        ::RegCloseKey(hKey);
    }
    szPath[kPathSize - 1] = 0;
    strcpy(m_szAppPath, szPath);
    if (strlen(m_szAppPath) < 4) {
        ::MessageBoxA(nullptr, kNoFennlightText, "Fennlight", MB_OK);
        return Fail(kNoFennlight);
    }
    return true;
}

bool CMFCPlugInApp::PsdPath(char* pszPath) const
{
    const int n = _snprintf(pszPath, kPathSize, "%s%s", m_szTempPath, kPsdSuffix);
    return n > 0 && (size_t)n < kPathSize;
}

bool CMFCPlugInApp::WriteExchangeFile()
{
    FilterRecord* r = m_pFilterRecord;
    const int32_t w = r->imageSize.h;
    const int32_t h = r->imageSize.v;
    if (w < 4 || h < 4)
        return false;
    // The editor reads 3 bytes a pixel (R, G, B) or 4 (with the transparency): nothing else.
    const int planes = r->planes;
    if (planes != 3 && planes != 4)
        return false;

    const FilterRect whole = {0, 0, (int16_t)h, (int16_t)w};
    r->inRect = whole;
    r->maskRect = whole;
    // A flat image gets its result as a new document, never in place.
    r->outRect = planes == 3 ? kEmptyRect : whole;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = (int16_t)(planes - 1);
    r->inputRate = r->maskRate = 0x10000;
    r->inputPadding = r->outputPadding = r->maskPadding = 0;
    if (!r->advanceState || r->advanceState() != 0)
        return Fail(kNoAdvance);

    const size_t rowBytes = (size_t)w * planes;
    if (!r->inData || r->inRowBytes < 0 || (size_t)r->inRowBytes < rowBytes)
        return false;

    char szTemp[kPathSize] = {};
    const DWORD n = ::GetTempPathA((DWORD)kPathSize, szTemp);
    if (n == 0 || n >= kPathSize || n + sizeof(kExchangeName) + sizeof(kPsdSuffix) > kPathSize)
        return false;
    strcpy(m_szTempPath, szTemp);
    strcat(m_szTempPath, kExchangeName);

    FILE* f = fopen(m_szTempPath, "wb");
    if (!f)
        return false;
    m_nWidth = w;
    m_nHeight = h;
    unsigned char header[plugin::kExchangeHeaderSize];
    plugin::PutExchangeHeader(header, m_nWidth, m_nHeight);
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    // Exactly W pixels a row: the editor tells the pixel size from the file's length, so the
    // host's padding after each row must not reach the file.
    const unsigned char* row = (const unsigned char*)r->inData;
    for (int32_t y = 0; ok && y < h; ++y, row += r->inRowBytes)
        ok = fwrite(row, 1, rowBytes, f) == rowBytes;
    if (fclose(f) != 0)
        ok = false;
    if (!ok) {
        ::DeleteFileA(m_szTempPath);
        return false;
    }

    char szPsd[kPathSize];
    if (PsdPath(szPsd))
        ::DeleteFileA(szPsd);
    return true;
}

bool CMFCPlugInApp::RunMainProgram()
{
    char szName[_MAX_FNAME] = {};
    _splitpath(m_szAppPath, nullptr, nullptr, szName, nullptr);
    // The command line is built, not pasted: the program name and the exchange file's path are
    // each quoted, so that blanks in either cannot split them (no path holds a double quote).
    if (strchr(szName, '"') || strchr(m_szTempPath, '"'))
        return Fail(kCannotStart);
    char szCmd[3 * kPathSize];
    const int n = _snprintf(szCmd, sizeof szCmd, "\"%s.exe\" -i%d \"%s\"", szName, FL_PLUGIN_METHOD, m_szTempPath);
    if (n <= 0 || (size_t)n >= sizeof szCmd)
        return Fail(kCannotStart);

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(m_szAppPath, szCmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return Fail(kCannotStart);
    ::CloseHandle(pi.hThread);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    if (!::GetExitCodeProcess(pi.hProcess, &code))
        code = 1;
    ::CloseHandle(pi.hProcess);
    // The editor ends with 0 whether or not it wrote a result; anything else means it could
    // not take the picture, and the file may still hold what was handed over.
    return code == 0;
}

bool CMFCPlugInApp::ReadResult()
{
    FilterRecord* r = m_pFilterRecord;
    if (r->planes == 3) {
        char szPsd[kPathSize];
        if (!PsdPath(szPsd) || ::GetFileAttributesA(szPsd) == INVALID_FILE_ATTRIBUTES)
            return true;
        char szHost[kPathSize] = {};
        const DWORD n = ::GetModuleFileNameA(nullptr, szHost, (DWORD)kPathSize);
        if (n == 0 || n >= kPathSize)
            return true;
        char szParam[kPathSize + 2];
        _snprintf(szParam, sizeof szParam, "\"%s\"", szPsd);
        szParam[sizeof szParam - 1] = 0;
        ::ShellExecuteA(nullptr, "open", szHost, szParam, nullptr, SW_SHOW);
        return true;
    }

    FILE* f = fopen(m_szTempPath, "rb");
    if (!f)
        return true;  // the editor ended without a result
    unsigned char header[plugin::kExchangeHeaderSize];
    int32_t fw = 0, fh = 0;
    bool ok = fread(header, 1, sizeof header, f) == sizeof header;
    if (ok)
        plugin::GetExchangeHeader(header, &fw, &fh);
    const int64_t size = ok && _fseeki64(f, 0, SEEK_END) == 0 ? _ftelli64(f) : -1;
    ok = ok && size >= 0 && plugin::ResultFits((uint64_t)size, fw, fh, m_nWidth, m_nHeight) &&
         _fseeki64(f, (int64_t)plugin::kExchangeHeaderSize, SEEK_SET) == 0;

    // The whole answer is read before the host's picture is touched: a short file leaves it
    // as it was.
    const size_t rowBytes = (size_t)m_nWidth * 4;
    const size_t total = rowBytes * (size_t)m_nHeight;
    unsigned char* pixels = ok ? (unsigned char*)malloc(total) : nullptr;
    ok = pixels && fread(pixels, 1, total, f) == total;
    fclose(f);
    if (!ok || !r->outData || r->outRowBytes < 0 || (size_t)r->outRowBytes < rowBytes) {
        free(pixels);
        return Fail(ok ? kBadFormat : kBadResult);
    }

    unsigned char* out = (unsigned char*)r->outData;
    for (int32_t y = 0; y < m_nHeight; ++y, out += r->outRowBytes)
        plugin::PremultiplyRow(pixels + rowBytes * y, out, m_nWidth);
    free(pixels);
    return true;
}

}  // namespace

extern "C" __declspec(dllexport) void PluginMain(int16_t selector, FilterRecord* pRecord, intptr_t* pData,
                                                 int16_t* pResult)
{
    g_PlugIn.Entry(selector, pRecord, pData, pResult);
}
