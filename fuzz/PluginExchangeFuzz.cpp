/*
 * Reads each input as a plug-in exchange file into a fresh layer document, dropping the result.
 */
#include "FuzzFile.h"
#include "core/LayerDoc.h"
#include "core/PluginExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* path = WriteFuzzFile(data, size, ".tmp")) {
        CLayerDoc doc;
        int bpp = 0;
        ReadPluginExchange(path, &doc, 0xFFFFFFFF, &bpp);
    }
    return 0;
}
