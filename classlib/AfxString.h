// CString: the program's byte string (GBK text), with printf-style formatting. Comparisons
// and case changes work on ASCII letters only, so that double-byte characters stay intact.
#pragma once

#include <cstdarg>
#include <string>

#include "classlib/Object.h"

#ifdef __MINGW_PRINTF_FORMAT
// Lets the compiler check the arguments against the format string. On MinGW the macro names the
// printf flavour that its stdio headers are set to use.
#define FL_PRINTF_FORMAT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#else
#define FL_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif

// Owns its bytes in a std::string, so copies are independent of each other. Null pointers count as
// empty text in construction, assignment, appending and comparison. The stored length may span
// zero bytes, but whatever reads the text as an LPCSTR stops at the first one.
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) = default;
    CString(LPCSTR psz) : m_str(psz ? psz : "") {}
    // Takes exactly nLength bytes, zeros included, so pch needs no terminator. Null or a length of
    // zero or less gives an empty string.
    CString(LPCSTR pch, int nLength) : m_str(pch && nLength > 0 ? std::string(pch, (size_t)nLength) : std::string()) {}
    // A repeat count of zero or less gives an empty string.
    CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? (size_t)nRepeat : 0, ch) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) = default;
    CString& operator=(LPCSTR psz) { m_str = psz ? psz : ""; return *this; }
    CString& operator=(char ch) { m_str.assign(1, ch); return *this; }

    int GetLength() const { return (int)m_str.size(); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The pointer holds only until the string is next changed or destroyed. Variadic calls such as
    // Format do not apply this conversion, so a CString argument for %s needs a cast to LPCSTR.
    operator LPCSTR() const { return m_str.c_str(); }
    LPCSTR GetString() const { return m_str.c_str(); }

    // The index is not checked. Reading at the length itself gives the terminating zero.
    char GetAt(int nIndex) const { return m_str[(size_t)nIndex]; }
    // nIndex must be below the length; writing here does not extend the text.
    void SetAt(int nIndex, char ch) { m_str[(size_t)nIndex] = ch; }
    char operator[](int nIndex) const { return m_str[(size_t)nIndex]; }

    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(LPCSTR psz) { if (psz) m_str += psz; return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { TrimRight(); return TrimLeft(); }

    // The hidden this pointer counts as argument 1, so the format string is 2 and the first value
    // is 3.
    void Format(LPCSTR pszFormat, ...) FL_PRINTF_FORMAT(2, 3);
    void FormatV(LPCSTR pszFormat, va_list args);
    BOOL LoadString(UINT nID);

    // Direct access for API calls that fill a buffer: GetBuffer gives room for at least
    // nMinBufLength characters and the terminator; ReleaseBuffer(-1) takes the length up to the
    // first zero.
    LPSTR GetBuffer(int nMinBufLength = 0);
    // Makes the length exactly nNewLength, cutting the text or padding it with zeros; a negative
    // length gives an empty string.
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    std::string m_str;
};

// Each form copies the left operand and appends the right one to the copy, so the operands stay
// unchanged.
inline CString operator+(const CString& a, const CString& b) { CString s(a); s += b; return s; }
inline CString operator+(const CString& a, LPCSTR b) { CString s(a); s += b; return s; }
inline CString operator+(LPCSTR a, const CString& b) { CString s(a); s += b; return s; }
inline CString operator+(const CString& a, char b) { CString s(a); s += b; return s; }
inline CString operator+(char a, const CString& b) { CString s(a); s += b; return s; }

// Equality is case-sensitive and, through Compare, ends at the first zero byte. The LPCSTR
// overloads are needed: without them a comparison with a literal would be ambiguous between
// converting the literal to CString and comparing raw pointers.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
// Orders by byte value, so "Z" comes before "a".
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
