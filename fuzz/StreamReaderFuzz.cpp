#include "FuzzFile.h"
#include "core/LayerDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* path = WriteFuzzFile(data, size, ".stream")) {
        CLayerDoc doc;
        doc.LoadFromFile(path);
    }
    return 0;
}
