#include "canvas/FreeForePaintTool.h"

#include "canvas/BrushStroke.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "res/resource.h"

#include <cstring>

CFreeForePaintTool::CFreeForePaintTool() : CBrushTool(&m_Panel, "forepainthelp", IDI_PAINT_TOOL)
{
    m_szTipKey = "forepainttip";
    strcpy(m_Panel.m_szPrefix, "FreeForePaintTool");
    m_Panel.SetBrushTarget(&m_Stamp, &m_nBrushAlpha);
}

CFreeForePaintTool::~CFreeForePaintTool() = default;

BOOL CFreeForePaintTool::SkipsDocumentHistory()
{
    return TRUE;
}

int CFreeForePaintTool::BeginStroke()
{
    CBrushTool::BeginStroke();
    SaveMatte(&m_SavedMatte);
    return 0;
}

// Each move pulls the pixels under the segment just painted: a place the brush goes over
// again is pulled again, while the rest of the stroke is left as it is, so that a move costs
// what the brush covers.
void CFreeForePaintTool::ApplyStroke()
{
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;
    const CLPImage* source = matteDoc.GetSourceImage();
    if (!source || !m_SavedMatte.m_pData || StrokeInterrupted())
        return;
    {
        CDocLockScope lock(&g_AppContext.m_CompositeDoc);
        brush::RestoreRect(matteDoc.GetWorkImage(), matteDoc.GetMatte(), *source, m_SavedMatte, m_StrokeMask,
                           m_rcDirty);
    }
    matteDoc.SetModified();
}

void CFreeForePaintTool::EndStroke()
{
    CMatteDoc& matteDoc = g_AppContext.m_MatteDoc;
    const BOOL bPainted = m_SavedMatte.m_pData && !StrokeInterrupted();
    if (bPainted && g_AppContext.m_pCutoutHistory)
        g_AppContext.m_pCutoutHistory->AddStep(&matteDoc, CUTOUT_STEP_PARTS, CUTOUT_MATTE | CUTOUT_WORK,
                                               g_AppContext.GetText(m_szTipKey));
    matteDoc.SetModified();
    m_SavedMatte.Free();
    CBrushTool::EndStroke();
}
