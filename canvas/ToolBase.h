// What every tool of the tool box is at once: an overlay that draws rubber bands over the
// canvas in XOR, a receiver of the canvas's input events and a receiver of the worker thread's
// job notifications. Tools change the documents themselves and record their own history steps.
#pragma once

#include "classlib/Afx.h"
#include "core/IImageView.h"
#include "engine/ImageProcessor.h"

#include <vector>

class CPanelView;

// The canvas's input events, forwarded to the current tool. Mouse positions are client points
// of the canvas; every operation but the first answers 0 unless a tool overrides it. The slot
// order is fixed.
class IToolEvents {
public:
    virtual int SetView(IImageView* pView) = 0;
    virtual int OnMouseMove(UINT nFlags, int x, int y);
    virtual int OnLButtonDown(UINT nFlags, int x, int y);
    virtual int OnLButtonUp(UINT nFlags, int x, int y);
    virtual int OnRButtonDown(UINT nFlags, int x, int y);
    virtual int OnRButtonUp(UINT nFlags, int x, int y);
    virtual int OnKeyDown(UINT nChar, UINT nFlags);
    // Never sent; kept so that the slots after it stay where they are.
    virtual int OnKeyReserved(UINT, UINT);
    virtual int OnKeyUp(UINT nChar, UINT nFlags);
    // TRUE when the tool used the turn; FALSE lets the canvas zoom.
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, int xScreen, int yScreen);
    // TRUE when the tool set the cursor; FALSE lets the canvas set its default one.
    virtual BOOL OnSetCursor(RECT rcView, int x, int y);
    virtual int OnTimer();
    virtual int OnLButtonDblClk(UINT nFlags, int x, int y);
    // Never sent.
    virtual int OnMouseReserved(UINT nFlags, int x, int y);
    // After every rebuild of the canvas's view buffer (zoom or origin changed, resize, refresh).
    virtual int OnViewChanged();
    // The canvas lost the mouse capture to hWndNew (another window, a message box, or NULL),
    // also when a tool released it itself. Added last so that the slots above stay put.
    virtual int OnCaptureChanged(HWND hWndNew);

protected:
    ~IToolEvents() = default;
};

// Lines drawn over the canvas in XOR with the white pen, remembered so that drawing them once
// more takes them away again. A full repaint of the canvas leaves no XOR line on screen, so it
// makes the overlay forget them.
class CXorOverlay {
public:
    struct Segment {
        int x0, y0, x1, y1;
    };

    CXorOverlay() = default;
    CXorOverlay(const CXorOverlay&) = delete;
    CXorOverlay& operator=(const CXorOverlay&) = delete;

    virtual int SetView(IImageView* pView) = 0;
    // erased TRUE: the canvas has just repainted everything.
    virtual int OnViewRedrawn(CDC* pDC, BOOL bErased);
    virtual ~CXorOverlay();

    // The end point itself is not drawn, as with any line of the platform.
    void DrawXorLine(CDC* pDC, int x0, int y0, int x1, int y1);
    // Four lines, each corner drawn exactly once.
    void DrawXorRect(CDC* pDC, int left, int top, int right, int bottom);
    // Draws every remembered line again, which restores the pixels under it, and forgets them.
    void EraseXorLines(CDC* pDC);

    const std::vector<Segment>& Segments() const { return m_Segments; }

protected:
    std::vector<Segment> m_Segments;
};

class CToolBase : public CXorOverlay, public IToolEvents, public IJobNotify {
public:
    CToolBase(CPanelView* pPanel, const char* pszHelpKey, int nIconId);

    int SetView(IImageView* pView) override;
    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    ~CToolBase() override;
    // TRUE: the tool records its steps in the cut-out history itself.
    virtual BOOL SkipsDocumentHistory();
    // A text shown in the tip pane instead of the help key's, when not empty.
    virtual const char* GetHelpText();
    // FALSE makes the tool box fall back to no tool.
    virtual BOOL Activate();
    // FALSE makes the tool box select no tool at all instead of the one asked for.
    virtual BOOL Deactivate();
    // Another command is about to record a step of the document: what the tool holds unrecorded
    // (an open text, a move not yet committed) becomes its own step now, so that the history
    // keeps the order in which things were done. The tool stays selected.
    virtual void FinishPendingWork() {}

    void OnJobNotify(int nKind, int nValue) override;

    IImageView* m_pView;
    CPanelView* m_pPanel;
    CXorOverlay* m_pOverlay;
    IToolEvents* m_pEvents;
    const char* m_szHelpKey;
    int m_nIconId;
    const char* m_szTipKey;
    BOOL m_bEnabled;
};
