/*
 * Binds C++ objects to window handles and routes the messages of a bound window to its object. A
 * creation hook or a subclassing call enters the handle in a process-wide map and makes AfxWndProc
 * the window's procedure. AfxWndProc looks the object up and calls WindowProc, which tries the
 * message map and then the window's earlier procedure. Requests that concern a child control are
 * by default offered to the child's own object on the way. WM_NCDESTROY undoes the binding, after
 * which the object may delete itself. Thread-local state holds the current message, the object
 * awaiting its window and the running modal dialogs, so hook/unhook and push/pop calls must be
 * paired.
 */
#include "classlib/Wnd.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <shellapi.h>

#include "classlib/DataExchange.h"
#include "classlib/Menu.h"
#include "classlib/MessageMap.h"
#include "classlib/WinApp.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// The windows bound to objects. One map for the process (the worker threads create no
// windows, but a lookup from another thread must not race with the user-interface thread); it
// is never destroyed, so objects destroyed during static destruction can still unregister.
struct PermanentMap {
    // Held for one map operation at a time. It protects the map, not the objects the entries point
    // to.
    CRITICAL_SECTION lock;
    std::unordered_map<HWND, CWnd*> windows;
    PermanentMap() { ::InitializeCriticalSection(&lock); }
};

PermanentMap& Permanent()
{
    // Built on first use, so static objects of other source files can call it whatever the order
    // of initialization.
    static PermanentMap* p = new PermanentMap;
    return *p;
}

void MapInsert(HWND h, CWnd* p)
{
    PermanentMap& m = Permanent();
    ::EnterCriticalSection(&m.lock);
    // Replaces an entry the handle already has; Attach refuses such a handle before it gets here.
    m.windows[h] = p;
    ::LeaveCriticalSection(&m.lock);
}

void MapRemove(HWND h)
{
    PermanentMap& m = Permanent();
    ::EnterCriticalSection(&m.lock);
    m.windows.erase(h);
    ::LeaveCriticalSection(&m.lock);
}

// Per-thread state of the message path.
thread_local MSG t_msgCur = {};             // the message being handled, for Default
// Null also tells AfxUnhookWindowCreate that the hook has found its window.
thread_local CWnd* t_pWndInit = nullptr;    // object waiting for the next created window
thread_local HHOOK t_hHookCreate = nullptr;
// Counts nested hook calls: a window that creates children while handling its own creation takes
// this from 1 to 2 and back, and one system hook serves them all.
thread_local int t_nHookDepth = 0;
// For comparing addresses only: it is set just before PostNcDestroy, which may delete the object.
thread_local const CWnd* t_pLastNcDestroyed = nullptr;
thread_local HMENU t_hLastPopup = nullptr;  // last menu opened, for owner-drawn menu items
thread_local std::vector<CWnd*> t_modalWindows; // dialogs whose modal loops are running, innermost last

}  // namespace

// Set by UpdateData while it runs: control notifications it causes are not handled.
thread_local HWND g_hLockoutNotifyWnd = nullptr;

// ---- creation hook ----

LRESULT CALLBACK FlCbtCreateHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    // The system may make the thread's input-method window alongside ours; it is never the
    // window we wait for.
    char cls[16];
    if (nCode == HCBT_CREATEWND && t_pWndInit &&
        !((::GetClassLongPtrA((HWND)wParam, GCL_STYLE) & CS_IME) ||
          (::GetClassNameA((HWND)wParam, cls, sizeof cls) && lstrcmpiA(cls, "IME") == 0))) {
        // Cleared before binding, so that a further window created from PreSubclassWindow is not
        // bound to the same object.
        CWnd* pWnd = t_pWndInit;
        t_pWndInit = nullptr;
        pWnd->BindFromHook((HWND)wParam);
    }
    return ::CallNextHookEx(t_hHookCreate, nCode, wParam, lParam);
}

