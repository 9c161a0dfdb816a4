#include "ToolHarness.h"

#include "canvas/ViewLayout.h"

#include "core/CutoutHistory.h"
#include "core/ViewGeometry.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "foundation/TopDownDib.h"

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace testutil {

// ---- FakeToolView ----

FakeToolView::FakeToolView(int width, int height)
{
    viewArea = RECT{1, 1, width - 1, height - 1};
    imageRect = viewArea;
    m_hWnd = ::CreateWindowExA(0, "STATIC", "fake canvas", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
}

FakeToolView::~FakeToolView()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

void FakeToolView::SetLayout(const RECT& view, const RECT& image)
{
    viewArea = view;
    imageRect = image;
}

void FakeToolView::UseCanvasLayout(int clientWidth, int clientHeight, SIZE picture)
{
    m_bCanvasLayout = TRUE;
    m_nClientWidth = clientWidth;
    m_nClientHeight = clientHeight;
    m_szPicture = picture;
    viewArea = RECT{-1, -1, -1, -1};
    ApplyCanvasLayout();
}

void FakeToolView::ApplyCanvasLayout()
{
    if (!m_bCanvasLayout)
        return;
    CViewLayout layout;
    layout.clientWidth = m_nClientWidth;
    layout.clientHeight = m_nClientHeight;
    layout.picture = source ? source->GetSize() : m_szPicture;
    layout.zoom = zoom;
    layout.origin = origin;
    // The canvas lays out from the last layout's view area (left -1 before the first one).
    layout.viewArea = viewArea;
    layout.UpdateLayout();
    origin = layout.origin;
    viewArea = layout.viewArea;
    imageRect = layout.imageRect;
}

void FakeToolView::ZoomAtPoint(BOOL bZoomIn, int x, int y)
{
    zoomSteps.push_back(ZoomStep{bZoomIn, x, y});
    ZoomViewAtPoint(this, bZoomIn, x, y);
}

void FakeToolView::RebuildBuffer()
{
    ++rebuilds;
    const int w = std::max<LONG>(0, imageRect.right - imageRect.left);
    const int h = std::max<LONG>(0, imageRect.bottom - imageRect.top);
    if (w > 0 && h > 0 && buffer.Create((UINT)w, (UINT)h) == 0) {
        memset(buffer.m_pData, 0, buffer.m_nSize);
        if (source)
            source->Draw(&buffer);
    } else {
        buffer.Free();
    }
    m_lastZoom = zoom;
    m_lastOrigin = origin;
    if (tool)
        tool->OnViewChanged();
}

int FakeToolView::SetSource(IViewSource* pSource)
{
    source = pSource;
    if (source) {
        source->SetView(this);
        ApplyCanvasLayout();
        RebuildBuffer();
        Redraw();
    }
    return 0;
}

int FakeToolView::SetTool(IToolEvents* pTool)
{
    toolsSet.push_back(pTool);
    tool = pTool;
    if (tool)
        tool->SetView(this);
    return 0;
}

int FakeToolView::SetOverlay(CXorOverlay* pOverlay)
{
    overlaysSet.push_back(pOverlay);
    overlay = pOverlay;
    return 0;
}

int FakeToolView::Redraw()
{
    ++redraws;
    if (zoom != m_lastZoom || origin.x != m_lastOrigin.x || origin.y != m_lastOrigin.y)
        RebuildBuffer();
    CToolViewDC dc(this);
    if (!dc)
        return 0;
    const CLPImage* shown = displayImage ? displayImage : &buffer;
    if (shown->m_pData)
        DrawTopDownDib(dc->m_hDC, imageRect.left, imageRect.top, (int)shown->m_nWidth, (int)shown->m_nHeight,
                       shown->m_pData, (int)shown->m_nWidth, (int)shown->m_nHeight);
    if (overlay)
        overlay->OnViewRedrawn(dc, TRUE);
    return 0;
}

void FakeToolView::DrawOverlay()
{
    ++overlayDraws;
    if (!overlay)
        return;
    CToolViewDC dc(this);
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&viewArea);
    overlay->OnViewRedrawn(dc, FALSE);
    dc->RestoreDC(saved);
}

double FakeToolView::SetZoom(double z, BOOL bRedraw)
{
    if (!source)
        return (double)E_FAIL;
    zoomsSet.push_back(z);
    zoom = z;
    ApplyCanvasLayout();
    if (bRedraw)
        Redraw();
    return 1.0;
}

POINT FakeToolView::SetOrigin(int x, int y, BOOL bRedraw)
{
    if (!source)
        return POINT{0, 0};
    originsSet.push_back(POINT{x, y});
    origin = POINT{std::max(x, 0), std::max(y, 0)};
    if (m_bCanvasLayout) {
        origin = POINT{x, y};
        ApplyCanvasLayout();
    }
    if (bRedraw)
        Redraw();
    return origin;
}

SIZE FakeToolView::GetViewSize()
{
    return SIZE{viewArea.right - viewArea.left, viewArea.bottom - viewArea.top};
}

POINT FakeToolView::ClientToImage(int x, int y)
{
    return ClientToImagePoint(x, y, imageRect, zoom, origin);
}

POINT FakeToolView::ImageToClient(int x, int y)
{
    return ImageToClientPoint(x, y, imageRect, zoom, origin);
}

int FakeToolView::Refresh()
{
    ++refreshes;
    RebuildBuffer();
    Redraw();
    return 0;
}

void FakeToolView::SetDisplayImage(CLPImage* pImage)
{
    displayImagesSet.push_back(pImage);
    displayImage = pImage;
}

// ---- FakeToolPlatform ----

FakeToolPlatform::FakeToolPlatform(int width, int height) : canvas(width, height)
{
    m_pPrevious = SetToolPlatform(this);
}

FakeToolPlatform::~FakeToolPlatform()
{
    EXPECT_EQ(0, dcsOut) << "every device context of the canvas is given back";
    SetToolPlatform(m_pPrevious);
}

HWND FakeToolPlatform::SetCapture(HWND hWnd)
{
    captureCalls.push_back("set");
    HWND hOld = capture;
    capture = hWnd;
    return hOld;
}

BOOL FakeToolPlatform::ReleaseCapture()
{
    captureCalls.push_back("release");
    capture = nullptr;
    return TRUE;
}

// Outside the range of real handles of a small test, and different for every id.
HCURSOR FakeToolPlatform::StandardCursor(LPCSTR lpszCursorName)
{
    return (HCURSOR)(UINT_PTR)(0x51000000u | (UINT)(UINT_PTR)lpszCursorName);
}

HCURSOR FakeToolPlatform::ResourceCursor(UINT nIDResource)
{
    return (HCURSOR)(UINT_PTR)(0x52000000u | nIDResource);
}

HCURSOR FakeToolPlatform::SetCursor(HCURSOR hCursor)
{
    cursorsSet.push_back(hCursor);
    HCURSOR hOld = cursor;
    cursor = hCursor;
    return hOld;
}

int FakeToolPlatform::MessageBox(HWND hOwner, LPCSTR lpszText, UINT nType)
{
    boxes.push_back(Box{hOwner, lpszText ? lpszText : "", nType});
    if (answers.empty()) {
        ADD_FAILURE() << "a message box that the test did not expect: " << boxes.back().text;
        return IDCANCEL;
    }
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeToolPlatform::SetStatusText(LPCSTR lpszText)
{
    statusText = lpszText ? lpszText : "";
    statusTexts.push_back(statusText);
}

void FakeToolPlatform::Sleep(DWORD nMilliseconds)
{
    sleeps.push_back(nMilliseconds);
    now += nMilliseconds;
}

CDC* FakeToolPlatform::GetViewDC(IImageView* pView)
{
    dcViews.push_back(pView);
    ++dcsOut;
    CDC* pDC = new CDC;
    pDC->Attach(canvas.Hdc());
    return pDC;
}

void FakeToolPlatform::ReleaseViewDC(IImageView*, CDC* pDC)
{
    if (!pDC)
        return;
    --dcsOut;
    pDC->Detach();
    delete pDC;
}

void FakeToolPlatform::PaintPattern()
{
    const int w = canvas.Width(), h = canvas.Height();
    std::vector<DWORD> px((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[(size_t)y * w + x] = (DWORD)((x * 7 + y * 3) & 0xFF) << 16 | (DWORD)((x * 2 + y * 11 + 40) & 0xFF) << 8 |
                                    (DWORD)((x ^ y) & 0xFF);
    DrawTopDownDib(canvas.Hdc(), 0, 0, w, h, px.data(), w, h);
    ::GdiFlush();
}

Pixels FakeToolPlatform::Snapshot() const
{
    ::GdiFlush();
    Pixels out;
    out.width = canvas.Width();
    out.height = canvas.Height();
    out.px.reserve((size_t)out.width * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.px.push_back(canvas.At(x, y));
    return out;
}

void EnsureCutoutHistoryAndWorker()
{
    if (!g_AppContext.m_pCutoutHistory) {
        CCutoutHistory* history = new (std::nothrow) CCutoutHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pCutoutHistory = history;
    }
    if (!g_ProcessThread.m_hThread) {
        ASSERT_TRUE(g_ProcessThread.CreateThread(0, 0, nullptr));
    }
    g_AppContext.m_pProcessThread = &g_ProcessThread;
}

}  // namespace testutil
