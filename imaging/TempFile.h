// The system's folder for temporary files, and new files in it that no other run of this or
// another copy of the program can share.
#pragma once

#include <string>

// The temporary folder with a trailing separator; empty when the system names none.
std::string GetTempFolder();

// Creates a new, empty file in the temporary folder, named stem, a number that no other
// process or call uses, and the extension (with its dot). An existing file of that name is
// never opened: the creation is exclusive and the next number is tried. The path goes to
// *path; false when no file can be created.
bool CreateUniqueTempFile(const char* stem, const char* extension, std::string* path);
// The same with the folder given: prefix is the folder and the start of the name.
bool CreateUniqueFile(const std::string& prefix, const char* extension, std::string* path);
// Whether name (without its folder) is one that CreateUniqueFile makes from that start of a
// name and extension: start, the number, the extension.
bool IsUniqueFileName(const std::string& name, const std::string& start, const char* extension);
