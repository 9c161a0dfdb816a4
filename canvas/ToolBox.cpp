#include "canvas/ToolBox.h"

#include <cstring>

#include "canvas/BlueMattingPane.h"
#include "canvas/PanelView.h"
#include "core/PluginResult.h"
#include "canvas/PropertyBar.h"
#include "canvas/ToolBase.h"
#include "canvas/ToolPlatform.h"
#include "classlib/CommonDialog.h"
#include "core/CutoutHistory.h"
#include "core/IImageView.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/ProgressStatusBar.h"
#include "lpimg/LPImageCodec.h"

namespace {

// Icons of the tool box's own buttons.
enum {
    ICON_ENTER_CUTOUT = 148,
    ICON_BUILD_SELECTION = 159,
    ICON_SMALL_BUTTON = 160,
    ICON_LEAVE_CUTOUT = 281,
};

const char kBkImageFilter[] =
    "All Image Files|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.tif;*.tiff;*.tga;*.png|Windows Bitmap Files(*.bmp)|*.bmp|"
    "Jpeg Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Tagged Image File Format(*.tif;*.tiff)|*.tif;*.tiff|"
    "Compuserve GIF(*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|Zsoft PaintBrush Fils(*.pcx)|*.pcx|"
    "Truevision Targa(*.tga)|*.tga||";

CMatteDoc& Matte()
{
    return g_AppContext.m_MatteDoc;
}

// The matte keeps less than the whole layer: there is a cut-out to hand back.
BOOL MatteIsPartial(const CLPChannel& matte)
{
    if (!matte.m_pData)
        return FALSE;
    for (UINT i = 0; i < matte.m_nSize; ++i)
        if (matte.m_pData[i] < 255)
            return TRUE;
    return FALSE;
}

void FillImage(CLPImage* image, DWORD value)
{
    const CPixel p = CPixel::FromValue(value);
    const size_t n = (size_t)image->m_nWidth * image->m_nHeight;
    for (size_t i = 0; i < n; ++i)
        image->m_pData[i] = p;
}

void ShowIf(CWnd& wnd, BOOL bShow)
{
    if (wnd.m_hWnd)
        wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void EnableIf(CWnd& wnd, BOOL bEnable)
{
    if (wnd.m_hWnd)
        wnd.EnableWindow(bEnable);
}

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
ON_COMMAND(CToolBox::ID_BK_COLOR, OnBkColor)
ON_COMMAND(CToolBox::ID_BK_CHECKER, OnBkChecker)
ON_COMMAND(CToolBox::ID_BK_PICTURE, OnBkPicture)
ON_COMMAND(CToolBox::ID_BK_MATTE, OnBkMatte)
ON_COMMAND(CToolBox::ID_PICK_BK_COLOR, OnPickBkColor)
ON_COMMAND(CToolBox::ID_TOGGLE_CHECKER, OnToggleCheckerType)
ON_COMMAND(CToolBox::ID_CHOOSE_BK_PICTURE, ChooseBkImage)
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
      m_pSmartAdjustTool(nullptr),
      m_JobParams(),
      m_rcSourceView()
{
}

CToolBox::~CToolBox() {}

// ---- the lists and the grid ----

void CToolBox::AddTool(CToolBase* pTool, int nList)
{
    if (!pTool || nList < LIST_EDIT || nList > LIST_CONTOURS)
        return;
    m_Lists[nList].push_back(pTool);
    if (nList == LIST_CONTOURS) {
        const std::vector<CToolBase*>& screen = m_Lists[LIST_COLOR_SCREEN];
        for (CToolBase* p : screen)
            if (p == pTool) {
                m_Lists[LIST_COMMON].push_back(pTool);
                break;
            }
    }
}

int CToolBox::GetShownList() const
{
    if (!m_bCutout)
        return LIST_EDIT;
    if (m_nMethod == 1)
        return LIST_COLOR_SCREEN;
    if (m_nMethod == 2)
        return LIST_CONTOURS;
    return LIST_COMMON;
}

int CToolBox::GetGridTop() const
{
    return (m_bCutout && m_nMethod == 2) ? 95 : 75;
}

RECT CToolBox::GetCellRect(int nIndex) const
{
    const int column = nIndex % GRID_COLUMNS;
    const int row = nIndex / GRID_COLUMNS;
    RECT rc;
    rc.left = GRID_LEFT + CELL_PITCH * column;
    rc.top = GetGridTop() + CELL_PITCH * row;
    rc.right = rc.left + CELL_SIZE;
    rc.bottom = rc.top + CELL_SIZE;
    return rc;
}

CToolBase* CToolBox::ToolFromPoint(POINT pt) const
{
    const std::vector<CToolBase*>& list = m_Lists[GetShownList()];
    for (size_t i = 0; i < list.size(); ++i) {
        RECT rc = GetCellRect((int)i);
        if (::PtInRect(&rc, pt))
            return list[i]->m_bEnabled ? list[i] : nullptr;
    }
    return nullptr;
}

// ---- selecting a tool ----

void CToolBox::SelectTool(CToolBase* pTool)
{
    if (pTool == m_pCurrentTool)
        return;
    // A tool that cannot be left now (an unfinished edit it refuses to drop) ends the change
    // with no tool at all rather than the one asked for.
    if (m_pCurrentTool && !m_pCurrentTool->Deactivate())
        pTool = nullptr;
    m_pCurrentTool = pTool;
    if (m_pCurrentTool) {
        if (m_pView) {
            m_pView->SetOverlay(m_pCurrentTool->m_pOverlay);
            m_pView->SetTool(m_pCurrentTool->m_pEvents);
        }
        if (m_pTipPanel) {
            const char* help = m_pCurrentTool->GetHelpText();
            CString text = (help && *help) ? CString(help)
                                           : g_AppContext.GetText(m_pCurrentTool->m_szHelpKey ? m_pCurrentTool->m_szHelpKey : "");
            m_pTipPanel->ShowTip(0, text, -1, TRUE);
        }
        if (m_pPropertyBar)
            m_pPropertyBar->ShowPanel(m_pCurrentTool->m_pPanel);
        if (m_pCurrentTool->Activate()) {
            Repaint();
            return;
        }
        m_pCurrentTool = nullptr;
    }
    if (m_pView) {
        m_pView->SetOverlay(nullptr);
        m_pView->SetTool(nullptr);
    }
    if (m_pTipPanel)
        m_pTipPanel->ShowTip(0, "", -1, TRUE);
    if (m_pPropertyBar)
        m_pPropertyBar->ShowPanel(nullptr);
    Repaint();
}

void CToolBox::Repaint()
{
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- modes ----

int CToolBox::SetMode(BOOL bCutout, int nMethod, BOOL bNotifyFrame)
{
    SelectTool(nullptr);
    if (bCutout) {
        m_btnMode.SetPressed(TRUE);
        if (m_btnMode.m_hWnd)
            m_btnMode.Invalidate();
        BOOL bStartBatch = FALSE;
        if (nMethod == -1) {
            int nResult = 0;
            const int answer = (m_pHost && m_pHost->HasMethodChooser()) ? m_pHost->RunMethodChooser(&nResult) : IDCANCEL;
            if (answer != IDOK) {
                m_btnMode.SetPressed(FALSE);
                if (m_btnMode.m_hWnd)
                    m_btnMode.Invalidate();
                return UpdateButtons();
            }
            if (nResult == 2) {
                m_nMethod = 2;
                if (m_pHost) {
                    m_pHost->ShowMethodPane(METHOD_PANE_INOUT, TRUE);
                    m_pHost->ExpandMethodPane(METHOD_PANE_INOUT);
                }
            } else if (nResult == 4) {
                m_nMethod = 4;
            } else if (nResult == 3) {
                // A batch of photographs on the same backdrop: the frame has handed the chooser's
                // batch page list and settings to the single-colour pane already. The background
                // picker's colours are reset before the pane starts the first photograph's job:
                // that job reads the pane's parameter block while it runs, and resetting the
                // colours rewrites the block.
                m_nMethod = 1;
                if (m_pHost) {
                    m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
                    m_pHost->ExpandMethodPane(METHOD_PANE_BLUEMATTING);
                }
                m_BkPickerTool.ResetColors();
                bStartBatch = TRUE;
            } else {
                // One photograph: the single-colour pane's batch list is emptied.
                m_nMethod = 1;
                if (IBlueMattingPane* pane = BlueMattingPane())
                    pane->ClearBatch();
                if (m_pHost)
                    m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
                m_BkPickerTool.ResetColors();
            }
        } else {
            m_nMethod = nMethod;
            if (m_pHost) {
                if (nMethod == 1)
                    m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, TRUE);
                else if (nMethod == 2)
                    m_pHost->ShowMethodPane(METHOD_PANE_INOUT, TRUE);
            }
            if (nMethod == 1)
                m_BkPickerTool.ResetColors();
        }
        SelectTool(nullptr);
        if (bNotifyFrame && m_pHost)
            m_pHost->EnterCutoutMode();
        m_bCutout = TRUE;
        const BOOL bUpdated = UpdateButtons();
        // The first photograph starts once cut-out mode stands: a batch none of whose
        // photographs can be read ends at once, back in edit mode, and nothing may follow it.
        if (bStartBatch) {
            if (IBlueMattingPane* pane = BlueMattingPane())
                pane->ProcessBatchImage();
        }
        return bUpdated;
    }

    if (m_pHost && m_pHost->IsPluginMode()) {
        // The run was only for the plug-in: it ends here, or stays in cut-out mode.
        EndPluginRun();
        return 0;
    }
    m_btnMode.SetPressed(FALSE);
    if (m_btnMode.m_hWnd)
        m_btnMode.Invalidate();
    if (m_pHost) {
        if (bNotifyFrame)
            m_pHost->LeaveCutoutMode();
        m_pHost->ShowMethodPane(METHOD_PANE_BLUEMATTING, FALSE);
        m_pHost->ShowMethodPane(METHOD_PANE_INOUT, FALSE);
    }
    m_bCutout = FALSE;
    return UpdateButtons();
}

BOOL CToolBox::EndPluginRun()
{
    CMatteDoc& doc = Matte();
    if (MatteIsPartial(doc.m_Matte)) {
        const int answer = ToolPlatform().MessageBox(m_hWnd, g_AppContext.GetText("pluginask"), MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES) {
            // The plug-in waits for this file and cannot tell a missing or short one from the
            // user's No: a result that did not reach the disk keeps the editor in cut-out mode,
            // unchanged, where the user can try again or give it up with No.
            CLPImage result;
            if (!result.DuplicateFrom(doc.GetWorkImage()) || !result.ChannelFrom(&doc.m_Matte, 3) ||
                !WritePluginResult(m_pHost->GetPluginFile(), m_pHost->GetPluginBpp(), &result)) {
                ToolPlatform().MessageBox(m_hWnd, g_AppContext.GetText("saveerr"), MB_OK);
                return FALSE;
            }
        }
    }
    m_pHost->EndProcess(0);
    return TRUE;
}

void CToolBox::OnModeButton()
{
    if (m_bCutout)
        SetMode(FALSE, -1, TRUE);
    else if (m_pHost && m_pHost->HasMethodChooser() && CanEnterCutout())
        SetMode(TRUE, -1, TRUE);
}

BOOL CToolBox::CanEnterCutout()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    BOOL bTransparent = FALSE;
    {
        CDocLockScope lock(&doc);
        CLayer* layer = doc.GetCurLayer();
        if (!layer || !layer->m_Image.m_pData)
            return FALSE;
        const CLPImage& image = layer->m_Image;
        const size_t n = (size_t)image.m_nWidth * image.m_nHeight;
        for (size_t i = 0; i < n && !bTransparent; ++i)
            bTransparent = image.m_pData[i].alpha < 255;
    }
    if (bTransparent) {
        ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("cantsel"), MB_OK);
        return FALSE;
    }
    return TRUE;
}

