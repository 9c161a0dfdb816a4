// The installer's work without its window: the plug-ins carried at the end of the installer's
// own executable, their installation and removal, and the search for the host's plug-in folder.
#pragma once

#include <stdint.h>

#include <string>

namespace setup {

// Where the packaging step put the two plug-ins: found by the marker, patched in the built
// executable, read by the program through a volatile copy.
struct EmbeddedPlugins {
    char marker[8];
    uint32_t offset;  // file offset of the first plug-in; 0: nothing embedded
    uint32_t blueLength;
    uint32_t inoutLength;
};

extern const char kBlueName[];   // "Fenn_blue.8bf"
extern const char kInoutName[];  // "Fenn_inout.8bf"

enum InstallResult {
    kInstalled,
    kNothingEmbedded,  // the executable carries no plug-ins
    kDamaged,          // the executable cannot be read, or its plug-ins are short
    kCannotWrite,      // a plug-in file cannot be created or written in full
};

// Copies the plug-ins that table describes from the executable exePath into folder.
InstallResult InstallPlugins(const char* exePath, const EmbeddedPlugins& table, const char* folder);

// Deletes the two plug-in files from folder (nothing else); an empty folder deletes nothing.
void RemovePlugins(const char* folder);

// "RodiZavur.ini" beside the executable exePath.
std::string ProfilePath(const char* exePath);

// What the search asks of its window.
class ISearchUi {
public:
    virtual ~ISearchUi() = default;
    // A host executable was found in folder: install there?
    virtual bool AskInstallHere(const std::string& folder) = 0;
    // The plug-in folder chosen.
    virtual void SetPluginFolder(const std::string& folder) = 0;
};

// Looks for the host's executable in folder and its sub-folders down to depth 2; after a Yes,
// for its plug-in folder. TRUE only when a plug-in folder was chosen.
bool FindPhotoshop(const std::string& folder, int depth, ISearchUi& ui);

// The first direct sub-folder of the host's folder that holds a ".8bf" file below it.
bool FindPluginFolder(const std::string& folder, int depth, ISearchUi& ui);

}  // namespace setup
