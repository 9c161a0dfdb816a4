// The bar at the top of the main frame that holds the option panels of all tools as hidden
// children and shows the current tool's one.
#pragma once

#include "classlib/Afx.h"
#include "classlib/ControlBar.h"

#include <vector>

class CPanelView;

class CPropertyBar : public CDialogBar {
public:
    CPropertyBar();

    // Every panel is added before the bar is created; NULL stands for a tool without a panel
    // and still takes its place in the numbering of the panels' child ids.
    void AddPanel(CPanelView* pPanel);

    using CDialogBar::Create;
    // The bar on the template, then every listed panel as a hidden child, 400 x 80 at the
    // top left, with child id PANEL_FIRST_ID + its place in the list. FALSE as soon as the
    // bar or one panel cannot be made.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) override;

    // Shows pPanel when it is listed and has a window, and hides every other listed panel;
    // NULL or a panel not listed hides them all.
    void ShowPanel(CWnd* pPanel);

    static const UINT PANEL_FIRST_ID = 20480;

    // The panels in the order they were added, NULL entries included; never freed by the bar.
    std::vector<CPanelView*> m_Panels;
    // From the last WM_SIZE: the client width less 10 and the client height.
    int m_nWidth;
    int m_nHeight;

protected:
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
