/*
 * Shows the layers of the composite document as a scrolling list and turns clicks, drags and
 * button presses into text commands for the pane host. After a successful command the rows are
 * read again from the document, their count and current row are copied into m_Geo, and the list is
 * repainted. Drawing, hit testing and scrolling share m_Geo, so RefreshLayers has to run before
 * rectangles are asked of a changed document. A press on a row acts on the part hit or starts a
 * drag, which the button release turns into a move or a selection. Timers scroll during a drag and
 * close the opacity popup and the name editor once the cursor has left.
 */
#include "panels/TabLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classlib/CommonDialog.h"
#include "classlib/Menu.h"
#include "classlib/MessageMap.h"
#include "core/Layer.h"
#include "core/LayerDoc.h"
#include "foundation/AppContext.h"
#include "foundation/CmdInterpreter.h"
#include "lpimg/LPImageCodec.h"
#include "panels/PaneHost.h"
#include "panels/TabStack.h"
#include "res/resource.h"

namespace {

const COLORREF kRowFrame = RGB(0x80, 0x80, 0x80);
// A COLORREF holds its bytes as blue, green, red from the top, so this is red 0x32, green 0xFF,
// blue 0x28: a bright green.
const COLORREF kInsertMark = 0x28FF32;

// Loaded without LR_SHARED, so the icon belongs to the caller, and the destructor has to destroy
// it.
HICON LoadSmallIcon(int id)
{
    return (HICON)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0);
}

void DrawSmallIcon(CDC* pDC, int x, int y, HICON icon)
{
    if (icon)
        ::DrawIconEx(pDC->m_hDC, x, y, icon, 16, 16, 0, nullptr, DI_NORMAL);
}

void FrameSolid(CDC* pDC, const RECT& r, COLORREF colour)
{
    CBrush brush(colour);
    pDC->FrameRect(&r, &brush);
}

// Callback for FitNameBytes; the context is the CDC being drawn on, so the text is measured in the
// font selected there at that moment.
int MeasureName(const char* text, int n, void* context)
{
    return ((CDC*)context)->GetTextExtent(text, n).cx;
}

// A right-angled triangle of side n with its right angle at (x, y), pointing along dx and dy.
void Triangle(CDC* pDC, int x, int y, int dx, int dy, int n)
{
    const POINT pts[3] = {{x, y}, {x + dx * n, y}, {x, y + dy * n}};
    pDC->Polygon(pts, 3);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTabLayer, CPanelView)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_CAPTURECHANGED()
ON_COMMAND_RANGE(CTabLayer::ID_BLEND_FIRST, CTabLayer::ID_BLEND_FIRST + 10, OnBlendMode)
ON_BN_CLICKED(CTabLayer::ID_NEW, OnNewLayer)
ON_BN_CLICKED(CTabLayer::ID_DELETE, OnDeleteLayer)
ON_BN_CLICKED(CTabLayer::ID_MERGE_DOWN, OnMergeDownLayer)
ON_BN_CLICKED(CTabLayer::ID_OPEN, OnOpenLayer)
ON_BN_CLICKED(CTabLayer::ID_SAVE, OnSaveLayer)
END_MESSAGE_MAP()

CTabLayer::CTabLayer()
    : CPanelView(IDD),
      m_pHost(nullptr),
      m_pDoc(&g_AppContext.m_CompositeDoc),
      m_nBlendRow(-1),
      m_nPopupRow(-1),
      m_nRenameRow(-1),
      m_bDragging(FALSE),
      m_nPressedRow(-1),
      m_nDragY(0),
      m_pFont(nullptr),
      m_hHand(nullptr),
      m_hArrow(nullptr),
      m_hIconArrow(nullptr),
      m_hIconEye(nullptr),
      m_hIconUp(nullptr)
{
    m_Popup.SetOwnerPane(this);
    m_Edit.SetOwnerPane(this);
}

CTabLayer::~CTabLayer()
{
    // The icons are private copies from LoadImage and are freed here. The two cursors come from
    // LoadCursor, which returns shared handles that must not be destroyed.
    for (HICON icon : {m_hIconArrow, m_hIconEye, m_hIconUp})
        if (icon)
            ::DestroyIcon(icon);
}

void CTabLayer::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 400;
    pPreferred->cx = 200;
    pPreferred->cy = 198;
}

int CTabLayer::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPanelView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_hHand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
    m_hArrow = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    m_hIconArrow = LoadSmallIcon(IDI_PANE_COLLAPSED);
    m_hIconEye = LoadSmallIcon(IDI_LAYER_EYE);
    m_hIconUp = LoadSmallIcon(IDI_LAYER_MOVE_UP);
    return 0;
}

