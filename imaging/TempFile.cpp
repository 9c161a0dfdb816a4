#include "TempFile.h"

#include "TempFileSystem.h"

#include <atomic>
#include <cstdio>

bool CreateUniqueTempFile(const char* stem, const char* extension, std::string* path)
{
    const std::string folder = GetTempFolder();
    if (folder.empty() || !stem)
        return false;
    return CreateUniqueFile(folder + stem, extension, path);
}

bool CreateUniqueFile(const std::string& prefix, const char* extension, std::string* path)
{
    static std::atomic<unsigned> s_next(0);
    if (!extension || !path)
        return false;
    // A stale file of a process that had our number is passed over, not reused.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char number[48];
        snprintf(number, sizeof(number), "%lu_%u", imaging::CurrentProcessNumber(), ++s_next);
        const std::string name = prefix + number + extension;
        switch (imaging::CreateNewFile(name.c_str())) {
        case imaging::kCreated:
            *path = name;
            return true;
        case imaging::kExists:
            continue;
        default:
            return false;
        }
    }
    return false;
}
