// Saving a file so that a save that fails never costs the file it was to replace: the new file
// is written beside the old one under a name of its own, flushed to the disk, and only then
// moved over the old one. Writers that pick the format by the extension see the target's.
#pragma once

#include "WinTypes.h"

#include <functional>

// Calls write with the path of a new, empty file in the target's folder (the target's name, a
// number no other run uses, and the target's extension) and puts that file in the target's
// place when write answered TRUE and its data reached the disk. On any failure the new file
// is deleted, an existing target is left as it was, and the answer is FALSE.
BOOL SaveReplacing(const char* path, const std::function<BOOL(const char* newPath)>& write);
