/*
 * Reads what plug-ins leave on disk. For a picture, the header and the file's length settle the
 * pixel size, the rows are decoded into a private document, and only a complete one is handed to
 * the caller's document. The folder lookup is separate text parsing that shares just the file
 * closing, which happens on every return.
 */
#include "core/PluginExchange.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/LayerDoc.h"
#include "imaging/ByteOrder.h"
#include "imaging/FileOffset.h"

int PluginBytesPerPixel(int64_t fileSize, int width, int height)
{
    // Width and height below 2^31 keep the product of the three below 2^64.
    if (width <= 0 || height <= 0 || fileSize <= 8)
        return 3;
    // For 100 x 50 this is 15000: a file of 15008 bytes gives 3, as 15000 is not below 15000, and
    // one of 20008 bytes gives 4.
    const uint64_t three = (uint64_t)width * (uint64_t)height * 3;
    return three < (uint64_t)(fileSize - 8) ? 4 : 3;
}

namespace {

struct FileCloser {
    FILE* fp;
    ~FileCloser()
    {
        if (fp)
            fclose(fp);
    }
};

}  // namespace

int ReadPluginExchange(const char* lpszPath, CLayerDoc* pDoc, DWORD dwFill, int* pnBpp)
{
    if (!lpszPath || !pDoc)
        return PLUGIN_READ_CANNOT_OPEN;
    FileCloser file{fopen(lpszPath, "rb")};
    if (!file.fp)
        return PLUGIN_READ_CANNOT_OPEN;
    const int64_t size = BytesLeft(file.fp);
    unsigned char header[8];
    if (size < 8 || fread(header, 1, sizeof header, file.fp) != sizeof header)
        return PLUGIN_READ_DAMAGED;
    const int width = (int)GetLe32(header);
    const int height = (int)GetLe32(header + 4);
    // A header value of 2^31 or more turns negative in the cast and is refused here, so the
    // unsigned products below start from positive sides.
    if (width <= 0 || height <= 0)
        return PLUGIN_READ_DAMAGED;
    const int bpp = PluginBytesPerPixel(size, width, height);
    if ((uint64_t)width * (uint64_t)height * (uint64_t)bpp > (uint64_t)(size - 8))
        return PLUGIN_READ_DAMAGED;
    // The file holds every row, so the row and the picture are no bigger than the file.
    const size_t rowBytes = (size_t)width * (size_t)bpp;
    std::vector<unsigned char> row;
    CLayerDoc read;
    try {
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        return PLUGIN_READ_NO_MEMORY;
    }
    if (!read.CreateFilled(width, height, dwFill))
        return PLUGIN_READ_NO_MEMORY;
    CLPImage& image = read.GetLayer(0)->m_Image;
    for (int y = 0; y < height; ++y) {
        if (fread(row.data(), 1, rowBytes, file.fp) != rowBytes)
            return PLUGIN_READ_DAMAGED;
        CPixel* out = image.GetBuffer(0, y);
        const unsigned char* in = row.data();
        for (int x = 0; x < width; ++x, in += bpp)
            out[x] = CPixel::FromBGRA(in[2], in[1], in[0], 255);
    }
    read.UpdateSizeFromBackground();
    {
        // The lock is held just for the handover, not while the file is read; every failure has
        // returned before this point.
        CDocLockScope lock(pDoc);
        pDoc->TakeContentFrom(&read);
    }
    if (pnBpp)
        *pnBpp = bpp;
    return PLUGIN_READ_OK;
}

BOOL ReadInstalledPluginFolder(const char* lpszIniPath, char* pszFolder, size_t nSize)
{
    if (!lpszIniPath || !pszFolder || !nSize)
        return FALSE;
    pszFolder[0] = 0;
    FileCloser file{fopen(lpszIniPath, "r")};
    if (!file.fp)
        return FALSE;
    char line[512];
    bool lineStart = true;
    while (fgets(line, sizeof line, file.fp)) {
        const size_t len = strlen(line);
        const bool wasStart = lineStart;
        // A piece without its line end is the start of a line longer than the buffer (or the
        // file's last line): what follows it belongs to the same line.
        lineStart = len > 0 && line[len - 1] == '\n';
        if (!wasStart || len < 5)
            continue;
        bool isPath = true;
        // Setting bit 0x20 lowers the case of the letters and leaves '=' as it is, since that
        // character already has the bit.
        for (int i = 0; i < 5 && isPath; ++i)
            isPath = (line[i] | 0x20) == ("path="[i] | 0x20);
        if (!isPath)
            continue;
        size_t n = len - 5;
        while (n && (line[5 + n - 1] == '\r' || line[5 + n - 1] == '\n'))
            n--;
        // The first matching line decides: an empty or too long folder ends the search, with
        // pszFolder still the empty string set above. Refusing n equal to nSize keeps room for the
        // terminating zero.
        if (!n || n >= nSize)
            return FALSE;
        memcpy(pszFolder, line + 5, n);
        pszFolder[n] = 0;
        return TRUE;
    }
    return FALSE;
}
