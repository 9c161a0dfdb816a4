// The mode panel of the selection tools: three buttons, new selection, add to it, subtract
// from it. The button of the mode in force is drawn pressed. A panel that does not allow "new"
// (the matte-modifying polygon) greys that button and treats new as subtract.
#pragma once

#include "canvas/PanelView.h"
#include "foundation/ButtonST.h"

class CPropSel : public CPanelView {
    DECLARE_DYNCREATE(CPropSel)
public:
    enum { MODE_NEW = 0, MODE_ADD = 1, MODE_SUBTRACT = 2 };

    CPropSel();

    // m; new becomes subtract when new is not allowed. The button of the mode is drawn
    // pressed, the others released, at once when the panel has a window.
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }

    int m_nMode;
    BOOL m_bNewAllowed;
    CButtonST m_btnNew;
    CButtonST m_btnAdd;
    CButtonST m_btnSubtract;
    BOOL m_bFirstPaintDone;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnNew();
    void OnAdd();
    void OnSubtract();
    DECLARE_MESSAGE_MAP()
};
