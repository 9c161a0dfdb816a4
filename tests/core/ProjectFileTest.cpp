/*
 * Saves projects and opens them again, checking both the bytes on disk and the document and undo
 * history that come back. SaveProject writes one document and history, LoadProject reads into a
 * second pair, and the two sides are compared, also after undo and redo. Other tests cut, patch or
 * hand-build the bytes, break the history's path or limit the file size, and check that a failure
 * changes nothing. The layout used throughout is a 24-byte header, the document stream, then an
 * optional history block: step count, current step, 44-byte entries and step data.
 */
#include "tests/core/DocCopy.h"
#include "tests/core/DocTestUtil.h"

#include "tests/common/AllocWatch.h"
#include "tests/common/TestUtil.h"
#include "imaging/FileMove.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using namespace doctest;

namespace {

const char kOpenName[] = "open picture";

// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not run
// into the sign bit of an int. The caller makes sure that four bytes exist from at onwards.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at)
{
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

// Overwrites four bytes in place, lowest first, and never grows the vector: the value 4 is stored
// as 04 00 00 00.
void PutLe32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (unsigned char)(v >> (8 * i));
}

// A document with a background, a text layer, a linked mask and a selection.
void BuildDocument(CLayerDoc& doc, int seed)
{
    MakeBackground(doc, 24, 16, Bgra(seed, 2, 3, 255));
    FillPattern(doc.GetLayer(0)->m_Image, seed);
    // The new layer goes in above layer 0 and so becomes layer 1. RecordSteps depends on this
    // order when it paints layer 0 and changes the opacity of layer 1.
    CTextLayer* text = static_cast<CTextLayer*>(doc.InsertNewLayer(0, LAYER_KIND_TEXT));
    // A failing ASSERT in a helper only returns from that helper; the calling test runs on with a
    // half-built document.
    ASSERT_TRUE(text);
    FillPattern(text->m_Image, seed + 1);
    strcpy(text->m_szText, "project");
    ASSERT_TRUE(doc.AddMask());
    ASSERT_EQ(0, doc.GetMask(0)->Create(24, 16));
    FillChannel(*doc.GetMask(0), seed);
    text->m_pMask = doc.GetMask(0);
    ASSERT_EQ(0, doc.m_SelMask.Create(24, 16));
    FillChannel(doc.m_SelMask, seed + 5);
    doc.SetCurLayerIndex(1);
}

// Gets the document's stream without a project header by writing it to a scratch file and reading
// that back. The function returns a value, so it uses EXPECT and an early return, because the
// ASSERT macros need a function that returns void. Each call overwrites the same scratch file.
std::vector<unsigned char> StreamBytes(CLayerDoc& doc)
{
    const std::string path = testutil::ScratchPath("stream.bin");
    FILE* fp = fopen(path.c_str(), "wb");
    EXPECT_TRUE(fp);
    if (!fp)
        return {};
    EXPECT_TRUE(doc.Write(fp));
    fclose(fp);
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(testutil::ReadFileBytes(path, &bytes));
    return bytes;
}

// A folder of its own, so that a test sees every file a save leaves behind.
std::string Folder(const std::string& name)
{
    const std::string folder = testutil::ScratchPath(name);
    // Files left by an earlier run would otherwise turn up in FilesIn and fail the comparisons of
    // names.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder + "/";
}

// Directory iteration has no fixed order, so a caller that expects more than one name has to sort
// the result first.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

void ExpectSameSteps(const CLayerHistory& a, const CLayerHistory& b)
{
    EXPECT_EQ(a.GetCurrent(), b.GetCurrent());
    // This must stop the function when the counts differ, because the loop uses the count of a to
    // index the steps of both histories.
    ASSERT_EQ(a.GetStepCount(), b.GetStepCount());
    for (int i = 0; i < a.GetStepCount(); i++) {
        EXPECT_STREQ(a.GetStep(i).szName, b.GetStep(i).szName) << "step " << i;
        EXPECT_EQ(a.GetStep(i).nType, b.GetStep(i).nType) << "step " << i;
        EXPECT_EQ(a.GetStep(i).nParam, b.GetStep(i).nParam) << "step " << i;
    }
}

// m_Doc and m_History are the side that is saved, m_Target and m_Loaded the side that is opened
// into. SetUp gives both histories a file in the scratch folder but fills only m_Doc, so a test
// that wants something in m_Target before the open has to build it there.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_History.InitInFolder(testutil::ScratchDir().c_str()));
        ASSERT_TRUE(m_Loaded.InitInFolder(testutil::ScratchDir().c_str()));
        BuildDocument(m_Doc, 10);
    }

    // Three recorded steps, the last undone.
    void RecordSteps()
    {
        // AddStep returns the number of the new step counted from 1, and JumpTo takes the same
        // number, while GetStep is indexed from 0.
        ASSERT_EQ(1, m_History.AddStep(&m_Doc, HIS_FULL_SNAPSHOT, 0, "first"));
        m_States.push_back(CopyOf(m_Doc));
        m_Doc.GetLayer(0)->m_Image.PutPixel(3, 4, CPixel::FromValue(0xFF123456));
        ASSERT_EQ(2, m_History.AddStep(&m_Doc, HIS_LAYER_PIXELS, 0, "paint"));
        m_States.push_back(CopyOf(m_Doc));
        m_Doc.GetLayer(1)->m_nOpacity = 77;
        ASSERT_EQ(3, m_History.AddStep(&m_Doc, HIS_LAYER_ATTRIB, 1, "opacity"));
        m_States.push_back(CopyOf(m_Doc));
        // The current step is now 2 of 3: the document is back at m_States[1], and step 3 stays in
        // the history to be redone.
        ASSERT_TRUE(m_History.Undo());
    }

    // Each document is declared before the history that works on it, so the history is destroyed
    // first.
    CountingDoc m_Doc;
    CLayerHistory m_History;
    CountingDoc m_Target;
    CLayerHistory m_Loaded;
    // Entry n - 1 is a copy of the document as it was just after step n.
    std::vector<std::unique_ptr<CLayerDoc>> m_States;
};

