// GDI object wrappers: each owns its handle and deletes it when destroyed (unless detached).
#pragma once

#include "classlib/HandleMap.h"
#include "classlib/Object.h"

// Declared ahead of the classes because their inline FromHandle functions call it; the body
// follows at the end.
template <class T>
T* FlGdiFromHandle(HGDIOBJ h);

// A null m_hObject means that the wrapper is empty. Derived classes add typed creation and
// conversion but no state, so cleanup is entirely the base's work.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    // Copying is forbidden because two wrappers with one handle would both delete it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Lends the handle to GDI calls; the wrapper still owns it, so the value must not outlive the
    // wrapper or be deleted by the caller.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    // Hands ownership to the caller, who must then delete the object; the wrapper is left empty.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
    BOOL CreateStockObject(int nIndex);

    static CGdiObject* FromHandle(HGDIOBJ h);
    // For wrappers that borrow their handle; a plain delete would take the GDI object with it.
    static void DeleteTemporary(CGdiObject* p);
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor cannot report failure, so a caller who cares checks for a null handle
    // afterwards.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    operator HPEN() const { return (HPEN)m_hObject; }
    // As in the other creating functions, the new object is made before the old one is deleted. If
    // creation fails, the result is FALSE and the previous pen remains usable.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePenIndirect(LPLOGPEN lp) { return Attach(::CreatePenIndirect(lp)); }
    static CPen* FromHandle(HPEN h) { return FlGdiFromHandle<CPen>(h); }
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    static CBrush* FromHandle(HBRUSH h) { return FlGdiFromHandle<CBrush>(h); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    operator HFONT() const { return (HFONT)m_hObject; }
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
    {
        return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                    nPitchAndFamily, lpszFacename));
    }
    // Answers the number of bytes copied, or 0 when the wrapper holds no font.
    int GetLogFont(LOGFONTA* pLogFont) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont); }
    static CFont* FromHandle(HFONT h) { return FlGdiFromHandle<CFont>(h); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    // A bitmap resource with its standard greys, black and white mapped to the system's button
    // colours.
    BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, LPCOLORMAP lpColorMap = nullptr, int nMapSize = 0);
    // With null lpBits the pixels start out undefined, so draw over the whole bitmap before
    // showing it.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    // The colour format follows the bitmap selected in pDC. A fresh memory DC holds a monochrome
    // one, so pass the screen or window DC to get colour.
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), pBitMap); }
    static CBitmap* FromHandle(HBITMAP h) { return FlGdiFromHandle<CBitmap>(h); }
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    operator HRGN() const { return (HRGN)m_hObject; }
    // The right and bottom edges lie outside the region: (0, 0, 10, 10) contains the point (9, 9)
    // but not (10, 10).
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) { return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode)); }
    // The result is written into the region this object already holds, so one must be created
    // first, even an empty one. The answer is the kind of region, or ERROR. A null pRgn2 suits
    // RGN_COPY, which ignores it.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        return ::CombineRgn((HRGN)m_hObject, pRgn1 ? (HRGN)pRgn1->m_hObject : nullptr,
                            pRgn2 ? (HRGN)pRgn2->m_hObject : nullptr, nCombineMode);
    }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
    // Reshapes the existing region and keeps its handle, unlike CreateRectRgn, which replaces it.
    // It needs a region to work on.
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
    static CRgn* FromHandle(HRGN h) { return FlGdiFromHandle<CRgn>(h); }
};

// Nothing here checks that the handle really is of the kind T stands for; the caller vouches for
// that.
template <class T>
T* FlGdiFromHandle(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    // The wrapper comes from a per-thread map of temporaries, so callers should neither delete it
    // nor keep it for long. The function passed in builds one by setting m_hObject directly, which
    // lends it the handle without any transfer of ownership.
    return fl_detail::ThreadTempMap<HGDIOBJ, T>().Get(h, [](HGDIOBJ hh) -> T* {
        T* p = new T;
        p->m_hObject = hh;
        return p;
    });
}
