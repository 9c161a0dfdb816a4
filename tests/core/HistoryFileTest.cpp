#include "core/HistoryFile.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A history whose payloads are scripted: a step's payload is its tag (the parameter) as four
// bytes and then a pattern of the tag, of a size the test gives. Replay checks the bytes, keeps
// the tag and fails on the tag it is told to.
class FakeHistory : public CHistoryFile {
public:
    std::map<int, uint32_t> m_Sizes;
    std::vector<int> m_Applied;
    int m_nFailTag = -1;
    int m_nFailWriteTag = -1;
    int m_nSnapshots = 0;
    int m_nNotRecorded = 0;
    // How many jumps put their rebuilt state in place, and how many threw it away.
    int m_nTaken = 0;
    int m_nDropped = 0;

    const char* GetPrefix() const override { return "T"; }
    void* CreateScratch() override { return this; }
    void ReleaseScratch(void* scratch, BOOL bTake) override
    {
        EXPECT_EQ(this, scratch);
        (bTake ? m_nTaken : m_nDropped)++;
    }

    static BYTE Pattern(int tag, uint32_t i) { return (BYTE)(tag * 31 + i); }

    int Add(int type, uint32_t bytes, int tag, const char* name = "step")
    {
        m_Sizes[tag] = bytes;
        class Writer : public IStepWriter {
        public:
            Writer(FakeHistory* h, uint32_t n) : m_pHistory(h), m_nBytes(n) {}
            BOOL WritePayload(int, int param, FILE* fp) override
            {
                std::vector<BYTE> payload(m_nBytes);
                for (uint32_t i = 0; i < m_nBytes; i++)
                    payload[i] = i < 4 ? (BYTE)(param >> (8 * i)) : Pattern(param, i);
                return fwrite(payload.data(), 1, payload.size(), fp) == payload.size() &&
                       param != m_pHistory->m_nFailWriteTag;
            }
            void OnSnapshotRecorded() override { m_pHistory->m_nSnapshots++; }
            void OnStepNotRecorded() override { m_pHistory->m_nNotRecorded++; }

        private:
            FakeHistory* m_pHistory;
            uint32_t m_nBytes;
        } writer(this, bytes);
        return RecordStep(type, tag, name, m_Steps.empty(), &writer);
    }

    BOOL ApplyStep(const HISTORY_ENTRY& entry, FILE* fp) override
    {
        const int tag = (int)entry.nParam;
        std::vector<BYTE> payload(m_Sizes[tag]);
        EXPECT_EQ(payload.size(), fread(payload.data(), 1, payload.size(), fp)) << "tag " << tag;
        for (uint32_t i = 0; i < payload.size(); i++) {
            const BYTE want = i < 4 ? (BYTE)(tag >> (8 * i)) : Pattern(tag, i);
            if (payload[i] != want) {
                ADD_FAILURE() << "payload of tag " << tag << " damaged at byte " << i;
                return FALSE;
            }
        }
        m_Applied.push_back(tag);
        return tag == m_nFailTag ? FALSE : TRUE;
    }
};

class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.InitInFolder(testutil::ScratchDir().c_str())); }
    FakeHistory h;
};

std::vector<int> Types(const CHistoryFile& h)
{
    std::vector<int> t;
    for (int i = 0; i < h.GetStepCount(); i++)
        t.push_back((int)h.GetStep(i).nType);
    return t;
}

TEST_F(HistoryFileTest, UndoAndRedoStayWithinTheTable)
{
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    ASSERT_EQ(1, h.Add(3, 50, 1));
    EXPECT_EQ(HISTORY_SNAPSHOT, (int)h.GetStep(0).nType) << "the first step is the base state";
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.Undo());
    ASSERT_EQ(2, h.Add(3, 10, 2));
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(1, h.GetCurrent());
    EXPECT_EQ(std::vector<int>({1}), h.m_Applied);
    EXPECT_FALSE(h.Undo());
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(2, h.GetCurrent());
    EXPECT_FALSE(h.Redo());
    for (int n : {0, -1, 3})
        EXPECT_FALSE(h.JumpTo(n)) << n;
    EXPECT_TRUE(h.JumpTo(2));
    EXPECT_EQ(2, h.GetCurrent());
}

