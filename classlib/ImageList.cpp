/*
 * Fills and releases the image list handle of a CImageList. Both Create forms start the common
 * controls, drop the old list and pass the new handle through Attach, so a failed creation returns
 * FALSE and leaves the object empty.
 */
#include "classlib/ImageList.h"

#include "classlib/WinApp.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // An object that already holds a list refuses a second one; a null handle is refused too.
    if (!hImageList || m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach clears the member first, so the destructor cannot destroy the same list again.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    AfxInitCommonControls();
    DeleteImageList();
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    AfxInitCommonControls();
    DeleteImageList();
    return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask,
                                       IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    // The list copies the pixels, so the caller keeps both bitmaps; a null pbmMask means no mask.
    return ImageList_Add(m_hImageList, pbmImage ? (HBITMAP)pbmImage->m_hObject : nullptr,
                         pbmMask ? (HBITMAP)pbmMask->m_hObject : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, pbmImage ? (HBITMAP)pbmImage->m_hObject : nullptr, crMask);
}
