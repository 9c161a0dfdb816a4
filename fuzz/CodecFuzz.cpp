// Every decoder of the codec library, straight from memory; the first byte picks one.
#include "lpimg/Formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    typedef bool (*Decoder)(const BYTE*, size_t, CLPImage*);
    static const Decoder decoders[] = {lpimg::DecodeBmp, lpimg::DecodeJpeg, lpimg::DecodePng, lpimg::DecodeGif,
                                       lpimg::DecodeTiff, lpimg::DecodeTga, lpimg::DecodePcx};
    if (size < 1)
        return 0;
    CLPImage image;
    decoders[data[0] % (sizeof decoders / sizeof decoders[0])](data + 1, size - 1, &image);
    return 0;
}
