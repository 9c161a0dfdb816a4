// Small helpers shared by the test programs: a scratch folder, fixture paths and whole-file
// reads and writes.
#pragma once

#include <string>
#include <vector>

namespace testutil {

// A folder for scratch files, unique to this test program run, with a trailing separator.
const std::string& ScratchDir();
std::string ScratchPath(const std::string& name);
std::string FixturePath(const std::string& name);

// Appends v little-endian, as the Windows headers store their fields.
inline void PutLE16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}
inline void PutLE32(std::vector<unsigned char>& b, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}

bool ReadFileBytes(const std::string& path, std::vector<unsigned char>* out);
bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool FileExists(const std::string& path);
// Number of files this process has open (-1 when it cannot tell).
int OpenFileCount();

}  // namespace testutil
