/*
 * Re-estimates the matte under the brush from a picked foreground and background colour. KindAt
 * sorts image points by the two contour masks, and that decides whether a press picks a colour or
 * starts a stroke, and which cursor shows. The stroke itself runs through CBrushTool, which this
 * class feeds only while m_bStroking is set. Meanwhile the view shows m_Display, a picture owned
 * here, so it has to be detached from the view before it is freed.
 */
#include "canvas/SmartAdjustTool.h"

#include <vector>

#include "canvas/BrushEffects.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/IImageView.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

namespace {

CMatteDoc& Matte()
{
    return g_AppContext.m_MatteDoc;
}

// What lies under an image point, read at the point clamped into each contour's raster (a
// click in the canvas's margin reads the picture's nearest edge).
enum PointKind { POINT_FOREGROUND, POINT_BACKGROUND, POINT_BAND };

PointKind KindAt(POINT p)
{
    CMatteDoc& doc = Matte();
    const CLPChannel* inner = doc.GetInnerMask();
    const CLPChannel* outer = doc.GetOuterMask();
    // Only the full value 255 counts as inside a contour; an inner value of 254 is not yet
    // foreground. The inner mask is asked first, so it wins over the outer one.
    if (ClampedChannelValue(*inner, p.x, p.y) == 255)
        return POINT_FOREGROUND;
    // Without outer pixels no point is background: whatever is not foreground counts as band.
    if (outer->m_pData && ClampedChannelValue(*outer, p.x, p.y) != 255)
        return POINT_BACKGROUND;
    return POINT_BAND;
}

}  // namespace

CSmartAdjustTool::CSmartAdjustTool()
    : CBrushTool(&m_Panel, "smartadjhelp", IDI_SMARTADJ_TOOL), m_bStroking(0), m_bBrushCursor(0)
{
    m_szTipKey = "smartadjtip";
    lstrcpynA(m_Panel.m_szPrefix, "SmartAdjustTool", sizeof m_Panel.m_szPrefix);
    m_Panel.SetBrushTarget(&m_Stamp, &m_nBrushAlpha);
    BuildSmartAdjustRamp(m_Ramp);
}

BOOL CSmartAdjustTool::SkipsDocumentHistory()
{
    return TRUE;
}

void CSmartAdjustTool::ShowDisplay(BOOL bShow)
{
    if (!m_pView)
        return;
    // Showing needs no more than the redraw below, because OnViewChanged has already handed the
    // image to the view.
    if (!bShow)
        m_pView->SetDisplayImage(nullptr);
    m_pView->Redraw();
}

BOOL CSmartAdjustTool::Activate()
{
    OnViewChanged();
    ShowDisplay(TRUE);
    if (CBrushTool::Activate())
        return TRUE;
    // Refused: the tool box goes on with no tool, and the canvas must not keep showing this
    // tool's picture under the next one.
    ShowDisplay(FALSE);
    m_Display.Free();
    return FALSE;
}

BOOL CSmartAdjustTool::Deactivate()
{
    CBrushTool::Deactivate();
    m_bStroking = 0;
    m_bBrushCursor = 0;
    // The view holds a pointer to m_Display, so it has to let go before the pixels are freed.
    ShowDisplay(FALSE);
    m_Display.Free();
    return TRUE;
}

int CSmartAdjustTool::OnViewChanged()
{
    if (!m_pView)
        return 1;
    const CLPImage* buffer = m_pView->GetViewBuffer();
    CMatteDoc& doc = Matte();
    const CLPImage* source = doc.GetSourceImage();
    // The contours are drawn into a copy, which leaves the view's own buffer as it is. If anything
    // is missing or the copy fails, the view goes back to its own picture.
    if (!buffer || !buffer->m_pData || !source || !source->m_pData || !m_Display.DuplicateFrom(buffer)) {
        m_pView->SetDisplayImage(nullptr);
        return 1;
    }
    // The buffer covers the image rectangle; its columns and rows map to image points on
    // their own.
    const RECT rc = m_pView->GetImageRect();
    // One lookup per column and one per row replace a conversion for each pixel: an 800 x 600
    // buffer takes 1400 conversions instead of 480000.
    std::vector<int> columns(m_Display.m_nWidth), rows(m_Display.m_nHeight);
    for (UINT i = 0; i < m_Display.m_nWidth; ++i)
        columns[i] = m_pView->ClientToImage(rc.left + (int)i, rc.top).x;
    for (UINT j = 0; j < m_Display.m_nHeight; ++j)
        rows[j] = m_pView->ClientToImage(rc.left, rc.top + (int)j).y;
    ShowContoursUnmatted(&m_Display, columns.data(), rows.data(), *doc.GetInnerMask(), *doc.GetOuterMask(), *source);
    m_pView->SetDisplayImage(&m_Display);
    return 1;
}

