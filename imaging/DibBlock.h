// The device-independent bitmap that pictures travel in between programs (the clipboard's
// CF_DIB): an information header (40 bytes, or a longer one that begins the same way), a colour
// table, then the rows, each padded to a multiple of 4 bytes. The block comes from another
// program, so the reader trusts nothing in it.
#pragma once

#include "LPImage.h"
#include "WinTypes.h"

#include <cstddef>

// The longest side of a picture we take.
const int DIB_MAX_SIDE = 20000;

// Reads the n bytes at d into image (created at the picture's size; rows top-down, BGRA). Taken
// are uncompressed pictures of 1, 4, 8, 24 or 32 bits, sides from 1 to DIB_MAX_SIDE, either row
// order, whose colour table and rows lie wholly inside the block. Palette pictures are opaque,
// and an index beyond the colour table gives opaque black. A 32-bit picture's fourth byte is its
// alpha, unless that byte is 0 everywhere: most programs leave it so, and then the picture is
// opaque. FALSE, with image unchanged, for anything else or when there is no memory for it.
BOOL ReadDibBlock(const BYTE* d, size_t n, CLPImage* image);

// Bytes of the block WriteDibBlock makes of image: a 40-byte header and the rows (32 bits: 4
// bytes a pixel without gaps; otherwise 24 bits: 3 bytes a pixel, rows padded to 4 bytes).
// 0 when the image has no pixels or the block would be too large to allocate.
size_t DibBlockBytes(const CLPImage& image, BOOL b32);

// Fills out, n bytes of at least DibBlockBytes, with the block: rows bottom-up (positive
// height), no colour table, the alpha as the fourth byte in the 32-bit form. FALSE, writing
// nothing, when n is too small.
BOOL WriteDibBlock(const CLPImage& image, BOOL b32, BYTE* out, size_t n);
