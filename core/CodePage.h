// Text from files that store it as UTF-16, turned into the program's code page (GBK, code
// page 936), in which every name and text of the program is kept.
#pragma once

#include <cstddef>
#include <cstdint>

// Converts count UTF-16 code units into out, as many whole characters as fit in outSize - 1
// bytes (a double-byte character is never cut in half), and ends it with a zero. A character
// the code page lacks becomes '?'. Returns the number of bytes written before the zero, or
// -1 when the system offers no conversion (out is then empty).
int Utf16ToCodePage(const uint16_t* text, int count, char* out, int outSize);

// Copies as much of the program's text src (GBK) as fits in size - 1 bytes into dst, in whole
// characters (a lead byte 0x81..0xFE and the byte after it are one), and ends it with a zero.
// A null src gives an empty text. Returns the bytes copied before the zero.
size_t CopyWholeChars(char* dst, size_t size, const char* src);
