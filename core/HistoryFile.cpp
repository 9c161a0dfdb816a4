#include "HistoryFile.h"

#include "DocStream.h"
#include "imaging/FileOffset.h"
#include "HistoryFileSystem.h"
#include "imaging/TempFile.h"
#include "imaging/TempFileSystem.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Stored offsets are u32: no payload may end beyond this.
const uint64_t kMaxFileBytes = 0xFFFFFFFFull;
// More steps than any session records; a block claiming more is damaged.
const uint32_t kMaxSteps = 1u << 20;

bool WriteEntry(FILE* fp, const HISTORY_ENTRY& e)
{
    return fwrite(e.szName, 1, sizeof(e.szName), fp) == sizeof(e.szName) && StreamWriteU32(fp, e.nOffset) &&
           StreamWriteU32(fp, e.nType) && StreamWriteU32(fp, e.nParam);
}

bool ReadEntry(FILE* fp, HISTORY_ENTRY* e)
{
    if (fread(e->szName, 1, sizeof(e->szName), fp) != sizeof(e->szName))
        return false;
    e->szName[sizeof(e->szName) - 1] = 0;  // the history pane prints it
    return StreamReadU32(fp, &e->nOffset) && StreamReadU32(fp, &e->nType) && StreamReadU32(fp, &e->nParam);
}

// Copies exactly count bytes from in into out in blocks; FALSE when in ends before.
// Copies count bytes. With padShort, an input that ends early is completed with zeros: the
// bytes of a step lost on a full disk never reached the file, while the write offset already
// counts them as dead space behind which later steps lie.
bool CopyBytes(FILE* in, FILE* out, uint64_t count, bool padShort = false)
{
    std::vector<char> block(HISTORY_COPY_BLOCK);
    while (count > 0) {
        const size_t want = count < block.size() ? (size_t)count : block.size();
        const size_t got = fread(block.data(), 1, want, in);
        if (got < want) {
            if (!padShort || ferror(in))
                return false;
            memset(block.data() + got, 0, want - got);
        }
        if (fwrite(block.data(), 1, want, out) != want)
            return false;
        count -= want;
    }
    return true;
}

int Digits(const char* s, int count)
{
    int v = 0;
    for (int i = 0; i < count; i++)
        v = v * 10 + (s[i] - '0');
    return v;
}

}  // namespace

CHistoryFile::CHistoryFile()
    : m_szPath{},
      m_szTempDir{},
      m_nCurrent(0),
      m_nWriteOffset(0),
      m_nBytesSinceSnapshot(0),
      m_nLastSnapshotSize(0),
      m_pDocument(nullptr),
      m_bSnapshotDue(FALSE),
      m_bDocumentAhead(FALSE),
      m_pGuard(nullptr)
{
}

CHistoryFile::~CHistoryFile()
{
    ReleaseFile();
}

void CHistoryFile::GuardFile()
{
    m_pGuard = fopen(m_szPath, "rb");
}

void CHistoryFile::ReleaseFile()
{
    if (m_pGuard)
        fclose(m_pGuard);
    m_pGuard = nullptr;
    if (m_szPath[0])
        remove(m_szPath);
    m_szPath[0] = 0;
}

BOOL CHistoryFile::Init()
{
    const std::string folder = GetTempFolder();
    return !folder.empty() && InitInFolder(folder.c_str());
}

BOOL CHistoryFile::InitInFolder(const char* folder)
{
    if (!folder || strlen(folder) >= sizeof(m_szTempDir))
        return FALSE;
    ReleaseFile();
    strcpy(m_szTempDir, folder);
    DeleteStaleFiles();
    if (!MakeFileName())
        return FALSE;
    return Reset();
}

