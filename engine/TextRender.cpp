#include "TextRender.h"

#include "imaging/WorkBuffer.h"
#include "classlib/Afx.h"

#include <cstring>

namespace {

// The main window's device context for one measurement or one drawing, released with the
// object. No main window means no context, and so does a main window that belongs to another
// thread: AfxGetMainWnd falls back to the application's window on any thread, and drawing
// through it from a worker would race with its painting.
class MainWndDC {
public:
    MainWndDC()
    {
        CWnd* pWnd = AfxGetMainWnd();
        m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
        if (m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId())
            m_hWnd = nullptr;
        m_hDC = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    }
    ~MainWndDC()
    {
        if (m_hDC)
            ::ReleaseDC(m_hWnd, m_hDC);
    }
    MainWndDC(const MainWndDC&) = delete;
    MainWndDC& operator=(const MainWndDC&) = delete;

    HDC m_hDC;

private:
    HWND m_hWnd;
};

SIZE LineExtent(HDC hDC, const char* text)
{
    SIZE size = {0, 0};
    if (!::GetTextExtentPoint32A(hDC, text, (int)strlen(text), &size)) {
        size.cx = 0;
        size.cy = 0;
    }
    return size;
}

// Leading byte of a double-byte character in the ANSI code page of the target (GBK).
bool IsLeadByte(BYTE c)
{
    return c >= 0x81 && c <= 0xFE;
}

}  // namespace

CTextRender::CTextRender() : m_pFont(nullptr), m_Style(), m_szText() {}

CTextRender::~CTextRender() {}

void CTextRender::SetFont(CFont* pFont)
{
    m_pFont = pFont;
}

void CTextRender::MakeFaceName(const TextStyle& style, char face[32])
{
    // A font's face field holds 31 bytes and the terminator; the style's face need not be
    // terminated inside its 32 bytes, and "@" in front of a long name does not fit. Whole
    // characters are dropped from the end rather than write past the field or keep half of a
    // double-byte character.
    const size_t room = 31;
    const size_t n = strnlen(style.face, sizeof(style.face));
    const BYTE first = (BYTE)style.face[0];
    size_t out = 0;
    if (style.vertical && first >= 0x80 && first != '@')
        face[out++] = '@';
    for (size_t i = 0; i < n;) {
        size_t len = (IsLeadByte((BYTE)style.face[i]) && i + 1 < n) ? 2 : 1;
        if (out + len > room)
            break;
        memcpy(face + out, style.face + i, len);
        out += len;
        i += len;
    }
    face[out] = 0;
}

void CTextRender::SplitLines()
{
    m_Lines.clear();
    const char* text = m_Style.text ? m_Style.text : "";
    size_t n = strnlen(text, sizeof(m_szText) - 1);
    memcpy(m_szText, text, n);
    m_szText[n] = 0;

    char* p = m_szText;
    while (*p) {
        size_t count = m_Lines.size();
        if (!engine::TryResize(m_Lines, count + 1))
            return;
        m_Lines[count] = p;
        while (*p && *p != '\r' && *p != '\n')
            ++p;
        if (*p == '\r') {
            *p++ = 0;
            if (*p == '\n')
                *p++ = 0;
        } else if (*p == '\n') {
            *p++ = 0;
        }
    }
}

SIZE CTextRender::MeasureText(CFont* pFont)
{
    SIZE block = {0, 0};
    MainWndDC dc;
    if (!dc.m_hDC || !pFont)
        return block;
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, pFont->m_hObject);
    block.cx = 10;
    block.cy = 10;
    for (char* line : m_Lines) {
        SIZE ext = LineExtent(dc.m_hDC, *line ? line : " ");
        if (ext.cx > block.cx)
            block.cx = ext.cx;
        block.cy += ext.cy;
    }
    ::SelectObject(dc.m_hDC, hOld);
    return block;
}

