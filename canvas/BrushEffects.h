// What the desaturate, smart-adjust and clone brushes and the inner-contour sampling tool do to
// pixels, apart from their windows: each brush hands its stroke mask (the strength 0-255 the
// stroke reached at every canvas pixel) and the documents' rasters to one of these. Built
// natively too, for the tests.
//
// Every walk is limited to an area of the canvas and, inside it, to what every raster it reads
// or writes covers: the stroke mask keeps the size the picture had when the tool was chosen,
// while the documents may have changed size since.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "imaging/WinTypes.h"

class CLayer;

// ---- desaturate ----

// S moved toward its own grey by f / 255; its alpha stays.
CPixel DesaturatePixel(CPixel s, int f);

// Greys the layer's pixels under the stroke within area (canvas coordinates), each from its
// copy saved when the stroke began, so that painting over a place again never greys it more
// than the strongest stamp. Where a selection (canvas size, with a buffer) exists, the strength
// is scaled by it and nothing happens outside it.
void DesaturateStroke(const CLPChannel& stroke, const CLPChannel* selection, const CLPImage& saved, CLayer* layer,
                      RECT area);

// ---- clone stamp ----

// Fills the rows of temp (canvas size, at the canvas origin) within area with the pixels of
// source displaced by offset (painting position minus source position): each one's alpha
// scaled by the stroke's strength (and the selection's, where there is one). Where the
// strength is 0 or the displaced point lies outside the source layer the pixel is transparent
// black.
void CloneStroke(const CLPChannel& stroke, const CLPChannel* selection, const CLayer& source, POINT offset,
                 CLPImage* temp, RECT area);

// ---- smart adjust ----

// The strength of the matte that a reference colour pair gives a pixel, before the ramp: where
// P lies on the line from the background colour B (0) to the foreground colour F (255), from
// the three colours' distances. 255 for P = F = B.
int SmartAdjustLevel(CPixel fore, CPixel back, CPixel p);

// The ramp that makes a level a matte value: 0 up to 32, 255 from 224, linear between.
void BuildSmartAdjustRamp(BYTE ramp[256]);

// Which way a stroke may move the matte.
enum SmartAdjustMode { SMARTADJ_BOTH = 0, SMARTADJ_RAISE = 1, SMARTADJ_LOWER = 2 };

// Where the contours leave no doubt: inside the inner contour (any value but 0) or outside the
// outer one (where there is an outer contour: any value but 255 there, as the inside/outside
// matting reads it). The smart adjust paints only the undecided band between them.
BOOL InKnownContourArea(const CLPChannel& inner, const CLPChannel& outer, int x, int y);

// One application of a smart-adjust stroke. For every pixel the stroke reached in the band
// between the contours, the matte is blended toward the ramped level of the source pixel by the
// stroke's strength; mode RAISE skips pixels whose level lies below the work image's alpha,
// LOWER those above it. Afterwards the work image's alpha is the matte wherever both exist.
// Blending with the matte's current value on every application makes repeated passes
// converge to the level.
void SmartAdjustStroke(const CLPChannel& stroke, const CLPChannel& inner, const CLPChannel& outer,
                       const CLPImage& source, CPixel fore, CPixel back, int mode, const BYTE ramp[256],
                       CLPChannel* matte, CLPImage* work);

// The mean of the 3 x 3 pixels around (x, y), each channel's sum divided by 9, alpha 255. The
// point is clamped into the picture first, and so is every neighbour: at an edge the edge's own
// pixels stand in for those beyond it, never the opposite edge's. Black for an empty picture.
CPixel MeanAround3x3(const CLPImage& image, int x, int y);

// The value of a channel at a point clamped into it; 0 for a channel without a buffer.
BYTE ClampedChannelValue(const CLPChannel& channel, int x, int y);

// Replaces every pixel of display whose image point lies in a known contour area by the
// source's pixel there, opaque, so that those areas show as the untouched picture and the
// undecided band as the matte. Display pixel (i, j) shows image point (columns[i], rows[j]), each clamped
// into the picture.
void ShowContoursUnmatted(CLPImage* display, const int* columns, const int* rows, const CLPChannel& inner,
                          const CLPChannel& outer, const CLPImage& source);

// ---- inner-contour sampling ----

// Whether (x, y) can be added to the inner contour: the inner mask has pixels, the point lies
// inside it but off its first column and row, inside the outer mask where there is one, and is
// not already in the inner contour.
BOOL CanAddToInnerContour(const CLPChannel& inner, const CLPChannel& outer, int x, int y);
