// The arithmetic of the brush tools, apart from any window: the brush tip made from a size and a
// softness, its radius, the strength falloff across a stroke's line, stamping the tip along a
// mouse segment into a stroke mask, and what each brush writes into a document from the mask.
// Everything here works on the rectangle a stamp touched, never on the whole picture, so that a
// stroke on a big photograph costs what the brush covers.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"
#include "imaging/WinTypes.h"

namespace brush {

// The largest size a brush takes and the range of the percentages; settings outside are
// brought inside.
enum { MAX_SIZE = 255 };
int ClampSize(int size);
int ClampPercent(int percent);

// v / 255 truncated, for v from 0 to 255 * 255.
inline unsigned Div255(unsigned v)
{
    return (v * 257u + 257u) >> 16;
}

// Strength by distance from a stroke's line, in hundredths of a pixel: 255 at 0, falling as the
// cube to 7 at 0.99.
void FillFalloff(BYTE falloff[100]);

// A disc of the given size drawn into a square channel of side n centred at (n / 2, n / 2):
// solid inside size - 1, anti-aliased by 16 sub-samples in the band up to size + 1 (where a
// sub-sample counts when it lies within size / 2 of the centre), empty beyond.
BOOL DrawDisc(CLPChannel* disc, int n, int size);

// A brush tip: a disc of the size on a square of side n, blurred with sigma, cut to the box of
// its non-zero pixels and stretched so that its strongest pixel is 255. FALSE when the blur or
// the tip cannot be made or nothing is left (tip unchanged then).
BOOL BuildTip(CLPChannel* tip, int n, int size, double sigma);

// The tip of a brush tool: side 512, sigma softness % of a third of the size.
BOOL BuildStamp(CLPChannel* stamp, int size, int softness);

// The largest whole distance from the tip's centre of a pixel stronger than 128; 0 for none.
int ComputeRadius(const CLPChannel& stamp);

// Stamps the tip along the segment from a to b (image points) into the stroke mask: every pixel
// of the segment's box closer than one pixel to its line places the tip, scaled by the falloff
// at its distance and by alpha; the mask keeps the larger value. Answers the rectangle touched
// (right and bottom exclusive, one pixel of margin, not clipped to the mask).
RECT StampSegment(CLPChannel* mask, const CLPChannel& stamp, const BYTE falloff[100], BYTE alpha, POINT a, POINT b);

// The part of r inside a w x h picture; empty (right <= left) when none.
RECT ClipRect(RECT r, int w, int h);

// What each brush makes of the stroke mask inside rect (canvas coordinates). sel: the edit
// document's selection, or NULL / no pixels for none; where there is one the strength is
// scaled by it. Every function stays within what mask and the documents have in common.

// Paint brush: a canvas-sized layer image whose pixels become colour with the strength as
// alpha, or 0 where the strength is 0.
void PaintRect(CLPImage* layer, const CLPChannel& mask, const CLPChannel* sel, CPixel colour, RECT rect);

// Layer eraser: the layer at offset (lx, ly) recomputed from its saved copy: towards colour and
// opaque on the background, lower alpha on any other layer.
void EraseRect(CLPImage* layer, const CLPImage& saved, int lx, int ly, BOOL bBackground, const CLPChannel& mask,
               const CLPChannel* sel, CPixel colour, RECT rect);

// Restore foreground: work pixels pulled towards the source picture, matte (and work alpha)
// raised from the matte saved at the stroke's start.
void RestoreRect(CLPImage* work, CLPChannel* matte, const CLPImage& source, const CLPChannel& savedMatte,
                 const CLPChannel& mask, RECT rect);

// Selection eraser: the matte lowered from the matte saved at the stroke's start.
void EraseMatteRect(CLPChannel* matte, const CLPChannel& savedMatte, const CLPChannel& mask, RECT rect);

}  // namespace brush
