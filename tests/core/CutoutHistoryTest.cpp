#include "core/CutoutHistory.h"

#include "core/MatteDoc.h"
#include "tests/common/AllocWatch.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int W = 16, H = 12;

// What a cut-out step can change, copied deeply.
struct State {
    CLPImage work;
    CLPChannel matte, inner, outer;
};

void CopyChannel(CLPChannel& to, const CLPChannel& from)
{
    if (from.m_pData) {
        ASSERT_TRUE(to.CopyFrom(&from));
    } else {
        to.Free();
    }
}

std::unique_ptr<State> Capture(CMatteDoc& doc)
{
    std::unique_ptr<State> s(new State);
    if (doc.m_WorkImage.m_pData) {
        EXPECT_TRUE(s->work.DuplicateFrom(&doc.m_WorkImage));
    }
    CopyChannel(s->matte, doc.m_Matte);
    CopyChannel(s->inner, doc.m_InnerMask);
    CopyChannel(s->outer, doc.m_OuterMask);
    return s;
}

void ExpectChannel(const CLPChannel& want, const CLPChannel& got, const std::string& what)
{
    ASSERT_EQ(want.m_pData == nullptr, got.m_pData == nullptr) << what << ": buffer";
    if (!want.m_pData)
        return;
    ASSERT_EQ(want.m_nWidth, got.m_nWidth) << what;
    ASSERT_EQ(want.m_nHeight, got.m_nHeight) << what;
    EXPECT_EQ(0, memcmp(want.m_pData, got.m_pData, (size_t)want.m_nWidth * want.m_nHeight)) << what << ": bytes";
}

void ExpectState(const State& want, CMatteDoc& doc, const std::string& what)
{
    ASSERT_EQ(want.work.m_pData == nullptr, doc.m_WorkImage.m_pData == nullptr) << what << ": work image";
    if (want.work.m_pData) {
        ASSERT_EQ(want.work.m_nWidth, doc.m_WorkImage.m_nWidth) << what;
        ASSERT_EQ(want.work.m_nHeight, doc.m_WorkImage.m_nHeight) << what;
        EXPECT_EQ(0, memcmp(want.work.m_pData, doc.m_WorkImage.m_pData, (size_t)want.work.m_nWidth * want.work.m_nHeight * 4))
            << what << ": work image";
    }
    ExpectChannel(want.matte, doc.m_Matte, what + ": matte");
    ExpectChannel(want.inner, doc.m_InnerMask, what + ": inner");
    ExpectChannel(want.outer, doc.m_OuterMask, what + ": outer");
}

void Fill(CLPChannel& ch, int x0, int y0, int x1, int y1, BYTE v)
{
    if (!ch.m_pData) {
        ASSERT_EQ(0, ch.Create(W, H));
        memset(ch.m_pData, 0, (size_t)W * H);
    }
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            *ch.GetPixelPtr(x, y) = v;
}

class CutoutHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
        ASSERT_EQ(0, doc.m_WorkImage.Create(W, H));
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                doc.m_WorkImage.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 16), 255, (BYTE)(y * 20), 255));
    }
    // What the cut-out tools leave: the work image's alpha shows the matte.
    void MatteToAlpha()
    {
        if (doc.m_Matte.m_pData)
            doc.m_WorkImage.ChannelFrom(&doc.m_Matte, 3);
    }

    // Replays a matte step of the document's size holding rect and rowBytes bytes of 0xEE.
    BOOL ReplayMatteBox(const int32_t rect[4], int rowBytes)
    {
        const std::string path = testutil::ScratchPath("crafted.bin");
        FILE* f = fopen(path.c_str(), "w+b");
        EXPECT_TRUE(f != nullptr);
        if (!f)
            return FALSE;
        const int32_t fields[] = {CUTOUT_MATTE, W, H, rect[0], rect[1], rect[2], rect[3]};
        for (int32_t v : fields)
            for (int i = 0; i < 4; i++)
                fputc((v >> (8 * i)) & 0xFF, f);
        for (int i = 0; i < rowBytes; i++)
            fputc(0xEE, f);
        rewind(f);
        const BOOL ok = history.ApplyStep(history.GetStep(0), f);
        fclose(f);
        return ok;
    }

    CMatteDoc doc;
    CCutoutHistory history;
};

