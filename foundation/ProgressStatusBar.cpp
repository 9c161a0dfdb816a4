#include "foundation/ProgressStatusBar.h"

#include <cstdio>

#include "classlib/MessageMap.h"
#include "foundation/AppContext.h"
#include "foundation/TopDownDib.h"

CProgressStatusBar* g_pStatusBar = nullptr;

namespace {

// Hands a percentage from another thread to the bar's own thread.
const UINT WM_POSTED_PROGRESS = WM_APP + 0x110;
const int kGaugeWidth = 200;

}  // namespace

BEGIN_MESSAGE_MAP(CProgressStatusBar, CStatusBar)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_POSTED_PROGRESS, OnPostedProgress)
END_MESSAGE_MAP()

CProgressStatusBar::CProgressStatusBar()
    : m_nPercent(0), m_bShown(0), m_dwThreadId(::GetCurrentThreadId()), m_hWndPost(nullptr), m_nPostedPercent(0),
      m_bPostPending(false), m_bWaitingForWindow(false)
{
    g_StatusBarLock.Lock();
    g_pStatusBar = this;
    g_StatusBarLock.Unlock();
}

CProgressStatusBar::~CProgressStatusBar()
{
    // A worker reporting progress right now holds the lock: the bar goes away after its call,
    // and the next one finds no bar.
    g_StatusBarLock.Lock();
    m_bShown = 0;
    m_Image.Free();
    m_DrawImage.Free();
    m_hWndPost = nullptr;
    if (g_pStatusBar == this)  // a newer bar keeps its progress
        g_pStatusBar = nullptr;
    g_StatusBarLock.Unlock();
}

void CProgressStatusBar::SetProgress(int nPercent)
{
    if (nPercent < 0 || nPercent > 100)
        nPercent = 100;
    g_StatusBarLock.Lock();
    // The bar's thread is the one its window belongs to. Before there is a window nothing is
    // painted, and the thread that made the object takes the value at once.
    HWND hWnd = m_hWndPost;
    DWORD dwOwner = hWnd ? ::GetWindowThreadProcessId(hWnd, nullptr) : m_dwThreadId;
    // The latest value, whichever thread set it: a hand-off message still on its way then
    // applies this one rather than an older value from the worker.
    m_nPostedPercent.store(nPercent);
    if (::GetCurrentThreadId() == dwOwner) {
        ApplyProgress(nPercent);
    } else if (hWnd) {
        // The worker reports progress many times a second and must never wait for the user
        // interface: it leaves the latest value and posts one message at a time, and the bar
        // composes and paints it on its own thread.
        PostLatest();
    } else {
        m_bWaitingForWindow = true;  // posted once the window exists
    }
    g_StatusBarLock.Unlock();
}

void CProgressStatusBar::PostLatest()
{
    if (!m_bPostPending.exchange(true) && !::PostMessageA(m_hWndPost, WM_POSTED_PROGRESS, 0, 0))
        m_bPostPending.store(false);
}

void CProgressStatusBar::PreSubclassWindow()
{
    CStatusBar::PreSubclassWindow();
    g_StatusBarLock.Lock();
    m_hWndPost = m_hWnd;
    m_bPostPending.store(false);  // a message to an earlier window died with it
    if (m_bWaitingForWindow) {
        m_bWaitingForWindow = false;
        PostLatest();
    }
    g_StatusBarLock.Unlock();
}

void CProgressStatusBar::PostNcDestroy()
{
    g_StatusBarLock.Lock();
    m_hWndPost = nullptr;
    g_StatusBarLock.Unlock();
    CStatusBar::PostNcDestroy();
}

LRESULT CProgressStatusBar::OnPostedProgress(WPARAM, LPARAM)
{
    // Cleared before the value is read, so that a value left after this read posts again.
    m_bPostPending.store(false);
    ApplyProgress(m_nPostedPercent.load());
    return 0;
}

void CProgressStatusBar::ApplyProgress(int nPercent)
{
    m_nPercent = nPercent;
    m_bShown = 1;
    BuildImage(m_nPercent);
    if (m_hWnd)
        Invalidate(TRUE);
}

int CProgressStatusBar::LoadImage(LPCSTR lpszSkinFile)
{
    if (!LoadSkinFile(lpszSkinFile, &m_Image))
        return 0;
    return m_DrawImage.DuplicateFrom(&m_Image) ? 1 : 0;
}

void CProgressStatusBar::BuildImage(int nPercent)
{
    if (!m_DrawImage.m_pData)
        LoadImage("progress.png");
    if (!m_DrawImage.m_pData || !m_Image.m_pData || m_DrawImage.m_nWidth != m_Image.m_nWidth ||
        m_DrawImage.m_nHeight != m_Image.m_nHeight)
        return;
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int faceB = GetBValue(face), faceG = GetGValue(face), faceR = GetRValue(face);
    const int w = (int)m_Image.m_nWidth;
    const int h = (int)m_Image.m_nHeight;
    const int xGrey = nPercent * w / 100;
    for (int y = 0; y < h; ++y) {
        const CPixel* src = m_Image.GetBuffer(0, y);
        CPixel* dst = m_DrawImage.GetBuffer(0, y);
        for (int x = 0; x < w; ++x) {
            const int a = src[x].alpha;
            CPixel p;
            p.blue = (BYTE)((src[x].blue * a + faceB * (256 - a)) / 256);
            p.green = (BYTE)((src[x].green * a + faceG * (256 - a)) / 256);
            p.red = (BYTE)((src[x].red * a + faceR * (256 - a)) / 256);
            p.alpha = (BYTE)a;
            if (x >= xGrey) {
                BYTE grey = p.GetGray2();
                p.blue = p.green = p.red = grey;
            }
            dst[x] = p;
        }
    }
}

void CProgressStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CStatusBar::OnSize(nType, cx, cy);
}

void CProgressStatusBar::OnPaint()
{
    Default();
    if (m_nPercent == 0 || !m_bShown)
        return;
    CClientDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rc(rcClient.Width() - (kGaugeWidth + 1), 0, rcClient.Width() - 1, rcClient.Height());
    // Loaded (and composed) on first use, should the picture not have been there when the
    // percentage was set.
    if (!m_DrawImage.m_pData)
        BuildImage(m_nPercent);
    if (m_DrawImage.m_pData) {
        DrawTopDownDib(dc, rc.left, rc.top, rc.Width(), rc.Height(), m_DrawImage.m_pData, (int)m_DrawImage.m_nWidth,
                       (int)m_DrawImage.m_nHeight);
    }
    char text[16];
    snprintf(text, sizeof(text), "%d %%", m_nPercent);
    dc.SetBkMode(TRANSPARENT);
    CFont* pOldFont = dc.SelectObject(GetFont());
    dc.DrawText(text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(pOldFont);
}
