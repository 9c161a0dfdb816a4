/*
 * Shows a picture source in a window with scroll bars, a zoom label, a navigator and marching
 * ants, and hands mouse and key input to the current tool. Changes of zoom, origin, source or size
 * go into m_Layout, and UpdateLayout then places the bars. RebuildBuffer has the source draw into
 * m_ViewBuffer and derives the ants mask from it; PaintView puts the result on the screen, and the
 * overlay is drawn on top. A view area whose left is -1 stands for no usable layout, and drawing
 * and clicks on the picture are skipped then.
 */
#include "canvas/ImageView.h"

#include "canvas/ToolBase.h"
#include "core/MergeThread.h"
#include "foundation/TopDownDib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One timer tick counter and one ants phase for every canvas: the ants of two canvases march in
// step.
unsigned g_nAntsTicks = 0;
// Moves on whenever ants are drawn, on a repaint as well as on a timer tick; being unsigned, it
// wraps to 0 after its largest value.
unsigned g_nAntsPhase = 0;

// SetZoom returns this on failure and 1.0 on success, not the zoom itself. The cast through the
// 32-bit long is what makes the value negative.
const double kFailZoom = (double)(long)E_FAIL;  // -2147467259.0

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The right and bottom edges lie outside: with left 0 and right 100, x = 99 is in and x = 100 is
// not.
bool InRect(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A 1-bit top-down bitmap on a memory device context, black where a bit is 0 and white where it
// is 1; blitting it with AND leaves the screen where it is white and with OR where it is black,
// so two such blits set exactly the marked pixels.
class MonoMask {
public:
    // Rows of a DIB are padded to whole 32-bit words: a width of 32 takes 4 bytes a row, a width
    // of 33 takes 8.
    MonoMask(HDC hRef, int width, int height) : m_stride(((width + 31) / 32) * 4)
    {
        // BITMAPINFO has room for one colour, and a 1-bit bitmap needs two.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colours[2];
        } bmi = {};
        bmi.h.biSize = sizeof(BITMAPINFOHEADER);
        bmi.h.biWidth = width;
        // The negative height puts row 0 first in memory, so Set can address a row as y *
        // m_stride.
        bmi.h.biHeight = -height;
        bmi.h.biPlanes = 1;
        bmi.h.biBitCount = 1;
        bmi.h.biCompression = BI_RGB;
        // Entry 0 stays black from the zeroed structure.
        bmi.colours[1].rgbBlue = bmi.colours[1].rgbGreen = bmi.colours[1].rgbRed = 255;
        m_hDC = ::CreateCompatibleDC(hRef);
        m_hBmp = ::CreateDIBSection(m_hDC, (BITMAPINFO*)&bmi, DIB_RGB_COLORS, (void**)&m_bits, nullptr, 0);
        if (m_hBmp)
            m_hOld = ::SelectObject(m_hDC, m_hBmp);
    }
    ~MonoMask()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        if (m_hBmp) {
            ::SelectObject(m_hDC, m_hOld);
            ::DeleteObject(m_hBmp);
        }
        if (m_hDC)
            ::DeleteDC(m_hDC);
    }
    // A copy would delete the same device context and bitmap a second time.
    MonoMask(const MonoMask&) = delete;
    MonoMask& operator=(const MonoMask&) = delete;

    bool Ok() const { return m_hDC && m_hBmp && m_bits; }
    HDC Hdc() const { return m_hDC; }
    // Needs Ok() to be true, and the height given to the constructor; a larger one would write
    // past the bits.
    void Fill(BYTE value, int height) { std::memset(m_bits, value, (size_t)m_stride * height); }
    void Set(int x, int y, bool white)
    {
        BYTE& b = m_bits[(size_t)y * m_stride + x / 8];
        // The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 with the bit
        // 0x80 >> 2 = 0x20.
        const BYTE bit = (BYTE)(0x80 >> (x % 8));
        b = white ? (BYTE)(b | bit) : (BYTE)(b & ~bit);
    }

private:
    int m_stride;
    HDC m_hDC = nullptr;
    HBITMAP m_hBmp = nullptr;
    HGDIOBJ m_hOld = nullptr;
    BYTE* m_bits = nullptr;
};

}  // namespace

