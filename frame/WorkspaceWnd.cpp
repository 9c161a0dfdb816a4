/*
 * Hosts the canvas, the tool box and the side-panel stack, and keeps them placed, painted around
 * and up to date. OnCreate makes the children and starts a timer; from then on size changes,
 * splitter drags and the hide button all end in ApplyLayout, which moves the children to the
 * rectangles LayOutWorkspace works out. The splitter is no window of its own: it is the bare strip
 * above and below the hide button, found and painted from that button's position. The timer leads
 * to PollDocument, which redraws panes when the shown document's change counter has moved.
 */
#include "frame/WorkspaceWnd.h"

#include "classlib/MessageMap.h"
#include "foundation/AppContext.h"
#include "frame/WorkspaceLayout.h"
#include "res/resource.h"

int CWorkspaceWnd::s_nLastChangeCount = 0;

BEGIN_MESSAGE_MAP(CWorkspaceWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_BN_CLICKED(ID_HIDE_BUTTON, OnTogglePanel)
END_MESSAGE_MAP()

CWorkspaceWnd::CWorkspaceWnd()
{
}

CWorkspaceWnd::~CWorkspaceWnd()
{
}

BOOL CWorkspaceWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    // The sunken edge takes the place of the plain border removed on the next line.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~(LONG)WS_BORDER;
    // The two redraw styles repaint the whole window on any size change, since the splitter strip
    // and its centred button move with it.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                       (HBRUSH)(COLOR_WINDOW + 1));
    return cs.lpszClass != nullptr;
}

int CWorkspaceWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The stack lists the panes in the order they come. The mask pane's title is one the stack
    // keeps in its list but never shows.
    m_TabStack.AddPane(&m_TabLayer, g_AppContext.GetText("tablayer"));
    m_TabStack.AddPane(&m_TabMask, g_AppContext.GetText("tabmask"));
    m_TabStack.AddPane(&m_TabHistory, g_AppContext.GetText("tabhistory"));
    m_TabStack.AddPane(&m_TabWizard, g_AppContext.GetText("tabwizard"));
    m_TabStack.AddPane(&m_TabBlueMatting, g_AppContext.GetText("algorithm"));
    m_TabStack.AddPane(&m_TabInout, g_AppContext.GetText("algorithm"));
    // The panes, the stack and the tool box are members of this window, so the pointers handed
    // round here stay good as long as it does.
    m_TabLayer.SetHost(this);
    m_TabHistory.SetHost(this);
    m_TabWizard.SetStack(&m_TabStack);
    m_TabBlueMatting.SetStack(&m_TabStack);
    m_TabBlueMatting.SetToolBox(&m_ToolBox);
    m_TabInout.SetTipPanel(&m_TabWizard);
    m_ToolBox.SetInoutPane(&m_TabInout);

    // The sizes given at creation are placeholders; ApplyLayout sets the real ones.
    const CRect none(0, 0, 0, 0);
    if (!m_TabStack.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, ID_TAB_STACK))
        return -1;
    if (!m_btnHide.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, WORKSPACE_SPLITTER_WIDTH, WORKSPACE_BUTTON_HEIGHT),
                          this, ID_HIDE_BUTTON))
        return -1;
    m_btnHide.SetIcons(IDI_PANEL_SHOWN, IDI_PANEL_SHOWN, 16, 16);
    m_btnHide.SetTipText(g_AppContext.GetText("hideview"));
    if (!m_ToolBox.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, ID_TOOLBOX))
        return -1;
    if (!m_View.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), this, ID_CANVAS))
        return -1;
    // Set only when every child exists: until then ApplyLayout returns at once, so an early size
    // message cannot move a window that is not there.
    m_bCreated = TRUE;
    SetTimer(TIMER_PANES, TIMER_PANES_MS);
    return 0;
}

int CWorkspaceWnd::RunCommand(const char* command)
{
    return g_AppContext.m_CmdInterpreter.Execute(command);
}

BOOL CWorkspaceWnd::IsCutoutMode()
{
    // No canvas window or no source counts as not being in cut-out mode.
    IViewSource* source = m_View.m_hWnd ? m_View.GetSource() : nullptr;
    return source && source != &g_AppContext.m_CompositeDoc;
}

void CWorkspaceWnd::ApplyLayout()
{
    if (!m_bCreated)
        return;
    CRect rc;
    GetClientRect(&rc);
    // Asked afresh on each layout, so the tool box appears or goes at the first layout after the
    // layer count leaves or reaches zero.
    const BOOL hasLayer = g_AppContext.m_CompositeDoc.GetLayerCount() > 0;
    const WorkspaceLayout l = LayOutWorkspace(rc.Width(), rc.Height(), m_nPanelWidth, m_bPanelShown, hasLayer);
    m_btnHide.MoveWindow(&l.button);
    // A hidden stack is left where it was, since its rectangle in the layout is empty.
    if (m_bPanelShown)
        m_TabStack.MoveWindow(&l.stack);
    if (hasLayer) {
        m_ToolBox.MoveWindow(&l.toolbox);
        m_ToolBox.ShowWindow(SW_SHOW);
    } else {
        m_ToolBox.ShowWindow(SW_HIDE);
    }
    m_View.MoveWindow(&l.canvas);
}

void CWorkspaceWnd::RecalcLayout()
{
    ApplyLayout();
}

