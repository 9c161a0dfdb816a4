// The program keeps every text in code page 936 (GBK): a byte 0x81..0xFE starts a character of
// two bytes whose second byte may be any of 0x40..0xFE, '\\' (0x5C) and letters among them, so a
// text is walked by whole characters, never byte by byte. 0x80 and 0xFF stand alone. This is the
// one reading of a lead byte for the whole program; it does not depend on the code page the
// system happens to run in.
#pragma once

#include <cstddef>

inline bool IsLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

// Bytes of the character that starts at p in a zero-ended text: 2 for a lead byte followed by
// another byte, else 1 (a lead byte just before the end stands alone).
inline size_t CharBytes(const char* p)
{
    return (IsLeadByte((unsigned char)p[0]) && p[1]) ? 2 : 1;
}

// The same within a text that ends at end rather than at a zero.
inline size_t CharBytes(const char* p, const char* end)
{
    return (IsLeadByte((unsigned char)p[0]) && p + 1 < end) ? 2 : 1;
}

// Whether the text of len bytes ends in a '\\' that is a character of its own, not the second
// byte of a double-byte character.
inline bool EndsWithBackslash(const char* text, size_t len)
{
    bool last = false;
    for (size_t i = 0; i < len;) {
        const size_t step = CharBytes(text + i, text + len);
        last = step == 1 && text[i] == '\\';
        i += step;
    }
    return last;
}
