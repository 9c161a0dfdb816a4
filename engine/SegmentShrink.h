// Shrinking a document's selection to the segments that lie wholly inside it.
#pragma once

#include "imaging/WinTypes.h"

class CCompositeDoc;

// The watershed segmentation of what the user sees of the current layer on the canvas (or,
// when that layer is hidden, of the whole picture, the composite copied under the document's
// lock) decides: a pixel stays selected (255) when its segment has no pixel whose selection
// byte is below 128; every other pixel, the segments' borders among them, becomes 0. The
// selection keeps its buffer, also when nothing is left. FALSE, with nothing changed, without a
// selection or a current layer, or when the picture or the segmentation cannot be had.
BOOL ShrinkSelectionToSegments(CCompositeDoc* doc);
