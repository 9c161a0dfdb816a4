// The main frame's client window: from left to right the tool box (only while a document is
// open), the canvas, an 8-pixel splitter column with the hide button in its middle, and the
// side-panel stack with its panes.
#pragma once

#include "canvas/ImageView.h"
#include "canvas/ToolBox.h"
#include "classlib/Afx.h"
#include "foundation/ButtonST.h"
#include "panels/TabStack.h"
#include "panels/TabWizard.h"

class CWorkspaceWnd : public CWnd {
public:
    CWorkspaceWnd();
    ~CWorkspaceWnd() override;

    enum { ID_TAB_STACK = 20481, ID_HIDE_BUTTON = 20484, ID_TOOLBOX = 20482, ID_CANVAS = 20483 };

    void RecalcLayout();
    void SetPanelWidth(int nWidth);

    CButtonST m_btnHide;
    CTabStack m_TabStack;
    CToolBox m_ToolBox;
    CImageView m_View;
    // The panes that exist so far; the others come with their own pieces.
    CTabWizard m_TabWizard;

    int m_nPanelWidth = 200;

protected:
    DECLARE_MESSAGE_MAP()
};
