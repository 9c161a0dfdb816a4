// The photo program's retouched picture taken into the layer it was made from.
#pragma once

#include "core/Layer.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

// Writes the result's blue, green and red into the layer, its alpha kept. With a selection
// (a mask of the canvas's size with a buffer) only the layer pixels whose canvas place lies
// inside the mask with a nonzero value change, each colour to
// (new x m + old x (255 - m)) / 255; without one every pixel takes the result's colour. FALSE,
// and nothing changes, when the result is not of the layer's size.
BOOL ApplyPhotoProgramResult(CLayer* pLayer, const CLPImage* pResult, const CLPChannel* pSelection);