TEST_F(HistoryFileTest, NewStepAfterUndoDropsTheRedoTail)
{
    h.Add(255, 100, 1);
    h.Add(3, 10, 2);
    h.Add(3, 10, 3);
    ASSERT_TRUE(h.Undo());
    ASSERT_TRUE(h.Undo());
    ASSERT_EQ(2, h.Add(3, 20, 4));
    EXPECT_FALSE(h.CanRedo());
    ASSERT_TRUE(h.JumpTo(1));
    h.m_Applied.clear();
    ASSERT_TRUE(h.JumpTo(2));
    EXPECT_EQ(std::vector<int>({1, 4}), h.m_Applied);
}

TEST_F(HistoryFileTest, DeltasOutweighingTheSnapshotMakeTheNextStepASnapshot)
{
    h.Add(255, 1000, 1);
    h.Add(3, 400, 2);
    h.Add(5, 400, 3);
    h.Add(3, 300, 4);
    EXPECT_EQ(1100u, h.m_nBytesSinceSnapshot);
    EXPECT_EQ(std::vector<int>({255, 3, 5, 3}), Types(h));
    ASSERT_EQ(5, h.Add(3, 10, 5, "paint"));
    EXPECT_EQ(std::vector<int>({255, 3, 5, 3, 255}), Types(h));
    EXPECT_STREQ("paint", h.GetStep(4).szName);
    EXPECT_EQ(5u, h.GetStep(4).nParam);
    EXPECT_EQ(0u, h.m_nBytesSinceSnapshot);
    EXPECT_EQ(10u, h.m_nLastSnapshotSize);
    EXPECT_EQ(2, h.m_nSnapshots);
    EXPECT_EQ(2110u, h.m_nWriteOffset);
    // going back starts from the nearest snapshot
    h.m_Applied.clear();
    ASSERT_TRUE(h.JumpTo(4));
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), h.m_Applied);
}

// A jump builds its state aside: one that fails, going back or forward, leaves the document
// and the current step as they were.
TEST_F(HistoryFileTest, FailedJumpsLeaveTheDocumentAndTheCurrentStep)
{
    h.Add(3, 100, 1);
    for (int tag = 2; tag <= 5; tag++)
        h.Add(3, 8, tag);
    // no snapshot before the target: nothing is replayed
    h.m_Steps[0].nType = 3;
    EXPECT_FALSE(h.JumpTo(2));
    EXPECT_EQ(5, h.GetCurrent());
    EXPECT_TRUE(h.m_Applied.empty());
    h.m_Steps[0].nType = HISTORY_SNAPSHOT;

    h.m_nFailTag = 3;
    EXPECT_FALSE(h.JumpTo(4));
    EXPECT_EQ(std::vector<int>({1, 2, 3}), h.m_Applied) << "the replay stops at the failed step";
    EXPECT_EQ(5, h.GetCurrent());
    EXPECT_EQ(0, h.m_nTaken);
    EXPECT_EQ(1, h.m_nDropped);
    h.m_nFailTag = -1;
    ASSERT_TRUE(h.JumpTo(2));
    h.m_nFailTag = 4;
    EXPECT_FALSE(h.JumpTo(5));
    EXPECT_EQ(2, h.GetCurrent());
    EXPECT_EQ(1, h.m_nTaken);
    EXPECT_EQ(2, h.m_nDropped);

    // the document still shows step 2: the current step needs no replay, and the next step is
    // recorded as it is
    h.m_Applied.clear();
    EXPECT_TRUE(h.JumpTo(2));
    EXPECT_TRUE(h.m_Applied.empty());
    ASSERT_EQ(3, h.Add(3, 8, 6, "after"));
    EXPECT_EQ(3u, h.GetStep(2).nType);
}

