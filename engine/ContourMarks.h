// Moving the two contour marks of the inside/outside cut-out onto the edges of a segmentation:
// a region that the inner mark touches and that lies wholly inside the outer mark joins the
// inner mark; a region that reaches outside the outer mark and that the inner mark does not
// touch leaves the outer mark. Both the side pane (on the worker's segmentation) and the
// command that optimises the marks at once use it.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

// labels: each pixel's region number 1..nRegions in its low 24 bits (0: no region; a number
// above nRegions is treated as none). Regions touched by both marks' rules, or by neither,
// and pixels of no region keep the marks as they were. FALSE, with nothing changed, when a
// mark or the labels are missing or the sizes differ.
BOOL MoveMarksOntoRegions(const CLPImage* labels, int nRegions, CLPChannel* inner, CLPChannel* outer);

// Pulls the inner mark in by one pixel and pushes the outer mark out by one, each through a
// scratch channel copied back, so that the undecided band between them is never empty along a
// region border. E_FAIL when a run fails; the mark it was for stays as it was (the inner mark
// is done first: a failed inner run leaves both untouched).
HRESULT LoosenMarksByOnePixel(CLPChannel* inner, CLPChannel* outer);
