/*
 * Runs one text editing session at a time on a CTextLayer of the shared document. BeginEdit binds
 * the layer and fills the dialog; after that each dialog change comes back through OnTextChanged,
 * which copies the text into the layer and has RenderText swap in new pixels, until EndEdit or
 * CancelEdit closes the session. Mouse events either start a session, drag the open box or finish
 * the text. The layer pointer is held between events, so it is used only after EditedLayer has
 * matched the document's change count. Insertions, deletions and OnLayersChanged calls made here
 * are therefore followed by NoteDocument.
 */
#include "canvas/TextTool.h"

#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "engine/TextRender.h"
#include "foundation/AppContext.h"
#include "imaging/LeadByte.h"
#include "res/resource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

// An empty rectangle gets no special treatment and would still stretch the result to its corner,
// so RenderText leaves out the old area of a layer that had no pixels. {0,0,10,10} with {5,5,20,8}
// gives {0,0,20,10}.
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The styles are compared in their byte form, so padding in the struct cannot make equal styles
// differ. x and y start uninitialized: TextStyleToBytes has to fill all TEXT_STYLE_BYTES for the
// comparison to hold.
bool SameStyle(const TextStyle& a, const TextStyle& b)
{
    BYTE x[TEXT_STYLE_BYTES], y[TEXT_STYLE_BYTES];
    TextStyleToBytes(a, x);
    TextStyleToBytes(b, y);
    return memcmp(x, y, sizeof x) == 0;
}

}  // namespace

// The base class is built before m_Panel, so it receives only the panel's address, which
// CToolBase's constructor stores without using it.
CTextTool::CTextTool()
    : CToolBase(&m_Panel, "texthelp", IDI_TEXT_TOOL), m_bEditing(0), m_pLayer(nullptr), m_bExisting(0),
      m_bDlgCreated(0), m_bDragging(0), m_ptDragLayer{0, 0}, m_ptDragStart{0, 0}, m_nSeenChange(0), m_StartStyle(),
      m_szStartText(), m_ptStart{0, 0}
{
    m_szTipKey = "texttip";
    m_Panel.SetOwner(this);
    // Create returns 0 on success, and only then is there a pixel to write.
    if (m_RenderSource.Create(1, 1) == 0)
        m_RenderSource.m_pData[0] = CPixel::FromValue(0);
}

CTextTool::~CTextTool()
{
    if (m_Dlg.m_hWnd)
        m_Dlg.DestroyWindow();
}

BOOL CTextTool::Activate()
{
    if (!m_bDlgCreated) {
        // Set before Create, because the dialog places itself by this rectangle while it
        // initializes.
        m_Dlg.m_rcAnchor = m_Panel.GetAnchorRect();
        if (!m_Dlg.Create(IDD_TEXT_TOOL, AfxGetMainWnd()))
            return FALSE;
        // Until this is set the dialog's Changed finds no tool, so notices raised while the window
        // is being built render nothing. m_bDlgCreated follows only on success, so a failed
        // Activate tries again next time.
        m_Dlg.m_pTool = this;
        m_bDlgCreated = 1;
    }
    return TRUE;
}

BOOL CTextTool::Deactivate()
{
    CancelEdit();
    return TRUE;
}

void CTextTool::FinishPendingWork()
{
    if (m_bEditing)
        EndEdit();
}

void CTextTool::NoteDocument()
{
    m_nSeenChange = Doc().m_nChangeCount;
}

// More than a getter: on a mismatch it ends the whole session, drag and dialog included. Callers
// must expect NULL each time, even if an earlier call in the same session gave a layer.
CTextLayer* CTextTool::EditedLayer()
{
    if (!m_pLayer)
        return nullptr;
    // The commands finish the text before they change the document, and undo and redo leave
    // the tool first. Whatever else changed the document while the text was open may have
    // deleted this layer, and a new one may live at its address since: the pointer is not
    // trusted, not even to compare, and the edit ends here without touching it.
    if (Doc().m_nChangeCount != m_nSeenChange || Doc().FindLayer(m_pLayer) < 0) {
        Forget();
        return nullptr;
    }
    return m_pLayer;
}

