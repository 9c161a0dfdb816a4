// What the temporary-file helpers need of the operating system; one source file for each.
#pragma once

namespace imaging {

enum CreateResult { kCreated, kExists, kCannotCreate };

unsigned long CurrentProcessNumber();
// Creates the file only when no file of that name exists.
CreateResult CreateNewFile(const char* path);

}  // namespace imaging
