// A project brings its own undo steps: each input is opened as a project and every step is
// replayed, back and forth, so that the step readers meet whatever a file can hold.
#include "FuzzFile.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "imaging/TempFile.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The histories' files go to a folder of the fuzzer's own; each input's file is deleted
    // with its history.
    static const std::string folder = [] {
        const std::string f = GetTempFolder() + "fl-fuzz-history/";
        std::error_code error;
        std::filesystem::create_directories(f, error);
        return f;
    }();
    const char* path = WriteFuzzFile(data, size, ".flpd");
    CLayerDoc doc;
    CLayerHistory history;
    if (!path || !history.InitInFolder(folder.c_str()))
        return 0;
    if (LoadProject(&doc, &history, path, "open")) {
        for (int n = history.GetStepCount(); n >= 1; n--)
            history.JumpTo(n);
        for (int n = 1; n <= history.GetStepCount(); n++)
            history.JumpTo(n);
    }
    return 0;
}
