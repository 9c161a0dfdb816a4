/*
 * Runs the crop tool's option panel. A change made by hand is read from the controls into the
 * fields, reported to the owning tool, and followed by enabling the controls to match.
 * SetRatioIndex goes the other way, from field to controls, and does not notify the tool.
 */
#include "canvas/PropCrop.h"

#include "canvas/CropTool.h"
#include "canvas/ToolBox.h"
#include "core/IImageView.h"
#include "classlib/DataExchange.h"
#include "classlib/MessageMap.h"
#include "res/resource.h"

namespace {
CPropCrop::AskRatioFn s_pfnAskRatio = nullptr;
}

IMPLEMENT_DYNCREATE(CPropCrop, CFormView)

BEGIN_MESSAGE_MAP(CPropCrop, CPanelView)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_CROP_APPLY, OnApply)
ON_BN_CLICKED(IDC_CROP_FREE_SHAPE, OnFreeShape)
ON_CBN_SELCHANGE(IDC_CROP_RATIO, OnSelchangeRatio)
END_MESSAGE_MAP()

CPropCrop::CPropCrop()
    : CPanelView(IDD_PROP_CROP), m_bFirstPaint(0), m_bFreeShape(0), m_nRatio(RATIO_FREE), m_dCustomRatio(2.0)
{
}

void CPropCrop::SetRatioAsker(AskRatioFn fn)
{
    s_pfnAskRatio = fn;
}

BOOL CPropCrop::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, void* pContext)
{
    if (!CPanelView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    // A window made again after its first one went paints its button anew.
    m_bFirstPaint = 0;
    if (!UpdateData(FALSE))
        return FALSE;
    EnableControls();
    return TRUE;
}

void CPropCrop::DoDataExchange(CDataExchange* pDX)
{
    CPanelView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CROP_APPLY, m_btnApply);
    DDX_Check(pDX, IDC_CROP_FREE_SHAPE, m_bFreeShape);
    DDX_CBIndex(pDX, IDC_CROP_RATIO, m_nRatio);
}

// The two controls lock each other, so a free shape and a ratio cannot both be picked by hand:
// ticking the box greys the list, and an entry other than RATIO_FREE greys the box.
void CPropCrop::EnableControls()
{
    if (!m_hWnd)
        return;
    if (CWnd* ratio = GetDlgItem(IDC_CROP_RATIO))
        ratio->EnableWindow(!m_bFreeShape);
    if (CWnd* free = GetDlgItem(IDC_CROP_FREE_SHAPE))
        free->EnableWindow(m_nRatio == RATIO_FREE);
}

void CPropCrop::SetRatioIndex(int nIndex)
{
    m_nRatio = nIndex;
    if (m_hWnd) {
        UpdateData(FALSE);
        EnableControls();
    }
}

void CPropCrop::OnFreeShape()
{
    if (m_hWnd)
        UpdateData(TRUE);
    if (Owner())
        Owner()->OnPanelChanged();
    EnableControls();
}

void CPropCrop::OnSelchangeRatio()
{
    if (m_hWnd)
        UpdateData(TRUE);
    if (m_nRatio == RATIO_CUSTOM && s_pfnAskRatio) {
        // The stored ratio is offered as width over 1. An answer of 3 by 2 is kept as 1.5; a
        // refusal or a side not above zero keeps the earlier ratio, though the list stays on
        // custom.
        double width = m_dCustomRatio, height = 1.0;
        if (s_pfnAskRatio(this, &width, &height) && width > 0.0 && height > 0.0)
            m_dCustomRatio = width / height;
    }
    if (Owner())
        Owner()->OnPanelChanged();
    EnableControls();
}

void CPropCrop::OnApply()
{
    CCropTool* owner = Owner();
    if (!owner)
        return;
    // Fetched before the crop and the tool change, so the focus step at the end does not depend on
    // the owner's view afterwards.
    HWND hCanvas = owner->m_pView ? owner->m_pView->GetHwnd() : nullptr;
    owner->Apply();
    if (owner->m_pToolBox)
        owner->m_pToolBox->SelectTool(nullptr);
    // The button keeps the keyboard while the bar no longer shows the panel: the keys (the
    // menus' Alt and letter among them) go back to the canvas.
    if (hCanvas && m_hWnd && ::IsChild(m_hWnd, ::GetFocus()))
        ::SetFocus(hCanvas);
}

void CPropCrop::OnPaint()
{
    // Needed on every paint, even when nothing is drawn: it validates the window, and without it
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (m_bFirstPaint)
        return;
    m_bFirstPaint = 1;
    m_btnApply.SetIcons(IDI_CROP_APPLY, IDI_CROP_APPLY, 16, 16);
}
