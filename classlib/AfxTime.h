// CTime: a point in time in whole seconds, read in local time.
#pragma once

#include <ctime>

#include "classlib/AfxString.h"

// Keeps seconds since the start of 1970 in UTC, and 0 when default-constructed. Comparisons and
// differences use these raw seconds, so the time zone does not matter to them. Each field getter
// converts to local time anew.
class CTime {
public:
    CTime() = default;
    explicit CTime(__time64_t t) : m_time(t) {}
    // Local time; nDST < 0 lets the C library decide about daylight saving.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

    static CTime GetCurrentTime() { return CTime(_time64(nullptr)); }
    __time64_t GetTime() const { return m_time; }

    // struct tm counts years from 1900 and months from 0, so a tm_year of 125 reads as 2025.
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
    CString Format(LPCSTR pszFormat) const;

    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    __time64_t operator-(CTime t) const { return m_time - t.m_time; }

private:
    struct tm Local() const;
    __time64_t m_time = 0;
};

inline CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    // _mktime64 carries fields that are out of range, so January 32 becomes February 1. A time it
    // cannot represent is stored as -1.
    m_time = _mktime64(&t);
}

inline struct tm CTime::Local() const
{
    struct tm t = {};
    _localtime64_s(&t, &m_time);
    return t;
}

inline CString CTime::Format(LPCSTR pszFormat) const
{
    char buf[256];
    struct tm t = Local();
    // strftime returns 0 when the text and its terminator do not fit into buf, and the result is
    // then an empty string.
    size_t n = strftime(buf, sizeof(buf), pszFormat, &t);
    return CString(buf, (int)n);
}
