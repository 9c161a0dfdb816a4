#include "engine/BatchReview.h"

#include <new>

#include "core/MatteDoc.h"
#include "imaging/LPChannel.h"
#include "imaging/SafeSave.h"
#include "lpimg/LPImageCodec.h"

CBatchReview::CBatchReview(CMatteDoc* pDoc) : m_pDoc(pDoc)
{
    m_JobParams = BlueMattingParams();
}

CBatchReview::~CBatchReview()
{
    Clear();
}

void CBatchReview::Take(const std::vector<BatchFileEntry>& entries, const BatchSettings& settings)
{
    Clear();
    m_Entries = entries;
    m_Settings = settings;
    if (m_Settings.strOutDir.size() > MAX_OUT_DIR)
        m_Settings.strOutDir.resize(MAX_OUT_DIR);
    if (m_Settings.strRename.size() > MAX_RENAME)
        m_Settings.strRename.resize(MAX_RENAME);
    m_nIndex = 0;
    m_nMatteIndex = -1;
}

void CBatchReview::FreeBuffers()
{
    if (m_pDoc && m_pDoc->GetSourceImage() == &m_Photo)
        m_pDoc->SetSourceImage(nullptr);
    m_Photo.Free();
    m_Result.Free();
    m_pMatting.reset();
}

void CBatchReview::Clear()
{
    // A notice still on its way, even one handled during the wait below, is not taken for
    // this batch's result any more.
    ++m_nJobTag;
    // The worker may still read the photograph and write the result: the review's own job is
    // stopped and waited for before they go.
    if (m_pMatting && m_pHost)
        m_pHost->WaitForIdleWorker(m_pMatting.get());
    m_Entries.clear();
    m_nIndex = 0;
    m_nMatteIndex = -1;
    m_Key = CPixel();
    FreeBuffers();
}

BOOL CBatchReview::ResultShown() const
{
    return m_nMatteIndex == m_nIndex && m_pDoc && !m_pDoc->GetMatte()->IsEmpty();
}

BOOL CBatchReview::LoadNextDecodable(CLPImage* photo)
{
    while (m_nIndex < GetCount()) {
        const char* path = m_Entries[(size_t)m_nIndex].szPath;
        if (CLPImageCodec().LoadFile(path, photo) != 0 && photo->m_pData)
            return TRUE;
        // Nothing is written under the name of a photograph that could not be read.
        if (m_pHost)
            m_pHost->ReportFile("can't open", path);
        ++m_nIndex;
    }
    return FALSE;
}

BOOL CBatchReview::KeyCurrent(const BlueMattingParams& params)
{
    if (!IsActive() || m_nIndex < 0 || m_nIndex >= GetCount() || !m_pHost)
        return FALSE;
    CLPImage photo;
    if (!LoadNextDecodable(&photo)) {
        End();
        return FALSE;
    }
    // Each job has its own tag: the notice of an earlier job (Apply or Next pressed before it
    // came) is not this one's, and is ignored even when it comes during the wait below.
    const int tag = ++m_nJobTag;
    if (!m_pMatting) {
        m_pMatting.reset(new (std::nothrow) CBlueMatting);
        if (!m_pMatting)
            return FALSE;
    }
    // An earlier job of the review still reads the photograph: it is stopped, and the worker's
    // end awaited, before the photograph changes.
    if (!m_pHost->WaitForIdleWorker(m_pMatting.get()))
        return FALSE;
    // The wait let the user act: another keying started, or the batch went, meanwhile.
    if (tag != m_nJobTag || !IsActive() || !m_pMatting)
        return FALSE;
    m_Photo.SwapWith(photo);
    // The matte document may still show the previous photograph's result: Next stays off
    // until this photograph's own result has come (m_nMatteIndex).
    m_Result.Free();
    m_pMatting->SetImages(&m_Photo, &m_Result);
    m_Key = BatchKeyColor(&m_Photo, m_Settings.nKeySource, m_Settings.nPickX, m_Settings.nPickY,
                          m_Settings.fixedKey);
    // The worker reads its own copy of the parameters while the host's block goes on changing.
    m_JobParams = params;
    m_JobParams.crKey = m_Key;
    return m_pHost->StartKeying(m_pMatting.get(), &m_JobParams, tag);
}

BOOL CBatchReview::OnKeyed(int tag)
{
    if (tag != m_nJobTag || !IsActive() || !m_pMatting || !m_pHost)
        return FALSE;
    // Another job (the picker's) may have been started since, reading the work image: the
    // document changes only once the worker is idle again.
    if (!m_pHost->WaitForIdleWorker(nullptr))
        return FALSE;
    if (tag != m_nJobTag || !IsActive() || !m_pMatting)
        return FALSE;
    // This job's own result, not the worker's last one: a job run since does not change it.
    const bool failed = m_pMatting->m_nRunResult != 0 || m_pMatting->m_bAbort || !m_Result.m_pData;
    if (failed || !m_pDoc || !m_pDoc->TakeKeyedResult(&m_Result)) {
        // The matte document keeps what it had; the photograph is passed over as one that
        // could not be keyed.
        m_pHost->ReportFile("except", m_Entries[(size_t)m_nIndex].szPath);
        BlueMattingParams params = m_JobParams;
        MoveToNext(params);
        return TRUE;
    }
    m_pDoc->SetSourceImage(&m_Photo);
    m_nMatteIndex = m_nIndex;
    m_pDoc->SetModified();
    return TRUE;
}

void CBatchReview::Next(const BlueMattingParams& params)
{
    if (!IsActive() || m_nIndex >= GetCount())
        return;
    if (m_nMatteIndex == m_nIndex && m_pDoc && m_pHost) {
        const BatchFileEntry& entry = m_Entries[(size_t)m_nIndex];
        std::string path;
        if (!MakeBatchOutputPath(m_Settings.strOutDir.c_str(), m_Settings.strRename.c_str(), m_Settings.bPrefix,
                                 entry.szPath, path)) {
            m_pHost->ReportFile("saveerr", entry.szDisplayName);
        } else {
            // What is written is what the user sees: the work image with the matte, as keyed
            // and then corrected, as its alpha.
            CLPImage out;
            const CLPChannel* matte = m_pDoc->GetMatte();
            const BOOL made = out.DuplicateFrom(m_pDoc->GetWorkImage()) && matte->m_pData &&
                              matte->m_nWidth == out.m_nWidth && matte->m_nHeight == out.m_nHeight &&
                              out.ChannelFrom(matte, 3);
            const BOOL saved = made && SaveReplacing(path.c_str(), [&](const char* newPath) {
                                   return (BOOL)(CLPImageCodec().SaveFileWithAlpha(newPath, &out) != 0);
                               });
            if (!saved)
                m_pHost->ReportFile("saveerr", path.c_str());
        }
    }
    MoveToNext(params);
}

void CBatchReview::MoveToNext(const BlueMattingParams& params)
{
    ++m_nIndex;
    if (m_nIndex < GetCount())
        KeyCurrent(params);
    else
        End();
}

void CBatchReview::End()
{
    // The photograph and the work pictures go now: the batch is over, whatever the host does
    // next (cut-out mode ends with it).
    Clear();
    if (m_pHost)
        m_pHost->BatchEnded();
}
