// The batch review of single-colour-backdrop cut-outs: the photographs the batch dialog handed
// over, keyed one by one. It loads the next photograph that decodes, has it keyed on the
// worker, takes the keyed result into the matte document, writes the corrected cut-out under
// the photograph's output name when the user moves on, and ends the batch after the last one.
// It has no window: what needs one (telling the user, starting a job on the worker thread,
// ending cut-out mode) it asks of its host, the single-colour pane.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/BatchFileEntry.h"
#include "engine/BlueMatting.h"
#include "imaging/LPImage.h"
#include "imaging/Pixel.h"

class CMatteDoc;

// What the review needs of its host.
class IBatchReviewHost {
public:
    // Tells the user about one photograph: textKey names the application's text ("can't open"
    // a photograph that cannot be read, "except" one whose keying failed, "saveerr" a result
    // that cannot be written), path the file.
    virtual void ReportFile(const char* textKey, const char* path) = 0;
    // Returns once the worker runs no job, the review's own (job) told to stop first; FALSE when
    // the wait could not be made (the program is ending).
    virtual BOOL WaitForIdleWorker(CImageProcessor* job) = 0;
    // Starts job on the worker; its end comes back as OnKeyed(tag). FALSE when it could not
    // start (no notice will come).
    virtual BOOL StartKeying(CImageProcessor* job, const BlueMattingParams* params, int tag) = 0;
    // The batch has ended after its last photograph: the host says so and leaves cut-out mode.
    virtual void BatchEnded() = 0;

protected:
    ~IBatchReviewHost() {}
};

// The batch settings as the batch dialog chose them.
struct BatchSettings {
    int nKeySource = BATCH_KEY_ESTIMATED;
    int nPickX = 10;  // per cent of the width
    int nPickY = 10;  // per cent of the height
    CPixel fixedKey;
    std::string strOutDir;
    std::string strRename;
    BOOL bPrefix = FALSE;
};

class CBatchReview {
public:
    // The buffers of the batch: an output folder or rename text longer than these is cut, and
    // MakeBatchOutputPath then refuses what does not fit the whole path.
    enum { MAX_OUT_DIR = 511, MAX_RENAME = 255 };

    explicit CBatchReview(CMatteDoc* pDoc);
    // Clear, so that the matte document never keeps pointing at this review's photograph.
    ~CBatchReview();
    CBatchReview(const CBatchReview&) = delete;
    CBatchReview& operator=(const CBatchReview&) = delete;

    void SetHost(IBatchReviewHost* pHost) { m_pHost = pHost; }

    // A new batch, at its first photograph; nothing is loaded yet (KeyCurrent).
    void Take(const std::vector<BatchFileEntry>& entries, const BatchSettings& settings);
    // The batch is dropped: the matte document's source no longer points at the photograph,
    // and the photograph, the keyed result and the matting's work pictures are freed. A job of
    // the review still running is stopped and waited for first.
    void Clear();

    BOOL IsActive() const { return !m_Entries.empty(); }
    int GetCount() const { return (int)m_Entries.size(); }
    int GetIndex() const { return m_nIndex; }
    // Whether the matte document holds the keyed result of the photograph shown: only that
    // result can be written, under that photograph's name.
    BOOL ResultShown() const;
    const std::vector<BatchFileEntry>& GetEntries() const { return m_Entries; }
    const BatchSettings& GetSettings() const { return m_Settings; }
    // The running batch's settings, which may change between photographs: each Next writes
    // with them as they are then.
    BatchSettings& Settings() { return m_Settings; }

    // Keys the photograph at the index (or, when it cannot be read, the next one that can:
    // each one passed over is reported) with params and the photograph's own key colour.
    // FALSE when nothing was started: the batch has ended, or the worker could not be had.
    BOOL KeyCurrent(const BlueMattingParams& params);
    // The end of a keying job with this tag. A notice of an earlier job is ignored (FALSE).
    // The job's own result decides: a keyed picture goes into the matte document with this
    // photograph as its source; a failed or stopped one is reported, the matte document keeps
    // what it had, and the batch goes on with the next photograph. TRUE when it was this job's.
    BOOL OnKeyed(int tag);
    // Next: the matte document's work image with the matte as its alpha is written under the
    // photograph's output name when it is this photograph's result (a failed write is
    // reported); then the next photograph is keyed with params, or the batch ends.
    void Next(const BlueMattingParams& params);

    // The key colour of the current photograph (black before the first one is loaded).
    CPixel GetKeyColor() const { return m_Key; }
    // The tag of the keying job last started.
    int GetJobTag() const { return m_nJobTag; }
    // The matting processor of the batch, null while no photograph has been keyed.
    const CBlueMatting* GetMatting() const { return m_pMatting.get(); }
    // The photograph being reviewed (empty before the first one and after the end).
    const CLPImage* GetPhoto() const { return &m_Photo; }

private:
    // The photographs from the index on that cannot be decoded are reported and passed over;
    // TRUE with the first one that decodes in photo, FALSE when none is left.
    BOOL LoadNextDecodable(CLPImage* photo);
    void MoveToNext(const BlueMattingParams& params);
    void End();
    // Forgets the photograph and the work pictures, the matte document's source with them.
    void FreeBuffers();

    CMatteDoc* m_pDoc;
    IBatchReviewHost* m_pHost = nullptr;
    std::vector<BatchFileEntry> m_Entries;
    BatchSettings m_Settings;
    int m_nIndex = 0;
    // The photograph whose keyed result the matte document holds; -1 none.
    int m_nMatteIndex = -1;
    int m_nJobTag = 0;
    CPixel m_Key;
    // The worker reads these while a job runs: the photograph, its result, the parameters.
    CLPImage m_Photo;
    CLPImage m_Result;
    BlueMattingParams m_JobParams;
    // Made for the first photograph and dropped with the batch, so that its work pictures
    // (alpha, the colour-key step's copies) do not outlive it in a 32-bit process.
    std::unique_ptr<CBlueMatting> m_pMatting;
};
