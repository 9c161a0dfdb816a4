#include "MergeThread.h"

#include "CompositeDoc.h"
#include "IImageView.h"
#include "LayerMerge.h"

#include <chrono>
#include <thread>

FL_IMPLEMENT_THREAD_CLASS_RECORD(CMergeThread, CWinThread)

CMergeThread::CMergeThread()
{
    // the document owns this object and outlives the thread
    m_bAutoDelete = FALSE;
}

CMergeThread::~CMergeThread()
{
    Stop();
}

BOOL CMergeThread::Start()
{
    if (m_bStarted)
        return TRUE;
    m_bStopRequested = FALSE;
    m_bStarted = CreateThread();
    return m_bStarted;
}

void CMergeThread::Stop()
{
    if (!m_bStarted)
        return;
    m_bStopRequested = TRUE;
    FlWaitForThread(*this);
    m_bStarted = FALSE;
}

BOOL CMergeThread::InitInstance()
{
    while (!m_bStopRequested) {
        if (m_bMergeRequested.exchange(FALSE)) {
            DoMerge();
            NotifyView();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // the body is done: ending here runs ExitInstance and ends the thread
    return FALSE;
}

int CMergeThread::ExitInstance()
{
    m_Lock.Lock();
    m_pTarget = nullptr;
    m_Lock.Unlock();
    return CWinThread::ExitInstance();
}

void CMergeThread::SetOwner(CCompositeDoc* doc)
{
    m_Lock.Lock();
    m_pOwner = doc;
    if (doc && doc->m_pView)
        m_hNotifyWnd = doc->m_pView->GetHwnd();
    m_Lock.Unlock();
}

void CMergeThread::ClearNotifyWindow()
{
    m_Lock.Lock();
    m_hNotifyWnd = nullptr;
    m_Lock.Unlock();
}

void CMergeThread::SetTarget(CLPImage* image)
{
    m_Lock.Lock();
    m_pTarget = image;
    m_Lock.Unlock();
}

void CMergeThread::DoMerge()
{
    m_Lock.Lock();
    // a failed merge leaves the composite as it was; the view is told all the same
    if (m_pOwner && m_pTarget)
        MergeLayers(m_pOwner, m_pTarget, TRUE);
    m_Lock.Unlock();
}

void CMergeThread::NotifyView()
{
    m_Lock.Lock();
    HWND hWnd = m_hNotifyWnd;
    m_Lock.Unlock();
    if (hWnd)
        FlPostToWindow(hWnd, WM_COMPOSITE_UPDATED);
}
