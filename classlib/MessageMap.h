// The entries of message maps. Each macro makes one MsgMapEntry whose thunk unpacks the
// message parameters and calls the handler of ThisClass (the class named in
// BEGIN_MESSAGE_MAP), with the handler signatures the program's classes use.
#pragma once

#include "classlib/CmdTarget.h"

// Builds table entries from a message, a notification code, an ID range and a captureless lambda,
// which converts to a plain function pointer. Window messages leave code and IDs at zero; commands
// and notifications fill them in, and reflected ones add WM_REFLECT_BASE to the message. A thunk
// returns TRUE for handled, except that a reflected colour request with a null brush returns
// FALSE. A handler's value goes into c_.result, while notification handlers write theirs through
// c_.pExtra. The body is a macro argument, so its commas must stay inside parentheses.
#define FL_ENTRY_(msg, code, id, lastId, body) \
    {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(lastId), [](CCmdTarget* t_, MsgCall& c_) -> BOOL { (void)t_; (void)c_; body }},
// An unchecked downcast: the entry must only be run on an object that really is a ThisClass.
#define FL_THIS_ static_cast<ThisClass*>(t_)
// The casts through short keep the sign, needed left of or above the origin: a low word of 0xFFF6
// becomes -10, not 65526.
#define FL_PT_ CPoint((int)(short)LOWORD(c_.lParam), (int)(short)HIWORD(c_.lParam))

// ---- window messages ----
#define ON_WM_CREATE() FL_ENTRY_(WM_CREATE, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c_.lParam)); return TRUE;)
// A thunk for a void handler leaves c_.result as the caller set it.
#define ON_WM_DESTROY() FL_ENTRY_(WM_DESTROY, 0, 0, 0, FL_THIS_->OnDestroy(); return TRUE;)
#define ON_WM_CLOSE() FL_ENTRY_(WM_CLOSE, 0, 0, 0, FL_THIS_->OnClose(); return TRUE;)
#define ON_WM_PAINT() FL_ENTRY_(WM_PAINT, 0, 0, 0, FL_THIS_->OnPaint(); return TRUE;)
// The handler's value tells Windows whether the background was erased. The CDC may be a temporary
// wrapper, so the handler must not keep it.
#define ON_WM_ERASEBKGND() FL_ENTRY_(WM_ERASEBKGND, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam))); return TRUE;)
#define ON_WM_SIZE() FL_ENTRY_(WM_SIZE, 0, 0, 0, \
    FL_THIS_->OnSize((UINT)c_.wParam, (int)(short)LOWORD(c_.lParam), (int)(short)HIWORD(c_.lParam)); return TRUE;)
#define ON_WM_TIMER() FL_ENTRY_(WM_TIMER, 0, 0, 0, FL_THIS_->OnTimer((UINT_PTR)c_.wParam); return TRUE;)
#define ON_WM_MOUSEMOVE() FL_ENTRY_(WM_MOUSEMOVE, 0, 0, 0, FL_THIS_->OnMouseMove((UINT)c_.wParam, FL_PT_); return TRUE;)
#define ON_WM_LBUTTONDOWN() FL_ENTRY_(WM_LBUTTONDOWN, 0, 0, 0, FL_THIS_->OnLButtonDown((UINT)c_.wParam, FL_PT_); return TRUE;)
#define ON_WM_LBUTTONUP() FL_ENTRY_(WM_LBUTTONUP, 0, 0, 0, FL_THIS_->OnLButtonUp((UINT)c_.wParam, FL_PT_); return TRUE;)
#define ON_WM_LBUTTONDBLCLK() FL_ENTRY_(WM_LBUTTONDBLCLK, 0, 0, 0, FL_THIS_->OnLButtonDblClk((UINT)c_.wParam, FL_PT_); return TRUE;)
#define ON_WM_RBUTTONDOWN() FL_ENTRY_(WM_RBUTTONDOWN, 0, 0, 0, FL_THIS_->OnRButtonDown((UINT)c_.wParam, FL_PT_); return TRUE;)
#define ON_WM_RBUTTONUP() FL_ENTRY_(WM_RBUTTONUP, 0, 0, 0, FL_THIS_->OnRButtonUp((UINT)c_.wParam, FL_PT_); return TRUE;)
// The wheel delta is signed, so the high word goes through short: 0xFF88 is -120, one notch
// towards the user. The point is in screen coordinates, unlike those of the button and move
// messages.
#define ON_WM_MOUSEWHEEL() FL_ENTRY_(WM_MOUSEWHEEL, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnMouseWheel((UINT)LOWORD(c_.wParam), \
        (short)HIWORD(c_.wParam), FL_PT_); return TRUE;)
// lParam holds the hit-test code in its low word and the triggering mouse message in its high
// word. A TRUE result stops further cursor processing.
#define ON_WM_SETCURSOR() FL_ENTRY_(WM_SETCURSOR, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), \
        (UINT)LOWORD(c_.lParam), (UINT)HIWORD(c_.lParam)); return TRUE;)
