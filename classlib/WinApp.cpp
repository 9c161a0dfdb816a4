/*
 * Starts the application, runs it and offers its process-wide services: names, profile settings,
 * message boxes, sockets and the wait cursor. The application object registers itself in its
 * constructor, and the free functions find it through that one pointer, so it must exist before
 * AfxWinMain runs. AfxWinMain fills in the instance data and default names, then calls
 * InitApplication, InitInstance and Run in that order. The profile methods depend on the profile
 * name set during this start.
 */
#include "classlib/WinApp.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "classlib/MessageMap.h"
#include "classlib/OleControlWnd.h"
#include "classlib/Wnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

void FlSetCurrentThread(CWinThread* pThread);

namespace {
CWinApp* g_pApp = nullptr;

// The names come from _strdup, so whoever replaces one must also allocate it with malloc or
// _strdup. Nulling the pointer makes a second call harmless.
void FreeString(LPCSTR& p)
{
    free((void*)p);
    p = nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    g_pApp = this;
    m_bAutoDelete = FALSE;
    if (lpszAppName)
        m_pszAppName = _strdup(lpszAppName);
}

CWinApp::~CWinApp()
{
    FreeString(m_pszAppName);
    FreeString(m_pszExeName);
    FreeString(m_pszProfileName);
    // Cleared only when this object is still the registered one; a later application object stays
    // in place.
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp* pApp = AfxGetApp();
    // Without an application object, or before its handle is set, the module of the running
    // program serves.
    return pApp && pApp->m_hInstance ? pApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

LPCSTR AfxGetAppName()
{
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "";
}

void AfxInitCommonControls()
{
    static LONG done = 0;
    // The exchange returns the old value, so only the first caller sees 0 and goes on.
    if (::InterlockedExchange(&done, 1))
        return;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                 ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_COOL_CLASSES};
    ::InitCommonControlsEx(&icc);
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    pApp->m_hInstance = hInstance ? hInstance : ::GetModuleHandleA(nullptr);
    pApp->m_hPrevInstance = hPrevInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->m_nThreadID = ::GetCurrentThreadId();
    FlSetCurrentThread(pApp);

    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(pApp->m_hInstance, path, MAX_PATH);
    // Reduces the path to the bare name: C:\Apps\Tool.exe becomes Tool. The dot is looked for
    // after the last backslash, so that one in a folder name cuts nothing off.
    char* base = strrchr(path, '\\');
    base = base ? base + 1 : path;
    char* dot = strrchr(base, '.');
    if (dot)
        *dot = 0;
    // Names that are already set are kept. The executable name comes first because the profile
    // name is built from it.
    if (!pApp->m_pszExeName)
        pApp->m_pszExeName = _strdup(base);
    if (!pApp->m_pszAppName) {
        CString title;
        // The title resource wins; without it the executable's name is used.
        pApp->m_pszAppName = _strdup(title.LoadString(AFX_IDS_APP_TITLE) ? (LPCSTR)title : base);
    }
    if (!pApp->m_pszProfileName) {
        // For example Tool.INI. A name without a path makes the profile functions use the Windows
        // directory.
        CString ini = CString(pApp->m_pszExeName) + ".INI";
        pApp->m_pszProfileName = _strdup(ini);
    }
    AfxInitCommonControls();
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    // The order counts: InitApplication may already rely on what AfxWinInit has filled in. A
    // failure here ends with -1, without ExitInstance.
    if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) || !pApp->InitApplication())
        return -1;
    int nResult;
    if (!pApp->InitInstance()) {
        // InitInstance may have made the window before it gave up, so the window is removed before
        // ExitInstance runs.
        if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd)
            pApp->m_pMainWnd->DestroyWindow();
        nResult = pApp->ExitInstance();
    } else {
        nResult = pApp->Run();  // ends with ExitInstance
    }
    // OLE, when the application turned it on, ends on the thread that began it
    AfxTermControlContainer();
    return nResult;
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // After WM_QUIT this is the code given to PostQuitMessage.
    return (int)m_msgCur.wParam;
}