// A step that cannot be recorded (the temporary folder refuses the file, or the disk is full
// under its payload) after the caller changed the document: the steps that were undone are
// dropped with it, AddStep says so, and Undo goes back to the last recorded state. Shown after
// exactly one undo, where the old answer (the unchanged count) equalled a success.
TEST_F(HistoryFileTest, LostStepDropsTheRedoTailAndUndoRestoresTheLastRecordedState)
{
    const std::string refused = testutil::ScratchPath("no-such-folder/history.twh");
    struct Case {
        const char* what;
        bool unopenable;  // else the payload's write fails
    } cases[] = {{"temporary folder refuses the file", true}, {"disk full under the payload", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(h.Reset());
        ASSERT_EQ(1, h.Add(255, 100, 1));
        ASSERT_EQ(2, h.Add(3, 10, 2));
        ASSERT_EQ(3, h.Add(3, 10, 3));
        ASSERT_TRUE(h.Undo());
        ASSERT_TRUE(h.CanRedo());

        const std::string path = h.m_szPath;
        if (c.unopenable)
            strcpy(h.m_szPath, refused.c_str());
        h.m_nFailWriteTag = 4;
        const int answer = h.Add(3, 10, 4);
        strcpy(h.m_szPath, path.c_str());
        h.m_nFailWriteTag = -1;
        EXPECT_EQ(HISTORY_NOT_RECORDED, answer);
        EXPECT_LT(answer, 1) << "no success answers this";
        EXPECT_EQ(2, h.GetStepCount()) << "the redo tail is gone";
        EXPECT_EQ(2, h.GetCurrent());
        EXPECT_TRUE(h.IsDocumentAhead());
        EXPECT_FALSE(h.CanRedo());
        EXPECT_FALSE(h.Redo());

        // undo takes the lost edit away: the state of step 2, rebuilt and put in place
        h.m_Applied.clear();
        const int taken = h.m_nTaken;
        ASSERT_TRUE(h.CanUndo());
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(std::vector<int>({1, 2}), h.m_Applied);
        EXPECT_EQ(taken + 1, h.m_nTaken);
        EXPECT_EQ(2, h.GetCurrent());
        EXPECT_FALSE(h.IsDocumentAhead());
        ASSERT_TRUE(h.Undo());
        EXPECT_EQ(1, h.GetCurrent());
        ASSERT_TRUE(h.Redo());
        EXPECT_EQ(2, h.GetCurrent());
    }

    // a lost edit right after the first step can be undone too; a jump to the current step
    // restores it as well
    ASSERT_TRUE(h.Reset());
    ASSERT_EQ(1, h.Add(255, 100, 1));
    const std::string path = h.m_szPath;
    strcpy(h.m_szPath, refused.c_str());
    EXPECT_EQ(HISTORY_NOT_RECORDED, h.Add(3, 10, 2));
    strcpy(h.m_szPath, path.c_str());
    EXPECT_TRUE(h.CanUndo());
    h.m_Applied.clear();
    ASSERT_TRUE(h.JumpTo(1));
    EXPECT_EQ(std::vector<int>({1}), h.m_Applied);
    EXPECT_FALSE(h.CanUndo());
    // the step after a lost one holds the whole document
    ASSERT_EQ(2, h.Add(3, 10, 3));
    EXPECT_EQ(3u, h.GetStep(1).nType) << "the jump restored the recorded state: nothing is due";
}

TEST_F(HistoryFileTest, NamesAreCutTo31Bytes)
{
    const std::string forty(40, 'n');
    h.Add(3, 4, 1, forty.c_str());
    EXPECT_EQ(forty.substr(0, 31), std::string(h.GetStep(0).szName));
}

TEST_F(HistoryFileTest, FileIsNamedByPrefixAndTimeAndDeletedWithTheHistory)
{
    std::string path;
    {
        FakeHistory other;
        ASSERT_TRUE(other.InitInFolder(testutil::ScratchDir().c_str()));
        path = other.m_szPath;
        const std::string name = path.substr(testutil::ScratchDir().size());
        ASSERT_GE(name.size(), 19u) << name;
        EXPECT_EQ('T', name[0]);
        EXPECT_EQ(".twh", name.substr(name.size() - 4));
        for (int i = 1; i <= 14; i++)
            EXPECT_TRUE(isdigit((unsigned char)name[i])) << name;
        EXPECT_TRUE(testutil::FileExists(path));
    }
    EXPECT_FALSE(testutil::FileExists(path));
}

// Two histories started in the same second must not share (and truncate) one file.
TEST(HistoryFileNames, HistoriesOfTheSameSecondGetFilesOfTheirOwn)
{
    const std::string dir = testutil::ScratchDir();
    for (int attempt = 0; attempt < 5; attempt++) {
        FakeHistory first, second;
        ASSERT_TRUE(first.InitInFolder(dir.c_str()));
        first.Add(255, 64, 1);
        ASSERT_TRUE(second.InitInFolder(dir.c_str()));
        const std::string a = first.m_szPath, b = second.m_szPath;
        ASSERT_NE(a, b);
        const std::string stem = a.substr(0, a.size() - 4);
        if (b.compare(0, stem.size(), stem) != 0)
            continue;  // a new second began in between: try again
        EXPECT_EQ(stem + "_2.twh", b);
        EXPECT_TRUE(CHistoryFile::IsStaleName(b.substr(dir.size()).c_str(), 9999, 12, 31));
        second.Add(255, 32, 2);
        first.Add(3, 8, 3);
        ASSERT_TRUE(first.JumpTo(1));
        ASSERT_TRUE(first.JumpTo(2));
        EXPECT_EQ(std::vector<int>({1, 1, 3}), first.m_Applied) << "the first history's payloads survived";
        return;
    }
    FAIL() << "no two histories made within one second";
}

TEST(HistoryFileNames, StaleNamesAreOursFromAnEarlierDay)
{
    struct Case {
        const char* name;
        BOOL stale;
    } cases[] = {
        {"C20261216235959.twh", TRUE},    // yesterday
        {"C20261217000000.twh", FALSE},   // today
        {"S20261216120000.twh", TRUE},    // the other histories' and the exchange's alike
        {"E20261216120000.twh", TRUE},
        {"C20261117120000.twh", TRUE},    // a month before
        {"C20270105000000.twh", TRUE},    // next year, but month and day smaller
        {"C20261218000000.twh", FALSE},   // tomorrow
        {"C20261216120000_2.twh", TRUE},  // a second file of the same second
        {"c20261216120000.TWH", TRUE},
        {"notes.twh", FALSE},             // not ours: left alone
        {"C2026121.twh", FALSE},
        {"120261216000000.twh", FALSE},
        {"C2026x216000000.twh", FALSE},
        {"C20261216000000.txt", FALSE},
        {"", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stale, CHistoryFile::IsStaleName(c.name, 2026, 12, 17)) << c.name;
}

void MakeFolder(const std::string& path)
{
#ifdef _WIN32
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0700);
#endif
}

bool FolderExists(const std::string& path)
{
#ifdef _WIN32
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

TEST(HistoryFileNames, StartDeletesOnlyOurFilesOfEarlierDays)
{
    const std::string dir = testutil::ScratchPath("stale") + (testutil::ScratchDir().back() == '\\' ? "\\" : "/");
    MakeFolder(dir);
    const time_t now = time(nullptr);
    const struct tm* t = localtime(&now);
    char today[64], old[64], oldUpper[64], oldFolder[64];
    snprintf(today, sizeof(today), "C%04d%02d%02d000000.twh", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday);
    snprintf(old, sizeof(old), "S%04d%02d%02d000000.twh", t->tm_year + 1899, t->tm_mon + 1, t->tm_mday);
    snprintf(oldUpper, sizeof(oldUpper), "E%04d%02d%02d000000.TWH", t->tm_year + 1899, t->tm_mon + 1, t->tm_mday);
    snprintf(oldFolder, sizeof(oldFolder), "C%04d0101000000.twh", t->tm_year + 1899);
    const std::vector<unsigned char> bytes = {1, 2, 3};
    for (const char* name : {(const char*)today, (const char*)old, (const char*)oldUpper, "notes.twh"})
        ASSERT_TRUE(testutil::WriteFileBytes(dir + name, bytes)) << name;
    MakeFolder(dir + oldFolder);

    FakeHistory history;
    ASSERT_TRUE(history.InitInFolder(dir.c_str()));
    EXPECT_TRUE(testutil::FileExists(dir + today));
    EXPECT_FALSE(testutil::FileExists(dir + old));
    EXPECT_FALSE(testutil::FileExists(dir + oldUpper));
    EXPECT_TRUE(testutil::FileExists(dir + "notes.twh"));
    EXPECT_TRUE(FolderExists(dir + oldFolder)) << "an old-dated folder is not a history file";
    EXPECT_TRUE(testutil::FileExists(history.m_szPath));
    FakeHistory again;  // a second start the same day keeps the first one's file
    ASSERT_TRUE(again.InitInFolder(dir.c_str()));
    EXPECT_TRUE(testutil::FileExists(history.m_szPath));
}

#ifdef _WIN32
// Another copy of the program cleaning the folder must not be able to take our file away.
TEST_F(HistoryFileTest, LiveFileCannotBeDeleted)
{
    h.Add(255, 16, 1);
    EXPECT_FALSE(DeleteFileA(h.m_szPath));
    EXPECT_NE(0, remove(h.m_szPath));
    ASSERT_EQ(2, h.Add(3, 16, 2));
    ASSERT_TRUE(h.Reset());
    ASSERT_EQ(1, h.Add(3, 16, 3));
    EXPECT_TRUE(h.JumpTo(1));
}
#endif

// The whole block as SaveToStream writes it, after a few bytes of something else.
std::vector<unsigned char> SavedBlock(CHistoryFile& h, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "w+b");
    EXPECT_TRUE(f != nullptr);
    fwrite("head", 1, 4, f);
    EXPECT_TRUE(h.SaveToStream(f));
    fclose(f);
    std::vector<unsigned char> bytes;
    testutil::ReadFileBytes(path, &bytes);
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
}

BOOL LoadBlock(CHistoryFile& h, const std::vector<unsigned char>& block, const std::string& path)
{
    std::vector<unsigned char> bytes(4 + block.size(), 'h');
    std::copy(block.begin(), block.end(), bytes.begin() + 4);
    EXPECT_TRUE(testutil::WriteFileBytes(path, bytes));
    FILE* f = fopen(path.c_str(), "rb");
    fseek(f, 4, SEEK_SET);
    const BOOL ok = h.LoadFromStream(f);
    fclose(f);
    return ok;
}

TEST_F(HistoryFileTest, SavedHistoryLoadsBackAndGrowsWithoutDamage)
{
    h.Add(255, 1000, 1);
    h.Add(3, 40, 2);
    h.Add(3, 60, 3);
    ASSERT_TRUE(h.Undo());
    // bytes past the write offset, as a step refused for ending past 4 GiB leaves them
    FILE* tail = fopen(h.m_szPath, "ab");
    ASSERT_TRUE(tail != nullptr);
    fwrite("dead", 1, 4, tail);
    fclose(tail);
    const std::string block = testutil::ScratchPath("history.blk");
    const std::vector<unsigned char> saved = SavedBlock(h, block);
    EXPECT_EQ(8u + 3 * HISTORY_ENTRY_BYTES + 1100, saved.size()) << "the block ends at the write offset";

    FakeHistory loaded;
    ASSERT_TRUE(loaded.InitInFolder(testutil::ScratchDir().c_str()));
    loaded.Add(255, 10, 9);
    const std::string oldPath = loaded.m_szPath;
    loaded.m_Sizes = h.m_Sizes;
    ASSERT_TRUE(LoadBlock(loaded, saved, block));
    ASSERT_EQ(3, loaded.GetStepCount());
    EXPECT_EQ(2, loaded.GetCurrent());
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(0, memcmp(&h.GetStep(i), &loaded.GetStep(i), sizeof(HISTORY_ENTRY))) << i;
    EXPECT_EQ(1100u, loaded.m_nWriteOffset);
    EXPECT_NE(oldPath, std::string(loaded.m_szPath));
    EXPECT_FALSE(testutil::FileExists(oldPath)) << "the replaced file is deleted";

    // the snapshot rule goes on: the snapshot's 1000 bytes against the 100 written after it
    EXPECT_EQ(1000u, loaded.m_nLastSnapshotSize);
    EXPECT_EQ(100u, loaded.m_nBytesSinceSnapshot);

    // the document that came with the block may be ahead of its current step (a snapshot
    // may have been due when it was saved): the first step after a load holds it all
    ASSERT_EQ(3, loaded.Add(3, 30, 4));
    EXPECT_EQ(1100u, loaded.GetStep(2).nOffset);
    ASSERT_TRUE(loaded.JumpTo(1));
    ASSERT_TRUE(loaded.JumpTo(3));
    EXPECT_EQ(std::vector<int>({1, 4}), loaded.m_Applied);
    ASSERT_EQ(4, loaded.Add(3, 40, 5));
    ASSERT_EQ(5, loaded.Add(3, 10, 6));
    EXPECT_EQ(std::vector<int>({255, 3, 255, 3, 255}), Types(loaded));
}

TEST_F(HistoryFileTest, RefusedOrFailedLoadLeavesTheHistoryAsItWas)
{
    FakeHistory source;
    ASSERT_TRUE(source.InitInFolder(testutil::ScratchDir().c_str()));
    source.Add(255, 100, 1);
    source.Add(3, 20, 2);
    const std::string blockPath = testutil::ScratchPath("refused.blk");
    const std::vector<unsigned char> good = SavedBlock(source, blockPath);
    const auto putU32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (unsigned char)(v >> (8 * i));
    };
    const size_t entry1 = 8 + HISTORY_ENTRY_BYTES;
    struct Case {
        const char* what;
        std::vector<unsigned char> block;
    };
    std::vector<Case> cases;
    cases.push_back({"current past the count", good});
    putU32(cases.back().block, 4, 3);
    cases.push_back({"no current over a table of steps", good});
    putU32(cases.back().block, 4, 0);
    cases.push_back({"more entries than bytes", good});
    putU32(cases.back().block, 0, 1000);
    cases.push_back({"entries cut short", std::vector<unsigned char>(good.begin(), good.begin() + entry1 + 20)});
    cases.push_back({"offset past the data", good});
    putU32(cases.back().block, entry1 + 32, 121);
    cases.push_back({"no snapshot first", good});
    putU32(cases.back().block, 8 + 36, 3);
    cases.push_back({"only part of a count", std::vector<unsigned char>(good.begin(), good.begin() + 6)});

    h.Add(255, 30, 7);
    h.Add(3, 5, 8);
    ASSERT_TRUE(h.Undo());
    const std::vector<HISTORY_ENTRY> steps = h.m_Steps;
    const std::string path = h.m_szPath;
    const uint32_t offset = h.m_nWriteOffset;
    const auto expectUnchanged = [&](const char* what) {
        EXPECT_EQ(path, std::string(h.m_szPath)) << what;
        ASSERT_EQ(steps.size(), h.m_Steps.size()) << what;
        EXPECT_EQ(0, memcmp(steps.data(), h.m_Steps.data(), steps.size() * sizeof(HISTORY_ENTRY))) << what;
        EXPECT_EQ(1, h.GetCurrent()) << what;
        EXPECT_EQ(offset, h.m_nWriteOffset) << what;
        h.m_Applied.clear();
        EXPECT_TRUE(h.JumpTo(2)) << what;
        EXPECT_EQ(std::vector<int>({7, 8}), h.m_Applied) << what;
        EXPECT_TRUE(h.JumpTo(1)) << what;
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadBlock(h, c.block, blockPath)) << c.what;
        expectUnchanged(c.what);
    }
    // a good block that cannot be copied to a new file
    const std::string folder = h.m_szTempDir;
    strcpy(h.m_szTempDir, testutil::ScratchPath("no-such-folder/").c_str());
    EXPECT_FALSE(LoadBlock(h, good, blockPath));
    strcpy(h.m_szTempDir, folder.c_str());
    expectUnchanged("no new file");

    // names come back terminated whatever the block holds
    std::vector<unsigned char> unterminated = good;
    memset(&unterminated[8], 'x', 32);
    ASSERT_TRUE(LoadBlock(h, unterminated, blockPath));
    EXPECT_EQ(31u, strlen(h.GetStep(0).szName));
}

