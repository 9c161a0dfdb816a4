// Moving the two contour marks of the inside/outside cut-out onto the edges of the picture: the
// work image is divided into regions by the watershed segmentation, a region that the inner
// mark touches and that lies wholly within the outer mark joins the inner mark, a region that
// reaches outside the outer mark and that the inner mark does not touch leaves the outer mark;
// then the inner mark is shrunk by a pixel and the outer one grown by a pixel.
#pragma once

#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

class CCutoutHistory;
class CImageProcessor;
class CMatteDoc;

// The region rule alone, in place: labels holds a region number in the low 24 bits of each
// pixel (0: no region), inner and outer are the marks at the labels' size. FALSE, with nothing
// changed, when the sizes differ or there is no memory for the regions' flags.
BOOL ApplyRegionsToMarks(const CLPImage& labels, CLPChannel& inner, CLPChannel& outer);

// The region rule, then the inner mark shrunk and the outer grown by one pixel with expand (a
// mask expand processor, run twice), all on copies: inner and outer take the result only when
// every step has succeeded, so that a failure leaves both as they were. FALSE on any failure.
BOOL RefineMarks(const CLPImage& labels, CLPChannel& inner, CLPChannel& outer, CImageProcessor& expand);

// The whole optimisation of the matte document's marks on the calling thread: the watershed
// segmentation of the work image with its default smoothness, then RefineMarks. FALSE, with the
// marks unchanged, when either mark has no pixels, the segmentation fails or a mask step fails.
// The caller marks the document modified and records the step.
BOOL OptimizeContourMarks(CMatteDoc* doc);

// The command: OptimizeContourMarks, then, when it succeeded, the document marked modified and
// one step of the cut-out history holding both marks, named name. FALSE when nothing changed.
BOOL RunContourOptimisation(CMatteDoc* doc, CCutoutHistory* history, const char* name);
