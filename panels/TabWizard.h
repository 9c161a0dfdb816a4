// The tip pane of the side-panel stack: up to three tips, each in its own slot with a
// lifetime (slot 0 the current tool's help, 1 the contour optimisation's result, 2 the hint
// after an open), a strip of icons to switch between them, and a frame that blinks when a tip
// arrives.
#pragma once

#include "canvas/PanelView.h"
#include "canvas/ToolBoxHost.h"
#include "imaging/LPImage.h"

class CTabStack;

struct WizardTipSlot {
    int expiry;      // seconds (time()) after which the tip is removed
    char text[512];  // empty: the slot is free
};

class CTabWizard : public CPanelView, public ITipPanel {
public:
    CTabWizard();
    ~CTabWizard() override;

    enum { IDD = 147 };

    // The stack that holds the pane, for opening itself (auto pop-up).
    void SetStack(CTabStack* pStack) { m_pStack = pStack; }

    void ShowTip(int nSlot, LPCSTR lpszText, int nSeconds, BOOL bSelect) override;
    void SelectTip(int nSlot);
    void GetSizeHints(SIZE* pMaximum, SIZE* pPreferred) override;

    int GetCurrentSlot() const { return m_nCurrent; }
    const WizardTipSlot& GetSlot(int i) const { return m_Slots[i]; }

protected:
    WizardTipSlot m_Slots[3];
    int m_nCurrent = -1;
    CTabStack* m_pStack = nullptr;

    DECLARE_MESSAGE_MAP()
};