// ---- buttons and tool states ----

BOOL CToolBox::UpdateButtons()
{
    CMatteDoc& doc = Matte();
    int nIcon;
    CString tip;
    if (!m_bCutout) {
        ShowIf(m_btnBuild, FALSE);
        SetToolEnabled(m_pModifyPolygonTool, FALSE);
        for (CImgButtonST& b : m_btnBkMode)
            ShowIf(b, FALSE);
        for (CButtonST& b : m_btnSmall)
            ShowIf(b, FALSE);
        ShowIf(m_ColorWell, TRUE);
        nIcon = ICON_ENTER_CUTOUT;
        tip = g_AppContext.GetText("createsel");
        // Entering cut-out mode starts with the choice of a method; without the chooser the
        // button cannot do anything.
        EnableIf(m_btnMode, m_pHost && m_pHost->HasMethodChooser());
    } else {
        nIcon = ICON_LEAVE_CUTOUT;
        tip = g_AppContext.GetText("leavesel");
        EnableIf(m_btnMode, TRUE);
        if (m_nMethod == 2) {
            ShowIf(m_btnBuild, TRUE);
            EnableIf(m_btnBuild, doc.m_InnerMask.m_pData && doc.m_OuterMask.m_pData);
        } else {
            ShowIf(m_btnBuild, FALSE);
        }
        const BOOL bMatte = doc.m_Matte.m_pData != nullptr;
        SetToolEnabled(m_pOutPolygonTool, !bMatte);
        SetToolEnabled(m_pInPolygonTool, !bMatte);
        SetToolEnabled(m_pInjectTool, !bMatte);
        SetToolEnabled(m_pModifyPolygonTool, bMatte);
        SetToolEnabled(m_pSelEraseTool, bMatte);
        SetToolEnabled(m_pForePaintTool, bMatte);
        SetToolEnabled(m_pSmartAdjustTool, bMatte);
        for (int i = 0; i < 4; ++i) {
            ShowIf(m_btnBkMode[i], bMatte);
            m_btnBkMode[i].SetPressed(doc.m_nBkMode == i + 1);
            if (m_btnBkMode[i].m_hWnd)
                m_btnBkMode[i].Invalidate();
        }
        for (CButtonST& b : m_btnSmall)
            ShowIf(b, bMatte);
        if (bMatte)
            EnableIf(m_btnBuild, FALSE);
        ShowIf(m_ColorWell, FALSE);
    }
    m_btnMode.SetTipText(tip);
    if (nIcon != m_nModeIcon) {
        m_nModeIcon = nIcon;
        m_btnMode.SetIcons(nIcon, 0, 32, 32);
    }
    if (!m_hWnd)
        return FALSE;
    return RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- creation ----

int CToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!LoadBkSettings() || !CreateButtons() || !RegisterTools())
        return -1;
    return 0;
}