void CTextTool::Forget()
{
    m_pLayer = nullptr;
    m_bEditing = 0;
    EndDrag();
    HideDialog();
}

void CTextTool::HideDialog()
{
    if (m_Dlg.m_hWnd && m_Dlg.IsWindowVisible())
        m_Dlg.ShowWindow(SW_HIDE);
}

void CTextTool::EndDrag()
{
    if (!m_bDragging)
        return;
    // Cleared before the release, since ReleaseCapture sends a capture change at once and
    // OnCaptureChanged must then find no drag to end.
    m_bDragging = 0;
    if (m_pView && ToolPlatform().GetCapture() == m_pView->GetHwnd())
        ToolPlatform().ReleaseCapture();
}

int CTextTool::TextLayerAt(int x, int y)
{
    if (!m_pView)
        return -1;
    const POINT p = m_pView->ClientToImage(x, y);
    CCompositeDoc& doc = Doc();
    // The layers are walked themselves rather than through the document's bit mask of the
    // layers at a point, whose bits repeat every 32 layers.
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer* layer = doc.GetLayer(i);
        // Kind and class must both fit, so that the cast OnLButtonDown makes on the returned index
        // yields a layer and not NULL, which would start a new text.
        if (!layer->m_bVisible || layer->m_nKind != LAYER_KIND_TEXT || !dynamic_cast<CTextLayer*>(layer))
            continue;
        const RECT r = layer->GetRect();
        // Right and bottom are exclusive: a box from 10 to 20 is hit at 10 through 19.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return i;
    }
    return -1;
}

