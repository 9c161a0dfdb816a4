// Undo and redo as a redo log: every change of a document is a step whose payload (a changed
// rectangle, some attributes, or a full snapshot) is appended to a temporary file, and any
// earlier state is rebuilt by replaying steps forward from the nearest full snapshot.
// CHistoryFile keeps the step table, the file and the undo, redo and jump operations; its
// subclasses (CLayerHistory, CCutoutHistory) define the step types and their payloads.
#pragma once

#include "imaging/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// One step, 44 bytes in project files: name, payload offset, type, parameter.
struct HISTORY_ENTRY {
    char szName[32];      // display text of the step, zero-terminated, at most 31 bytes
    uint32_t nOffset;     // payload position in the temporary file
    uint32_t nType;       // 255: full snapshot
    uint32_t nParam;
};

enum {
    HISTORY_ENTRY_BYTES = 44,
    HISTORY_SNAPSHOT = 255,
    HISTORY_COPY_BLOCK = 64000,
};

// What recording a step answers besides the new number of steps (which is at least 1): the
// step was not recorded, or (also not recorded) the file could not be positioned.
enum {
    HISTORY_NOT_RECORDED = 0,
    HISTORY_SEEK_FAILED = -1,
};

class CHistoryFile {
public:
    CHistoryFile();
    CHistoryFile(const CHistoryFile&) = delete;
    CHistoryFile& operator=(const CHistoryFile&) = delete;

    // Replays one step into the attached document; fp is positioned at its payload.
    virtual BOOL ApplyStep(const HISTORY_ENTRY& entry, FILE* fp) = 0;
    // One letter that starts the temporary file's name.
    virtual const char* GetPrefix() const = 0;
    // Deletes the temporary file.
    virtual ~CHistoryFile();

    // Once at start: the system's temporary folder, cleaning of old history files, the file's
    // name, an empty file.
    BOOL Init();
    // The same in the given folder (with its trailing separator).
    BOOL InitInFolder(const char* folder);
    // Deletes the history files of earlier days from the temporary folder.
    void DeleteStaleFiles();
    // Names (and creates, empty) this run's temporary file: prefix, local date and time at
    // creation, ".twh". FALSE when no file can be created.
    BOOL MakeFileName();
    // Empties the temporary file and the step table; the attached document stays.
    BOOL Reset();

    // Undo goes back one step; while the document shows an edit that was not recorded (see
    // RecordStep) it goes back to the last recorded state instead, which drops that edit.
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL Undo();
    BOOL Redo();
    // Makes exactly n steps applied (1 <= n <= number of steps). The state is rebuilt aside,
    // from the nearest full snapshot at or before step n, and only a complete one takes the
    // place of what the document shows: a jump that fails leaves the document and the current
    // step as they were. The current step answers TRUE at once unless the document is ahead of
    // it, in which case it is restored.
    BOOL JumpTo(int n);

    // Attaches a document without recording anything (after a history was loaded).
    virtual void SetDocument(void* document);

    // The history block of a project file: u32 steps, u32 current, the entries, the file.
    // FALSE when the temporary file cannot be opened (then nothing is written and
    // *pbNoFile, when given, is TRUE) or a write failed.
    BOOL SaveToStream(FILE* out, BOOL* pbNoFile = nullptr);
    // Replaces this history by a block read from in up to its end. A block that is refused
    // leaves this history as it was.
    BOOL LoadFromStream(FILE* in);

    int GetStepCount() const { return (int)m_Steps.size(); }
    int GetCurrent() const { return m_nCurrent; }
    // The document shows an edit that no step holds (its step could not be recorded).
    BOOL IsDocumentAhead() const { return m_bDocumentAhead; }
    const HISTORY_ENTRY& GetStep(int index) const { return m_Steps[index]; }

    // Whether a file name in the temporary folder is a history file of a day before
    // (year, month, day), by the date digits after its one-letter prefix.
    static BOOL IsStaleName(const char* name, int year, int month, int day);

    char m_szPath[512];
    char m_szTempDir[512];
    std::vector<HISTORY_ENTRY> m_Steps;
    int m_nCurrent;
    uint32_t m_nWriteOffset;
    uint32_t m_nBytesSinceSnapshot;
    uint32_t m_nLastSnapshotSize;
    void* m_pDocument;

protected:
    // The document may be ahead of what the steps can replay (a step that was not recorded,
    // a first snapshot that failed, a history loaded with its document): the next step is
    // recorded as a full snapshot, which holds whatever the document shows.
    BOOL m_bSnapshotDue;
    // The caller changed the document and its step was not recorded: the document is ahead of
    // step m_nCurrent, and there is no step to redo (the steps after m_nCurrent were dropped).
    BOOL m_bDocumentAhead;

    // A jump rebuilds the state in a document of its own before it replaces what the attached
    // one shows. CreateScratch gives an empty document of the attached one's kind (NULL
    // without an attached document or memory); while the replay runs it is the attached
    // document. ReleaseScratch with bTake moves its content into the attached document (under
    // that document's lock), then deletes it; without bTake it only deletes it.
    virtual void* CreateScratch() = 0;
    virtual void ReleaseScratch(void* scratch, BOOL bTake) = 0;

    // What a subclass gives the recording protocol for one step.
    class IStepWriter {
    public:
        // Writes the payload of a step of type (255 when the step became a full snapshot)
        // at fp's position. FALSE when the step cannot be recorded.
        virtual BOOL WritePayload(int type, int param, FILE* fp) = 0;
        // A full snapshot was recorded: the change caches start again from the document.
        virtual void OnSnapshotRecorded() = 0;
        // WritePayload ran but the step was not recorded (its payload failed, the file could
        // not be closed, or the payload would end past 4 GiB). Change caches that the payload
        // already moved forward must not be trusted by the next step, or the change it held
        // would be missing from every later one.
        virtual void OnStepNotRecorded() {}

    protected:
        ~IStepWriter() = default;
    };

    // The recording protocol after the document was attached: open the file, seek to the
    // write offset, the snapshot rule (forceSnapshot: the caller already made it one), write
    // the payload, drop the redo tail and append the entry. Returns the new number of steps,
    // HISTORY_NOT_RECORDED, or HISTORY_SEEK_FAILED when the seek failed.
    //
    // A step that is not recorded leaves the caller's edit in the document and in no step.
    // The steps after the current one are dropped then as well (they were recorded against a
    // state that no longer is the one shown, and replaying them onto it would make a picture
    // that never existed), the next step is recorded as a full snapshot, and until then Undo
    // (or a jump to the current step) goes back to the last recorded state.
    int RecordStep(int type, int param, const char* name, BOOL forceSnapshot, IStepWriter* writer);
    // The bookkeeping of a step that was not recorded after the caller changed the document,
    // as described above; returns code.
    int StepNotRecorded(int code);

private:
    // Creates a new, empty history file of this prefix and the present second in the
    // temporary folder, never one that exists (another history of the same second gets a
    // "_2" before the extension, and so on).
    BOOL CreateNewHistoryFile(char* path) const;
    // Holds the file open while it is in use: on Windows an open file without delete sharing
    // cannot be deleted, so another copy of the program cleaning old files leaves it alone.
    void GuardFile();
    void ReleaseFile();

    FILE* m_pGuard;
};
