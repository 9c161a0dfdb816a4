#include "canvas/SelToolBase.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "canvas/ToolPlatform.h"
#include "core/IImageView.h"
#include "core/IViewSource.h"
#include "core/LayerHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"

namespace {

// How far one autoscroll step moves the view, in image pixels.
const int kScrollStep = 64;
// The temporary zoom of Space, and the largest zoom from which it still zooms in.
const double kSpaceZoom = 4.0;
const double kSpaceZoomFrom = 2.0;
// The document is redrawn at most every this many timer ticks while the mask changes.
const int kRedrawTicks = 5;

enum { KEY_CTRL = 1, KEY_SHIFT = 2 };

}  // namespace

int CSelToolBase::s_nTicks = 0;
BOOL CSelToolBase::s_bSpaceZoomed = FALSE;
double CSelToolBase::s_dSavedZoom = 1.0;
POINT CSelToolBase::s_ptSavedOrigin = {0, 0};

CSelToolBase::CSelToolBase(const char* pszHelpKey, int nIconId)
    : CToolBase(&m_PropSel, pszHelpKey, nIconId),
      m_pTarget(nullptr),
      m_bDirty(FALSE),
      m_bMovePending(FALSE),
      m_bMoveAllowed(TRUE),
      m_bDragging(FALSE),
      m_bAutoScroll(FALSE),
      m_nTempMode(0),
      m_nKeyFlags(0),
      m_nScrollDirX(0),
      m_nScrollDirY(0),
      m_ptMouse{0, 0},
      m_ptScrollTarget{0, 0}
{
    m_szHelp[0] = 0;
    m_PropSel.SetOwner(this);
}

CSelToolBase::~CSelToolBase() = default;

CCompositeDoc& CSelToolBase::Doc()
{
    return g_AppContext.m_CompositeDoc;
}

int CSelToolBase::AddSelectionStep(const char* pszTextKey)
{
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    if (!history)
        return 0;
    return history->AddStep(&Doc(), HIS_MASK_PIXELS, -1, g_AppContext.GetText(pszTextKey));
}

BOOL IsSelectionPartial()
{
    const CLPChannel* matte = g_AppContext.m_MatteDoc.GetMatte();
    if (!matte->m_pData)
        return FALSE;
    for (UINT i = 0; i < matte->m_nSize; ++i)
        if (matte->m_pData[i] < 255)
            return TRUE;
    return FALSE;
}

// ---- help, activation ----

const char* CSelToolBase::GetHelpText()
{
    const CString help = g_AppContext.GetText(m_szHelpKey ? m_szHelpKey : "");
    const CString hint = g_AppContext.GetText("normalseltip");
    snprintf(m_szHelp, sizeof m_szHelp, "%s\n\n%s", (const char*)help, (const char*)hint);
    return m_szHelp;
}

BOOL CSelToolBase::Activate()
{
    // Keys let go while another tool was current never reached this one.
    m_nKeyFlags = 0;
    m_nTempMode = 0;
    m_pTarget = GetTargetMask();
    m_PropSel.SetMode(CPropSel::MODE_NEW);
    return TRUE;
}

BOOL CSelToolBase::Deactivate()
{
    if (m_bDragging && m_bClearedAtStart) {
        // An edit left unfinished has already taken the old mask away: that change keeps a
        // step, so that undo gives the old mask back.
        m_bDragging = FALSE;
        Redraw();
        Commit();
    }
    m_bClearedAtStart = FALSE;
    if (!IsMaskNonEmpty()) {
        // An all-zero mask becomes no mask at all. A nudge that emptied it is still the user's
        // edit: it keeps its step, or undo would skip back past it.
        ClearTargetMask();
        if (m_bMovePending)
            CommitMove();
    } else if (m_bMovePending) {
        CommitMove();
    }
    // A drag cut short by leaving the tool is dropped. Only the canvas's capture is given
    // back: another window may hold it now (the tool box's own button, say).
    HWND hView = m_pView ? m_pView->GetHwnd() : nullptr;
    if (m_bDragging || (hView && ToolPlatform().GetCapture() == hView))
        ReleaseMouse();
    m_bDragging = FALSE;
    return TRUE;
}

