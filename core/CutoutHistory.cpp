#include "CutoutHistory.h"

#include "DocStream.h"
#include "imaging/FileOffset.h"
#include "MatteDoc.h"

#include <cstring>
#include <new>

namespace {

bool WriteRect(FILE* fp, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // four i32, whatever the width of the platform's RECT fields
    return StreamWriteI32(fp, left) && StreamWriteI32(fp, top) && StreamWriteI32(fp, right) &&
           StreamWriteI32(fp, bottom);
}

bool ReadRect(FILE* fp, int32_t r[4])
{
    for (int i = 0; i < 4; i++)
        if (!StreamReadI32(fp, &r[i]))
            return false;
    return true;
}

// The rectangle lies inside a width x height raster and holds at least one pixel.
bool Inside(const int32_t r[4], int64_t width, int64_t height)
{
    return r[0] >= 0 && r[1] >= 0 && r[0] < r[2] && r[1] < r[3] && r[2] <= width && r[3] <= height;
}

// Whether the file still holds bytes after its position: checked before allocating a raster
// whose size came from the file.
bool Remains(FILE* fp, uint64_t bytes)
{
    const int64_t left = BytesLeft(fp);
    return left >= 0 && (uint64_t)left >= bytes;
}

}  // namespace

CCutoutHistory::CCutoutHistory() = default;

CCutoutHistory::~CCutoutHistory() = default;

int CCutoutHistory::AddStep(CMatteDoc* doc, int type, int param, const char* name)
{
    if (!doc)
        return HISTORY_NOT_RECORDED;
    // The caller has changed the document already: a refused type is a lost step like any other.
    if (type != CUTOUT_STEP_WORK && type != CUTOUT_STEP_PARTS && type != HISTORY_SNAPSHOT)
        return StepNotRecorded(HISTORY_NOT_RECORDED);
    BOOL force = FALSE;
    if (m_Steps.empty() || doc != m_pDocument) {
        m_pDocument = doc;
        RefreshCaches();
        force = TRUE;
    }

    class Writer : public IStepWriter {
    public:
        explicit Writer(CCutoutHistory* history) : m_pHistory(history) {}
        BOOL WritePayload(int stepType, int stepParam, FILE* fp) override
        {
            const int flags = stepType == CUTOUT_STEP_WORK    ? CUTOUT_WORK
                              : stepType == CUTOUT_STEP_PARTS ? (stepParam & CUTOUT_ALL)
                                                              : CUTOUT_ALL;
            const SIZE size = ((CMatteDoc*)m_pHistory->m_pDocument)->GetSize();
            return m_pHistory->WriteRecord(flags, (int)size.cx, (int)size.cy, fp, stepType == HISTORY_SNAPSHOT);
        }
        void OnSnapshotRecorded() override { m_pHistory->RefreshCaches(); }
        // The channels written before the failure moved their caches: the next step writes
        // them whole, so that it also holds what this one would have.
        void OnStepNotRecorded() override
        {
            m_pHistory->m_MatteCache.m_bValid = FALSE;
            m_pHistory->m_InnerCache.m_bValid = FALSE;
            m_pHistory->m_OuterCache.m_bValid = FALSE;
            m_pHistory->m_WorkCache.m_bValid = FALSE;
        }

    private:
        CCutoutHistory* m_pHistory;
    } writer(this);
    return RecordStep(type, param, name, force, &writer);
}

void* CCutoutHistory::CreateScratch()
{
    return m_pDocument ? new (std::nothrow) CMatteDoc : nullptr;
}

void CCutoutHistory::ReleaseScratch(void* scratch, BOOL bTake)
{
    CMatteDoc* built = (CMatteDoc*)scratch;
    CMatteDoc* doc = (CMatteDoc*)m_pDocument;
    // Only what the steps hold: the preview settings and the source stay the document's own.
    if (bTake && doc) {
        doc->GetWorkImage()->SwapWith(*built->GetWorkImage());
        doc->GetMatte()->SwapWith(*built->GetMatte());
        doc->GetInnerMask()->SwapWith(*built->GetInnerMask());
        doc->GetOuterMask()->SwapWith(*built->GetOuterMask());
    }
    delete built;
}

