#include "canvas/MagicSelTool.h"

#include "canvas/ToolPlatform.h"
#include "core/IImageView.h"
#include "core/MagicWand.h"
#include "res/resource.h"

CMagicSelTool::CMagicSelTool() : CSelToolBase("helpmagicsel", IDI_MAGIC_SEL), m_nThreshold(0), m_ptSeed{0, 0}
{
    // The property bar shows the wand's own panel with the tolerance, never the base's.
    m_pPanel = &m_PropMagicSel;
    m_szTipKey = "magicseltip";
    // A click, never a drag: nothing to scroll.
    m_bAutoScroll = FALSE;
}

int CMagicSelTool::GetWandMode()
{
    // The base sets the temporary mode from Shift and Ctrl on its own hidden panel; the help
    // text promises them for the wand as well.
    if (m_nTempMode == CPropSel::MODE_ADD || m_nTempMode == CPropSel::MODE_SUBTRACT)
        return m_nTempMode;
    return m_PropMagicSel.GetMode();
}

int CMagicSelTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    CSelToolBase::OnLButtonDown(nFlags, x, y);
    if (!m_pView)
        return 0;
    // A nudge not yet recorded keeps its own step before the click's.
    if (m_bMovePending)
        CommitMove();
    m_ptSeed = m_pView->ClientToImage(x, y);
    // The selection is replaced only once the new area exists, so that a click that fails
    // leaves it as it was, with no step.
    if (!MagicSelect())
        return 0;
    Redraw();
    Commit();
    return 0;
}

BOOL CMagicSelTool::MagicSelect()
{
    const CString& tolerance = m_PropMagicSel.m_szTolerance;
    m_nThreshold = MagicWandThreshold((LPCSTR)tolerance);
    const int mode = GetWandMode();
    CCompositeDoc& doc = Doc();
    CLPChannel area;
    BOOL bOffCanvas = FALSE;
    if (!MagicWandArea(&doc, m_ptSeed, m_nThreshold, area, &bOffCanvas)) {
        if (!bOffCanvas)
            return FALSE;
        // Nothing to select off the canvas: a new selection is no selection.
        if (mode == CPropSel::MODE_NEW && HasTargetMask())
            ClearTargetMask();
        return TRUE;
    }
    return CombineWandArea(&doc, area, mode);
}

BOOL CMagicSelTool::OnSetCursor(RECT, int, int)
{
    CToolPlatform& platform = ToolPlatform();
    UINT id = IDC_WAND_CURSOR;
    if (GetWandMode() == CPropSel::MODE_ADD)
        id = IDC_WAND_ADD_CURSOR;
    else if (GetWandMode() == CPropSel::MODE_SUBTRACT)
        id = IDC_WAND_SUBTRACT_CURSOR;
    platform.SetCursor(platform.LoadCursor(id));
    return TRUE;
}