BOOL CToolBox::LoadBkSettings()
{
    CMatteDoc& doc = Matte();
    const DWORD color = (DWORD)g_AppContext.GetInt("bkcolor", (int)0xFF808080u);
    doc.m_BkColor[0] = (BYTE)color;
    doc.m_BkColor[1] = (BYTE)(color >> 8);
    doc.m_BkColor[2] = (BYTE)(color >> 16);
    doc.m_BkColor[3] = (BYTE)(color >> 24);
    doc.m_bCheckerGrey = g_AppContext.GetInt("bkblocktype", 1);
    if (m_ColorSwatch.Create(SWATCH_WIDTH, SWATCH_HEIGHT) != 0 || m_CheckerSwatch.Create(SWATCH_WIDTH, SWATCH_HEIGHT) != 0)
        return FALSE;
    UpdateColorSwatch();
    UpdateCheckerSwatch();
    doc.m_nBkMode = MATTE_BK_CHECKER;
    return TRUE;
}

BOOL CToolBox::CreateButtons()
{
    CSkin* pSkin = &g_AppContext.m_Skin;
    const DWORD hidden = WS_CHILD | BS_OWNERDRAW;
    if (!m_btnMode.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 60), this, ID_MODE_BUTTON))
        return FALSE;
    m_btnMode.SetTipText(g_AppContext.GetText("createsel"));
    m_btnMode.m_pPainter = pSkin;
    m_nModeIcon = ICON_ENTER_CUTOUT;
    m_btnMode.SetIcons(ICON_ENTER_CUTOUT, 0, 32, 32);

    if (!m_btnBuild.Create("", hidden, CRect(5, 70, 65, 90), this, ID_BUILD_SELECTION))
        return FALSE;
    m_btnBuild.SetTipText(g_AppContext.GetText("buildseltip"));
    m_btnBuild.m_pPainter = pSkin;
    m_btnBuild.SetIcons(ICON_BUILD_SELECTION, 0, 64, 26);

    static const char* const kBkTips[4] = {"bkmodecolor", "bkmodeblock", "bkmodeimage", "bkmodemask"};
    for (int i = 0; i < 4; ++i) {
        if (!m_btnBkMode[i].Create("", hidden, CRect(0, 0, 10, 10), this, ID_BK_COLOR + i))
            return FALSE;
        m_btnBkMode[i].SetTipText(g_AppContext.GetText(kBkTips[i]));
    }
    if (!m_btnBkMode[0].SetIconImage(&m_ColorSwatch) || !m_btnBkMode[1].SetIconImage(&m_CheckerSwatch) ||
        !m_btnBkMode[2].LoadSkinIcon("bkimage.png") || !m_btnBkMode[3].LoadSkinIcon("bkmask.png"))
        return FALSE;

    for (int i = 0; i < 3; ++i) {
        if (!m_btnSmall[i].Create("", hidden, CRect(0, 0, 10, 10), this, ID_PICK_BK_COLOR + i))
            return FALSE;
        m_btnSmall[i].SetIcons(ICON_SMALL_BUTTON, 0, 16, 16);
    }
    return m_ColorWell.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), this, ID_COLOR_WELL);
}

