// What the magic wand selects with one click, without a window: the area of a layer connected to
// the clicked pixel and close to it in colour, or, for a click on a transparent or uncovered
// place, every transparent or uncovered place of the canvas; and how that area is combined
// into the document's selection.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CLayerDoc;

// How a wand result is combined into the selection (the order of the mode buttons).
enum { WAND_NEW = 0, WAND_ADD = 1, WAND_SUBTRACT = 2 };

// The colour-distance threshold T for a tolerance text 0..99: trunc(t * 442 / 99 as a double),
// so that 99 admits almost half of the largest distance (765). A text that is not a number
// reads as 0.
int MagicWandThreshold(const char* pszTolerance);

// Whether a pixel at colour distance h (|dR| + |dG| + |dB|) joins the area at threshold T: its
// closeness, 255 up to T / 2 and falling to 0 at T, is not 0. At T = 0 only the seed's own
// colour joins.
inline bool MagicWandAdmits(int h, int threshold)
{
    return h < threshold || h == 0;
}

// The 4-connected area of layer pixels around seed (layer coordinates, inside the layer) whose
// colour (blue, green and red; alpha is not looked at) lies within threshold of the seed's,
// written as 255 into area at the canvas places (layer pixel + (ox, oy)); the fill neither
// crosses nor marks layer pixels off the canvas. area is the canvas, cleared to 0 by the
// caller. A scan-line fill: it keeps row spans still to look at, never one entry a pixel, and
// visits each pixel a bounded number of times. FALSE without memory for its spans (area is then
// partly filled).
BOOL MagicWandFill(const CLPImage& layer, int ox, int oy, POINT seed, int threshold, CLPChannel& area);

// Every canvas place where the layer (at ox, oy) is transparent or absent: 255 there, 0 under
// the layer's pixels whose alpha is not 0. area is the canvas.
void SelectTransparentArea(const CLPImage& layer, int ox, int oy, CLPChannel& area);

// What a click at canvas point seed selects in the current layer of doc, as a canvas-sized
// channel in area: the connected area of close colour when the click hits an opaque pixel of
// the layer, otherwise every transparent or uncovered place. FALSE, with area undefined,
// without a current layer, for a seed off the canvas (*pbOffCanvas set, nothing to select), or
// without memory.
BOOL MagicWandArea(CLayerDoc* doc, POINT seed, int threshold, CLPChannel& area, BOOL* pbOffCanvas);

// Combines area (canvas-sized) into the selection of doc under its lock: new replaces it (area's
// raster is taken over, area is left empty), add adds it (a selection that has none becomes the
// area), subtract takes it away from a selection that has pixels. TRUE when the combination was
// made or had nothing to do (subtract from no selection).
BOOL CombineWandArea(CLayerDoc* doc, CLPChannel& area, int mode);