// The low word of lParam is the repeat count and the high word holds the scan code and key flags.
#define ON_WM_KEYDOWN() FL_ENTRY_(WM_KEYDOWN, 0, 0, 0, \
    FL_THIS_->OnKeyDown((UINT)c_.wParam, (UINT)LOWORD(c_.lParam), (UINT)HIWORD(c_.lParam)); return TRUE;)
#define ON_WM_KEYUP() FL_ENTRY_(WM_KEYUP, 0, 0, 0, \
    FL_THIS_->OnKeyUp((UINT)c_.wParam, (UINT)LOWORD(c_.lParam), (UINT)HIWORD(c_.lParam)); return TRUE;)
#define ON_WM_CHAR() FL_ENTRY_(WM_CHAR, 0, 0, 0, \
    FL_THIS_->OnChar((UINT)c_.wParam, (UINT)LOWORD(c_.lParam), (UINT)HIWORD(c_.lParam)); return TRUE;)
// wParam is the window losing the focus; in ON_WM_KILLFOCUS it is the one receiving it. Either can
// be null.
#define ON_WM_SETFOCUS() FL_ENTRY_(WM_SETFOCUS, 0, 0, 0, \
    FL_THIS_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))); return TRUE;)
#define ON_WM_KILLFOCUS() FL_ENTRY_(WM_KILLFOCUS, 0, 0, 0, \
    FL_THIS_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam))); return TRUE;)
// The window gaining the capture comes in lParam, not in wParam as with the focus messages.
#define ON_WM_CAPTURECHANGED() FL_ENTRY_(WM_CAPTURECHANGED, 0, 0, 0, \
    FL_THIS_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam))); return TRUE;)
// wParam is split: the low word is the activation state, the high word is nonzero when the window
// is minimized.
#define ON_WM_ACTIVATE() FL_ENTRY_(WM_ACTIVATE, 0, 0, 0, \
    FL_THIS_->OnActivate((UINT)LOWORD(c_.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), \
        (BOOL)HIWORD(c_.wParam)); return TRUE;)
// The handler edits the structure in place, so there is no result to pass back.
#define ON_WM_GETMINMAXINFO() FL_ENTRY_(WM_GETMINMAXINFO, 0, 0, 0, \
    FL_THIS_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c_.lParam)); return TRUE;)
#define ON_WM_DROPFILES() FL_ENTRY_(WM_DROPFILES, 0, 0, 0, \
    FL_THIS_->OnDropFiles(reinterpret_cast<HDROP>(c_.wParam)); return TRUE;)
// The handler's LRESULT is passed on whole, because Windows reads an action from its high word and
// an item position from its low word.
#define ON_WM_MENUCHAR() FL_ENTRY_(WM_MENUCHAR, 0, 0, 0, \
    c_.result = FL_THIS_->OnMenuChar((UINT)LOWORD(c_.wParam), (UINT)HIWORD(c_.wParam), \
        CMenu::FromHandle(reinterpret_cast<HMENU>(c_.lParam))); return TRUE;)
// The high word of lParam is nonzero when the menu is the window menu.
#define ON_WM_INITMENUPOPUP() FL_ENTRY_(WM_INITMENUPOPUP, 0, 0, 0, \
    FL_THIS_->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c_.wParam)), \
        (UINT)LOWORD(c_.lParam), (BOOL)HIWORD(c_.lParam)); return TRUE;)
// The high word carries only 16 bits of thumb position, so 70000 would arrive as 4464. lParam is
// null when the window's own scroll bar sent the message.
#define ON_WM_HSCROLL() FL_ENTRY_(WM_HSCROLL, 0, 0, 0, \
    FL_THIS_->OnHScroll((UINT)LOWORD(c_.wParam), (UINT)HIWORD(c_.wParam), \
        static_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)))); return TRUE;)
#define ON_WM_VSCROLL() FL_ENTRY_(WM_VSCROLL, 0, 0, 0, \
    FL_THIS_->OnVScroll((UINT)LOWORD(c_.wParam), (UINT)HIWORD(c_.wParam), \
        static_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)))); return TRUE;)
#define ON_WM_QUERYDRAGICON() FL_ENTRY_(WM_QUERYDRAGICON, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnQueryDragIcon(); return TRUE;)
#define ON_WM_HELPINFO() FL_ENTRY_(WM_HELP, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnHelpInfo(reinterpret_cast<HELPINFO*>(c_.lParam)); return TRUE;)
// wParam is passed unmasked. Windows uses its low four bits internally, so a handler must mask
// with 0xFFF0 before comparing with an SC_ value.
#define ON_WM_SYSCOMMAND() FL_ENTRY_(WM_SYSCOMMAND, 0, 0, 0, \
    FL_THIS_->OnSysCommand((UINT)c_.wParam, c_.lParam); return TRUE;)
// lParam is zero when the change comes from a ShowWindow call.
#define ON_WM_SHOWWINDOW() FL_ENTRY_(WM_SHOWWINDOW, 0, 0, 0, \
    FL_THIS_->OnShowWindow((BOOL)c_.wParam, (UINT)c_.lParam); return TRUE;)
