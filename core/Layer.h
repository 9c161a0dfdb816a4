// One layer of a layered picture, and the text layer that keeps its text and style so the
// text can be edited again.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

#include <cstdint>
#include <cstdio>

// Layer kinds as stored in files.
enum { LAYER_KIND_IMAGE = 0, LAYER_KIND_TEXT = 1 };

// The style shared by the text tool, the text layer and the text renderer. Files keep it as
// exactly 72 bytes; the last 4 are the slot of the text pointer, whose stored value means
// nothing (see TextStyleToBytes / TextStyleFromBytes).
struct TextStyle {
    int32_t align;      // -1 left, 0 centre, 1 right
    int32_t vertical;   // 1: vertical text
    int32_t antialias;  // 1: smoothed
    int32_t bold;
    int32_t italic;
    int32_t underline;
    BYTE color[4];      // blue, green, red, alpha
    char face[32];
    int32_t charset;    // low byte used
    int32_t size;       // character height in pixels
    char* text;         // the owner's text buffer
};

const int TEXT_STYLE_BYTES = 72;
// Field by field, little-endian, the pointer slot written as 0, so the 64-bit build stores
// the same 72 bytes as the 32-bit program.
void TextStyleToBytes(const TextStyle& style, BYTE out[TEXT_STYLE_BYTES]);
// Reads the 72 bytes back; the text pointer becomes ownerText.
void TextStyleFromBytes(const BYTE in[TEXT_STYLE_BYTES], TextStyle* style, char* ownerText);

class CLayer {
public:
    int m_x;
    int m_y;
    CLPChannel* m_pMask;  // one of the document's mask channels, or NULL; not owned
    char m_szName[32];
    BYTE m_nOpacity;
    BYTE m_nBlendMode;
    CLPImage m_Image;
    int m_bVisible;
    int m_nKind;

    CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // The layer's extra block for files. Without ppData only the size; with it, a new block
    // (malloc'd, the caller frees it) of that size. FALSE when it cannot be allocated.
    virtual BOOL GetExtraData(int* pSize, void** ppData);
    // Writes the layer's record, extra block and pixels at the stream's position (bLoad:
    // nothing to do, layers are read by the document). FALSE on a short write.
    virtual BOOL Serialize(FILE* fp, BOOL bLoad);
    // Virtual so that the document can delete text layers through this class.
    virtual ~CLayer();

    // Sets the name, cut to 31 bytes.
    void SetName(const char* name);
    RECT GetRect() const;
    RECT GetContentRect() const;
    BOOL TrimToContent();
};

class CTextLayer : public CLayer {
public:
    enum { EXTRA_BYTES = 1100, MAX_TEXT = 1023 };
    TextStyle m_Style;
    char m_szText[1024];

    CTextLayer();
    BOOL GetExtraData(int* pSize, void** ppData) override;
    // Takes back a block of EXTRA_BYTES made by GetExtraData.
    void SetExtraData(const void* block);
};
