/*
 * Implements the ownership shared by the GDI wrappers. Creating and loading functions pass a new
 * handle to Attach, which replaces the old object only when the new handle is valid. Wrappers from
 * FromHandle merely borrow their handle and are disposed of through DeleteTemporary.
 */
#include "classlib/Gdi.h"

#include "classlib/DC.h"
#include "classlib/WinApp.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    // A null handle, the sign of a failed creation, leaves the current object in place.
    if (!h)
        return FALSE;
    DeleteObject();
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member first, so the wrapper holds nothing afterwards even if GDI refuses
    // the deletion.
    BOOL ok = ::DeleteObject(Detach());
    return ok;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    // deleting a stock object later does nothing, so it can be held like any other
    HGDIOBJ h = ::GetStockObject(nIndex);
    if (!h)
        return FALSE;
    DeleteObject();
    m_hObject = h;
    return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    return FlGdiFromHandle<CGdiObject>(h);
}

void CGdiObject::DeleteTemporary(CGdiObject* p)
{
    // Clearing the handle keeps the destructor from deleting a GDI object that belongs to someone
    // else.
    p->m_hObject = nullptr;
    delete p;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap && Attach(::CreatePatternBrush((HBITMAP)pBitmap->m_hObject));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT nFlags, LPCOLORMAP lpColorMap, int nMapSize)
{
    return Attach(::CreateMappedBitmap(AfxGetResourceHandle(), (INT_PTR)nIDBitmap, nFlags, lpColorMap, nMapSize));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
