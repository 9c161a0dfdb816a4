// CDialog: a dialog window made from a template resource, run modally (DoModal) or modelessly
// (Create). A modal dialog runs its own message loop, so that the pre-translate walk and every
// PreTranslateMessage override keep working while it is up; its owner is disabled for the run.
#pragma once

#include "classlib/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modeless. A null parent gives the main window as owner.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modal: answers the code given to EndDialog, or -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Modal: ends the dialog's loop when control returns to it, so a handler may go on (and even
    // run another modal dialog) first. Modeless: hides the dialog.
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    DWORD GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL m_bModal = FALSE;
    BOOL m_bEndModal = FALSE;
    int m_nModalResult = -1;

    BOOL CreateFromTemplate(LPCSTR lpszTemplateName, HWND hWndOwner);
    int RunModalLoop();

    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR CALLBACK FlDialogProc(HWND, UINT, WPARAM, LPARAM);
};

// Fills the list and combo boxes of a dialog made from template lpszTemplateName with the
// template's initial list data (resource type 240 of the same name), when it has any.
void AfxFillDialogInitData(HWND hDlg, LPCSTR lpszTemplateName);
// Makes pWnd a child dialog of hWndParent on the template (popup styles, caption and frame
// taken away, shown only when bVisible), with its initial list data filled in.
BOOL AfxCreateChildDialog(CWnd* pWnd, LPCSTR lpszTemplateName, HWND hWndParent, BOOL bVisible);
