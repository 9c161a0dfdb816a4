// The main frame's client window: from left to right the tool box (only while a document is
// open), the canvas, an 8-pixel splitter column with the hide button in its middle, and the
// side-panel stack with its panes.
#pragma once

#include "canvas/ImageView.h"
#include "canvas/ToolBox.h"
#include "classlib/Afx.h"
#include "foundation/ButtonST.h"
#include "panels/PaneHost.h"
#include "panels/TabBlueMatting.h"
#include "panels/TabHistory.h"
#include "panels/TabInout.h"
#include "panels/TabLayer.h"
#include "panels/TabMask.h"
#include "panels/TabStack.h"
#include "panels/TabWizard.h"

class CWorkspaceWnd : public CWnd, public IPaneHost {
public:
    CWorkspaceWnd();
    ~CWorkspaceWnd() override;

    enum { ID_TAB_STACK = 20481, ID_HIDE_BUTTON = 20484, ID_TOOLBOX = 20482, ID_CANVAS = 20483 };
    enum { TIMER_PANES = 123, TIMER_PANES_MS = 200 };

    void RecalcLayout();
    void SetPanelWidth(int nWidth);
    void OnTogglePanel();
    BOOL HitSplitter(int x, int y);
    // The canvas shows the matte document rather than the layered one.
    BOOL IsCutoutMode() override;
    // One look at the shown document's change counter, as the timer makes it: nothing while
    // the left button is down; otherwise, when the counter moved, the panes that list the
    // document are redrawn. TRUE when it saw a change.
    BOOL PollDocument(BOOL bLButtonDown);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // The layer and history panes' commands go to the command interpreter.
    int RunCommand(const char* command) override;

    CButtonST m_btnHide;
    CTabStack m_TabStack;
    CToolBox m_ToolBox;
    CImageView m_View;
    // The panes that exist so far, in the stack's order; the others come with their own pieces.
    CTabLayer m_TabLayer;
    CTabMask m_TabMask;
    CTabHistory m_TabHistory;
    CTabWizard m_TabWizard;
    CTabBlueMatting m_TabBlueMatting;
    CTabInout m_TabInout;

    BOOL m_bCreated = FALSE;
    int m_nPanelWidth = 200;
    BOOL m_bDragging = FALSE;
    BOOL m_bPanelShown = TRUE;

    // The change counter last seen, of whichever document was shown.
    static int s_nLastChangeCount;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    // Places the children as the layout says and redraws.
    void ApplyLayout();

    DECLARE_MESSAGE_MAP()
};
