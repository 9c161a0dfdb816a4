/*
 * Runs cropping as a small state machine: a left drag draws a band (drawing), its release makes a
 * frame (shown), a press on a handle edits it (dragging), and a double click applies it. The
 * geometry lives in m_Frame, which is fed image points, while this code handles the capture, the
 * cursor, the status text and the XOR drawing. While a frame is shown, OnViewChanged gives the
 * view a copy of its buffer darkened outside the frame. Apply cuts an upright rectangle, or in
 * free shape warps a merged copy of the layers, then adds a history step. m_bFramePending is
 * raised when a frame is made and dropped when it is applied or given up.
 */
#include "canvas/CropTool.h"

#include "canvas/ToolBox.h"
#include "canvas/ToolPlatform.h"
#include "core/IImageView.h"
#include "core/IViewSource.h"
#include "core/LayerHistory.h"
#include "core/LayerMerge.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <cstdio>
#include <cstdlib>
#include <new>

CCropTool::CCropTool()
    : CToolBase(&m_Panel, "helpcrop", IDI_CROP_TOOL), m_nState(STATE_NONE), m_ptStart{0, 0}, m_ptEnd{0, 0},
      m_pToolBox(nullptr), m_ptDrawn{-1, -1}, m_bScrolled(0), m_dwLastScroll(0)
{
    m_szTipKey = "croptip";
    m_Panel.SetOwner(this);
}

CCropTool::~CCropTool() = default;

SIZE CCropTool::SourceSize() const
{
    // Without a view or a source the size is 0 x 0, which callers treat as a picture with no room.
    IViewSource* source = m_pView ? m_pView->GetSource() : nullptr;
    return source ? source->GetSize() : SIZE{0, 0};
}

void CCropTool::EndCapture()
{
    // The capture is released just when this view holds it, so a capture taken by another window
    // is left alone. Callers change m_nState first: a capture notice caused by the release then
    // finds no drag to end.
    if (m_pView && ToolPlatform().GetCapture() == m_pView->GetHwnd())
        ToolPlatform().ReleaseCapture();
}

void CCropTool::ShowMessage(const char* pszKey)
{
    ToolPlatform().MessageBox(m_pView ? m_pView->GetHwnd() : nullptr, g_AppContext.GetText(pszKey), MB_OK);
}

// ---- activation ----

BOOL CCropTool::Activate()
{
    // The frame needs the view for its zoom, from which it works out the handle tolerance.
    m_Frame.m_pView = m_pView;
    return TRUE;
}

BOOL CCropTool::Deactivate()
{
    // The old state is kept aside because m_nState has to be cleared before EndCapture, or
    // OnCaptureChanged could take the release for a lost drag.
    const int state = m_nState;
    m_nState = STATE_NONE;
    // A drag cut short by leaving the tool lets the mouse go.
    if (state == STATE_DRAWING || state == STATE_DRAGGING)
        EndCapture();
    // The view is taken off m_Display before the image is freed below.
    if (m_pView) {
        m_pView->SetDisplayImage(nullptr);
        m_pView->Redraw();
    }
    m_Display.Free();
    g_AppContext.m_bFramePending = 0;
    return TRUE;
}

// ---- the mouse ----

POINT CCropTool::ConstrainEnd(POINT pt) const
{
    // With a fixed ratio the pointer's height decides. From a start of (100, 100), a pointer at
    // (80, 160) and ratio 1.5 give w = 90 and an end of (10, 160). The point is not clamped here,
    // as clamping one axis would break the ratio.
    if (m_Frame.m_bKeepRatio) {
        // The width follows from the height, on the side of the pointer; the aspect fit pulls
        // the frame inside the picture when it is made.
        const int w = (int)(std::abs((int)(pt.y - m_ptStart.y)) * m_Frame.m_dRatio);
        pt.x = pt.x >= m_ptStart.x ? m_ptStart.x + w : m_ptStart.x - w;
        return pt;
    }
    // A free band is clamped to the picture, up to and including its width and height, since the
    // end point is a border and not a pixel.
    const SIZE sz = SourceSize();
    if (pt.x < 0)
        pt.x = 0;
    if (pt.x > sz.cx)
        pt.x = sz.cx;
    if (pt.y < 0)
        pt.y = 0;
    if (pt.y > sz.cy)
        pt.y = sz.cy;
    return pt;
}

