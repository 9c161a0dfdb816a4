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

bool ReadFileBytes(const std::string& path, std::vector<unsigned char>* out);
bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool FileExists(const std::string& path);
// Number of files this process has open (-1 when it cannot tell).
int OpenFileCount();

}  // namespace testutil