BEGIN_MESSAGE_MAP(CImageView, CWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDBLCLK()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_CAPTURECHANGED()
ON_MESSAGE(WM_COMPOSITE_UPDATED, OnCompositeUpdated)
END_MESSAGE_MAP()

CImageView::CImageView()
    : m_pSource(nullptr), m_pOverlay(nullptr), m_pTool(nullptr), m_pDisplayImage(nullptr), m_bAntsPresent(FALSE),
      m_crBackground(0x404040), m_bErased(FALSE), m_bNavigatorShown(FALSE), m_dLastZoom(-1.0)
{
    // Together with the last zoom of -1.0, a value SetZoom refuses, this makes the first
    // RebuildBuffer draw even without being forced.
    m_ptLastOrigin.x = m_ptLastOrigin.y = -1;
}

CImageView::~CImageView()
{
    // Done here, while the object is still a CImageView, so that OnDestroy is reached and stops
    // the timer; in the base destructor it would be too late.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CImageView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Keeps the canvas from painting over its child windows, the bars and the navigator.
    cs.style |= WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}

// ---- the view interface ----

int CImageView::SetSource(IViewSource* source)
{
    // The source is borrowed: the view never deletes it, so it must be taken away with NULL before
    // it dies.
    m_pSource = source;
    if (!source) {
        m_bAntsPresent = FALSE;
        // Nothing to scroll or to look at in the navigator any more.
        m_Layout.hBarShown = m_Layout.vBarShown = FALSE;
        m_Layout.hBar.shown = m_Layout.vBar.shown = FALSE;
        if (m_HBar.m_hWnd)
            m_HBar.ShowWindow(SW_HIDE);
        if (m_VBar.m_hWnd)
            m_VBar.ShowWindow(SW_HIDE);
        if (m_bNavigatorShown) {
            m_bNavigatorShown = FALSE;
            m_Navigator.Show(FALSE);
        }
        // Redraw returns at once without a source, so the window is cleared through OnEraseBkgnd,
        // which paints it black.
        if (m_hWnd)
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return 0;
    }
    // The source needs its view first: its Draw may ask the view for the origin and zoom, as
    // CImageSource does.
    source->SetView(this);
    UpdateLayout();
    // Forced, because the new source may be shown at the very zoom and origin of the old one.
    RebuildBuffer(TRUE);
    Redraw();
    return 0;
}

IViewSource* CImageView::GetSource()
{
    return m_pSource;
}

int CImageView::SetTool(IToolEvents* tool)
{
    m_pTool = tool;
    // NULL is allowed: clicks on the picture and keys are then dropped, and the wheel still zooms.
    if (tool)
        tool->SetView(this);
    return 0;
}

int CImageView::SetOverlay(CXorOverlay* overlay)
{
    m_pOverlay = overlay;
    return 0;
}

int CImageView::Redraw()
{
    if (m_Layout.viewArea.left == -1 || !m_pSource || !m_hWnd)
        return 0;
    // Not forced: with zoom and origin unchanged the old buffer is painted again. Whoever changes
    // the picture's pixels has to call Refresh instead.
    RebuildBuffer(FALSE);
    CClientDC dc(this);
    PaintView(&dc);
    // PaintView has just covered the overlay's lines, and the flag tells the overlay to draw them
    // whole. A DrawOverlay from elsewhere passes FALSE, which lets a tool add just its newest
    // part.
    m_bErased = TRUE;
    DrawOverlay();
    m_bErased = FALSE;
    return 0;
}

void CImageView::PaintView(CDC* pDC)
{
    const RECT& view = m_Layout.viewArea;
    const RECT& image = m_Layout.imageRect;
    if (!SameRect(view, image)) {
        CRgn rgnView, rgnImage;
        rgnView.CreateRectRgnIndirect(&view);
        rgnImage.CreateRectRgnIndirect(&image);
        // Only the margin around the picture is filled, so that the picture does not flash in the
        // background colour before it is drawn.
        rgnView.CombineRgn(&rgnView, &rgnImage, RGN_DIFF);
        pDC->SelectClipRgn(&rgnView);
        pDC->FillSolidRect(&view, m_crBackground);
        pDC->SelectClipRgn(nullptr);
    }
    // A tool's display image is painted only while it still has the buffer's size: one left
    // over from before a zoom or a resize would be read past its end.
    const CLPImage* shown = &m_ViewBuffer;
    if (m_pDisplayImage && m_pDisplayImage->m_pData && m_pDisplayImage->m_nWidth == m_ViewBuffer.m_nWidth &&
        m_pDisplayImage->m_nHeight == m_ViewBuffer.m_nHeight)
        shown = m_pDisplayImage;
    const int w = image.right - image.left, h = image.bottom - image.top;
    // Drawn one to one, so the sizes must agree; a buffer that does not fit the present layout is
    // left out.
    if (shown->m_pData && w > 0 && h > 0 && (int)shown->m_nWidth == w && (int)shown->m_nHeight == h)
        DrawTopDownDib(pDC->m_hDC, image.left, image.top, w, h, shown->m_pData, w, h, COLORONCOLOR);
    DrawAnts(pDC);
    DrawZoomLabel(pDC);
    // The bars may have come or gone with this layout; the corner between them goes with them.
    DrawNavigatorButton(pDC);
}

void CImageView::DrawOverlay()
{
    if (!m_pOverlay || !m_hWnd)
        return;
    CClientDC dc(this);
    // Keeps the overlay's lines off the scroll bars and the label.
    if (m_Layout.viewArea.left != -1)
        dc.IntersectClipRect(&m_Layout.viewArea);
    m_pOverlay->OnViewRedrawn(&dc, m_bErased);
}

double CImageView::SetZoom(double zoom, BOOL redraw)
{
    // A zoom that is not a positive number would give an infinite or negative picture size.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return kFailZoom;
    m_Layout.zoom = zoom;
    // The zoom is already stored, so a source set later starts with it although this call reports
    // failure.
    if (!m_pSource)
        return kFailZoom;
    UpdateLayout();
    if (redraw)
        Redraw();
    return 1.0;
}

double CImageView::GetZoom()
{
    return m_Layout.zoom;
}

POINT CImageView::SetOrigin(int x, int y, BOOL redraw)
{
    if (!m_pSource) {
        POINT none = {0, 0};
        return none;
    }
    m_Layout.origin.x = x;
    m_Layout.origin.y = y;
    UpdateLayout();
    if (redraw)
        Redraw();
    // Read after UpdateLayout, so the caller gets the origin the layout settled on, which may
    // differ from x and y.
    return m_Layout.origin;
}

POINT CImageView::GetOrigin()
{
    return m_Layout.origin;
}

SIZE CImageView::GetViewSize()
{
    SIZE s = {m_Layout.ViewWidth(), m_Layout.ViewHeight()};
    return s;
}

RECT CImageView::GetImageRect()
{
    return m_Layout.imageRect;
}

POINT CImageView::ClientToImage(int x, int y)
{
    return m_Layout.ClientToImage(x, y);
}

POINT CImageView::ImageToClient(int x, int y)
{
    return m_Layout.ImageToClient(x, y);
}

HWND CImageView::GetHwnd()
{
    return m_hWnd;
}

int CImageView::Refresh()
{
    if (!m_pSource)
        return 0;
    UpdateLayout();
    // Forced, since the picture may have changed while zoom and origin stayed the same.
    RebuildBuffer(TRUE);
    Redraw();
    return 0;
}

CLPImage* CImageView::GetViewBuffer()
{
    return &m_ViewBuffer;
}

void CImageView::SetDisplayImage(CLPImage* image)
{
    // Borrowed, and not drawn until the next repaint; NULL brings the view buffer back.
    m_pDisplayImage = image;
}

// ---- layout ----

void CImageView::ClampOrigin()
{
    // No source counts as a picture of 0 by 0.
    const SIZE none = {0, 0};
    m_Layout.picture = m_pSource ? m_pSource->GetSize() : none;
    m_Layout.ClampOrigin();
}

BOOL CImageView::UpdateLayout()
{
    if (!m_pSource)
        return FALSE;
    m_Layout.picture = m_pSource->GetSize();
    m_Layout.UpdateLayout();
    UpdateScrollBars();
    return TRUE;
}

// Puts the bars where the layout decided; the layout itself has already been made.
void CImageView::UpdateScrollBars()
{
    // The layout can be asked for before OnCreate has made both bars, and there is nothing to
    // place then.
    if (m_Layout.clientWidth == 0 || !m_HBar.m_hWnd || !m_VBar.m_hWnd)
        return;
    struct {
        CScrollBar* bar;
        const CanvasBarPlace* place;
    } bars[2] = {{&m_HBar, &m_Layout.hBar}, {&m_VBar, &m_Layout.vBar}};
    for (auto& b : bars) {
        if (b.place->shown) {
            b.bar->MoveWindow(b.place->x, b.place->y, b.place->width, b.place->height, TRUE);
            SCROLLINFO si = {};
            si.cbSize = sizeof(si);
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            // With a page set, Windows stops the thumb at nMax - nPage + 1: for nMax 999 and nPage
            // 200 the last position is 800.
            si.nMax = b.place->maxPos;
            // A negative page cast to UINT would become a huge one.
            si.nPage = (UINT)std::max(b.place->page, 0);
            si.nPos = b.place->pos;
            b.bar->SetScrollInfo(&si, TRUE);
        }
        b.bar->ShowWindow(b.place->shown ? SW_SHOW : SW_HIDE);
    }
    // Without a bar there is no corner button, and so no navigator either.
    if (!m_Layout.hBarShown && !m_Layout.vBarShown && m_bNavigatorShown) {
        m_bNavigatorShown = FALSE;
        m_Navigator.Show(FALSE);
    }
}

void CImageView::RebuildBuffer(BOOL bForce)
{
    if (m_Layout.viewArea.left == -1 || !m_pSource)
        return;
    // The doubles can be compared exactly, because the last zoom is a plain copy of the layout's.
    if (!bForce && m_Layout.zoom == m_dLastZoom && m_Layout.origin.x == m_ptLastOrigin.x &&
        m_Layout.origin.y == m_ptLastOrigin.y)
        return;
    const int w = m_Layout.imageRect.right - m_Layout.imageRect.left;
    const int h = m_Layout.imageRect.bottom - m_Layout.imageRect.top;
    if (w <= 0 || h <= 0) {
        // Nothing of the picture is visible (an empty picture): no buffer, no ants.
        m_ViewBuffer.Free();
        m_bAntsPresent = FALSE;
        // Noted here too, so that later unforced redraws of an empty view return early.
        m_dLastZoom = m_Layout.zoom;
        m_ptLastOrigin = m_Layout.origin;
        return;
    }
    // When the buffer cannot be made, the previous picture stays on screen and the next
    // repaint tries again.
    if (m_ViewBuffer.Create((UINT)w, (UINT)h) != 0) {
        // The old ants would be drawn at the new place.
        m_bAntsPresent = FALSE;
        return;
    }
    m_dLastZoom = m_Layout.zoom;
    m_ptLastOrigin = m_Layout.origin;
    m_pSource->Draw(&m_ViewBuffer);
    // The order counts: the tool is told once the source has filled the buffer, and the ants are
    // taken from it last, so that they follow whatever the tool changed in it.
    if (m_pTool)
        m_pTool->OnViewChanged();
    BuildAntsMask();
}

void CImageView::BuildAntsMask()
{
    // The :: picks the free function; without it the name would mean this method.
    m_bAntsPresent = ::BuildAntsMask(m_ViewBuffer, &m_AntsMask, m_Layout.zoom, m_Layout.origin, m_Layout.picture);
}

void CImageView::DrawAnts(CDC* pDC)
{
    if (!m_pSource || !m_bAntsPresent || !m_AntsMask.m_pData)
        return;
    const unsigned n = ++g_nAntsPhase;
    const int W = (int)m_AntsMask.m_nWidth, H = (int)m_AntsMask.m_nHeight;
    MonoMask black(pDC->m_hDC, W, H), white(pDC->m_hDC, W, H);
    if (!black.Ok() || !white.Ok())
        return;
    // Both masks start out neutral: white under AND and black under OR leave the screen alone. A
    // black ant clears its AND bit, giving 0 and then 0 OR 0. A white ant sets its OR bit, giving
    // white whatever was there.
    black.Fill(0xFF, H);
    white.Fill(0x00, H);
    for (int i = 0; i < H; ++i) {
        // One byte a pixel and no padding, so a row is W bytes long.
        const BYTE* row = m_AntsMask.m_pData + (size_t)i * W;
        for (int j = 0; j < W; ++j) {
            if (!row[j])
                continue;
            if (AntsPixelIsBlack(i, j, n))
                black.Set(j, i, false);
            else
                white.Set(j, i, true);
        }
    }
    // Each marked pixel is set outright, not inverted, so the next phase simply replaces this one
    // and no old ants need erasing.
    const int x = m_Layout.imageRect.left, y = m_Layout.imageRect.top;
    ::BitBlt(pDC->m_hDC, x, y, W, H, black.Hdc(), 0, 0, SRCAND);
    ::BitBlt(pDC->m_hDC, x, y, W, H, white.Hdc(), 0, 0, SRCPAINT);
}

void CImageView::DrawZoomLabel(CDC* pDC)
{
    const int cw = m_Layout.clientWidth, ch = m_Layout.clientHeight;
    // In a client area of 800 by 600 the box runs from (734, 583) to (783, 600), leaving the 17
    // pixels on its right to the navigator button.
    RECT box = {cw - 66, ch - 17, cw - 17, ch};
    pDC->FillSolidRect(&box, m_crBackground);
    CBrush frame;
    frame.CreateSolidBrush(0x5A5A5A);
    pDC->FrameRect(&box, &frame);
    char text[64];
    // A zoom of 1 reads 100.0%, and 0.3333 reads 33.3%.
    std::snprintf(text, sizeof text, "%.1f%%", m_Layout.zoom * 100);
    CFont* old = pDC->SelectObject(&m_LabelFont);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(0x8C8C8C);
    RECT rc = {box.left + 1, box.top + 1, box.right, box.bottom};
    pDC->DrawText(text, -1, &rc, DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    pDC->SelectObject(old);
}

void CImageView::DrawNavigatorButton(CDC* pDC)
{
    if (!m_Layout.hBarShown && !m_Layout.vBarShown)
        return;
    const int cw = m_Layout.clientWidth, ch = m_Layout.clientHeight;
    // At 800 by 600 this is (784, 584) to (799, 599), within the corner that OnLButtonDown tests.
    RECT sq = {cw - 16, ch - 16, cw - 1, ch - 1};
    pDC->FillSolidRect(&sq, ::GetSysColor(COLOR_BTNFACE));
    // Dark above and light below looks pressed; the other way round looks raised.
    if (m_bNavigatorShown)
        pDC->Draw3dRect(&sq, 0x404040, 0xFFFFFF);
    else
        pDC->Draw3dRect(&sq, 0xFFFFFF, 0x646464);
    CBrush black;
    black.CreateSolidBrush(0);
    // Two nested frames, 10 by 8 and 6 by 4, sharing their upper left corner.
    RECT big = {sq.left + 3, sq.top + 4, sq.left + 13, sq.top + 12};
    RECT small = {sq.left + 3, sq.top + 4, sq.left + 9, sq.top + 8};
    pDC->FrameRect(&big, &black);
    pDC->FrameRect(&small, &black);
}

// ---- zoom ----

void CImageView::ZoomAtPoint(BOOL bZoomIn, int x, int y)
{
    ZoomViewAtPoint(this, bZoomIn, x, y);
}

void CImageView::ZoomToFit()
{
    if (!m_pSource)
        return;
    m_Layout.picture = m_pSource->GetSize();
    double zoom;
    // The zoom has no starting value and is read only when FitZoom reports success.
    if (m_Layout.FitZoom(&zoom))
        SetZoom(zoom, TRUE);
}

void CImageView::OnNavigatorHidden()
{
    // Brings the flag and the button back in line with a navigator that has gone; the window
    // itself is not hidden from here.
    m_bNavigatorShown = FALSE;
    CClientDC dc(this);
    DrawNavigatorButton(&dc);
}

// ---- messages ----

int CImageView::OnCreate(LPCREATESTRUCT)
{
    // A result of -1 from here makes the creation of the window fail.
    if (Default() == -1)
        return -1;
    // A passing size: OnSize and UpdateScrollBars set the real places. The children are made
    // without WS_VISIBLE and stay hidden until they are shown.
    const RECT r = {0, 0, 100, 100};
    if (!m_HBar.Create(WS_CHILD | SBS_HORZ, r, this, IDC_CANVAS_HSCROLL) ||
        !m_VBar.Create(WS_CHILD | SBS_VERT, r, this, IDC_CANVAS_VSCROLL) ||
        !m_Navigator.Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, r, this, IDC_CANVAS_NAVIGATOR))
        return -1;
    if (!m_LabelFont.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                                CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, "Arial"))
        return -1;
    m_Navigator.SetView(this);
    if (!SetTimer(CANVAS_TIMER_ID, 100, nullptr))
        return -1;
    return 0;
}