BOOL CHistoryFile::IsStaleName(const char* name, int year, int month, int day)
{
    // Ours: a prefix letter and the date's eight digits before ".twh"; anything else that
    // happens to end the same way belongs to someone else.
    const size_t n = name ? strlen(name) : 0;
    if (n < 13 || !isalpha((unsigned char)name[0]))
        return FALSE;
    static const char ext[] = ".twh";
    for (int i = 0; i < 4; i++)
        if (tolower((unsigned char)name[n - 4 + i]) != ext[i])
            return FALSE;
    for (int i = 1; i <= 8; i++)
        if (!isdigit((unsigned char)name[i]))
            return FALSE;
    return Digits(name + 1, 4) < year || Digits(name + 5, 2) < month || Digits(name + 7, 2) < day;
}

void CHistoryFile::DeleteStaleFiles()
{
    const histfs::LocalTime today = histfs::Now();
    std::vector<std::string> names;
    histfs::ListHistoryFiles(m_szTempDir, &names);
    for (const std::string& name : names)
        if (IsStaleName(name.c_str(), today.year, today.month, today.day))
            remove((std::string(m_szTempDir) + name).c_str());
}

BOOL CHistoryFile::CreateNewHistoryFile(char* path) const
{
    const histfs::LocalTime t = histfs::Now();
    for (int n = 1; n < 1000; n++) {
        char suffix[16] = "";
        if (n > 1)
            snprintf(suffix, sizeof(suffix), "_%d", n);
        const int len = snprintf(path, sizeof(m_szPath), "%s%s%04d%02d%02d%02d%02d%02d%s.twh", m_szTempDir,
                                 GetPrefix(), t.year, t.month, t.day, t.hour, t.minute, t.second, suffix);
        if (len < 0 || len >= (int)sizeof(m_szPath))
            break;
        const imaging::CreateResult r = imaging::CreateNewFile(path);
        if (r == imaging::kCreated)
            return TRUE;
        if (r != imaging::kExists)
            break;
    }
    path[0] = 0;
    return FALSE;
}

BOOL CHistoryFile::MakeFileName()
{
    ReleaseFile();
    if (!CreateNewHistoryFile(m_szPath))
        return FALSE;
    GuardFile();
    return TRUE;
}

BOOL CHistoryFile::Reset()
{
    FILE* fp = m_szPath[0] ? fopen(m_szPath, "wb") : nullptr;
    if (!fp)
        return FALSE;
    fclose(fp);
    m_Steps.clear();
    m_nCurrent = 0;
    m_nWriteOffset = 0;
    m_nBytesSinceSnapshot = 0;
    m_bSnapshotDue = FALSE;
    m_bDocumentAhead = FALSE;
    return TRUE;
}

BOOL CHistoryFile::CanUndo() const
{
    // An edit that was not recorded can be undone back to the last recorded state, even the
    // first one.
    return m_nCurrent > 1 || (m_bDocumentAhead && m_nCurrent >= 1);
}

BOOL CHistoryFile::CanRedo() const
{
    return !m_Steps.empty() && m_nCurrent < (int)m_Steps.size();
}

BOOL CHistoryFile::Undo()
{
    if (!CanUndo())
        return FALSE;
    return JumpTo(m_bDocumentAhead ? m_nCurrent : m_nCurrent - 1);
}

BOOL CHistoryFile::Redo()
{
    return CanRedo() ? JumpTo(m_nCurrent + 1) : FALSE;
}