// Makes pWnd the object for the next window this thread creates. Call it directly before the
// creation and pair it with AfxUnhookWindowCreate, also when the creation fails.
void AfxHookWindowCreate(CWnd* pWnd)
{
    if (t_nHookDepth++ == 0)
        t_hHookCreate = ::SetWindowsHookExA(WH_CBT, FlCbtCreateHook, nullptr, ::GetCurrentThreadId());
    t_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    // Read before the reset below: a pointer still waiting means that no window was bound.
    BOOL bCreated = t_pWndInit == nullptr;
    t_pWndInit = nullptr;
    if (--t_nHookDepth == 0 && t_hHookCreate) {
        ::UnhookWindowsHookEx(t_hHookCreate);
        t_hHookCreate = nullptr;
    }
    return bCreated;
}

// Runs inside the creation hook, before the window gets its first message, so the object sees
// WM_NCCREATE and WM_CREATE too. The map entry has to exist before the procedure is switched,
// because AfxWndProc finds the object through the map.
void CWnd::BindFromHook(HWND hWnd)
{
    m_hWnd = hWnd;
    // Tells the destructor that it has to destroy the window, not just let go of it.
    m_bCreatedHere = TRUE;
    MapInsert(hWnd, this);
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    // Storing AfxWndProc as the earlier procedure would make DefWindowProc call back into it
    // without end.
    if (old != AfxWndProc)
        m_pfnSuper = old;
}

// ---- the window procedure ----

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // Handlers can send further messages, which come through here again. Saving and restoring
    // keeps Default correct: if a WM_SIZE handler sends WM_SETTEXT to a bound window, t_msgCur is
    // WM_SIZE again when the send returns.
    MSG saved = t_msgCur;
    t_msgCur.hwnd = hWnd;
    t_msgCur.message = message;
    t_msgCur.wParam = wParam;
    t_msgCur.lParam = lParam;
    if (message == WM_INITMENUPOPUP)
        t_hLastPopup = (HMENU)wParam;
    LRESULT r = pWnd->WindowProc(message, wParam, lParam);
    // The object may be deleted by this call, so only locals are used after it.
    if (message == WM_NCDESTROY)
        pWnd->DetachAfterNcDestroy();
    t_msgCur = saved;
    return r;
}

void CWnd::DetachAfterNcDestroy()
{
    if (!m_hWnd)
        return;
    // Put the earlier procedure back only while ours is still the outermost. If other code has
    // subclassed the window since, overwriting the procedure would cut that code out.
    if (m_pfnSuper && (WNDPROC)::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == AfxWndProc)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    Detach();
    // A main window that is gone ends its thread's loop, and nobody may reach it any more.
    CWinThread* threads[2] = {AfxGetThread(), AfxGetApp()};
    // On the main thread both entries can be the same object. The second pass then finds the
    // pointers already null and posts no second quit.
    for (CWinThread* pThread : threads) {
        if (!pThread)
            continue;
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = nullptr;
        if (pThread->m_pMainWnd == this) {
            pThread->m_pMainWnd = nullptr;
            // PostQuitMessage acts on the calling thread, so it is used only when the main window
            // belonged to this thread's object.
            if (pThread == AfxGetThread())
                ::PostQuitMessage(0);
        }
    }
    t_pLastNcDestroyed = this;
    PostNcDestroy();  // may delete this
}

const CWnd* CWnd::LastNcDestroyed()
{
    return t_pLastNcDestroyed;
}