int CWinApp::Run()
{
    // no main window: nothing could ever end the loop
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

void CWinApp::OnAppExit()
{
    // Sent as WM_CLOSE rather than destroying the window, so that the main window can still ask
    // the user or refuse.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        ::SendMessageA(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    HWND hOwner = AfxGetSafeOwner(nullptr);
    // Without an owner no window would be disabled by the box; MB_TASKMODAL disables the thread's
    // top-level windows instead.
    if (!hOwner)
        nType |= MB_TASKMODAL;
    return ::MessageBoxA(hOwner, lpszPrompt, AfxGetAppName(), nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp)
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBoxA(AfxGetSafeOwner(nullptr), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    CWinApp* pApp = AfxGetApp();
    // A help ID of -1 means that the prompt's own ID serves as the help ID.
    if (pApp)
        return pApp->DoMessageBox(text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
    return AfxMessageBox(text, nType, 0);
}

BOOL AfxSocketInit(WSADATA* lpwsaData)
{
    static LONG started = 0;
    // Only the first call starts Winsock. Later ones return TRUE, but with the caller's structure
    // zeroed, so the details must be taken from the first call.
    if (::InterlockedCompareExchange(&started, 1, 0) != 0) {
        if (lpwsaData)
            memset(lpwsaData, 0, sizeof(*lpwsaData));
        return TRUE;
    }
    WSADATA data;
    if (::WSAStartup(MAKEWORD(1, 1), lpwsaData ? lpwsaData : &data) != 0) {
        // Reset so that a later call can try again.
        started = 0;
        return FALSE;
    }
    // Registered only after a successful start, so one cleanup at exit matches the one startup.
    atexit([] { ::WSACleanup(); });
    return TRUE;
}

// ---- profile ----

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (!m_pszProfileName)
        return (UINT)nDefault;
    return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    // Enough for the longest int: -2147483648 has 11 characters plus the null.
    char buf[16];
    wsprintfA(buf, "%d", nValue);
    return WriteProfileString(lpszSection, lpszEntry, buf);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    if (!lpszDefault)
        lpszDefault = "";
    if (!m_pszProfileName)
        return lpszDefault;
    // grow the buffer until the value fits (the call truncates silently)
    for (DWORD size = 4096; size <= (1u << 20); size *= 4) {
        std::vector<char> buf(size);
        DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, buf.data(), size, m_pszProfileName);
        // A cut-off value returns size - 1, or size - 2 when a list of names was asked for, so
        // only less than that proves a fit. The first round accepts up to 4093 characters; the
        // buffer then grows fourfold up to 1 MB, beyond which the default is returned.
        if (n < size - 2)
            return CString(buf.data(), (int)n);
    }
    return lpszDefault;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (!m_pszProfileName)
        return FALSE;
    // A null value deletes the entry, and a null entry name deletes the whole section.
    return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const
{
    return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const
{
    return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName);
}

void CWinApp::BeginWaitCursor()
{
    HCURSOR hWait = ::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    HCURSOR hOld = ::SetCursor(hWait);
    // Only the outermost call saves the cursor; a nested one would save the hourglass itself.
    if (m_nWaitCursorCount++ == 0)
        m_hcurWaitCursorRestore = hOld;
}

void CWinApp::EndWaitCursor()
{
    // A surplus call is ignored, so the count cannot go below zero and upset the next pair.
    if (m_nWaitCursorCount <= 0)
        return;
    // The saved handle is null when no cursor was shown before; the arrow then takes its place.
    if (--m_nWaitCursorCount == 0)
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
}

void CWinApp::RestoreWaitCursor()
{
    // Puts the hourglass back after something else, such as a message box, has changed the cursor.
    // The count and the saved cursor stay as they are.
    if (m_nWaitCursorCount > 0)
        ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
}
