/*
 * Turns a left click into a colour for the colour well: the click becomes an image point, the
 * merged picture is sampled around it under the document's lock, and the mean goes to the well.
 * Without a view, a well or a merged picture with pixels, the click changes nothing.
 */
#include "canvas/PickerTool.h"

#include "canvas/PickSample.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/IImageView.h"
#include "foundation/AppContext.h"
#include "foundation/ColorWell.h"
#include "res/resource.h"

CPickerTool::CPickerTool() : CToolBase(&m_Panel, "pickerhelp", IDI_BK_PICKER), m_pColorWell(nullptr)
{
    m_szTipKey = "pickertip";
    m_Panel.SetOwner(this);
}

int CPickerTool::OnLButtonDown(UINT, int x, int y)
{
    if (!m_pView || !m_pColorWell)
        return 1;
    const POINT p = m_pView->ClientToImage(x, y);
    CCompositeDoc* doc = m_pDoc ? m_pDoc : &g_AppContext.m_CompositeDoc;
    CPixel picked;
    {
        // The merge thread makes the merged picture again when the document changes.
        CDocLockScope lock(doc);
        const CLPImage* merged = doc->GetComposite();
        if (!merged || !merged->m_pData || merged->m_nWidth == 0 || merged->m_nHeight == 0)
            return 1;
        picked = MeanOfPickSamples(*merged, p);
    }
    // Called once the lock's scope has ended, so the document is not held while the well reacts.
    m_pColorWell->SetColor((int)picked.Value());
    return 1;
}

BOOL CPickerTool::OnSetCursor(RECT, int, int)
{
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadCursor(IDC_PICK_CURSOR));
    return TRUE;
}