TEST_F(HistoryFileTest, SaveReportsAFailedWrite)
{
    h.Add(255, 200000, 1);
    const std::string path = testutil::ScratchPath("readonly.blk");
    ASSERT_TRUE(testutil::WriteFileBytes(path, {1}));
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_FALSE(h.SaveToStream(f));
    fclose(f);
#ifndef _WIN32
    // a device that takes nothing: the copy of the file itself fails
    const std::string full = testutil::ScratchPath("full");
    remove(full.c_str());
    ASSERT_EQ(0, symlink("/dev/full", full.c_str()));
    f = fopen(full.c_str(), "wb");
    ASSERT_TRUE(f != nullptr);
    EXPECT_FALSE(h.SaveToStream(f));
    fclose(f);
#endif
}

// A step that is not recorded after its payload was (partly) written tells the writer: its
// change caches may have moved past the state that the next step is recorded against.
TEST_F(HistoryFileTest, StepsNotRecordedAfterTheirPayloadTellTheWriter)
{
    ASSERT_EQ(1, h.Add(255, 100, 1));
    h.m_nFailWriteTag = 2;
    EXPECT_EQ(HISTORY_NOT_RECORDED, h.Add(3, 20, 2));
    EXPECT_EQ(1, h.m_nNotRecorded);
    EXPECT_EQ(120u, h.m_nWriteOffset) << "the failed payload stays as dead space";
#ifndef _WIN32
    // a file whose data cannot be flushed when it is closed
    const std::string path = h.m_szPath, full = testutil::ScratchPath("full-history");
    remove(full.c_str());
    ASSERT_EQ(0, symlink("/dev/full", full.c_str()));
    strcpy(h.m_szPath, full.c_str());
    EXPECT_EQ(HISTORY_NOT_RECORDED, h.Add(3, 20, 3));
    strcpy(h.m_szPath, path.c_str());
    EXPECT_EQ(2, h.m_nNotRecorded);
    EXPECT_TRUE(testutil::FileExists("/dev/full"));
    // the lost bytes never reached the file, yet the write offset counts them: the history
    // still saves, and loads back
    {
        const std::string block = testutil::ScratchPath("history-after-full.blk");
        const std::vector<unsigned char> saved = SavedBlock(h, block);
        EXPECT_EQ(8u + HISTORY_ENTRY_BYTES + h.m_nWriteOffset, saved.size());
        FakeHistory loaded;
        ASSERT_TRUE(loaded.InitInFolder(testutil::ScratchDir().c_str()));
        loaded.m_Sizes = h.m_Sizes;
        EXPECT_TRUE(LoadBlock(loaded, saved, block));
    }
#endif
    const int refused = h.m_nNotRecorded;
    ASSERT_EQ(2, h.Add(3, 20, 4, "next"));
    EXPECT_EQ(refused, h.m_nNotRecorded);
    // the lost step's change is in no step: the next one holds everything
    EXPECT_EQ((uint32_t)HISTORY_SNAPSHOT, h.GetStep(1).nType);
    EXPECT_EQ(4u, h.GetStep(1).nParam);
    EXPECT_STREQ("next", h.GetStep(1).szName);
    ASSERT_TRUE(h.JumpTo(1));
    ASSERT_TRUE(h.JumpTo(2));
    EXPECT_EQ(std::vector<int>({1, 4}), h.m_Applied);
}

