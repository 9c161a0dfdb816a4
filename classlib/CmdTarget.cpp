/*
 * Finds the handler for a command in an object's message maps and runs it, and applies the outcome
 * of command updates to menu items and controls. CCmdUI::DoUpdate sends the item itself through
 * OnCmdMsg as the extra argument; the handler found there calls Enable, SetCheck or SetText back
 * on it. If no update handler ran, a second OnCmdMsg call only asks whether the command has a
 * handler, and the item is disabled when it has none.
 */
#include "classlib/CmdTarget.h"

#include "classlib/Menu.h"
#include "classlib/Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const MsgMap* CCmdTarget::GetThisMessageMap()
{
    // The entry with a null pfn ends the table, and the null base function ends the walk up the
    // classes.
    static const MsgMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MsgMap map = {nullptr, entries};
    return &map;
}

const MsgMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const MsgMapEntry* CCmdTarget::FindEntry(const MsgMap* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    // The derived class's table comes first and the first match wins, so a derived entry hides a
    // base entry for the same message, code and id. An entry for ids 100 to 109 matches 105.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        for (const MsgMapEntry* e = pMap->lpEntries; e->pfn; ++e)
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const MsgMapEntry* e = FindEntry(GetMessageMap(), WM_COMMAND, (UINT)nCode, nID);
    if (!e)
        return FALSE;
    // A query: it names the target and returns before any handler runs.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    MsgCall call = {WM_COMMAND, 0, 0, 0, nID, pExtra};
    if ((UINT)nCode == CN_UPDATE_COMMAND_UI) {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared for each handler, so that only this handler's own ContinueRouting call counts.
        pCmdUI->m_bContinueRouting = FALSE;
        e->pfn(this, call);
        // a handler that calls ContinueRouting lets the next target decide
        return !pCmdUI->m_bContinueRouting;
    }
    return e->pfn(this, call);
}

// ---- CCmdUI ----

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr),
      m_bEnableChanged(FALSE), m_bContinueRouting(FALSE), m_nIndexMax(0)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther && m_pOther->m_hWnd) {
        // a control losing its enabled state must not keep the focus
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            HWND hParent = ::GetParent(m_pOther->m_hWnd);
            // With these arguments WM_NEXTDLGCTL moves the focus to the next control, and it must
            // do so before the window is disabled.
            if (hParent)
                ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(m_pOther->m_hWnd, bOn);
    }
    // Set even where nothing was changed on screen: it tells DoUpdate that the enabled state has
    // been decided.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther && m_pOther->m_hWnd) {
        // Only a window that reports itself as a button gets the check message.
        if (::SendMessageA(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // ModifyMenu replaces all flags, so the current ones are read to keep the checked and
        // grayed state. The type bits and the high byte, which holds the item count for a submenu,
        // are masked out.
        UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
        state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | 0xFF00);
        ::ModifyMenuA(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    } else if (m_pOther && m_pOther->m_hWnd) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    // An item without an id, such as a separator, has no command to ask about.
    if (m_nID == 0 || !pTarget)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!bResult && bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr};
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
    }
    return bResult;
}
