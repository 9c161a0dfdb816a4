/*
 * Each command lets an edit function change the document and, only if that returns nonzero, calls
 * RecordChange for the layer notice and the history step. The selection commands return 0 on
 * refusal, while the two deletes return 1 either way.
 */
#include "frame/SelectionCommands.h"

#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "core/SelectionEdit.h"
#include "engine/SegmentShrink.h"
#include "foundation/AppContext.h"

void RecordChange(CCompositeDoc* doc, int type, int param, const char* key)
{
    doc->OnLayersChanged();
    // Without a layer history the change still stands; it just gets no step.
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(doc, type, param, g_AppContext.GetTextBuf(key));
}

int SelectAll(CCompositeDoc* doc)
{
    if (!SelectWholeCanvas(doc))
        return 0;
    // A mask step passes -1 as param, where the deletes pass the current layer's index.
    RecordChange(doc, HIS_MASK_PIXELS, -1, "His_select");
    return 1;
}

int SelectNone(CCompositeDoc* doc)
{
    if (!DropSelection(doc))
        return 0;
    RecordChange(doc, HIS_MASK_PIXELS, -1, "His_selectnone");
    return 1;
}

int InvertSelection(CCompositeDoc* doc)
{
    if (!InvertSelectionMask(doc))
        return 0;
    RecordChange(doc, HIS_MASK_PIXELS, -1, "His_select");
    return 1;
}

// Without a selection or a layer to delete in, the delete is done with nothing to record.
int DeleteSelection(CCompositeDoc* doc, DWORD colour)
{
    if (DeleteBySelection(doc, colour, TRUE))
        RecordChange(doc, HIS_LAYER_PIXELS, doc->GetCurLayerIndex(), "His_delete");
    return 1;
}

int DeleteOutsideSelection(CCompositeDoc* doc, DWORD colour)
{
    // FALSE deletes outside the selection, TRUE inside it.
    if (DeleteBySelection(doc, colour, FALSE))
        RecordChange(doc, HIS_LAYER_PIXELS, doc->GetCurLayerIndex(), "His_deleteinv");
    return 1;
}

int SmartShrinkSelection(CCompositeDoc* doc)
{
    if (!ShrinkSelectionToSegments(doc))
        return 0;
    RecordChange(doc, HIS_MASK_PIXELS, -1, "smartin");
    return 1;
}
