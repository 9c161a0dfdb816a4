/*
 * Erases from the cut-out matte with brush strokes. BeginStroke saves the matte, each ApplyStroke
 * works out the dirty rectangle from that copy and the stroke mask, and EndStroke frees the copy
 * and records the step. The copy therefore has to last unchanged for the whole stroke.
 */
#include "canvas/SelEraseTool.h"

#include "canvas/BrushStroke.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <cstring>

CSelEraseTool::CSelEraseTool() : CBrushTool(&m_Panel, "eraseseltip", IDI_ERASE_TOOL)
{
    // This text also names the history step that EndStroke records.
    m_szTipKey = "erasesel";
    strcpy(m_Panel.m_szPrefix, "SelEraseTool");
    m_Panel.SetBrushTarget(&m_Stamp, &m_nBrushAlpha);
}

CSelEraseTool::~CSelEraseTool() = default;

BOOL CSelEraseTool::SkipsDocumentHistory()
{
    return TRUE;
}

int CSelEraseTool::BeginStroke()
{
    CBrushTool::BeginStroke();
    SaveMatte(&m_SavedMatte);
    return 0;
}

void CSelEraseTool::ApplyStroke()
{
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;
    CLPChannel* matte = matteDoc.GetMatte();
    if (!matte->m_pData || !m_SavedMatte.m_pData || StrokeInterrupted())
        return;
    {
        CDocLockScope lock(&g_AppContext.m_CompositeDoc);
        // The lock covers only the pixel change; the matte document is marked modified after it is
        // released.
        brush::EraseMatteRect(matte, m_SavedMatte, m_StrokeMask, m_rcDirty);
    }
    matteDoc.SetModified();
}

void CSelEraseTool::EndStroke()
{
    // Nothing was erased from an empty matte, and an undo during the drag took the stroke away.
    const BOOL bErased = m_SavedMatte.m_pData && !StrokeInterrupted();
    // The copy's data pointer is tested above, so the copy can be freed only now.
    m_SavedMatte.Free();
    if (bErased && g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&g_AppContext.m_MatteDoc, CUTOUT_STEP_PARTS, CUTOUT_MATTE,
                                               g_AppContext.GetText(m_szTipKey));
    CBrushTool::EndStroke();
}