// A new object can be allocated at the address of a deleted one; clearing the mark keeps the two
// from being confused.
void CWnd::ForgetLastNcDestroyed()
{
    t_pLastNcDestroyed = nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    // FALSE from the message map means not handled, which includes a handler that declined, and
    // the earlier procedure then decides the result.
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProc rather than a direct call: the value returned by SetWindowLongPtr may be a
    // special handle that stands for a procedure of the other character set.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message with the parameters it arrived with. Changes a handler made to its own
// arguments have no effect here.
LRESULT CWnd::Default()
{
    return DefWindowProc(t_msgCur.message, t_msgCur.wParam, t_msgCur.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    // Points at the live per-thread record, which changes while a nested message is handled; copy
    // it if the values must last.
    return &t_msgCur;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    UINT key = message;
    // The messages for message boxes, edits, list boxes, buttons, dialogs, scroll bars and statics
    // share one map key. The call record below keeps the real message number, so the kind of
    // control is not lost.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        key = FL_WM_CTLCOLOR;
    const MsgMapEntry* e = FindEntry(GetMessageMap(), key, 0, 0);
    if (!e) {
        // owner-drawn list and combo boxes also ask their parent to compare and delete items
        if (message == WM_COMPAREITEM || message == WM_DELETEITEM) {
            HWND hItem = message == WM_COMPAREITEM ? ((COMPAREITEMSTRUCT*)lParam)->hwndItem
                                                    : ((DELETEITEMSTRUCT*)lParam)->hwndItem;
            CWnd* pChild = FromHandlePermanent(hItem);
            // The test against this keeps a window from reflecting a message to itself.
            if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, pResult))
                return TRUE;
        }
        return FALSE;
    }
    MsgCall call = {message, wParam, lParam, 0, 0, nullptr};
    // A handler can answer FALSE to decline; *pResult then stays untouched and default handling
    // follows.
    if (!e->pfn(this, call))
        return FALSE;
    *pResult = call.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the command or control ID and the high word the notification code. lParam
    // is the control's window, or null for menus and accelerators.
    UINT nID = LOWORD(wParam);
    HWND hCtl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    if (!hCtl) {
        // a menu item or an accelerator: refuse a command that its update handler disables
        nCode = CN_COMMAND;
        // Stands in for a real menu item and records only whether the update handler enables or
        // disables the command. Without such a handler m_bEnabled stays TRUE and the command goes
        // ahead.
        struct TestCmdUI : CCmdUI {
            BOOL m_bEnabled = TRUE;
            void Enable(BOOL bOn) override { m_bEnabled = bOn; m_bEnableChanged = TRUE; }
            void SetCheck(int) override {}
            void SetText(LPCSTR) override {}
        } test;
        test.m_nID = nID;
        OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &test, nullptr);
        // A disabled command counts as handled, so neither its handler nor the default procedure
        // runs.
        if (!test.m_bEnabled)
            return TRUE;
    } else {
        // While UpdateData fills this window's controls, their change notifications are swallowed.
        // Menu commands take the other branch and are not held back.
        if (g_hLockoutNotifyWnd == m_hWnd)
            return TRUE;
        CWnd* pChild = FromHandlePermanent(hCtl);
        LRESULT r = 0;
        // The control's own object comes first; the parent's handlers see the notification only if
        // it declines.
        if (pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = (NMHDR*)lParam;
    if (!pNMHDR)
        return FALSE;
    if (g_hLockoutNotifyWnd == m_hWnd)
        return TRUE;
    CWnd* pChild = FromHandlePermanent(pNMHDR->hwndFrom);
    if (pChild && pChild != this && pChild->OnChildNotify(WM_NOTIFY, pNMHDR->idFrom, lParam, pResult))
        return TRUE;
    // Looked up by notification code and control ID together, unlike the reflected lookup, which
    // uses the code alone.
    const MsgMapEntry* e = FindEntry(GetMessageMap(), WM_NOTIFY, pNMHDR->code, (UINT)pNMHDR->idFrom);
    if (!e)
        return FALSE;
    *pResult = 0;
    MsgCall call = {WM_NOTIFY, pNMHDR->idFrom, lParam, 0, (UINT)pNMHDR->idFrom, pResult};
    // The handler writes its answer through pResult; its return value only says whether the
    // notification was handled.
    return e->pfn(this, call);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks for a handler in the control's own message map for something its parent was sent.
// WM_REFLECT_BASE is added to the message so that these entries cannot be mistaken for messages
// sent to the control itself. FALSE lets the parent carry on, and *pResult is then left as it was.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const MsgMap* pMap = GetMessageMap();
    if (message == WM_COMMAND) {
        const MsgMapEntry* e = FindEntry(pMap, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        if (!e)
            return FALSE;
        // The code from the high word selected the handler; the low word passes the control's ID
        // along.
        MsgCall call = {message, wParam, lParam, 0, LOWORD(wParam), nullptr};
        if (!e->pfn(this, call))
            return FALSE;
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* pNMHDR = (NMHDR*)lParam;
        const MsgMapEntry* e = FindEntry(pMap, WM_REFLECT_BASE + WM_NOTIFY, pNMHDR->code, 0);
        if (!e)
            return FALSE;
        // A local result, so that a handler that declines leaves nothing behind in the parent's
        // answer.
        LRESULT r = 0;
        MsgCall call = {message, wParam, lParam, 0, (UINT)pNMHDR->idFrom, &r};
        if (!e->pfn(this, call))
            return FALSE;
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const MsgMapEntry* e = FindEntry(pMap, WM_REFLECT_BASE + FL_WM_CTLCOLOR, 0, 0);
        if (!e)
            return FALSE;
        // The message number is passed unchanged, so the handler can tell an edit from a static
        // although both share one entry.
        MsgCall call = {message, wParam, lParam, 0, 0, nullptr};
        if (!e->pfn(this, call))
            return FALSE;
        if (pResult)
            *pResult = call.result;
        return TRUE;
    }
    return FALSE;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    // The original message is needed, since the reflected handler takes raw parameters and the
    // arguments here are already converted.
    const MSG& m = t_msgCur;
    LRESULT r = 0;
    // pWnd may be a temporary wrapper, so the bound object is looked up again by handle.
    CWnd* pChild = pWnd ? FromHandlePermanent(pWnd->m_hWnd) : nullptr;
    if (pChild && pChild != this && pChild->OnChildNotify(m.message, m.wParam, m.lParam, &r))
        return (HBRUSH)r;
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct->CtlType == ODT_MENU) {
        // For menus, hwndItem carries the menu's handle, not a window's.
        CMenu* pMenu = CMenu::FromHandlePermanent((HMENU)lpDrawItemStruct->hwndItem);
        if (pMenu) {
            pMenu->DrawItem(lpDrawItemStruct);
            return;
        }
    } else {
        CWnd* pChild = FromHandlePermanent(lpDrawItemStruct->hwndItem);
        LRESULT r = 0;
        if (pChild && pChild != this &&
            pChild->OnChildNotify(WM_DRAWITEM, t_msgCur.wParam, (LPARAM)lpDrawItemStruct, &r))
            return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType == ODT_MENU) {
        // the record names only the item: find the owner-drawn menu that holds it, in the
        // window's menu bar or the menu opened last
        CMenu* pMenu = nullptr;
        // The menu opened last is tried first, then the menu bar, because the same item ID may be
        // looked for in both.
        if (t_hLastPopup)
            pMenu = CMenu::FindPermanentMenuOf(t_hLastPopup, lpMeasureItemStruct->itemID);
        if (!pMenu && m_hWnd)
            pMenu = CMenu::FindPermanentMenuOf(::GetMenu(m_hWnd), lpMeasureItemStruct->itemID);
        if (pMenu) {
            pMenu->MeasureItem(lpMeasureItemStruct);
            return;
        }
    } else {
        // The measure record holds no window handle, so the control is found by its ID.
        CWnd* pChild = FromHandlePermanent(::GetDlgItem(m_hWnd, nIDCtl));
        LRESULT r = 0;
        if (pChild && pChild != this &&
            pChild->OnChildNotify(WM_MEASUREITEM, t_msgCur.wParam, (LPARAM)lpMeasureItemStruct, &r))
            return;
    }
    Default();
}

// Classes whose maps chain to this one inherit these entries, and with them the passing of colour
// and owner-draw requests to child objects.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

BOOL CWnd::PreTranslateMessage(MSG*)
{
    // FALSE lets the message go on to the next window of the walk and in the end to normal
    // dispatch.
    return FALSE;
}

// The last call the window's destruction makes on the object. The handle is already detached, so
// an override may delete this.
void CWnd::PostNcDestroy()
{
}

// Called when m_hWnd is set and in the map, but before AfxWndProc is installed; messages an
// override sends to the window still reach the earlier procedure.
void CWnd::PreSubclassWindow()
{
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

// ---- handle maps ----

CWnd::~CWnd()
{
    // Ends the binding according to how it began: a created window is destroyed, a subclassed one
    // gets its procedure back, an attached one is only forgotten. The derived parts are gone by
    // now, so virtual calls reach CWnd's versions. Derived handlers that must see WM_DESTROY need
    // the window destroyed earlier.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        if (m_bCreatedHere) {
            ::DestroyWindow(m_hWnd);
            // the window may belong to another thread, whose WM_NCDESTROY does not come here
            if (m_hWnd)
                Detach();
        } else if (m_pfnSuper) {
            UnsubclassWindow();
        } else {
            Detach();
        }
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    PermanentMap& m = Permanent();
    ::EnterCriticalSection(&m.lock);
    auto it = m.windows.find(hWnd);
    CWnd* p = it == m.windows.end() ? nullptr : it->second;
    ::LeaveCriticalSection(&m.lock);
    // The lock is already released: the caller must know by other means that the object stays
    // alive.
    return p;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    // A handle without a bound object gets a temporary one from this thread's map. Idle processing
    // clears temporary maps, so do not keep the pointer after the current message.
    return fl_detail::ThreadTempMap<HWND, CWnd>().Get(hWnd, [](HWND h) -> CWnd* { return new CWnd(h); });
}

void CWnd::DeleteTemporary(CWnd* p)
{
    // With the handle cleared, the destructor leaves the window alone.
    p->m_hWnd = nullptr;
    delete p;
}

// Keeps the pairing one to one: it refuses a null handle, an object that already has a window and
// a window that already has an object. The window procedure is not changed, so messages do not
// reach the object; SubclassWindow adds that.
BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    m_hWnd = hWnd;
    MapInsert(hWnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    // A temporary object must not remove the entry of the permanent object for the same window.
    if (h && FromHandlePermanent(h) == this)
        MapRemove(h);
    m_hWnd = nullptr;
    m_bCreatedHere = FALSE;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    // Same order as in BindFromHook: map entry, then PreSubclassWindow, then the new procedure.
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent || !pParent->m_hWnd)
        return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, (int)nID);
    return h && SubclassWindow(h);
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // Done before Detach, which clears the handle needed here.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- creation ----

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // Owns the returned names. A set does not move its strings when it grows, so the pointers stay
    // valid for the rest of the program.
    static std::set<std::string>* names = new std::set<std::string>;
    HINSTANCE hInst = ::GetModuleHandleA(nullptr);
    char name[128];
    // The name is built from the arguments, so equal arguments find the class already registered.
    // With 64-bit handles it takes at most 6 + 16 + 1 + 8 + 3 * 17 = 82 characters, which fits the
    // buffer.
    wsprintfA(name, "FlWnd:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor, (void*)hbrBackground,
              (void*)hIcon);
    WNDCLASSA wc;
    if (!::GetClassInfoA(hInst, name, &wc)) {
        wc = {};
        wc.style = nClassStyle;
        // The class itself uses the default procedure; the creation hook replaces it per window
        // and keeps it as the earlier one.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = hInst;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = name;
        if (!::RegisterClassA(&wc))
            return nullptr;
    }
    return names->insert(name).first->c_str();
}

