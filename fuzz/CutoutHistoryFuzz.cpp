// The cut-out history's replay: each input is loaded as a saved history block (step count,
// current step, the step table, then the steps' data) and every step is replayed, back and
// forth, into a matte document, so that the step readers meet whatever a file can hold.
#include "FuzzFile.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "imaging/TempFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The history's file goes to a folder of the fuzzer's own and is deleted with the history.
    static const std::string folder = [] {
        const std::string f = GetTempFolder() + "fl-fuzz-cutout/";
        std::error_code error;
        std::filesystem::create_directories(f, error);
        return f;
    }();
    const char* path = WriteFuzzFile(data, size, ".hist");
    CMatteDoc doc;
    CCutoutHistory history;
    if (!path || !history.InitInFolder(folder.c_str()))
        return 0;
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    const BOOL loaded = history.LoadFromStream(f);
    fclose(f);
    if (!loaded)
        return 0;
    history.SetDocument(&doc);
    for (int n = history.GetStepCount(); n >= 1; n--)
        history.JumpTo(n);
    for (int n = 1; n <= history.GetStepCount(); n++)
        history.JumpTo(n);
    return 0;
}
