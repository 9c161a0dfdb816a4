#include "frame/SelOpsBar.h"

#include "canvas/ImageView.h"
#include "foundation/AppContext.h"
#include "frame/FrameCommands.h"
#include "panels/StrokeDlg.h"
#include "res/resource.h"

namespace {

const UINT_PTR SELBAR_TIMER = 123;
const UINT SELBAR_TICK_MS = 500;

// A click on the bar gave the keyboard to the bar (its button, or the dialog itself), whose dialog
// manager would swallow the shortcut keys: the canvas has them back once the click is done.
void GiveKeysBackToCanvas()
{
    CImageView* canvas = FrameCommands()->GetCanvas();
    if (canvas && canvas->GetSafeHwnd())
        canvas->SetFocus();
}

void Run(const char* command)
{
    g_AppContext.m_CmdInterpreter.Execute(command);
    GiveKeysBackToCanvas();
}

}  // namespace

// After the application context and the worker thread, as the program orders its globals.
CSelOpsBar g_SelOpsBar __attribute__((init_priority(310)));
CAuxDialog g_AuxDlg __attribute__((init_priority(310)));
int g_bSelOpsBarFirstShow = 1;

// ---- CSelOpsBar ----

BEGIN_MESSAGE_MAP(CSelOpsBar, CDialog)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_BN_CLICKED(IDC_SELBAR_SELECT_NONE, OnSelectNone)
ON_BN_CLICKED(IDC_SELBAR_DELETE, OnDelete)
ON_BN_CLICKED(IDC_SELBAR_DELETE_OUTSIDE, OnDeleteOutside)
ON_BN_CLICKED(IDC_SELBAR_FILL, OnFill)
ON_BN_CLICKED(IDC_SELBAR_INPAINT, OnInpaint)
ON_BN_CLICKED(IDC_SELBAR_STROKE, OnStroke)
END_MESSAGE_MAP()

CSelOpsBar::CSelOpsBar() : CDialog(IDD_SELOPS_BAR), m_bDragging(0), m_ptDragStart(0, 0), m_rcDragStart(0, 0, 0, 0)
{
}

BOOL CSelOpsBar::Create(CWnd* pOwner)
{
    return CDialog::Create(IDD_SELOPS_BAR, pOwner);
}

void CSelOpsBar::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELBAR_STROKE, m_btnStroke);
    DDX_Control(pDX, IDC_SELBAR_INPAINT, m_btnInpaint);
    DDX_Control(pDX, IDC_SELBAR_DELETE_OUTSIDE, m_btnDeleteOutside);
    DDX_Control(pDX, IDC_SELBAR_FILL, m_btnFill);
    DDX_Control(pDX, IDC_SELBAR_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_SELBAR_SELECT_NONE, m_btnSelectNone);
}

BOOL CSelOpsBar::OnInitDialog()
{
    CDialog::OnInitDialog();
    struct Face {
        CButtonST* button;
        int icon;
        const char* tip;
    };
    const Face faces[] = {
        {&m_btnSelectNone, IDI_SELBAR_SELECT_NONE, "His_selectnone"},
        {&m_btnDelete, IDI_SELBAR_DELETE, "His_delete"},
        {&m_btnDeleteOutside, IDI_SELBAR_DELETE_OUTSIDE, "His_deleteinv"},
        {&m_btnFill, IDI_SELBAR_FILL, "fill"},
        {&m_btnStroke, IDI_SELBAR_STROKE, "stroke"},
        {&m_btnInpaint, IDI_SELBAR_INPAINT, "inpaint"},
    };
    for (const Face& face : faces) {
        face.button->SetIcons(face.icon, face.icon, 16, 16);
        face.button->SetCursorId(IDC_HAND_CURSOR);
        face.button->SetTipText(g_AppContext.GetText(face.tip));
    }
    SetTimer(SELBAR_TIMER, SELBAR_TICK_MS, nullptr);
    return TRUE;
}

void CSelOpsBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != SELBAR_TIMER)
        return;
    IFrameCommands* frame = FrameCommands();
    const BOOL bShown = IsWindowVisible();
    if (frame->IsCutoutMode() || !g_AppContext.m_CompositeDoc.m_SelMask.m_pData) {
        if (bShown)
            ShowWindow(SW_HIDE);
        return;
    }
    if (bShown)
        return;
    if (g_bSelOpsBarFirstShow) {
        g_bSelOpsBarFirstShow = 0;
        CImageView* canvas = frame->GetCanvas();
        if (canvas && canvas->GetSafeHwnd()) {
            CRect rcCanvas, rcBar;
            canvas->GetWindowRect(&rcCanvas);
            GetWindowRect(&rcBar);
            SetWindowPos(nullptr, rcCanvas.right - 20 - rcBar.Width(), rcCanvas.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Shown without being activated: a bar that took the activation every time a selection
    // appeared would take the keys from the canvas or from a field the user is typing in.
    ShowWindow(SW_SHOWNOACTIVATE);
}

void CSelOpsBar::OnLButtonDown(UINT, CPoint)
{
    m_bDragging = 1;
    ::GetCursorPos(&m_ptDragStart);
    GetWindowRect(&m_rcDragStart);
    SetCapture();
}

void CSelOpsBar::OnMouseMove(UINT, CPoint)
{
    // Hovering leaves the keyboard focus where it is: with the focus on the bar, its dialog
    // manager would take the shortcut keys (Delete among them) from the canvas.
    if (!m_bDragging)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    SetWindowPos(nullptr, m_rcDragStart.left + pt.x - m_ptDragStart.x, m_rcDragStart.top + pt.y - m_ptDragStart.y, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSelOpsBar::OnLButtonUp(UINT, CPoint)
{
    if (!m_bDragging)
        return;
    m_bDragging = 0;
    ::ReleaseCapture();
    GiveKeysBackToCanvas();
}

void CSelOpsBar::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse (a message box, another program): the drag ends, so the bar
    // does not follow a pointer whose button is no longer down.
    if (pWnd != this)
        m_bDragging = 0;
}

void CSelOpsBar::OnSelectNone()
{
    Run("Doc_SelectNone");
}

void CSelOpsBar::OnDelete()
{
    Run("Doc_Delect");
}

void CSelOpsBar::OnDeleteOutside()
{
    Run("Doc_DelectInv");
}

void CSelOpsBar::OnFill()
{
    Run("Doc_FillSelection");
}

void CSelOpsBar::OnInpaint()
{
    Run("Doc_SmartInpaint");
}

void CSelOpsBar::OnStroke()
{
    FrameCommands()->FinishToolWork();
    CStrokeDlg dlg(FrameCommands()->GetWindow());
    dlg.DoModal();
    GiveKeysBackToCanvas();
}

// ---- CAuxDialog ----

CAuxDialog::CAuxDialog() : CDialog(IDD_AUX_DIALOG)
{
}

BOOL CAuxDialog::Create(CWnd* pParent)
{
    return CDialog::Create(IDD_AUX_DIALOG, pParent);
}

BOOL CAuxDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    MoveWindow(0, 0, 100, 100);
    return TRUE;
}
