/*
 * Settles where a photograph's cut-out is written and which key colour it is keyed with. The path
 * is built from the name BatchFileName finds, with every length checked before anything is joined.
 * The colour comes from a border estimate, an average around a picked point or a fixed value. The
 * functions keep no state between calls.
 */
#include "engine/BatchFileEntry.h"

#include <cstring>

#include "engine/BlueMatting.h"
#include "imaging/LeadByte.h"

const char* BatchFileName(const char* lpszPath)
{
    if (!lpszPath)
        return "";
    const char* name = lpszPath;
    for (const char* p = lpszPath; *p;) {
        const size_t step = CharBytes(p);
        // Only a single-byte character can be a separator; the step jumps over a second byte that
        // looks like one.
        if (step == 1 && (*p == '\\' || *p == '/' || *p == ':'))
            name = p + 1;
        p += step;
    }
    return name;
}

BOOL MakeBatchOutputPath(const char* lpszFolder, const char* lpszRename, BOOL bPrefix, const char* lpszPhoto,
                         std::string& strOut)
{
    strOut.clear();
    const char* folder = lpszFolder ? lpszFolder : "";
    const char* rename = lpszRename ? lpszRename : "";
    const char* photo = lpszPhoto ? lpszPhoto : "";

    // The name: what follows the last separator, up to its last dot.
    const char* name = BatchFileName(photo);
    const char* dot = nullptr;
    for (const char* p = name; *p;) {
        const size_t step = CharBytes(p);
        if (step == 1 && *p == '.')
            dot = p;
        p += step;
    }
    // Only the last dot cuts: "a.b.jpg" gives "a.b", and a name without a dot is kept whole.
    const size_t nameLen = dot ? (size_t)(dot - name) : strlen(name);

    const size_t folderLen = strlen(folder);
    // A folder ending in a double-byte character whose second byte is 0x5C still needs its
    // separator.
    const BOOL bSlash = folderLen > 0 && !EndsWithBackslash(folder, folderLen) && folder[folderLen - 1] != '/';
    const size_t renameLen = strlen(rename);
    if (folderLen + (bSlash ? 1 : 0) > 511 || nameLen > 255 || renameLen > 255)
        return FALSE;
    // The 4 is the length of ".png"; the terminating zero is not counted.
    const size_t total = folderLen + (bSlash ? 1 : 0) + renameLen + nameLen + 4;
    if (total > 511)
        return FALSE;

    std::string path(folder);
    if (bSlash)
        path += '\\';
    if (bPrefix)
        path += rename;
    path.append(name, nameLen);
    if (!bPrefix)
        path += rename;
    path += ".png";
    strOut = path;
    return TRUE;
}

CPixel FourNeighbourMean(const CLPImage* pImage, int x, int y)
{
    // a photograph that is not there has no neighbours to read
    if (!pImage || !pImage->m_pData || pImage->m_nWidth == 0 || pImage->m_nHeight == 0)
        return CPixel::FromBGRA(0, 0, 0, 255);
    const CPixel a = pImage->GetSafePixel(x - 1, y);
    const CPixel b = pImage->GetSafePixel(x + 1, y);
    const CPixel c = pImage->GetSafePixel(x, y + 1);
    const CPixel d = pImage->GetSafePixel(x, y - 1);
    CPixel out;
    // The sum is formed as int, so four times 255 does not overflow; the division truncates, 101 /
    // 4 giving 25.
    out.blue = (BYTE)((a.blue + b.blue + c.blue + d.blue) / 4);
    out.green = (BYTE)((a.green + b.green + c.green + d.green) / 4);
    out.red = (BYTE)((a.red + b.red + c.red + d.red) / 4);
    out.alpha = 255;
    return out;
}

CPixel BatchKeyColor(const CLPImage* pPhoto, int nKeySource, int nPickX, int nPickY, CPixel fixed)
{
    switch (nKeySource) {
    case BATCH_KEY_ESTIMATED:
        return EstimateBorderColor(pPhoto);
    case BATCH_KEY_PICK_POINT:
        // Multiplying before dividing keeps the precision: 50 per cent of 199 columns is 9950 /
        // 100 = 99. At 100 per cent the point lies one past the last column, and the clamped reads
        // bring it back.
        return FourNeighbourMean(pPhoto, nPickX * (int)pPhoto->m_nWidth / 100, nPickY * (int)pPhoto->m_nHeight / 100);
    default:
        return fixed;
    }
}