// Every recorded state comes back, whichever way and from wherever the history jumps: through
// an asked-for snapshot taken while the masks exist, a snapshot forced by the size rule, a
// matte freed and made again at the same size, masks freed.
TEST_F(CutoutHistoryTest, EveryJumpRestoresTheRecordedState)
{
    struct Edit {
        const char* what;
        int type, param;
        std::function<void()> change;
    };
    CLPChannel kept;
    const auto paintWork = [this](int x0, int y0, int x1, int y1, DWORD v) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                doc.m_WorkImage.PutPixel(x, y, CPixel::FromValue(v));
    };
    const Edit edits[] = {
        {"open", 3, 0, [] {}},
        {"matte made", 5, CUTOUT_MATTE,
         [this] {
             for (int i = 0; i < W * H; i++)
                 Fill(doc.m_Matte, i % W, i / W, i % W + 1, i / W + 1, (BYTE)(i * 7));
         }},
        {"matte box", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 3, 2, 7, 6, 255); }},
        {"outer marked", 5, CUTOUT_OUTER, [this] { Fill(doc.m_OuterMask, 0, 0, 16, 2, 255); }},
        // plain row and column sums stay: only sums that weigh positions see it
        {"matte value moved around a square", 5, CUTOUT_MATTE,
         [this] {
             *doc.m_Matte.GetPixelPtr(10, 1) += 5;
             *doc.m_Matte.GetPixelPtr(14, 1) -= 5;
             *doc.m_Matte.GetPixelPtr(10, 3) -= 5;
             *doc.m_Matte.GetPixelPtr(14, 3) += 5;
         }},
        {"inner marked, outer unchanged", 5, CUTOUT_INNER | CUTOUT_OUTER,
         [this] { Fill(doc.m_InnerMask, 6, 5, 9, 9, 255); }},
        {"snapshot asked for", 255, 0, [] {}},
        {"matte after the snapshot", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 10, 8, 12, 11, 30); }},
        {"outer after the snapshot", 5, CUTOUT_ALL, [this] { Fill(doc.m_OuterMask, 0, 11, 16, 12, 200); }},
        {"matte freed", 5, CUTOUT_MATTE,
         [&] {
             kept.CopyFrom(&doc.m_Matte);
             doc.m_Matte.Free();
         }},
        // the same matte but for one pixel: its sums from before the free must not be used
        {"matte made again, same size", 5, CUTOUT_MATTE,
         [&] {
             doc.m_Matte.CopyFrom(&kept);
             Fill(doc.m_Matte, 5, 5, 6, 6, 7);
         }},
        {"inner freed, outer edited", 5, CUTOUT_INNER | CUTOUT_OUTER,
         [this] {
             doc.m_InnerMask.Free();
             Fill(doc.m_OuterMask, 15, 0, 16, 12, 0);
         }},
        {"work 1", 3, 0, [&] { paintWork(0, 0, 1, 1, 0xFF00FF00); }},
        {"work 2", 3, 0, [&] { paintWork(1, 1, 2, 2, 0xFF0000FF); }},
        {"work 3", 3, 0, [&] { paintWork(2, 2, 3, 3, 0xFFFFFFFF); }},
        {"matte after the forced snapshot", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 0, 0, 3, 3, 1); }},
    };
    std::vector<std::unique_ptr<State>> states;
    for (const Edit& e : edits) {
        e.change();
        MatteToAlpha();
        ASSERT_EQ((int)states.size() + 1, history.AddStep(&doc, e.type, e.param, e.what)) << e.what;
        states.push_back(Capture(doc));
    }
    const int n = (int)states.size();
    std::vector<int> snapshots;
    for (int i = 0; i < n; i++)
        if (history.GetStep(i).nType == HISTORY_SNAPSHOT)
            snapshots.push_back(i);
    // the first step, the one asked for, and the one the size rule forced after it
    EXPECT_EQ(std::vector<int>({0, 6, 13}), snapshots);

    std::vector<int> order;
    for (int i = n; i >= 1; i--)
        order.push_back(i);
    for (int i = 1; i <= n; i++)
        order.push_back(i);
    for (int i : {3, 12, 7, 1, 16, 9, 5, 15, 10, 11, 8})
        order.push_back(i);
    for (int target : order) {
        ASSERT_TRUE(history.JumpTo(target)) << target;
        ExpectState(*states[target - 1], doc, std::string("at ") + edits[target - 1].what);
    }
}

