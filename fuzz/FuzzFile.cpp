/*
 * Puts fuzz inputs on disk, each overwriting the one before.
 */
#include "FuzzFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

const char* WriteFuzzFile(const uint8_t* data, size_t size, const char* extension)
{
    static std::string path;
    if (path.empty()) {
        const char* dir = getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/fl-fuzz-" + std::to_string(getpid()) + extension;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return nullptr;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // The file is closed even after a short write, and a failed close counts as failure too.
    ok = fclose(f) == 0 && ok;
    return ok ? path.c_str() : nullptr;
}
