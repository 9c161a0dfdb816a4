#include "classlib/Dialog.h"

#include <cstring>
#include <string>

#include "classlib/MessageMap.h"
#include "classlib/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// The dialog procedure only brings WM_INITDIALOG to the object: every other message already
// went through the object's window procedure before the dialog manager saw it.
INT_PTR CALLBACK FlDialogProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* pDlg = static_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

BOOL CDialog::CreateFromTemplate(LPCSTR lpszTemplateName, HWND hWndOwner)
{
    if (m_hWnd || !lpszTemplateName)
        return FALSE;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, (LPCSTR)RT_DIALOG);
    HGLOBAL hTemplate = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const DLGTEMPLATE* pTemplate = hTemplate ? (const DLGTEMPLATE*)::LockResource(hTemplate) : nullptr;
    if (!pTemplate)
        return FALSE;
    AfxInitCommonControls();
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, pTemplate, hWndOwner, FlDialogProc, 0);
    AfxUnhookWindowCreate();
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_bModal = FALSE;
    return CreateFromTemplate(lpszTemplateName, pOwner ? pOwner->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal()
{
    HWND hOwner = AfxGetSafeOwner(m_pParentWnd);
    BOOL bOwnerDisabled = FALSE;
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        bOwnerDisabled = TRUE;
    }
    m_bModal = TRUE;
    m_bEndModal = FALSE;
    m_nModalResult = -1;
    AfxPushModalWindow(this);
    if (CreateFromTemplate(m_lpszTemplateName, hOwner))
        RunModalLoop();
    AfxPopModalWindow();
    // the owner comes back before the dialog goes, so that activation returns to it
    if (bOwnerDisabled)
        ::EnableWindow(hOwner, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        if (hOwner && ::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(hOwner);
        DestroyWindow();
    }
    m_bModal = FALSE;
    return m_nModalResult;
}

int CDialog::RunModalLoop()
{
    BOOL bShown = (GetStyle() & WS_VISIBLE) != 0;
    CWinThread* pThread = AfxGetThread();
    MSG msg;
    for (;;) {
        if (m_bEndModal || !m_hWnd || !::IsWindow(m_hWnd))
            break;
        if (!bShown && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // like the system's own dialog boxes, show the dialog once its start-up messages
            // have been handled
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            bShown = TRUE;
            continue;
        }
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // the program is ending: end the dialog and leave the quit for the outer loop
            ::PostQuitMessage((int)msg.wParam);
            m_nModalResult = -1;
            break;
        }
        if (got == -1)
            break;
        if (!(pThread ? pThread->PreTranslateMessage(&msg) : AfxWalkPreTranslate(nullptr, &msg))) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    if (!m_hWnd)
        return;
    if (m_bModal) {
        m_nModalResult = nResult;
        m_bEndModal = TRUE;
        // wake the loop in case it is waiting in GetMessage
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

// A template's initial list data (resource type 240, stored under the template's name):
// records of WORD control id, WORD message, DWORD length and that many bytes, ended by a zero
// id. The messages are the 16-bit list and combo "add string" codes.
void AfxFillDialogInitData(HWND hDlg, LPCSTR lpszTemplateName)
{
    if (!hDlg || !lpszTemplateName)
        return;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, MAKEINTRESOURCEA(240));
    HGLOBAL hData = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const BYTE* p = hData ? (const BYTE*)::LockResource(hData) : nullptr;
    if (!p)
        return;
    const DWORD size = ::SizeofResource(hInst, hRes);
    DWORD at = 0;
    while (at + 2 <= size) {
        WORD id = (WORD)(p[at] | (p[at + 1] << 8));
        if (id == 0 || at + 8 > size)
            break;
        WORD msg = (WORD)(p[at + 2] | (p[at + 3] << 8));
        DWORD len = (DWORD)p[at + 4] | ((DWORD)p[at + 5] << 8) | ((DWORD)p[at + 6] << 16) | ((DWORD)p[at + 7] << 24);
        at += 8;
        if (len > size - at)
            break;
        // the text as stored, which normally carries its own terminating zero
        std::string text((const char*)p + at, len);
        text.resize(strnlen(text.c_str(), text.size()));
        at += len;
        UINT win32Msg = msg == 0x403 ? CB_ADDSTRING : msg == 0x401 ? LB_ADDSTRING : 0;
        if (win32Msg)
            ::SendDlgItemMessageA(hDlg, id, win32Msg, 0, (LPARAM)text.c_str());
    }
}

BOOL CDialog::OnInitDialog()
{
    AfxFillDialogInitData(m_hWnd, m_lpszTemplateName);
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, TRUE);
}

// Child dialogs answer nothing themselves: every message already went through the object, and
// initialising one must not move the focus away from where the user is.
static INT_PTR CALLBACK FlChildDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

BOOL AfxCreateChildDialog(CWnd* pWnd, LPCSTR lpszTemplateName, HWND hWndParent, BOOL bVisible)
{
    if (!pWnd || pWnd->m_hWnd || !lpszTemplateName || !hWndParent)
        return FALSE;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, (LPCSTR)RT_DIALOG);
    HGLOBAL hTemplate = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const BYTE* p = hTemplate ? (const BYTE*)::LockResource(hTemplate) : nullptr;
    DWORD size = hRes ? ::SizeofResource(hInst, hRes) : 0;
    if (!p || size < sizeof(DLGTEMPLATE))
        return FALSE;
    // A copy whose style makes it a child, whatever the template was drawn as: the extended
    // form (signature 0xFFFF after the version word) keeps its style at byte 12.
    std::string copy((const char*)p, size);
    bool ex = size >= 16 && p[2] == 0xFF && p[3] == 0xFF;
    size_t at = ex ? 12 : 0;
    DWORD style;
    memcpy(&style, copy.data() + at, sizeof style);
    style &= ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME |
                      DS_SYSMODAL | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    style |= WS_CHILD | DS_CONTROL | (bVisible ? WS_VISIBLE : 0);
    memcpy(&copy[at], &style, sizeof style);
    AfxInitCommonControls();
    AfxHookWindowCreate(pWnd);
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, (const DLGTEMPLATE*)copy.data(), hWndParent, FlChildDialogProc, 0);
    AfxUnhookWindowCreate();
    if (!hWnd || pWnd->m_hWnd != hWnd) {
        if (hWnd)
            ::DestroyWindow(hWnd);
        return FALSE;
    }
    AfxFillDialogInitData(hWnd, lpszTemplateName);
    return TRUE;
}
