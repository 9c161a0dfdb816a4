// The canvas: a child window that shows one image source zoomed and scrolled through a view
// buffer the size of what is visible, draws marching ants around what the source marks in the
// buffer's alpha, shows a zoom label and a corner button that opens the navigator, and hands
// every mouse and key event to the current tool.
#pragma once

#include "canvas/NavigatorWnd.h"
#include "canvas/ViewLayout.h"
#include "classlib/Afx.h"
#include "core/IImageView.h"
#include "core/IViewSource.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

class CXorOverlay;
class IToolEvents;

enum : UINT {
    IDC_CANVAS_HSCROLL = 0xA100,
    IDC_CANVAS_VSCROLL = 0xA103,
    IDC_CANVAS_NAVIGATOR = 0xA105,
    CANVAS_TIMER_ID = 123,
};

class CImageView : public CWnd, public IImageView {
public:
    CImageView();
    ~CImageView() override;

    // IImageView
    int SetSource(IViewSource* source) override;
    IViewSource* GetSource() override;
    int SetTool(IToolEvents* tool) override;
    int SetOverlay(CXorOverlay* overlay) override;
    int Redraw() override;
    void DrawOverlay() override;
    double SetZoom(double zoom, BOOL redraw) override;
    double GetZoom() override;
    POINT SetOrigin(int x, int y, BOOL redraw) override;
    POINT GetOrigin() override;
    SIZE GetViewSize() override;
    RECT GetImageRect() override;
    POINT ClientToImage(int x, int y) override;
    POINT ImageToClient(int x, int y) override;
    HWND GetHwnd() override;
    int Refresh() override;
    CLPImage* GetViewBuffer() override;
    void SetDisplayImage(CLPImage* image) override;

    virtual void ClampOrigin();
    virtual BOOL UpdateLayout();

    // One step of the zoom table at a client point; the pointed image point comes to the
    // middle of the image rectangle.
    void ZoomAtPoint(BOOL bZoomIn, int x, int y);
    // The zoom that shows the whole picture.
    void ZoomToFit();

    // The view area (client coordinates); left -1 before the first layout.
    RECT GetViewArea() const { return m_Layout.viewArea; }
    BOOL IsNavigatorShown() const { return m_bNavigatorShown; }
    // The navigator hides itself on a click outside it and tells the canvas here.
    void OnNavigatorHidden();
    CNavigatorWnd& Navigator() { return m_Navigator; }
    CScrollBar& HorzBar() { return m_HBar; }
    CScrollBar& VertBar() { return m_VBar; }
    const CLPChannel& AntsMask() const { return m_AntsMask; }
    BOOL AntsPresent() const { return m_bAntsPresent; }

    void DrawNavigatorButton(CDC* pDC);

protected:
    void UpdateScrollBars();
    void RebuildBuffer(BOOL bForce);
    void BuildAntsMask();
    void DrawAnts(CDC* pDC);
    void DrawZoomLabel(CDC* pDC);
    void PaintView(CDC* pDC);
    void OnScrollBar(BOOL bHorizontal, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    // The canvas paints over its navigator's place only outside it.
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnTimer(UINT_PTR nIDEvent);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    LRESULT OnCompositeUpdated(WPARAM, LPARAM);
    void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

    IViewSource* m_pSource;
    CXorOverlay* m_pOverlay;
    IToolEvents* m_pTool;
    // Zoom, origin, client size, view area, image rectangle and which bars show.
    CViewLayout m_Layout;
    CLPImage m_ViewBuffer;
    CLPImage* m_pDisplayImage;
    CLPChannel m_AntsMask;
    BOOL m_bAntsPresent;
    COLORREF m_crBackground;
    BOOL m_bErased;
    CScrollBar m_HBar;
    CScrollBar m_VBar;
    CNavigatorWnd m_Navigator;
    BOOL m_bNavigatorShown;
    CFont m_LabelFont;
    double m_dLastZoom;
    POINT m_ptLastOrigin;
};