void CCutoutHistory::SetDocument(void* document)
{
    m_pDocument = document;
    RefreshCaches();
}

void CCutoutHistory::RefreshCaches()
{
    CMatteDoc* doc = (CMatteDoc*)m_pDocument;
    if (!doc) {
        m_MatteCache.Free();
        m_InnerCache.Free();
        m_OuterCache.Free();
        m_WorkCache.Free();
        return;
    }
    m_MatteCache.InitFromChannel(doc->GetMatte());
    m_InnerCache.InitFromChannel(doc->GetInnerMask());
    m_OuterCache.InitFromChannel(doc->GetOuterMask());
    m_WorkCache.InitFromImage(doc->GetWorkImage());
}

BOOL CCutoutHistory::WriteRecord(int flags, int width, int height, FILE* fp, BOOL bWhole)
{
    CMatteDoc* doc = (CMatteDoc*)m_pDocument;
    if (!doc)
        return FALSE;
    // A step carries one width and height, and replay makes every channel at that size: a
    // channel of another size could be recorded but never come back as it was.
    const struct {
        int flag;
        const CLPChannel* channel;
    } parts[] = {{CUTOUT_INNER, doc->GetInnerMask()}, {CUTOUT_OUTER, doc->GetOuterMask()},
                 {CUTOUT_MATTE, doc->GetMatte()}};
    for (const auto& part : parts)
        if ((flags & part.flag) && part.channel->m_pData &&
            ((int64_t)part.channel->m_nWidth != width || (int64_t)part.channel->m_nHeight != height))
            return FALSE;
    if (!StreamWriteU32(fp, (uint32_t)flags) || !StreamWriteU32(fp, (uint32_t)width) ||
        !StreamWriteU32(fp, (uint32_t)height))
        return FALSE;
    if ((flags & CUTOUT_INNER) && !WriteChannel(doc->GetInnerMask(), &m_InnerCache, fp, bWhole))
        return FALSE;
    if ((flags & CUTOUT_OUTER) && !WriteChannel(doc->GetOuterMask(), &m_OuterCache, fp, bWhole))
        return FALSE;
    if ((flags & CUTOUT_MATTE) && !WriteChannel(doc->GetMatte(), &m_MatteCache, fp, bWhole))
        return FALSE;
    if ((flags & CUTOUT_WORK) && !WriteWorkImage(fp))
        return FALSE;
    return TRUE;
}

BOOL CCutoutHistory::WriteChannel(CLPChannel* channel, CDiffCache* cache, FILE* fp, BOOL bWhole)
{
    if (!channel->m_pData) {
        // a channel made again later must be recorded whole, not against these sums
        cache->Free();
        return WriteRect(fp, -1, -1, -1, -1);
    }
    const int w = (int)channel->m_nWidth, h = (int)channel->m_nHeight;
    RECT r = {0, 0, w, h};
    // A full snapshot holds every channel whole: replay starts from it.
    if (!bWhole && cache->m_bValid && cache->m_nWidth == w && cache->m_nHeight == h)
        r = cache->DiffChannel(channel);
    else
        cache->InitFromChannel(channel);
    if (!WriteRect(fp, r.left, r.top, r.right, r.bottom))
        return FALSE;
    const size_t n = (size_t)(r.right - r.left);
    for (int y = r.top; y < r.bottom; y++)
        if (fwrite(channel->GetPixelPtr(r.left, y), 1, n, fp) != n)
            return FALSE;
    return TRUE;
}

BOOL CCutoutHistory::WriteWorkImage(FILE* fp)
{
    CMatteDoc* doc = (CMatteDoc*)m_pDocument;
    CLPImage* work = doc ? doc->GetWorkImage() : nullptr;
    if (!work || !work->m_pData)
        return FALSE;
    const int w = (int)work->m_nWidth, h = (int)work->m_nHeight;
    if (m_WorkCache.m_bValid)
        m_WorkCache.DiffImage(work);
    else
        m_WorkCache.InitFromImage(work);
    if (!WriteRect(fp, 0, 0, w, h))
        return FALSE;
    const size_t rowBytes = (size_t)w * 4;
    for (int y = 0; y < h; y++)
        if (fwrite(work->GetBuffer(0, y), 1, rowBytes, fp) != rowBytes)
            return FALSE;
    return TRUE;
}

