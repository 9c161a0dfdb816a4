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

    BOOL CanUndo() const;
    BOOL CanRedo() const;
    BOOL Undo();
    BOOL Redo();
    // Makes exactly n steps applied (1 <= n <= number of steps).
    BOOL JumpTo(int n);

    // Attaches a document without recording anything (after a history was loaded).
    virtual void SetDocument(void* document);

    // The history block of a project file: u32 steps, u32 current, the entries, the file.
    BOOL SaveToStream(FILE* out);
    // Replaces this history by a block read from in up to its end. A block that is refused
    // leaves this history as it was.
    BOOL LoadFromStream(FILE* in);

    int GetStepCount() const { return (int)m_Steps.size(); }
    int GetCurrent() const { return m_nCurrent; }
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
    // The document may be ahead of what the steps can replay (a step that was not recorded
    // after its payload ran, a jump that stopped half-way, a first snapshot that failed): the
    // next step is recorded as a full snapshot, which holds whatever the document shows.
    BOOL m_bSnapshotDue;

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
    // the unchanged number when nothing was recorded, or -1 when the seek failed.
    int RecordStep(int type, int param, const char* name, BOOL forceSnapshot, IStepWriter* writer);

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
