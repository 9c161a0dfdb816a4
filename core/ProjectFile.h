// The project document (".flpd"): a 24-byte header, the layer-document stream and,
// optionally, the layer history, so that work resumes with its undo steps.
#pragma once

#include "imaging/WinTypes.h"

#include <cstdio>

class CLayerDoc;
class CLayerHistory;

enum {
    PROJECT_HEADER_BYTES = 24,
    PROJECT_VERSION = 1,
};

// Saves doc (and history when bWithHistory) to path. The new file is written beside the old
// one (named after it, a number and ".new"), flushed to the disk, and only then put in the
// old one's place; what an interrupted save left beside it is deleted by the next save. A
// history whose temporary file cannot be opened is not saved: the project then has a history
// block of size 0. FALSE when the document has no layers or anything else failed.
BOOL SaveProject(CLayerDoc* doc, CLayerHistory* history, const char* path, BOOL bWithHistory);
// Opens a project into doc and history. Without a stored history (or with one of no steps) a
// first full-snapshot step named openStepName is recorded. On failure doc and history are as
// they were. After a successful load the caller calls OnLayersChanged, as after a jump: the
// layer list is another one.
BOOL LoadProject(CLayerDoc* doc, CLayerHistory* history, const char* path, const char* openStepName);
// The history block of a project: the history's own save format. *pbNoFile (when given) tells
// a history whose temporary file cannot be opened, of which nothing was written.
BOOL WriteProjectHistory(CLayerHistory* history, FILE* fp, BOOL* pbNoFile = nullptr);
