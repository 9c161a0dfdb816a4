/*
 * Implements bars that a frame places along its edges, and the path their messages take. A
 * control's command or notification is first offered to the bar's own handlers, then sent to the
 * bar's owner; owner-draw messages are offered to the control's own object before the owner. At
 * idle time a visible bar runs the frame's command-UI handlers over its child controls. For
 * layout, the frame asks CalcFixedLayout for a size, where 32767 stands for the full length of the
 * edge. A rebar passes its own owner on to the bars it holds, so their commands skip the rebar,
 * and it asks the frame for a new layout when its height changes.
 */
#include "classlib/ControlBar.h"

#include "classlib/Dialog.h"
#include "classlib/FrameWnd.h"
#include "classlib/MessageMap.h"
#include "classlib/WinApp.h"

// These records carry the base-class links that IsKindOf follows; AddBar depends on them to tell a
// bar from a plain window.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)
IMPLEMENT_DYNAMIC(CReBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

// ---- CControlBar ----

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Without a window the rectangle stays zero, so the bar asks for no room. With one, its
    // present size is the wanted size: a 200 by 28 bar stretched horizontally gives 32767 by 28.
    RECT rc = {0, 0, 0, 0};
    if (m_hWnd)
        ::GetWindowRect(m_hWnd, &rc);
    CSize size(rc.right - rc.left, rc.bottom - rc.top);
    if (bStretch) {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// Walks the direct children only, not windows nested inside them. The next sibling is looked up
// from h after its update has run, so a command-UI handler must not destroy or reorder the control
// it is updating.
void CControlBar::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        UINT nID = (UINT)::GetDlgCtrlID(h);
        // labels carry no command
        if (nID == 0 || nID == 0xFFFF)
            continue;
        state.m_nID = nID;
        state.m_pOther = FromHandle(h);
        // Only push buttons go grey for want of a handler: check boxes and radio buttons that
        // toggle themselves, and group boxes, work without one.
        BOOL bDisable = bDisableIfNoHndler;
        // The decision is made afresh for each control, from a copy of the caller's flag. An edit
        // or list control does not report DLGC_BUTTON, so it is not disabled just because nothing
        // handles its id.
        if (bDisable) {
            if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
                bDisable = FALSE;
            } else {
                // The button type is a number in the low style bits, not a set of flags, so it is
                // masked out and compared as a whole. BS_CHECKBOX and BS_RADIOBUTTON without AUTO
                // are not exempt: they need a handler to change state and go grey like push
                // buttons.
                UINT type = (UINT)::GetWindowLongPtrA(h, GWL_STYLE) & BS_TYPEMASK;
                if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_GROUPBOX ||
                    type == BS_AUTORADIOBUTTON)
                    bDisable = FALSE;
            }
        }
        state.DoUpdate(pTarget, bDisable);
    }
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IDLEUPDATECMDUI: {
        // A hidden bar skips the work; its controls are brought up to date at the first idle pass
        // after it is shown.
        if (!(GetStyle() & WS_VISIBLE))
            return 0;
        // The owner is preferred when it is a frame; otherwise the search goes up through the
        // parents. With neither, nothing is updated. wParam carries the flag for disabling
        // controls that have no handler.
        CWnd* pOwner = GetOwner();
        CFrameWnd* pTarget = pOwner && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pOwner)
                                                                                 : GetParentFrame();
        if (pTarget)
            OnUpdateCmdUI(pTarget, (BOOL)wParam);
        return 0;
    }
    case WM_COMMAND:
    case WM_NOTIFY: {
        // the bar's own handlers and its controls' reflected ones first, then its owner
        LRESULT r = 0;
        if (OnWndMsg(message, wParam, lParam, &r))
            return r;
        // The test against the bar's own window stops a bar that is its own owner from sending
        // itself the same message without end. Without another window to send to, the message gets
        // default handling.
        CWnd* pOwner = GetOwner();
        if (pOwner && pOwner->m_hWnd && pOwner->m_hWnd != m_hWnd)
            return ::SendMessageA(pOwner->m_hWnd, message, wParam, lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
        // Each message names its control differently: three carry the window handle in their
        // structure, while WM_MEASUREITEM has only the control id, in wParam.
        HWND hItem = nullptr;
        if (message == WM_DRAWITEM)
            hItem = ((DRAWITEMSTRUCT*)lParam)->hwndItem;
        else if (message == WM_MEASUREITEM)
            hItem = ::GetDlgItem(m_hWnd, (int)wParam);
        else if (message == WM_DELETEITEM)
            hItem = ((DELETEITEMSTRUCT*)lParam)->hwndItem;
        else
            hItem = ((COMPAREITEMSTRUCT*)lParam)->hwndItem;
        // Only a control that already has a lasting CWnd object can draw itself, so no temporary
        // wrapper is made here. If the control does not answer, the owner gets the message.
        CWnd* pChild = FromHandlePermanent(hItem);
        LRESULT r = 0;
        // The result of WM_COMPAREITEM is the sort order (-1, 0 or 1) and must come back
        // unchanged; for the other three, TRUE just says the message was handled.
        if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, &r))
            return message == WM_COMPAREITEM ? r : TRUE;
        CWnd* pOwner = GetOwner();
        if (pOwner && pOwner->m_hWnd && pOwner->m_hWnd != m_hWnd)
            return ::SendMessageA(pOwner->m_hWnd, message, wParam, lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- CDialogBar ----

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
}

