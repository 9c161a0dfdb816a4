// The narrow column at the left of the workspace: the tool buttons of the current mode, the
// mode button that enters and leaves cut-out mode, the colour well (edit mode) and the matte's
// preview background controls (cut-out mode).
#pragma once

#include <vector>

#include "canvas/ToolBoxHost.h"
#include "classlib/Afx.h"
#include "foundation/ButtonST.h"
#include "foundation/ColorWell.h"
#include "foundation/ImgButtonST.h"
#include "foundation/ProcessThread.h"
#include "imaging/LPImage.h"

class CToolBase;
class CPropertyBar;
class IImageView;

#define WM_SHOW_CHECK_RESULT (WM_USER + 103)

class CToolBox : public CWnd {
public:
    CToolBox();
    ~CToolBox() override;

    // Plain setters, called by the main frame before the window is made.
    void SetView(IImageView* pView) { m_pView = pView; }
    void SetTipPanel(ITipPanel* pTip) { m_pTipPanel = pTip; }
    void SetPropertyBar(CPropertyBar* pBar) { m_pPropertyBar = pBar; }
    void SetHost(IToolBoxHost* pHost) { m_pHost = pHost; }

    void SelectTool(CToolBase* pTool);
    CToolBase* GetCurrentTool() const { return m_pCurrentTool; }
    int SetMode(BOOL bCutout, int nMethod, BOOL bNotifyFrame);
    void OnModeButton();
    BOOL UpdateButtons();
    static BOOL CanEnterCutout();
    virtual void BuildSelection();

    BOOL IsCutout() const { return m_bCutout; }
    int GetMethod() const { return m_nMethod; }

    // Child ids.
    enum {
        ID_MODE_BUTTON = 20481,
        ID_BUILD_SELECTION = 20482,
        ID_COLOR_WELL = 20483,
        ID_BK_COLOR = 20499,
        ID_BK_CHECKER = 20500,
        ID_BK_PICTURE = 20501,
        ID_BK_MATTE = 20502,
        ID_PICK_BK_COLOR = 20503,
        ID_TOGGLE_CHECKER = 20504,
        ID_CHOOSE_BK_PICTURE = 20505,
    };

protected:
    IImageView* m_pView = nullptr;
    ITipPanel* m_pTipPanel = nullptr;
    CPropertyBar* m_pPropertyBar = nullptr;
    IToolBoxHost* m_pHost = nullptr;
    CToolBase* m_pCurrentTool = nullptr;
    BOOL m_bCutout = FALSE;
    int m_nMethod = 1;

    DECLARE_MESSAGE_MAP()
};