// The point is in screen coordinates. A menu asked for by keyboard arrives as (-1, -1), which the
// sign extension in FL_PT_ preserves.
#define ON_WM_CONTEXTMENU() FL_ENTRY_(WM_CONTEXTMENU, 0, 0, 0, \
    FL_THIS_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c_.wParam)), FL_PT_); return TRUE;)
// Windows expects TRUE for a processed measure or draw request, so the thunk sets it after the
// void handler has filled the structure.
#define ON_WM_MEASUREITEM() FL_ENTRY_(WM_MEASUREITEM, 0, 0, 0, \
    FL_THIS_->OnMeasureItem((int)c_.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(c_.lParam)); \
    c_.result = TRUE; return TRUE;)
#define ON_WM_DRAWITEM() FL_ENTRY_(WM_DRAWITEM, 0, 0, 0, \
    FL_THIS_->OnDrawItem((int)c_.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(c_.lParam)); \
    c_.result = TRUE; return TRUE;)
// One entry for every WM_CTLCOLORxxx; the handler gets the kind as CTLCOLOR_xxx.
#define ON_WM_CTLCOLOR() FL_ENTRY_(FL_WM_CTLCOLOR, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), \
        CWnd::FromHandle(reinterpret_cast<HWND>(c_.lParam)), c_.message - WM_CTLCOLORMSGBOX); return TRUE;)

// ---- user messages ----
#define ON_MESSAGE(message, memberFxn) FL_ENTRY_(message, 0, 0, 0, \
    c_.result = (LRESULT)FL_THIS_->memberFxn(c_.wParam, c_.lParam); return TRUE;)
// Drops the handler's return value, since a message posted to a thread has no sender waiting for
// one.
#define ON_THREAD_MESSAGE(message, memberFxn) FL_ENTRY_(message, 0, 0, 0, \
    FL_THIS_->memberFxn(c_.wParam, c_.lParam); return TRUE;)

// ---- commands ----
#define ON_COMMAND(id, memberFxn) FL_ENTRY_(WM_COMMAND, CN_COMMAND, id, id, FL_THIS_->memberFxn(); return TRUE;)
// One handler serves the whole range and gets the actual ID: with 100 to 103, command 102 calls it
// with 102.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) FL_ENTRY_(WM_COMMAND, CN_COMMAND, id, idLast, \
    FL_THIS_->memberFxn(c_.nID); return TRUE;)
// Here c_.pExtra must point to a CCmdUI. Notification entries read the same field as an LRESULT
// pointer, so the code and message decide its type.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) FL_ENTRY_(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, \
    FL_THIS_->memberFxn(static_cast<CCmdUI*>(c_.pExtra)); return TRUE;)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) FL_ENTRY_(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, \
    FL_THIS_->memberFxn(static_cast<CCmdUI*>(c_.pExtra)); return TRUE;)

// ---- control notifications, as the parent receives them ----
#define ON_CONTROL(code, id, memberFxn) FL_ENTRY_(WM_COMMAND, code, id, id, FL_THIS_->memberFxn(); return TRUE;)
// These shorthands fix only the code; the handler takes no arguments and has to ask the control
// for its state.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// The handler must write its answer through the LRESULT pointer, because this thunk does not set
// c_.result.
#define ON_NOTIFY(code, id, memberFxn) FL_ENTRY_(WM_NOTIFY, code, id, id, \
    FL_THIS_->memberFxn(reinterpret_cast<NMHDR*>(c_.lParam), reinterpret_cast<LRESULT*>(c_.pExtra)); return TRUE;)
// Adds the sender's ID in front of the usual arguments, so that one handler can tell the controls
// in the range apart.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) FL_ENTRY_(WM_NOTIFY, code, id, idLast, \
    FL_THIS_->memberFxn(c_.nID, reinterpret_cast<NMHDR*>(c_.lParam), reinterpret_cast<LRESULT*>(c_.pExtra)); return TRUE;)

// ---- notifications reflected back to the control that sent them ----
#define ON_CONTROL_REFLECT(code, memberFxn) FL_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, \
    FL_THIS_->memberFxn(); return TRUE;)
// The ID range is zero because the control handles its own notification. The added base keeps it
// apart from a WM_NOTIFY that the control receives from its children.
#define ON_NOTIFY_REFLECT(code, memberFxn) FL_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, \
    FL_THIS_->memberFxn(reinterpret_cast<NMHDR*>(c_.lParam), reinterpret_cast<LRESULT*>(c_.pExtra)); return TRUE;)
// The control colours itself; a null brush leaves the choice to its parent.
#define ON_WM_CTLCOLOR_REFLECT() FL_ENTRY_(WM_REFLECT_BASE + FL_WM_CTLCOLOR, 0, 0, 0, \
    HBRUSH b_ = FL_THIS_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c_.wParam)), c_.message - WM_CTLCOLORMSGBOX); \
    c_.result = (LRESULT)b_; return b_ != nullptr;)
