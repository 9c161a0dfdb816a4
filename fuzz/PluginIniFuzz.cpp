/*
 * Feeds each input, written to a scratch .ini file, to ReadInstalledPluginFolder; a null path
 * skips the call.
 */
#include "FuzzFile.h"
#include "core/PluginExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* path = WriteFuzzFile(data, size, ".ini")) {
        char folder[512];
        ReadInstalledPluginFolder(path, folder, sizeof folder);
    }
    return 0;
}
