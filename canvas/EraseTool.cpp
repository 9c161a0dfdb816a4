/*
 * Lowers the alpha of one layer, or paints on the background layer, by working out the stroke's
 * dirty rectangle from a copy of the image taken when the stroke began. BeginStroke chooses the
 * layer and makes the copy, ApplyStroke writes through the stroke and selection masks, and
 * EndStroke frees the copy and records the step. m_pLayer outlives a stroke, so both later methods
 * look it up in the document again.
 */
#include "canvas/EraseTool.h"

#include "canvas/BrushStroke.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "foundation/AppContext.h"

CEraseTool::CEraseTool() : m_pLayer(nullptr)
{
    m_szHelpKey = "erasehelp";
    m_szTipKey = "erase";
}

CEraseTool::~CEraseTool() = default;

BOOL CEraseTool::SkipsDocumentHistory()
{
    return FALSE;
}

BOOL CEraseTool::Activate()
{
    if (!CBrushTool::Activate())
        return FALSE;
    m_pLayer = g_AppContext.m_CompositeDoc.GetCurLayer();
    // Without a current layer the tool still activates; BeginStroke chooses the layer anew.
    if (m_pLayer && !m_pLayer->m_bVisible) {
        ToolPlatform().MessageBox(nullptr, g_AppContext.GetText("erasewar"), MB_OK);
        // The tool box never deactivates a tool that refused: the mask goes here.
        m_StrokeMask.Free();
        return FALSE;
    }
    return TRUE;
}

int CEraseTool::BeginStroke()
{
    CBrushTool::BeginStroke();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CLayer* current = doc.GetCurLayer();
    // A hidden current layer is not erased: the stroke stays with the layer used before.
    if (current && current->m_bVisible)
        m_pLayer = current;
    else if (doc.FindLayer(m_pLayer) < 0)
        m_pLayer = nullptr;  // the layer used before is gone from the document
    if (m_pLayer)
        m_SavedImage.DuplicateFrom(&m_pLayer->m_Image);
    else
        m_SavedImage.Free();
    return 0;
}

void CEraseTool::ApplyStroke()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    if (!m_SavedImage.m_pData || StrokeInterrupted())
        return;
    const int index = doc.FindLayer(m_pLayer);
    if (index < 0)
        return;
    {
        CDocLockScope lock(&doc);
        // Index 0 is the background layer, which takes the current colour instead of losing alpha.
        brush::EraseRect(&m_pLayer->m_Image, m_SavedImage, m_pLayer->m_x, m_pLayer->m_y, index == 0, m_StrokeMask,
                         &doc.m_SelMask, CPixel::FromValue((DWORD)g_AppContext.m_ForeColor), m_rcDirty);
    }
    doc.UpdatePreviewRect(m_rcDirty, 2);
}

void CEraseTool::EndStroke()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // Read before Free, which wipes out the sign that a stroke had a layer.
    const BOOL bErased = m_SavedImage.m_pData != nullptr;
    m_SavedImage.Free();
    doc.OnLayersChanged();
    // The step is of the layer erased, which need not be the current one.
    const int index = bErased ? doc.FindLayer(m_pLayer) : -1;
    if (index >= 0)
        RecordLayerStep(index);
}