// ---- the mask ----

CLPChannel* CSelToolBase::GetTargetMask()
{
    return &Doc().m_SelMask;
}

BOOL CSelToolBase::HasTargetMask()
{
    if (!m_pTarget)
        m_pTarget = GetTargetMask();
    return m_pTarget && m_pTarget->m_pData;
}

BOOL CSelToolBase::ClearTargetMask()
{
    if (!HasTargetMask())
        return FALSE;
    CDocLockScope lock(&Doc());
    m_pTarget->Free();
    return TRUE;
}

BOOL CSelToolBase::IsMaskNonEmpty()
{
    return HasTargetMask() && !m_pTarget->IsEmpty();
}

SIZE CSelToolBase::GetCanvasSize()
{
    IViewSource* source = m_pView ? m_pView->GetSource() : nullptr;
    if (source)
        return source->GetSize();
    SIZE size = {Doc().m_nWidth, Doc().m_nHeight};
    return size;
}

void CSelToolBase::Redraw()
{
    Doc().OnLayersChanged();
}

int CSelToolBase::Commit()
{
    m_bMovePending = FALSE;
    if (SkipsDocumentHistory())
        return 0;
    return AddSelectionStep(m_szTipKey ? m_szTipKey : "");
}

void CSelToolBase::CommitMove()
{
    m_bMovePending = FALSE;
    if (SkipsDocumentHistory()) {
        Commit();
        return;
    }
    Doc().OnLayersChanged();
    AddSelectionStep("movesel");
}

void CSelToolBase::MoveMask(int dx, int dy)
{
    if (!m_bMoveAllowed || !HasTargetMask())
        return;
    CLPChannel& mask = *m_pTarget;
    const int w = (int)mask.m_nWidth, h = (int)mask.m_nHeight;
    // Without the memory for a copy the mask stays where it is.
    CLPChannel copy;
    if (!copy.CopyFrom(&mask))
        return;
    {
        CDocLockScope lock(&Doc());
        for (int y = 0; y < h; ++y) {
            BYTE* row = mask.GetPixelPtr(0, y);
            const int sy = y - dy;
            for (int x = 0; x < w; ++x) {
                const int sx = x - dx;
                row[x] = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? copy.m_pData[(size_t)sy * w + sx] : 0;
            }
        }
    }
    m_bDirty = TRUE;
    m_bMovePending = TRUE;
}

// ---- mouse bookkeeping, autoscroll ----

int CSelToolBase::OnMouseMove(UINT, int x, int y)
{
    m_ptMouse.x = x;
    m_ptMouse.y = y;
    UpdateAutoScrollDir();
    return 0;
}

int CSelToolBase::OnLButtonDown(UINT, int x, int y)
{
    m_ptMouse.x = x;
    m_ptMouse.y = y;
    UpdateAutoScrollDir();
    return 0;
}

void CSelToolBase::UpdateAutoScrollDir()
{
    m_nScrollDirX = m_nScrollDirY = 0;
    if (!m_pView)
        return;
    // Only along an axis on which the picture fills the view: otherwise there is nothing
    // beyond the edge to scroll to.
    const RECT r = m_pView->GetImageRect();
    if (r.left == 1) {
        if (m_ptMouse.x > r.right)
            m_nScrollDirX = 2;
        else if (m_ptMouse.x < 1)
            m_nScrollDirX = 1;
    }
    if (r.top == 1) {
        if (m_ptMouse.y > r.bottom)
            m_nScrollDirY = 2;
        else if (m_ptMouse.y < 1)
            m_nScrollDirY = 1;
    }
}

void CSelToolBase::AutoScroll()
{
    if (!m_pView)
        return;
    const POINT origin = m_pView->GetOrigin();
    const int step[3] = {0, -kScrollStep, kScrollStep};
    m_ptScrollTarget.x = origin.x + step[m_nScrollDirX];
    m_ptScrollTarget.y = origin.y + step[m_nScrollDirY];
}

