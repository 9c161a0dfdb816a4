// CWaitCursor: the hourglass for as long as the object lives.
#pragma once

#include "classlib/WinApp.h"

class CWaitCursor {
public:
    CWaitCursor() { if (CWinApp* p = AfxGetApp()) p->BeginWaitCursor(); }
    ~CWaitCursor() { if (CWinApp* p = AfxGetApp()) p->EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { if (CWinApp* p = AfxGetApp()) p->RestoreWaitCursor(); }
};
