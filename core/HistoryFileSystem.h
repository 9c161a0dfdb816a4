// What the history file and the project file need of the operating system besides the C
// runtime: the local date and time, and the files of a folder. One source file for each system.
#pragma once

#include <string>
#include <vector>

namespace histfs {

struct LocalTime {
    int year, month, day, hour, minute, second;
};

LocalTime Now();
// Names (without the folder) of the plain files in folder (with its trailing separator) whose
// names end in ".twh", in any case; folders are left out.
void ListHistoryFiles(const char* folder, std::vector<std::string>* names);
// Names (without the folder) of the plain files in folder (with its trailing separator) whose
// names end in ending, in any case; folders are left out.
void ListFilesEndingIn(const char* folder, const char* ending, std::vector<std::string>* names);

}  // namespace histfs
