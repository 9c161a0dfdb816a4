// The readers under test take a path; each fuzz input is written to one scratch file.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the input to this process's scratch file and returns its path (NULL on failure).
const char* WriteFuzzFile(const uint8_t* data, size_t size, const char* extension);
