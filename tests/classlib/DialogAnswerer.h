// Answers the next system dialog of this thread: once it is up (a moment after its
// initialisation, so that its own set-up is done) it records the dialog's owner and whether the
// owner was disabled, lets the test fill the dialog's fields (Fill), and presses the button.
#pragma once

#include "classlib/Afx.h"

class DialogAnswerer {
public:
    explicit DialogAnswerer(int button) : m_button(button)
    {
        s_pThis = this;
        m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
    }
    virtual ~DialogAnswerer()
    {
        ::UnhookWindowsHookEx(m_hHook);
        s_pThis = nullptr;
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    int m_nDialogs = 0;
    HWND m_hOwner = nullptr;
    BOOL m_bOwnerEnabled = TRUE;

protected:
    // Called once the dialog is up, before the button is pressed.
    virtual void Fill(HWND hDlg) = 0;

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        DialogAnswerer* self = s_pThis;
        const CWPRETSTRUCT* p = (const CWPRETSTRUCT*)lParam;
        // a top-level dialog of the system's, not one of the program's own windows
        if (self && nCode == HC_ACTION && p->message == WM_INITDIALOG && !CWnd::FromHandlePermanent(p->hwnd) &&
            !(::GetWindowLongPtrA(p->hwnd, GWL_STYLE) & WS_CHILD)) {
            ++self->m_nDialogs;
            self->m_hOwner = ::GetWindow(p->hwnd, GW_OWNER);
            ::SetTimer(p->hwnd, 0x5EED, 50, Answer);
        }
        return ::CallNextHookEx(self ? self->m_hHook : nullptr, nCode, wParam, lParam);
    }
    static void CALLBACK Answer(HWND hWnd, UINT, UINT_PTR id, DWORD)
    {
        ::KillTimer(hWnd, id);
        DialogAnswerer* self = s_pThis;
        if (!self)
            return;
        self->m_bOwnerEnabled = self->m_hOwner && ::IsWindowEnabled(self->m_hOwner);
        self->Fill(hWnd);
        ::PostMessageA(hWnd, WM_COMMAND, (WPARAM)self->m_button, 0);
    }

    static inline DialogAnswerer* s_pThis = nullptr;
    int m_button;
    HHOOK m_hHook;
};
