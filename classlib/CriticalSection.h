// CCriticalSection: a recursive lock for threads of this process.
#pragma once

#include "classlib/Object.h"

// Owns one Windows critical section from constructor to destructor. Lock waits without a time
// limit, and each Lock needs its own Unlock on the same thread. Copying is deleted because a
// CRITICAL_SECTION must stay where it was initialized.
class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock() { ::EnterCriticalSection(&m_sect); return TRUE; }
    BOOL Unlock() { ::LeaveCriticalSection(&m_sect); return TRUE; }
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};
