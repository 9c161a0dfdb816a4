// Putting a newly written file in the place of an old one in the same folder, in one step
// where the system allows it, so that no moment leaves neither file. One source file per
// platform (win/, posix/).
#pragma once

#include "WinTypes.h"

// Moves the file from to the name to, replacing a file of that name. FALSE when it could
// not; both files are then as they were.
BOOL MoveFileOver(const char* from, const char* to);
