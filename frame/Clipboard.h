// Pictures to and from other programs through the Windows clipboard, as device-independent
// bitmaps (CF_DIB) only.
#pragma once

#include "imaging/WinTypes.h"

class CCompositeDoc;

// The part of the current layer inside the selection, the selection as its transparency.
// Without a selection, with the layer hidden or outside the selection, nothing happens.
void ClipboardCopy(CCompositeDoc* doc);
// Copies, then deletes the selection's content with the current colour; the delete's result.
BOOL ClipboardCut(CCompositeDoc* doc, DWORD colour);
// The clipboard's picture as a new layer above the current one, or as a new document when none
// is open. FALSE only when the picture cannot be copied into the new layer.
BOOL ClipboardPaste(CCompositeDoc* doc);