// Steps that are refused or fail on a full disk, a redo that stops half-way and a change of
// the document's size must leave no state that a later step or jump gets wrong. Each edit's
// step is recorded after the current one (dropping any redo tail) or, when it is not, says so
// and drops the redo tail as well; the document then still holds the change for the next step.
TEST_F(CutoutHistoryTest, RefusedStepsFailedJumpsAndSizeChangesKeepEveryStateReplayable)
{
    enum Outcome { kRecorded, kRefused, kDiskFull };
#ifndef _WIN32
    // the history's file swapped for a device that takes nothing, for the steps meant to fail
    // after their payload was written
    const std::string full = testutil::ScratchPath("full-history");
    remove(full.c_str());
    ASSERT_EQ(0, symlink("/dev/full", full.c_str()));
#endif
    const int W2 = W + 4, H2 = H + 2;
    CLPImage keptWork;
    const auto dropWork = [&] {
        keptWork.DuplicateFrom(&doc.m_WorkImage);
        doc.m_WorkImage.Free();
    };
    // rect.right of the matte record of a one-part step, at its payload offset + 12 + 8
    const auto setRight = [this](int step, int32_t right) {
        FILE* f = fopen(history.m_szPath, "r+b");
        ASSERT_TRUE(f != nullptr);
        fseek(f, (long)history.GetStep(step).nOffset + 20, SEEK_SET);
        for (int i = 0; i < 4; i++)
            fputc((right >> (8 * i)) & 0xFF, f);
        fclose(f);
    };
    // the channel's bytes, at the top left of a new cleared channel of the new size
    const auto grow = [&](CLPChannel& ch) {
        CLPChannel old;
        ASSERT_TRUE(old.CopyFrom(&ch));
        ASSERT_EQ(0, ch.Create(W2, H2));
        memset(ch.m_pData, 0, (size_t)W2 * H2);
        for (int y = 0; y < H; y++)
            memcpy(ch.GetPixelPtr(0, y), old.GetPixelPtr(0, y), W);
    };
    struct Edit {
        const char* what;
        int type, param;
        std::function<void()> change;
        Outcome outcome;
    };
    const Edit edits[] = {
        {"start", 255, 0, [this] { Fill(doc.m_Matte, 0, 0, W, H, 0); }, kRecorded},
        {"outer marked", 5, CUTOUT_OUTER, [this] { Fill(doc.m_OuterMask, 0, 0, W, 2, 255); }, kRecorded},
        {"box A", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 2, 2, 5, 5, 255); }, kRecorded},
        {"box B", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 8, 6, 10, 8, 100); }, kRecorded},
        // back to the outer mask's step; the redo of A and B stops at B and leaves the document
        // showing the outer mask's step, onto which C is painted
        {"box C after a redo that failed at B", 5, CUTOUT_MATTE,
         [&] {
             ASSERT_TRUE(history.JumpTo(2));
             setRight(3, 1000);
             EXPECT_FALSE(history.JumpTo(4));
             setRight(3, 10);
             EXPECT_EQ(2, history.GetCurrent());
             Fill(doc.m_Matte, 12, 1, 14, 3, 50);
         },
         kRecorded},
        // the matte's box is written (its sums move on), then the disk is full
        {"box D, disk full", 5, CUTOUT_MATTE | CUTOUT_WORK, [this] { Fill(doc.m_Matte, 2, 8, 4, 10, 9); },
         kDiskFull},
        {"dot", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 10, 8, 11, 9, 9); }, kRecorded},
        {"box E, snapshot on a full disk", 255, 0,
         [this] {
             Fill(doc.m_Matte, 0, 0, 2, 2, 77);
             Fill(doc.m_OuterMask, 0, 11, 3, 12, 66);
         },
         kDiskFull},
        {"matte and outer dots", 5, CUTOUT_MATTE | CUTOUT_OUTER,
         [this] {
             Fill(doc.m_Matte, 15, 11, 16, 12, 1);
             Fill(doc.m_OuterMask, 15, 11, 16, 12, 2);
         },
         kRecorded},
        {"box F, work image missing", 5, CUTOUT_MATTE | CUTOUT_WORK,
         [&] {
             Fill(doc.m_Matte, 5, 9, 7, 11, 19);
             dropWork();
         },
         kRefused},
        {"work image back", 5, CUTOUT_MATTE, [&] { doc.m_WorkImage.DuplicateFrom(&keptWork); }, kRecorded},
        // one width and height per step: a channel of another size cannot come back
        {"inner mask of 8 x 6", 5, CUTOUT_INNER | CUTOUT_MATTE,
         [this] {
             ASSERT_EQ(0, doc.m_InnerMask.Create(8, 6));
             memset(doc.m_InnerMask.m_pData, 200, 8 * 6);
             Fill(doc.m_Matte, 6, 0, 7, 1, 3);
         },
         kRefused},
        {"inner mask freed", 5, CUTOUT_INNER | CUTOUT_MATTE, [this] { doc.m_InnerMask.Free(); }, kRecorded},
        // (the size rule must not make the growth's step a snapshot: the channels of the old
        // size would refuse it)
        {"snapshot asked for", 255, 0, [] {}, kRecorded},
        {"work image grows", 3, 0,
         [this] {
             ASSERT_EQ(0, doc.m_WorkImage.Create(W2, H2));
             for (int y = 0; y < H2; y++)
                 for (int x = 0; x < W2; x++)
                     doc.m_WorkImage.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 11), (BYTE)(y * 17), 40, 255));
         },
         kRecorded},
        {"matte of the old size", 5, CUTOUT_MATTE, [this] { Fill(doc.m_Matte, 1, 1, 2, 2, 5); }, kRefused},
        {"matte and outer grown", 5, CUTOUT_ALL,
         [&] {
             grow(doc.m_Matte);
             grow(doc.m_OuterMask);
         },
         kRecorded},
        {"box at the new size", 5, CUTOUT_MATTE,
         [this] {
             for (int y = 10; y < 13; y++)
                 for (int x = 15; x < 19; x++)
                     *doc.m_Matte.GetPixelPtr(x, y) = 60;
         },
         kRecorded},
        {"outer box at the new size", 5, CUTOUT_OUTER,
         [this] {
             for (int y = 12; y < 14; y++)
                 for (int x = 17; x < 20; x++)
                     *doc.m_OuterMask.GetPixelPtr(x, y) = 61;
         },
         kRecorded},
    };
    std::vector<std::unique_ptr<State>> states;
    std::vector<std::string> names;
    for (const Edit& e : edits) {
        e.change();
        MatteToAlpha();
        const int current = history.GetCurrent();
        const uint32_t offset = history.m_nWriteOffset;
        if (e.outcome == kDiskFull) {
#ifndef _WIN32
            const std::string path = history.m_szPath;
            strcpy(history.m_szPath, full.c_str());
            EXPECT_EQ(HISTORY_NOT_RECORDED, history.AddStep(&doc, e.type, e.param, e.what)) << e.what;
            strcpy(history.m_szPath, path.c_str());
            EXPECT_EQ(current, history.GetStepCount()) << e.what;
            EXPECT_TRUE(testutil::FileExists("/dev/full"));
#endif
            continue;
        }
        if (e.outcome == kRefused) {
            EXPECT_EQ(HISTORY_NOT_RECORDED, history.AddStep(&doc, e.type, e.param, e.what)) << e.what;
            EXPECT_EQ(current, history.GetCurrent()) << e.what;
            EXPECT_EQ(current, history.GetStepCount()) << e.what;
            EXPECT_EQ(offset, history.m_nWriteOffset) << e.what << ": refused before a byte was written";
            continue;
        }
        ASSERT_EQ(current + 1, history.AddStep(&doc, e.type, e.param, e.what)) << e.what;
        EXPECT_LT(offset, history.m_nWriteOffset) << e.what;
        states.resize(current);
        names.resize(current);
        states.push_back(Capture(doc));
        names.push_back(e.what);
    }
    const int n = (int)states.size();
    ASSERT_EQ(n, history.GetStepCount());
    // every step after a full disk or a refused payload is a whole snapshot (the document shows
    // more than the history can replay); a failed jump changed nothing, so C is a step of its
    // own; the growth after the refused matte is one of the new size, and the boxes after it
    // are steps of their own
    std::vector<int> types;
    for (int i = 0; i < n; i++)
        types.push_back((int)history.GetStep(i).nType);
