/*
 * Gives the tests a scratch folder per process, paths into the fixture folder, whole-file reads
 * and writes, and a count of open descriptors. The folder is made on the first request for it or
 * for a path in it, and nothing here removes it. File helpers report failure through their return
 * value.
 */
#include "TestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testutil {

const std::string& ScratchDir()
{
    // The lambda runs once, on the first call; later calls return the same string, so the
    // reference stays valid until static destruction.
    static std::string dir = [] {
#ifdef _WIN32
        char tmp[MAX_PATH];
        DWORD n = GetTempPathA(MAX_PATH, tmp);
        // GetTempPathA returns a path that already ends in a backslash, or 0 on failure, which
        // selects the current folder.
        std::string base = n ? std::string(tmp, n) : std::string(".\\");
        std::string d = base + "fltest" + std::to_string(_getpid()) + "\\";
        _mkdir(d.c_str());
#else
        const char* t = getenv("TMPDIR");
        std::string base = t && *t ? t : "/tmp";
        std::string d = base + "/fltest" + std::to_string(getpid()) + "/";
        mkdir(d.c_str(), 0700);
#endif
        return d;
    }();
    return dir;
}

std::string ScratchPath(const std::string& name)
{
    return ScratchDir() + name;
}

std::string FixturePath(const std::string& name)
{
    return std::string(FL_FIXTURE_DIR) + "/" + name;
}

// When the file cannot be opened, out keeps its old content; otherwise that content is replaced.
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out->clear();
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out->insert(out->end(), buf, buf + n);
    fclose(f);
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes, so
    // a full disk may show only here.
    return fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    fclose(f);
    return true;
}

int OpenFileCount()
{
#ifdef _WIN32
    return -1;
#else
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (readdir(d))
        ++n;
    closedir(d);
    // With just the three standard streams open, readdir yields 6 entries and the result is 3.
    return n - 3;  // ".", ".." and the directory itself
#endif
}

}  // namespace testutil
