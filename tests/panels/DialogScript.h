// Plays the user's part in the modal dialog this thread shows next: a list of steps, each run
// on a later tick of a thread timer, once one of the program's own dialogs is up, visible and
// enabled (so not while a message box sits over it). A step that finds the dialog still there
// is the proof that what came before left it open. When the steps are used up and the dialog is
// still up it is ended with kScriptAbandoned, so that a failing test reports instead of hanging.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/Afx.h"

namespace dlgscript {

const int kScriptAbandoned = 0x5C;

class DialogScript {
public:
    using Step = std::function<void(CDialog* dlg)>;

    explicit DialogScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        s_pThis = this;
        m_nTimer = ::SetTimer(nullptr, 0, 30, Tick);
    }
    ~DialogScript()
    {
        ::KillTimer(nullptr, m_nTimer);
        s_pThis = nullptr;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    size_t m_nDone = 0;  // steps run

private:
    static BOOL CALLBACK FindDialog(HWND h, LPARAM lParam)
    {
        char cls[16] = "";
        ::GetClassNameA(h, cls, (int)sizeof(cls));
        CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h));
        if (pDlg && strcmp(cls, "#32770") == 0 && ::IsWindowVisible(h)) {
            *(CDialog**)lParam = pDlg;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        DialogScript* self = s_pThis;
        if (!self || self->m_bBusy)
            return;
        CDialog* pDlg = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, (LPARAM)&pDlg);
        if (!pDlg || !pDlg->IsWindowEnabled())
            return;
        if (self->m_nDone < self->m_steps.size()) {
            self->m_bBusy = true;
            self->m_steps[self->m_nDone++](pDlg);
            self->m_bBusy = false;
        } else if (++self->m_nIdleTicks > 30) {
            pDlg->EndDialog(kScriptAbandoned);
        }
    }

    static inline DialogScript* s_pThis = nullptr;
    std::vector<Step> m_steps;
    UINT_PTR m_nTimer = 0;
    bool m_bBusy = false;
    int m_nIdleTicks = 0;
};

// What the user does with a dialog's controls.
inline HWND Item(CDialog* dlg, int id)
{
    return ::GetDlgItem(dlg->m_hWnd, id);
}

inline std::string TextOf(HWND h)
{
    char buf[1024] = "";
    ::GetWindowTextA(h, buf, (int)sizeof(buf));
    return buf;
}

// Focus on the edit, everything in it selected, then the characters typed one by one.
inline void Type(CDialog* dlg, int id, const char* text)
{
    HWND h = Item(dlg, id);
    ::SetFocus(h);
    ::SendMessageA(h, EM_SETSEL, 0, -1);
    if (!*text)
        ::SendMessageA(h, WM_CHAR, VK_BACK, 1);
    for (const char* p = text; *p; ++p)
        ::SendMessageA(h, WM_CHAR, (WPARAM)(BYTE)*p, 1);
}

// Focus on the edit with the caret put at `caret` and nothing selected, then the characters
// typed one by one where the caret is at each key.
inline void TypeAt(CDialog* dlg, int id, int caret, const char* text)
{
    HWND h = Item(dlg, id);
    ::SetFocus(h);
    ::SendMessageA(h, EM_SETSEL, (WPARAM)caret, caret);
    for (const char* p = text; *p; ++p)
        ::SendMessageA(h, WM_CHAR, (WPARAM)(BYTE)*p, 1);
}

// The characters as the keyboard gives them to the control with the focus: posted, so that the
// dialog's loop hands each through the pre-translate walk first. They arrive after this step.
inline void PostChars(const char* text)
{
    HWND h = ::GetFocus();
    for (const char* p = text; *p; ++p)
        ::PostMessageA(h, WM_CHAR, (WPARAM)(BYTE)*p, 1);
}

inline void Click(CDialog* dlg, int id)
{
    ::SendMessageA(Item(dlg, id), BM_CLICK, 0, 0);
}

// Esc as the keyboard gives it to the control with the focus; the dialog's loop translates it.
inline void PressEscape()
{
    HWND h = ::GetFocus();
    ::PostMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageA(h, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001);
}

inline void PressCloseBox(CDialog* dlg)
{
    dlg->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace dlgscript