BOOL CToolBox::RegisterTools()
{
    // The tools register here, each with its option panel in the property bar
    // (m_pPropertyBar->AddPanel, NULL for the background picker, so that the bar's numbering
    // of the panels stays that of the tools) and then in its list or lists, in grid order:
    //   edit: crop, free transform, polygon, lasso, rectangle, ellipse, magic wand, layer
    //         eraser, paint brush, clone stamp, desaturate, move, text, zoom, eyedropper;
    //   colour screen: background picker, matte-modifying polygon, restore-foreground brush,
    //         selection eraser, zoom;
    //   contours: outer-contour polygon, inner-contour polygon, inner-contour sampling, smart
    //         adjust, then matte-modifying polygon, restore-foreground brush, selection eraser
    //         and zoom, which AddTool also puts in the common list.
    // Each tool whose state follows the matte is also named in its m_p...Tool member. Then the
    // eyedropper gets the colour well.
    if (m_pPropertyBar)
        m_pPropertyBar->AddPanel(nullptr);
    AddTool(&m_BkPickerTool, LIST_COLOR_SCREEN);

    // The background picker and the single-colour pane work with each other; the picker tells
    // this window when a keying is done and has the buttons redrawn.
    m_BkPickerTool.SetToolBox(this);
    m_BkPickerTool.SetToolBoxWnd(m_hWnd);
    if (IBlueMattingPane* pane = BlueMattingPane()) {
        m_BkPickerTool.SetPane(pane);
        pane->SetPickerTool(&m_BkPickerTool);
    }
    UpdateButtons();
    return TRUE;
}