// TRUE also means that EditedLayer has just accepted m_pLayer, which OnLButtonDown relies on when
// it reads the layer's position.
BOOL CTextTool::HitBox(int x, int y)
{
    CTextLayer* layer = EditedLayer();
    if (!layer || !m_pView || !layer->m_Image.m_pData)
        return FALSE;
    const POINT p = m_pView->ClientToImage(x, y);
    const RECT r = layer->GetRect();
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void CTextTool::TakeDialogText(CTextLayer* pLayer)
{
    const char* text = m_Dlg.m_strText;
    size_t n = 0;
    while (text[n]) {
        const size_t step = CharBytes(text + n);
        // A character is taken whole or not at all: with one byte of room left, a two-byte
        // character ends the copy.
        if (n + step > CTextLayer::MAX_TEXT)
            break;
        n += step;
    }
    memcpy(pLayer->m_szText, text, n);
    // The whole tail is cleared so that CancelEdit can compare complete buffers; leftovers of a
    // longer earlier text would count as a change.
    memset(pLayer->m_szText + n, 0, sizeof pLayer->m_szText - n);
}

void CTextTool::RenderText()
{
    CTextLayer* layer = EditedLayer();
    if (!layer)
        return;
    const BOOL hadPixels = layer->m_Image.m_pData != nullptr;
    const RECT old = layer->GetRect();

    layer->m_Style = m_Dlg.m_Style;
    // The style copied from the dialog brings that style's text pointer along, so it is set to
    // this layer's own buffer before rendering.
    layer->m_Style.text = layer->m_szText;
    // Rendered aside and swapped in under the lock: the merge thread may be reading the layer.
    CLPImage image;
    CTextRender render;
    render.SetImages(&m_RenderSource, &image);
    const BOOL drawn = render.Process(&layer->m_Style) == 0 && image.m_pData;
    BOOL empty = TRUE;
    if (drawn) {
        // No content: not a pixel with any coverage.
        const size_t count = (size_t)image.m_nWidth * image.m_nHeight;
        for (size_t i = 0; i < count && empty; ++i)
            empty = image.m_pData[i].alpha == 0;
    }
    // empty is still TRUE when rendering failed, so that case gets the block too. If the block
    // cannot be made either, the layer keeps its previous pixels.
    if (empty) {
        // An empty text stays visible and clickable as a small white block.
        if (image.Create(10, 10) != 0)
            return;
        // Filling all four bytes of each pixel sets alpha to 255 along with the colour, which
        // makes the block opaque.
        memset(image.m_pData, 0xFF, (size_t)10 * 10 * 4);
    }
    {
        CDocLockScope lock(&Doc());
        layer->m_Image.SwapWith(image);
    }
    const RECT now = layer->GetRect();
    // The old area is refreshed as well, or a text shrinking from 100 to 60 pixels wide would
    // leave its last 40 columns on screen.
    Doc().UpdatePreviewRect(hadPixels ? Union(old, now) : now, 1);
}

BOOL CTextTool::BeginEdit(CTextLayer* pLayer, int x, int y)
{
    CCompositeDoc& doc = Doc();
    if (pLayer) {
        m_pLayer = pLayer;
        m_bExisting = 1;
        m_Dlg.m_Style = pLayer->m_Style;
        // Only the dialog's copy is raised. A layer stored with size 1 shows 2 here while
        // m_StartStyle keeps 1, so once it is rendered again CancelEdit sees a change.
        m_Dlg.m_Style.size = std::max<int32_t>(2, m_Dlg.m_Style.size);
        m_Dlg.m_strText = pLayer->m_szText;
        m_StartStyle = pLayer->m_Style;
        memcpy(m_szStartText, pLayer->m_szText, sizeof m_szStartText);
        m_ptStart = POINT{pLayer->m_x, pLayer->m_y};
        NoteDocument();
    } else {
        CTextLayer* layer = new (std::nothrow) CTextLayer;
        // The nothrow allocation gives NULL on failure. Deleting NULL does nothing, so one exit
        // serves both a missing layer and a missing view.
        if (!layer || !m_pView) {
            delete layer;
            return FALSE;
        }
        const POINT p = m_pView->ClientToImage(x, y);
        layer->m_x = p.x;
        layer->m_y = p.y;
        layer->SetName("");
        m_Dlg.m_strText = "";
        doc.InsertLayer(layer, doc.GetCurLayerIndex());
        m_pLayer = layer;
        m_bExisting = 0;
        // Has to come between the insertion and RenderText, whose EditedLayer check would
        // otherwise take the insertion for someone else's change and forget the new layer.
        NoteDocument();
        RenderText();
    }
    // Set before the redraw, because OnViewRedrawn draws the box only while this is set.
    m_bEditing = 1;
    // The box shows around the text from the start.
    if (m_pView)
        m_pView->Redraw();
    m_Dlg.ShowStyle();
    m_Dlg.ShowForEdit();
    return TRUE;
}

void CTextTool::OnTextChanged()
{
    CTextLayer* layer = EditedLayer();
    if (!layer)
        return;
    // Text first: RenderText takes only the style from the dialog and reads the text from the
    // layer.
    TakeDialogText(layer);
    RenderText();
}

void CTextTool::OnDialogOK()
{
    EndEdit();
}

void CTextTool::MakeLayerName(const char* text, char name[32])
{
    size_t n = 0;
    while (n < NAME_BYTES && text[n] && text[n] != '\r' && text[n] != '\n') {
        const size_t step = CharBytes(text + n);
        // A line break is never the second byte of a character; a lead byte before one stands
        // alone.
        if (step == 2 && (text[n + 1] == '\r' || text[n + 1] == '\n')) {
            name[n] = text[n];
            ++n;
            break;
        }
        memcpy(name + n, text + n, step);
        n += step;
    }
    // n is at most 26 here (24 single bytes, then a double-byte character), so at least 6 zero
    // bytes end the name.
    memset(name + n, 0, 32 - n);
}

void CTextTool::EndEdit()
{
    EndDrag();
    CTextLayer* layer = EditedLayer();
    if (!layer) {
        m_bEditing = 0;
        return;
    }
    // Cleared before the work below, so that a repaint draws no box and a FinishPendingWork
    // arriving meanwhile does not finish the text a second time.
    m_bEditing = 0;
    RenderText();
    HideDialog();
    char name[32];
    MakeLayerName(layer->m_szText, name);
    layer->SetName(name);
    CCompositeDoc& doc = Doc();
    const int index = doc.FindLayer(layer);
    // The step comes after the final pixels and name are in the layer. Its number packs the layer
    // kind into the high word and the index into the low word; the mask keeps a negative index
    // from overwriting the kind. Without a history the text is finished all the same, with no
    // step.
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, m_bExisting ? HIS_LAYER_BOTH : HIS_LAYER_INSERTED,
                                              (int)(((DWORD)LAYER_KIND_TEXT << 16) | ((DWORD)index & 0xFFFF)),
                                              g_AppContext.GetTextBuf(m_szTipKey));
    doc.OnLayersChanged();
    m_pLayer = nullptr;
    NoteDocument();
}

