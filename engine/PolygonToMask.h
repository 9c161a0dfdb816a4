// Fills a polygon of integer points into an 8-bit channel: 255 inside by the even-odd rule,
// the pixels along the outline anti-aliased from 4 x 4 sub-samples. The edges join
// consecutive points and no closing edge is added: callers close the outline by repeating
// the first point at the end.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/WinTypes.h"

#include <vector>

// The channel must exist with its buffer and be cleared by the caller; only pixels inside
// the polygon's bounding box (clipped to the channel) are written. Returns 0, or E_FAIL
// when there are fewer than 3 points, the channel is missing or memory runs out.
HRESULT PolygonToMask(const std::vector<POINT>& points, CLPChannel* channel);
