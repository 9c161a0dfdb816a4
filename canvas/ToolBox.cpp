#include "canvas/ToolBox.h"

#include "canvas/BlueMattingPane.h"
#include "canvas/PropertyBar.h"
#include "canvas/ToolBase.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"

namespace {

void SetToolEnabled(CToolBase* pTool, BOOL bEnabled)
{
    if (pTool)
        pTool->m_bEnabled = bEnabled;
}

}  // namespace

BEGIN_MESSAGE_MAP(CToolBox, CWnd)
ON_WM_ERASEBKGND()
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_SIZE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_COMMAND(CToolBox::ID_MODE_BUTTON, OnModeButton)
ON_COMMAND(CToolBox::ID_BUILD_SELECTION, OnBuildSelectionCommand)
ON_COMMAND_RANGE(CToolBox::ID_BK_COLOR, CToolBox::ID_CHOOSE_BK_PICTURE, OnBkCommand)
ON_MESSAGE(WM_JOB_NOTIFY, OnJobNotify)
ON_MESSAGE(WM_SHOW_CHECK_RESULT, OnShowCheckResult)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CToolBox::CToolBox()
    : m_pModifyPolygonTool(nullptr),
      m_pOutPolygonTool(nullptr),
      m_pInPolygonTool(nullptr),
      m_pInjectTool(nullptr),
      m_pSelEraseTool(nullptr),
      m_pForePaintTool(nullptr),
      m_pSmartAdjustTool(nullptr)
{
    m_Grid.SetWindow(this);
    m_ModeSwitch.Attach(this, &m_Grid, &m_BkPickerTool, [this] { return UpdateButtons(); });
    m_BkControls.SetOnChange([this] { UpdateButtons(); });
}

CToolBox::~CToolBox() {}

void CToolBox::SetPropertyBar(CPropertyBar* pBar)
{
    m_pPropertyBar = pBar;
    m_Grid.SetPropertyBar(pBar);
}

void CToolBox::SetHost(IToolBoxHost* pHost)
{
    m_pHost = pHost;
    m_ModeSwitch.SetHost(pHost);
}

// ---- buttons and tool states ----

BOOL CToolBox::UpdateButtons()
{
    const BOOL bCutout = m_ModeSwitch.IsCutout();
    const BOOL bMatte = g_AppContext.m_MatteDoc.m_Matte.m_pData != nullptr;
    m_ModeSwitch.UpdateButtons(bMatte);
    UpdateToolStates(bCutout, bMatte);
    m_BkControls.Update(bCutout, bMatte);
    if (m_ColorWell.m_hWnd)
        m_ColorWell.ShowWindow(bCutout ? SW_HIDE : SW_SHOW);
    if (!m_hWnd)
        return FALSE;
    return RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CToolBox::UpdateToolStates(BOOL bCutout, BOOL bMatte)
{
    if (!bCutout) {
        SetToolEnabled(m_pModifyPolygonTool, FALSE);
        return;
    }
    SetToolEnabled(m_pOutPolygonTool, !bMatte);
    SetToolEnabled(m_pInPolygonTool, !bMatte);
    SetToolEnabled(m_pInjectTool, !bMatte);
    SetToolEnabled(m_pModifyPolygonTool, bMatte);
    SetToolEnabled(m_pSelEraseTool, bMatte);
    SetToolEnabled(m_pForePaintTool, bMatte);
    SetToolEnabled(m_pSmartAdjustTool, bMatte);
}

// ---- creation ----

int CToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_BkControls.LoadSettings() || !m_ModeSwitch.Create() || !m_BkControls.Create(this) ||
        !m_ColorWell.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), this, ID_COLOR_WELL) || !RegisterTools())
        return -1;
    return 0;
}