// Overrides can change any creation value, or return FALSE to cancel. Without a class name a
// general-purpose class is filled in.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass) {
        // A system colour is given as its index plus one, which keeps index 0 distinct from no
        // brush.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1));
        if (!cs.lpszClass)
            return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    // Creation reads its values back from this record, so changes made by PreCreateWindow take
    // effect.
    CREATESTRUCTA cs;
    cs.lpCreateParams = lpParam;
    cs.hInstance = AfxGetInstanceHandle();
    cs.hMenu = nIDorHMenu;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = y;
    cs.x = x;
    cs.style = (LONG)dwStyle;
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    AfxInitCommonControls();
    // Hooked only after PreCreateWindow has agreed, so the early returns above leave no hook
    // behind.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx,
                                  cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    // The handle must be tested first: when creation fails, WM_NCDESTROY may already have led the
    // object to delete itself, and m_hWnd can then not be read.
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns edges into a size: left 10 and right 110 give a width of 100. For a child window the
    // menu argument carries the control ID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    // WS_CHILD is added whatever style is passed; the last argument is ignored.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    // Asked before the window goes, because afterwards the object itself may no longer exist.
    BOOL bPermanent = FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // An object that was only attached gets no WM_NCDESTROY of its own. A permanent one may
    // have deleted itself by now: only the map may be asked about it, not the object.
    if (!bPermanent || (FromHandlePermanent(h) == this && !::IsWindow(h)))
        Detach();
    return ok;
}

