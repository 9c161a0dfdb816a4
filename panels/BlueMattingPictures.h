// The pictures the single-colour pane shows: the strip of every hue with what the current
// parameters key out over a checkerboard, and the histogram of the matte's levels above the
// band that shows how the low and high levels map them. Pure pixel work, no window.
#pragma once

#include "engine/BlueMatting.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"

class CLPChannel;

// The strip's size: one column a hue.
enum { HUE_STRIP_WIDTH = 256, HUE_STRIP_HEIGHT = 20 };

// Rows of the level band under the histogram: 8 levels before, a black row, 8 levels after.
enum { LEVEL_BAND_ROWS = 17 };

// Whether the hue strip is drawn for this key colour: only a coloured key, neither grey nor
// near black or white, has hues worth showing.
BOOL HueStripShows(CPixel key);

// Every hue at full saturation and middle brightness, HUE_STRIP_WIDTH x HUE_STRIP_HEIGHT.
BOOL BuildHueStrip(CLPImage* pStrip);

// The strip as params key it out (their levels left out): what is removed shows a
// checkerboard through it. The preview keeps what it held when the keying fails.
void BuildHuePreview(const CLPImage* pStrip, const BlueMattingParams& params, CLPImage* pPreview);

// The picture of the matte's levels, W x H: a histogram of the alpha values 1..255 above a band
// of 17 rows that shows the levels before (top) and after (bottom) the low and high levels map
// them. FALSE when the picture cannot be made (too small, or no memory).
BOOL BuildLevelsPicture(const CLPChannel* pAlpha, int nLow, int nHigh, CLPImage* pImage, int nWidth, int nHeight);
