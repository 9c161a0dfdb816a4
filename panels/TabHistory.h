// The history pane of the side-panel stack: one 20-pixel row per step of the active undo
// history (the layer history in edit mode, the cut-out history in cut-out mode) with an icon
// for the kind of step and its name; the current step stands out in green, the steps undone
// are grey. A click on a row jumps there through "UI_HistoryJumpTo".
#pragma once

#include <string>

#include "canvas/PanelView.h"
#include "classlib/ImageList.h"

class CHistoryFile;
class IPaneHost;

// The icon of a step kind in the pane's image list; -1 for a kind without one.
int HistoryStepIcon(int type);
// The name as a row of maxWidth pixels shows it: whole characters are taken while the text so
// far and "......" fit; when characters are left over the text ends in "...". The name is read
// up to its terminator and never past its 32 bytes.
std::string ShortenStepName(const char (&name)[32], int maxWidth, int (*width)(const char*, int, void*),
                            void* context);

class CTabHistory : public CPanelView {
public:
    enum { IDD = 142, ROW_HEIGHT = 20, MARGIN = 5 };

    CTabHistory();

    void SetHost(IPaneHost* host) { m_pHost = host; }
    // The cut-out history in cut-out mode, else the layer history.
    CHistoryFile* GetActiveHistory();
    // Sets the scroll height to 20 per step + 10 when the number of steps changed, and then
    // brings the current step's row into view when it is out of sight.
    void UpdateScrollSize();
    // The row at the client point, -1 for none.
    int RowAt(CPoint point);
    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;
    void OnDraw(CDC* pDC) override;

protected:
    IPaneHost* m_pHost;
    CImageList m_Icons;
    HCURSOR m_hHand;

    CRect RowRect(int i);
    void DrawEntry(CDC* pDC, int i, CRect r, CHistoryFile* history);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