TEST_F(ProjectFileTest, WithoutHistoryHeaderAndStreamThenOpenStep)
{
    const std::string path = testutil::ScratchPath("plain.flpd");
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, path.c_str(), FALSE));
    std::vector<unsigned char> file;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &file));
    const std::vector<unsigned char> stream = StreamBytes(m_Doc);
    ASSERT_EQ(24 + stream.size(), file.size());
    // The elements not listed are zero, so the comparison also requires the history offset at byte
    // 8 and the history size at byte 12 to be 0 when no history is asked for.
    const unsigned char header[24] = {'F', 'L', 'P', 'D', 1};
    EXPECT_EQ(0, memcmp(header, file.data(), 24));
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.begin() + 24));

    // the target already holds steps of another picture: the open starts a new history
    BuildDocument(m_Target, 50);
    ASSERT_EQ(1, m_Loaded.AddStep(&m_Target, HIS_FULL_SNAPSHOT, 0, "old"));
    ASSERT_EQ(2, m_Loaded.AddStep(&m_Target, HIS_LAYER_PIXELS, 0, "old paint"));
    ASSERT_TRUE(LoadProject(&m_Target, &m_Loaded, path.c_str(), kOpenName));
    EXPECT_GT(m_Target.m_nTakes, 0);
    ExpectSameDocument(m_Doc, m_Target);
    ASSERT_EQ(1, m_Loaded.GetStepCount());
    EXPECT_EQ(1, m_Loaded.GetCurrent());
    EXPECT_STREQ(kOpenName, m_Loaded.GetStep(0).szName);
    // 255 is the number under which a full snapshot is stored, as the first step of the golden
    // project also shows.
    EXPECT_EQ(255u, m_Loaded.GetStep(0).nType);
}

