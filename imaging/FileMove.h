// Putting a newly written file in the place of an old one in the same folder, in one step
// where the system allows it, so that no moment leaves neither file. One source file per
// platform (win/, posix/).
#pragma once

#include "WinTypes.h"

#include <cstdio>

// Moves the file from to the name to, replacing a file of that name. FALSE when it could
// not; both files are then as they were.
BOOL MoveFileOver(const char* from, const char* to);
// Hands what the C runtime buffers of fp to the system and has the system write the file's
// data to the disk, so that a move that follows never puts a file in place whose data a
// crash or power loss could still take. FALSE when either fails.
BOOL FlushFileToDisk(FILE* fp);