void CCropTool::AutoScroll(int x, int y)
{
    const RECT rc = m_pView->GetImageRect();
    // Inside the image area nothing scrolls; the band has to be pulled past its border.
    if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
        return;
    const double zoom = m_pView->GetZoom();
    // The step is ten screen pixels expressed in image pixels: 5 at zoom 2, 20 at zoom 0.5.
    const int step = zoom > 0.0 ? (int)(10.0 / zoom) : 10;
    const POINT origin = m_pView->GetOrigin();
    // The image point at the lower right of the area tells whether there is picture left to
    // reveal: scrolling right or down goes on while it is short of the source size, as scrolling
    // left or up does while the origin is above 0.
    const POINT b = m_pView->ClientToImage(rc.right, rc.bottom);
    const SIZE sz = SourceSize();
    int ox = origin.x, oy = origin.y;
    if (x < rc.left && ox > 0)
        ox -= step;
    if (y < rc.top && oy > 0)
        oy -= step;
    if (x >= rc.right && b.x < sz.cx)
        ox += step;
    if (y >= rc.bottom && b.y < sz.cy)
        oy += step;
    if (ox == origin.x && oy == origin.y)
        return;
    // At most one step every 100 ms, a pace the eye can follow; the moves in between wait for
    // their turn instead of holding the window up.
    const DWORD now = ToolPlatform().TickCount();
    // m_bScrolled lets the first scroll through without a wait. The unsigned difference stays
    // right when the tick counter wraps round to zero.
    if (m_bScrolled && now - m_dwLastScroll < 100)
        return;
    m_bScrolled = 1;
    m_dwLastScroll = now;
    m_pView->SetOrigin(ox, oy, TRUE);
}

int CCropTool::OnLButtonDown(UINT, int x, int y)
{
    if (!m_pView)
        return 0;
    const POINT pt = m_pView->ClientToImage(x, y);
    // The handle is looked up again at the press itself, because m_nHit may date from an earlier
    // cursor position.
    if (m_nState == STATE_SHOWN)
        m_Frame.HitTest(pt.x, pt.y);
    // A press beside the frame starts a new one. In rotation mode HitTest reports a rotation there
    // instead, so such a press turns the existing frame.
    if (m_nState == STATE_NONE || (m_nState == STATE_SHOWN && m_Frame.m_nHit == CCropFrame::HIT_NONE)) {
        m_nState = STATE_DRAWING;
        // Reset, the ratio fit and the drag limits work with this size, so it is refreshed before
        // a new frame can be made.
        m_Frame.m_szImage = SourceSize();
        m_ptStart = pt;
        m_ptEnd = ConstrainEnd(pt);
        // No band has been drawn yet; the impossible point makes the first redraw see a change.
        m_ptDrawn = POINT{-1, -1};
        ToolPlatform().SetCapture(m_pView->GetHwnd());
        // The darkened copy belongs to the frame being given up.
        m_pView->SetDisplayImage(nullptr);
        return 1;
    }
    if (m_nState == STATE_SHOWN) {
        m_nState = STATE_DRAGGING;
        // m_ptStart now serves as the point the drag is measured from. It pairs with the snapshot
        // BeginDrag takes, and both stay fixed until the release.
        m_ptStart = pt;
        ToolPlatform().SetCapture(m_pView->GetHwnd());
        m_Frame.BeginDrag();
        return 1;
    }
    return 0;
}

