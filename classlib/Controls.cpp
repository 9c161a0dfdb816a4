/*
 * Wraps the standard Windows controls: each Create makes a window of the matching system class,
 * and the other methods turn calls into control messages and unpack the answers. Owner-draw
 * messages come back from the parent through OnChildNotify, where ItemNotify hands them to the
 * class's DrawItem, MeasureItem, CompareItem or DeleteItem. Whatever a class does not take that
 * way goes on to CWnd::OnChildNotify. The slider, spin, progress and tab controls need the common
 * controls library set up before their window is made.
 */
#include "classlib/Controls.h"

#include "classlib/ImageList.h"
#include "classlib/WinApp.h"

// Each class is recorded as derived directly from CWnd, for run-time type tests.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace {
// The owner-draw messages a control answers itself; anything else goes to the reflected
// handlers of its message map.
BOOL ItemNotify(CWnd* pWnd, UINT message, LPARAM lParam, LRESULT* pResult, void (*draw)(CWnd*, LPDRAWITEMSTRUCT),
                void (*measure)(CWnd*, LPMEASUREITEMSTRUCT), int (*compare)(CWnd*, LPCOMPAREITEMSTRUCT),
                void (*del)(CWnd*, LPDELETEITEMSTRUCT))
{
    // A null function pointer means that the class does not take that message. FALSE is then
    // returned with *pResult untouched, so the caller can still pass the message on. TRUE is the
    // answer for all but WM_COMPAREITEM, which returns the comparison itself.
    LRESULT r = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        if (!draw)
            return FALSE;
        draw(pWnd, (LPDRAWITEMSTRUCT)lParam);
        break;
    case WM_MEASUREITEM:
        if (!measure)
            return FALSE;
        measure(pWnd, (LPMEASUREITEMSTRUCT)lParam);
        break;
    case WM_COMPAREITEM:
        if (!compare)
            return FALSE;
        r = compare(pWnd, (LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        if (!del)
            return FALSE;
        del(pWnd, (LPDELETEITEMSTRUCT)lParam);
        break;
    default:
        return FALSE;
    }
    if (pResult)
        *pResult = r;
    return TRUE;
}
}  // namespace

// ---- CButton ----

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// Draws nothing, yet WM_DRAWITEM still counts as answered, because ItemNotify returns TRUE after
// calling it.
void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A button has no items to measure, compare or delete, so only drawing is taken here. The
    // lambdas capture nothing, which lets them convert to the plain function pointers ItemNotify
    // expects; the object travels as the first argument.
    if (ItemNotify(this, message, lParam, pResult,
                   [](CWnd* w, LPDRAWITEMSTRUCT p) { static_cast<CButton*>(w)->DrawItem(p); }, nullptr, nullptr,
                   nullptr))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CEdit ----

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // The positions are read through pointers because the message's return value packs them into
    // 16 bits each, too little for long texts. Starting from zero gives an empty selection at 0 if
    // nothing is filled in.
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    nStartChar = (int)start;
    nEndChar = (int)end;
}

// The range 0 to -1 selects the whole text, and a start of -1 removes the selection. EM_SETSEL
// does not scroll by itself, so the caret is brought into view by a second message unless
// bNoScroll is set.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, (WPARAM)nStartChar, nEndChar);
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

// ---- CStatic ----

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT)
{
}

// Works like the button's version: drawing only, with the rest left to CWnd.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ItemNotify(this, message, lParam, pResult,
                   [](CWnd* w, LPDRAWITEMSTRUCT p) { static_cast<CStatic*>(w)->DrawItem(p); }, nullptr, nullptr,
                   nullptr))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CListBox ----

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    int n = GetTextLen(nIndex);
    // Covers both an empty item and LB_ERR (-1) for a bad index; the caller gets an empty string
    // either way.
    if (n <= 0) {
        rString.Empty();
        return;
    }
    // LB_GETTEXT also writes a closing null, so the buffer needs room for n + 1 characters. The
    // length reported beforehand can be larger than the real one, so the string is cut to the
    // count actually copied, and a failed copy leaves it empty.
    LPSTR p = rString.GetBufferSetLength(n);
    int got = (int)SendMessage(LB_GETTEXT, (WPARAM)nIndex, (LPARAM)p);
    rString.ReleaseBuffer(got > 0 ? got : 0);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    // The low word is the index of the item nearest to the point, the high word is nonzero when
    // the point lies outside the client area. 0x00010004 means outside, nearest to item 4. The
    // point is in client coordinates.
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

// Zero says that the two items sort as equal, so this default puts no order on a sorted owner-draw
// list.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A list box takes all four messages, because its items can be measured, sorted and deleted as
    // well as drawn.
    if (ItemNotify(this, message, lParam, pResult,
                   [](CWnd* w, LPDRAWITEMSTRUCT p) { static_cast<CListBox*>(w)->DrawItem(p); },
                   [](CWnd* w, LPMEASUREITEMSTRUCT p) { static_cast<CListBox*>(w)->MeasureItem(p); },
                   [](CWnd* w, LPCOMPAREITEMSTRUCT p) { return static_cast<CListBox*>(w)->CompareItem(p); },
                   [](CWnd* w, LPDELETEITEMSTRUCT p) { static_cast<CListBox*>(w)->DeleteItem(p); }))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CComboBox ----

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    // The same steps as CListBox::GetText: an error or empty item gives an empty string, otherwise
    // the text is trimmed to the count copied.
    int n = GetLBTextLen(nIndex);
    if (n <= 0) {
        rString.Empty();
        return;
    }
    LPSTR p = rString.GetBufferSetLength(n);
    int got = (int)SendMessage(CB_GETLBTEXT, (WPARAM)nIndex, (LPARAM)p);
    rString.ReleaseBuffer(got > 0 ? got : 0);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

// As in the list box, zero treats all items as equal.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

// Takes the same four messages as the list box; others, such as reflected notifications, go to
// CWnd.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ItemNotify(this, message, lParam, pResult,
                   [](CWnd* w, LPDRAWITEMSTRUCT p) { static_cast<CComboBox*>(w)->DrawItem(p); },
                   [](CWnd* w, LPMEASUREITEMSTRUCT p) { static_cast<CComboBox*>(w)->MeasureItem(p); },
                   [](CWnd* w, LPCOMPAREITEMSTRUCT p) { return static_cast<CComboBox*>(w)->CompareItem(p); },
                   [](CWnd* w, LPDELETEITEMSTRUCT p) { static_cast<CComboBox*>(w)->DeleteItem(p); }))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- common controls ----

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // SCROLLBAR is a class that Windows itself registers, so unlike the controls below it needs no
    // set-up call.
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The trackbar class comes from the common controls library; creating the window before the
    // class is registered would fail.
    AfxInitCommonControls();
    return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    return CWnd::Create(UPDOWN_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    return CWnd::Create(WC_TABCONTROLA, nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    TCITEMA item = {};
    // Only the text is marked as valid, so the tab gets no image and no item data. The cast is
    // needed because the structure also serves for reading text back; an insertion does not write
    // to it.
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    // The old size comes back packed, width in the low word and height in the high word:
    // 0x00140060 is 96 by 20.
    DWORD old = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize(LOWORD(old), HIWORD(old));
}

// Returns the handle of the list used before, or null; passing null takes the present list away.
// The tab control does not destroy its image list, so the list must outlive its use here and be
// freed elsewhere.
HIMAGELIST CTabCtrl::SetImageList(CImageList* pImageList)
{
    return (HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)(pImageList ? pImageList->m_hImageList : nullptr));
}
