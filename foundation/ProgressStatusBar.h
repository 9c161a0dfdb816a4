// The main frame's status bar with a progress gauge in its right-most 200 pixels: the skin
// image "progress.png" over the button face, its columns grey beyond the percentage, and the
// percentage written over it.
#pragma once

#include <atomic>

#include "classlib/Afx.h"
#include "core/LPImage.h"

class CProgressStatusBar : public CStatusBar {
public:
    CProgressStatusBar();
    ~CProgressStatusBar() override;

    // Any thread. Below 0 or above 100 counts as 100; 0 removes the gauge at the next paint.
    // From another thread than the bar's the value is handed over by a posted message, so
    // that the gauge is composed and painted on the bar's own thread only.
    void SetProgress(int nPercent);
    int GetPercent() const { return m_nPercent; }
    // Loads the skin file into m_Image and copies it into m_DrawImage; 1, or 0 on failure.
    int LoadImage(LPCSTR lpszSkinFile);
    void BuildImage(int nPercent);

    int m_nPercent;
    CLPImage m_Image;
    CLPImage m_DrawImage;
    int m_bShown;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    LRESULT OnPostedProgress(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Takes a valid percentage on the bar's own thread: stores, composes, invalidates.
    void ApplyProgress(int nPercent);

    DWORD m_dwThreadId;                 // the bar's own thread: the one that made the object
    std::atomic<int> m_nPostedPercent;  // the latest value from another thread
    std::atomic<bool> m_bPostPending;   // a hand-off message is on its way
};

// The main frame's status bar; null while none exists.
extern CProgressStatusBar* g_pStatusBar;