int CCropTool::OnMouseMove(UINT, int x, int y)
{
    if (!m_pView)
        return 0;
    if (m_nState == STATE_DRAWING) {
        // Scrolling comes first, so that the conversion to image coordinates below uses the new
        // origin.
        AutoScroll(x, y);
        m_ptEnd = ConstrainEnd(m_pView->ClientToImage(x, y));
        m_pView->DrawOverlay();
        // The band may run in any direction, so the ends are sorted for display. The numbers go
        // out in the same order as in ShowFrameStatus: width, height, left, right, top, bottom.
        const int l = m_ptStart.x < m_ptEnd.x ? m_ptStart.x : m_ptEnd.x;
        const int r = m_ptStart.x < m_ptEnd.x ? m_ptEnd.x : m_ptStart.x;
        const int t = m_ptStart.y < m_ptEnd.y ? m_ptStart.y : m_ptEnd.y;
        const int b = m_ptStart.y < m_ptEnd.y ? m_ptEnd.y : m_ptStart.y;
        char text[256];
        std::snprintf(text, sizeof(text), g_AppContext.GetText("cropsize"), r - l, b - t, l, r, t, b);
        ToolPlatform().SetStatusText(text);
        return 1;
    }
    if (m_nState == STATE_DRAGGING) {
        // The whole distance from the press is passed, not the step since the last move, as Drag
        // starts from the snapshot for moves and rotations.
        m_Frame.Drag(m_ptStart, m_pView->ClientToImage(x, y));
        ShowFrameStatus();
        m_pView->DrawOverlay();
        return 1;
    }
    return 0;
}

int CCropTool::OnLButtonUp(UINT, int x, int y)
{
    if (!m_pView)
        return 0;
    if (m_nState == STATE_DRAWING) {
        // The state changes before the capture is let go, so that OnCaptureChanged does not treat
        // this release as a broken-off band.
        m_nState = STATE_SHOWN;
        g_AppContext.m_bFramePending = 1;
        EndCapture();
        m_ptEnd = m_pView->ClientToImage(x, y);
        // The raw release point is compared, before the ratio or the clamp can shift it, so a
        // plain click is recognised as such.
        if (m_ptEnd.x == m_ptStart.x && m_ptEnd.y == m_ptStart.y) {
            // A click draws no frame, so none is pending: the commands a frame holds back stay
            // available.
            m_nState = STATE_NONE;
            g_AppContext.m_bFramePending = 0;
            m_pView->SetDisplayImage(nullptr);
            m_pView->Redraw();
        } else {
            m_ptEnd = ConstrainEnd(m_ptEnd);
            // The corners are passed in sorted order, since the frame takes corner 1 as top left
            // and its drag limits depend on that.
            m_Frame.Reset(m_ptStart.x < m_ptEnd.x ? m_ptStart.x : m_ptEnd.x,
                          m_ptStart.y < m_ptEnd.y ? m_ptStart.y : m_ptEnd.y,
                          m_ptStart.x < m_ptEnd.x ? m_ptEnd.x : m_ptStart.x,
                          m_ptStart.y < m_ptEnd.y ? m_ptEnd.y : m_ptStart.y);
            // This needs the shown state set above; it darkens the surroundings of the new frame
            // before the redraw puts them on screen.
            OnViewChanged();
            m_pView->Redraw();
        }
        ToolPlatform().SetStatusText("");
        return 1;
    }
    if (m_nState == STATE_DRAGGING) {
        m_nState = STATE_SHOWN;
        EndCapture();
        // EndDrag recentres the frame after a corner or edge drag, which must happen before the
        // next press takes its snapshot.
        m_Frame.EndDrag();
        OnViewChanged();
        m_pView->Redraw();
        return 1;
    }
    return 0;
}

int CCropTool::OnCaptureChanged(HWND hWndNew)
{
    // A notice naming the view itself as the new holder is no loss. The tool's own releases also
    // come to nothing, as the state has then already left drawing and dragging.
    if (!m_pView || hWndNew == m_pView->GetHwnd())
        return 0;
    if (m_nState == STATE_DRAWING) {
        // The band was never finished: no frame, as after a click.
        m_nState = STATE_NONE;
        m_pView->SetDisplayImage(nullptr);
        m_pView->Redraw();
        ToolPlatform().SetStatusText("");
        return 1;
    }
    if (m_nState == STATE_DRAGGING) {
        // The frame keeps the place the drag brought it to.
        m_nState = STATE_SHOWN;
        m_Frame.EndDrag();
        OnViewChanged();
        m_pView->Redraw();
        return 1;
    }
    return 0;
}

