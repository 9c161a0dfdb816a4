// Running a tool's event handlers without the canvas window: a stand-in canvas whose zoom,
// origin and layout a test sets, and a stand-in for what tools reach outside the canvas
// (capture, cursor, message boxes, clock, and a memory bitmap as the canvas's device context,
// so that XOR lines can be read back pixel by pixel).
//
//     FakeToolPlatform platform;          // in place until it goes
//     FakeToolView view;
//     view.zoom = 2; view.SetLayout(...);
//     view.SetTool(&tool);                // the tool gets SetView, as from the canvas
//     tool.OnLButtonDown(MK_LBUTTON, 10, 10);
//     ... platform.Snapshot(), platform.capture, view.redraws ...
#pragma once

#include "tests/foundation/WindowPixels.h"
#include "canvas/ToolBase.h"
#include "canvas/ToolPlatform.h"
#include "core/IImageView.h"
#include "core/IViewSource.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testutil {

// The canvas as tools see it. Conversions use the canvas's own formulas. The view buffer is a
// real picture at the image rectangle's size, drawn by the source; rebuilding it tells the tool
// (OnViewChanged) as the canvas does. Redraw paints the buffer (or the display image) at the
// image rectangle into the platform's device context for the view and lets the overlay draw
// with its erased flag TRUE; DrawOverlay lets it draw with FALSE, clipped to the view area.
// The layout is whatever the test sets: nothing is centred or clamped, unless the test asks for
// the canvas's own layout (UseCanvasLayout): then every zoom and origin change is laid out as
// the real canvas does it, the origin clamped and a small picture centred.
class FakeToolView : public IImageView {
public:
    // A client area of width x height: view area and image rectangle both (1, 1, width - 1,
    // height - 1), as for a picture that fills the canvas without scroll bars.
    explicit FakeToolView(int width = 200, int height = 150);
    virtual ~FakeToolView();
    FakeToolView(const FakeToolView&) = delete;
    FakeToolView& operator=(const FakeToolView&) = delete;

    void SetLayout(const RECT& viewArea, const RECT& imageRect);
    // From now on zoom and origin are laid out by the canvas's arithmetic for a client area of
    // the given size and the source's picture (or `picture` while there is no source), and the
    // view area and image rectangle follow; the current zoom and origin are laid out at once.
    void UseCanvasLayout(int clientWidth, int clientHeight, SIZE picture = SIZE{0, 0});

    // What the canvas would hold; a test may set them directly.
    double zoom = 1.0;
    POINT origin = {0, 0};
    RECT viewArea;
    RECT imageRect;
    IViewSource* source = nullptr;
    IToolEvents* tool = nullptr;
    CXorOverlay* overlay = nullptr;
    CLPImage buffer;
    CLPImage* displayImage = nullptr;

    // What was asked of it.
    int redraws = 0;
    int overlayDraws = 0;
    int refreshes = 0;
    int rebuilds = 0;
    std::vector<IToolEvents*> toolsSet;
    std::vector<CXorOverlay*> overlaysSet;
    std::vector<CLPImage*> displayImagesSet;
    std::vector<double> zoomsSet;
    std::vector<POINT> originsSet;
    struct ZoomStep {
        BOOL bZoomIn;
        int x, y;
    };
    std::vector<ZoomStep> zoomSteps;

    // The canvas's one-step zoom (not part of the view interface): recorded, then stepped as the
    // canvas steps (the next level, the point centred).
    void ZoomAtPoint(BOOL bZoomIn, int x, int y);
    // The buffer made again at the image rectangle's size (zeroed, then drawn by the source),
    // then the tool's OnViewChanged.
    void RebuildBuffer();