// Only the CBRS_ bits of nStyle are used here, and they go to the bar. FALSE means that the parent
// has no window or the dialog could not be made. The id is set after creation because the frame
// finds its bars by id.
BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = nStyle & CBRS_ALL;
    if (!AfxCreateChildDialog(this, lpszTemplateName, pParentWnd->m_hWnd, FALSE))
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, (LONG_PTR)nID);
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    // Measured before the frame first lays the bar out, since stretching would otherwise lose the
    // template's size. CalcFixedLayout answers from this copy, not from the window.
    m_sizeDefault = CSize(rc.right - rc.left, rc.bottom - rc.top);
    // a bar is shown from the start; the frame's layout gives it its place
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch)
        return m_sizeDefault;
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// ---- CReBar ----

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
    ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, OnHeightChange)
END_MESSAGE_MAP()

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    // the frame's layout places and sizes it, not the control itself
    DWORD ws = WindowStyle(dwStyle) | dwCtrlStyle | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE | RBS_VARHEIGHT;
    RECT rc = {0, 0, 0, 0};
    if (!CreateEx(0, REBARCLASSNAMEA, nullptr, ws, rc, pParentWnd, nID))
        return FALSE;
    // The structure is zeroed with no mask bits set, so the rebar is told that it has no image
    // list.
    REBARINFO rbi = {};
    rbi.cbSize = sizeof rbi;
    SendMessage(RB_SETBARINFO, 0, (LPARAM)&rbi);
    return TRUE;
}

// Inserts the band at the end. Both windows must exist already. The text and bitmap are optional,
// and their mask bits are set only when they are given, so the rebar ignores the fields left at
// zero.
BOOL CReBar::AddBar(CWnd* pBar, LPCSTR pszText, CBitmap* pbmp, DWORD dwStyle)
{
    if (!m_hWnd || !pBar || !pBar->m_hWnd)
        return FALSE;
    REBARBANDINFOA rbbi = {};
    rbbi.fStyle = dwStyle;
    if (pszText) {
        rbbi.fMask |= RBBIM_TEXT;
        rbbi.lpText = const_cast<LPSTR>(pszText);
    }
    if (pbmp && pbmp->m_hObject) {
        rbbi.fMask |= RBBIM_BACKGROUND;
        rbbi.hbmBack = (HBITMAP)pbmp->m_hObject;
    }
    // the band makes the bar the rebar's child; its commands still go where the rebar's go
    CWnd* pOwner = GetOwner();
    // Must be set explicitly: once the band has made the rebar the parent, a bar without an owner
    // of its own would take the rebar for it.
    pBar->SetOwner(pOwner);
    CSize size;
    if (pBar->IsKindOf(RUNTIME_CLASS(CControlBar))) {
        // Unstretched and horizontal, a dialog bar answers with its template size. That size
        // becomes both the smallest size of the band's child and the band's starting width.
        size = static_cast<CControlBar*>(pBar)->CalcFixedLayout(FALSE, TRUE);
    } else {
        RECT rc;
        ::GetWindowRect(pBar->m_hWnd, &rc);
        size = CSize(rc.right - rc.left, rc.bottom - rc.top);
    }
    rbbi.cbSize = sizeof rbbi;
    // Adds to the mask; a plain assignment here would drop the text and bitmap bits set above.
    rbbi.fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    rbbi.hwndChild = pBar->m_hWnd;
    rbbi.cxMinChild = (UINT)size.cx;
    rbbi.cyMinChild = (UINT)size.cy;
    rbbi.cx = (UINT)size.cx;
    if (!SendMessage(RB_INSERTBANDA, (WPARAM)-1, (LPARAM)&rbbi))
        return FALSE;
    // A new band can change the rebar's height, so the frame is marked for layout and then asked
    // to do it at once.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        pFrame->DelayRecalcLayout();
        pFrame->RecalcLayout();
    }
    return TRUE;
}