// A step lost before its payload (the file cannot be opened) leaves the document ahead of
// the history as much as one lost after it.
TEST_F(HistoryFileTest, StepLostBeforeItsPayloadMakesTheNextOneASnapshot)
{
    ASSERT_EQ(1, h.Add(255, 100, 1));
    ASSERT_EQ(2, h.Add(3, 10, 2));
    const std::string path = h.m_szPath;
    strcpy(h.m_szPath, testutil::ScratchPath("no-such-folder/history.twh").c_str());
    EXPECT_EQ(HISTORY_NOT_RECORDED, h.Add(6, 10, 3));
    strcpy(h.m_szPath, path.c_str());
    ASSERT_EQ(3, h.Add(3, 10, 4));
    EXPECT_EQ(std::vector<int>({255, 3, 255}), Types(h));
}

// Stored offsets are u32: a file position past 4 GiB must neither wrap nor be recorded.
TEST_F(HistoryFileTest, StepsEndingPast4GiBAreNotRecorded)
{
    h.Add(255, 100, 1);
    h.m_nWriteOffset = 0xFFFFFF00u;
    ASSERT_EQ(2, h.Add(3, 200, 2));
    EXPECT_EQ(0xFFFFFF00u, h.GetStep(1).nOffset);
    EXPECT_EQ(0xFFFFFFC8u, h.m_nWriteOffset);
    EXPECT_EQ(HISTORY_NOT_RECORDED, h.Add(3, 100, 3));
    EXPECT_EQ(0xFFFFFFC8u, h.m_nWriteOffset);
    EXPECT_EQ(1, h.m_nNotRecorded);
    ASSERT_TRUE(h.JumpTo(1));
    h.m_Applied.clear();
    ASSERT_TRUE(h.JumpTo(2));
    EXPECT_EQ(std::vector<int>({1, 2}), h.m_Applied);
}

}  // namespace
