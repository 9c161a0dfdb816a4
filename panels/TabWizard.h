// The tip pane of the side-panel stack: up to three tips, each in its own slot with a
// lifetime (slot 0 the current tool's help, 1 the contour optimisation's result, 2 the hint
// after an open), a strip of icons to switch between them, and a frame that blinks when a tip
// arrives.
#pragma once

#include <functional>
#include <vector>

#include "canvas/PanelView.h"
#include "canvas/ToolBoxHost.h"
#include "imaging/LPImage.h"

class CTabStack;

struct WizardTipSlot {
    int expiry;      // seconds (time()) after which the tip is removed
    char text[512];  // empty: the slot is free
};

// One row of a laid-out tip: nLength bytes of the text from nStart; an empty row has length 0.
struct TipRow {
    int nStart;
    int nLength;
};

// Lays a tip out in rows no wider than nMaxWidth, as width (bytes, count) measures them.
// Paragraphs end at every run of CR and LF characters, and each is followed by one empty row.
// A row ends after a double-byte character or after a run of spaces and commas (the run stays
// on the row); it is the longest such start of what remains that fits. A word that fits on no
// row by itself is cut after the last whole character that fits (at least one), and a run of
// spaces and commas right after the cut still stays on that row.
std::vector<TipRow> LayoutTipText(const char* lpszText, int nMaxWidth,
                                  const std::function<int(const char*, int)>& width);

class CTabWizard : public CPanelView, public ITipPanel {
public:
    CTabWizard();
    ~CTabWizard() override;

    enum { IDD = 147 };
    enum { TIMER_ID = 123, TIMER_MS = 150, ICON_SIZE = 24, ICON_STRIP_WIDTH = 6 * ICON_SIZE };

    // The stack that holds the pane, for opening itself (auto pop-up).
    void SetStack(CTabStack* pStack) { m_pStack = pStack; }

    void ShowTip(int nSlot, LPCSTR lpszText, int nSeconds, BOOL bSelect) override;
    void SelectTip(int nSlot);
    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;

    int GetCurrentSlot() const { return m_nCurrent; }
    const WizardTipSlot& GetSlot(int i) const { return m_Slots[i]; }
    int GetBlinkCount() const { return m_nBlink; }
    // The icon strip's height (the skin picture's), 0 before the window is made.
    int GetStripHeight() const { return (int)m_IconView.m_nHeight; }

    // The clock of the tips' lifetimes, in whole seconds; the C library's time by default.
    void SetClock(int (*pfnNow)()) { m_pfnNow = pfnNow ? pfnNow : SystemNow; }
    static int SystemNow();

protected:
    WizardTipSlot m_Slots[3];
    int m_nCurrent = -1;
    CTabStack* m_pStack = nullptr;
    CLPImage m_Icons;     // the six icons from the skin
    CLPImage m_IconView;  // what the strip shows: the three slots' icons
    int m_nBlink = -1;    // frames left to blink; -1: not blinking
    int m_bAutoPopup = 0;
    int (*m_pfnNow)() = SystemNow;

    void UpdateTipIcons();
    void DrawTipText(CDC* pDC, const CRect& r);
    // The slot whose icon is at that point, when clicking it would select it; else -1.
    int SelectableIconAt(CPoint point) const;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnAutoPopup();
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