// Finds the band by its child window, not by a stored index, because the user can drag bands into
// another order. A hidden band stays in the rebar and can be shown again with the same call.
BOOL CReBar::ShowBar(CWnd* pBar, BOOL bShow)
{
    if (!m_hWnd || !pBar || !pBar->m_hWnd)
        return FALSE;
    int nBands = GetBandCount();
    for (int i = 0; i < nBands; ++i) {
        REBARBANDINFOA rbbi = {};
        rbbi.cbSize = sizeof rbbi;
        rbbi.fMask = RBBIM_CHILD;
        if (SendMessage(RB_GETBANDINFOA, (WPARAM)i, (LPARAM)&rbbi) && rbbi.hwndChild == pBar->m_hWnd) {
            SendMessage(RB_SHOWBAND, (WPARAM)i, bShow);
            return TRUE;
        }
    }
    return FALSE;
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The height comes from the control on each call, because it changes as bands wrap into more
    // or fewer rows.
    int cy = m_hWnd ? (int)SendMessage(RB_GETBARHEIGHT) : 0;
    (void)bHorz;
    return CSize(bStretch ? 32767 : 0, cy);
}

void CReBar::OnHeightChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // bands wrapped or unwrapped: the frame gives the rebar its new height, now or, when it is
    // placing bars right now, at the next idle time
    if (CFrameWnd* pFrame = GetParentFrame()) {
        pFrame->DelayRecalcLayout();
        pFrame->RecalcLayout();
    }
}

// ---- CStatusBar ----

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD ws = WindowStyle(dwStyle);
    // The grip is for resizing the parent, so it appears only when the parent has a sizing border.
    if (pParentWnd->GetStyle() & WS_THICKFRAME)
        ws |= SBARS_SIZEGRIP;
    RECT rc = {0, 0, 0, 0};
    if (!CreateEx(0, STATUSCLASSNAMEA, nullptr, ws, rc, pParentWnd, nID))
        return FALSE;
    // the control picks its height from its font as it is made
    RECT rcBar;
    ::GetWindowRect(m_hWnd, &rcBar);
    // The only place the height is measured; CalcFixedLayout reports this value from then on,
    // whatever size the window has later.
    m_cyBar = rcBar.bottom - rcBar.top;
    return TRUE;
}

// Replaces all panes. A missing string makes the result FALSE, but its pane is still added with
// empty text, so the indexes keep matching lpIDArray. The count is capped because SB_SETTEXT takes
// the pane index in one byte.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (!m_hWnd || nIDCount < 0 || (nIDCount > 0 && !lpIDArray) || nIDCount > 255)
        return FALSE;
    m_panes.clear();
    BOOL ok = TRUE;
    BOOL bStretchGiven = FALSE;
    HDC hDC = ::GetDC(m_hWnd);
    HGDIOBJ hOldFont = nullptr;
    // Text must be measured in the font the control draws with. A null answer means the system
    // font, which a fresh device context already has selected.
    HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
    if (hFont)
        hOldFont = ::SelectObject(hDC, hFont);
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane = {lpIDArray[i], SBPS_NORMAL, 0, CString()};
        if (pane.nID == ID_SEPARATOR) {
            // Only the first separator stretches. A later one keeps normal borders and no text, so
            // it comes out just as wide as the padding, 8 pixels.
            if (!bStretchGiven) {
                pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
                bStretchGiven = TRUE;
            }
        } else {
            if (!pane.text.LoadString(pane.nID))
                ok = FALSE;
            SIZE ext = {0, 0};
            ::GetTextExtentPoint32A(hDC, pane.text, pane.text.GetLength(), &ext);
            pane.cxText = ext.cx;
        }
        m_panes.push_back(pane);
    }
    if (hOldFont)
        ::SelectObject(hDC, hOldFont);
    ::ReleaseDC(m_hWnd, hDC);
    UpdateParts();
    return ok;
}

// Turns pane widths into the right edges that SB_SETPARTS expects. In a bar 400 wide with a
// stretching pane and texts of 52 and 30, the fixed part is 60 + 38 = 98 and the stretch 302, so
// the edges are 302, 362 and 400, the last sent as -1.
void CStatusBar::UpdateParts()
{
    if (!m_hWnd || m_panes.empty())
        return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    const int pad = 8;  // room for the pane's border and a little air around the text
    int fixed = 0;
    for (const Pane& p : m_panes)
        if (!(p.nStyle & SBPS_STRETCH))
            fixed += p.cxText + pad;
    int stretch = rc.right - rc.left - fixed;
    // In a bar too narrow for its fixed panes the stretching pane shrinks to nothing; a negative
    // width would make the edges run backwards.
    if (stretch < 0)
        stretch = 0;
    std::vector<int> rights(m_panes.size());
    int x = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        x += (m_panes[i].nStyle & SBPS_STRETCH) ? stretch : m_panes[i].cxText + pad;
        rights[i] = x;
    }
    rights.back() = -1;  // the last pane reaches the end of the bar
    SendMessage(SB_SETPARTS, (WPARAM)rights.size(), (LPARAM)rights.data());
    for (size_t i = 0; i < m_panes.size(); ++i)
        ShowPaneText((int)i);
}

