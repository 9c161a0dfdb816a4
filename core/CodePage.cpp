/*
 * Both functions take text one whole character at a time and stop at the first that would leave no
 * room for the closing zero; one converts UTF-16, the other copies bytes.
 */
#include "CodePage.h"

#include "CodePageSystem.h"
#include "imaging/LeadByte.h"

#include <cstring>

int Utf16ToCodePage(const uint16_t* text, int count, char* out, int outSize)
{
    if (outSize <= 0)
        return 0;
    out[0] = 0;
    int written = 0;
    for (int i = 0; i < count;) {
        int units = 1;
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        // A high half without its low half stays one unit, skips the conversion below with n still
        // 0, and so becomes '?'.
        if (high && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            units = 2;
        char bytes[4];
        int n = 0;
        if (text[i] < 0x80) {  // ASCII is itself in the code page
            bytes[0] = (char)text[i];
            n = 1;
        } else if (units == 2 || text[i] < 0xD800 || text[i] > 0xDFFF) {  // not half a pair
            n = codepage::CharToCodePage(text + i, units, bytes);
            if (n < 0) {
                out[0] = 0;
                return -1;
            }
        }
        if (n <= 0 || n > 4) {
            bytes[0] = '?';
            n = 1;
        }
        // With outSize 4, a second double-byte character gives 2 + 2 > 3 and ends the loop, so 2
        // is returned.
        if (written + n > outSize - 1)
            break;
        memcpy(out + written, bytes, (size_t)n);
        written += n;
        i += units;
    }
    out[written] = 0;
    return written;
}

size_t CopyWholeChars(char* dst, size_t size, const char* src)
{
    if (size == 0)
        return 0;
    size_t n = 0;
    if (src) {
        const size_t len = strlen(src);
        while (n < len) {
            const unsigned char b = (unsigned char)src[n];
            // A lead byte that ends src counts as one byte, so n never passes len.
            const size_t step = (IsLeadByte(b) && n + 1 < len) ? 2 : 1;
            if (n + step > size - 1)
                break;
            n += step;
        }
        memcpy(dst, src, n);
    }
    dst[n] = 0;
    return n;
}
