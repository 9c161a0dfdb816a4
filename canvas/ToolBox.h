// The narrow column at the left of the workspace: the tool buttons of the current mode, the
// mode button that enters and leaves cut-out mode, the colour well (edit mode) and the matte's
// preview background controls (cut-out mode).
#pragma once

#include <vector>

#include "canvas/BkPickerTool.h"
#include "canvas/ToolBoxHost.h"
#include "classlib/Afx.h"
#include "engine/InoutMatting.h"
#include "foundation/ButtonST.h"
#include "foundation/ColorWell.h"
#include "foundation/ImgButtonST.h"
#include "foundation/ProcessThread.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

class CToolBase;
class CPropertyBar;
class IImageView;
class CMatteDoc;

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
    // Set by the workspace when it makes its panes.
    void SetInoutPane(IInoutPane* pPane) { m_pInoutPane = pPane; }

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

    // The tool lists, in grid order.
    enum { LIST_EDIT = 0, LIST_COLOR_SCREEN = 1, LIST_CONTOURS = 2, LIST_COMMON = 3, LIST_COUNT = 4 };
    enum { CELL_SIZE = 19, CELL_PITCH = 20, GRID_LEFT = 5, GRID_COLUMNS = 3 };
    enum { SWATCH_WIDTH = 40, SWATCH_HEIGHT = 16 };

    // Appends a tool to a list (edit, colour screen or contours); a tool appended to the
    // contours that the colour-screen list holds already goes to the common list as well.
    void AddTool(CToolBase* pTool, int nList);
    const std::vector<CToolBase*>& GetList(int nList) const { return m_Lists[nList]; }
    // The list the grid shows in the current mode and method.
    int GetShownList() const;
    // Where the grid starts: below the build-selection button in the contours method.
    int GetGridTop() const;
    // The cell of list index i.
    RECT GetCellRect(int nIndex) const;
    // The enabled tool of the shown list whose cell holds the point (client coordinates).
    CToolBase* ToolFromPoint(POINT pt) const;
    CToolBase* GetHoverTool() const { return m_pHoverTool; }

    const RECT& GetSourceViewRect() const { return m_rcSourceView; }
    BOOL IsSourceViewAvailable() const { return m_bSourceViewAvailable; }
    BOOL IsSourceViewPressed() const { return m_bSourceViewPressed; }

    // The controls, for the frame's layout and for tests.
    CButtonST& ModeButton() { return m_btnMode; }
    CButtonST& BuildButton() { return m_btnBuild; }
    CColorWell& ColorWell() { return m_ColorWell; }
    // 0 .. 3: colour, checkerboard, picture, matte.
    CImgButtonST& BkModeButton(int i) { return m_btnBkMode[i]; }
    // 0 .. 2: choose colour, toggle checkerboard style, choose picture.
    CButtonST& SmallButton(int i) { return m_btnSmall[i]; }
    const CLPImage& ColorSwatch() const { return m_ColorSwatch; }
    const CLPImage& CheckerSwatch() const { return m_CheckerSwatch; }
    // The icon the mode button shows now.
    int GetModeIcon() const { return m_nModeIcon; }

    // The tools whose state follows the matte in cut-out mode (UpdateButtons). Each is set
    // where its tool is registered; NULL while the program has no such tool.
    CToolBase* m_pModifyPolygonTool;  // matte-modifying polygon
    CToolBase* m_pOutPolygonTool;     // outer-contour polygon
    CToolBase* m_pInPolygonTool;      // inner-contour polygon
    CToolBase* m_pInjectTool;         // inner-contour sampling
    CToolBase* m_pSelEraseTool;       // selection eraser
    CToolBase* m_pForePaintTool;      // restore-foreground brush
    CToolBase* m_pSmartAdjustTool;    // smart adjust

    // The tool objects that exist so far.
    CBkPickerTool m_BkPickerTool;

protected:
    BOOL LoadBkSettings();
    BOOL CreateButtons();
    BOOL RegisterTools();
    // The host's single-colour pane; NULL while there is none.
    IBlueMattingPane* BlueMattingPane() const;
    void UpdateColorSwatch();
    void UpdateCheckerSwatch();
    void ShowToolTip(LPCSTR lpszText, int x, int y);
    void DrawToolButton(CDC* pDC, CToolBase* pTool, const RECT& rc);
    void DrawSourceViewButton(CDC* pDC);
    void ChooseBkImage();
    void OnPickBkColor();
    void OnToggleCheckerType();
    void SetBkMode(int nMode);
    void EndSourceView();
    // Leaving cut-out mode in a plug-in run: answers FALSE when the editor stays in cut-out
    // mode (the user cancelled, or the result could not be written).
    BOOL EndPluginRun();
    void Repaint();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnCaptureChanged(CWnd* pWnd);
    void OnBuildSelectionCommand();
    void OnBkColor();
    void OnBkChecker();
    void OnBkPicture();
    void OnBkMatte();
    LRESULT OnJobNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowCheckResult(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CButtonST m_btnMode;
    CButtonST m_btnBuild;
    CColorWell m_ColorWell;
    std::vector<CToolBase*> m_Lists[LIST_COUNT];
    CToolBase* m_pCurrentTool = nullptr;
    CToolBase* m_pHoverTool = nullptr;
    ITipPanel* m_pTipPanel = nullptr;
    CPropertyBar* m_pPropertyBar = nullptr;
    IImageView* m_pView = nullptr;
    IToolBoxHost* m_pHost = nullptr;
    IInoutPane* m_pInoutPane = nullptr;
    CInoutMatting m_Job;
    CLPChannel m_JobChannel;
    InoutParams m_JobParams;
    CLPImage m_JobResult;
    BOOL m_bCutout = FALSE;
    int m_nMethod = 1;
    RECT m_rcSourceView;
    BOOL m_bSourceViewAvailable = FALSE;
    BOOL m_bSourceViewPressed = FALSE;
    int m_nSavedBkMode = 2;
    CLPImage m_ColorSwatch;
    CLPImage m_CheckerSwatch;
    CImgButtonST m_btnBkMode[4];
    CButtonST m_btnSmall[3];
    int m_nModeIcon = 0;
};
