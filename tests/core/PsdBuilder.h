// Builds small PSD files for the reader tests, field by field, big-endian, with switches for
// the damage the reader must refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace psdtest {

struct Channel {
    int id;
    std::vector<uint8_t> plane;  // 8-bit samples, row by row (16-bit files store v << 8 and a
                                 // low byte that changes from sample to sample)
    int compression = 0;         // 0 raw, 1 PackBits, 2 zlib, 3 zlib of row differences
    int lengthDelta = 0;         // added to the stored length (damage)
    int label = -1;              // compression field written instead (damage)
};

struct Layer {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    std::string key = "norm";
    int opacity = 255;
    int flags = 0;
    std::string name = "L";
    std::vector<uint16_t> unicodeName;  // the "luni" block's characters (none: an empty block)
    bool blockBeforeName = false;       // another block precedes "luni"
    int maskLength = 0;  // 0, 20, or anything else (damage)
    int maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
};

struct File {
    int version = 1;
    int channels = 3;
    int width = 4, height = 3;
    int depth = 8;
    int mode = 3;
    bool noLayerSection = false;  // section length 0: the merged picture only
    bool negativeCount = false;
    int countOverride = -1;       // a stored layer count that disagrees with the records
    int layerInfoDelta = 0;       // added to the stored layer-info length (damage)
    std::vector<Layer> layers;
    int mergedCompression = 0;
    std::vector<std::vector<uint8_t>> merged;  // planes, 8-bit samples
};

std::vector<uint8_t> Build(const File& f);
// PackBits of one row, with runs where bytes repeat.
std::vector<uint8_t> PackRow(const std::vector<uint8_t>& row);

// A w x h plane whose sample i is base + i * step.
std::vector<uint8_t> Ramp(int w, int h, int base, int step);

}  // namespace psdtest