    int SetSource(IViewSource* pSource) override;
    IViewSource* GetSource() override { return source; }
    int SetTool(IToolEvents* pTool) override;
    int SetOverlay(CXorOverlay* pOverlay) override;
    int Redraw() override;
    void DrawOverlay() override;
    double SetZoom(double z, BOOL bRedraw) override;
    double GetZoom() override { return zoom; }
    POINT SetOrigin(int x, int y, BOOL bRedraw) override;
    POINT GetOrigin() override { return origin; }
    SIZE GetViewSize() override;
    RECT GetImageRect() override { return imageRect; }
    POINT ClientToImage(int x, int y) override;
    POINT ImageToClient(int x, int y) override;
    // A hidden window of the client area's size, for whatever needs a real handle.
    HWND GetHwnd() override { return m_hWnd; }
    int Refresh() override;
    CLPImage* GetViewBuffer() override { return &buffer; }
    void SetDisplayImage(CLPImage* pImage) override;

private:
    // Lays out zoom and origin as the canvas does, when the test asked for it.
    void ApplyCanvasLayout();

    BOOL m_bCanvasLayout = FALSE;
    int m_nClientWidth = 0, m_nClientHeight = 0;
    SIZE m_szPicture = {0, 0};
    HWND m_hWnd = nullptr;
    double m_lastZoom = -1.0;
    POINT m_lastOrigin = {-1, -1};
};

// Puts itself in place of the real platform for its lifetime. The device context it hands out
// for any view is one memory bitmap, the size given here.
class FakeToolPlatform : public CToolPlatform {
public:
    explicit FakeToolPlatform(int width = 200, int height = 150);
    ~FakeToolPlatform() override;

    // Capture: the window that holds it, and every call in order ("set", "release").
    HWND capture = nullptr;
    std::vector<std::string> captureCalls;
    HWND SetCapture(HWND hWnd) override;
    BOOL ReleaseCapture() override;
    HWND GetCapture() override { return capture; }

    // Cursors are stand-in handles that tell which cursor was asked for; nothing is loaded.
    static HCURSOR StandardCursor(LPCSTR lpszCursorName);
    static HCURSOR ResourceCursor(UINT nIDResource);
    HCURSOR cursor = nullptr;
    std::vector<HCURSOR> cursorsSet;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) override { return StandardCursor(lpszCursorName); }
    HCURSOR LoadCursor(UINT nIDResource) override { return ResourceCursor(nIDResource); }
    HCURSOR SetCursor(HCURSOR hCursor) override;

    // Message boxes are answered from `answers` in order; one with no answer left fails the test
    // and is answered IDCANCEL.
    struct Box {
        HWND hOwner;
        std::string text;
        UINT nType;
    };
    std::deque<int> answers;
    std::vector<Box> boxes;
    int MessageBox(HWND hOwner, LPCSTR lpszText, UINT nType) override;

    // A clock that only Sleep moves.
    DWORD now = 100000;
    std::vector<DWORD> sleeps;
    DWORD TickCount() override { return now; }
    void Sleep(DWORD nMilliseconds) override;

    // Keys and mouse buttons held, as the tool asks for them (Press and Release; VK_SHIFT,
    // VK_CONTROL, VK_SPACE, VK_LBUTTON ...). Held ones answer with the high bit set.
    std::set<int> keysDown;
    void Press(int nVirtKey) { keysDown.insert(nVirtKey); }
    void Release(int nVirtKey) { keysDown.erase(nVirtKey); }
    SHORT GetKeyState(int nVirtKey) override { return keysDown.count(nVirtKey) ? (SHORT)0x8000 : (SHORT)0; }

    // The status bar's text as it is now, and every text set in order.
    std::string statusText;
    std::vector<std::string> statusTexts;
    void SetStatusText(LPCSTR lpszText) override;

    // The memory bitmap, the views that asked for it, and how many contexts are still out.
    DibCanvas canvas;
    std::vector<IImageView*> dcViews;
    int dcsOut = 0;
    CDC* GetViewDC(IImageView* pView) override;
    void ReleaseViewDC(IImageView* pView, CDC* pDC) override;

    // Fills the bitmap with a picture without flat areas, so that a pixel drawn once too
    // often or too seldom shows.
    void PaintPattern();
    // The bitmap's pixels as they are now.
    Pixels Snapshot() const;

private:
    CToolPlatform* m_pPrevious;
};

// The cut-out history on a scratch folder and the running worker thread, for tools that key on
// the worker and record their own steps; made once, kept for the whole test program.
void EnsureCutoutHistoryAndWorker();

}  // namespace testutil
