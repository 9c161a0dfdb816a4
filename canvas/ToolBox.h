// The narrow column at the left of the workspace. It is made of three parts, each in its own
// class: the grid of tool buttons of the current mode (CToolGrid), the choice of method with the
// mode button, the tool box's side of entering and leaving cut-out mode and the inside/outside
// method's build button and job (CCutoutModeSwitch), and the matte preview's background
// controls (CMatteBkControls). The tool box is the window that holds them, registers the tools,
// owns the colour well of edit mode and keeps the tool states that follow the matte; its
// methods below that belong to a part only pass the call on.
#pragma once

#include <vector>

#include "canvas/BkPickerTool.h"
#include "canvas/CameraTool.h"
#include "canvas/CropTool.h"
#include "canvas/CutoutModeSwitch.h"
#include "canvas/DesatTool.h"
#include "canvas/EraseTool.h"
#include "canvas/FreeForePaintTool.h"
#include "canvas/FreePaintTool.h"
#include "canvas/FreeSelTool.h"
#include "canvas/InjectTool.h"
#include "canvas/MagicSelTool.h"
#include "canvas/MatteBkControls.h"
#include "canvas/MoveTool.h"
#include "canvas/PickerTool.h"
#include "canvas/PolygonSelTool.h"
#include "canvas/RectSelTool.h"
#include "canvas/RoundSelTool.h"
#include "canvas/SelEraseTool.h"
#include "canvas/SmartAdjustTool.h"
#include "canvas/TextTool.h"

#include "canvas/TransTool.h"
#include "canvas/ToolBoxHost.h"
#include "canvas/ToolGrid.h"
#include "canvas/ZoomTool.h"
#include "classlib/Afx.h"
#include "foundation/ButtonST.h"
#include "foundation/ColorWell.h"
#include "foundation/ImgButtonST.h"
#include "imaging/LPImage.h"

class CToolBase;
class CPropertyBar;
class IImageView;

class CToolBox : public CWnd, public IToolBoxButtons {
public:
    CToolBox();
    ~CToolBox() override;

    // Plain setters, called by the main frame before the window is made.
    void SetView(IImageView* pView) { m_Grid.SetView(pView); }
    void SetTipPanel(ITipPanel* pTip) { m_Grid.SetTipPanel(pTip); }
    void SetPropertyBar(CPropertyBar* pBar);
    void SetHost(IToolBoxHost* pHost);
    // Set by the workspace when it makes its panes.
    void SetInoutPane(IInoutPane* pPane) { m_ModeSwitch.SetInoutPane(pPane); }

    // The parts.
    CToolGrid& Grid() { return m_Grid; }
    CCutoutModeSwitch& ModeSwitch() { return m_ModeSwitch; }
    CMatteBkControls& BkControls() { return m_BkControls; }

    void SelectTool(CToolBase* pTool) { m_Grid.SelectTool(pTool); }
    // The current tool records what it holds before another command records a step.
    void FinishPendingWork()
    {
        if (CToolBase* tool = GetCurrentTool())
            tool->FinishPendingWork();
    }
    CToolBase* GetCurrentTool() const { return m_Grid.GetCurrentTool(); }
    int SetMode(BOOL bCutout, int nMethod, BOOL bNotifyFrame) { return m_ModeSwitch.SetMode(bCutout, nMethod, bNotifyFrame); }
    void OnModeButton() { m_ModeSwitch.OnModeButton(); }
    // Brings every button, the tool states and the colour well up to date with the mode, the
    // method and the matte, and redraws the tool box.
    BOOL UpdateButtons() override;
    static BOOL CanEnterCutout() { return CCutoutModeSwitch::CanEnterCutout(); }
    virtual void BuildSelection() { m_ModeSwitch.BuildSelection(); }

    BOOL IsCutout() const { return m_ModeSwitch.IsCutout(); }
    int GetMethod() const { return m_ModeSwitch.GetMethod(); }

    // Child ids.
    enum {
        ID_MODE_BUTTON = CCutoutModeSwitch::ID_MODE_BUTTON,
        ID_BUILD_SELECTION = CCutoutModeSwitch::ID_BUILD_SELECTION,
        ID_COLOR_WELL = 20483,
        ID_BK_COLOR = CMatteBkControls::ID_BK_COLOR,
        ID_BK_CHECKER = CMatteBkControls::ID_BK_CHECKER,
        ID_BK_PICTURE = CMatteBkControls::ID_BK_PICTURE,
        ID_BK_MATTE = CMatteBkControls::ID_BK_MATTE,
        ID_PICK_BK_COLOR = CMatteBkControls::ID_PICK_BK_COLOR,
        ID_TOGGLE_CHECKER = CMatteBkControls::ID_TOGGLE_CHECKER,
        ID_CHOOSE_BK_PICTURE = CMatteBkControls::ID_CHOOSE_BK_PICTURE,
    };