void CImageView::OnDestroy()
{
    KillTimer(CANVAS_TIMER_ID);
    Default();
}

void CImageView::OnSize(UINT, int cx, int cy)
{
    m_Layout.clientWidth = cx;
    m_Layout.clientHeight = cy;
    // At 800 by 600 the navigator takes (683, 463) to (783, 583), so its lower right corner meets
    // the button's corner area.
    if (m_Navigator.m_hWnd)
        m_Navigator.MoveWindow(cx - 117, cy - 137, 100, 120, FALSE);
    if (m_pSource) {
        UpdateLayout();
        // Forced, as a new window size can change the image rectangle while zoom and origin stay
        // the same.
        RebuildBuffer(TRUE);
    }
}

void CImageView::OnPaint()
{
    // Needed even though Redraw draws through a device context of its own: this one validates the
    // window, and without it WM_PAINT would keep coming.
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    dc.Draw3dRect(&rc, 0x646464, 0xC8C8C8);
    DrawNavigatorButton(&dc);
    Redraw();
}

BOOL CImageView::OnEraseBkgnd(CDC* pDC)
{
    RECT rc;
    GetClientRect(&rc);
    if (!m_pSource) {
        pDC->FillSolidRect(&rc, 0);
        // TRUE tells Windows that the background is done.
        return TRUE;
    }
    // The paint that follows covers the picture; erasing it here first would only make it
    // flicker. Around it: the background colour, inside a black frame.
    CRgn rgnAll, rgnImage;
    rgnAll.CreateRectRgnIndirect(&rc);
    // A left of -1 means there is no picture rectangle, and the whole client area is filled.
    if (m_Layout.imageRect.left != -1) {
        rgnImage.CreateRectRgnIndirect(&m_Layout.imageRect);
        rgnAll.CombineRgn(&rgnAll, &rgnImage, RGN_DIFF);
    }
    pDC->SelectClipRgn(&rgnAll);
    pDC->FillSolidRect(&rc, m_crBackground);
    pDC->SelectClipRgn(nullptr);
    CBrush black;
    black.CreateSolidBrush(0);
    pDC->FrameRect(&rc, &black);
    return TRUE;
}