IBlueMattingPane* CToolBox::BlueMattingPane() const
{
    return m_pHost ? m_pHost->GetBlueMattingPane() : nullptr;
}

// ---- layout and painting ----

void CToolBox::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    const int h = cy;
    m_rcSourceView = RECT{5, h - 106, 50, h - 86};
    for (int i = 0; i < 4; ++i)
        if (m_btnBkMode[i].m_hWnd)
            m_btnBkMode[i].MoveWindow(5, h - 85 + 20 * i, 45, 20);
    for (int i = 0; i < 3; ++i)
        if (m_btnSmall[i].m_hWnd)
            m_btnSmall[i].MoveWindow(50, h - 85 + 20 * i, 15, 20);
    if (m_ColorWell.m_hWnd)
        m_ColorWell.MoveWindow(5, h - 70, 65, 65);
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
    const std::vector<CToolBase*>& list = m_Lists[GetShownList()];
    for (size_t i = 0; i < list.size(); ++i)
        DrawToolButton(&dc, list[i], GetCellRect((int)i));
    DrawSourceViewButton(&dc);
}

void CToolBox::DrawToolButton(CDC* pDC, CToolBase* pTool, const RECT& rc)
{
    if (!pTool || !pTool->m_bEnabled)
        return;
    CSkin& skin = g_AppContext.m_Skin;
    if (pTool == m_pCurrentTool)
        pDC->Draw3dRect(&rc, (COLORREF)skin.m_BackDarkColor, (COLORREF)skin.m_BackLightColor);
    else if (pTool == m_pHoverTool)
        pDC->Draw3dRect(&rc, (COLORREF)skin.m_LightColor, (COLORREF)skin.m_BackDarkColor);
    else
        pDC->Draw3dRect(&rc, (COLORREF)skin.m_BackLightColor, (COLORREF)skin.m_BackColor);
    // Shared icons belong to the system's cache: loaded once, never destroyed here.
    HICON hIcon = (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(pTool->m_nIconId), IMAGE_ICON, 16, 16,
                                      LR_SHARED);
    if (hIcon)
        ::DrawIconEx(pDC->m_hDC, rc.left + 2, rc.top + 2, hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}

void CToolBox::DrawSourceViewButton(CDC* pDC)
{
    CMatteDoc& doc = Matte();
    if (!m_bCutout || !doc.m_Matte.m_pData) {
        m_bSourceViewAvailable = FALSE;
        return;
    }
    const BOOL bShown = doc.m_nBkMode == MATTE_BK_SOURCE;
    pDC->Draw3dRect(&m_rcSourceView, bShown ? 0x808080 : 0xFFFFFF, bShown ? 0xFFFFFF : 0x808080);
    CString text = g_AppContext.GetText("orgshow");
    CFont* pOldFont = g_AppContext.m_Skin.m_Font.m_hObject ? pDC->SelectObject(&g_AppContext.m_Skin.m_Font) : nullptr;
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    RECT rc = m_rcSourceView;
    pDC->DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOldFont)
        pDC->SelectObject(pOldFont);
    m_bSourceViewAvailable = TRUE;
}