int CCropTool::OnLButtonDblClk(UINT, int, int)
{
    // Windows sends a press and a release before the double click. Inside the frame these start
    // and end a drag without movement, so the state is back to shown here; the release that
    // follows finds no state to act on.
    if (m_nState != STATE_SHOWN)
        return 0;
    Apply();
    return 1;
}

BOOL CCropTool::OnSetCursor(RECT, int x, int y)
{
    if (!m_pView)
        return FALSE;
    CToolPlatform& platform = ToolPlatform();
    if (m_nState == STATE_NONE) {
        platform.SetCursor(platform.LoadCursor(IDC_CROP_CURSOR));
        return TRUE;
    }
    // During a band or a drag the cursor is left to the caller, and HitTest is not run, so the
    // handle being dragged stays in m_nHit.
    if (m_nState != STATE_SHOWN)
        return FALSE;
    const POINT pt = m_pView->ClientToImage(x, y);
    // HitTest sets the handle as well as the cursor. Outside an unrotated frame it answers FALSE
    // and the cursor is not set here.
    if (!m_Frame.HitTest(pt.x, pt.y))
        return FALSE;
    HCURSOR hCursor = nullptr;
    switch (m_Frame.m_nCursor) {
    case CCropFrame::CURSOR_SIZEALL:
        hCursor = platform.LoadStandardCursor(IDC_SIZEALL);
        break;
    case CCropFrame::CURSOR_SIZEWE:
        hCursor = platform.LoadStandardCursor(IDC_SIZEWE);
        break;
    case CCropFrame::CURSOR_SIZENWSE:
        hCursor = platform.LoadStandardCursor(IDC_SIZENWSE);
        break;
    case CCropFrame::CURSOR_SIZENS:
        hCursor = platform.LoadStandardCursor(IDC_SIZENS);
        break;
    case CCropFrame::CURSOR_SIZENESW:
        hCursor = platform.LoadStandardCursor(IDC_SIZENESW);
        break;
    case CCropFrame::CURSOR_MOVE:
        hCursor = platform.LoadCursor(IDC_CROP_MOVE_CURSOR);
        break;
    case CCropFrame::CURSOR_ROTATE:
        hCursor = platform.LoadCursor(IDC_CROP_ROTATE_CURSOR);
        break;
    default:
        break;
    }
    platform.SetCursor(hCursor);
    return TRUE;
}

int CCropTool::OnKeyDown(UINT nChar, UINT)
{
    // Just the four arrow keys are taken; 0 hands any other key back as not handled.
    int dx = 0, dy = 0;
    switch (nChar) {
    case VK_LEFT:
        dx = -1;
        break;
    case VK_UP:
        dy = -1;
        break;
    case VK_RIGHT:
        dx = 1;
        break;
    case VK_DOWN:
        dy = 1;
        break;
    default:
        return 0;
    }
    // While the mouse draws a frame or drags one, the drag holds the frame's place: a nudge
    // would move it under the drag's start and the next mouse move would jump.
    if (!m_pView || m_nState == STATE_DRAWING || m_nState == STATE_DRAGGING)
        return 1;
    const double zoom = m_pView->GetZoom();
    // One key press moves the frame about one screen pixel: 4 image pixels at zoom 0.25. At zoom 2
    // the division gives 0, which is raised to 1 so the frame still moves.
    int step = zoom > 0.0 ? (int)(1.0 / zoom) : 1;
    if (step < 1)
        step = 1;
    // MoveBy shifts from the snapshot, so each key press takes a new one; otherwise repeated
    // presses would start from the same place.
    m_Frame.BeginDrag();
    m_Frame.MoveBy(dx * step, dy * step);
    if (m_nState == STATE_SHOWN)
        ShowFrameStatus();
    OnViewChanged();
    m_pView->Redraw();
    return 1;
}

void CCropTool::ShowFrameStatus()
{
    int v[6];
    // A turned or free-shaped frame has no single left, right, top and bottom, so the text is
    // cleared.
    if (!m_Frame.GetStatusValues(v)) {
        ToolPlatform().SetStatusText("");
        return;
    }
    char text[256];
    std::snprintf(text, sizeof(text), g_AppContext.GetText("cropsize"), v[0], v[1], v[2], v[3], v[4], v[5]);
    ToolPlatform().SetStatusText(text);
}