// The index must be valid; callers check it. The low byte of wParam holds the index and the bits
// above it the drawing type. SBPS_NOBORDERS wins over SBPS_POPOUT when both are set.
void CStatusBar::ShowPaneText(int nIndex)
{
    const Pane& p = m_panes[(size_t)nIndex];
    UINT type = (p.nStyle & SBPS_NOBORDERS) ? SBT_NOBORDERS : (p.nStyle & SBPS_POPOUT) ? SBT_POPOUT : 0;
    SendMessage(SB_SETTEXTA, (WPARAM)((UINT)nIndex | type), (LPARAM)(LPCSTR)p.text);
}

void CStatusBar::OnSize(UINT, int, int)
{
    // The control handles the new size first; the pane edges are then worked out from the new
    // client width. A size message that comes before SetIndicators finds no panes and changes
    // nothing.
    Default();
    UpdateParts();
}

// A bad index gives 0, the same value as a separator, so the result alone does not tell them
// apart.
UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].nID : 0;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[(size_t)i].nID == nIDFind)
            return i;
    return -1;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    if (m_hWnd && nIndex >= 0 && nIndex < GetCount())
        SendMessage(SB_GETRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}

// The text is kept in the pane as well as sent to the control, so UpdateParts can send it again
// after a resize. The pane's width does not follow the new text: it stays as measured in
// SetIndicators. A null text clears the pane.
BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (!m_hWnd || nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_panes[(size_t)nIndex].text = lpszNewText ? lpszNewText : "";
    ShowPaneText(nIndex);
    if (bUpdate)
        ::UpdateWindow(m_hWnd);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[(size_t)nIndex].text : CString();
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    return CSize(bStretch ? 32767 : 0, m_cyBar);
}

// ---- CToolBar ----

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD ws = WindowStyle(dwStyle) | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
    RECT rc = {0, 0, 0, 0};
    if (!CreateEx(0, TOOLBARCLASSNAMEA, nullptr, ws, rc, pParentWnd, nID))
        return FALSE;
    // The control needs the structure size before any button is added, to know which version of
    // TBBUTTON its caller uses.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    return LoadToolBar(MAKEINTRESOURCEA(nIDResource));
}

// Needs no window. All checks come before the first member changes, so a failed load leaves the
// earlier ids and image size in place.
BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = lpszResourceName ? ::FindResourceA(hInst, lpszResourceName, RT_TOOLBAR) : nullptr;
    HGLOBAL hData = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const BYTE* p = hData ? (const BYTE*)::LockResource(hData) : nullptr;
    DWORD size = hRes ? ::SizeofResource(hInst, hRes) : 0;
    if (!p || size < 8)
        return FALSE;
    // Joins two bytes, low byte first, so the data need not be aligned: bytes 0x10 0x00 give 16.
    auto word = [p](DWORD at) { return (UINT)(p[at] | (p[at + 1] << 8)); };
    UINT version = word(0), cx = word(2), cy = word(4), count = word(6);
    // The ids must fit in the resource: with a count of 3 it needs at least 8 + 2 * 3 = 14 bytes.
    // Extra bytes at the end are accepted.
    if (version != 1 || 8 + 2 * (DWORD)count > size)
        return FALSE;
    m_sizeImage = CSize((int)cx, (int)cy);
    m_ids.clear();
    for (UINT i = 0; i < count; ++i)
        m_ids.push_back(word(8 + 2 * i));
    return TRUE;
}

// Gives the first match, so looking for 0 finds the first separator.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_ids[(size_t)i] == nIDFind)
            return i;
    return -1;
}

// For the ids 100, 0, 101, index 2 gives image 1, since one button precedes it, and index 1 gives
// a separator with image -1. A bad index gives id 0, TBBS_BUTTON and image -1.
void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    nID = GetItemID(nIndex);
    nStyle = TBBS_BUTTON;
    iImage = -1;
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    if (nID == 0) {
        nStyle = TBBS_SEPARATOR;
        return;
    }
    iImage = 0;
    for (int i = 0; i < nIndex; ++i)
        if (m_ids[(size_t)i] != 0)
            ++iImage;
}