TEST_F(ProjectFileTest, WithHistoryRestoresStepsAndUndoContinues)
{
    RecordSteps();
    const std::string path = testutil::ScratchPath("history.flpd");
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, path.c_str(), TRUE));
    std::vector<unsigned char> file, temp;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &file));
    // The history's temporary file is read while the history is still in use; its whole length
    // reappears as the step data in the project.
    ASSERT_TRUE(testutil::ReadFileBytes(m_History.m_szPath, &temp));
    // The stream is that of the document after the undo, since the project stores the document as
    // it stands and not as of its last step.
    const size_t streamLength = StreamBytes(m_Doc).size();
    EXPECT_EQ(24 + streamLength, Le32(file, 8));
    // The block is two counters of 4 bytes, three entries of 44 and the step data, so 140 bytes
    // more than the temporary file.
    EXPECT_EQ(8 + 44 * 3 + temp.size(), Le32(file, 12));
    EXPECT_EQ(file.size(), Le32(file, 8) + Le32(file, 12));

    ASSERT_TRUE(LoadProject(&m_Target, &m_Loaded, path.c_str(), kOpenName));
    // The document opens at step 2, where the undo had left it, and not at the last recorded step.
    ExpectSameDocument(*m_States[1], m_Target);
    ExpectSameSteps(m_History, m_Loaded);
    ASSERT_TRUE(m_Loaded.Undo());
    ExpectSameDocument(*m_States[0], m_Target);
    ASSERT_TRUE(m_Loaded.Redo());
    // The second redo reaches step 3, which was already undone when the project was saved, so
    // undone steps are stored too.
    ASSERT_TRUE(m_Loaded.Redo());
    ExpectSameDocument(*m_States[2], m_Target);
    // recording goes on behind the loaded steps
    m_Target.GetLayer(0)->m_Image.PutPixel(0, 0, CPixel::FromValue(0xFF00FF00));
    ASSERT_EQ(4, m_Loaded.AddStep(&m_Target, HIS_LAYER_PIXELS, 0, "more"));
    std::unique_ptr<CLayerDoc> last = CopyOf(m_Target);
    // Jumping to 1 and back to 4 passes through loaded steps and the newly added one, so the new
    // step's data must not have overwritten any loaded data.
    ASSERT_TRUE(m_Loaded.JumpTo(1));
    ExpectSameDocument(*m_States[0], m_Target);
    ASSERT_TRUE(m_Loaded.JumpTo(4));
    ExpectSameDocument(*last, m_Target);
}

