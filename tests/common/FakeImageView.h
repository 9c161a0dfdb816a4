// A stand-in for the canvas: an origin, a zoom and a window handle that a test sets, and a
// count of the refreshes that image sources ask for.
#pragma once

#include "core/IImageView.h"
#include "core/ViewGeometry.h"

#include <atomic>

namespace testutil {

// Setters store what they are given, with no range checks or redraw, and getters hand it back, so
// a test can set the public fields directly or go through the interface. Tools, overlays and
// display images are ignored.
class FakeImageView : public IImageView {
public:
    POINT origin = {0, 0};
    double zoom = 1.0;
    HWND hwnd = nullptr;
    RECT imageRect = {0, 0, 0, 0};
    IViewSource* source = nullptr;
    // Atomic, so that refreshes asked for from several threads at once are all counted.
    std::atomic<int> refreshes{0};

    int SetSource(IViewSource* s) override
    {
        // Only the pointer is kept; the source is neither called nor deleted here.
        source = s;
        return 0;
    }
    IViewSource* GetSource() override { return source; }
    int SetTool(IToolEvents*) override { return 0; }
    int SetOverlay(CXorOverlay*) override { return 0; }
    int Redraw() override { return 0; }
    void DrawOverlay() override {}
    double SetZoom(double z, BOOL) override
    {
        zoom = z;
        return 1.0;
    }
    double GetZoom() override { return zoom; }
    POINT SetOrigin(int x, int y, BOOL) override
    {
        origin.x = x;
        origin.y = y;
        return origin;
    }
    POINT GetOrigin() override { return origin; }
    SIZE GetViewSize() override
    {
        // Follows imageRect: {10, 20, 110, 70} gives 100 by 50, and the initial empty rectangle
        // gives 0 by 0.
        SIZE s = {imageRect.right - imageRect.left, imageRect.bottom - imageRect.top};
        return s;
    }
    RECT GetImageRect() override { return imageRect; }
    // Both conversions read imageRect, zoom and origin at the time of the call, so set these
    // first.
    POINT ClientToImage(int x, int y) override { return ClientToImagePoint(x, y, imageRect, zoom, origin); }
    POINT ImageToClient(int x, int y) override { return ImageToClientPoint(x, y, imageRect, zoom, origin); }
    HWND GetHwnd() override { return hwnd; }
    int Refresh() override { return ++refreshes; }
    CLPImage* GetViewBuffer() override { return nullptr; }
    void SetDisplayImage(CLPImage*) override {}
};

}  // namespace testutil