void CTextTool::CancelEdit()
{
    EndDrag();
    const BOOL wasEditing = m_bEditing;
    m_bEditing = 0;
    // Fetched before m_pLayer is cleared, since EditedLayer checks that member. When no text is
    // open, as on a plain tool change, this gives NULL and nothing but the hiding is left to do.
    CTextLayer* layer = EditedLayer();
    m_pLayer = nullptr;
    HideDialog();
    if (!m_bExisting) {
        if (layer) {
            CCompositeDoc& doc = Doc();
            // Read before the deletion, which ends the layer's life; the area is needed afterwards
            // to repaint what lay beneath. A new text dropped this way records no step.
            const RECT r = layer->GetRect();
            doc.DeleteLayerPtr(layer);
            doc.UpdatePreviewRect(r, 1);
            doc.OnLayersChanged();
            NoteDocument();
        }
        return;
    }
    if (!layer || !wasEditing)
        return;
    // What was rendered during the edit stays; when that changed the layer it is a change of
    // the document like any other, with its step, so that undo and redo agree with what shows.
    CCompositeDoc& doc = Doc();
    // Position counts too: a text that was only dragged one pixel still gets its step.
    const BOOL changed = !SameStyle(layer->m_Style, m_StartStyle) ||
                         memcmp(layer->m_szText, m_szStartText, sizeof m_szStartText) != 0 ||
                         layer->m_x != m_ptStart.x || layer->m_y != m_ptStart.y;
    if (changed && g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(&doc, HIS_LAYER_BOTH,
                                              (int)(((DWORD)LAYER_KIND_TEXT << 16) | ((DWORD)doc.FindLayer(layer) & 0xFFFF)),
                                              g_AppContext.GetTextBuf(m_szTipKey));
    doc.OnLayersChanged();
    NoteDocument();
}

int CTextTool::OnLButtonDown(UINT, int x, int y)
{
    if (!m_pView)
        return 1;
    if (m_bEditing && !EditedLayer())
        m_bEditing = 0;  // the layer went away under the open text
    if (!m_bEditing) {
        const int index = TextLayerAt(x, y);
        BeginEdit(index >= 0 ? dynamic_cast<CTextLayer*>(Doc().GetLayer(index)) : nullptr, x, y);
        return 1;
    }
    if (HitBox(x, y)) {
        m_ptDragLayer = POINT{m_pLayer->m_x, m_pLayer->m_y};
        // Kept in client coordinates and converted anew at each move, so start and current point
        // go through the same view mapping.
        m_ptDragStart = POINT{x, y};
        m_bDragging = 1;
        ToolPlatform().SetCapture(m_pView->GetHwnd());
    } else {
        // This click only finishes the open text; starting another takes a further click.
        EndEdit();
    }
    return 1;
}

int CTextTool::OnMouseMove(UINT nFlags, int x, int y)
{
    if (!m_bDragging || !m_pView)
        return 0;
    CTextLayer* layer = EditedLayer();
    if (!layer)
        return 1;
    // The button was let go where no release reached the tool: the drag is over.
    if (!(nFlags & MK_LBUTTON)) {
        OnLButtonUp(0, x, y);
        return 1;
    }
    const POINT now = m_pView->ClientToImage(x, y);
    const POINT start = m_pView->ClientToImage(m_ptDragStart.x, m_ptDragStart.y);
    {
        CDocLockScope lock(&Doc());
        // The offset is taken from the start of the drag, not from the previous move, so rounding
        // does not add up. A layer at 40 dragged from image x 100 to 130 lands at 70.
        layer->m_x = m_ptDragLayer.x + (now.x - start.x);
        layer->m_y = m_ptDragLayer.y + (now.y - start.y);
    }
    // The view's whole image area is refreshed, which covers both the place the box left and the
    // one it reached.
    const RECT area = m_pView->GetImageRect();
    const POINT a = m_pView->ClientToImage(area.left, area.top);
    const POINT b = m_pView->ClientToImage(area.right, area.bottom);
    Doc().UpdatePreviewRect(RECT{a.x, a.y, b.x, b.y}, 2);
    return 1;
}

int CTextTool::OnLButtonUp(UINT, int, int)
{
    if (!m_bDragging)
        return 0;
    EndDrag();
    if (EditedLayer()) {
        // The document is told once, at the end of the drag, and not at each move. NoteDocument
        // then accepts that change, so the session stays open.
        Doc().OnLayersChanged();
        NoteDocument();
    }
    return 1;
}

int CTextTool::OnCaptureChanged(HWND hWndNew)
{
    // The view getting the capture itself is no loss, so the drag goes on.
    if (!m_bDragging || (m_pView && hWndNew == m_pView->GetHwnd()))
        return 0;
    // Not released here: the capture is another window's now.
    m_bDragging = 0;
    if (EditedLayer()) {
        Doc().OnLayersChanged();
        NoteDocument();
    }
    return 1;
}

BOOL CTextTool::OnSetCursor(RECT, int x, int y)
{
    CToolPlatform& platform = ToolPlatform();
    HCURSOR cursor;
    // The cursor foretells what OnLButtonDown would do: drag inside the open box, finish outside
    // it, and with no text open edit the layer under the pointer or start a new one.
    if (m_bEditing && EditedLayer())
        cursor = HitBox(x, y) ? platform.LoadStandardCursor(IDC_SIZEALL) : platform.LoadCursor(IDC_TEXT_COMMIT_CURSOR);
    else
        cursor = platform.LoadStandardCursor(TextLayerAt(x, y) >= 0 ? IDC_IBEAM : IDC_CROSS);
    platform.SetCursor(cursor);
    return 1;
}

int CTextTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    // Only after an erasing repaint: XOR drawing over a box still on screen would wipe it out.
    if (m_bEditing && bErased && pDC && m_pView) {
        CTextLayer* layer = EditedLayer();
        if (layer) {
            // Drawn straight on the canvas, not remembered: the next full repaint takes it away.
            const RECT r = layer->GetRect();
            const POINT a = m_pView->ImageToClient(r.left, r.top);
            const POINT b = m_pView->ImageToClient(r.right, r.bottom);
            const int rop = pDC->SetROP2(R2_XORPEN);
            CGdiObject* old = pDC->SelectStockObject(WHITE_PEN);
            pDC->MoveTo(a.x, a.y);
            pDC->LineTo(b.x, a.y);
            pDC->LineTo(b.x, b.y);
            pDC->LineTo(a.x, b.y);
            pDC->LineTo(a.x, a.y);
            if (old)
                pDC->SelectObject(old);
            pDC->SetROP2(rop);
        }
    }
    return CToolBase::OnViewRedrawn(pDC, bErased);
}
