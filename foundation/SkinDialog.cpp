/*
 * Gives dialogs their patterned background and swaps plain push buttons for skinned ones while the
 * dialog runs. The swap happens in OnCtlColor, which also hands the pattern brush to the controls,
 * so the skin's LoadColors must have made that brush first. Buttons made there stay in
 * m_AutoButtons until the destructor deletes them.
 */
#include "foundation/SkinDialog.h"

#include "foundation/AppContext.h"
#include "foundation/ButtonST.h"
#include "foundation/ImgButtonST.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CSkinDialog::~CSkinDialog()
{
    // Deleting a button unsubclasses its control, which is a plain button again.
    for (int i = 0; i < m_AutoButtons.GetSize(); ++i)
        delete static_cast<CButtonST*>(m_AutoButtons[i]);
    m_AutoButtons.RemoveAll();
}

HBRUSH CSkinDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_EDIT)
        return hbr;

    if (nCtlColor == CTLCOLOR_BTN && pWnd && !pWnd->IsKindOf(RUNTIME_CLASS(CButtonST)) &&
        !pWnd->IsKindOf(RUNTIME_CLASS(CImgButtonST))) {
        // Push buttons ask for their colours while they paint: the first paint of each plain
        // push button of the template is where it becomes a skinned one.
        UINT type = pWnd->GetStyle() & 0xFF;
        // The whole low byte must match, so check boxes, radio buttons and group boxes stay as
        // they are, and so does a push button with BS_ICON (0x40) or BS_BITMAP (0x80).
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            HWND hCtl = pWnd->m_hWnd;
            bool known = false;
            for (int i = 0; i < m_AutoButtons.GetSize() && !known; ++i)
                known = static_cast<CButtonST*>(m_AutoButtons[i])->m_hWnd == hCtl;
            // A control that already has a permanent window object, such as a dialog's own member,
            // cannot be attached to a second one.
            if (!known && !CWnd::FromHandlePermanent(hCtl)) {
                CButtonST* pButton = new CButtonST;
                if (pButton->SubclassDlgItem((UINT)::GetDlgCtrlID(hCtl), this)) {
                    pButton->SetUseSkin(1);
                    pButton->SetCursorId(IDC_HAND_CURSOR);
                    m_AutoButtons.Add(pButton);
                } else {
                    delete pButton;
                }
            }
        }
    }

    if (nCtlColor == CTLCOLOR_STATIC)
        pDC->SetTextColor(0x806464);
    pDC->SelectObject(&g_AppContext.m_Skin.m_PatternBrush);
    pDC->SetBkMode(TRANSPARENT);
    if (nCtlColor == CTLCOLOR_LISTBOX)
        return nullptr;
    return (HBRUSH)g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle();
}

BOOL CSkinDialog::OnEraseBkgnd(CDC* pDC)
{
    Default();
    CRect rc;
    GetClientRect(&rc);
    // This grey stays visible only as a 2-pixel frame: in a 300 x 200 client area the pattern
    // covers 296 x 196.
    pDC->FillSolidRect(&rc, 0xC0C0C0);
    rc.DeflateRect(2, 2);
    pDC->FillRect(&rc, &g_AppContext.m_Skin.m_PatternBrush);
    pDC->Draw3dRect(&rc, 0xF0F0F0, 0x8C8C8C);
    return TRUE;
}

void CSkinDialog::OnSize(UINT, int, int)
{
    // The frame follows the client size, so the whole area is erased again, not just the newly
    // exposed strip.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
