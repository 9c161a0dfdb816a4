#include "canvas/ToolPlatform.h"

#include "core/IImageView.h"
#include "foundation/ProgressStatusBar.h"

CToolPlatform::~CToolPlatform() = default;

HWND CToolPlatform::SetCapture(HWND hWnd)
{
    return ::SetCapture(hWnd);
}

BOOL CToolPlatform::ReleaseCapture()
{
    return ::ReleaseCapture();
}

HWND CToolPlatform::GetCapture()
{
    return ::GetCapture();
}

HCURSOR CToolPlatform::LoadStandardCursor(LPCSTR lpszCursorName)
{
    return ::LoadCursorA(nullptr, lpszCursorName);
}

HCURSOR CToolPlatform::LoadCursor(UINT nIDResource)
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

HCURSOR CToolPlatform::SetCursor(HCURSOR hCursor)
{
    return ::SetCursor(hCursor);
}

int CToolPlatform::MessageBox(HWND hOwner, LPCSTR lpszText, UINT nType)
{
    if (!hOwner)
        return AfxMessageBox(lpszText, nType);
    return ::MessageBoxA(hOwner, lpszText, AfxGetAppName(), nType);
}

DWORD CToolPlatform::TickCount()
{
    return ::GetTickCount();
}

void CToolPlatform::Sleep(DWORD nMilliseconds)
{
    ::Sleep(nMilliseconds);
}

SHORT CToolPlatform::GetKeyState(int nVirtKey)
{
    return ::GetKeyState(nVirtKey);
}

void CToolPlatform::SetStatusText(LPCSTR lpszText)
{
    g_StatusBarLock.Lock();
    if (g_pStatusBar && g_pStatusBar->m_hWnd)
        g_pStatusBar->SetPaneText(0, lpszText ? lpszText : "", TRUE);
    g_StatusBarLock.Unlock();
}

// A context of our own rather than the class library's temporary wrapper, so that it stays
// valid however long the tool keeps it and goes the moment it is given back.
CDC* CToolPlatform::GetViewDC(IImageView* pView)
{
    HWND hWnd = pView ? pView->GetHwnd() : nullptr;
    if (!hWnd)
        return nullptr;
    HDC hDC = ::GetDC(hWnd);
    if (!hDC)
        return nullptr;
    CDC* pDC = new CDC;
    pDC->Attach(hDC);
    return pDC;
}

void CToolPlatform::ReleaseViewDC(IImageView*, CDC* pDC)
{
    if (!pDC)
        return;
    HDC hDC = pDC->Detach();
    delete pDC;
    // Given back to the window it came from, even if the view has changed windows meanwhile.
    if (hDC)
        ::ReleaseDC(::WindowFromDC(hDC), hDC);
}

namespace {
CToolPlatform& RealPlatform()
{
    static CToolPlatform real;
    return real;
}

CToolPlatform* g_pToolPlatform = nullptr;
}  // namespace

CToolPlatform& ToolPlatform()
{
    return g_pToolPlatform ? *g_pToolPlatform : RealPlatform();
}

CToolPlatform* SetToolPlatform(CToolPlatform* p)
{
    CToolPlatform* pOld = &ToolPlatform();
    g_pToolPlatform = p;
    return pOld;
}
