/*
 * Creates empty files under names built from a prefix, a process number, a running count and an
 * extension, and tests whether a name has that shape. Creating the file is what claims the name,
 * so a clash moves on to the next count. Nothing here deletes the file.
 */
#include "TempFile.h"

#include "TempFileSystem.h"

#include <atomic>
#include <cctype>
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
    // Shared by all calls and atomic, so threads creating files at once get different counts.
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
        // Only a taken name earns another count; on other failures *path stays unchanged.
        default:
            return false;
        }
    }
    return false;
}

bool IsUniqueFileName(const std::string& name, const std::string& start, const char* extension)
{
    // The number is "<process>_<count>" (see above): digits, "_", digits.
    const std::string ending = extension ? extension : "";
    // Strictly longer, so start and ending cannot overlap and the length subtracted below is at
    // least 1.
    if (name.size() <= start.size() + ending.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    const std::string number = name.substr(start.size(), name.size() - start.size() - ending.size());
    const size_t bar = number.find('_');
    if (bar == std::string::npos || bar == 0 || bar + 1 == number.size())
        return false;
    // A second "_" fails here: "412_1" passes, "412_1_2" does not.
    for (size_t i = 0; i < number.size(); i++)
        if (i != bar && !isdigit((unsigned char)number[i]))
            return false;
    return true;
}
