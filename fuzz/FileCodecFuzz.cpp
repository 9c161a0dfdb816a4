// The codec library as the editor opens a picture: the file's kind as GetFileType tells it from
// the file's first bytes, then LoadFile, so that the sniffing and the choice of decoder meet
// whatever a file can hold.
#include "FuzzFile.h"
#include "lpimg/LPImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = WriteFuzzFile(data, size, ".img");
    if (!path || CLPImageCodec::GetFileType(path) == LPKIND_CANNOT_OPEN)
        return 0;
    CLPImage image;
    CLPImageCodec codec;
    codec.LoadFile(path, &image);
    return 0;
}
