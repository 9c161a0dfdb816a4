// What the history file needs of the operating system besides the C runtime: the local date
// and time, the files of a folder, and file positions beyond 2 GiB. One source file for each
// system.
#pragma once

#include <cstdint>
#include <cstdio>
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
// 64-bit positions: 0 on success, like fseek.
int Seek(FILE* fp, uint64_t offset);
int SeekEnd(FILE* fp);
int64_t Tell(FILE* fp);

}  // namespace histfs