int CSelToolBase::OnTimer()
{
    ++s_nTicks;
    if (m_bAutoScroll && m_bDragging && (m_nScrollDirX || m_nScrollDirY))
        AutoScroll();
    if (s_nTicks % kRedrawTicks == 0 && m_bDirty) {
        Redraw();
        m_bDirty = FALSE;
    }
    return 0;
}

// ---- keys ----

int CSelToolBase::OnKeyDown(UINT nChar, UINT nFlags)
{
    switch (nChar) {
    case VK_SHIFT:
        m_nKeyFlags |= KEY_SHIFT;
        break;
    case VK_CONTROL:
        m_nKeyFlags |= KEY_CTRL;
        break;
    case VK_SPACE:
        // The key repeats while held: only its first press zooms.
        if (!(nFlags & 0x4000))
            SpaceZoom(TRUE);
        break;
    case VK_LEFT:
        MoveMask(-1, 0);
        break;
    case VK_UP:
        MoveMask(0, -1);
        break;
    case VK_RIGHT:
        MoveMask(1, 0);
        break;
    case VK_DOWN:
        MoveMask(0, 1);
        break;
    default:
        break;
    }
    if (!m_bDragging && HasTargetMask()) {
        const int temp = (m_nKeyFlags & KEY_SHIFT) ? 1 : (m_nKeyFlags & KEY_CTRL) ? 2 : 0;
        if (temp) {
            m_nTempMode = temp;
            m_PropSel.SetMode(temp);
        }
    }
    return 0;
}

int CSelToolBase::OnKeyUp(UINT nChar, UINT)
{
    // Any release ends a temporary mode, and with it whatever mode the panel showed.
    m_nTempMode = 0;
    m_PropSel.SetMode(CPropSel::MODE_NEW);
    if (nChar == VK_SHIFT)
        m_nKeyFlags &= (BYTE)~KEY_SHIFT;
    else if (nChar == VK_CONTROL)
        m_nKeyFlags &= (BYTE)~KEY_CTRL;
    else if (nChar == VK_SPACE)
        SpaceZoom(FALSE);
    return 0;
}

void CSelToolBase::SpaceZoom(BOOL bDown)
{
    if (!m_pView)
        return;
    const POINT p = m_ptMouse;
    if (!bDown) {
        if (s_bSpaceZoomed) {
            // Back to the zoom before, around the image point now under the pointer.
            const POINT q = m_pView->ClientToImage(p.x, p.y);
            m_pView->SetZoom(s_dSavedZoom, FALSE);
            const POINT origin = m_pView->GetOrigin();
            const POINT now = m_pView->ClientToImage(p.x, p.y);
            m_pView->SetOrigin(origin.x + q.x - now.x, origin.y + q.y - now.y, FALSE);
            m_pView->Redraw();
        }
        s_bSpaceZoomed = FALSE;
        return;
    }
    IViewSource* source = m_pView->GetSource();
    if (!source || s_bSpaceZoomed || m_pView->GetZoom() > kSpaceZoomFrom)
        return;
    const POINT q = m_pView->ClientToImage(p.x, p.y);
    const SIZE size = source->GetSize();
    if (q.x < 1 || q.y < 1 || q.x >= size.cx || q.y >= size.cy)
        return;
    s_dSavedZoom = m_pView->GetZoom();
    s_ptSavedOrigin = m_pView->GetOrigin();
    m_pView->SetZoom(kSpaceZoom, FALSE);
    // The pointed image point stays under the pointer: the origin moves by what the zoom moved
    // it, as the view itself converts.
    const POINT origin = m_pView->GetOrigin();
    const POINT now = m_pView->ClientToImage(p.x, p.y);
    m_pView->SetOrigin(origin.x + q.x - now.x, origin.y + q.y - now.y, TRUE);
    s_bSpaceZoomed = TRUE;
}

// ---- capture ----

void CSelToolBase::CaptureMouse()
{
    if (m_pView && m_pView->GetHwnd())
        ToolPlatform().SetCapture(m_pView->GetHwnd());
}

void CSelToolBase::ReleaseMouse()
{
    ToolPlatform().ReleaseCapture();
}