#ifdef _WIN32
    const int afterFullDisk = 5;  // no full disk to write to
#else
    const int afterFullDisk = 255;
#endif
    EXPECT_EQ(std::vector<int>({255, 5, 5, afterFullDisk, afterFullDisk, 255, 255, 255, 3, 255, 5, 5}), types);
    std::vector<int> order;
    for (int i = n; i >= 1; i--)
        order.push_back(i);
    for (int i = 1; i <= n; i++)
        order.push_back(i);
    for (int i : {3, n - 1, 1, n, 5, n - 2, 2})
        order.push_back(i);
    for (int target : order) {
        ASSERT_TRUE(history.JumpTo(target)) << target;
        ExpectState(*states[target - 1], doc, std::string("at ") + names[target - 1]);
    }
}

// A jump whose snapshot is damaged half-way (after the inner mask, at the matte) puts nothing
// in place: every part of the document stays as it was.
TEST_F(CutoutHistoryTest, DamagedSnapshotLeavesTheDocumentAsItWas)
{
    Fill(doc.m_InnerMask, 0, 0, W, H, 10);
    Fill(doc.m_Matte, 0, 0, W, H, 0);
    MatteToAlpha();
    ASSERT_EQ(1, history.AddStep(&doc, 255, 0, "start"));
    const std::unique_ptr<State> first = Capture(doc);
    Fill(doc.m_InnerMask, 0, 0, 4, 4, 200);
    ASSERT_EQ(2, history.AddStep(&doc, 5, CUTOUT_INNER, "inner"));
    ASSERT_EQ(3, history.AddStep(&doc, 255, 0, "again"));
    Fill(doc.m_InnerMask, 5, 5, 8, 8, 99);
    Fill(doc.m_Matte, 2, 2, 6, 6, 255);
    MatteToAlpha();
    ASSERT_EQ(4, history.AddStep(&doc, 5, CUTOUT_INNER | CUTOUT_MATTE, "both"));
    const std::unique_ptr<State> last = Capture(doc);
    // the matte's rectangle in the second snapshot: header, the whole inner mask, no outer
    FILE* f = fopen(history.m_szPath, "r+b");
    ASSERT_TRUE(f != nullptr);
    fseek(f, (long)(history.GetStep(2).nOffset + 12 + 16 + W * H + 16 + 8), SEEK_SET);
    fputc(0x7F, f);
    fclose(f);

    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(4, history.GetCurrent());
    ExpectState(*last, doc, "after the failed undo");
    EXPECT_TRUE(history.JumpTo(4));
    ExpectState(*last, doc, "the current step");
    ASSERT_TRUE(history.JumpTo(1));
    ExpectState(*first, doc, "the first step");
}

