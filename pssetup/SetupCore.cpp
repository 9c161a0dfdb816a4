#include "pssetup/SetupCore.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace setup {

const char kBlueName[] = "Fenn_blue.8bf";
const char kInoutName[] = "Fenn_inout.8bf";

namespace {

// Neither plug-in comes near this; a table asking for more is not ours.
const uint32_t kMaxPluginLength = 64u << 20;
// Plug-in folders lie a few levels below the host's folder; a deeper walk is a loop of links
// or a tree that holds no plug-ins.
const int kMaxPluginDepth = 8;

bool WriteWhole(const std::string& path, const unsigned char* data, size_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, n, f) == n;
    if (fclose(f) != 0)
        ok = false;
    // A plug-in cut short would be loaded by the host at every start: none is better.
    if (!ok)
        remove(path.c_str());
    return ok;
}

bool HasExtension(const char* name, const char* ext)
{
    const size_t n = strlen(name), e = strlen(ext);
    return n >= e && _stricmp(name + n - e, ext) == 0;
}

// Calls visit for every entry of folder but "." and "..".
template <class Visit>
bool ForEachEntry(const std::string& folder, Visit visit)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((folder + "\\*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    do {
        if (fd.cFileName[0] == '.')
            continue;
        if (visit(fd)) {
            found = true;
            break;
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return found;
}

bool IsFolder(const WIN32_FIND_DATAA& fd)
{
    // Junctions and links are not followed: they can lead back up the tree.
    return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

InstallResult InstallPlugins(const char* exePath, const EmbeddedPlugins& table, const char* folder)
{
    if (table.offset == 0)
        return kNothingEmbedded;
    if (table.blueLength == 0 || table.inoutLength == 0 || table.blueLength > kMaxPluginLength ||
        table.inoutLength > kMaxPluginLength)
        return kDamaged;

    FILE* f = fopen(exePath, "rb");
    if (!f)
        return kDamaged;
    const size_t total = (size_t)table.blueLength + table.inoutLength;
    std::vector<unsigned char> data;
    bool ok = _fseeki64(f, (int64_t)table.offset, SEEK_SET) == 0;
    if (ok) {
        data.resize(total);
        ok = fread(data.data(), 1, total, f) == total;
    }
    fclose(f);
    if (!ok)
        return kDamaged;

    const std::string base = std::string(folder) + "\\";
    if (!WriteWhole(base + kBlueName, data.data(), table.blueLength) ||
        !WriteWhole(base + kInoutName, data.data() + table.blueLength, table.inoutLength))
        return kCannotWrite;
    return kInstalled;
}

void RemovePlugins(const char* folder)
{
    if (!folder || !*folder)
        return;
    const std::string base = std::string(folder) + "\\";
    ::DeleteFileA((base + kBlueName).c_str());
    ::DeleteFileA((base + kInoutName).c_str());
}

std::string ProfilePath(const char* exePath)
{
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    _splitpath(exePath, drive, dir, nullptr, nullptr);
    return std::string(drive) + dir + "RodiZavur.ini";
}

bool FindPhotoshop(const std::string& folder, int depth, ISearchUi& ui)
{
    return ForEachEntry(folder, [&](const WIN32_FIND_DATAA& fd) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (_strnicmp(fd.cFileName, "Photos", 6) == 0 && HasExtension(fd.cFileName, ".exe") &&
                ui.AskInstallHere(folder))
                // Only a plug-in folder actually chosen ends the search; otherwise the
                // search goes on, and ends with "not found".
                return FindPluginFolder(folder, 0, ui);
            return false;
        }
        return IsFolder(fd) && depth < 2 && FindPhotoshop(folder + "\\" + fd.cFileName, depth + 1, ui);
    });
}

bool FindPluginFolder(const std::string& folder, int depth, ISearchUi& ui)
{
    if (depth > kMaxPluginDepth)
        return false;
    return ForEachEntry(folder, [&](const WIN32_FIND_DATAA& fd) {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!IsFolder(fd) || !FindPluginFolder(folder + "\\" + fd.cFileName, depth + 1, ui))
                return false;
        } else if (depth < 1 || !HasExtension(fd.cFileName, ".8bf")) {
            return false;
        }
        if (depth == 1)
            ui.SetPluginFolder(folder);
        return true;
    });
}

}  // namespace setup
