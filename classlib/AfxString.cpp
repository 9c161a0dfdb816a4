/*
 * Implements slicing, searching, editing, formatting and raw buffer access on the single
 * std::string that holds the text. Positions and counts are in bytes, so a double-byte character
 * counts as two. Left, Right and the one-argument Mid all end in the two-argument Mid, which does
 * the final clamping to the text. Searches answer -1 when nothing is found, and edits change the
 * text in place. A caller that writes through GetBuffer or GetBufferSetLength calls ReleaseBuffer
 * afterwards to set the real length.
 */
#include "classlib/AfxString.h"

#include <cstdio>
#include <cstring>

#include "classlib/WinApp.h"

namespace {
// Changes A to Z only, whatever the C locale, so bytes of 0x80 and above pass through unchanged.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

int CString::Compare(LPCSTR psz) const
{
    // Null compares as the empty string. The comparison ends at the first zero byte, even when the
    // stored text goes on after it.
    return strcmp(m_str.c_str(), psz ? psz : "");
}

int CString::CompareNoCase(LPCSTR psz) const
{
    const unsigned char* a = (const unsigned char*)m_str.c_str();
    const unsigned char* b = (const unsigned char*)(psz ? psz : "");
    for (;; ++a, ++b) {
        // The casts back to unsigned char make bytes above 0x7F sort after the ASCII letters, as
        // they do in Compare.
        int ca = (unsigned char)AsciiLower((char)*a), cb = (unsigned char)AsciiLower((char)*b);
        // The shorter text ends the loop with its terminator: "ab" against "ABC" reaches 0 and 'c'
        // and returns -99.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

CString CString::Mid(int nFirst) const
{
    // A start behind the end makes this count negative, which the other overload turns into an
    // empty result: start 7 in 5 bytes gives -2, then 0.
    return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst));
}

CString CString::Mid(int nFirst, int nCount) const
{
    int n = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst > n)
        nFirst = n;
    if (nCount < 0)
        nCount = 0;
    // Comparing with the remaining length avoids the overflow that nFirst + nCount could have. In
    // 5 bytes, Mid(3, 10) keeps start 3 and cuts the count to 2.
    if (nCount > n - nFirst)
        nCount = n - nFirst;
    return CString(m_str.c_str() + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    int n = GetLength();
    if (nCount < 0)
        nCount = 0;
    if (nCount > n)
        nCount = n;
    return Mid(n - nCount, nCount);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t p = m_str.find(ch, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(LPCSTR pszSub, int nStart) const
{
    // A start equal to the length is allowed. An empty pszSub matches right at nStart, even there.
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    size_t p = m_str.find(pszSub, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_str.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    // An empty search text would match at every position and the loop would not end.
    if (!pszOld || !*pszOld)
        return 0;
    // Both texts are copied first, because either pointer may point into m_str, which the loop
    // rewrites.
    std::string from(pszOld), to(pszNew ? pszNew : "");
    int n = 0;
    // The search goes on behind the inserted text, so a replacement that contains the old text is
    // not replaced again: "a" to "aa" in "aba" gives "aabaa" and a count of 2.
    for (size_t p = m_str.find(from); p != std::string::npos; p = m_str.find(from, p + to.size())) {
        m_str.replace(p, from.size(), to);
        ++n;
    }
    return n;
}

int CString::Insert(int nIndex, char ch)
{
    return Insert(nIndex, CString(ch));
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > GetLength())
        nIndex = GetLength();
    // The index is clamped by now, as std::string::insert throws for one behind the end. Null
    // inserts nothing.
    m_str.insert((size_t)nIndex, psz ? psz : "");
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    // erase cuts an oversized count itself: Delete(3, 100) on 5 bytes leaves 3. An index at or
    // behind the end deletes nothing.
    if (nIndex < GetLength() && nCount > 0)
        m_str.erase((size_t)nIndex, (size_t)nCount);
    return GetLength();
}

CString& CString::MakeUpper()
{
    for (char& c : m_str)
        c = AsciiUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_str)
        c = AsciiLower(c);
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    va_list copy;
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    // Without a buffer, vsnprintf only returns the length it needs, terminator not counted: "%d"
    // with 125 gives 3.
    int n = vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // One byte more for the terminator that vsnprintf writes; the resize below takes it off again.
    std::string out((size_t)n + 1, '\0');
    vsnprintf(&out[0], out.size(), pszFormat, args);
    out.resize((size_t)n);
    // The old text lives until this swap, so an argument may point into this same string.
    m_str.swap(out);
}

BOOL CString::LoadString(UINT nID)
{
    char buf[1024];
    int n = ::LoadStringA(AfxGetResourceHandle(), nID, buf, (int)sizeof(buf));
    if (n <= 0) {
        // A failed load leaves an empty string, not the previous text.
        m_str.clear();
        return FALSE;
    }
    m_str.assign(buf, (size_t)n);
    return TRUE;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    // Only grows: the length becomes nMinBufLength, padded with zeros, until ReleaseBuffer sets
    // the real one.
    if (nMinBufLength > GetLength())
        m_str.resize((size_t)nMinBufLength);
    return &m_str[0];
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(nNewLength > 0 ? (size_t)nNewLength : 0);
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // Needs a zero-terminated text in the buffer; a caller that wrote bytes containing zeros must
    // pass the length.
    if (nNewLength < 0)
        nNewLength = (int)strlen(m_str.c_str());
    // Releasing can shorten the string but never lengthen it.
    if ((size_t)nNewLength > m_str.size())
        nNewLength = (int)m_str.size();
    m_str.resize((size_t)nNewLength);
}
