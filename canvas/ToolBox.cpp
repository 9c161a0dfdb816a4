#include "canvas/ToolBox.h"

#include <algorithm>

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
    // Each tool registers here, list by list in grid order: the first time a tool comes, its
    // option panel goes to the property bar (AddPanel; NULL for a tool without one, so that the
    // bar's numbering of the panels stays that of the tools); then the tool joins the list
    // (AddTool: edit mode, the single-colour method's colour screen, the inside/outside
    // contours; a tool of both cut-out lists is common to the other methods as well). A tool
    // whose state follows the matte is also named in its m_p...Tool member, which
    // UpdateToolStates enables.
    struct Entry {
        CToolBase* pTool;
        int nList;
    };
    const Entry entries[] = {
        {&m_CropTool, LIST_EDIT},
        {&m_TransTool, LIST_EDIT},
        {&m_PolygonSelTool, LIST_EDIT},
        {&m_FreeSelTool, LIST_EDIT},
        {&m_RectSelTool, LIST_EDIT},
        {&m_RoundSelTool, LIST_EDIT},
        {&m_MagicSelTool, LIST_EDIT},
        {&m_EraseTool, LIST_EDIT},
        {&m_FreePaintTool, LIST_EDIT},
        {&m_CameraTool, LIST_EDIT},
        {&m_DesatTool, LIST_EDIT},
        {&m_MoveTool, LIST_EDIT},
        {&m_TextTool, LIST_EDIT},
        {&m_ZoomTool, LIST_EDIT},
        {&m_PickerTool, LIST_EDIT},
        {&m_BkPickerTool, LIST_COLOR_SCREEN},
        {&m_ModifyPolygonTool, LIST_COLOR_SCREEN},
        {&m_ForePaintTool, LIST_COLOR_SCREEN},
        {&m_SelEraseTool, LIST_COLOR_SCREEN},
        {&m_ZoomTool, LIST_COLOR_SCREEN},
        {&m_OutPolygonTool, LIST_CONTOURS},
        {&m_InPolygonTool, LIST_CONTOURS},
        {&m_InjectTool, LIST_CONTOURS},
        {&m_SmartAdjustTool, LIST_CONTOURS},
        {&m_ModifyPolygonTool, LIST_CONTOURS},
        {&m_ForePaintTool, LIST_CONTOURS},
        {&m_SelEraseTool, LIST_CONTOURS},
        {&m_ZoomTool, LIST_CONTOURS},
    };
    std::vector<CToolBase*> registered;
    for (const Entry& e : entries) {
        if (std::find(registered.begin(), registered.end(), e.pTool) == registered.end()) {
            registered.push_back(e.pTool);
            if (m_pPropertyBar)
                m_pPropertyBar->AddPanel(e.pTool == &m_BkPickerTool ? nullptr : e.pTool->m_pPanel);
        }
        AddTool(e.pTool, e.nList);
    }
    m_pModifyPolygonTool = &m_ModifyPolygonTool;
    m_pOutPolygonTool = &m_OutPolygonTool;
    m_pInPolygonTool = &m_InPolygonTool;
    m_pInjectTool = &m_InjectTool;
    m_pSelEraseTool = &m_SelEraseTool;
    m_pForePaintTool = &m_ForePaintTool;
    m_pSmartAdjustTool = &m_SmartAdjustTool;

    // The contour and matte polygons have the buttons follow what they changed; the eyedropper
    // picks into the colour well of edit mode.
    m_OutPolygonTool.SetToolBox(this);
    m_InPolygonTool.SetToolBox(this);
    m_ModifyPolygonTool.SetToolBox(this);
    m_PickerTool.m_pColorWell = &m_ColorWell;
    // The crop panel's apply button leaves the tool through the tool box.
    m_CropTool.SetToolBox(this);
    // So does the free transform tool once it applied its frame.
    m_TransTool.SetToolBox(this);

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
