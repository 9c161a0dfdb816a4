// Scaling of pictures and of the whole layered document, behind the image size command.
#pragma once

#include "core/LayerDoc.h"
#include "engine/ImageProcessor.h"
#include "imaging/LPImage.h"

// Resampling methods of ResampleImage, in the order the image size dialog lists them.
enum {
    RESAMPLE_NEAREST = 0,   // nearest neighbour
    RESAMPLE_BILINEAR = 1,  // the codec's filtered resampling; alpha scaled bilinearly
    RESAMPLE_BICUBIC = 2,   // the cubic resizer
};

// Scales src into dst, which is (re)created at width x height (a side of 0 counts as 1). Any
// other method leaves dst alone and answers TRUE. FALSE when dst cannot be made at that size
// (also when its byte count would not fit in memory), when src has no pixels or is dst, or
// when a step of the method fails. src is never changed.
BOOL ResampleImage(const CLPImage* src, CLPImage* dst, UINT width, UINT height, int method);

// Scales every layer of doc by the ratio of width x height to the background's size: the
// background becomes width x height, each other layer and its offset are scaled by the same
// factors (a layer without pixels only has its offset scaled). The whole runs under the
// document's lock. pfnProgress (when given) is told kind 1 with the per cent done after each
// layer and 0 at the end; afterwards there is no selection and the canvas is the background's
// size. FALSE at the first layer that cannot be scaled: the layers before it stay scaled, and
// the canvas still follows the background.
BOOL ResizeDocument(CLayerDoc* doc, int width, int height, int method, ProgressProc pfnProgress);
