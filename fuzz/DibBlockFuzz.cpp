#include "imaging/DibBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The clipboard's picture block exactly as another program could hand it over: the reader gets
// the block's own size and nothing past it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLPImage image;
    if (ReadDibBlock(data, size, &image)) {
        // What the paste may write back must make a block that reads as the same picture.
        std::vector<BYTE> block(DibBlockBytes(image, TRUE));
        if (!block.empty() && WriteDibBlock(image, TRUE, block.data(), block.size())) {
            CLPImage back;
            if (!ReadDibBlock(block.data(), block.size(), &back) || back.m_nWidth != image.m_nWidth ||
                back.m_nHeight != image.m_nHeight)
                __builtin_trap();
        }
    }
    return 0;
}
