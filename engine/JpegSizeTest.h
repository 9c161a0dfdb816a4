// How large the picture becomes as a JPEG file at a given quality, and what it looks like
// decoded again: the picture is saved to a temporary file through the codec library,
// measured, optionally loaded back into the destination, and the file deleted. The
// parameter block is one 32-bit int, the quality, handed to the codec unchanged.
#pragma once

#include "ImageProcessor.h"

class CJpegSizeTest : public CImageProcessor {
public:
    CJpegSizeTest();
    ~CJpegSizeTest() override;

    // Source and destination set with SetImages. Returns 0; 8 when the destination cannot
    // be prepared; E_FAIL for a bad block or when the file cannot be written or read back.
    HRESULT Process(const void* params) override;

    int GetCompressedSize() const { return m_nCompressedSize; }
    // Size of a file in bytes; 0 when it cannot be opened.
    static long GetFileLength(const char* path);

    int m_nQuality;         // quality of the last run
    int m_nCompressedSize;  // file size of the last run that could save
    int m_bReload;          // decode the file into the destination
};
