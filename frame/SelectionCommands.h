// The selection commands of the layered document: select all, none and the inverse, delete
// inside or outside the selection, and shrink the selection to the segments that lie wholly
// inside it. The change itself is core/SelectionEdit's or engine/SegmentShrink's; here the
// document is told that its layers changed and the change becomes one step in the layer
// history. A result of 0 is a refusal (the interpreter answers E_FAIL).
#pragma once

#include "imaging/WinTypes.h"

class CCompositeDoc;

// After a change of the document: the composite is redone and the change becomes one step of
// the layer history, named by the text of key.
void RecordChange(CCompositeDoc* doc, int type, int param, const char* key);

int SelectAll(CCompositeDoc* doc);
int SelectNone(CCompositeDoc* doc);
int InvertSelection(CCompositeDoc* doc);
// colour: the current colour as a 32-bit pixel value (blue in the low byte).
int DeleteSelection(CCompositeDoc* doc, DWORD colour);
int DeleteOutsideSelection(CCompositeDoc* doc, DWORD colour);
int SmartShrinkSelection(CCompositeDoc* doc);
