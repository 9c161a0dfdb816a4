// Pictures to and from other programs through the Windows clipboard, as device-independent
// bitmaps (CF_DIB) only.
#pragma once

#include "imaging/WinTypes.h"

class CCompositeDoc;
class CLayerDoc;
class CLPImage;

// The part of the current layer inside the selection, the selection as its transparency.
// Without a selection, with the layer hidden or outside the selection, or when no pixel of that
// part is left with any opacity, nothing happens and the clipboard keeps what it holds. TRUE
// only when the part is on the clipboard.
BOOL ClipboardCopy(CCompositeDoc* doc);
// Copies, then deletes the selection's content with the current colour; the delete's result.
// When the copy did not reach the clipboard (nothing to copy, or another program holds the
// clipboard) nothing is deleted and the answer is FALSE.
BOOL ClipboardCut(CCompositeDoc* doc, DWORD colour);
// The clipboard's picture as a new layer above the current one, or as a new document when none
// is open. FALSE only when the picture cannot be copied into the new layer.
BOOL ClipboardPaste(CCompositeDoc* doc);

// Puts image on the clipboard in place of what was there: 32-bit (the alpha as the fourth
// byte) or 24-bit rows, bottom-up. FALSE when there is no memory or the clipboard refuses it.
BOOL WriteDibToClipboard(const CLPImage* image, BOOL b32);
// The clipboard's CF_DIB picture into image (see ReadDibBlock for what is taken); the
// clipboard stays as it was. FALSE when there is none, or it is refused.
BOOL ReadDibFromClipboard(CLPImage* image);
// The part of a layer image placed at canvas offset (x, y) that lies inside the rectangle of
// doc's selection, each pixel's alpha multiplied by the selection there / 255. FALSE without a
// selection, when the layer lies outside its rectangle, or without memory for out.
BOOL GetMaskedLayerPart(const CLPImage* layer, int x, int y, CLPImage* out, const CLayerDoc* doc);
