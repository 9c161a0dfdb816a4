#include "canvas/CameraTool.h"

#include "canvas/BrushEffects.h"
#include "canvas/ToolPlatform.h"
#include "core/CompositeDoc.h"
#include "core/IImageView.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

CCameraTool::CCameraTool()
    : CBrushTool(&m_Panel, "cameratoolhelp", IDI_CLONE_TOOL),
      m_pTempLayer(nullptr),
      m_bPickSource(TRUE),
      m_ptSource({0, 0}),
      m_ptOffset({0, 0}),
      m_pSrcLayer(nullptr)
{
    m_szTipKey = "cameratooltip";
    lstrcpynA(m_Panel.m_szPrefix, "CameraTool", sizeof m_Panel.m_szPrefix);
    m_Panel.SetBrushTarget(&m_Stamp, &m_nBrushAlpha);
}

BOOL CCameraTool::Activate()
{
    m_bPickSource = TRUE;
    return CBrushTool::Activate();
}

BOOL CCameraTool::OnSetCursor(RECT rcView, int x, int y)
{
    if (!m_bPickSource)
        return CBrushTool::OnSetCursor(rcView, x, y);
    CToolPlatform& platform = ToolPlatform();
    platform.SetCursor(platform.LoadCursor(IDC_CLONE_PICK_CURSOR));
    return TRUE;
}

int CCameraTool::OnRButtonDown(UINT, int, int)
{
    if (!m_bPickSource) {
        m_bPickSource = TRUE;
        m_ptOffset = {0, 0};
    }
    return 1;
}

int CCameraTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return 0;
    const POINT p = m_pView->ClientToImage(x, y);
    if (m_bPickSource) {
        m_bPickSource = FALSE;
        m_ptSource = p;
        m_ptOffset = {0, 0};
        return 1;
    }
    // A painting click on the source point itself leaves the offset unfixed: that stroke copies
    // the layer onto itself, and the next painting click fixes it.
    if (m_ptOffset.x == 0 && m_ptOffset.y == 0)
        m_ptOffset = {p.x - m_ptSource.x, p.y - m_ptSource.y};
    m_pSrcLayer = g_AppContext.m_CompositeDoc.GetCurLayer();
    return CBrushTool::OnLButtonDown(nFlags, x, y);
}

int CCameraTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    // A right click during a stroke asks for a new source, but the stroke still ends with the
    // button: the base ends only a stroke that runs.
    return CBrushTool::OnLButtonUp(nFlags, x, y);
}

int CCameraTool::BeginStroke()
{
    CBrushTool::BeginStroke();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    m_pTempLayer = doc.GetLayerCount() > 0 ? doc.InsertNewLayer(doc.GetCurLayerIndex(), LAYER_KIND_IMAGE) : nullptr;
    return 0;
}

void CCameraTool::ApplyStroke()
{
    if (!m_pTempLayer || StrokeInterrupted())
        return;
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        // Layers that went away during the stroke are neither read nor written.
        if (doc.FindLayer(m_pTempLayer) < 0 || !m_pSrcLayer || doc.FindLayer(m_pSrcLayer) < 0)
            return;
        CloneStroke(m_StrokeMask, &doc.m_SelMask, *m_pSrcLayer, m_ptOffset, &m_pTempLayer->m_Image, m_rcDirty);
    }
    doc.UpdatePreviewRect(m_rcDirty, 2);
}

void CCameraTool::EndStroke()
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    // Whoever took the temporary layer out of the document (an undo replaying a snapshot) has
    // deleted it too: it is only merged while the stroke is uninterrupted and it is still there.
    // A stroke that could not be merged is gone and records no step.
    const int merged = MergeStrokeLayer(m_pTempLayer);
    m_pTempLayer = nullptr;
    m_pSrcLayer = nullptr;
    doc.OnLayersChanged();
    if (merged >= 0)
        RecordLayerStep(merged);
}
