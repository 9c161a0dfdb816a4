// The plug-ins' steps that need no host and no Windows: the error text handed to the host, the
// check of the picture the editor gives back and the conversion of its pixels.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace plugin {

// Size of the host's error-string buffer: a length byte and at most 255 characters.
const size_t kErrorStringSize = 256;

// Puts text into the host's 256-byte buffer as a length-prefixed string cut to 255 characters.
// The closing zero is written only where it still fits inside the buffer.
void CopyErrorText(unsigned char* pDest, const char* pszText);

// The exchange file's header: width and height, signed 32-bit little-endian.
const size_t kExchangeHeaderSize = 8;
void PutExchangeHeader(unsigned char* pHeader, int32_t w, int32_t h);
void GetExchangeHeader(const unsigned char* pHeader, int32_t* pW, int32_t* pH);

// Whether a result file of nFileSize bytes whose header says fileW x fileH is the editor's
// answer for a w x h picture: the same size, and exactly H rows of W pixels of 4 bytes.
bool ResultFits(uint64_t nFileSize, int32_t fileW, int32_t fileH, int32_t w, int32_t h);

// One row of the editor's result (B, G, R, A per pixel) into the host's order (R, G, B, A),
// each colour premultiplied by A, as a host expects from a filter with a black matte.
void PremultiplyRow(const unsigned char* pBgra, unsigned char* pRgba, int32_t w);

}  // namespace plugin
