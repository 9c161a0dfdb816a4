// What the code-page conversion needs of the operating system; one source file for each.
#pragma once

#include <cstdint>

namespace codepage {

// The code-page bytes of one character given as its one or two UTF-16 code units; at most
// 4 bytes go to out. Returns their count, 0 when the code page has no such character, or -1
// when the system cannot convert to the code page at all.
int CharToCodePage(const uint16_t* units, int count, char out[4]);

}  // namespace codepage
