// One photograph of a batch of single-colour-backdrop cut-outs, as the batch dialog lists it
// and hands it to the batch review, and the rules both of them follow: where a photograph's
// cut-out is written and which key colour a photograph gets. Portable: the review that uses
// them is built and tested natively too.
#pragma once

#include <string>

#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "imaging/WinTypes.h"

// 768 bytes, kept by value.
struct BatchFileEntry {
    char szPath[512];         // full path of the photograph, at most 511 characters
    char szDisplayName[256];  // its file name and extension, as listed
};
static_assert(sizeof(BatchFileEntry) == 768, "fixed layout");

// How the key colour of each photograph is found.
enum { BATCH_KEY_ESTIMATED = 0, BATCH_KEY_PICK_POINT = 1, BATCH_KEY_FIXED = 2 };

// The file name and extension of a path: what follows its last separator, double-byte
// characters kept whole (a second byte may be a backslash).
const char* BatchFileName(const char* lpszPath);

// The output path of a photograph: "%s%s%s%s.png" with the folder (a backslash appended when
// it does not end in one of its own, not the second byte of a double-byte character), the
// rename text before (prefix) or after the photograph's name without folder and extension.
// FALSE, and strOut empty, when the folder is longer than 511 bytes, the name than 255 or the
// whole path than 511: the fixed buffers of the batch.
BOOL MakeBatchOutputPath(const char* lpszFolder, const char* lpszRename, BOOL bPrefix, const char* lpszPhoto,
                         std::string& strOut);

// The mean of the four neighbours (x - 1, y), (x + 1, y), (x, y + 1), (x, y - 1), each channel
// summed and divided by 4, reads clamped into the picture; alpha 255. Black without a picture.
CPixel FourNeighbourMean(const CLPImage* pImage, int x, int y);

// The key colour of one photograph by the key source: its border estimate, the four-neighbour
// mean at the pick point given in per cent of its width and height, or the fixed colour.
CPixel BatchKeyColor(const CLPImage* pPhoto, int nKeySource, int nPickX, int nPickY, CPixel fixed);