BOOL CHistoryFile::JumpTo(int n)
{
    if (n < 1 || n > (int)m_Steps.size())
        return FALSE;
    if (n == m_nCurrent && !m_bDocumentAhead)
        return TRUE;
    // Also going forward the replay starts from a snapshot: the state is built in a document
    // of its own, and steps applied in place could leave half a step behind when one fails.
    int start = -1;
    for (int i = 0; i < n; i++)
        if (m_Steps[i].nType == HISTORY_SNAPSHOT)
            start = i;
    if (start < 0)
        return FALSE;
    FILE* fp = fopen(m_szPath, "rb");
    if (!fp)
        return FALSE;
    void* scratch = CreateScratch();
    if (!scratch) {
        fclose(fp);
        return FALSE;
    }
    void* live = m_pDocument;
    m_pDocument = scratch;
    bool ok = true;
    for (int i = start; ok && i < n; i++)
        ok = Seek64(fp, m_Steps[i].nOffset, SEEK_SET) == 0 && ApplyStep(m_Steps[i], fp);
    fclose(fp);
    m_pDocument = live;
    ReleaseScratch(scratch, ok ? TRUE : FALSE);
    if (!ok)
        return FALSE;
    // The document shows exactly the state of step n now. The change caches are rebuilt from
    // it, so that the next step is found against what it shows (an edit that repeats an
    // undone one would otherwise look like no change at all), and no snapshot is due.
    m_nCurrent = n;
    m_bDocumentAhead = FALSE;
    m_bSnapshotDue = FALSE;
    if (m_pDocument)
        SetDocument(m_pDocument);
    return TRUE;
}

void CHistoryFile::SetDocument(void* document)
{
    m_pDocument = document;
}

int CHistoryFile::StepNotRecorded(int code)
{
    // The caller's edit is in the document and in no step: the next step must hold all of it.
    m_bSnapshotDue = TRUE;
    if (!m_Steps.empty()) {
        m_Steps.resize((size_t)m_nCurrent);
        m_bDocumentAhead = TRUE;
    }
    return code;
}

int CHistoryFile::RecordStep(int type, int param, const char* name, BOOL forceSnapshot, IStepWriter* writer)
{
    // A forced snapshot that is not recorded stays due, even when the file cannot be opened.
    if (forceSnapshot)
        m_bSnapshotDue = TRUE;
    FILE* fp = m_szPath[0] ? fopen(m_szPath, "r+b") : nullptr;
    if (!fp)
        return StepNotRecorded(HISTORY_NOT_RECORDED);
    if (Seek64(fp, m_nWriteOffset, SEEK_SET) != 0) {
        fclose(fp);
        return StepNotRecorded(HISTORY_SEEK_FAILED);
    }
    if (m_bSnapshotDue || (m_nLastSnapshotSize != 0 && m_nBytesSinceSnapshot > m_nLastSnapshotSize))
        type = HISTORY_SNAPSHOT;

    HISTORY_ENTRY entry;
    memset(&entry, 0, sizeof(entry));
    if (name)
        strncpy(entry.szName, name, sizeof(entry.szName) - 1);
    entry.nOffset = m_nWriteOffset;
    entry.nType = (uint32_t)type;
    entry.nParam = (uint32_t)param;

    BOOL ok = writer->WritePayload(type, param, fp);
    const int64_t end = Tell64(fp);
    if (fclose(fp) != 0)
        ok = FALSE;
    // A payload that would end beyond what a u32 offset reaches is not kept: the next step
    // would otherwise be stored at a wrapped offset.
    if (end < (int64_t)m_nWriteOffset || (uint64_t)end > kMaxFileBytes) {
        writer->OnStepNotRecorded();
        return StepNotRecorded(HISTORY_NOT_RECORDED);
    }
    const uint32_t size = (uint32_t)end - m_nWriteOffset;
    m_nWriteOffset = (uint32_t)end;
    if (!ok) {
        // The payload may have moved change caches, or (a snapshot) trimmed layers.
        writer->OnStepNotRecorded();
        return StepNotRecorded(HISTORY_NOT_RECORDED);
    }

    if (type == HISTORY_SNAPSHOT) {
        m_bSnapshotDue = FALSE;
        m_nBytesSinceSnapshot = 0;
        m_nLastSnapshotSize = size;
        writer->OnSnapshotRecorded();
    } else {
        m_nBytesSinceSnapshot += size;
    }
    m_Steps.resize((size_t)m_nCurrent);
    m_Steps.push_back(entry);
    m_nCurrent = (int)m_Steps.size();
    m_bDocumentAhead = FALSE;
    return m_nCurrent;
}