void CWorkspaceWnd::SetPanelWidth(int nWidth)
{
    // The width is kept even before the window is made, and the first layout then uses it.
    m_nPanelWidth = ClampPanelWidth(nWidth, m_TabStack.GetMaxPaneWidth());
    if (!m_bCreated)
        return;
    ApplyLayout();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Without a document the canvas keeps the whole width left of the splitter here too: the
// toggle lays the children out by the same rule as every other change.
void CWorkspaceWnd::OnTogglePanel()
{
    if (!m_bCreated)
        return;
    if (m_bPanelShown) {
        m_btnHide.SetIcons(IDI_PANEL_HIDDEN, IDI_PANEL_HIDDEN, 16, 16);
        m_TabStack.ShowWindow(SW_HIDE);
    } else {
        m_btnHide.SetIcons(IDI_PANEL_SHOWN, IDI_PANEL_SHOWN, 16, 16);
        m_TabStack.ShowWindow(SW_SHOW);
    }
    // Read back from the stack's own style bit. IsWindowVisible would also answer no while a
    // parent is hidden, and the flag would then be wrong.
    m_bPanelShown = (m_TabStack.GetStyle() & WS_VISIBLE) != 0;
    ApplyLayout();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL CWorkspaceWnd::HitSplitter(int x, int y)
{
    if (!m_btnHide.m_hWnd)
        return FALSE;
    CRect button;
    m_btnHide.GetWindowRect(&button);
    ScreenToClient(&button);
    // Both edges are left out: with the button from 792 to 800, x hits from 793 to 799. The
    // button's own area belongs to its clicks. The height is not checked, so y is expected to lie
    // in the client area.
    return x > button.left && x < button.right && !button.PtInRect(CPoint(x, y));
}

void CWorkspaceWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CWorkspaceWnd::OnPaint()
{
    // The children cover everything but the splitter column, which the background erase draws.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CWorkspaceWnd::OnEraseBkgnd(CDC* pDC)
{
    // The splitter is placed by the button, so without one there is nothing to draw.
    if (!m_btnHide.m_hWnd)
        return TRUE;
    CRect rc, button;
    GetClientRect(&rc);
    m_btnHide.GetWindowRect(&button);
    ScreenToClient(&button);
    const CSkin& skin = g_AppContext.m_Skin;
    // The fills stop one pixel short of the button, leaving that row for the frame. A button from
    // 268 to 332 gets fills up to 267 and from 333 on.
    pDC->FillSolidRect(CRect(button.left, 0, button.right, button.top - 1), (COLORREF)skin.m_BackDarkColor);
    pDC->FillSolidRect(CRect(button.left, button.bottom + 1, button.right, rc.bottom), (COLORREF)skin.m_BackDarkColor);
    CBrush frame((COLORREF)skin.m_DarkColor);
    CRect around = button;
    around.InflateRect(1, 1);
    pDC->FrameRect(&around, &frame);
    return TRUE;
}

BOOL CWorkspaceWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Children pass this message up to their parent first; the test on pWnd leaves their cursors
    // to them.
    if (nHitTest == HTCLIENT && pWnd == this) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (HitSplitter(pt.x, pt.y)) {
            ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_SIZEWE));
            // TRUE ends the handling here; the default would put the class arrow back.
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CWorkspaceWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (HitSplitter(point.x, point.y)) {
        m_bDragging = TRUE;
        // With the capture, moves and the button's release arrive even when the pointer is over a
        // child or outside the window.
        SetCapture();
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

// The capture taken away in the middle of a drag (another program, a message box) ends the
// drag: without the button, moves over the splitter must not go on sizing the panel.
void CWorkspaceWnd::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bDragging && (!pWnd || pWnd->m_hWnd != m_hWnd))
        m_bDragging = FALSE;
    CWnd::OnCaptureChanged(pWnd);
}

void CWorkspaceWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once and
        // OnCaptureChanged should find no drag left to end.
        m_bDragging = FALSE;
        ::ReleaseCapture();
        return;
    }
    CWnd::OnLButtonUp(nFlags, point);
}

void CWorkspaceWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    const SplitterDrag drag = DragSplitter(rc.Width(), point.x, m_bPanelShown);
    if (!drag.act)
        return;
    // The panel is shown first so that the new width is laid out with the stack in place. At w
    // 1000 a hidden panel opens once x is 985 or less (1000 - 985 - 4 = 11), and SetPanelWidth
    // then raises that 11 to the stack's minimum.
    if (!m_bPanelShown)
        OnTogglePanel();
    SetPanelWidth(drag.width);
}

BOOL CWorkspaceWnd::PollDocument(BOOL bLButtonDown)
{
    // A stroke or a drag changes the document on every move: the panes wait until it ends.
    if (bLButtonDown)
        return FALSE;
    const BOOL cutout = IsCutoutMode();
    const int count = cutout ? g_AppContext.m_MatteDoc.m_nChangeCount : g_AppContext.m_CompositeDoc.m_nChangeCount;
    // Tested for a difference, not for growth: the two documents count separately, and a switch
    // between them can bring a lower number.
    if (count == s_nLastChangeCount)
        return FALSE;
    s_nLastChangeCount = count;
    // The layer pane lists the layered document, so changes to the matte leave it alone; the
    // history pane is redrawn in both modes.
    if (!cutout && m_TabLayer.m_hWnd && m_TabLayer.IsWindowVisible())
        m_TabLayer.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (m_TabHistory.m_hWnd && m_TabHistory.IsWindowVisible())
        m_TabHistory.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

void CWorkspaceWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_PANES) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // The high bit tells that the button is down at this moment, whichever window got the click.
    PollDocument((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0);
}
