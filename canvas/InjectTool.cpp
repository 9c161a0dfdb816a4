/*
 * Turns a click on the canvas into one extra pixel of the document's inner mask and records it as
 * a step of the cut-out history. Activation is refused while that mask has no data, and the click
 * handler tests this again before it writes. Cursor and click both map client coordinates through
 * the view to image coordinates first.
 */
#include "canvas/InjectTool.h"

#include "canvas/BrushEffects.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/IImageView.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

CInjectTool::CInjectTool() : CToolBase(&m_Panel, "injecthelp", IDI_INJECT_TOOL)
{
    m_szTipKey = "injecttip";
}

BOOL CInjectTool::Activate()
{
    if (g_AppContext.m_MatteDoc.GetInnerMask()->m_pData)
        return TRUE;
    ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("injecterr"), MB_OK);
    return FALSE;
}

BOOL CInjectTool::OnSetCursor(RECT, int x, int y)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    if (!m_pView)
        return FALSE;
    const POINT p = m_pView->ClientToImage(x, y);
    if (!CanAddToInnerContour(*doc.GetInnerMask(), *doc.GetOuterMask(), p.x, p.y))
        return FALSE;
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadStandardCursor(IDC_CROSS));
    return TRUE;
}

int CInjectTool::OnLButtonDown(UINT, int x, int y)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    CLPChannel* inner = doc.GetInnerMask();
    if (!inner->m_pData || !m_pView)
        return 0;
    const POINT p = m_pView->ClientToImage(x, y);
    // Column 0 and row 0 are refused too: in a mask 100 wide, x may be 1 to 99. The result is 1
    // here, but 0 for a point the outer mask rules out.
    if (p.x < 1 || p.y < 1 || p.x >= (LONG)inner->m_nWidth || p.y >= (LONG)inner->m_nHeight)
        return 1;
    const CLPChannel* outer = doc.GetOuterMask();
    // The size is tested before the pixel is read, so the read stays inside the outer mask. An
    // outer mask without data restricts nothing.
    if (outer->m_pData && (p.x >= (LONG)outer->m_nWidth || p.y >= (LONG)outer->m_nHeight ||
                           *outer->GetPixelPtr(p.x, p.y) < 255))
        return 0;
    {
        // The contour masks change under the document lock, as every mask a tool edits.
        CDocLockScope lock(&g_AppContext.m_CompositeDoc);
        *inner->GetPixelPtr(p.x, p.y) = 255;
    }
    doc.SetModified();
    // A pixel that was in the contour already is recorded all the same: the click was taken.
    if (g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&doc, CUTOUT_STEP_PARTS, CUTOUT_INNER, g_AppContext.GetText("injecttip"));
    return 1;
}