BOOL CHistoryFile::SaveToStream(FILE* out, BOOL* pbNoFile)
{
    FILE* fp = m_szPath[0] ? fopen(m_szPath, "rb") : nullptr;
    if (pbNoFile)
        *pbNoFile = fp ? FALSE : TRUE;
    if (!fp)
        return FALSE;
    bool ok = StreamWriteU32(out, (uint32_t)m_Steps.size()) && StreamWriteU32(out, (uint32_t)m_nCurrent);
    for (size_t i = 0; ok && i < m_Steps.size(); i++)
        ok = WriteEntry(out, m_Steps[i]);
    // Only the data up to the write offset: bytes past it are the remains of a step that was
    // refused, and a block carrying them would load with a wrong write offset, or not at all
    // when they reach past 4 GiB.
    ok = ok && CopyBytes(fp, out, m_nWriteOffset, true) && fflush(out) == 0;
    fclose(fp);
    return ok ? TRUE : FALSE;
}

BOOL CHistoryFile::LoadFromStream(FILE* in)
{
    if (!in || !m_szTempDir[0])
        return FALSE;
    // Everything is checked and copied aside first: a block that is refused, or a copy that
    // fails, leaves the history the user has now as it was.
    const int64_t left = BytesLeft(in);
    if (left < 0)
        return FALSE;
    const uint64_t remaining = (uint64_t)left;

    uint32_t count, current;
    if (remaining < 8 || !StreamReadU32(in, &count) || !StreamReadU32(in, &current))
        return FALSE;
    if (count > kMaxSteps || (uint64_t)count * HISTORY_ENTRY_BYTES > remaining - 8 || current > count ||
        (count > 0 && current < 1))
        return FALSE;
    const uint64_t dataBytes = remaining - 8 - (uint64_t)count * HISTORY_ENTRY_BYTES;
    if (dataBytes > kMaxFileBytes)
        return FALSE;
    std::vector<HISTORY_ENTRY> steps(count);
    for (uint32_t i = 0; i < count; i++) {
        // a step without payload sits at the very end
        if (!ReadEntry(in, &steps[i]) || steps[i].nOffset > dataBytes)
            return FALSE;
    }
    // replay always starts from a full snapshot
    if (count > 0 && steps[0].nType != HISTORY_SNAPSHOT)
        return FALSE;

    char path[sizeof(m_szPath)];
    if (!CreateNewHistoryFile(path))
        return FALSE;
    FILE* fp = fopen(path, "wb");
    bool ok = fp && CopyBytes(in, fp, dataBytes);
    if (fp && fclose(fp) != 0)
        ok = false;
    if (!ok) {
        remove(path);
        return FALSE;
    }

    ReleaseFile();
    strcpy(m_szPath, path);
    GuardFile();
    m_Steps.swap(steps);
    m_nCurrent = (int)current;
    m_nWriteOffset = (uint32_t)dataBytes;
    // The snapshot rule goes on as if this session had written the steps: the last snapshot's
    // payload reaches to the next step (or the end), and everything after it counts as deltas.
    m_nLastSnapshotSize = 0;
    m_nBytesSinceSnapshot = 0;
    for (size_t i = m_Steps.size(); i-- > 0;) {
        if (m_Steps[i].nType != HISTORY_SNAPSHOT)
            continue;
        const uint32_t begin = m_Steps[i].nOffset;
        const uint32_t end = i + 1 < m_Steps.size() ? m_Steps[i + 1].nOffset : m_nWriteOffset;
        if (end >= begin) {
            m_nLastSnapshotSize = end - begin;
            m_nBytesSinceSnapshot = m_nWriteOffset - end;
        }
        break;
    }
    // Whether a snapshot was due when the block was saved is not stored: the document that
    // comes with the block may be ahead of its current step, so the next step holds it all.
    m_bSnapshotDue = m_Steps.empty() ? FALSE : TRUE;
    m_bDocumentAhead = FALSE;
    return TRUE;
}
