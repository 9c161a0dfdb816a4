#include "canvas/DesatTool.h"

#include "canvas/BrushEffects.h"
#include "core/CompositeDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

CDesatTool::CDesatTool() : CBrushTool(&m_Panel, "helpdesat", IDI_DESAT_TOOL)
{
    m_szTipKey = "desattip";
    lstrcpynA(m_Panel.m_szPrefix, "DesatTool", sizeof m_Panel.m_szPrefix);
    m_Panel.SetBrushTarget(&m_Stamp, &m_nBrushAlpha);
}

int CDesatTool::BeginStroke()
{
    CBrushTool::BeginStroke();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CDocLockScope lock(&doc);
    m_pLayer = doc.GetCurLayer();
    if (!m_pLayer || !m_pLayer->m_Image.m_pData || !m_SavedImage.DuplicateFrom(&m_pLayer->m_Image)) {
        m_SavedImage.Free();
        m_pLayer = nullptr;
    }
    return 0;
}

void CDesatTool::ApplyStroke()
{
    if (!m_SavedImage.m_pData || !m_pLayer || StrokeInterrupted())
        return;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        // A layer that went away during the stroke is not written.
        if (doc.FindLayer(m_pLayer) < 0)
            return;
        DesaturateStroke(m_StrokeMask, &doc.m_SelMask, m_SavedImage, m_pLayer, m_rcDirty);
    }
    doc.UpdatePreviewRect(m_rcDirty, 2);
}

void CDesatTool::EndStroke()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    const int index = m_pLayer ? doc.FindLayer(m_pLayer) : -1;
    m_SavedImage.Free();
    m_pLayer = nullptr;
    doc.OnLayersChanged();
    // The step holds the layer the stroke greyed, which a key may have made other than the
    // current one meanwhile.
    if (index >= 0)
        RecordLayerStep(index);
}
