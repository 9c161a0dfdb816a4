// The layer-document library's reader, and on a file it takes, one edit of the current layer
// merged back, as a host would make it.
#include "FuzzFile.h"
#include "mergekit/ComplexImageUtils.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = WriteFuzzFile(data, size, ".stream");
    if (!path)
        return 0;
    CComplexImageUtils kit;
    if (!kit.FromFile(const_cast<char*>(path)))
        return 0;
    INTERNAL_IMAGE layer = kit.GetImageForEdit();
    if (!layer.pixels)
        return 0;
    std::vector<unsigned char> copy(layer.pixels, layer.pixels + (size_t)layer.width * layer.height * 4);
    for (size_t i = 0; i < copy.size(); i++)
        copy[i] = (unsigned char)~copy[i];
    INTERNAL_IMAGE edited = {layer.width, layer.height, copy.data()};
    INTERNAL_IMAGE merged = kit.MaybeChanged(edited);
    // Every byte handed back is read, so that a picture smaller than it claims is seen.
    std::vector<unsigned char> shown(merged.pixels, merged.pixels + (size_t)merged.width * merged.height * 4);
    return 0;
}