// A file that is refused leaves the open document and its history exactly as they were.
TEST_F(ProjectFileTest, RefusedFilesChangeNothing)
{
    RecordSteps();
    const std::string good = testutil::ScratchPath("good.flpd");
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, good.c_str(), TRUE));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(good, &bytes));
    // Offset of the history block: the step count is at historyAt, the current step at historyAt +
    // 4 and the table at historyAt + 8.
    const size_t historyAt = Le32(bytes, 8);

    const std::string plainPath = testutil::ScratchPath("plain-good.flpd");
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, plainPath.c_str(), FALSE));
    std::vector<unsigned char> plain;
    ASSERT_TRUE(testutil::ReadFileBytes(plainPath, &plain));

    struct Case {
        const char* what;
        std::vector<unsigned char> file;
        // The default lets the other cases leave this field out of their braces.
        bool historyCannotBeEmptied = false;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong magic", bytes});
    cases.back().file[0] = 'X';
    cases.push_back({"cut in the header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 20)});
    cases.push_back({"cut in the stream", std::vector<unsigned char>(bytes.begin(), bytes.begin() + historyAt / 2)});
    // The cut leaves the two counters and 50 bytes of the table: the first entry of 44 bytes and 6
    // bytes of the second.
    cases.push_back(
        {"cut in the step table", std::vector<unsigned char>(bytes.begin(), bytes.begin() + historyAt + 8 + 50)});
    cases.push_back({"current beyond the steps", bytes});
    // Only three steps are stored, so a current step of 4 is the smallest value out of range at
    // the upper end.
    PutLe32(cases.back().file, historyAt + 4, 4);
    // The file itself is good. What makes the open fail is the history's path, which is pointed at
    // a missing folder for the call.
    cases.push_back({"no stored history, and the old one cannot be emptied", plain, true});
    CLayerDoc noLayers;
    // The header comes from the project without history, whose offset and size are 0, so nothing
    // in it needs changing for the shorter stream.
    cases.push_back({"document without layers", std::vector<unsigned char>(plain.begin(), plain.begin() + 24)});
    const std::vector<unsigned char> emptyStream = StreamBytes(noLayers);
    cases.back().file.insert(cases.back().file.end(), emptyStream.begin(), emptyStream.end());
    cases.push_back({"no current over a table of steps", bytes});
    // Zero goes with an empty table only; over three steps it is refused as well.
    PutLe32(cases.back().file, historyAt + 4, 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingDoc target;
        CLayerHistory history;
        ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
        BuildDocument(target, 90);
        ASSERT_EQ(1, history.AddStep(&target, HIS_FULL_SNAPSHOT, 0, "mine"));
        std::unique_ptr<CLayerDoc> first = CopyOf(target);
        target.GetLayer(0)->m_Image.PutPixel(1, 1, CPixel::FromValue(0xFF0000FF));
        ASSERT_EQ(2, history.AddStep(&target, HIS_LAYER_PIXELS, 0, "mine too"));
        std::unique_ptr<CLayerDoc> before = CopyOf(target);
        // The write offset is where the next step's data goes. If a refused open moved it, the
        // existing steps could no longer be trusted to match their data.
        const uint32_t writeOffset = history.m_nWriteOffset;

        const std::string path = testutil::ScratchPath("refused.flpd");
        ASSERT_TRUE(testutil::WriteFileBytes(path, c.file));
        // Kept as a string of its own, because the buffer it is copied from may be overwritten
        // before the load.
        const std::string historyPath = history.m_szPath;
        if (c.historyCannotBeEmptied)
            strcpy(history.m_szPath, testutil::ScratchPath("no-such-folder/history").c_str());
        EXPECT_FALSE(LoadProject(&target, &history, path.c_str(), kOpenName));
        // The real path has to be back before the undo below, which needs the history's own file.
        strcpy(history.m_szPath, historyPath.c_str());
        ExpectSameDocument(*before, target);
        ASSERT_EQ(2, history.GetStepCount());
        EXPECT_EQ(2, history.GetCurrent());
        EXPECT_STREQ("mine too", history.GetStep(1).szName);
        EXPECT_EQ(writeOffset, history.m_nWriteOffset);
        // and it still undoes
        ASSERT_TRUE(history.Undo());
        // The undo proves that the step data is still readable, which the step count and names
        // alone would not show.
        ExpectSameDocument(*first, target);
    }
}

// A project of two steps: a snapshot and a new layer inserted above the background.
std::vector<unsigned char> ProjectWithNewLayerStep(const std::vector<unsigned char>& stream,
                                                   const std::vector<unsigned char>& snapshot)
{
    StreamBuilder p;
    p.b = {'F', 'L', 'P', 'D', 1, 0, 0, 0};
    // The offset and size sit at bytes 8 and 12, and eight zero bytes fill the header to 24. The
    // size is 8 + 2 * 44 + snapshot.size(), so both fields agree with what follows.
    p.U32((uint32_t)(24 + stream.size())).U32((uint32_t)(8 + 2 * 44 + snapshot.size())).Zeros(8);
    p.b.insert(p.b.end(), stream.begin(), stream.end());
    // Two steps, with the second one current.
    p.U32(2).U32(2);
    // An entry is a name of 32 bytes, the offset of its data, its type and its parameter, 44 bytes
    // in all. The snapshot's data starts at offset 0.
    p.U8('s').Zeros(31).U32(0).U32(HIS_FULL_SNAPSHOT).U32(0);
    // The offset equals the size of the snapshot, the end of the data: the new-layer step brings
    // no data of its own.
    p.U8('n').Zeros(31).U32((uint32_t)snapshot.size()).U32(HIS_LAYER_NEW).U32(0);
    p.b.insert(p.b.end(), snapshot.begin(), snapshot.end());
    return p.b;
}

// A project of a few hundred bytes whose stream, or whose history's snapshot, claims a canvas
// of 2 GiB over a layer of one pixel: refused, and undo and redo through its history do not
// make a layer of that size.
TEST_F(ProjectFileTest, CanvasItsLayersDoNotFillIsRefusedWithoutAllocatingIt)
{
    // At 4 bytes a pixel, 23170 * 23170 comes to 2147395600 bytes, just under 2^31, so a 32-bit
    // signed size does not overflow and cannot be what causes the refusal.
    const std::vector<unsigned char> huge = StreamBuilder().Header(23170, 23170, 1).Layer(1, 1).Chunk(4, 2).U16(-1).b;
    const std::vector<unsigned char> small = StreamBuilder().Header(1, 1, 1).Layer(1, 1).Chunk(4, 2).U16(-1).b;
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        // With the small stream the project still opens, since the document comes from the stream;
        // the huge canvas is met only when the history goes back to its snapshot.
        bool opens;
    } cases[] = {
        {"in the stream", ProjectWithNewLayerStep(huge, huge), false},
        {"in the history", ProjectWithNewLayerStep(small, huge), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = testutil::ScratchPath("canvas.flpd");
        ASSERT_TRUE(testutil::WriteFileBytes(path, c.file));
        CountingDoc doc;
        CLayerHistory history;
        ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
        // Started after the history is set up, so it covers the load and the jumps.
        testutil::AllocWatch watch;
        EXPECT_EQ(c.opens, LoadProject(&doc, &history, path.c_str(), kOpenName) != FALSE);
        if (c.opens) {
            EXPECT_FALSE(history.JumpTo(1));
            // The result is left open on purpose of the check that follows: whether or not the
            // jump succeeds, the document must keep its width of 1.
            history.JumpTo(2);
            EXPECT_EQ(1, doc.m_nWidth);
        }
        // The limit is 1 MiB for the largest single allocation, far above these tiny files and far
        // below the claimed canvas.
        EXPECT_LT(watch.Largest(), 1u << 20);
    }
}

// A history block of no steps is no history: the open records its first snapshot, and the
// snapshot rule of a loaded history goes on from its last snapshot.
TEST_F(ProjectFileTest, EmptyHistoryBlockOpensAsNoHistory)
{
    const std::string path = testutil::ScratchPath("no-steps.flpd");
    // No step was recorded in m_History, so asking for the history writes a block whose step count
    // is 0.
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, path.c_str(), TRUE));
    ASSERT_TRUE(LoadProject(&m_Target, &m_Loaded, path.c_str(), kOpenName));
    ExpectSameDocument(m_Doc, m_Target);
    ASSERT_EQ(1, m_Loaded.GetStepCount());
    EXPECT_EQ(255u, m_Loaded.GetStep(0).nType);
    EXPECT_STREQ(kOpenName, m_Loaded.GetStep(0).szName);

    // saved with that one step, opened again: whole-layer steps soon outweigh the snapshot
    ASSERT_TRUE(SaveProject(&m_Target, &m_Loaded, path.c_str(), TRUE));
    CountingDoc again;
    CLayerHistory history;
    ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
    ASSERT_TRUE(LoadProject(&again, &history, path.c_str(), kOpenName));
    // The one loaded step is a snapshot, so its size is also the point where the next data is
    // written. The size rule needs this value restored, or it would compare new steps with
    // nothing.
    EXPECT_EQ(history.m_nWriteOffset, history.m_nLastSnapshotSize);
    int snapshots = 0;
    for (int i = 0; i < 10; i++) {
        FillPattern(again.GetLayer(0)->m_Image, 100 + i);
        // The loaded snapshot is step 1, so the first pass adds step 2, found at index 1.
        ASSERT_EQ(i + 2, history.AddStep(&again, HIS_LAYER_PIXELS, 0, "paint"));
        // AddStep was asked for a pixel step; a type of 255 shows that it stored a full snapshot
        // instead.
        snapshots += history.GetStep(i + 1).nType == 255;
    }
    EXPECT_GT(snapshots, 0);
}