// Undo, then the same edit again: the step must hold it, although the document looks as it
// did when the undone step was recorded.
TEST_F(CutoutHistoryTest, RepeatingAnUndoneEditIsRecorded)
{
    Fill(doc.m_Matte, 0, 0, W, H, 0);
    MatteToAlpha();
    ASSERT_EQ(1, history.AddStep(&doc, 5, CUTOUT_MATTE, "start"));
    const std::unique_ptr<State> before = Capture(doc);
    Fill(doc.m_Matte, 2, 2, 5, 5, 255);
    MatteToAlpha();
    ASSERT_EQ(2, history.AddStep(&doc, 5, CUTOUT_MATTE, "fill"));
    const std::unique_ptr<State> filled = Capture(doc);
    ASSERT_TRUE(history.Undo());
    ExpectState(*before, doc, "undone");
    Fill(doc.m_Matte, 2, 2, 5, 5, 255);
    MatteToAlpha();
    ASSERT_EQ(2, history.AddStep(&doc, 5, CUTOUT_MATTE, "fill"));
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Redo());
    ExpectState(*filled, doc, "filled again");
}

TEST_F(CutoutHistoryTest, MatteOnlyStepHoldsItsBoxAndRefreshesTheAlpha)
{
    Fill(doc.m_Matte, 0, 0, W, H, 0);
    MatteToAlpha();
    ASSERT_EQ(1, history.AddStep(&doc, 5, CUTOUT_MATTE, "start"));
    Fill(doc.m_Matte, 3, 2, 7, 6, 255);
    ASSERT_EQ(2, history.AddStep(&doc, 5, CUTOUT_MATTE, "box"));
    const HISTORY_ENTRY step = history.GetStep(1);
    EXPECT_EQ(5u, step.nType);
    EXPECT_EQ(12u + 16 + 16, history.m_nWriteOffset - step.nOffset);

    std::vector<unsigned char> file;
    ASSERT_TRUE(testutil::ReadFileBytes(history.m_szPath, &file));
    const auto i32 = [&](size_t at) {
        at += step.nOffset;
        return (int32_t)(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | (uint32_t)file[at + 3] << 24);
    };
    const int32_t want[] = {CUTOUT_MATTE, W, H, 3, 2, 7, 6};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(want[i], i32(4 * i)) << "field " << i;

    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Redo());
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ(*doc.m_Matte.GetPixelPtr(x, y), doc.m_WorkImage.GetPixel2(x, y).alpha) << x << "," << y;
    EXPECT_EQ(255, doc.m_WorkImage.GetPixel2(4, 3).alpha);
}

