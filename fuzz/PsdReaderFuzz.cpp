/*
 * Parses each input, written out as a .psd file, with a fresh reader and document.
 */
#include "FuzzFile.h"
#include "core/LayerDoc.h"
#include "core/PsdReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* path = WriteFuzzFile(data, size, ".psd")) {
        CLayerDoc doc;
        CPsdReader reader;
        reader.Read(path, &doc);
    }
    return 0;
}