TEST_F(ProjectFileTest, DocumentWithoutLayersIsNotSaved)
{
    const std::string folder = Folder("empty");
    CLayerDoc empty;
    EXPECT_FALSE(SaveProject(&empty, &m_History, (folder + "empty.flpd").c_str(), FALSE));
    // Looking at the whole folder also catches a half-written file under another name, not only
    // the project itself.
    EXPECT_TRUE(FilesIn(folder).empty());
}

// A history whose temporary file cannot be opened cannot be saved at all: the project is saved
// with a history block of size 0 (at the offset where it would have begun) and opens as one
// without history. A history that was never given a file, and one whose file went away.
TEST_F(ProjectFileTest, HistoryWithoutItsFileIsSavedAsNone)
{
    const std::string folder = Folder("nohistory");
    const std::string path = folder + "work.flpd";
    // Taken before RecordSteps paints a pixel, so only its size is compared below, not its bytes.
    const std::vector<unsigned char> stream = StreamBytes(m_Doc);
    CLayerHistory never;
    RecordSteps();
    const std::string historyPath = m_History.m_szPath;
    // Both passes save to the same path and load into m_Loaded, so the second also replaces the
    // project and the single step of the first.
    for (CLayerHistory* history : {&never, &m_History}) {
        if (history == &m_History)
            strcpy(m_History.m_szPath, testutil::ScratchPath("no-such-folder/C.twh").c_str());
        const BOOL saved = SaveProject(&m_Doc, history, path.c_str(), TRUE);
        // Restored before the assertions, so that a failing one does not leave the history with
        // the wrong path. In the pass for never this writes back the same path.
        strcpy(m_History.m_szPath, historyPath.c_str());
        ASSERT_TRUE(saved);
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(testutil::ReadFileBytes(path, &bytes));
        ASSERT_EQ(24u + stream.size(), bytes.size());
        // The offset is set although the size is 0, unlike a project saved without asking for
        // history, where both are 0.
        EXPECT_EQ(24u + stream.size(), Le32(bytes, 8));
        EXPECT_EQ(0u, Le32(bytes, 12));
        EXPECT_EQ(std::vector<std::string>{"work.flpd"}, FilesIn(folder));

        CLayerDoc loaded;
        ASSERT_TRUE(LoadProject(&loaded, &m_Loaded, path.c_str(), kOpenName));
        ExpectSameDocument(m_Doc, loaded);
        ASSERT_EQ(1, m_Loaded.GetStepCount());
        EXPECT_STREQ(kOpenName, m_Loaded.GetStep(0).szName);
    }
}