// ---- helpers ----

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // Saved and restored rather than cleared, so that a nested UpdateData gives the lockout back
    // to the outer window.
    HWND hOld = g_hLockoutNotifyWnd;
    g_hLockoutNotifyWnd = m_hWnd;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    g_hLockoutNotifyWnd = hOld;
    return !dx.m_bFailed;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit in both masks ends up set: 0x50000000
    // without 0x10000000 and with 0x00800000 becomes 0x40800000.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (LONG_PTR)newStyle);
    // Pass SWP_FRAMECHANGED when border or caption bits change, since the system keeps frame data
    // until told to recompute it.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetExStyle();
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, (LONG_PTR)newStyle);
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

CWnd* CWnd::GetOwner() const
{
    // An explicitly stored owner takes precedence over the parent.
    if (m_hWndOwner)
        return FromHandle(m_hWndOwner);
    return GetParent();
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    // The style is tested at each step because GetParent answers a popup's owner, and the climb
    // must stop at the popup.
    while (h && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD)) {
        HWND hParent = ::GetParent(h);
        if (!hParent)
            break;
        h = hParent;
    }
    return FromHandle(h);
}

// Searches depth first: everything below one child is looked at before its next sibling, and the
// first match wins. The result may be a temporary object.
CWnd* CWnd::GetDescendantWindow(int nID) const
{
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(h) == nID)
            return FromHandle(h);
        CWnd* pChild = FromHandle(h)->GetDescendantWindow(nID);
        if (pChild)
            return pChild;
    }
    return nullptr;
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    LPSTR p = rString.GetBufferSetLength(n);
    // The size includes the terminator: five characters need n = 5 and a size of 6. The reported
    // length may exceed the real one, so the string is cut to what was copied.
    int got = n > 0 ? ::GetWindowTextA(m_hWnd, p, n + 1) : 0;
    rString.ReleaseBuffer(got);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    // Emptied first, so a missing control yields an empty string and 0.
    rString.Empty();
    if (!h)
        return 0;
    FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    return ::ReleaseDC(m_hWnd, pDC->m_hDC);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT rcWnd, rcArea;
    ::GetWindowRect(m_hWnd, &rcWnd);
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A child is centred in its parent, even when an alternate owner was given.
    if (GetStyle() & WS_CHILD)
        hCenter = ::GetParent(m_hWnd);
    if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) {
        ::GetWindowRect(hCenter, &rcArea);
        // A child's position is relative to its parent's client area, so the screen rectangle is
        // converted before use.
        if (GetStyle() & WS_CHILD)
            ::MapWindowPoints(nullptr, hCenter, (LPPOINT)&rcArea, 2);
    } else {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    }
    int w = rcWnd.right - rcWnd.left, h = rcWnd.bottom - rcWnd.top;
    // With an area from 100 to 900 and a width of 200, x is (1000 - 200) / 2 = 400, leaving 300 on
    // each side.
    int x = (rcArea.left + rcArea.right - w) / 2;
    int y = (rcArea.top + rcArea.bottom - h) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (!bOnlyPerm)
            ::SendMessageA(h, message, wParam, lParam);
        else if (FromHandlePermanent(h))
            ::SendMessageA(h, message, wParam, lParam);
        // Goes below windows that have no object of their own, since bound windows may sit deeper.
        // The test for children avoids making a temporary object for each childless window.
        if (bDeep && ::GetTopWindow(h))
            FromHandle(h)->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    // Null removes the menu bar. The system does not destroy the menu that was replaced; that
    // remains its owner's task.
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    // The system call returns the scroll box position, not success, so its value is not used as
    // the answer.
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    // The mask selects which members are filled; the others keep the caller's values.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    if (!lpszCaption)
        lpszCaption = AfxGetAppName();
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