    // The tool lists, in grid order.
    enum {
        LIST_EDIT = CToolGrid::LIST_EDIT,
        LIST_COLOR_SCREEN = CToolGrid::LIST_COLOR_SCREEN,
        LIST_CONTOURS = CToolGrid::LIST_CONTOURS,
        LIST_COMMON = CToolGrid::LIST_COMMON,
    };

    void AddTool(CToolBase* pTool, int nList) { m_Grid.AddTool(pTool, nList); }
    const std::vector<CToolBase*>& GetList(int nList) const { return m_Grid.GetList(nList); }
    int GetShownList() const { return m_Grid.GetShownList(); }
    int GetGridTop() const { return m_Grid.GetTop(); }
    RECT GetCellRect(int nIndex) const { return m_Grid.GetCellRect(nIndex); }
    CToolBase* ToolFromPoint(POINT pt) const { return m_Grid.ToolFromPoint(pt); }
    CToolBase* GetHoverTool() const { return m_Grid.GetHoverTool(); }

    const RECT& GetSourceViewRect() const { return m_BkControls.GetSourceViewRect(); }
    BOOL IsSourceViewAvailable() const { return m_BkControls.IsSourceViewAvailable(); }
    BOOL IsSourceViewPressed() const { return m_BkControls.IsSourceViewPressed(); }

    // The controls, for the frame's layout and for tests.
    CButtonST& ModeButton() { return m_ModeSwitch.ModeButton(); }
    CButtonST& BuildButton() { return m_ModeSwitch.BuildButton(); }
    CColorWell& ColorWell() { return m_ColorWell; }
    CImgButtonST& BkModeButton(int i) { return m_BkControls.BkModeButton(i); }
    CButtonST& SmallButton(int i) { return m_BkControls.SmallButton(i); }
    const CLPImage& ColorSwatch() const { return m_BkControls.ColorSwatch(); }
    const CLPImage& CheckerSwatch() const { return m_BkControls.CheckerSwatch(); }
    // The icon the mode button shows now.
    int GetModeIcon() const { return m_ModeSwitch.GetModeIcon(); }

    // The tools whose state follows the matte in cut-out mode (UpdateButtons). Each is set
    // where its tool is registered; NULL while the program has no such tool.
    CToolBase* m_pModifyPolygonTool;  // matte-modifying polygon
    CToolBase* m_pOutPolygonTool;     // outer-contour polygon
    CToolBase* m_pInPolygonTool;      // inner-contour polygon
    CToolBase* m_pInjectTool;         // inner-contour sampling
    CToolBase* m_pSelEraseTool;       // selection eraser
    CToolBase* m_pForePaintTool;      // restore-foreground brush
    CToolBase* m_pSmartAdjustTool;    // smart adjust

    // The tool objects, in the order of the program's tool set.
    CCropTool m_CropTool;
    CPolygonSelTool m_PolygonSelTool;
    COutPolygonSelTool m_OutPolygonTool;
    CInPolygonSelTool m_InPolygonTool;
    CModifyPolygonSelTool m_ModifyPolygonTool;
    CSelEraseTool m_SelEraseTool;
    CFreeSelTool m_FreeSelTool;
    CRectSelTool m_RectSelTool;
    CRoundSelTool m_RoundSelTool;
    CMagicSelTool m_MagicSelTool;
    CFreePaintTool m_FreePaintTool;
    CBkPickerTool m_BkPickerTool;
    CZoomTool m_ZoomTool;
    CTransTool m_TransTool;
    CEraseTool m_EraseTool;
    CTextTool m_TextTool;

    CMoveTool m_MoveTool;
    CCameraTool m_CameraTool;
    CInjectTool m_InjectTool;
    CSmartAdjustTool m_SmartAdjustTool;
    CFreeForePaintTool m_ForePaintTool;
    CDesatTool m_DesatTool;
    CPickerTool m_PickerTool;

protected:
    BOOL RegisterTools();
    // Enables the tools that follow the matte: the contour tools until there is one, the tools
    // that refine it once there is.
    void UpdateToolStates(BOOL bCutout, BOOL bMatte);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnCaptureChanged(CWnd* pWnd);
    void OnBuildSelectionCommand();
    void OnBkCommand(UINT nId);
    LRESULT OnJobNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowCheckResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CToolGrid m_Grid;
    CCutoutModeSwitch m_ModeSwitch;
    CMatteBkControls m_BkControls;
    CColorWell m_ColorWell;
    CPropertyBar* m_pPropertyBar = nullptr;
    IToolBoxHost* m_pHost = nullptr;
};