// An interrupted save leaves its new file beside the project; the next save of that project
// deletes it. Names that are not a save's of this project stay.
TEST_F(ProjectFileTest, NextSaveDeletesWhatAnInterruptedSaveLeft)
{
    const std::string folder = Folder("leftover");
    const std::string path = folder + "work.flpd";
    // A leftover is the project's full name, a dot, digits, an underscore, digits and .new.
    const std::vector<std::string> leftovers = {"work.flpd.4242_7.new", "work.flpd.1_100.new"};
    // Each name breaks one part of that pattern: no numbers, another project, an extra ending, no
    // digits after the underscore, an extra first letter, no underscore.
    std::vector<std::string> kept = {"work.flpd.notes.new", "other.flpd.4242_7.new", "work.flpd.4242_7.new.bak",
                                     "work.flpd.4242_.new", "xwork.flpd.1_2.new", "work.flpd.12.new"};
    for (const std::string& name : leftovers)
        ASSERT_TRUE(testutil::WriteFileBytes(folder + name, {1, 2, 3})) << name;
    for (const std::string& name : kept)
        ASSERT_TRUE(testutil::WriteFileBytes(folder + name, {1, 2, 3})) << name;
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, path.c_str(), FALSE));
    // The project is the only addition, so the save's own new file must be gone as well.
    kept.push_back("work.flpd");
    std::vector<std::string> files = FilesIn(folder);
    std::sort(files.begin(), files.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, files);
}

// A selection that does not match the canvas must not make a project that cannot be opened.
TEST_F(ProjectFileTest, SelectionOfAnotherSizeSavesAProjectThatOpens)
{
    const std::string path = Folder("selection") + "work.flpd";
    // Wider but shorter than the 24 x 16 canvas, so the selection differs from it in both
    // directions.
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(30, 10));
    FillChannel(m_Doc.m_SelMask, 3);
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, path.c_str(), FALSE));
    CLayerDoc loaded;
    ASSERT_TRUE(LoadProject(&loaded, &m_Loaded, path.c_str(), kOpenName));
    ASSERT_TRUE(loaded.m_SelMask.m_pData != nullptr);
    // The selection comes back at the size of the canvas, not at the 30 x 10 it was given.
    EXPECT_EQ(24u, loaded.m_SelMask.m_nWidth);
    EXPECT_EQ(16u, loaded.m_SelMask.m_nHeight);
}

// The new file's data reaches the disk before the move: the flush reports what cannot.
TEST(ProjectFileFlush, FlushReachesTheFileOrFails)
{
    const std::string path = testutil::ScratchPath("flushed.bin");
    FILE* fp = fopen(path.c_str(), "wb");
    ASSERT_TRUE(fp != nullptr);
    ASSERT_EQ(5u, fwrite("bytes", 1, 5, fp));
    EXPECT_TRUE(FlushFileToDisk(fp));
    // Read through a second handle before fclose, so the bytes can only be there because the flush
    // emptied the stdio buffer.
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &bytes));
    EXPECT_EQ(5u, bytes.size()) << "flushed while the file is still open";
    fclose(fp);
#ifndef _WIN32
    fp = fopen("/dev/full", "wb");
    ASSERT_TRUE(fp != nullptr);
    // Five bytes fit in the stdio buffer, so the write itself reports nothing; the device's "no
    // space" error comes up in the flush.
    fwrite("bytes", 1, 5, fp);
    EXPECT_FALSE(FlushFileToDisk(fp));
    fclose(fp);
#endif
}