void CTabLayer::OnInitialUpdate()
{
    CPanelView::OnInitialUpdate();
    // A second initial update must not create the buttons, the popup and the editor again on top
    // of the existing ones.
    if (m_btnNew.m_hWnd)
        return;
    struct Button {
        CButtonST* button;
        int id, icon, y;
        const char* tip;
    } buttons[] = {
        {&m_btnNew, ID_NEW, IDI_LAYER_NEW, 3, "TL_new"},
        {&m_btnDelete, ID_DELETE, IDI_LAYER_DELETE, 19, "TL_delete"},
        {&m_btnMergeDown, ID_MERGE_DOWN, IDI_LAYER_MERGE_DOWN, 35, "TL_mergedown"},
        {&m_btnOpen, ID_OPEN, IDI_LAYER_OPEN, 51, "TL_open"},
        {&m_btnSave, ID_SAVE, IDI_LAYER_SAVE, 67, "TL_save"},
    };
    for (const Button& b : buttons) {
        b.button->Create("", WS_CHILD | WS_VISIBLE, CRect(2, b.y, 18, b.y + 16), this, (UINT)b.id);
        b.button->SetNormalBkColor(RGB(255, 255, 255), FALSE);
        b.button->SetHoverBkColor(RGB(255, 255, 255), FALSE);
        b.button->SetIcons(b.icon, b.icon, 16, 16);
        b.button->SetTipText(g_AppContext.GetText(b.tip));
    }
    m_Popup.Create(CLayerOpacityPopup::IDD, this);
    m_Edit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(0, 0, 10, 10), this, ID_NAME_EDIT);
    RECT name;
    LayerListGeometry one = m_Geo;
    // The name column is measured on a copy with one row and no current row, so the width does not
    // depend on how many layers exist or on which one is current.
    one.count = 1;
    one.current = -1;
    one.PartRect(LRP_NAME, 0, FALSE, &name);
    m_Edit.SetMaxWidth(name.right - name.left);
    // The caption font is borrowed from the stack and is not freed here. Under another kind of
    // parent m_pFont stays null, and the drawing code keeps the device context's own font.
    if (CTabStack* stack = dynamic_cast<CTabStack*>(GetParent()))
        m_pFont = stack->GetCaptionFont();
    if (m_pFont && m_pFont->m_hObject && m_Edit.m_hWnd)
        m_Edit.SetFont(m_pFont);
    UpdateButtons();
}

int CTabLayer::Run(const char* command)
{
    // Zero means success for all callers, so a pane without a host reports failure and they leave
    // the list as it is.
    return m_pHost ? m_pHost->RunCommand(command) : E_FAIL;
}

BOOL CTabLayer::IsOpenFramePending()
{
    return g_AppContext.m_bFramePending != 0;
}

int CTabLayer::ClientHeight()
{
    CRect rc;
    GetClientRect(&rc);
    return rc.Height();
}

// ---- rows and scrolling ----

int CTabLayer::RefreshLayers()
{
    // Count and current row are copied straight after the rows are read, so that the geometry and
    // m_Rows describe the same layers; a stale count would give rectangles for rows that no longer
    // exist.
    const int rebuilt = m_Rows.Refresh(m_pDoc);
    m_Geo.count = m_Rows.GetCount();
    m_Geo.current = m_Rows.GetCurrent();
    return rebuilt;
}

void CTabLayer::UpdateScrollRange()
{
    if (!m_hWnd)
        return;
    const int total = m_Geo.ListHeight();
    // Callers may leave m_Geo.scroll out of range, as MoveLayerUp does when it subtracts a row
    // height near the top; this clamp corrects it before the bar or the drawing uses it.
    m_Geo.scroll = m_Geo.ClampScroll(m_Geo.scroll, ClientHeight());
    // The bar learns the offset first, so that setting the sizes finds nothing to scroll; and
    // the sizes are set (which repaints) only when the list's height changed.
    SetScrollPos(SB_VERT, m_Geo.scroll, FALSE);
    if (GetTotalSize().cy != total)
        SetScrollSizes(MM_TEXT, CSize(0, total));
    // Set once more with redraw on, since the first call left the bar undrawn.
    SetScrollPos(SB_VERT, m_Geo.scroll, TRUE);
}

void CTabLayer::RefreshSequence()
{
    // The order matters: the scroll limits and the button states depend on the count read first,
    // and the painting depends on the clamped offset.
    RefreshLayers();
    UpdateScrollRange();
    UpdateButtons();
    Redraw();
}

void CTabLayer::UpdateButtons()
{
    if (!m_btnNew.m_hWnd)
        return;
    // Row 0 is the bottom layer and is kept out of deleting, merging and saving: merging down
    // needs a layer beneath, and dragging leaves row 0 out as well. With three layers and row 0
    // current, just New and Open are enabled.
    const int count = m_Geo.count, cur = m_Geo.current;
    struct Row {
        CButtonST* button;
        int y;
        BOOL enable;
    } rows[] = {
        {&m_btnNew, 3, count > 0},
        {&m_btnDelete, 19, count > 1 && cur > 0},
        {&m_btnMergeDown, 35, count > 1 && cur > 0},
        {&m_btnOpen, 51, count > 0},
        {&m_btnSave, 67, count > 1 && cur > 0},
    };
    for (const Row& r : rows) {
        CRect rc;
        r.button->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // The buttons are child windows, which a scrolling view can shift along with its content;
        // each one found away from its fixed height in the strip is put back.
        if (rc.top != r.y)
            r.button->MoveWindow(rc.left, r.y, rc.Width(), rc.Height());
        // Compared first, because this also runs on each paint and a needless EnableWindow would
        // make the button repaint.
        if ((r.button->IsWindowEnabled() != 0) != (r.enable != 0))
            r.button->EnableWindow(r.enable);
    }
}

