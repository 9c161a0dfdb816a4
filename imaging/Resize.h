// Resampling of images and channels: scaling of a rectangle of an image or a channel to any
// size (bilinear, corner-aligned; a box average when a side is one pixel), exact area
// shrinking and a two-sample shrink. The cubic scaling of whole images is CCubicResize.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

// Scales the rectangle x0, y0, rw x rh of src into dst, which is (re)created at w x h
// unless it already has that size. -1 for rw or rh means up to the right or bottom edge.
// Returns 1, or 0 when the destination cannot be created or the rectangle does not lie
// inside the source.
int ResizeImageRect(const CLPImage* src, CLPImage* dst, int w, int h, int x0, int y0, int rw, int rh);
int ResizeChannelRect(const CLPChannel* src, CLPChannel* dst, int w, int h, int x0, int y0, int rw, int rh);

// Shrink the whole source into a destination that the caller has created at w x h, w and h
// not above the source's, by exact area averaging. Return 1, or 0 when the sizes do not fit.
int ShrinkImageArea(const CLPImage* src, CLPImage* dst, int w, int h);
int ShrinkChannelArea(const CLPChannel* src, CLPChannel* dst, int w, int h);

// Shrinks the whole source into a destination that the caller has created at w x h,
// blending two samples per axis. Returns 1, or 0 when the sizes do not fit.
int ShrinkImage2Tap(const CLPImage* src, CLPImage* dst, int w, int h);
