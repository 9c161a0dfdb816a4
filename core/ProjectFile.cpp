#include "ProjectFile.h"

#include "DocStream.h"
#include "imaging/FileMove.h"
#include "imaging/FileOffset.h"
#include "HistoryFileSystem.h"
#include "LayerDoc.h"
#include "LayerHistory.h"
#include "imaging/TempFile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const char kMagic[4] = {'F', 'L', 'P', 'D'};
// A save writes "<project>.<process>_<count>.new" first.
const char kNewEnding[] = ".new";

// A save that was interrupted (the program ended, the system went down) leaves its new file
// beside the project: the next save of the same project deletes it. Names that merely look
// alike are left alone.
void DeleteLeftovers(const char* path)
{
    const std::string full = path;
    const size_t slash = full.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    const std::string base = full.substr(folder.size());
    std::vector<std::string> names;
    histfs::ListFilesEndingIn(folder.empty() ? "./" : folder.c_str(), kNewEnding, &names);
    for (const std::string& name : names)
        if (IsUniqueFileName(name, base + ".", kNewEnding))
            remove((folder + name).c_str());
}

BOOL WriteProjectHeader(FILE* fp, uint32_t historyOffset, uint32_t historySize)
{
    const BYTE version[4] = {PROJECT_VERSION, 0, 0, 0};
    const BYTE reserved[8] = {};
    return StreamWriteBytes(fp, kMagic, sizeof kMagic) && StreamWriteBytes(fp, version, sizeof version) &&
           StreamWriteU32(fp, historyOffset) && StreamWriteU32(fp, historySize) &&
           StreamWriteBytes(fp, reserved, sizeof reserved);
}

BOOL WriteProject(FILE* fp, CLayerDoc* doc, CLayerHistory* history, BOOL bWithHistory)
{
    if (!WriteProjectHeader(fp, 0, 0) || !doc->Serialize(fp, FALSE))
        return FALSE;
    if (!bWithHistory)
        return TRUE;
    const int64_t offset = Tell64(fp);
    if (offset < 0)
        return FALSE;
    // A history that cannot be saved at all (its temporary file cannot be opened) leaves the
    // project without one, a block of size 0, rather than unsaved; a history whose writing
    // failed half-way fails the save.
    BOOL noFile = FALSE;
    if (!WriteProjectHistory(history, fp, &noFile) && !noFile)
        return FALSE;
    // the header keeps both as u32
    const int64_t end = Tell64(fp);
    if (end < offset || end > (int64_t)UINT32_MAX || Seek64(fp, 0, SEEK_SET) != 0)
        return FALSE;
    return WriteProjectHeader(fp, (uint32_t)offset, (uint32_t)(end - offset));
}

}  // namespace

BOOL WriteProjectHistory(CLayerHistory* history, FILE* fp, BOOL* pbNoFile)
{
    if (pbNoFile)
        *pbNoFile = FALSE;
    return history && fp && history->SaveToStream(fp, pbNoFile);
}

BOOL SaveProject(CLayerDoc* doc, CLayerHistory* history, const char* path, BOOL bWithHistory)
{
    if (!doc || !path || doc->GetLayerCount() == 0)
        return FALSE;
    DeleteLeftovers(path);
    // The project is written to a new file beside it first, so that a save that fails
    // half-way never touches the old project, and its data is on the disk before the move:
    // otherwise a crash soon after could leave the new name over a file without its data.
    std::string newPath;
    if (!CreateUniqueFile(std::string(path) + ".", kNewEnding, &newPath))
        return FALSE;
    FILE* fp = fopen(newPath.c_str(), "w+b");
    BOOL ok = fp && WriteProject(fp, doc, history, bWithHistory) && FlushFileToDisk(fp);
    if (fp && fclose(fp) != 0)
        ok = FALSE;
    if (ok && MoveFileOver(newPath.c_str(), path))
        return TRUE;
    remove(newPath.c_str());
    return FALSE;
}

BOOL LoadProject(CLayerDoc* doc, CLayerHistory* history, const char* path, const char* openStepName)
{
    if (!doc || !history || !path)
        return FALSE;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return FALSE;
    // Everything is read aside first: a file that is refused half-way leaves the open
    // document and its history as they were.
    BYTE head[8], reserved[8];
    uint32_t historyOffset = 0, historySize = 0;
    CLayerDoc loaded;
    // SaveProject never writes a document without layers: such a file is damaged.
    BOOL ok = StreamReadBytes(fp, head, sizeof head) && StreamReadU32(fp, &historyOffset) &&
              StreamReadU32(fp, &historySize) && StreamReadBytes(fp, reserved, sizeof reserved) &&
              memcmp(head, kMagic, sizeof kMagic) == 0 && loaded.Serialize(fp, TRUE) && loaded.GetLayerCount() > 0;
    // A history block without steps is no history: the file opens as one without.
    bool withHistory = ok && historySize != 0;
    if (withHistory) {
        const int64_t at = Tell64(fp);
        uint32_t count = 0;
        ok = at >= 0 && StreamReadU32(fp, &count) && Seek64(fp, at, SEEK_SET) == 0;
        withHistory = count != 0;
    }
    if (ok && withHistory)
        ok = history->LoadFromStream(fp);
    fclose(fp);
    // Without a stored history the old steps are dropped before the document is taken over,
    // so that a history file that cannot be emptied refuses the open with nothing changed.
    if (!ok || (!withHistory && !history->Reset()))
        return FALSE;
    const int current = loaded.GetCurLayerIndex();
    {
        CDocLockScope lock(doc);
        doc->TakeContentFrom(&loaded);
        doc->SetCurLayerIndex(current);
    }
    if (withHistory) {
        history->SetDocument(doc);
        return TRUE;
    }
    history->AddStep(doc, HIS_FULL_SNAPSHOT, 0, openStepName);
    return TRUE;
}
