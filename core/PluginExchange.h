// The files a Photoshop plug-in leaves for the editor: the picture it hands over (the exchange
// file) and the installer's record of where it put the plug-ins ("RodiZavur.ini"). Both come
// from outside the program and are checked before anything is taken from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/WinTypes.h"

class CLayerDoc;

// What reading the exchange file came to.
enum PluginReadResult {
    PLUGIN_READ_OK = 0,
    PLUGIN_READ_CANNOT_OPEN = 1,
    // The header names no picture, or one whose rows the file does not hold.
    PLUGIN_READ_DAMAGED = 2,
    PLUGIN_READ_NO_MEMORY = 3,
};

// The bytes a pixel of the handed-over picture takes, told by the file's size alone (the file
// has no field for it): 4 when width x height x 3 is less than the bytes after the 8-byte
// header, else 3.
int PluginBytesPerPixel(int64_t fileSize, int width, int height);

// Reads the exchange file: width and height as little-endian signed 32-bit values, then the
// rows top-down, each width pixels of R, G, B (and A, which is not taken). The document becomes
// one layer of that size, every pixel opaque. A picture whose rows the file does not hold in
// full is refused as damaged before anything is allocated; on any refusal the document is left
// as it was. *pnBpp gets the bytes a pixel (3 or 4) when the file was read.
int ReadPluginExchange(const char* lpszPath, CLayerDoc* pDoc, DWORD dwFill, int* pnBpp);

// The folder the installer last put the plug-ins in: the rest of the first line of the file
// that begins with "Path=" (in any case), its line ends taken away. Lines are read up to 511
// characters; the rest of a longer line is no line of its own. FALSE without the file, without
// such a line, for an empty folder, or for one that does not fit the buffer.
BOOL ReadInstalledPluginFolder(const char* lpszIniPath, char* pszFolder, size_t nSize);

// A plug-in is current from product version 1.6 on: the most significant double word of its
// product version (major in the high word, minor in the low) at least 0x00010006.
inline BOOL IsPluginVersionCurrent(DWORD dwProductVersionMS)
{
    return dwProductVersionMS >= 0x00010006;
}