int CTextRender::RenderLine(const char* text, CLPImage* dst, int /*scale*/)
{
    if (!text || !dst || !m_pFont || !m_pFont->m_hObject)
        return 0;
    MainWndDC dc;
    if (!dc.m_hDC)
        return 0;
    // Measured where MeasureText measures the block, so each line fits the space kept for it.
    HGDIOBJ hOldWndFont = ::SelectObject(dc.m_hDC, m_pFont->m_hObject);
    SIZE ext = LineExtent(dc.m_hDC, text);
    ::SelectObject(dc.m_hDC, hOldWndFont);
    HDC hMem = ::CreateCompatibleDC(dc.m_hDC);
    if (!hMem)
        return 0;
    HGDIOBJ hOldFont = ::SelectObject(hMem, m_pFont->m_hObject);
    int len = (int)strlen(text);

    int ok = 0;
    HBITMAP hBmp = nullptr;
    if (ext.cx > 0 && ext.cy > 0 && dst->Create((UINT)ext.cx, (UINT)ext.cy) == 0)
        hBmp = ::CreateCompatibleBitmap(dc.m_hDC, ext.cx, ext.cy);
    if (hBmp) {
        HGDIOBJ hOldBmp = ::SelectObject(hMem, hBmp);
        ::PatBlt(hMem, 0, 0, ext.cx, ext.cy, WHITENESS);
        ::SetTextColor(hMem, RGB(0, 0, 0));
        ::SetBkColor(hMem, RGB(255, 255, 255));
        ::SetBkMode(hMem, OPAQUE);
        ::TextOutA(hMem, 0, 0, text, len);
        ::GdiFlush();
        // The bits can be read only once the bitmap has left the memory context.
        ::SelectObject(hMem, hOldBmp);

        BITMAPINFO bmi;
        memset(&bmi, 0, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = ext.cx;
        bmi.bmiHeader.biHeight = -ext.cy;  // top-down, as our images are
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        ok = ::GetDIBits(dc.m_hDC, hBmp, 0, (UINT)ext.cy, dst->m_pData, &bmi, DIB_RGB_COLORS) == ext.cy;
        ::DeleteObject(hBmp);
    }
    ::SelectObject(hMem, hOldFont);
    ::DeleteDC(hMem);
    return ok;
}

int CTextRender::DrawLines(CFont* pFont, CLPImage* block)
{
    SetFont(pFont);
    const int blockW = (int)block->m_nWidth;
    const int blockH = (int)block->m_nHeight;
    const int count = (int)m_Lines.size();
    CLPImage line;
    int y = 0;
    for (int n = 0; n < count; ++n) {
        if (!RenderLine(*m_Lines[n] ? m_Lines[n] : " ", &line, 1))
            return 0;
        const int lineW = (int)line.m_nWidth;
        const int lineH = (int)line.m_nHeight;
        int x;
        if (m_Style.align == 0) {
            int d = blockW - lineW;
            x = d >= 0 ? d / 2 : -((1 - d) / 2);  // halved towards minus infinity
        } else if (m_Style.align == 1) {
            x = blockW - lineW;
        } else {
            x = 0;
        }
        if (x < 0)
            x = 0;
        const int cols = lineW < blockW - x ? lineW : blockW - x;
        for (int row = 0; row < lineH && y + row < blockH; ++row) {
            if (cols > 0)
                memcpy(block->GetBuffer(x, y + row), line.GetBuffer(0, row), (size_t)cols * 4);
        }
        y += lineH;
        if (y > blockH)
            break;
        ReportProgress(10 + 90 * n / count);
    }
    return 1;
}

int CTextRender::RotateVertical(CLPImage* image)
{
    const int w = (int)image->m_nWidth;
    const int h = (int)image->m_nHeight;
    CLPImage rotated;
    if (!image->m_pData || rotated.Create((UINT)h, (UINT)w) != 0)
        return 0;
    // Clockwise: the top row becomes the right-most column.
    for (int y = 0; y < w; ++y) {
        CPixel* out = rotated.GetBuffer(0, y);
        for (int x = 0; x < h; ++x)
            out[x] = *image->GetBuffer(y, h - 1 - x);
    }
    return image->DuplicateFrom(&rotated);
}

HRESULT CTextRender::Process(const void* params)
{
    if (CImageProcessor::Process(params) != 0 || !params)
        return E_FAIL;
    m_Style = *(const TextStyle*)params;

    char face[32];
    MakeFaceName(m_Style, face);

    const int f = m_Style.antialias ? 3 : 1;
    CFont font;
    // Without smoothing the glyphs must be plain black and white: the system's default quality
    // may be sub-pixel smoothing, whose coloured edges the red byte would turn into a fringe.
    if (!font.CreateFont(f * m_Style.size, 0, 0, 0, m_Style.bold ? FW_BOLD : FW_NORMAL, (BYTE)(m_Style.italic != 0),
                         (BYTE)(m_Style.underline != 0), FALSE, (BYTE)m_Style.charset, OUT_STROKE_PRECIS,
                         CLIP_STROKE_PRECIS, m_Style.antialias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY,
                         VARIABLE_PITCH, face))
        return E_FAIL;
    // The font lives only for this run; the caller's own font comes back afterwards.
    CFont* pCallerFont = m_pFont;
    struct RestoreFont {
        CTextRender* self;
        CFont* font;
        ~RestoreFont() { self->m_pFont = font; }
    } restore = {this, pCallerFont};

    SplitLines();
    ReportProgress(5);
    SIZE size = MeasureText(&font);
    ReportProgress(10);
    int W = size.cx;
    int H = size.cy;

    CLPImage work;
    if (W < 0 || H < 0 || work.Create((UINT)W, (UINT)H) != 0)
        return E_FAIL;
    if (W < 4 || H < 4)
        return E_FAIL;
    memset(work.m_pData, 0xFF, (size_t)W * H * 4);

    if (!DrawLines(&font, &work))
        return E_FAIL;

    if (m_Style.vertical) {
        if (!RotateVertical(&work))
            return E_FAIL;
        int t = W;
        W = H;
        H = t;
    }

    const BYTE blue = m_Style.color[0];
    const BYTE green = m_Style.color[1];
    const BYTE red = m_Style.color[2];
    if (!m_Style.antialias) {
        if (!m_pDstImage->DuplicateFrom(&work))
            return E_FAIL;
        const size_t count = (size_t)W * H;
        CPixel* p = m_pDstImage->m_pData;
        for (size_t i = 0; i < count; ++i)
            p[i] = CPixel::FromBGRA(blue, green, red, (BYTE)(255 - p[i].red));
    } else {
        const int dw = W / 3;
        const int dh = H / 3;
        if (m_pDstImage->Create((UINT)dw, (UINT)dh) != 0)
            return E_FAIL;
        for (int y = 0; y < dh; ++y) {
            CPixel* out = m_pDstImage->GetBuffer(0, y);
            const CPixel* r0 = work.GetBuffer(0, 3 * y);
            const CPixel* r1 = work.GetBuffer(0, 3 * y + 1);
            const CPixel* r2 = work.GetBuffer(0, 3 * y + 2);
            for (int x = 0; x < dw; ++x) {
                int sum = 0;
                for (int k = 3 * x; k < 3 * x + 3; ++k)
                    sum += (255 - r0[k].red) + (255 - r1[k].red) + (255 - r2[k].red);
                out[x] = CPixel::FromBGRA(blue, green, red, (BYTE)(sum / 9));
            }
        }
    }
    ReportProgress(100);
    return 0;
}
