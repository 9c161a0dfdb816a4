// The few things a tool reaches outside the canvas's interface while it handles an input
// event: the mouse capture, the cursor, a message box, the clock, and a device context on the
// canvas for its XOR lines, the state of the keys and mouse buttons, and the status bar's text.
// Tools ask for them here and not from the system directly, so that
// a test can run a tool's event handlers against a stand-in canvas with no window on screen,
// answer its message boxes, move its clock, and read back the lines it drew on a memory bitmap.
// Nothing else goes through here: documents, histories and the canvas itself are reached as
// usual.
#pragma once

#include "classlib/Afx.h"

class IImageView;

class CToolPlatform {
public:
    CToolPlatform() = default;
    CToolPlatform(const CToolPlatform&) = delete;
    CToolPlatform& operator=(const CToolPlatform&) = delete;
    virtual ~CToolPlatform();

    // Mouse capture, as the system's functions of the same names.
    virtual HWND SetCapture(HWND hWnd);
    virtual BOOL ReleaseCapture();
    virtual HWND GetCapture();

    // A system cursor (IDC_ARROW, IDC_CROSS ...) or one of the program's own cursor resources;
    // SetCursor answers the cursor shown before.
    virtual HCURSOR LoadStandardCursor(LPCSTR lpszCursorName);
    virtual HCURSOR LoadCursor(UINT nIDResource);
    virtual HCURSOR SetCursor(HCURSOR hCursor);

    // A modal message box with the program's title as caption, owned by hOwner (NULL: the
    // application's main window); answers the button pressed (IDOK, IDYES ...).
    virtual int MessageBox(HWND hOwner, LPCSTR lpszText, UINT nType);

    // Milliseconds of a steadily running clock, and waiting without handling messages.
    virtual DWORD TickCount();
    virtual void Sleep(DWORD nMilliseconds);

    // Whether a key or mouse button (VK_SHIFT, VK_CONTROL, VK_SPACE, VK_LBUTTON ...) is held, as
    // the system's GetKeyState: the high bit set while it is down.
    virtual SHORT GetKeyState(int nVirtKey);
    // The text of the status bar's first pane; nothing when the frame has no status bar.
    virtual void SetStatusText(LPCSTR lpszText);

    // A device context on the client area of the view's window, for drawing XOR lines between
    // repaints; NULL when the view has no window. Every context obtained is given back.
    virtual CDC* GetViewDC(IImageView* pView);
    virtual void ReleaseViewDC(IImageView* pView, CDC* pDC);
};

// The platform tools use: the real one unless a test has put its own in place.
CToolPlatform& ToolPlatform();
// Puts p in place (NULL: the real one again) and answers the one that was in place, so that a
// test can restore it when it ends.
CToolPlatform* SetToolPlatform(CToolPlatform* p);

// A device context on the view's window for the length of a block:
//     CToolViewDC dc(m_pView);
//     EraseXorLines(dc); DrawXorRect(dc, ...);
// Drawing with a NULL context (no window) draws and remembers nothing.
class CToolViewDC {
public:
    explicit CToolViewDC(IImageView* pView) : m_pView(pView), m_pDC(pView ? ToolPlatform().GetViewDC(pView) : nullptr) {}
    ~CToolViewDC()
    {
        if (m_pDC)
            ToolPlatform().ReleaseViewDC(m_pView, m_pDC);
    }
    CToolViewDC(const CToolViewDC&) = delete;
    CToolViewDC& operator=(const CToolViewDC&) = delete;

    operator CDC*() const { return m_pDC; }
    CDC* operator->() const { return m_pDC; }

private:
    IImageView* m_pView;
    CDC* m_pDC;
};