// One step of every kind on a small document, saved with its history.
void RecordEveryKindOfStep(CLayerDoc& doc, CLayerHistory& history, std::vector<std::unique_ptr<CLayerDoc>>* states)
{
    // Checks the step number, then copies the document, so that (*states)[n - 1] belongs to step
    // n. An ASSERT in here leaves only the lambda.
    auto record = [&](int type, int param, const char* name) {
        ASSERT_EQ((int)states->size() + 1, history.AddStep(&doc, type, param, name)) << name;
        states->push_back(CopyOf(doc));
    };
    MakeBackground(doc, 6, 4, Bgra(10, 20, 30, 255));
    FillPattern(doc.GetLayer(0)->m_Image, 1);
    CTextLayer* text = new CTextLayer;
    ASSERT_EQ(0, text->m_Image.Create(3, 2));
    FillPattern(text->m_Image, 2);
    text->m_x = 1;
    text->m_y = 1;
    text->SetName("text");
    strcpy(text->m_szText, "Hi");
    doc.InsertLayer(text, 0);
    ASSERT_TRUE(doc.AddMask());
    ASSERT_EQ(0, doc.GetMask(0)->Create(2, 2));
    FillChannel(*doc.GetMask(0), 3);
    record(HIS_FULL_SNAPSHOT, 0, "open");
    // One pixel, so the step's stored box is known exactly: the golden test looks for 2, 1, 3, 2
    // in its header.
    doc.GetLayer(0)->m_Image.PutPixel(2, 1, CPixel::FromValue(0xFF0000FF));
    record(HIS_LAYER_PIXELS, 0, "paint");
    text->m_nOpacity = 100;
    record(HIS_LAYER_ATTRIB, 1, "opacity");
    strcpy(text->m_szText, "Ho");
    text->m_Image.PutPixel(0, 1, CPixel::FromValue(0x80FFFFFF));
    record(HIS_LAYER_BOTH, 1, "text");
    ASSERT_EQ(0, doc.m_SelMask.Create(6, 4));
    FillChannel(doc.m_SelMask, 4);
    // A parameter of -1 means the selection; 0 and up is the index of a mask.
    record(HIS_MASK_PIXELS, -1, "select");
    *doc.m_SelMask.GetPixelPtr(5, 3) = 0;
    record(HIS_MASK_PIXELS, -1, "select more");
    // The layer lands at index 1 and pushes the text layer to 2. The step's parameter is the layer
    // it was put above, 0.
    ASSERT_TRUE(doc.InsertNewLayer(0, LAYER_KIND_IMAGE));
    record(HIS_LAYER_NEW, 0, "new layer");
    CLayer* inserted = doc.InsertNewLayer(2, LAYER_KIND_IMAGE);
    ASSERT_TRUE(inserted);
    FillPattern(inserted->m_Image, 5);
    doc.SetCurLayerIndex(3);
    // Here the parameter is the index of the inserted layer itself, 3, and the step covers its
    // pixels.
    record(HIS_LAYER_INSERTED, 3, "paste");
    // Takes layer 3 down to index 1 and shifts layers 1 and 2 up by one. The parameter holds the
    // old index in the low 16 bits and the new one in the high 16 bits.
    std::rotate(doc.m_Layers.begin() + 1, doc.m_Layers.begin() + 3, doc.m_Layers.begin() + 4);
    record(HIS_LAYER_MOVED, 3 | (1 << 16), "move");
    doc.SetCurLayerIndex(0);
    record(HIS_CURRENT_LAYER, 0, "choose");
    ASSERT_TRUE(doc.AddMask());
    record(HIS_MASK_ADDED, 0, "add mask");
    ASSERT_EQ(0, doc.GetMask(1)->Create(2, 2));
    FillChannel(*doc.GetMask(1), 6);
    record(HIS_MASK_PIXELS, 1, "mask");
    doc.RemoveMask(doc.GetMask(0));
    record(HIS_MASK_REMOVED, 0, "remove mask");
    doc.DeleteLayer(1);
    // Index 1 is the pasted layer since the move, so undoing this step has to bring back a layer
    // with pixels.
    record(HIS_LAYER_DELETED, 1, "delete");
    doc.m_SelMask.Free();
    // Dropping the selection is recorded with the same type as painting in it, so the replay must
    // restore the absence of a selection too.
    record(HIS_MASK_PIXELS, -1, "select none");
}

