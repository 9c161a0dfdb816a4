#include "canvas/FreePaintTool.h"

#include "canvas/BrushStroke.h"
#include "core/CompositeDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <cstring>

CFreePaintTool::CFreePaintTool() : CBrushTool(&m_Panel, "freepainthelp", IDI_PAINT_TOOL), m_pTempLayer(nullptr)
{
    m_szTipKey = "freepaint";
    strcpy(m_Panel.m_szPrefix, "SelEraseTool");
    m_Panel.SetBrushTarget(&m_Stamp, &m_nBrushAlpha);
}

CFreePaintTool::~CFreePaintTool() = default;

int CFreePaintTool::BeginStroke()
{
    CBrushTool::BeginStroke();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    m_pTempLayer = doc.InsertNewLayer(doc.GetCurLayerIndex(), 0);
    return 0;
}

void CFreePaintTool::ApplyStroke()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // After an undo during the drag the stroke's layer went with the document it was in.
    if (!m_pTempLayer || StrokeInterrupted() || doc.FindLayer(m_pTempLayer) < 0)
        return;
    {
        CDocLockScope lock(&doc);
        brush::PaintRect(&m_pTempLayer->m_Image, m_StrokeMask, &doc.m_SelMask,
                         CPixel::FromValue((DWORD)g_AppContext.m_ForeColor), m_rcDirty);
    }
    doc.UpdatePreviewRect(m_rcDirty, 2);
}

void CFreePaintTool::EndStroke()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // A layer the document no longer holds was deleted with whatever removed it (an undo during
    // the drag, which replaced every layer): it is only forgotten here. A stroke that could not
    // be merged is gone and records no step.
    const int merged = MergeStrokeLayer(m_pTempLayer);
    m_pTempLayer = nullptr;
    doc.OnLayersChanged();
    if (merged >= 0)
        RecordLayerStep(merged);
}
