// The main frame's status bar with a progress gauge in its right-most 200 pixels: the skin
// image "progress.png" over the button face, its columns grey beyond the percentage, and the
// percentage written over it.
#pragma once

#include <atomic>

#include "classlib/Afx.h"
#include "imaging/LPImage.h"

class CProgressStatusBar : public CStatusBar {
public:
    CProgressStatusBar();
    ~CProgressStatusBar() override;

    // Any thread. Below 0 or above 100 counts as 100; 0 removes the gauge at the next paint.
    // From another thread than the bar's the value is handed over by a posted message, so
    // that the gauge is composed and painted on the bar's own thread only. The bar's own
    // thread is the one its window belongs to (before there is a window, the one that made
    // the object); a value from another thread before the window exists is shown once it does.
    // Virtual so that a test can note each value where the worker's progress arrives.
    virtual void SetProgress(int nPercent);
    int GetPercent() const { return m_nPercent; }
    // Loads the skin file into m_Image and copies it into m_DrawImage; 1, or 0 on failure.
    int LoadImage(LPCSTR lpszSkinFile);
    // Bar's own thread only. Virtual so that a test can hold the bar's thread in the middle
    // of taking a value over.
    virtual void BuildImage(int nPercent);

    int m_nPercent;
    CLPImage m_Image;
    CLPImage m_DrawImage;
    int m_bShown;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    LRESULT OnPostedProgress(WPARAM wParam, LPARAM lParam);
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // Takes a valid percentage on the bar's own thread: stores, composes, invalidates.
    void ApplyProgress(int nPercent);
    // Under g_StatusBarLock: posts the hand-off message unless one is on its way already.
    void PostLatest();

    DWORD m_dwThreadId;                 // the thread that made the object
    HWND m_hWndPost;                    // the bar's window for other threads; under g_StatusBarLock
    std::atomic<int> m_nPostedPercent;  // the latest value set from any thread
    std::atomic<bool> m_bPostPending;   // a hand-off message is on its way
    bool m_bWaitingForWindow;           // a value came from another thread before the window; under the lock
};

// The main frame's status bar; null while none exists. Read and called through only under
// g_StatusBarLock: the frame may destroy the bar while the worker thread reports progress.
extern CProgressStatusBar* g_pStatusBar;
// Guards g_pStatusBar and the bar's hand-off to other threads. Defined with the global
// objects, so that it outlives the worker thread.
extern CCriticalSection g_StatusBarLock;
