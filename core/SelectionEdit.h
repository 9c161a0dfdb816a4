// The selection edits of a layered document that need no window: select the whole canvas, drop
// the selection, invert it, and delete what it covers or what it leaves out in the current
// layer. Each works under the document's lock and answers whether it changed the document; the
// caller redoes the composite and records the step.
#pragma once

#include <cstdint>

#include "imaging/LPChannel.h"
#include "imaging/Pixel.h"
#include "imaging/WinTypes.h"

class CLayerDoc;

// The selection byte at a canvas point; outside the mask nothing is selected. The point is a
// layer's offset plus a pixel position, which may lie beyond the range of int.
inline BYTE SelectionAt(const CLPChannel& mask, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < (int64_t)mask.m_nWidth && y < (int64_t)mask.m_nHeight
               ? *mask.GetPixelPtr((int)x, (int)y)
               : 0;
}

// The selection made the canvas's size with every byte 255. FALSE without a layer, or without
// memory for the selection (the old one is then kept as it was).
BOOL SelectWholeCanvas(CLayerDoc* doc);
// FALSE without a layer or without a selection.
BOOL DropSelection(CLayerDoc* doc);
// Each byte b becomes 255 - b; no selection is an empty one, whose inverse is everything, and
// the inverse of everything is no selection at all. FALSE without a layer, or without memory.
BOOL InvertSelectionMask(CLayerDoc* doc);
// Deletes what the selection covers (bInside) or what it leaves out in the current layer. Each
// pixel keeps the weight w of itself: 255 - m inside, m outside, m the selection byte at its
// canvas place (0 beyond the selection's rectangle, also off the canvas). The background has no
// transparency, so it takes colour (a 32-bit pixel value, blue in the low byte) as far as it is
// deleted; an upper layer loses alpha. FALSE, with nothing changed, without a selection or a
// current layer with pixels.
BOOL DeleteBySelection(CLayerDoc* doc, DWORD colour, BOOL bInside);

// Fills the selection on the current layer with colour (alpha ignored) at opacity percent: a
// transparent canvas-sized layer above it takes the colour with alpha m * opacity / 100 (m the
// selection byte; none without a selection) and is merged down, and the result is cut to its
// content (an upper layer). FALSE when the layer cannot be made or merged: the document is then as it was.
BOOL FillSelectionOnLayer(CLayerDoc* doc, CPixel colour, int opacity);
// Paints the band between the selection and grown (the selection grown outwards, canvas-sized)
// on the current layer: alpha max(0, g - m) * opacity / 100, merged down the same way, not cut.
// FALSE, with the document as it was, when the layer cannot be made or merged, or grown is not
// canvas-sized.
BOOL StrokeSelectionOnLayer(CLayerDoc* doc, const CLPChannel& grown, CPixel colour, int opacity);