void CImageView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    OnScrollBar(TRUE, nSBCode, nPos, pScrollBar);
}

void CImageView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    OnScrollBar(FALSE, nSBCode, nPos, pScrollBar);
}

void CImageView::OnScrollBar(BOOL bHorizontal, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (!m_pSource)
        return;
    m_Layout.picture = m_pSource->GetSize();
    int pos = (int)nPos;
    if (nSBCode == SB_THUMBTRACK || nSBCode == SB_THUMBPOSITION) {
        // The message carries 16 bits of the position; the bar holds all 32.
        CScrollBar* bar = pScrollBar ? pScrollBar : (bHorizontal ? &m_HBar : &m_VBar);
        SCROLLINFO si = {};
        si.cbSize = sizeof(si);
        // If the bar does not answer, the position from the message stands.
        if (bar->GetScrollInfo(&si, SIF_TRACKPOS))
            pos = si.nTrackPos;
    }
    // FALSE from the layout ends it here, without a new layout or a repaint.
    if (!m_Layout.Scroll(bHorizontal, (int)nSBCode, pos))
        return;
    UpdateLayout();
    Redraw();
}

BOOL CImageView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    POINT pt;
    ::GetCursorPos(&pt);
    // The message carries no position, so the pointer is asked for and converted.
    ScreenToClient(&pt);
    // Outside the view area, or when the tool declines, the default handling picks the cursor.
    if (m_pTool && m_Layout.viewArea.left != -1 && InRect(m_Layout.viewArea, pt.x, pt.y) &&
        m_pTool->OnSetCursor(m_Layout.viewArea, pt.x, pt.y))
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CImageView::OnMouseMove(UINT nFlags, CPoint point)
{
    // The canvas takes the keys when the pointer comes over it, so that a tool's keys work
    // without a click, but not from a text being typed: an edit field keeps its focus, and so
    // does another top-level window (a modeless dialog) that the user is working in.
    if (::GetFocus() != m_hWnd) {
        HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
        HWND focus = ::GetFocus();
        // Stays empty when nothing in this thread has the focus, and the canvas may then take it.
        char cls[16] = "";
        if (focus)
            ::GetClassNameA(focus, cls, sizeof cls);
        if (::GetForegroundWindow() == root && lstrcmpiA(cls, "Edit") != 0)
            ::SetFocus(m_hWnd);
    }
    // Moves and releases are not tested against the view area as a left press is, so a drag that
    // holds the capture goes on outside it; a tool can get negative coordinates.
    if (m_pTool)
        m_pTool->OnMouseMove(nFlags, point.x, point.y);
}

