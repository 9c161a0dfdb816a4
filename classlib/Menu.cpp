/*
 * Ties menu handles to CMenu objects through two maps. Attach enters a handle in a process-wide
 * map under a lock and Detach takes it out; FromHandle looks there first and otherwise makes a
 * temporary wrapper in the thread's own map. DestroyMenu and the destructor both go through
 * Detach, so no destroyed handle stays mapped to its owner.
 */
#include "classlib/Menu.h"

#include <unordered_map>

#include "classlib/WinApp.h"
#include "classlib/Wnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {
struct MenuMap {
    CRITICAL_SECTION lock;
    std::unordered_map<HMENU, CMenu*> menus;
    MenuMap() { ::InitializeCriticalSection(&lock); }
};

MenuMap& Menus()
{
    // Never deleted, so menus destroyed during static destruction still find the map and its lock.
    static MenuMap* p = new MenuMap;
    return *p;
}
}  // namespace

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    MenuMap& m = Menus();
    ::EnterCriticalSection(&m.lock);
    // Attaching a handle that another object already holds redirects lookups to this one.
    m.menus[hMenu] = this;
    ::LeaveCriticalSection(&m.lock);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h) {
        MenuMap& m = Menus();
        ::EnterCriticalSection(&m.lock);
        auto it = m.menus.find(h);
        // Erases only its own entry; a temporary wrapper, or an object whose entry was taken over,
        // leaves the other's in place.
        if (it != m.menus.end() && it->second == this)
            m.menus.erase(it);
        ::LeaveCriticalSection(&m.lock);
    }
    m_hMenu = nullptr;
    return h;
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    MenuMap& m = Menus();
    ::EnterCriticalSection(&m.lock);
    auto it = m.menus.find(hMenu);
    CMenu* p = it == m.menus.end() ? nullptr : it->second;
    ::LeaveCriticalSection(&m.lock);
    return p;
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    if (CMenu* p = FromHandlePermanent(hMenu))
        return p;
    // The wrapper sets m_hMenu directly instead of calling Attach, so FromHandlePermanent does not
    // find it.
    return fl_detail::ThreadTempMap<HMENU, CMenu>().Get(hMenu, [](HMENU h) -> CMenu* {
        CMenu* p = new CMenu;
        p->m_hMenu = h;
        return p;
    });
}

void CMenu::DeleteTemporary(CMenu* p)
{
    // Without this the destructor would destroy a menu the wrapper does not own.
    p->m_hMenu = nullptr;
    delete p;
}

CMenu* CMenu::FindPermanentMenuOf(HMENU hMenu, UINT nID)
{
    if (!hMenu)
        return nullptr;
    // An invalid handle gives -1, so the loop does not run.
    int n = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < n; ++i) {
        HMENU hSub = ::GetSubMenu(hMenu, i);
        if (hSub) {
            // a drop-down item is named by its menu's handle
            if ((UINT)(UINT_PTR)hSub == nID)
                if (CMenu* p = FromHandlePermanent(hMenu))
                    return p;
            // Goes down even when hMenu itself is not attached, since a deeper menu may be.
            if (CMenu* p = FindPermanentMenuOf(hSub, nID))
                return p;
        } else if (::GetMenuItemID(hMenu, i) == nID) {
            if (CMenu* p = FromHandlePermanent(hMenu))
                return p;
        }
    }
    return nullptr;
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    LPSTR p = rString.GetBufferSetLength(n > 0 ? n : 0);
    // The first call counts characters without the terminator: for "Open" n is 4, and the copy is
    // allowed 5.
    int got = n > 0 ? ::GetMenuStringA(m_hMenu, nIDItem, p, n + 1, nFlags) : 0;
    rString.ReleaseBuffer(got);
    return got;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT)
{
}