BOOL CToolBox::RegisterTools()
{
    // Each tool registers here: first its option panel in the property bar (AddPanel; NULL for
    // a tool without one, so that the bar's numbering of the panels stays that of the tools),
    // then its list or lists, in grid order (AddTool: edit mode, the single-colour method's
    // colour screen, the inside/outside contours; a tool of both cut-out lists is common to the
    // other methods as well). A tool whose state follows the matte is also named in its
    // m_p...Tool member, which UpdateToolStates enables. So far the program has the background
    // picker, the first of the colour screen, without an option panel, the brushes, the zoom
    // tool and the eyedropper.
    if (m_pPropertyBar)
        m_pPropertyBar->AddPanel(nullptr);
    AddTool(&m_BkPickerTool, LIST_COLOR_SCREEN);

    // The brushes: the layer eraser and the paint brush of edit mode (the edit list's 8th and
    // 9th), the restore-foreground brush and the selection eraser of every cut-out method
    // (the colour screen's 3rd and 4th, after the contour tools in the contour list, and first
    // in the common list), each with its own brush panel.
    if (m_pPropertyBar) {
        m_pPropertyBar->AddPanel(&m_EraseTool.m_Panel);
        m_pPropertyBar->AddPanel(&m_FreePaintTool.m_Panel);
        m_pPropertyBar->AddPanel(&m_ForePaintTool.m_Panel);
        m_pPropertyBar->AddPanel(&m_SelEraseTool.m_Panel);
    }
    AddTool(&m_EraseTool, LIST_EDIT);
    AddTool(&m_FreePaintTool, LIST_EDIT);
    for (int list : {(int)LIST_COLOR_SCREEN, (int)LIST_CONTOURS, (int)LIST_COMMON}) {
        AddTool(&m_ForePaintTool, list);
        AddTool(&m_SelEraseTool, list);
    }
    m_pSelEraseTool = &m_SelEraseTool;
    m_pForePaintTool = &m_ForePaintTool;

    // The zoom tool, the edit list's 14th and the last of every cut-out list, and the
    // eyedropper, the edit list's 15th, which feeds the colour well.
    if (m_pPropertyBar) {
        m_pPropertyBar->AddPanel(&m_ZoomTool.m_Panel);
        m_pPropertyBar->AddPanel(&m_PickerTool.m_Panel);
    }
    AddTool(&m_ZoomTool, LIST_EDIT);
    AddTool(&m_PickerTool, LIST_EDIT);
    AddTool(&m_ZoomTool, LIST_COLOR_SCREEN);
    AddTool(&m_ZoomTool, LIST_CONTOURS);
    m_PickerTool.m_pColorWell = &m_ColorWell;

    // The background picker and the single-colour pane work with each other; the picker tells
    // this window when a keying is done and has the buttons redrawn.
    m_BkPickerTool.SetToolBox(this);
    m_BkPickerTool.SetToolBoxWnd(m_hWnd);
    if (IBlueMattingPane* pane = m_pHost ? m_pHost->GetBlueMattingPane() : nullptr) {
        m_BkPickerTool.SetPane(pane);
        pane->SetPickerTool(&m_BkPickerTool);
    }
    UpdateButtons();
    return TRUE;
}

// ---- layout and painting ----

void CToolBox::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_BkControls.Layout(cy);
    if (m_ColorWell.m_hWnd)
        m_ColorWell.MoveWindow(5, cy - 70, 65, 65);
}

BOOL CToolBox::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    CSkin& skin = g_AppContext.m_Skin;
    skin.FillTiled(pDC, rc);
    pDC->Draw3dRect(&rc, (COLORREF)skin.m_BackLightColor, (COLORREF)skin.m_BackDarkColor);
    return TRUE;
}

void CToolBox::OnPaint()
{
    CPaintDC dc(this);
    CSkin& skin = g_AppContext.m_Skin;
    dc.Draw3dRect(5, 65, 60, 3, (COLORREF)skin.m_BackDarkColor, (COLORREF)skin.m_LightColor);
    m_Grid.Draw(&dc);
    m_BkControls.DrawSourceView(&dc, m_ModeSwitch.IsCutout());
}

// ---- the mouse ----

void CToolBox::OnMouseMove(UINT nFlags, CPoint point)
{
    m_Grid.OnMouseMove(point);
    CWnd::OnMouseMove(nFlags, point);
}

LRESULT CToolBox::OnMouseLeave(WPARAM, LPARAM)
{
    m_Grid.OnMouseLeave();
    return 0;
}

void CToolBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_BkControls.PressSourceView(this, point))
        SelectTool(ToolFromPoint(point));
    CWnd::OnLButtonDown(nFlags, point);
}

void CToolBox::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_BkControls.EndSourceView(this);
    CWnd::OnLButtonUp(nFlags, point);
}

void CToolBox::OnCaptureChanged(CWnd* pWnd)
{
    m_BkControls.EndSourceView(this);
    CWnd::OnCaptureChanged(pWnd);
}

// ---- commands and notices, passed to their parts ----

void CToolBox::OnBuildSelectionCommand()
{
    BuildSelection();
}

void CToolBox::OnBkCommand(UINT nId)
{
    m_BkControls.OnCommand(nId);
}

LRESULT CToolBox::OnJobNotify(WPARAM wParam, LPARAM lParam)
{
    return m_ModeSwitch.OnJobNotify(wParam, lParam);
}

LRESULT CToolBox::OnShowCheckResult(WPARAM wParam, LPARAM)
{
    if (wParam == 0 && m_pHost)
        m_pHost->ShowHtmlTip("checkresult.htm", "Check Result");
    return 0;
}