void CImageView::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int cw = m_Layout.clientWidth, ch = m_Layout.clientHeight;
    // Tested before the view area, and the tool never hears of this click. At 800 by 600 the
    // corner starts at x = 784 and y = 584.
    if ((m_Layout.hBarShown || m_Layout.vBarShown) && point.x > cw - 17 && point.y > ch - 17) {
        // Flipped before the button is drawn, since the flag decides its look.
        m_bNavigatorShown = !m_bNavigatorShown;
        CClientDC dc(this);
        DrawNavigatorButton(&dc);
        m_Navigator.Show(m_bNavigatorShown);
        return;
    }
    if (m_Layout.viewArea.left == -1 || !InRect(m_Layout.viewArea, point.x, point.y))
        return;
    // A click on the picture gives it the keys even where the pointer's arrival did not.
    if (::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    if (m_pTool)
        m_pTool->OnLButtonDown(nFlags, point.x, point.y);
}

void CImageView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pTool)
        m_pTool->OnLButtonUp(nFlags, point.x, point.y);
}

void CImageView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_pTool)
        m_pTool->OnRButtonDown(nFlags, point.x, point.y);
}

void CImageView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_pTool)
        m_pTool->OnRButtonUp(nFlags, point.x, point.y);
}

void CImageView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pTool)
        m_pTool->OnLButtonDblClk(nFlags, point.x, point.y);
}