TEST_F(CutoutHistoryTest, StepsThatCannotBeRecordedLeaveTheHistory)
{
    for (int type : {0, 1, 2, 4, 6, 104, 254, -1}) {
        EXPECT_EQ(0, history.AddStep(&doc, type, CUTOUT_ALL, "odd")) << type;
        EXPECT_EQ(0u, history.m_nWriteOffset) << type;
        EXPECT_EQ(nullptr, history.m_pDocument) << type;
    }
    ASSERT_EQ(1, history.AddStep(&doc, 3, 0, "open"));
    const uint32_t offset = history.m_nWriteOffset;
    EXPECT_EQ(HISTORY_NOT_RECORDED, history.AddStep(&doc, 7, 0, "odd"));
    EXPECT_EQ(offset, history.m_nWriteOffset);
    doc.m_WorkImage.Free();
    EXPECT_EQ(HISTORY_NOT_RECORDED, history.AddStep(&doc, 3, 0, "no work image"));
    EXPECT_EQ(1, history.GetStepCount());
}

// A payload whose rectangle does not fit the document is refused before a byte is written.
TEST_F(CutoutHistoryTest, RectanglesOutsideTheChannelAreRefused)
{
    ASSERT_EQ(1, history.AddStep(&doc, 255, 0, "open"));
    struct Case {
        const char* what;
        int32_t rect[4];
        bool matteExists;
    } cases[] = {
        {"past the right and bottom", {10, 8, 20, 14}, true},
        {"negative", {-2, 0, 3, 3}, true},
        {"inverted", {5, 5, 3, 7}, true},
        {"past the edge, no matte yet", {0, 0, W + 1, H}, false},
    };
    for (const Case& c : cases) {
        if (c.matteExists)
            Fill(doc.m_Matte, 0, 0, W, H, 77);
        else
            doc.m_Matte.Free();
        const std::unique_ptr<State> before = Capture(doc);
        EXPECT_FALSE(ReplayMatteBox(c.rect, 400)) << c.what;
        ExpectState(*before, doc, c.what);
    }

    // a box for a matte that has none lands in a cleared matte of the document's size
    doc.m_Matte.Free();
    const int32_t box[4] = {10, 8, 12, 10};
    EXPECT_TRUE(ReplayMatteBox(box, 4));
    ASSERT_TRUE(doc.m_Matte.m_pData != nullptr);
    ASSERT_EQ((UINT)W, doc.m_Matte.m_nWidth);
    ASSERT_EQ((UINT)H, doc.m_Matte.m_nHeight);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            EXPECT_EQ(x >= 10 && x < 12 && y >= 8 && y < 10 ? 0xEE : 0, *doc.m_Matte.GetPixelPtr(x, y)) << x << "," << y;
}

