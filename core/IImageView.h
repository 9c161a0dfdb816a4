// What the canvas window offers to image sources, tools, panels and commands. Implemented only
// by the canvas; the slot order is fixed. Every conversion between client and image points
// goes through the canvas (which uses ViewGeometry.h), never through a formula of a tool's own.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class IViewSource;
class IToolEvents;
class CXorOverlay;

class IImageView {
public:
    virtual int SetSource(IViewSource* source) = 0;
    virtual IViewSource* GetSource() = 0;
    virtual int SetTool(IToolEvents* tool) = 0;
    virtual int SetOverlay(CXorOverlay* overlay) = 0;
    virtual int Redraw() = 0;
    virtual void DrawOverlay() = 0;
    // 1.0, or the value of E_FAIL as a double when no source is set.
    virtual double SetZoom(double zoom, BOOL redraw) = 0;
    virtual double GetZoom() = 0;
    virtual POINT SetOrigin(int x, int y, BOOL redraw) = 0;
    virtual POINT GetOrigin() = 0;
    virtual SIZE GetViewSize() = 0;
    virtual RECT GetImageRect() = 0;
    virtual POINT ClientToImage(int x, int y) = 0;
    virtual POINT ImageToClient(int x, int y) = 0;
    virtual HWND GetHwnd() = 0;
    virtual int Refresh() = 0;
    virtual CLPImage* GetViewBuffer() = 0;
    virtual void SetDisplayImage(CLPImage* image) = 0;

protected:
    ~IImageView() = default;
};
