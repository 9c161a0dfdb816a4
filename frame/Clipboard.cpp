#include "frame/Clipboard.h"

// Not yet: the clipboard.
void ClipboardCopy(CCompositeDoc*) {}
BOOL ClipboardCut(CCompositeDoc*, DWORD) { return TRUE; }
BOOL ClipboardPaste(CCompositeDoc*) { return TRUE; }
