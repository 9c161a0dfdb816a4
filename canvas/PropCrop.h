// The crop tool's option panel (also the free transform tool's, each tool with its own): the
// apply button, the free-shape check and the aspect-ratio choice with its custom ratio.
#pragma once

#include "canvas/PanelView.h"
#include "classlib/Controls.h"
#include "foundation/ButtonST.h"

class CCropTool;

class CPropCrop : public CPanelView {
    DECLARE_DYNCREATE(CPropCrop)
public:
    // The ratio choices, in the combo's order.
    enum { RATIO_FREE, RATIO_ORIGINAL, RATIO_4_3, RATIO_3_4, RATIO_3_2, RATIO_2_3, RATIO_CUSTOM };

    CPropCrop();

    // The view on its template, with the combo's items and the controls showing the values.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Chooses a ratio and shows it, without telling the owner.
    void SetRatioIndex(int nIndex);

    // Asks the user for a width-to-height ratio with the custom ratio dialog, which lives in a
    // folder above the canvas: the frame puts the asker in place at start-up. It answers
    // whether the user confirmed, with both numbers set. Without one the custom ratio stays.
    typedef BOOL (*AskRatioFn)(CWnd* pParent, double* pWidth, double* pHeight);
    static void SetRatioAsker(AskRatioFn fn);

    int m_bFirstPaint;
    CButtonST m_btnApply;
    int m_bFreeShape;
    int m_nRatio;
    double m_dCustomRatio;

    // The handlers, public so that a test can run them as the controls would.
    void OnFreeShape();
    void OnSelchangeRatio();
    void OnApply();

protected:
    void OnPaint();
    // Enables each control as the other one allows: the ratios only without free shape, free
    // shape only without a fixed ratio.
    void EnableControls();
    CCropTool* Owner() const { return (CCropTool*)m_pOwner; }
    DECLARE_MESSAGE_MAP()
};