// ---- the mouse ----

void CToolBox::OnMouseMove(UINT nFlags, CPoint point)
{
    CToolBase* pTool = ToolFromPoint(point);
    if (pTool != m_pHoverTool) {
        m_pHoverTool = pTool;
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        POINT screen = point;
        ClientToScreen(&screen);
        if (pTool && pTool->m_szTipKey && *pTool->m_szTipKey)
            ShowToolTip(g_AppContext.GetText(pTool->m_szTipKey), rcWindow.right + 1, screen.y);
        else if (!pTool)
            ShowToolTip("", rcWindow.right + 1, screen.y);
        Repaint();
        if (pTool) {
            // The pointer may leave straight onto the canvas: the tip must not stay over it.
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

LRESULT CToolBox::OnMouseLeave(WPARAM, LPARAM)
{
    if (m_pHoverTool) {
        m_pHoverTool = nullptr;
        ShowToolTip("", 0, 0);
        Repaint();
    }
    return 0;
}

void CToolBox::ShowToolTip(LPCSTR lpszText, int x, int y)
{
    g_StatusBarLock.Lock();
    if (g_pStatusBar && g_pStatusBar->m_hWnd)
        g_pStatusBar->SetPaneText(0, lpszText, TRUE);
    g_StatusBarLock.Unlock();
    if (lpszText && *lpszText)
        g_HelpTip.ShowAt(x, y, lpszText, nullptr);
    else if (g_HelpTip.m_hWnd)
        g_HelpTip.Hide();
}

void CToolBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bSourceViewAvailable && ::PtInRect(&m_rcSourceView, point)) {
        CMatteDoc& doc = Matte();
        m_bSourceViewPressed = TRUE;
        SetCapture();
        m_nSavedBkMode = doc.m_nBkMode;
        doc.m_nBkMode = MATTE_BK_SOURCE;
        doc.SetModified();
        UpdateButtons();
    } else {
        SelectTool(ToolFromPoint(point));
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CToolBox::OnLButtonUp(UINT nFlags, CPoint point)
{
    EndSourceView();
    CWnd::OnLButtonUp(nFlags, point);
}

void CToolBox::OnCaptureChanged(CWnd* pWnd)
{
    EndSourceView();
    CWnd::OnCaptureChanged(pWnd);
}

void CToolBox::EndSourceView()
{
    if (!m_bSourceViewPressed)
        return;
    // Cleared first: giving the capture back comes here once more.
    m_bSourceViewPressed = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CMatteDoc& doc = Matte();
    doc.m_nBkMode = m_nSavedBkMode;
    doc.SetModified();
    UpdateButtons();
}

// ---- the matte's preview background ----

void CToolBox::SetBkMode(int nMode)
{
    Matte().m_nBkMode = nMode;
    UpdateButtons();
    Matte().SetModified();
}

void CToolBox::OnBkColor()
{
    SetBkMode(MATTE_BK_COLOR);
}

void CToolBox::OnBkChecker()
{
    SetBkMode(MATTE_BK_CHECKER);
}

void CToolBox::OnBkMatte()
{
    SetBkMode(MATTE_BK_MATTE);
}

void CToolBox::OnBkPicture()
{
    if (Matte().m_BkPicture.m_pData)
        SetBkMode(MATTE_BK_PICTURE);
    else
        ChooseBkImage();
}

void CToolBox::ChooseBkImage()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kBkImageFilter, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    // Loaded aside: a file that cannot be read keeps the picture shown so far.
    CLPImage picture;
    CLPImageCodec codec;
    if (!codec.LoadFile(dlg.GetPathName(), &picture) || !picture.m_pData) {
        ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("can't open"), MB_OK);
        return;
    }
    CMatteDoc& doc = Matte();
    doc.m_BkPicture.SwapWith(picture);
    doc.m_nBkMode = MATTE_BK_PICTURE;
    UpdateButtons();
    doc.SetModified();
}

void CToolBox::OnPickBkColor()
{
    CMatteDoc& doc = Matte();
    // The dialog speaks GDI colours (red in the low byte); the document keeps pixel order.
    CColorDialog dlg(RGB(doc.m_BkColor[2], doc.m_BkColor[1], doc.m_BkColor[0]), CC_FULLOPEN | CC_RGBINIT, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF c = dlg.GetColor();
    doc.m_BkColor[0] = GetBValue(c);
    doc.m_BkColor[1] = GetGValue(c);
    doc.m_BkColor[2] = GetRValue(c);
    doc.m_BkColor[3] = 255;
    UpdateColorSwatch();
}

void CToolBox::OnToggleCheckerType()
{
    CMatteDoc& doc = Matte();
    doc.m_bCheckerGrey = !doc.m_bCheckerGrey;
    UpdateCheckerSwatch();
}

void CToolBox::UpdateColorSwatch()
{
    CMatteDoc& doc = Matte();
    if (m_ColorSwatch.m_pData) {
        const BYTE* c = doc.m_BkColor;
        FillImage(&m_ColorSwatch, CPixel::FromBGRA(c[0], c[1], c[2], c[3]).Value());
        m_btnBkMode[0].SetIconImage(&m_ColorSwatch);
        if (m_btnBkMode[0].m_hWnd)
            m_btnBkMode[0].Invalidate();
    }
    doc.SetModified();
}

void CToolBox::UpdateCheckerSwatch()
{
    CMatteDoc& doc = Matte();
    if (m_CheckerSwatch.m_pData) {
        const CPixel light = CPixel::FromValue(doc.m_bCheckerGrey ? 0xFFC0C0C0u : 0xFFFFFFFFu);
        const CPixel dark = CPixel::FromValue(doc.m_bCheckerGrey ? 0xFF606060u : 0xFF000000u);
        for (int i = 0; i < (int)m_CheckerSwatch.m_nHeight; ++i)
            for (int j = 0; j < (int)m_CheckerSwatch.m_nWidth; ++j)
                m_CheckerSwatch.PutPixel(j, i, (i / 4 + j / 4) % 2 == 0 ? light : dark);
        m_btnBkMode[1].SetIconImage(&m_CheckerSwatch);
        if (m_btnBkMode[1].m_hWnd)
            m_btnBkMode[1].Invalidate();
    }
    doc.SetModified();
}

// ---- building the matte from the two contours ----

void CToolBox::OnBuildSelectionCommand()
{
    BuildSelection();
}

void CToolBox::BuildSelection()
{
    CMatteDoc& doc = Matte();
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    if (!worker || !m_hWnd || !doc.GetSourceImage() || !doc.GetSourceImage()->m_pData || !doc.m_InnerMask.m_pData ||
        !doc.m_OuterMask.m_pData)
        return;
    m_JobParams.pInside = &doc.m_InnerMask;
    m_JobParams.pOutside = &doc.m_OuterMask;
    // The third field has no effect on the matting; it stays 0.
    m_JobParams.nUnused1 = 0;
    m_JobParams.nUnused2 = 0;
    m_Job.SetImages(doc.GetSourceImage(), &m_JobResult);
    if (!m_JobChannel.CopyFrom(&doc.m_InnerMask))
        return;
    m_Job.ClearOutputs();
    m_Job.AddOutput(&m_JobChannel);
    // The result comes back as WM_JOB_NOTIFY once the progress dialog has closed; the step is
    // recorded there, with the matte it built.
    worker->StartJob(m_hWnd, &m_Job, &m_JobParams, 0, 0, 100, 0);
}

LRESULT CToolBox::OnJobNotify(WPARAM wParam, LPARAM lParam)
{
    CProcessThread* worker = g_AppContext.m_pProcessThread;
    if (wParam != 1 || lParam != 0 || !worker)
        return 0;
    g_AppContext.SetProgress(0);
    if (worker->GetResult() != 0) {
        // A failed or cancelled job leaves the document as it was and records nothing.
        m_JobResult.Free();
        m_JobChannel.Free();
        return 0;
    }
    // Both parts are made aside, so that the document takes either the whole result or none.
    CLPChannel matte;
    CLPImage work;
    BOOL ok = matte.FromImageChannel(&m_JobResult, 3) && work.DuplicateFrom(&m_JobResult);
    m_JobResult.Free();
    m_JobChannel.Free();
    if (!ok)
        return 0;
    matte.Square();
    CMatteDoc& doc = Matte();
    doc.m_Matte.SwapWith(matte);
    doc.m_WorkImage.SwapWith(work);
    doc.SetModified();
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&doc, HISTORY_SNAPSHOT, 0, g_AppContext.GetText("His_inout"));
    SelectTool(nullptr);
    UpdateButtons();
    if (m_pHost)
        m_pHost->ShowHtmlTip("checkresult.htm", "Check Result");
    if (m_pInoutPane)
        m_pInoutPane->UpdateControls();
    return 0;
}

LRESULT CToolBox::OnShowCheckResult(WPARAM wParam, LPARAM)
{
    if (wParam == 0 && m_pHost)
        m_pHost->ShowHtmlTip("checkresult.htm", "Check Result");
    return 0;
}
