#include "core/CodePageSystem.h"

#include <iconv.h>

namespace codepage {

int CharToCodePage(const uint16_t* units, int count, char out[4])
{
    // The C library's converter; "CP936" is the Windows code page, which differs from plain
    // GBK in the single byte 0x80.
    iconv_t cd = iconv_open("CP936", "UTF-16BE");
    if (cd == (iconv_t)-1)
        return -1;
    char in[4];
    for (int i = 0; i < count && i < 2; i++) {
        in[2 * i] = (char)(units[i] >> 8);
        in[2 * i + 1] = (char)(units[i] & 0xFF);
    }
    char* inPtr = in;
    size_t inLeft = (size_t)(count < 2 ? count : 2) * 2;
    char* outPtr = out;
    size_t outLeft = 4;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == (size_t)-1 || inLeft != 0 || rc != 0)
        return 0;
    return (int)(4 - outLeft);
}

}  // namespace codepage
