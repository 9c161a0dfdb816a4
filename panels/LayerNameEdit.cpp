/*
 * Takes a new layer name typed over the row and passes it to the owner pane. Open raises m_bOpen;
 * Enter and a lost focus go through Commit, Esc through Cancel, and both lower the flag by way of
 * Hide. Each ending then repaints the pane.
 */
#include "panels/LayerNameEdit.h"

#include "classlib/MessageMap.h"
#include "panels/TabLayer.h"

BEGIN_MESSAGE_MAP(CLayerNameEdit, CEdit)
ON_WM_CREATE()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CLayerNameEdit::CLayerNameEdit() : m_nMaxWidth(100), m_pOwnerPane(nullptr), m_bOpen(FALSE)
{
}

int CLayerNameEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CEdit::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (CWnd* parent = GetParent())
        SetFont(parent->GetFont());
    Invalidate();
    return 0;
}

// Enter, Esc and Delete, and every key with Ctrl, go to the box at once: the frame's shortcuts
// (Delete deletes the layer, Ctrl+Z undoes) must not act while a name is typed.
BOOL CLayerNameEdit::PreTranslateMessage(MSG* pMsg)
{
    // Dispatching here skips the callers' shortcut tables; TranslateMessage still posts the
    // WM_CHAR by which OnChar sees Enter and Esc.
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_DELETE ||
         (::GetKeyState(VK_CONTROL) & 0x8000) != 0)) {
        ::TranslateMessage(pMsg);
        ::DispatchMessageA(pMsg);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CLayerNameEdit::InvalidateOwner()
{
    if (m_pOwnerPane && m_pOwnerPane->m_hWnd)
        m_pOwnerPane->Invalidate();
}

void CLayerNameEdit::Open(LPCSTR text)
{
    SetWindowText(text);
    m_bOpen = TRUE;
    EnableWindow(TRUE);
    ShowWindow(SW_SHOW);
    SetFocus();
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}

void CLayerNameEdit::Hide()
{
    m_bOpen = FALSE;
    ShowWindow(SW_HIDE);
    EnableWindow(FALSE);
}

void CLayerNameEdit::Cancel()
{
    if (!IsOpen())
        return;
    Hide();
    InvalidateOwner();
}

void CLayerNameEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        Cancel();
        return;
    }
    if (nChar == VK_RETURN) {
        Commit();
        InvalidateOwner();
        return;
    }
    CString text;
    GetWindowText(text);
    int width;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(GetFont());
        width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
    }
    CRect rc;
    GetWindowRect(&rc);
    GetParent()->ScreenToClient(&rc);
    // The width measured is that of the text before this key goes in, and the 10 pixels leave room
    // for it. With a limit of 100, a text of 85 widens the box to 95, while one of 95 leaves it
    // alone.
    if (rc.Width() < width + 10 && width + 10 <= m_nMaxWidth)
        MoveWindow(rc.left, rc.top, width + 10, rc.Height());
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CLayerNameEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    if (IsOpen()) {
        Commit();
        InvalidateOwner();
    }
}

void CLayerNameEdit::Commit()
{
    if (!m_pOwnerPane || !IsOpen())
        return;
    CString text;
    GetWindowText(text);
    // The text is read first and the box closed before the rename, so the focus lost by hiding
    // finds it closed and commits nothing more.
    Hide();
    m_pOwnerPane->RenameLayer(m_pOwnerPane->GetRenamingLayer(), text);
}