void CTabLayer::OnSize(UINT nType, int cx, int cy)
{
    CPanelView::OnSize(nType, cx, cy);
    // A minimised window reports a width of 0; the last real width is kept so that the row
    // rectangles stay usable.
    if (cx > 0)
        m_Geo.width = cx;
    RECT name;
    LayerListGeometry one = m_Geo;
    one.count = 1;
    one.current = -1;
    if (one.PartRect(LRP_NAME, 0, FALSE, &name))
        m_Edit.SetMaxWidth(name.right - name.left);
    UpdateScrollRange();
}

BOOL CTabLayer::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased without painting it: OnDraw covers the strip and the whole
    // list area, and an erase in between would flicker.
    return TRUE;
}

void CTabLayer::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CTabLayer::OnDraw(CDC* pDC)
{
    // The document is read again on each paint, so a change made outside this pane shows up as
    // soon as the window is repainted.
    RefreshLayers();
    UpdateScrollRange();
    CRect rc;
    GetClientRect(&rc);
    // the button strip: white with a black outline
    pDC->FillSolidRect(CRect(0, 0, STRIP_WIDTH, rc.bottom), RGB(0, 0, 0));
    pDC->FillSolidRect(CRect(1, 1, STRIP_WIDTH - 1, rc.bottom - 1), RGB(255, 255, 255));
    UpdateButtons();
    // The origin is moved after the strip is painted, so the strip stays put while the list
    // scrolls: with an offset of 40, content y 100 lands at client y 60. The old origin is put
    // back for the caller.
    const CPoint old = pDC->SetWindowOrg(0, m_Geo.scroll);
    DrawList(pDC);
    pDC->SetWindowOrg(old);
}

void CTabLayer::Redraw()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    // Draws at once instead of invalidating, which lets the list follow a drag or a scroll without
    // waiting for a paint message. The button strip is not redrawn here.
    CClientDC dc(this);
    dc.SetWindowOrg(0, m_Geo.scroll);
    DrawList(&dc);
}

int CTabLayer::NameTextWidth(int row)
{
    LayerRowItem* item = m_Rows.GetRow(row);
    if (!item || !m_hWnd)
        return 0;
    CClientDC dc(this);
    // The font has to be the one DrawList uses, because HitPart takes this width to tell a click
    // on the name from one beside it. The result is the width of the whole name, even when the row
    // shows it cut short.
    CFont* old = m_pFont && m_pFont->m_hObject ? dc.SelectObject(m_pFont) : nullptr;
    const int w = dc.GetTextExtent(item->name, (int)strlen(item->name)).cx;
    if (old)
        dc.SelectObject(old);
    return w;
}

void CTabLayer::DrawList(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // The bitmap holds the whole list, and at least the client height so that the background below
    // a short list is covered too: a list of 100 pixels in a pane of 198 gives 198.
    const int height = std::max(m_Geo.ListHeight(), client.Height());
    const int width = client.Width() - STRIP_WIDTH;
    if (width <= 0 || height <= 0)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(pDC, width, height))
        return;
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    g_AppContext.m_Skin.FillTiled(&mem, CRect(0, 0, width, height));
    // From here on drawing uses the pane's own x values: x = STRIP_WIDTH lands in column 0 of the
    // bitmap. The tiled fill above ran before the shift and used bitmap coordinates.
    mem.SetWindowOrg(STRIP_WIDTH, 0);
    // the shadow right of the button strip
    mem.FillSolidRect(CRect(STRIP_WIDTH, 0, STRIP_WIDTH + 3, height), RGB(0x80, 0x80, 0x80));
    CFont* oldFont = m_pFont && m_pFont->m_hObject ? mem.SelectObject(m_pFont) : nullptr;
    for (int i = 0; i < m_Geo.count; i++)
        DrawRow(&mem, i);
    // The marks come after the rows because the dragged row is inverted, which needs its finished
    // pixels underneath.
    if (m_bDragging)
        DrawDragMarks(&mem);
    if (oldFont)
        mem.SelectObject(oldFont);
    // The target's origin carries the scroll offset: the list's content y lands where it shows.
    pDC->BitBlt(STRIP_WIDTH, 0, width, height, &mem, STRIP_WIDTH, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, and GDI does not delete a bitmap that is
    // still selected, so it is taken out first.
    mem.SelectObject(oldBitmap);
}

