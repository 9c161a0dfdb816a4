/*
 * Finds the temporary folder, and creates files that are private to the user.
 */
#include "imaging/TempFile.h"
#include "imaging/TempFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

std::string GetTempFolder()
{
    const char* dir = getenv("TMPDIR");
    // An unset or empty TMPDIR gives /tmp, so back() below has a character to read.
    std::string folder = dir && *dir ? dir : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

namespace imaging {

unsigned long CurrentProcessNumber()
{
    return (unsigned long)getpid();
}

CreateResult CreateNewFile(const char* path)
{
    // O_EXCL makes the existence check and the creation one step.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno == EEXIST ? kExists : kCannotCreate;
    close(fd);
    return kCreated;
}

}  // namespace imaging
