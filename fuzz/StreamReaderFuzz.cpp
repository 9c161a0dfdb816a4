// The stream reader takes an open FILE*, so the input is read from memory: no scratch file to
// write for every run.
#include "core/LayerDoc.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (FILE* f = fmemopen((void*)data, size, "rb")) {
        CLayerDoc doc;
        doc.Read(f);
        fclose(f);
    }
    return 0;
}
