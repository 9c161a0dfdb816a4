#include "frame/SelectionCommands.h"

// Not yet: the selection commands.
int SelectAll(CCompositeDoc*) { return 0; }
int SelectNone(CCompositeDoc*) { return 0; }
int InvertSelection(CCompositeDoc*) { return 0; }
int DeleteSelection(CCompositeDoc*, DWORD) { return 1; }
int DeleteOutsideSelection(CCompositeDoc*, DWORD) { return 1; }
int SmartShrinkSelection(CCompositeDoc*) { return 0; }