// ---- drawing ----

int CCropTool::OnViewChanged()
{
    // The darkened copy makes sense just for a finished frame. While a band or a drag runs it is
    // not rebuilt, which spares a pass over the whole view on each mouse move.
    if (m_nState != STATE_SHOWN || !m_pView)
        return 0;
    CLPImage* buffer = m_pView->GetViewBuffer();
    // The work is done on a copy because the darkening overwrites pixels; halving the view's own
    // buffer again at each change would turn it black.
    if (!buffer || !buffer->m_pData || !m_Display.DuplicateFrom(buffer))
        return 0;
    const RECT rc = m_pView->GetImageRect();
    for (UINT r = 0; r < m_Display.m_nHeight; ++r) {
        CPixel* row = m_Display.GetBuffer(0, (int)r);
        for (UINT c = 0; c < m_Display.m_nWidth; ++c) {
            // Pixel (c, r) of the copy stands for the client point at that offset from the image
            // area's corner. It is converted to image coordinates because the frame is kept in
            // them.
            const POINT p = m_pView->ClientToImage(rc.left + (int)c, rc.top + (int)r);
            if (m_Frame.Contains(p.x, p.y))
                continue;
            // A shift by one halves each colour, so 200 becomes 100.
            row[c].blue >>= 1;
            row[c].green >>= 1;
            row[c].red >>= 1;
        }
    }
    m_pView->SetDisplayImage(&m_Display);
    return 1;
}

void CCropTool::DrawFrame(CDC* pDC)
{
    POINT c[5];
    // The frame is converted to client points first, so the handle squares keep their size on
    // screen at any zoom.
    for (int i = 0; i < 5; ++i)
        c[i] = m_pView->ImageToClient(m_Frame.m_pt[i].x, m_Frame.m_pt[i].y);
    for (int i = 1; i <= 4; ++i) {
        const POINT& a = c[i];
        const POINT& b = c[i % 4 + 1];
        DrawXorLine(pDC, a.x, a.y, b.x, b.y);
    }
    auto square = [&](POINT p) { DrawXorRect(pDC, p.x - 2, p.y - 2, p.x + 3, p.y + 3); };
    for (int i = 1; i <= 4; ++i)
        square(c[i]);
    // The squares drawn match what HitTest accepts: the pivot in rotation mode, and the edge
    // middles unless the shape is free.
    if (m_Frame.m_bRotate)
        square(c[0]);
    if (!m_Frame.m_bFreeShape)
        for (int i = 1; i <= 4; ++i)
            square(POINT{(c[i].x + c[i % 4 + 1].x) / 2, (c[i].y + c[i % 4 + 1].y) / 2});
}

int CCropTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    CXorOverlay::OnViewRedrawn(pDC, bErased);
    if (!m_pView)
        return 0;
    switch (m_nState) {
    case STATE_DRAWING:
        // After a full repaint no band is on screen, so the same end point is drawn again.
        if (bErased || m_ptEnd.x != m_ptDrawn.x || m_ptEnd.y != m_ptDrawn.y) {
            EraseXorLines(pDC);
            const POINT a = m_pView->ImageToClient(m_ptStart.x, m_ptStart.y);
            const POINT b = m_pView->ImageToClient(m_ptEnd.x, m_ptEnd.y);
            DrawXorRect(pDC, a.x, a.y, b.x, b.y);
            m_ptDrawn = m_ptEnd;
        }
        break;
    case STATE_DRAGGING:
        // The frame's old lines have to go before it is drawn at its new place, since XOR lines
        // disappear by being drawn a second time.
        EraseXorLines(pDC);
        DrawFrame(pDC);
        break;
    case STATE_SHOWN:
        // Drawn once after each repaint; drawn again it would take itself away.
        if (bErased || m_Segments.empty())
            DrawFrame(pDC);
        break;
    default:
        break;
    }
    return 0;
}

// ---- the panel ----

