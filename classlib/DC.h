// Device contexts: CDC wraps an HDC; CPaintDC, CClientDC and CWindowDC obtain and release one
// for a window.
#pragma once

#include "classlib/AfxString.h"
#include "classlib/Gdi.h"
#include "classlib/Rect.h"

// Thin inline wrappers pass m_hDC to the GDI function of the same name, so the drawing state
// (selected objects, colours, origins, clipping) lives in the DC and lasts until it is changed
// back. A CDC deletes the handle it holds when destroyed; the three window classes differ only in
// how they obtain the DC and give it back, and they do that in constructor and destructor.
// Overloads taking objects, points or rectangles unpack them and forward to the plain form.
// SelectObject returns what was selected before, which the caller selects again before deleting
// its own object.
class CWnd;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    // NULL means no DC is held. A non-NULL value at destruction is passed to DeleteDC, so a handle
    // owned elsewhere must be detached first.
    HDC m_hDC = nullptr;

    CDC() = default;
    ~CDC() override;
    // Two copies would each delete the same handle.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    // NULL gives a memory DC compatible with the screen. It starts with a 1 by 1 monochrome
    // bitmap, so a real bitmap must be selected before drawing. On failure Attach receives NULL
    // and the answer is FALSE.
    BOOL CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
    BOOL CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODEA* lpInitData)
    {
        return Attach(::CreateDCA(lpszDriver, lpszDevice, lpszOutput, lpInitData));
    }
    BOOL DeleteDC();
    // Wraps a DC owned by someone else, using a map kept per thread, so the wrapper should not be
    // handed to another thread. NULL gives NULL.
    static CDC* FromHandle(HDC hDC);
    static void DeleteTemporary(CDC* p);

    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number that SaveDC returned, or -1 for the latest save. Restoring an older state
    // also discards those saved after it.
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    // True for raster printers only; a plotter or a metafile reports another technology.
    BOOL IsPrinting() const { return ::GetDeviceCaps(m_hDC, TECHNOLOGY) == DT_RASPRINTER; }

    // Selection answers a wrapper of the object that was selected before.
    CPen* SelectObject(CPen* pPen) { return CPen::FromHandle((HPEN)SelectRaw(pPen ? pPen->m_hObject : nullptr)); }
    CBrush* SelectObject(CBrush* pBrush) { return CBrush::FromHandle((HBRUSH)SelectRaw(pBrush ? pBrush->m_hObject : nullptr)); }
    CFont* SelectObject(CFont* pFont) { return CFont::FromHandle((HFONT)SelectRaw(pFont ? pFont->m_hObject : nullptr)); }
    CBitmap* SelectObject(CBitmap* pBitmap) { return CBitmap::FromHandle((HBITMAP)SelectRaw(pBitmap ? pBitmap->m_hObject : nullptr)); }
    // Selecting a region answers a complexity code such as SIMPLEREGION, not a previous object, so
    // the result is cast to int and bypasses SelectRaw and the wrappers.
    int SelectObject(CRgn* pRgn) { return (int)(INT_PTR)::SelectObject(m_hDC, pRgn ? pRgn->m_hObject : nullptr); }
    CGdiObject* SelectObject(CGdiObject* pObject) { return CGdiObject::FromHandle(SelectRaw(pObject ? pObject->m_hObject : nullptr)); }
    // Stock objects belong to the system and need no deletion, which makes them handy for pushing
    // one's own pen or brush out of the DC.
    CGdiObject* SelectStockObject(int nIndex) { return CGdiObject::FromHandle(SelectRaw(::GetStockObject(nIndex))); }
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return SelectRaw(hObject); }
    CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }

    COLORREF SetBkColor(COLORREF cr) { return ::SetBkColor(m_hDC, cr); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    COLORREF SetTextColor(COLORREF cr) { return ::SetTextColor(m_hDC, cr); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    // After choosing HALFTONE, call SetBrushOrg, as GDI requires, or brush patterns may be
    // misaligned.
    int SetStretchBltMode(int nMode) { return ::SetStretchBltMode(m_hDC, nMode); }
    int SetMapMode(int nMode) { return ::SetMapMode(m_hDC, nMode); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int nWidth, int nHeight);

    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    // GDI uses a copy of the region, so the caller may delete its own afterwards. Coordinates are
    // device units, and NULL removes the clipping region.
    int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr); }
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
    // A RECT is laid out as two POINTs, top-left then bottom-right, so it converts as an array of
    // 2. A mapping mode with a flipped axis can leave top greater than bottom.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, (LPPOINT)r, 2); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, (LPPOINT)r, 2); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // The end point itself is not drawn: from (0, 0) to (5, 0) covers x = 0 to 4. The current
    // position moves to the end point.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    // Outlines with the current pen and fills with the current brush. The right and bottom edges
    // are exclusive: (0, 0, 10, 10) covers pixels 0 to 9.
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
    COLORREF SetPixel(int x, int y, COLORREF cr) { return ::SetPixel(m_hDC, x, y, cr); }
    // Does not report the colour actually set, which lets it run faster than SetPixel.
    BOOL SetPixelV(int x, int y, COLORREF cr) { return ::SetPixelV(m_hDC, x, y, cr); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

    void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? (HBRUSH)pBrush->m_hObject : nullptr); }
    void FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, pBrush ? (HBRUSH)pBrush->m_hObject : nullptr); }
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    void FillSolidRect(LPCRECT lpRect, COLORREF cr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF cr);
    void Draw3dRect(LPCRECT lpRect, COLORREF crTopLeft, COLORREF crBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF crTopLeft, COLORREF crBottomRight);
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    // The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIcon(POINT p, HICON hIcon) { return DrawIcon(p.x, p.y, hIcon); }

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        // No source DC is needed for raster operations that ignore the source, such as PATCOPY or
        // BLACKNESS.
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
    }
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                            nSrcWidth, nSrcHeight, dwRop);
    }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }

    BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths)
    {
        return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
    {
        // A count of -1 means the text ends at its null. With DT_CALCRECT nothing is drawn; the
        // rectangle is resized to fit the text instead.
        return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText(str, str.GetLength(), lpRect, nFormat); }
    CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }

    // Printing runs StartDoc, then StartPage and EndPage around each page, then EndDoc; AbortDoc
    // drops the job instead. An answer of zero or less from these calls is an error.
    int StartDoc(LPDOCINFOA lpDocInfo) { return ::StartDocA(m_hDC, lpDocInfo); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }

private:
    // A NULL object is not passed on; the selection stays unchanged and the answer is NULL, as it
    // is when GDI fails.
    HGDIOBJ SelectRaw(HGDIOBJ h) { return h ? ::SelectObject(m_hDC, h) : nullptr; }
};

// For use while handling WM_PAINT only: BeginPaint validates the update region, without which
// Windows would keep sending the message.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by BeginPaint and needed again by EndPaint; rcPaint tells which part needs drawing.
    PAINTSTRUCT m_ps;

protected:
    // Kept because EndPaint needs the same window that BeginPaint was given.
    HWND m_hWnd;
};

// Draws in the client area outside WM_PAINT, with (0, 0) at its top-left corner. The DC goes back
// through ReleaseDC, not DeleteDC.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// Covers the whole window including caption and borders, so (0, 0) is the corner of the window,
// not of its client area.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
