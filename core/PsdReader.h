// Reads a layered PSD file (version 1: greyscale or RGB, 8 or 16 bits; layer channels raw,
// PackBits or zlib-compressed, the merged picture raw or PackBits) into a layer document: up
// to 32 layers with their names, offsets, opacity, blend mode, visibility and user masks, or
// the merged picture for files without layers.
#pragma once

#include "imaging/WinTypes.h"

#include <cstdint>
#include <cstdio>

class CLayerDoc;
class CLayer;

// Error codes left in m_nError.
enum { PSD_ERR_OPEN = 101, PSD_ERR_READ = 102, PSD_ERR_COLOR_MODE = 103 };

class CPsdReader {
public:
    FILE* m_pFile;
    DWORD m_nConsumed;    // bytes read so far (the low 32 bits of the position)
    short m_nColorMode;   // 1 greyscale, 3 RGB
    short m_nDepth;       // 8 or 16
    BOOL m_bNegativeCount;  // the first alpha channel holds the merged transparency
    int m_nError;

    CPsdReader();
    // Closes the file.
    virtual ~CPsdReader();
    CPsdReader(const CPsdReader&) = delete;
    CPsdReader& operator=(const CPsdReader&) = delete;

    // 1 when the file was read; else 0 with m_nError 101 (cannot open) or 102.
    BOOL Read(const char* path, CLayerDoc* doc);

    virtual BOOL ReadHeader(CLayerDoc* doc);
    virtual BOOL SkipBlock();
    virtual BOOL ReadLayerInfo(CLayerDoc* doc);
    virtual BOOL ReadMergedImage(CLayerDoc* doc, const char* path);

    // PackBits: decodes in[0..inLength) into out, never past outSize bytes. Returns the
    // number of bytes written.
    static int UnpackBits(BYTE* out, int outSize, const BYTE* in, int inLength);

private:
    int64_t m_nPos;
    int64_t m_nFileSize;
    int m_nChannels;  // colour planes the header announces

    bool ReadBytes(void* buffer, int64_t count);
    bool Skip(int64_t count);
    bool SeekTo(int64_t pos);
    bool ReadU16(uint32_t* v);
    bool ReadU32(uint32_t* v);
    bool ReadI32(int32_t* v);
    // Reads one channel's pixel bytes (compression field included) of a width x height
    // plane into out (width * height bytes, 16-bit samples reduced to their high byte).
    bool ReadChannel(int64_t length, int width, int height, BYTE* out);
    // Decodes count bytes of PackBits data from the file into out (exactly outSize bytes).
    bool ReadPacked(int64_t count, BYTE* out, size_t outSize);
    // Inflates count bytes of zlib data from the file into out; the data must give exactly
    // outSize bytes.
    bool ReadZipped(int64_t count, BYTE* out, size_t outSize);
    // Looks through the additional layer information between from and end for the Unicode
    // layer name and, when there is one, puts it into name in the program's code page.
    void ReadUnicodeName(int64_t from, int64_t end, char name[32]);
    // Moves to the additional-information block that begins at from or in the padding after
    // it, before end; false when there is none.
    bool FindBlock(int64_t from, int64_t end);
};