void CCropTool::OnPanelChanged()
{
    // Switching to free shape keeps a frame that is already shown, so it can be reshaped from
    // where it stands. The ratio is dropped, as four independent corners have none.
    if (m_Panel.m_bFreeShape) {
        m_Frame.m_bRotate = 1;
        m_Frame.m_bFreeShape = 1;
        m_Frame.m_bKeepRatio = 0;
        if (m_pView)
            m_pView->Redraw();
        return;
    }
    // The other modes use an upright frame. Rotation and free shape are switched together, which
    // is why Apply can choose the kind of crop from m_bFreeShape alone.
    m_Frame.m_bRotate = 0;
    m_Frame.m_bFreeShape = 0;
    m_Frame.m_bKeepRatio = 1;
    switch (m_Panel.m_nRatio) {
    case CPropCrop::RATIO_ORIGINAL: {
        const SIZE sz = SourceSize();
        // The ratio is width over height, so 4000 x 3000 gives 1.333. An empty source has no
        // ratio, and the frame is then left free instead of dividing by zero.
        if (sz.cy > 0)
            m_Frame.m_dRatio = (double)sz.cx / sz.cy;
        else
            m_Frame.m_bKeepRatio = 0;
        break;
    }
    case CPropCrop::RATIO_4_3:
        m_Frame.m_dRatio = 4.0 / 3.0;
        break;
    case CPropCrop::RATIO_3_4:
        m_Frame.m_dRatio = 0.75;
        break;
    case CPropCrop::RATIO_3_2:
        m_Frame.m_dRatio = 1.5;
        break;
    case CPropCrop::RATIO_2_3:
        m_Frame.m_dRatio = 2.0 / 3.0;
        break;
    case CPropCrop::RATIO_CUSTOM:
        m_Frame.m_dRatio = m_Panel.m_dCustomRatio;
        break;
    default:
        m_Frame.m_bKeepRatio = 0;
        break;
    }
    // The frame shown was drawn to the old ratio: it goes, and the commands it held back are
    // available again.
    m_nState = STATE_NONE;
    g_AppContext.m_bFramePending = 0;
    if (m_pView) {
        m_pView->SetDisplayImage(nullptr);
        m_pView->Redraw();
        m_pView->Redraw();
    }
}

// ---- cropping ----

void CCropTool::Apply()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    if (m_nState != STATE_SHOWN) {
        // Nothing to crop: the document and its history stay as they are.
        g_AppContext.m_bFramePending = 0;
        return;
    }
    {
        // The lock is held just while the mask is freed and is let go before the crop, whose pixel
        // work would otherwise keep it for long.
        CDocLockScope lock(&doc);
        doc.m_SelMask.Free();
    }
    if (m_Frame.m_bFreeShape)
        CropPerspective();
    else
        CropRectangle();
    m_nState = STATE_NONE;
    if (m_pView)
        m_pView->SetDisplayImage(nullptr);
    m_Display.Free();
    // The step is added after the crop has changed the layers, and as a full snapshot because a
    // crop touches the size, the background and the other layers together.
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_FULL_SNAPSHOT, 0, g_AppContext.GetText(m_szTipKey));
    doc.OnLayersChanged();
    g_AppContext.m_bFramePending = 0;
}