namespace {
struct PopupSearch {
    // hEnabled is the preferred find; hAny keeps a disabled popup, through which the caller can go
    // on to the dialog that disabled it.
    HWND hOwner, hActive, hEnabled, hAny;
};

BOOL CALLBACK CollectPopup(HWND h, LPARAM lParam)
{
    PopupSearch* p = (PopupSearch*)lParam;
    if (::GetWindow(h, GW_OWNER) != p->hOwner || !::IsWindowVisible(h))
        return TRUE;
    // The active popup replaces an enabled one found earlier and ends the enumeration.
    if (h == p->hActive && ::IsWindowEnabled(h)) {
        p->hEnabled = h;
        return FALSE;
    }
    if (!p->hEnabled && ::IsWindowEnabled(h))
        p->hEnabled = h;
    if (!p->hAny)
        p->hAny = h;
    return TRUE;
}

// The popup of hOwner that a modal run would be using: the active window when it is one of
// them, else the topmost visible one, enabled ones first.
HWND FindModalPopup(HWND hOwner)
{
    PopupSearch s = {hOwner, ::GetActiveWindow(), nullptr, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectPopup, (LPARAM)&s);
    return s.hEnabled ? s.hEnabled : s.hAny;
}
}  // namespace

void AfxPushModalWindow(CWnd* pWnd)
{
    // The pointer is read later by AfxGetSafeOwner, so the object must stay alive until the
    // matching pop.
    t_modalWindows.push_back(pWnd);
}

