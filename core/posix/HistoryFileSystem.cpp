/*
 * Reads the local time and lists the regular files of a folder by name ending, through POSIX
 * calls.
 */
#include "core/HistoryFileSystem.h"

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace histfs {

LocalTime Now()
{
    const time_t t = time(nullptr);
    struct tm tm = {};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void ListHistoryFiles(const char* folder, std::vector<std::string>* names)
{
    ListFilesEndingIn(folder, ".twh", names);
}

void ListFilesEndingIn(const char* folder, const char* ending, std::vector<std::string>* names)
{
    names->clear();
    const size_t n = strlen(ending);
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    while (const dirent* e = readdir(dir)) {
        // Matched without regard to case, as the Windows file system does.
        const std::string name = e->d_name;
        if (name.size() < n || strcasecmp(name.c_str() + name.size() - n, ending) != 0)
            continue;
        struct stat st;
        // The folder is joined to the name as it stands, so it must end in a slash; otherwise stat
        // looks for the wrong path.
        if (stat((std::string(folder) + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names->push_back(name);
    }
    closedir(dir);
}

}  // namespace histfs
