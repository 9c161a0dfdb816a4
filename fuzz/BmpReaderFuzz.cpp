/*
 * Feeds each input to CLPImage's file loader under a .bmp name.
 */
#include "FuzzFile.h"
#include "imaging/LPImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* path = WriteFuzzFile(data, size, ".bmp")) {
        CLPImage image;
        image.LoadFromFile(path);
    }
    return 0;
}
