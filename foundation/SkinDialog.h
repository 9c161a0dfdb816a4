// The base of the program's dialogs: paints the skin background and turns the plain push
// buttons of its template into skinned buttons the first time they paint.
#pragma once

#include "classlib/Afx.h"

class CSkinDialog : public CDialog {
public:
    CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CSkinDialog() override;

    // The CButtonST objects made for the template's push buttons; owned.
    CPtrArray m_AutoButtons;

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