void AfxPopModalWindow()
{
    if (!t_modalWindows.empty())
        t_modalWindows.pop_back();
}

HWND AfxGetSafeOwner(CWnd* pParent)
{
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    if (!h) {
        CWnd* pMain = AfxGetMainWnd();
        h = pMain ? pMain->m_hWnd : nullptr;
    }
    // Only a top-level window can own a box, so a child is replaced by the window that contains
    // it.
    while (h && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD)) {
        HWND hParent = ::GetParent(h);
        if (!hParent)
            break;
        h = hParent;
    }
    // A disabled owner is busy with a modal dialog: use the dialog (or the one it runs in turn).
    // Owning a box by the disabled window would enable that window again when the box closes,
    // while its dialog is still up.
    for (int depth = 0; h && !::IsWindowEnabled(h) && depth < 16; ++depth) {
        // the innermost modal loop of this thread first: its dialog may not be shown yet
        HWND hModal = t_modalWindows.empty() ? nullptr : t_modalWindows.back()->m_hWnd;
        // When h already is the innermost dialog and still disabled, its own popups are searched
        // instead.
        if (hModal && hModal != h && ::IsWindow(hModal)) {
            h = hModal;
            continue;
        }
        HWND hPopup = FindModalPopup(h);
        if (!hPopup)
            break;
        // The loop tests the new window in turn. If the main window is disabled by dialog A and A
        // by dialog B, the search goes from main to A to B and stops there, B being enabled.
        h = hPopup;
    }
    return h;
}
