#include "classlib/WinThread.h"

#include <process.h>

#include <vector>

#include "classlib/HandleMap.h"
#include "classlib/WinApp.h"
#include "classlib/Wnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
thread_local CWinThread* t_pThread = nullptr;
thread_local fl_detail::TempMapBase* t_pTempMaps = nullptr;
}  // namespace

void fl_detail::RegisterTempMap(TempMapBase* pMap)
{
    pMap->next = t_pTempMaps;
    t_pTempMaps = pMap;
}

void AfxDeleteTempMaps()
{
    for (fl_detail::TempMapBase* p = t_pTempMaps; p; p = p->next)
        p->Clear();
}

CWinThread* AfxGetThread()
{
    return t_pThread ? t_pThread : AfxGetApp();
}

void FlSetCurrentThread(CWinThread* pThread)
{
    t_pThread = pThread;
}

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (m_hThread)
        return FALSE;
    // started suspended, so that the handle is stored before a thread that ends at once can
    // delete its object
    unsigned id = 0;
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = (HANDLE)h;
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

unsigned __stdcall CWinThread::ThreadEntry(void* pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    t_pThread = pThread;
    pThread->m_nThreadID = ::GetCurrentThreadId();
    // make sure the thread has a message queue before anyone posts to it
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    int nResult = pThread->InitInstance() ? pThread->Run() : pThread->ExitInstance();
    AfxDeleteTempMaps();
    t_pThread = nullptr;
    if (pThread->m_bAutoDelete)
        pThread->Delete();
    return (unsigned)nResult;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return (int)m_msgCur.wParam;
}

void CWinThread::Delete()
{
    delete this;
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd)
        return m_pActiveWnd;
    if (m_pMainWnd)
        return m_pMainWnd;
    CWinApp* pApp = AfxGetApp();
    return (pApp && pApp != this) ? pApp->m_pMainWnd : nullptr;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    BOOL got = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    if (got == 0 || got == -1)
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // painting and the caret's blink timer come by themselves: they do not start idle work
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        // Only for a main window of this thread: a worker that sent to the user-interface
        // thread's windows would wait on a thread that may itself be waiting for the worker.
        CWnd* pMain = m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
        if (pMain && pMain->m_hWnd && ::GetWindowThreadProcessId(pMain->m_hWnd, nullptr) == ::GetCurrentThreadId() &&
            ::IsWindowVisible(pMain->m_hWnd)) {
            ::SendMessageA(pMain->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMain->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg)
{
    const MsgMapEntry* e = FindEntry(GetMessageMap(), pMsg->message, 0, 0);
    if (!e)
        return FALSE;
    MsgCall call = {pMsg->message, pMsg->wParam, pMsg->lParam, 0, 0, nullptr};
    e->pfn(this, call);
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg->hwnd && DispatchThreadMessage(pMsg))
        return TRUE;
    return AfxWalkPreTranslate(GetMainWnd(), pMsg);
}

BOOL AfxWalkPreTranslate(CWnd* pMainWnd, MSG* pMsg)
{
    HWND hStop = pMainWnd ? pMainWnd->m_hWnd : nullptr;
    BOOL bReachedMain = FALSE;
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hStop) {
            bReachedMain = TRUE;
            break;
        }
    }
    // a last chance for the main window (its accelerators) when the message came from a window
    // outside it
    if (pMsg->hwnd && hStop && !bReachedMain && CWnd::FromHandlePermanent(hStop) == pMainWnd)
        return pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}
