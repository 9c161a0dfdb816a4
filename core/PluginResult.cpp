#include "core/PluginResult.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/PsdWriter.h"
#include "imaging/ByteOrder.h"
#include "imaging/SafeSave.h"

namespace {

const char kPsdEnding[] = ".24bit.psd";

BOOL WriteRawResult(const char* path, const CLPImage* image)
{
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return FALSE;
    unsigned char header[8];
    PutLe32(header, image->m_nWidth);
    PutLe32(header + 4, image->m_nHeight);
    BOOL ok = fwrite(header, 1, sizeof(header), fp) == sizeof(header);
    std::vector<unsigned char> row;
    if (ok) {
        row.resize((size_t)image->m_nWidth * 4);
        for (UINT y = 0; ok && y < image->m_nHeight; ++y) {
            const CPixel* src = image->GetBuffer(0, (int)y);
            for (UINT x = 0; x < image->m_nWidth; ++x) {
                row[(size_t)x * 4] = src[x].blue;
                row[(size_t)x * 4 + 1] = src[x].green;
                row[(size_t)x * 4 + 2] = src[x].red;
                row[(size_t)x * 4 + 3] = src[x].alpha;
            }
            ok = fwrite(row.data(), 1, row.size(), fp) == row.size();
        }
    }
    if (fclose(fp) != 0)
        ok = FALSE;
    return ok;
}

}  // namespace

// Both forms are written aside and moved into place only when complete, as every other save:
// the plug-in reads whatever file it finds there, and a short one would give it rows that were
// never written.
BOOL WritePluginResult(const char* lpszExchangePath, int nBytesPerPixel, CLPImage* pImage)
{
    if (!lpszExchangePath || !*lpszExchangePath || !pImage || !pImage->m_pData)
        return FALSE;
    if (nBytesPerPixel == 3) {
        // The plug-in builds the same name in a buffer of the same size; a longer one would
        // name a file it never looks for.
        if (strlen(lpszExchangePath) + sizeof(kPsdEnding) > PLUGIN_PATH_BUFFER)
            return FALSE;
        std::string path(lpszExchangePath);
        path += kPsdEnding;
        return SaveReplacing(path.c_str(), [pImage](const char* newPath) { return CPsdWriter().Write(newPath, pImage); });
    }
    return SaveReplacing(lpszExchangePath, [pImage](const char* newPath) { return WriteRawResult(newPath, pImage); });
}
