// The undo history of cut-out mode: the matte, the two contour masks and the work image of
// the matte document.
#pragma once

#include "DiffCache.h"
#include "HistoryFile.h"

class CMatteDoc;

// Parts of the matte document a cut-out step holds.
enum CutoutPart {
    CUTOUT_INNER = 1,
    CUTOUT_OUTER = 2,
    CUTOUT_MATTE = 4,
    CUTOUT_WORK = 8,
    CUTOUT_ALL = 15,
};

enum {
    CUTOUT_STEP_WORK = 3,      // the work image (parts 8)
    CUTOUT_STEP_PARTS = 5,     // the parts named by the parameter
    CUTOUTSTEP_HEADER_BYTES = 12,
};

class CCutoutHistory : public CHistoryFile {
public:
    CCutoutHistory();
    BOOL ApplyStep(const HISTORY_ENTRY& entry, FILE* fp) override;
    const char* GetPrefix() const override { return "S"; }
    ~CCutoutHistory() override;

    // Records one step of doc after the change was made to it; returns the new number of
    // steps, HISTORY_NOT_RECORDED (also for a type other than 3, 5 and 255), or
    // HISTORY_SEEK_FAILED.
    int AddStep(CMatteDoc* doc, int type, int param, const char* name);
    void SetDocument(void* document) override;
    void RefreshCaches();

    // A step's payload: the 12-byte header, then one record per part in the order inner,
    // outer, matte, work image. bWhole: every channel in full (full snapshots).
    BOOL WriteRecord(int flags, int width, int height, FILE* fp, BOOL bWhole);
    BOOL WriteChannel(CLPChannel* channel, CDiffCache* cache, FILE* fp, BOOL bWhole);
    BOOL WriteWorkImage(FILE* fp);
    BOOL ReadChannel(CLPChannel* channel, int width, int height, FILE* fp);

    CDiffCache m_MatteCache;
    CDiffCache m_InnerCache;
    CDiffCache m_OuterCache;
    CDiffCache m_WorkCache;

protected:
    void* CreateScratch() override;
    void ReleaseScratch(void* scratch, BOOL bTake) override;
};