// The bytes every build writes for that project (the Windows build runs this too), and a
// project written so opens and replays every step. After a deliberate change of the layouts
// the fixture is renewed from the file the failing test names, once its landmarks are checked.
// The fuzz target of project files starts from it.
TEST(ProjectGolden, EveryKindOfStepWritesTheFixtureAndReplays)
{
    const char kFixture[] = "project_history.flpd";
    CLayerDoc doc;
    CLayerHistory history;
    ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
    std::vector<std::unique_ptr<CLayerDoc>> states;
    RecordEveryKindOfStep(doc, history, &states);
    const std::string out = testutil::ScratchPath(kFixture);
    ASSERT_TRUE(SaveProject(&doc, &history, out.c_str(), TRUE));
    std::vector<unsigned char> written, fixture;
    ASSERT_TRUE(testutil::ReadFileBytes(out, &written));
    ASSERT_TRUE(testutil::ReadFileBytes(testutil::FixturePath(kFixture), &fixture));
    // EXPECT lets the test go on to the landmarks, which read the fixture and not the new file.
    // Comparing inside EXPECT_TRUE keeps both byte vectors out of the failure message.
    EXPECT_TRUE(written == fixture) << "the project differs from the fixture; it is in " << out;

    // Landmarks: the header, the step table (the size rule made the first selection a snapshot)
    // and the first pixel step's header.
    ASSERT_GE(fixture.size(), 24u);
    EXPECT_EQ(0, memcmp("FLPD\x01\0\0\0", fixture.data(), 8));
    const size_t at = Le32(fixture, 8);
    ASSERT_EQ(fixture.size(), at + Le32(fixture, 12));
    const uint32_t count = Le32(fixture, at);
    // Needed before the loop: the two tables below have 15 entries, one for each recorded step,
    // and count indexes them.
    ASSERT_EQ(states.size(), count);
    EXPECT_EQ(count, Le32(fixture, at + 4));
    const size_t data = at + 8 + 44 * count;
    const uint32_t types[] = {255, 3, 2, 4, 255, 5, 8, 104, 105, 1, 9, 5, 10, 6, 5};
    const uint32_t params[] = {0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 3, 3 | (1 << 16), 0, 0, 1, 0, 1, 0xFFFFFFFF};
    for (uint32_t i = 0; i < count; i++) {
        const size_t entry = at + 8 + 44 * i;
        EXPECT_EQ(types[i], Le32(fixture, entry + 36)) << "step " << i;
        EXPECT_EQ(params[i], Le32(fixture, entry + 40)) << "step " << i;
    }
    // Second table entry, whose data offset is at byte 32 and counts from the start of the step
    // data, not of the file.
    const size_t paint = data + Le32(fixture, at + 8 + 44 + 32);
    // Fields 1 to 4 are the box around the pixel painted at (2, 1), with its right and bottom
    // edges, 3 and 2, just outside it.
    const uint32_t paintHeader[6] = {0, 2, 1, 3, 2, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(paintHeader[i], Le32(fixture, paint + 4 * i)) << "pixel header field " << i;

    CLayerDoc loaded;
    CLayerHistory loadedHistory;
    ASSERT_TRUE(loadedHistory.InitInFolder(testutil::ScratchDir().c_str()));
    ASSERT_TRUE(LoadProject(&loaded, &loadedHistory, testutil::FixturePath(kFixture).c_str(), kOpenName));
    ExpectSameDocument(*states.back(), loaded);
    // Going down from the last step undoes one step per pass, so a mismatch names the step that
    // replays wrongly.
    for (int n = (int)count; n >= 1; n--) {
        SCOPED_TRACE("step " + std::to_string(n));
        ASSERT_TRUE(loadedHistory.JumpTo(n));
        ExpectSameDocument(*states[n - 1], loaded);
    }
}

#ifndef _WIN32
// The disk fills up part-way through the new file: every write, the flush and the close are
// checked, and the old project stays.
TEST_F(ProjectFileTest, FullDiskKeepsThePreviousProject)
{
    const std::string folder = Folder("full");
    const std::string path = folder + "work.flpd";
    ASSERT_TRUE(SaveProject(&m_Doc, &m_History, path.c_str(), FALSE));
    std::vector<unsigned char> before, after;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &before));

    CountingDoc big;
    MakeBackground(big, 300, 200, Bgra(1, 2, 3, 255));
    // The pixels alone take 300 * 200 * 4 = 240000 bytes. The limits fail the save inside the
    // header, early, midway and, at 239000, close to the end.
    for (rlim_t limit : {(rlim_t)10, (rlim_t)4096, (rlim_t)100000, (rlim_t)239000}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        struct rlimit old;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // makes the write fail with an error that SaveProject can report.
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit goes down, so the process may raise it again afterwards.
        small.rlim_cur = limit;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const BOOL saved = SaveProject(&big, &m_History, path.c_str(), FALSE);
        // The limit holds for every file the process writes, so it is lifted before any check can
        // fail and print.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        ASSERT_TRUE(testutil::ReadFileBytes(path, &after));
        EXPECT_EQ(before, after);
        EXPECT_EQ(std::vector<std::string>{"work.flpd"}, FilesIn(folder));
    }
}
#endif

}  // namespace
