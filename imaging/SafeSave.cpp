#include "SafeSave.h"

#include "FileMove.h"
#include "TempFile.h"

#include <cstdio>
#include <string>

namespace {

// The extension with its dot, or "" when the file name has none.
std::string ExtensionOf(const std::string& path)
{
    const size_t name = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return std::string();
    return path.substr(dot);
}

}  // namespace

BOOL SaveReplacing(const char* path, const std::function<BOOL(const char* newPath)>& write)
{
    if (!path || !*path || !write)
        return FALSE;
    const std::string target(path);
    std::string newPath;
    if (!CreateUniqueFile(target + ".", ExtensionOf(target).c_str(), &newPath))
        return FALSE;
    BOOL ok = write(newPath.c_str());
    if (ok) {
        // The writers close their files without asking the system to write them out; the
        // move must not put a name over data that a crash could still take.
        FILE* fp = fopen(newPath.c_str(), "r+b");
        ok = fp && FlushFileToDisk(fp);
        if (fp && fclose(fp) != 0)
            ok = FALSE;
    }
    if (ok && MoveFileOver(newPath.c_str(), path))
        return TRUE;
    remove(newPath.c_str());
    return FALSE;
}
