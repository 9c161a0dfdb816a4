// The canvas's arithmetic, apart from its window: where the picture sits in the client area,
// which scroll bars show, how far the origin may go, the zoom steps, scrolling and the marching
// ants' mask. The canvas window holds one and does the drawing; the tests and the benchmark run
// the same code without a window.
#pragma once

#include "core/ViewGeometry.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class IImageView;

// Where a scroll bar goes and what it shows.
struct CanvasBarPlace {
    BOOL shown = FALSE;
    int x = 0, y = 0, width = 0, height = 0;
    int maxPos = 0;  // range 0 .. maxPos
    int page = 0;
    int pos = 0;
};

// Scroll codes, as the scroll bars send them.
enum CanvasScrollCode {
    CANVAS_SB_LINEUP = 0,
    CANVAS_SB_LINEDOWN = 1,
    CANVAS_SB_PAGEUP = 2,
    CANVAS_SB_PAGEDOWN = 3,
    CANVAS_SB_THUMBPOSITION = 4,
    CANVAS_SB_THUMBTRACK = 5,
};

class CViewLayout {
public:
    // The sixteen levels that one wheel notch or zoom command steps through.
    static const double kZoomLevels[16];

    double zoom = 1.0;
    POINT origin = {0, 0};
    int clientWidth = 0;
    int clientHeight = 0;
    // left -1: no layout has been made yet.
    RECT viewArea = {-1, -1, -1, -1};
    RECT imageRect = {-1, -1, -1, -1};
    BOOL hBarShown = FALSE;
    BOOL vBarShown = FALSE;
    // The shown picture's size; (0, 0) without a source.
    SIZE picture = {0, 0};
    CanvasBarPlace hBar;
    CanvasBarPlace vBar;

    int ViewWidth() const { return viewArea.right - viewArea.left; }
    int ViewHeight() const { return viewArea.bottom - viewArea.top; }

    // Keeps the origin so that the picture fills the view where it can, never negative.
    void ClampOrigin();
    // Decides the scroll bars (filling hBar and vBar) and the view area; nothing before the
    // client has a size.
    void UpdateScrollBars();
    // Origin reset for a picture smaller than the view, the bars, then the image rectangle
    // centred on each axis where the picture is smaller than the view area.
    void UpdateLayout();

    POINT ClientToImage(int x, int y) const { return ClientToImagePoint(x, y, imageRect, zoom, origin); }
    POINT ImageToClient(int x, int y) const { return ImageToClientPoint(x, y, imageRect, zoom, origin); }

    // One scroll-bar action on the origin. FALSE for the codes that do nothing at all (top,
    // bottom, end of scroll); the caller then makes no new layout.
    BOOL Scroll(BOOL bHorizontal, int nCode, int nPos);

    // The next zoom level in a direction; the ends of the table stay where they are, and a zoom
    // between two levels goes to the neighbouring one.
    static double NextZoom(double zoom, BOOL bZoomIn);
    // The origin that brings image point p to the middle of the current image rectangle at
    // newZoom.
    POINT OriginCentring(POINT p, double newZoom) const;
    // The zoom that shows the whole picture in the view area; FALSE when there is no picture or
    // no room to show it.
    BOOL FitZoom(double* pZoom) const;
};

// One zoom step of a canvas, through its interface: the next level in the direction, and a
// point inside the picture's rectangle brought to the middle of the view at the new level (a
// point outside it only changes the level). The canvas's wheel and zoom commands and the zoom
// tool all step this way.
void ZoomViewAtPoint(IImageView* pView, BOOL bZoomIn, int x, int y);

// The marching ants' input: 255 where a pixel of the view buffer (alpha 127 or more) lies on
// the edge of the marked area. At the buffer's border a pixel counts as an edge only where the
// picture's own edge is visible there, not where the picture merely goes on beyond the view.
// Answers whether any pixel is marked; FALSE with an empty mask when the buffer is empty or the
// mask cannot be made.
BOOL BuildAntsMask(const CLPImage& buffer, CLPChannel* pMask, double zoom, POINT origin, SIZE picture);

// Whether the ants pixel at (row, column) is black in phase n: diagonal dashes four pixels
// long that move one step each phase.
inline bool AntsPixelIsBlack(int row, int col, unsigned n)
{
    return ((unsigned)(row + col + (int)(n % 4)) / 4) % 2 == (n / 4) % 2;
}
