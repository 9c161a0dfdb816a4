// The cut-out result that goes back to a Photoshop plug-in when the editor was started by one.
#pragma once

#include "imaging/LPImage.h"
#include "imaging/WinTypes.h"

// The size of the editor's exchange-path buffer, terminating zero included.
const size_t PLUGIN_PATH_BUFFER = 512;

// Writes the image where the plug-in looks for it. With 3 bytes a pixel handed over: a PSD file
// at the exchange path with ".24bit.psd" appended, refused when that path does not fit the path
// buffer. Otherwise the exchange file itself: width and height as little-endian 32-bit values,
// then the rows top-down, 4 bytes a pixel in the order blue, green, red, alpha. TRUE only when
// the whole file was written; a write that fails leaves no file behind.
BOOL WritePluginResult(const char* lpszExchangePath, int nBytesPerPixel, CLPImage* pImage);