int CSmartAdjustTool::OnViewRedrawn(CDC* pDC, BOOL bErased)
{
    // Away from the band the old overlay lines are erased and no circle is drawn in their place.
    if (m_bBrushCursor)
        return CBrushTool::OnViewRedrawn(pDC, bErased);
    CXorOverlay::OnViewRedrawn(pDC, bErased);
    EraseXorLines(pDC);
    return 0;
}

int CSmartAdjustTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return 1;
    const POINT p = m_pView->ClientToImage(x, y);
    const PointKind kind = KindAt(p);
    if (kind != POINT_BAND) {
        const CLPImage* source = Matte().GetSourceImage();
        // The mask keeps the low 24 bits of the mean and drops the top byte. The last argument
        // tells the panel which of its two colours to set.
        if (source && source->m_pData)
            m_Panel.SetPickedColour(MeanAround3x3(*source, p.x, p.y).Value() & 0xFFFFFF, kind == POINT_FOREGROUND);
        return 1;
    }
    // A stroke needs the reference colours, so without them the press ends in a message and
    // m_bStroking stays 0.
    if (!m_Panel.HasColours()) {
        ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("smartadjerr"), MB_OK);
        return 1;
    }
    m_bStroking = 1;
    CBrushTool::OnLButtonDown(nFlags, x, y);
    return 1;
}

int CSmartAdjustTool::OnMouseMove(UINT nFlags, int x, int y)
{
    if (m_bStroking && m_bPainting)
        return CBrushTool::OnMouseMove(nFlags, x, y);
    // With no stroke running, the move only takes the cursor along. m_ptLast follows it too, and
    // the overlay is drawn anew.
    m_ptCursor.x = x;
    m_ptCursor.y = y;
    m_ptLast = m_ptCursor;
    if (m_pView)
        m_pView->DrawOverlay();
    return 0;
}

int CSmartAdjustTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    // A press that picked a colour or was turned down started no stroke, so its release must not
    // reach the base.
    if (!m_bStroking)
        return 0;
    m_bStroking = 0;
    return CBrushTool::OnLButtonUp(nFlags, x, y);
}

int CSmartAdjustTool::OnKeyDown(UINT nChar, UINT)
{
    // With both keys down the one pressed last sets the mode, and releasing either calls
    // RestoreMode.
    if (nChar == VK_CONTROL)
        m_Panel.SetTempMode(SMARTADJ_LOWER);
    else if (nChar == VK_SHIFT)
        m_Panel.SetTempMode(SMARTADJ_RAISE);
    return 1;
}

int CSmartAdjustTool::OnKeyUp(UINT nChar, UINT)
{
    if (nChar != VK_CONTROL && nChar != VK_SHIFT)
        return 0;
    m_Panel.RestoreMode();
    return 1;
}

BOOL CSmartAdjustTool::OnSetCursor(RECT rcView, int x, int y)
{
    const PointKind kind = m_pView ? KindAt(m_pView->ClientToImage(x, y)) : POINT_BAND;
    if (kind == POINT_BAND) {
        // Set before the base call, since OnViewRedrawn reads this flag to decide whether the
        // brush circle is drawn.
        m_bBrushCursor = 1;
        return CBrushTool::OnSetCursor(rcView, x, y);
    }
    m_bBrushCursor = 0;
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadCursor(kind == POINT_FOREGROUND ? IDC_PICK_CURSOR : IDC_SMARTADJ_BACK_CURSOR));
    return TRUE;
}

void CSmartAdjustTool::ApplyStroke()
{
    CMatteDoc& doc = Matte();
    const CLPImage* source = doc.GetSourceImage();
    if (!doc.GetMatte()->m_pData || !source || StrokeInterrupted())
        return;
    {
        CDocLockScope lock(&g_AppContext.m_CompositeDoc);
        // The contours, the source and the two colours are only inputs here; the matte and the
        // work image are handed over as pointers.
        SmartAdjustStroke(m_StrokeMask, *doc.GetInnerMask(), *doc.GetOuterMask(), *source,
                          CPixel::FromValue(m_Panel.m_clrFore), CPixel::FromValue(m_Panel.m_clrBack),
                          m_Panel.GetMode(), m_Ramp, doc.GetMatte(), doc.GetWorkImage());
    }
    doc.SetModified();
}

void CSmartAdjustTool::EndStroke()
{
    m_bStroking = 0;
    // The step is recorded before the base ends the stroke, and an interrupted stroke leaves none.
    if (g_AppContext.m_pCutoutHistory && !StrokeInterrupted())
        g_AppContext.m_pCutoutHistory->AddStep(&Matte(), CUTOUT_STEP_PARTS, CUTOUT_MATTE, g_AppContext.GetText(m_szTipKey));
    CBrushTool::EndStroke();
}