BOOL CCropTool::CropRectangle()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayer* bg = doc.GetLayer(0);
    // Corners 1 and 3 are enough here: without free shape the frame is not rotated, and its sides
    // are upright.
    const int left = m_Frame.m_pt[1].x < m_Frame.m_pt[3].x ? m_Frame.m_pt[1].x : m_Frame.m_pt[3].x;
    const int right = m_Frame.m_pt[1].x < m_Frame.m_pt[3].x ? m_Frame.m_pt[3].x : m_Frame.m_pt[1].x;
    const int top = m_Frame.m_pt[1].y < m_Frame.m_pt[3].y ? m_Frame.m_pt[1].y : m_Frame.m_pt[3].y;
    const int bottom = m_Frame.m_pt[1].y < m_Frame.m_pt[3].y ? m_Frame.m_pt[3].y : m_Frame.m_pt[1].y;
    // The new background is made beside the old one and only then put in its place, so that a
    // failed allocation leaves the document as it was.
    CLPImage cropped;
    // Create answers 0 on success. An empty frame and a missing background end in the same message
    // as a failed allocation.
    if (!bg || right <= left || bottom <= top || cropped.Create((UINT)(right - left), (UINT)(bottom - top)) != 0 ||
        !cropped.m_pData) {
        ShowMessage("expect");
        return FALSE;
    }
    const CPixel fill = CPixel::FromValue((DWORD)g_AppContext.m_ForeColor);
    const CLPImage& src = bg->m_Image;
    for (int y = 0; y < bottom - top; ++y) {
        CPixel* row = cropped.GetBuffer(0, y);
        const int sy = top + y;
        for (int x = 0; x < right - left; ++x) {
            const int sx = left + x;
            // Parts of the frame outside the old background take the foreground colour. With left
            // at -10, columns 0 to 9 of the result are filled and column 10 takes the old column
            // 0.
            row[x] = sx >= 0 && sy >= 0 && sx < (int)src.m_nWidth && sy < (int)src.m_nHeight ? *src.GetBuffer(sx, sy)
                                                                                           : fill;
        }
    }
    {
        // The swap and the shift of the layers share one lock, so whoever else takes it does not
        // meet the new background with the old layer positions.
        CDocLockScope lock(&doc);
        bg->m_Image.SwapWith(cropped);
        for (int i = 1; i < doc.GetLayerCount(); ++i) {
            CLayer* layer = doc.GetLayer(i);
            // The other layers keep their pixels and just move with the new origin: a layer at x =
            // 120 with the crop's left at 100 ends at 20.
            layer->m_x -= left;
            layer->m_y -= top;
        }
    }
    doc.UpdateSizeFromBackground();
    return TRUE;
}

BOOL CCropTool::CropPerspective()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // The result takes the longer of each pair of opposite sides, so the longer side is not
    // shrunk: top 400, bottom 520, left 300 and right 310 give 520 x 310.
    const int w0 = m_Frame.EdgeLength(0), w2 = m_Frame.EdgeLength(2);
    const int h1 = m_Frame.EdgeLength(1), h3 = m_Frame.EdgeLength(3);
    const int w = w0 > w2 ? w0 : w2;
    const int h = h1 > h3 ? h1 : h3;
    // The warp reads a merged copy of the layers; the document is flattened only once the
    // result is made, so that a warp that fails leaves every layer as it was.
    CLayer* flat = nullptr;
    // flat stays null for an empty size as well as for a failed allocation, so the one test below
    // covers both, and deleting a null pointer does nothing.
    if (w > 0 && h > 0)
        flat = new (std::nothrow) CLayer;
    if (!flat || !MergeLayers(&doc, &flat->m_Image, FALSE)) {
        delete flat;
        ShowMessage("expect");
        return FALSE;
    }
    QuadWarpParams& params = m_Warp.m_params;
    for (int i = 0; i < 6; ++i) {
        // The warp gets the forward map, from the unit square to the picture, and with it can look
        // up the source position for each place in the result.
        params.ax[i] = m_Frame.m_dFwdX[i];
        params.ay[i] = m_Frame.m_dFwdY[i];
    }
    params.nWidth = w;
    params.nHeight = h;
    params.crFill = CPixel::FromValue((DWORD)g_AppContext.m_ForeColor);
    params.bAbsolute = 0;
    params.nOffsetX = 0;
    params.nOffsetY = 0;
    CLPImage result;
    m_Warp.SetImages(&flat->m_Image, &result);
    const HRESULT hr = m_Warp.Process(&params);
    // m_Warp is a member and outlives this call, while result is local and flat may be deleted
    // below, so it must not keep pointers to their images.
    m_Warp.SetImages(nullptr, nullptr);
    if (hr != 0 || !result.m_pData) {
        delete flat;
        ShowMessage("expect");
        return FALSE;
    }
    // flat now carries the warped picture, and the merged copy it held moves to the local result.
    flat->m_Image.SwapWith(result);
    doc.MakeLayerName(flat->m_szName);
    {
        CDocLockScope lock(&doc);
        // The old layers go just now, with the new one complete. Once flat is in the list it
        // belongs to the document; the failure paths above delete it themselves.
        doc.RemoveAll();
        doc.m_Layers.push_back(flat);
    }
    doc.UpdateSizeFromBackground();
    return TRUE;
}
