// The floating selection bar: six small buttons for the most used selection commands, shown over
// the canvas while the layered document has a selection (and not in cut-out mode), and dragged
// about by any part of it that is not a button. Also the auxiliary dialog, an empty hidden child
// of the main frame.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Dialog.h"
#include "foundation/ButtonST.h"

class CSelOpsBar : public CDialog {
public:
    CSelOpsBar();

    // Makes the bar as a modeless popup owned by pOwner; hidden until the first tick that sees a
    // selection.
    BOOL Create(CWnd* pOwner);

    CButtonST m_btnStroke;
    CButtonST m_btnInpaint;
    CButtonST m_btnDeleteOutside;
    CButtonST m_btnFill;
    CButtonST m_btnDelete;
    CButtonST m_btnSelectNone;
    int m_bDragging;
    CPoint m_ptDragStart;
    CRect m_rcDragStart;

    // The visibility check the timer makes every half second.
    void OnTimer(UINT_PTR nIDEvent);

    // The buttons' handlers; the main frame's menu items for delete, delete outside, fill and
    // smart inpaint use the same ones.
    void OnSelectNone();
    void OnDelete();
    void OnDeleteOutside();
    void OnFill();
    void OnInpaint();
    void OnStroke();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()
};

class CAuxDialog : public CDialog {
public:
    CAuxDialog();
    // Makes it as a child of pParent that is never shown.
    BOOL Create(CWnd* pParent);

protected:
    BOOL OnInitDialog() override;
};

extern CSelOpsBar g_SelOpsBar;
extern CAuxDialog g_AuxDlg;
// Set until the bar is shown for the first time in a run; that first show places it at the
// canvas's top right corner, and after it the bar stays where it is (or where the user put it).
extern int g_bSelOpsBarFirstShow;