void CTabLayer::DrawRow(CDC* pDC, int row)
{
    LayerRowItem* item = m_Rows.GetRow(row);
    RECT r;
    // FALSE asks for content coordinates, which ignore the scroll offset; the mouse and popup code
    // passes TRUE to get client coordinates.
    if (!item || !m_Geo.RowRect(row, FALSE, &r))
        return;
    CSkin& skin = g_AppContext.m_Skin;
    const BOOL current = row == m_Geo.current;
    if (current) {
        // a drop shadow to the right and below
        pDC->FillSolidRect(CRect(r.left + 2, r.bottom, r.right + 2, r.bottom + 2), kRowFrame);
        pDC->FillSolidRect(CRect(r.right, r.top + 2, r.right + 2, r.bottom + 2), kRowFrame);
        skin.GradientFill(pDC, r, CPoint(r.left, r.top), CPoint(r.right, r.top), RGB(255, 255, 255), 0xE6E6E6);
    } else {
        skin.GradientFill(pDC, r, CPoint(r.left, r.top), CPoint(r.right, r.top), 0xC8C8C8, 0xDCDCDC);
    }
    FrameSolid(pDC, r, kRowFrame);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    RECT p;
    // PartRect returns false for a part that this row does not have; here and below the part is
    // then left out.
    if (m_Geo.PartRect(LRP_BLEND, row, FALSE, &p)) {
        pDC->FillSolidRect(&p, 0xF0F0F0);
        FrameSolid(pDC, p, 0x626161);
        const CString name = g_AppContext.GetText(BlendModeKey(item->blendMode));
        pDC->DrawText(name, &p, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (m_Geo.PartRect(LRP_BLEND_ARROW, row, FALSE, &p))
        DrawSmallIcon(pDC, p.left - 3, p.top, m_hIconArrow);
    if (m_Geo.PartRect(LRP_OPACITY, row, FALSE, &p)) {
        pDC->FillSolidRect(&p, 0xF0F0F0);
        FrameSolid(pDC, p, 0x626161);
        char text[16];
        snprintf(text, sizeof text, "%d%%", OpacityPercent(item->opacity));
        pDC->DrawText(text, (int)strlen(text), &p, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (m_Geo.PartRect(LRP_OPACITY_ARROW, row, FALSE, &p))
        DrawSmallIcon(pDC, p.left - 3, p.top, m_hIconArrow);
    // A hidden layer gets no eye, and that missing icon is the sign that it is hidden.
    if (item->visible && m_Geo.PartRect(LRP_EYE, row, FALSE, &p))
        DrawSmallIcon(pDC, p.left, p.top, m_hIconEye);
    if (m_Geo.PartRect(LRP_MOVE_UP, row, FALSE, &p))
        DrawSmallIcon(pDC, p.left, p.top, m_hIconUp);
    if (m_Geo.PartRect(LRP_MOVE_DOWN, row, FALSE, &p))
        DrawSmallIcon(pDC, p.left, p.top, m_hIconArrow);
    if (m_Geo.PartRect(LRP_THUMB, row, FALSE, &p)) {
        if (item->hasThumb && item->thumbnail.m_pData) {
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = LAYER_THUMB_SIZE;
            // A positive height makes this a bottom-up bitmap: the first line of the thumbnail's
            // memory is its lowest line on screen.
            bi.bmiHeader.biHeight = LAYER_THUMB_SIZE;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            const int oldMode = pDC->SetStretchBltMode(COLORONCOLOR);
            ::StretchDIBits(pDC->m_hDC, p.left + 1, p.top + 1, LAYER_THUMB_SIZE, LAYER_THUMB_SIZE, 0, 0,
                            LAYER_THUMB_SIZE, LAYER_THUMB_SIZE, item->thumbnail.m_pData, &bi, DIB_RGB_COLORS, SRCCOPY);
            pDC->SetStretchBltMode(oldMode);
        }
        FrameSolid(pDC, p, 0xBAB7B7);
    }
    if (m_Geo.PartRect(LRP_NAME, row, FALSE, &p)) {
        // The result is a count of bytes to draw, measured with the font now selected in pDC.
        // DT_NOPREFIX keeps an ampersand in a layer name from turning into an underline.
        const int n = FitNameBytes(item->name, p.right - p.left, MeasureName, pDC);
        pDC->DrawText(item->name, n, &p, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
}

void CTabLayer::DrawDragMarks(CDC* pDC)
{
    // The dragged row inverted: its outline in white, exclusive-or.
    LayerListGeometry plain = m_Geo;
    RECT r;
    if (m_Geo.RowRect(m_nPressedRow, FALSE, &r)) {
        CPen white(PS_SOLID, 1, RGB(255, 255, 255));
        CPen* old = pDC->SelectObject(&white);
        const int oldRop = pDC->SetROP2(R2_XORPEN);
        // Each pixel of the row is crossed exactly once; a second pass in exclusive-or mode would
        // turn it back.
        for (int y = r.top; y < r.bottom; y++) {
            pDC->MoveTo(r.left, y);
            pDC->LineTo(r.right, y);
        }
        pDC->SetROP2(oldRop);
        pDC->SelectObject(old);
    }
    // Gaps count from the bottom, with gap t just under row t. The gaps on either side of the
    // dragged row would leave it where it is, so they get no mark: for row 2 these are gaps 2 and
    // 3.
    const int t = LayerGapFromY(m_Geo.count, m_nDragY);
    if (t == m_nPressedRow || t == m_nPressedRow + 1)
        return;
    // the marks stand at the rows' plain places, the current row's offset undone
    plain.current = -1;
    CPen green(PS_SOLID, 1, kInsertMark);
    CBrush fill(kInsertMark);
    CPen* oldPen = pDC->SelectObject(&green);
    CBrush* oldBrush = pDC->SelectObject(&fill);
    // The line follows the bottom edge of row t. Above the topmost row there is no row t, and the
    // top edge of row t - 1 is used: with four rows, gap 4 is marked above row 3.
    if (t != 0 && plain.RowRect(t, FALSE, &r)) {
        for (int y : {(int)r.bottom - 1, (int)r.bottom}) {
            pDC->MoveTo(r.left, y);
            pDC->LineTo(r.right, y);
        }
        // With the row's left at 30 and its bottom at 100 the corners are (30,100), (36,100) and
        // (30,94), so this arrowhead and its mirror image on the right cap the ends of the line.
        Triangle(pDC, r.left, r.bottom, 1, -1, 6);
        Triangle(pDC, r.right - 1, r.bottom, -1, -1, 6);
    } else if (plain.RowRect(t - 1, FALSE, &r)) {
        for (int y : {(int)r.top, (int)r.top - 1}) {
            pDC->MoveTo(r.left, y);
            pDC->LineTo(r.right, y);
        }
        Triangle(pDC, r.left, r.top - 1, 1, 1, 5);
        Triangle(pDC, r.right - 1, r.top - 1, -1, 1, 5);
    }
    // The pen and brush are locals and must be out of the context before they are destroyed.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void CTabLayer::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    int offset = m_Geo.scroll;
    switch (nSBCode) {
    case SB_LINEUP:
        offset -= 3;
        break;
    case SB_LINEDOWN:
        offset += 3;
        break;
    case SB_PAGEUP:
        offset -= ClientHeight();
        break;
    case SB_PAGEDOWN:
        offset += ClientHeight();
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // nPos carries a position just for the two thumb codes, which is why the other cases work
        // from the current offset.
        offset = (int)nPos;
        break;
    default:
        return;
    }
    m_Geo.scroll = m_Geo.ClampScroll(offset, ClientHeight());
    UpdateScrollRange();
    Redraw();
}

BOOL CTabLayer::OnMouseWheel(UINT, short zDelta, CPoint)
{
    const int h = ClientHeight();
    if (m_Geo.ListHeight() <= h)
        return 0;
    // The step is 10 pixels per message whatever the size of zDelta; a negative delta, the wheel
    // turned towards the user, moves down the list.
    const int offset = m_Geo.ClampScroll(m_Geo.scroll + (zDelta < 0 ? 10 : -10), h);
    if (offset == m_Geo.scroll)
        return 0;
    m_Geo.scroll = offset;
    UpdateScrollRange();
    Redraw();
    return 1;
}

// ---- commands ----

int CTabLayer::SetCurLayer(int row)
{
    // Returns 1 just when the current layer really changed, so a click on the current row sends no
    // command and TrySelect reports that nothing was done.
    if (row == m_Geo.current || row < 0 || row > m_Geo.count - 1)
        return 0;
    char command[64];
    snprintf(command, sizeof command, "Doc_SetCurLayer('%d')", row);
    if (Run(command) != 0)
        return 0;
    // The geometry must know the new current row before its rectangle is asked for, since the
    // current row is placed with an offset.
    RefreshLayers();
    UpdateButtons();
    RECT r;
    if (m_Geo.RowRect(row, TRUE, &r)) {
        const int h = ClientHeight();
        // Scrolls just far enough to show the whole row: a top of -12 moves the offset back by 12,
        // and a bottom of 210 in a pane of 198 moves it on by 12.
        if (r.top < 0)
            m_Geo.scroll += r.top;
        else if (r.bottom > h)
            m_Geo.scroll += r.bottom - h;
    }
    RefreshSequence();
    return 1;
}

int CTabLayer::ToggleLayerVisible(int row)
{
    LayerRowItem* item = m_Rows.GetRow(row);
    if (!item)
        return 0;
    char command[96];
    // The second argument selects the property: 1 is visibility, 2 the name, 3 the opacity and 4
    // the blend mode. The third is the new value, here the opposite of the present state.
    snprintf(command, sizeof command, "Doc_LayerPropertyChange('%d','%d','%d')", row, 1, item->visible ? 0 : 1);
    if (Run(command) != 0)
        return 0;
    RefreshSequence();
    return 1;
}

int CTabLayer::SetLayerBlendMode(int row, int mode)
{
    if (!m_pDoc || !m_pDoc->GetLayer(row))
        return 0;
    char command[96];
    snprintf(command, sizeof command, "Doc_LayerPropertyChange('%d','%d','%d')", row, 4, mode);
    if (Run(command) != 0)
        return 0;
    RefreshSequence();
    return 1;
}

int CTabLayer::SetLayerOpacity(int row, int value)
{
    if (!m_pDoc || !m_pDoc->GetLayer(row))
        return 0;
    char command[96];
    snprintf(command, sizeof command, "Doc_LayerPropertyChange('%d','%d','%d')", row, 3, value);
    Run(command);
    RefreshSequence();
    return 1;
}

void CTabLayer::ShowBlendMenu(int row)
{
    RECT arrow;
    if (!m_Geo.PartRect(LRP_BLEND_ARROW, row, TRUE, &arrow))
        return;
    // The menu's choice arrives as a separate command message that carries just the mode, so the
    // row is kept here for OnBlendMode.
    m_nBlendRow = row;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The mode travels inside the command id: mode 5 is sent as ID_BLEND_FIRST + 5 and OnBlendMode
    // subtracts the base again. The message map's range reaches up to 10, the highest mode listed,
    // so a larger one would need a wider range.
    for (int mode : {0, 1, 2, 5, 6, 10})
        menu.AppendMenu(MF_STRING, (UINT_PTR)(ID_BLEND_FIRST + mode), g_AppContext.GetText(BlendModeKey(mode)));
    CPoint corner(arrow.left, arrow.bottom);
    ClientToScreen(&corner);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, corner.x, corner.y, this);
    menu.DestroyMenu();
}

void CTabLayer::OnBlendMode(UINT nID)
{
    // The row is -1 until a blend menu has been opened for the first time.
    if (m_nBlendRow != -1)
        SetLayerBlendMode(m_nBlendRow, (int)nID - ID_BLEND_FIRST);
}

void CTabLayer::ShowOpacityPopup(int row)
{
    LayerRowItem* item = m_Rows.GetRow(row);
    RECT box;
    if (!item || !m_Popup.m_hWnd || !m_Geo.PartRect(LRP_OPACITY, row, TRUE, &box))
        return;
    m_nPopupRow = row;
    ClientToScreen(&box);
    CRect pane;
    GetWindowRect(&pane);
    CRect at(box.left, box.bottom, box.left + CLayerOpacityPopup::WIDTH, box.bottom + CLayerOpacityPopup::HEIGHT);
    // A popup that would stick out below the pane is put above the opacity box: with the box top
    // at 180 and the popup's bottom at 240 it moves up by 60 and ends at 180. One that sticks out
    // to the right is pushed back to the pane's edge.
    if (at.bottom > pane.bottom)
        at.OffsetRect(0, box.top - at.bottom);
    if (at.right > pane.right)
        at.OffsetRect(pane.right - at.right, 0);
    m_Popup.MoveWindow(&at);
    m_Popup.Open(item->opacity);
    // This timer belongs to the popup window, while TIMER_POPUP runs on the pane and watches for
    // the cursor leaving.
    m_Popup.SetTimer(CLayerOpacityPopup::TIMER_APPLY, CLayerOpacityPopup::TIMER_MS);
    SetTimer(TIMER_POPUP, TIMER_POPUP_MS);
}

void CTabLayer::BeginRename(int row)
{
    LayerRowItem* item = m_Rows.GetRow(row);
    if (!item || !m_Edit.m_hWnd)
        return;
    // The first click on the name of another row just selects that row, and an editor still open
    // for a different row is committed; a further click on the now current row opens the editor.
    if (row != m_Geo.current) {
        SetCurLayer(row);
        if (m_Edit.IsOpen() && m_nRenameRow != row)
            m_Edit.Commit();
        return;
    }
    m_nRenameRow = row;
    RECT name;
    m_Geo.PartRect(LRP_NAME, row, TRUE, &name);
    // The editor is 10 pixels wider than the text but no wider than the name column: a name of 40
    // pixels gets 50. The explicit int is needed because RECT members are LONG and std::min wants
    // both types equal.
    const int width = std::min<int>(NameTextWidth(row) + 10, name.right - name.left);
    m_Edit.MoveWindow(name.left, name.top, width, name.bottom - name.top);
    m_Edit.Open(item->name);
    SetTimer(TIMER_POPUP, TIMER_POPUP_MS);
}

int CTabLayer::RenameLayer(int row, LPCSTR text)
{
    if (!text || !*text)
        return 0;
    // The limit counts bytes, not characters: 31 bytes and the terminator fill the 32-byte name.
    if (strlen(text) >= 32) {
        CWnd* owner = AfxGetMainWnd();
        const CString message = g_AppContext.GetText("Ciop_namelimit");
        const CString caption = g_AppContext.GetText("Tittle");
        ::MessageBoxA(owner ? owner->m_hWnd : m_hWnd, message, caption, MB_OK);
        return 0;
    }
    // A quote in the name is doubled, so that the name arrives whole as one argument.
    char quoted[2 * 32];
    char command[128];
    // At most 31 bytes arrive here, so even a name made up of quotes doubles to 62 and fits the
    // 64-byte buffer with its terminator; the full command then stays below 128 bytes.
    if (!QuoteCmdText(text, quoted, sizeof quoted))
        return 0;
    snprintf(command, sizeof command, "Doc_LayerPropertyChange('%d','%d','%s')", row, 2, quoted);
    if (Run(command) != 0)
        return 0;
    KillTimer(TIMER_POPUP);
    RefreshLayers();
    UpdateScrollRange();
    Redraw();
    return 1;
}

int CTabLayer::MoveLayerUp(int row)
{
    char command[64];
    snprintf(command, sizeof command, "Doc_LayerLocateChange('%d','%d')", row, row + 1);
    if (Run(command) != 0)
        return 0;
    // The row rises by one row height, and taking the same amount off the offset keeps it, and its
    // arrow, under the cursor for the next click. MoveLayerDown does the reverse.
    m_Geo.scroll -= LAYER_ROW_HEIGHT;
    RefreshSequence();
    return 1;
}

int CTabLayer::MoveLayerDown(int row)
{
    char command[64];
    snprintf(command, sizeof command, "Doc_LayerLocateChange('%d','%d')", row, row - 1);
    if (Run(command) != 0)
        return 0;
    m_Geo.scroll += LAYER_ROW_HEIGHT;
    RefreshSequence();
    return 1;
}

int CTabLayer::DropLayer(int contentY)
{
    const int target = LayerDropTarget(m_Geo.count, m_nPressedRow, LayerGapFromY(m_Geo.count, contentY));
    // A negative target means that the drop would move nothing. The 0 returned then lets
    // OnLButtonUp treat the press as a plain click.
    if (target < 0)
        return 0;
    char command[64];
    snprintf(command, sizeof command, "Doc_LayerLocateChange('%d','%d')", m_nPressedRow, target);
    if (Run(command) != 0)
        return 0;
    RefreshSequence();
    return 1;
}

void CTabLayer::OnNewLayer()
{
    // Keeps the index within the rows: with three layers and no current one, min(-1, 2) is -1 and
    // max makes it 0. An empty list also sends 0.
    const int row = m_Geo.count > 0 ? std::max(0, std::min(m_Geo.current, m_Geo.count - 1)) : 0;
    char command[64];
    snprintf(command, sizeof command, "Doc_NewLayer('%d')", row);
    if (Run(command) == 0)
        RefreshSequence();
}

void CTabLayer::OnDeleteLayer()
{
    if (IsOpenFramePending() || m_Geo.current < 0)
        return;
    char command[64];
    snprintf(command, sizeof command, "Doc_DeleteLayer('%d')", m_Geo.current);
    if (Run(command) != 0)
        return;
    // The list is now one row shorter. Moving the offset back by a row keeps the rows below the
    // deleted one in place, and the lower limit of 0 covers a list scrolled by less than a row.
    m_Geo.scroll = std::max(0, m_Geo.scroll - LAYER_ROW_HEIGHT);
    RefreshSequence();
}

void CTabLayer::OnMergeDownLayer()
{
    if (IsOpenFramePending() || m_Geo.current < 0)
        return;
    char command[64];
    snprintf(command, sizeof command, "Doc_MergeDownLayer('%d')", std::min(m_Geo.current, m_Geo.count - 1));
    if (Run(command) != 0)
        return;
    m_Geo.scroll = std::max(0, m_Geo.scroll - LAYER_ROW_HEIGHT);
    RefreshSequence();
}

void CTabLayer::OnOpenLayer()
{
    if (m_Geo.current < 0)
        return;
    char command[64];
    // Sends the index just above the current layer: with row 1 current out of three, the argument
    // is 2.
    snprintf(command, sizeof command, "Doc_OpenLayer('%d')", std::min(m_Geo.current, m_Geo.count - 1) + 1);
    if (Run(command) == 0)
        RefreshSequence();
}

void CTabLayer::OnSaveLayer()
{
    // Saving changes no layer, so it reads the document directly instead of sending a command, and
    // no refresh follows.
    const CLayer* layer = m_pDoc ? m_pDoc->GetCurLayer() : nullptr;
    if (!layer)
        return;
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "PNG File(*.png)|*.png||", this);
    if (dlg.DoModal() != IDOK)
        return;
    CLPImageCodec codec;
    if (codec.SaveFileWithAlpha(dlg.m_ofn.lpstrFile, &layer->m_Image) != 0) {
        CWnd* owner = AfxGetMainWnd();
        ::MessageBoxA(owner ? owner->m_hWnd : m_hWnd, g_AppContext.GetText("saveerr"), g_AppContext.GetText("Tittle"),
                      MB_OK);
    }
}

// ---- mouse ----

BOOL CTabLayer::TrySelect(CPoint point)
{
    const int r = m_Geo.RowAt(point);
    // Press and release must fall on the same row. A press on an icon or a name leaves
    // m_nPressedRow at -1, so its release selects nothing.
    return r != m_Geo.current && r != -1 && r == m_nPressedRow && SetCurLayer(r);
}

void CTabLayer::OnLButtonDown(UINT, CPoint point)
{
    if (m_Popup.IsOpen()) {
        CRect popup;
        m_Popup.GetWindowRect(&popup);
        CPoint screen = point;
        ClientToScreen(&screen);
        if (!popup.PtInRect(screen)) {
            // The timer is stopped before the popup closes, as there is nothing left for it to
            // watch.
            KillTimer(TIMER_POPUP);
            // closing applies what the slider shows, as losing activation does
            m_Popup.Apply(FALSE);
            m_Popup.Close();
            InvalidateRect(nullptr, FALSE);
        }
    }
    if (m_Edit.IsOpen()) {
        CRect edit;
        m_Edit.GetWindowRect(&edit);
        ScreenToClient(&edit);
        if (!edit.PtInRect(point))
            m_Edit.Commit();
    }
    const int r = m_Geo.RowAt(point);
    m_nPressedRow = -1;
    if (r != -1) {
        switch (m_Geo.HitPart(point, r, NameTextWidth(r))) {
        case LRP_BLEND_ARROW:
            ShowBlendMenu(r);
            break;
        case LRP_OPACITY_ARROW:
            ShowOpacityPopup(r);
            break;
        case LRP_EYE:
            ToggleLayerVisible(r);
            break;
        case LRP_MOVE_UP:
            MoveLayerUp(r);
            break;
        case LRP_MOVE_DOWN:
            MoveLayerDown(r);
            break;
        case LRP_NAME:
            BeginRename(r);
            break;
        default:
            // A press on the bare part of a row may become a click or a drag. Row 0 is remembered
            // too, so it can be selected, but it cannot be dragged.
            m_nPressedRow = r;
            if (r > 0) {
                // Kept in content coordinates, so that it can be compared with the row positions
                // whatever the scroll offset.
                m_nDragY = point.y + m_Geo.scroll;
                m_bDragging = TRUE;
                // With the capture held, mouse moves and the button release reach this pane even
                // when the cursor is outside it.
                SetCapture();
                SetTimer(TIMER_DRAG, TIMER_DRAG_MS);
            }
            break;
        }
    }
    UpdateCursor(point);
}

void CTabLayer::OnLButtonUp(UINT, CPoint point)
{
    BOOL done = FALSE;
    if (m_bDragging) {
        m_nDragY = point.y + m_Geo.scroll;
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // at once and OnCaptureChanged would otherwise take this for an aborted drag.
        m_bDragging = FALSE;
        ::ReleaseCapture();
        // The drop is tried first; when it moves nothing, a release on the pressed row selects
        // that row.
        done = DropLayer(m_nDragY) || TrySelect(point);
        KillTimer(TIMER_DRAG);
    } else {
        done = TrySelect(point);
    }
    if (!done) {
        // also takes the drag marks away
        RefreshSequence();
    }
    UpdateCursor(point);
}

void CTabLayer::OnCaptureChanged(CWnd* pWnd)
{
    // The capture taken away mid-drag (a message box, another program) ends the drag unsent.
    if (m_bDragging && (!pWnd || pWnd->m_hWnd != m_hWnd)) {
        m_bDragging = FALSE;
        KillTimer(TIMER_DRAG);
        Redraw();
    }
    CPanelView::OnCaptureChanged(pWnd);
}

void CTabLayer::OnMouseMove(UINT, CPoint point)
{
    UpdateCursor(point);
    if (m_bDragging) {
        m_nDragY = point.y + m_Geo.scroll;
        Redraw();
    }
}

void CTabLayer::UpdateCursor(CPoint point)
{
    BOOL hand = FALSE;
    if (!m_bDragging) {
        const int r = m_Geo.RowAt(point);
        if (r != -1) {
            const int part = m_Geo.HitPart(point, r, NameTextWidth(r));
            // The hand appears over parts that react to a click; the bare row, the space outside
            // the rows and a drag in progress show the arrow.
            hand = part != LRP_ROW && part != -1;
        }
    }
    ::SetCursor(hand ? m_hHand : m_hArrow);
}

BOOL CTabLayer::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // TRUE ends the handling, so the default code does not put the class cursor back. Child
    // windows such as the buttons and the editor go to the base class.
    if (nHitTest == HTCLIENT && pWnd == this) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        UpdateCursor(pt);
        return TRUE;
    }
    return CPanelView::OnSetCursor(pWnd, nHitTest, message);
}

void CTabLayer::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_POPUP) {
        CPoint pt;
        ::GetCursorPos(&pt);
        CRect pane;
        GetWindowRect(&pane);
        if (!pane.PtInRect(pt)) {
            if (m_Popup.IsOpen()) {
                // the popup itself may lie outside the pane: the cursor over it keeps it open
                CRect popup;
                m_Popup.GetWindowRect(&popup);
                if (popup.PtInRect(pt))
                    return;
                m_Popup.Apply(FALSE);
                m_Popup.Close();
            }
            if (m_Edit.IsOpen())
                m_Edit.Commit();
            // Reached when the cursor is outside both the pane and the popup and whatever was open
            // has been closed, so the watch ends.
            KillTimer(TIMER_POPUP);
        } else if (!m_Popup.IsOpen() && !m_Edit.IsOpen()) {
            KillTimer(TIMER_POPUP);
        }
        return;
    }
    if (nIDEvent == TIMER_DRAG) {
        // A tick already in the queue can arrive after the drag has ended; it stops the timer and
        // wipes any marks still showing.
        if (!m_bDragging) {
            KillTimer(TIMER_DRAG);
            Redraw();
            return;
        }
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const int h = ClientHeight();
        int step = 0;
        // Holding the cursor above or below the pane scrolls the list by 5 pixels per tick, even
        // when the mouse does not move.
        if (pt.y < 0)
            step = -5;
        else if (pt.y > h)
            step = 5;
        const int before = m_Geo.scroll;
        if (step)
            m_Geo.scroll = m_Geo.ClampScroll(m_Geo.scroll + step, h);
        // The content moves under a resting cursor, so the drag position is worked out on each
        // tick: with the cursor at y 205 and the offset gone from 40 to 45, it becomes 250.
        m_nDragY = pt.y + m_Geo.scroll;
        if (m_Geo.scroll != before) {
            UpdateScrollRange();
            Redraw();
        }
        return;
    }
    CPanelView::OnTimer(nIDEvent);
}