BOOL CCutoutHistory::ReadChannel(CLPChannel* channel, int width, int height, FILE* fp)
{
    int32_t r[4];
    if (!ReadRect(fp, r))
        return FALSE;
    if (r[0] == r[2] || r[1] == r[3]) {
        if (r[0] == -1)
            channel->Free();
        return TRUE;
    }
    // The rows belong to a channel of the document's size: one that is missing, or of another
    // size, is made at that size first (cleared, since only the rectangle is read into it).
    if (!Inside(r, width, height))
        return FALSE;
    if (!channel->m_pData || (int)channel->m_nWidth != width || (int)channel->m_nHeight != height) {
        // A step makes a channel only where it records it whole (a snapshot, a channel new
        // since the last step), or beside a work image of that size: the step's data, or the
        // document, must fill what is made.
        const CLPImage* work = ((CMatteDoc*)m_pDocument)->GetWorkImage();
        const bool besideWork = work->m_pData && (int)work->m_nWidth == width && (int)work->m_nHeight == height;
        if (!RasterWithinLimit((uint32_t)width, (uint32_t)height) ||
            (!besideWork && !Remains(fp, (uint64_t)width * (uint64_t)height)) || channel->Create(width, height) != 0)
            return FALSE;
        memset(channel->m_pData, 0, (size_t)width * height);
    }
    const size_t n = (size_t)(r[2] - r[0]);
    for (int y = r[1]; y < r[3]; y++)
        if (fread(channel->GetPixelPtr(r[0], y), 1, n, fp) != n)
            return FALSE;
    return TRUE;
}

BOOL CCutoutHistory::ApplyStep(const HISTORY_ENTRY& /*entry*/, FILE* fp)
{
    CMatteDoc* doc = (CMatteDoc*)m_pDocument;
    uint32_t flags, width, height;
    if (!doc || !StreamReadU32(fp, &flags) || !StreamReadU32(fp, &width) || !StreamReadU32(fp, &height) ||
        !((width == 0 && height == 0) || RasterWithinLimit(width, height)))
        return FALSE;
    if ((flags & CUTOUT_INNER) && !ReadChannel(doc->GetInnerMask(), (int)width, (int)height, fp))
        return FALSE;
    if ((flags & CUTOUT_OUTER) && !ReadChannel(doc->GetOuterMask(), (int)width, (int)height, fp))
        return FALSE;
    if ((flags & CUTOUT_MATTE) && !ReadChannel(doc->GetMatte(), (int)width, (int)height, fp))
        return FALSE;
    if (flags & CUTOUT_WORK) {
        int32_t r[4];
        if (!ReadRect(fp, r))
            return FALSE;
        if (r[0] != r[2] && r[1] != r[3]) {
            // The work image is always recorded whole; an image of another size is made
            // again at the recorded one rather than written past.
            CLPImage* work = doc->GetWorkImage();
            if (r[0] != 0 || r[1] != 0 || r[2] <= 0 || r[3] <= 0 || !RasterWithinLimit((UINT)r[2], (UINT)r[3]) ||
                !Remains(fp, (uint64_t)r[2] * (uint64_t)r[3] * 4) || work->Create((UINT)r[2], (UINT)r[3]) != 0)
                return FALSE;
            const size_t rowBytes = (size_t)r[2] * 4;
            for (int y = 0; y < r[3]; y++)
                if (fread(work->GetBuffer(0, y), 1, rowBytes, fp) != rowBytes)
                    return FALSE;
        }
    }
    if (doc->GetMatte()->m_pData)
        doc->GetWorkImage()->ChannelFrom(doc->GetMatte(), 3);
    return TRUE;
}