// A step's sizes come from the file: a channel or work image is made only at a size the
// program can hold, and only where the step's own rows, or a raster of that size in the
// document, fill it. Nothing of the declared size is allocated for a step that is refused.
TEST_F(CutoutHistoryTest, StepsMakeOnlyWhatTheirDataOrTheDocumentFills)
{
    ASSERT_EQ(1, history.AddStep(&doc, 255, 0, "open"));
    struct Case {
        const char* what;
        std::vector<int32_t> fields;  // flags, width, height, then the records' rectangles
        bool applies;
    } const cases[] = {
        {"a matte box on a screen of 2 GiB", {CUTOUT_MATTE, 23170, 23170, 0, 0, 1, 1}, false},
        {"a matte box that would make a matte of 64 MB", {CUTOUT_MATTE, 8000, 8000, 0, 0, 1, 1}, false},
        {"a work image of 256 MB from a few bytes", {CUTOUT_WORK, W, H, 0, 0, 8000, 8000}, false},
        {"a matte box beside the work image", {CUTOUT_MATTE, W, H, 0, 0, 1, 1}, true},
    };
    for (const Case& c : cases) {
        doc.m_Matte.Free();
        const std::string path = testutil::ScratchPath("sizes.bin");
        FILE* f = fopen(path.c_str(), "w+b");
        ASSERT_TRUE(f != nullptr);
        for (int32_t v : c.fields)
            for (int i = 0; i < 4; i++)
                fputc((v >> (8 * i)) & 0xFF, f);
        fputc(0xEE, f);
        rewind(f);
        testutil::AllocWatch watch;
        EXPECT_EQ(c.applies, history.ApplyStep(history.GetStep(0), f) != FALSE) << c.what;
        fclose(f);
        EXPECT_LT(watch.Largest(), 1u << 20) << c.what;
        EXPECT_EQ(c.applies, doc.m_Matte.m_pData != nullptr) << c.what;
        EXPECT_EQ((UINT)W, doc.m_WorkImage.m_nWidth) << c.what;
    }
}

}  // namespace