void CImageView::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    if (m_pTool)
        m_pTool->OnKeyDown(nChar, nFlags);
}

void CImageView::OnKeyUp(UINT nChar, UINT, UINT nFlags)
{
    if (m_pTool)
        m_pTool->OnKeyUp(nChar, nFlags);
}

BOOL CImageView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The wheel message gives screen coordinates. The tool gets them as they are, and only the
    // zoom below converts them. A tool that returns TRUE has used the wheel, and the view does not
    // zoom.
    if (!m_pTool || !m_pTool->OnMouseWheel(nFlags, zDelta, pt.x, pt.y)) {
        POINT p = pt;
        ScreenToClient(&p);
        ZoomAtPoint(zDelta > 0, p.x, p.y);
    }
    return TRUE;
}

void CImageView::OnTimer(UINT_PTR nIDEvent)
{
    // Timers with other ids go to the default handling.
    if (nIDEvent != CANVAS_TIMER_ID) {
        Default();
        return;
    }
    if (m_bAntsPresent) {
        ++g_nAntsTicks;
        HWND capture = ::GetCapture();
        // With one canvas showing ants, a tick every 100 ms moves them about every 400 ms. They
        // rest while the canvas or the navigator holds the mouse, so a drag is not drawn over.
        if (g_nAntsTicks % 4 == 0 && capture != m_hWnd && capture != m_Navigator.m_hWnd) {
            CClientDC dc(this);
            DrawAnts(&dc);
        }
    }
    // The tool gets every tick, with or without ants.
    if (m_pTool)
        m_pTool->OnTimer();
}

// A tool that holds the capture for a drag learns that it has gone (another window took it, a
// message box came up), so that it can end the drag instead of waiting for a release that will
// not come.
void CImageView::OnCaptureChanged(CWnd* pWnd)
{
    // No window is passed on as a null handle, so the tool can compare it with its own.
    if (m_pTool)
        m_pTool->OnCaptureChanged(pWnd ? pWnd->m_hWnd : nullptr);
}

LRESULT CImageView::OnCompositeUpdated(WPARAM, LPARAM)
{
    // Refresh and not Redraw: an unforced redraw at the same zoom and origin would show the old
    // buffer.
    Refresh();
    return 1;
}
