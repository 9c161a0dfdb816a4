// The small captionless popup with a slider that sets a layer row's opacity. While the user
// drags, a changed value is applied about once a second; closing applies a last change at once.
#pragma once

#include "classlib/Afx.h"
#include "classlib/Controls.h"
#include "classlib/Dialog.h"

class CTabLayer;

class CLayerOpacityPopup : public CDialog {
public:
    enum { IDD = 205, IDC_SLIDER = 21504, TIMER_APPLY = 1, TIMER_MS = 100, TICKS_PER_APPLY = 10 };
    enum { WIDTH = 120, HEIGHT = 32 };

    CLayerOpacityPopup();

    void SetOwnerPane(CTabLayer* pane) { m_pOwnerPane = pane; }
    // Sends the slider's position when it differs from the last value sent; 1 when it did.
    int Apply(BOOL hold);
    BOOL IsOpen() const { return m_hWnd && m_bOpen; }
    // Shows the popup with the row's opacity on the slider, also as the last value sent, so
    // that opening it on a row sends nothing until the user moves the slider.
    void Open(int opacity);
    // Stops the timer, hides and disables the popup.
    void Close();
    int GetLastApplied() const { return m_nLastApplied; }

    CSliderCtrl m_Slider;

protected:
    CTabLayer* m_pOwnerPane;
    int m_nLastApplied;
    int m_nTicks;
    // Cleared before the popup is hidden: hiding deactivates it, which closes it again.
    BOOL m_bOpen;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnKillFocus(CWnd* pNewWnd);
    void OnOK() override {}
    void OnCancel() override;
    void InvalidateOwner();
    DECLARE_MESSAGE_MAP()
};
