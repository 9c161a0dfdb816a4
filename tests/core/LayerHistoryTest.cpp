#include "tests/core/DocCopy.h"
#include "tests/core/DocTestUtil.h"

#include "tests/common/AllocWatch.h"
#include "tests/common/TestUtil.h"
#include "core/DocStream.h"
#include "imaging/FileOffset.h"
#include "core/LayerHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace doctest;

namespace {

const DWORD kGreen = 0xFF00FF00;
const DWORD kRed = 0xFFFF0000;
const DWORD kBlue = 0xFF0000FF;

int32_t Le32(const std::vector<unsigned char>& b, size_t at)
{
    return (int32_t)((uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) |
                     ((uint32_t)b[at + 3] << 24));
}

int Pair(int low, int high)
{
    return low | (high << 16);
}

// A document whose every step is recorded, with a copy of the document after each, so that
// any jump can be checked against the state it must give.
class LayerHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_History.InitInFolder(testutil::ScratchDir().c_str())); }

    // A w x h background and further opaque layers of the given sizes, each its own pattern.
    void Build(int w, int h, std::vector<std::pair<int, int>> layers = {})
    {
        MakeBackground(m_Doc, w, h, kGreen);
        int seed = 1;
        for (auto size : layers) {
            CLayer* layer = MakeLayer(0, 0, size.first, size.second, 0);
            FillPattern(layer->m_Image, seed++ * 40);
            layer->SetName(("L" + std::to_string(seed - 1)).c_str());
            m_Doc.InsertLayer(layer, m_Doc.GetLayerCount() - 1);
        }
    }

    void Record(int type, int param, const char* name = "step")
    {
        const int n = m_History.AddStep(&m_Doc, type, param, name);
        m_States.push_back(CopyOf(m_Doc));
        ASSERT_EQ((int)m_States.size(), n) << "step of type " << type << " not recorded";
    }

    // The payload bytes of step i.
    std::vector<unsigned char> Payload(int i)
    {
        std::vector<unsigned char> file;
        EXPECT_TRUE(testutil::ReadFileBytes(m_History.m_szPath, &file));
        const size_t begin = m_History.GetStep(i).nOffset;
        const size_t end = i + 1 < m_History.GetStepCount() ? m_History.GetStep(i + 1).nOffset
                                                              : m_History.m_nWriteOffset;
        if (begin > end || end > file.size()) {
            ADD_FAILURE() << "payload of step " << i << " outside the file";
            return {};
        }
        return std::vector<unsigned char>(file.begin() + begin, file.begin() + end);
    }

    void ExpectState(int n)
    {
        SCOPED_TRACE("state after step " + std::to_string(n));
        ExpectSameDocument(*m_States[n - 1], m_Doc);
    }

    // Jumps to every step backwards and forwards, then redo and undo from every step.
    void ExpectEveryJump()
    {
        const int count = m_History.GetStepCount();
        ASSERT_EQ((int)m_States.size(), count);
        for (int n = count; n >= 1; n--) {
            ASSERT_TRUE(m_History.JumpTo(n)) << "back to " << n;
            ExpectState(n);
        }
        for (int n = 1; n <= count; n++) {
            ASSERT_TRUE(m_History.JumpTo(n)) << "forward to " << n;
            ExpectState(n);
        }
        for (int n = 1; n < count; n++) {
            ASSERT_TRUE(m_History.JumpTo(n));
            ASSERT_TRUE(m_History.Redo()) << "redo from " << n;
            ExpectState(n + 1);
            ASSERT_TRUE(m_History.Undo()) << "undo from " << n + 1;
            ExpectState(n);
        }
    }

    CountingDoc m_Doc;
    CLayerHistory m_History;
    std::vector<std::unique_ptr<CLayerDoc>> m_States;
};

TEST_F(LayerHistoryTest, ScriptedEditsReplayToEveryState)
{
    Build(40, 30, {{40, 30}});
    CTextLayer* text = static_cast<CTextLayer*>(m_Doc.InsertNewLayer(1, LAYER_KIND_TEXT));
    ASSERT_TRUE(text);
    FillImage(text->m_Image, kBlue);
    strcpy(text->m_szText, "hello");
    Record(HIS_LAYER_PIXELS, 1, "open");  // the first step is always a snapshot
    EXPECT_EQ(255u, m_History.GetStep(0).nType);

    m_Doc.GetLayer(1)->m_Image.PutPixel(10, 20, CPixel::FromValue(kRed));
    Record(HIS_LAYER_PIXELS, 1);
    // green repainted red keeps every channel sum of the pixel
    for (int y = 5; y < 10; y++)
        for (int x = 5; x < 15; x++)
            m_Doc.GetLayer(0)->m_Image.PutPixel(x, y, CPixel::FromValue(kRed));
    Record(HIS_LAYER_PIXELS, 0);

    CLayer* layer = m_Doc.GetLayer(1);
    layer->m_x = 3;
    layer->m_y = -2;
    layer->m_nOpacity = 128;
    layer->m_nBlendMode = 5;
    layer->m_bVisible = 0;
    layer->SetName("moved");
    Record(HIS_LAYER_ATTRIB, 1);

    strcpy(text->m_szText, "changed");
    text->m_Style.bold = 1;
    text->m_Style.size = 24;
    text->m_Image.PutPixel(0, 0, CPixel::FromValue(kGreen));
    Record(HIS_LAYER_BOTH, 2);

    // a new empty layer above layer 1, then painted
    ASSERT_TRUE(m_Doc.InsertNewLayer(1, LAYER_KIND_IMAGE));
    Record(HIS_LAYER_NEW, Pair(1, LAYER_KIND_IMAGE));
    m_Doc.GetLayer(2)->m_Image.PutPixel(4, 4, CPixel::FromValue(kRed));
    Record(HIS_LAYER_PIXELS, 2);

    // a text layer with content inserted at 3, made current
    CTextLayer* inserted = static_cast<CTextLayer*>(m_Doc.InsertNewLayer(2, LAYER_KIND_TEXT));
    ASSERT_TRUE(inserted);
    FillPattern(inserted->m_Image, 99);
    strcpy(inserted->m_szText, "inserted");
    inserted->SetName("T2");
    m_Doc.SetCurLayerIndex(3);
    Record(HIS_LAYER_INSERTED, Pair(3, LAYER_KIND_TEXT));

    m_Doc.SetCurLayerIndex(1);
    Record(HIS_CURRENT_LAYER, 0);

    // delete layer 1, then edit the layer that took its place
    m_Doc.DeleteLayer(1);
    Record(HIS_LAYER_DELETED, 1);
    m_Doc.GetLayer(1)->m_Image.PutPixel(6, 6, CPixel::FromValue(kBlue));
    Record(HIS_LAYER_PIXELS, 1);

    // moves both ways, with an edit of the moved layer between
    std::rotate(m_Doc.m_Layers.begin() + 1, m_Doc.m_Layers.begin() + 2, m_Doc.m_Layers.begin() + 4);
    Record(HIS_LAYER_MOVED, Pair(1, 3));
    m_Doc.GetLayer(3)->m_Image.PutPixel(7, 7, CPixel::FromValue(kGreen));
    Record(HIS_LAYER_PIXELS, 3);
    std::rotate(m_Doc.m_Layers.begin() + 1, m_Doc.m_Layers.begin() + 3, m_Doc.m_Layers.begin() + 4);
    Record(HIS_LAYER_MOVED, Pair(3, 1));

    // mask channels: appended, filled, changed, a second one, one resized, one removed
    ASSERT_TRUE(m_Doc.AddMask());
    Record(HIS_MASK_ADDED, 0);
    ASSERT_EQ(0, m_Doc.GetMask(0)->Create(40, 30));
    FillChannel(*m_Doc.GetMask(0), 3);
    Record(HIS_MASK_PIXELS, 0);
    *m_Doc.GetMask(0)->GetPixelPtr(9, 9) ^= 0x5A;
    Record(HIS_MASK_PIXELS, 0);
    ASSERT_TRUE(m_Doc.AddMask());
    Record(HIS_MASK_ADDED, 0);
    ASSERT_EQ(0, m_Doc.GetMask(1)->Create(20, 10));
    FillChannel(*m_Doc.GetMask(1), 8);
    Record(HIS_MASK_PIXELS, 1);
    ASSERT_EQ(0, m_Doc.GetMask(0)->Create(30, 20));
    FillChannel(*m_Doc.GetMask(0), 77);
    Record(HIS_MASK_PIXELS, 0);
    m_Doc.RemoveMask(m_Doc.GetMask(0));
    Record(HIS_MASK_REMOVED, 0);
    *m_Doc.GetMask(0)->GetPixelPtr(2, 3) ^= 0xFF;
    Record(HIS_MASK_PIXELS, 0);

    // the selection: created, changed, freed, created again
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(40, 30));
    FillChannel(m_Doc.m_SelMask, 1);
    Record(HIS_MASK_PIXELS, -1);
    *m_Doc.m_SelMask.GetPixelPtr(30, 2) ^= 0x0F;
    Record(HIS_MASK_PIXELS, -1);
    m_Doc.m_SelMask.Free();
    Record(HIS_MASK_PIXELS, -1);
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(40, 30));
    FillChannel(m_Doc.m_SelMask, 50);
    Record(HIS_MASK_PIXELS, -1);

    Record(HIS_FULL_SNAPSHOT, 0);
    // a layer and the background re-created at new sizes; the selection follows the canvas
    ASSERT_EQ(0, m_Doc.GetLayer(1)->m_Image.Create(25, 15));
    FillPattern(m_Doc.GetLayer(1)->m_Image, 5);
    Record(HIS_LAYER_PIXELS, 1);
    m_Doc.m_SelMask.Free();
    Record(HIS_MASK_PIXELS, -1);
    ASSERT_EQ(0, m_Doc.GetLayer(0)->m_Image.Create(50, 35));
    FillPattern(m_Doc.GetLayer(0)->m_Image, 6);
    m_Doc.UpdateSizeFromBackground();
    Record(HIS_LAYER_PIXELS, 0);
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(50, 35));
    FillChannel(m_Doc.m_SelMask, 60);
    Record(HIS_MASK_PIXELS, -1);

    // whole-layer changes until the size rule turns one into a snapshot
    int forced = 0;
    for (int i = 0; i < 12 && !forced; i++) {
        FillPattern(m_Doc.GetLayer(0)->m_Image, 20 + i);
        Record(HIS_LAYER_PIXELS, 0);
        forced = m_History.GetStep(m_History.GetStepCount() - 1).nType == 255;
    }
    EXPECT_TRUE(forced);
    m_Doc.GetLayer(0)->m_Image.PutPixel(1, 1, CPixel::FromValue(kBlue));
    Record(HIS_LAYER_PIXELS, 0);

    const int takes = m_Doc.m_nTakes;
    ExpectEveryJump();
    EXPECT_GT(m_Doc.m_nTakes, takes);
}

TEST_F(LayerHistoryTest, OnePaintedPixelAndNothingChanged)
{
    Build(40, 30, {{40, 30}, {40, 30}});
    Record(HIS_FULL_SNAPSHOT, 0, "open");
    const CPixel painted = CPixel::FromBGRA(1, 2, 3, 255);
    m_Doc.GetLayer(2)->m_Image.PutPixel(10, 20, painted);
    Record(HIS_LAYER_PIXELS, 2);
    Record(HIS_LAYER_PIXELS, 2);

    std::vector<unsigned char> one = Payload(1);
    ASSERT_EQ(24u + 4u, one.size());
    const int32_t expected[6] = {2, 10, 20, 11, 21, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(expected[i], Le32(one, 4 * i)) << "header field " << i;
    EXPECT_EQ(0, memcmp(&painted, &one[24], 4));

    std::vector<unsigned char> none = Payload(2);
    ASSERT_EQ(24u, none.size());
    const int32_t empty[6] = {2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(empty[i], Le32(none, 4 * i)) << "header field " << i;
    ExpectEveryJump();
}

TEST_F(LayerHistoryTest, ResizedLayerIsRecordedWhole)
{
    Build(20, 10, {{20, 10}});
    Record(HIS_FULL_SNAPSHOT, 0);
    ASSERT_EQ(0, m_Doc.GetLayer(1)->m_Image.Create(7, 5));
    FillPattern(m_Doc.GetLayer(1)->m_Image, 3);
    Record(HIS_LAYER_PIXELS, 1);
    std::vector<unsigned char> p = Payload(1);
    ASSERT_EQ(24u + 7u * 5u * 4u, p.size());
    const int32_t expected[6] = {1, 0, 0, 7, 5, 1};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(expected[i], Le32(p, 4 * i)) << "header field " << i;
    ExpectEveryJump();
}

TEST_F(LayerHistoryTest, SelectionCreatedWholeAndRemovedWithoutRows)
{
    Build(12, 8);
    Record(HIS_MASK_PIXELS, -1, "open");
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(12, 8));
    FillChannel(m_Doc.m_SelMask, 4);
    Record(HIS_MASK_PIXELS, -1);
    m_Doc.m_SelMask.Free();
    Record(HIS_MASK_PIXELS, -1);

    std::vector<unsigned char> created = Payload(1);
    ASSERT_EQ(20u + 12u * 8u, created.size());
    EXPECT_EQ(0xFF, created[0]);
    EXPECT_EQ(MASKPIXELS_CREATED, created[1]);
    EXPECT_EQ(0, Le32(created, 4));
    EXPECT_EQ(0, Le32(created, 8));
    EXPECT_EQ(12, Le32(created, 12));
    EXPECT_EQ(8, Le32(created, 16));
    std::vector<unsigned char> removed = Payload(2);
    ASSERT_EQ(20u, removed.size());
    EXPECT_EQ(MASKPIXELS_REMOVED, removed[1]);
    ExpectEveryJump();
}

// A mask whose size changed is stored whole and re-created on replay (a rectangle of the new
// size would not fit the channel that replay finds). A canvas change drops the selection, on
// replay of the background's step as well.
TEST_F(LayerHistoryTest, ResizedMaskAndSelectionReplay)
{
    Build(16, 12);
    ASSERT_TRUE(m_Doc.AddMask());
    ASSERT_EQ(0, m_Doc.GetMask(0)->Create(10, 10));
    FillChannel(*m_Doc.GetMask(0), 1);
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(16, 12));
    FillChannel(m_Doc.m_SelMask, 2);
    Record(HIS_FULL_SNAPSHOT, 0);
    ASSERT_EQ(0, m_Doc.GetMask(0)->Create(20, 5));
    FillChannel(*m_Doc.GetMask(0), 3);
    Record(HIS_MASK_PIXELS, 0);
    EXPECT_EQ(MASKPIXELS_CREATED, Payload(1)[1]);
    ASSERT_TRUE(m_Doc.ResizeCanvas(8, 6, 0, 0, 0xFFFFFFFF));
    Record(HIS_LAYER_PIXELS, 0);
    ASSERT_EQ(0, m_Doc.m_SelMask.Create(8, 6));
    FillChannel(m_Doc.m_SelMask, 4);
    Record(HIS_MASK_PIXELS, -1);
    EXPECT_EQ(MASKPIXELS_CREATED, Payload(3)[1]);
    ExpectEveryJump();
}

// Mask channels through their pixel steps alone: one appended to the list and filled is
// recorded as created at the next index, which replay appends; one taken off the end of the
// list is recorded as removed, which replay removes together with the layers' links to it. A
// channel in the list without pixels has no pixel step: a full snapshot holds it.
TEST_F(LayerHistoryTest, MaskPixelStepsAppendAndRemoveChannels)
{
    Build(6, 6, {{6, 6}});
    CLPChannel* linked = m_Doc.AddMask();
    ASSERT_TRUE(linked);
    ASSERT_EQ(0, linked->Create(6, 6));
    FillChannel(*linked, 1);
    m_Doc.GetLayer(1)->m_pMask = linked;
    Record(HIS_FULL_SNAPSHOT, 0);

    CLPChannel* added = m_Doc.AddMask();
    ASSERT_TRUE(added);
    ASSERT_EQ(0, added->Create(6, 4));
    FillChannel(*added, 5);
    Record(HIS_MASK_PIXELS, 1, "appended");
    EXPECT_EQ(MASKPIXELS_CREATED, Payload(1)[1]);
    *added->GetPixelPtr(2, 3) ^= 0xFF;
    Record(HIS_MASK_PIXELS, 1);
    EXPECT_EQ(MASKPIXELS_UPDATE, Payload(2)[1]);

    m_Doc.RemoveMask(added);
    Record(HIS_MASK_PIXELS, 1, "removed");
    EXPECT_EQ(MASKPIXELS_REMOVED, Payload(3)[1]);
    EXPECT_EQ(20u, Payload(3).size());
    m_Doc.RemoveMask(linked);
    ASSERT_EQ(nullptr, m_Doc.GetLayer(1)->m_pMask);
    Record(HIS_MASK_PIXELS, 0, "linked one removed");
    EXPECT_EQ(MASKPIXELS_REMOVED, Payload(4)[1]);

    ASSERT_TRUE(m_Doc.AddMask());
    Record(HIS_MASK_PIXELS, 0, "empty channel");
    EXPECT_EQ(HIS_FULL_SNAPSHOT, (int)m_History.GetStep(5).nType);
    EXPECT_STREQ("empty channel", m_History.GetStep(5).szName);
    // an index past the end names no channel
    EXPECT_EQ(HISTORY_NOT_RECORDED, m_History.AddStep(&m_Doc, HIS_MASK_PIXELS, 3, "nothing"));
    m_States.resize((size_t)m_History.GetCurrent());
    ExpectEveryJump();
}

// Whatever leaves the document ahead of the recorded steps (a step lost on a full disk, a
// snapshot that trimmed layers and then could not be written) makes the next step a full
// snapshot; a redo that stops half-way leaves the document as it was: every recorded state
// still replays.
TEST_F(LayerHistoryTest, StepsAfterFailuresReplayEveryState)
{
    Build(20, 20, {{20, 20}});
    Record(HIS_FULL_SNAPSHOT, 0);
    const auto paint = [&](int x, int y) { m_Doc.GetLayer(1)->m_Image.PutPixel(x, y, CPixel::FromValue(kRed)); };
#ifndef _WIN32
    const std::string full = testutil::ScratchPath("full-layer-history");
    remove(full.c_str());
    ASSERT_EQ(0, symlink("/dev/full", full.c_str()));
    const auto onFullDisk = [&](int type, int param) {
        const std::string path = m_History.m_szPath;
        const int count = m_History.GetStepCount();
        strcpy(m_History.m_szPath, full.c_str());
        EXPECT_EQ(HISTORY_NOT_RECORDED, m_History.AddStep(&m_Doc, type, param, "lost"));
        EXPECT_EQ(count, m_History.GetStepCount());
        strcpy(m_History.m_szPath, path.c_str());
        EXPECT_TRUE(testutil::FileExists("/dev/full"));
    };
    paint(3, 3);
    onFullDisk(HIS_LAYER_PIXELS, 1);
    paint(15, 15);
    Record(HIS_LAYER_PIXELS, 1, "after the lost step");
    EXPECT_EQ(255u, m_History.GetStep(1).nType);
    EXPECT_STREQ("after the lost step", m_History.GetStep(1).szName);
    EXPECT_EQ(1u, m_History.GetStep(1).nParam);

    // only a 4 x 4 block stays opaque: the snapshot's trim moves the layer, then fails
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (x < 8 || x >= 12 || y < 8 || y >= 12)
                m_Doc.GetLayer(1)->m_Image.PutPixel(x, y, CPixel::FromValue(0));
    Record(HIS_LAYER_PIXELS, 1);
    onFullDisk(HIS_FULL_SNAPSHOT, 0);
    paint(1, 1);
    Record(HIS_LAYER_PIXELS, 1);
    EXPECT_EQ(255u, m_History.GetStep(m_History.GetStepCount() - 1).nType);
#endif
    // (the layer is 4 x 4 now) a redo whose second step is damaged: the document keeps
    // showing the state the redo started from
    paint(2, 2);
    Record(HIS_LAYER_PIXELS, 1);
    paint(3, 2);
    Record(HIS_LAYER_PIXELS, 1);
    const int n = m_History.GetStepCount();
    ASSERT_TRUE(m_History.JumpTo(n - 2));
    std::vector<unsigned char> file;
    ASSERT_TRUE(testutil::ReadFileBytes(m_History.m_szPath, &file));
    file[m_History.GetStep(n - 1).nOffset] = 9;  // the pixel header's layer index
    ASSERT_TRUE(testutil::WriteFileBytes(m_History.m_szPath, file));
    EXPECT_FALSE(m_History.JumpTo(n));
    EXPECT_EQ(n - 2, m_History.GetCurrent());
    ExpectState(n - 2);
    paint(0, 3);
    m_States.resize(n - 2);
    Record(HIS_LAYER_PIXELS, 1);
    EXPECT_EQ(3u, m_History.GetStep(n - 2).nType) << "nothing of the failed redo is left to hold";
    ExpectEveryJump();
}

// A session of edits, undos, redos and jumps in which some steps cannot be recorded (the
// temporary folder refuses the file, or the disk is full under the payload): AddStep tells
// every lost step, and whatever the history gives back is a state that was recorded; the
// lost edit itself is undone back to the last recorded state.
TEST_F(LayerHistoryTest, SessionWithLostStepsGivesBackOnlyRecordedStates)
{
    Build(12, 10, {{12, 10}, {6, 5}});
    Record(HIS_FULL_SNAPSHOT, 0, "open");
    const std::string path = m_History.m_szPath;
    std::vector<std::string> refusing = {testutil::ScratchPath("no-such-folder/C.twh")};
#ifndef _WIN32
    const std::string full = testutil::ScratchPath("full-session-history");
    remove(full.c_str());
    ASSERT_EQ(0, symlink("/dev/full", full.c_str()));
    refusing.push_back(full);
#endif
    std::mt19937 rng(22);
    const auto pick = [&rng](int n) { return (int)(rng() % (unsigned)n); };
    bool ahead = false;
    int lost = 0;
    for (int i = 0; i < 200; i++) {
        SCOPED_TRACE("action " + std::to_string(i));
        const int action = pick(10);
        if (action < 2) {
            const bool can = m_History.CanUndo() != FALSE;
            ASSERT_EQ(can, m_History.Undo() != FALSE);
            ahead = ahead && !can;
        } else if (action < 3) {
            const bool can = m_History.CanRedo() != FALSE;
            ASSERT_FALSE(can && ahead) << "no redo past a lost edit";
            ASSERT_EQ(can, m_History.Redo() != FALSE);
        } else if (action < 4) {
            ASSERT_TRUE(m_History.JumpTo(1 + pick(m_History.GetStepCount())));
            ahead = false;
        } else {
            int type, param;
            const int edit = pick(3);
            if (edit == 0) {
                param = pick(m_Doc.GetLayerCount());
                CLPImage& image = m_Doc.GetLayer(param)->m_Image;
                const int x = pick((int)image.m_nWidth), y = pick((int)image.m_nHeight);
                const CPixel colour = CPixel::FromBGRA((BYTE)pick(256), (BYTE)pick(256), (BYTE)pick(256), 255);
                for (int v = y; v < (int)image.m_nHeight && v < y + 3; v++)
                    for (int u = x; u < (int)image.m_nWidth && u < x + 4; u++)
                        image.PutPixel(u, v, colour);
                type = HIS_LAYER_PIXELS;
            } else if (edit == 1) {
                param = pick(m_Doc.GetLayerCount());
                m_Doc.GetLayer(param)->m_nOpacity = (BYTE)pick(256);
                type = HIS_LAYER_ATTRIB;
            } else {
                if (m_Doc.m_SelMask.m_pData) {
                    m_Doc.m_SelMask.Free();
                } else {
                    ASSERT_EQ(0, m_Doc.m_SelMask.Create(12, 10));
                    FillChannel(m_Doc.m_SelMask, pick(256));
                }
                type = HIS_MASK_PIXELS;
                param = -1;
            }
            if (pick(4) == 0) {
                strcpy(m_History.m_szPath, refusing[(size_t)pick((int)refusing.size())].c_str());
                const int answer = m_History.AddStep(&m_Doc, type, param, "lost");
                strcpy(m_History.m_szPath, path.c_str());
                ASSERT_LT(answer, 1) << "a lost step must not look recorded";
                m_States.resize((size_t)m_History.GetCurrent());
                ahead = true;
                lost++;
            } else {
                m_States.resize((size_t)m_History.GetCurrent());
                Record(type, param);
                ahead = false;
            }
        }
        ASSERT_EQ(ahead, m_History.IsDocumentAhead() != FALSE);
        ASSERT_EQ(m_States.size(), (size_t)m_History.GetStepCount());
        if (!ahead)
            ExpectState(m_History.GetCurrent());
    }
    EXPECT_GT(lost, 10);
    ExpectEveryJump();
}

// A jump whose snapshot is damaged builds nothing: the document keeps the state it showed, and
// the current step needs no restoring. Going back, and going forward.
TEST_F(LayerHistoryTest, DamagedSnapshotLeavesTheDocumentAsItWas)
{
    Build(10, 8, {{10, 8}});
    Record(HIS_FULL_SNAPSHOT, 0, "open");
    m_Doc.GetLayer(1)->m_Image.PutPixel(1, 1, CPixel::FromValue(kRed));
    Record(HIS_LAYER_PIXELS, 1);
    Record(HIS_FULL_SNAPSHOT, 0, "again");
    m_Doc.GetLayer(0)->m_Image.PutPixel(2, 2, CPixel::FromValue(kBlue));
    m_Doc.GetLayer(1)->m_nOpacity = 9;
    Record(HIS_LAYER_BOTH, 1);
    // the second layer's extra size in the second snapshot: past its chunk, so that its read
    // fails after the background was read
    std::vector<unsigned char> file;
    ASSERT_TRUE(testutil::ReadFileBytes(m_History.m_szPath, &file));
    const size_t extraSize = m_History.GetStep(2).nOffset + 20 + 8 + 56 + 4 + 10 * 8 * 4 + 8 + 52;
    file[extraSize + 3] = 0x7F;
    ASSERT_TRUE(testutil::WriteFileBytes(m_History.m_szPath, file));

    EXPECT_FALSE(m_History.Undo());
    EXPECT_EQ(4, m_History.GetCurrent());
    ExpectState(4);
    EXPECT_TRUE(m_History.JumpTo(4));
    ExpectState(4);
    ASSERT_TRUE(m_History.JumpTo(2));
    ExpectState(2);
    EXPECT_FALSE(m_History.Redo());
    EXPECT_EQ(2, m_History.GetCurrent());
    ExpectState(2);
    // the document was left alone: the next step is recorded as a change, not a snapshot
    m_Doc.GetLayer(1)->m_Image.PutPixel(3, 3, CPixel::FromValue(kGreen));
    m_States.resize(2);
    Record(HIS_LAYER_PIXELS, 1);
    EXPECT_EQ((uint32_t)HIS_LAYER_PIXELS, m_History.GetStep(2).nType);
    ExpectEveryJump();
}

// A history that is handed another document starts anew from a snapshot of it.
TEST_F(LayerHistoryTest, AnotherDocumentIsAttachedWithASnapshot)
{
    Build(10, 10, {{10, 10}});
    Record(HIS_FULL_SNAPSHOT, 0);
    CountingDoc other;
    MakeBackground(other, 6, 4, kBlue);
    other.GetLayer(0)->m_Image.PutPixel(1, 1, CPixel::FromValue(kRed));
    ASSERT_EQ(2, m_History.AddStep(&other, HIS_LAYER_PIXELS, 0, "other"));
    EXPECT_EQ(255u, m_History.GetStep(1).nType);
    EXPECT_EQ(1u, m_History.m_LayerCaches.size());
    std::unique_ptr<CLayerDoc> first = CopyOf(other);
    other.GetLayer(0)->m_Image.PutPixel(2, 2, CPixel::FromValue(kRed));
    ASSERT_EQ(3, m_History.AddStep(&other, HIS_LAYER_PIXELS, 0, "paint"));
    std::unique_ptr<CLayerDoc> second = CopyOf(other);
    ASSERT_TRUE(m_History.Undo());
    ExpectSameDocument(*first, other);
    ASSERT_TRUE(m_History.Redo());
    ExpectSameDocument(*second, other);
}

TEST_F(LayerHistoryTest, MovedLayerTakesItsNewPlace)
{
    struct Case {
        int from, to;
        const char* order;
    } cases[] = {{1, 3, "ACDBE"}, {3, 1, "ADBCE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        CLayerDoc doc;
        CLayerHistory history;
        ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
        MakeBackground(doc, 4, 4, kGreen);
        doc.GetLayer(0)->SetName("A");
        for (const char* name : {"B", "C", "D", "E"})
            doc.InsertLayer(MakeLayer(0, 0, 2, 2, kRed, name), doc.GetLayerCount() - 1);
        ASSERT_EQ(1, history.AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"));
        std::unique_ptr<CLayerDoc> before = CopyOf(doc);
        CLayer* moved = doc.m_Layers[c.from];
        doc.m_Layers.erase(doc.m_Layers.begin() + c.from);
        doc.m_Layers.insert(doc.m_Layers.begin() + c.to, moved);
        ASSERT_EQ(2, history.AddStep(&doc, HIS_LAYER_MOVED, Pair(c.from, c.to), "move"));
        ASSERT_TRUE(history.JumpTo(1));
        ExpectSameDocument(*before, doc);
        ASSERT_TRUE(history.JumpTo(2));
        std::string order;
        for (int i = 0; i < doc.GetLayerCount(); i++)
            order += doc.GetLayer(i)->m_szName;
        EXPECT_EQ(c.order, order);
    }
}

// Every cache stays with its layer or channel when the lists change: layers and masks of
// different sizes show a cache left at the wrong place.
TEST_F(LayerHistoryTest, CachesFollowListChanges)
{
    struct Case {
        const char* what;
        int type;
        int param;
        void (*change)(CLayerDoc&);
    } cases[] = {
        {"delete 1", HIS_LAYER_DELETED, 1, [](CLayerDoc& d) { d.DeleteLayer(1); }},
        {"new above 1", HIS_LAYER_NEW, Pair(1, 0), [](CLayerDoc& d) { d.InsertNewLayer(1, 0); }},
        {"inserted at 2", HIS_LAYER_INSERTED, Pair(2, 0), [](CLayerDoc& d) { d.InsertNewLayer(1, 0); }},
        {"move 1 to 3", HIS_LAYER_MOVED, Pair(1, 3),
         [](CLayerDoc& d) { std::rotate(d.m_Layers.begin() + 1, d.m_Layers.begin() + 2, d.m_Layers.begin() + 4); }},
        {"move 3 to 1", HIS_LAYER_MOVED, Pair(3, 1),
         [](CLayerDoc& d) { std::rotate(d.m_Layers.begin() + 1, d.m_Layers.begin() + 3, d.m_Layers.begin() + 4); }},
        {"mask added", HIS_MASK_ADDED, 0, [](CLayerDoc& d) { d.AddMask(); }},
        {"mask 0 removed", HIS_MASK_REMOVED, 0, [](CLayerDoc& d) { d.RemoveMask(d.GetMask(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerDoc doc;
        CLayerHistory history;
        ASSERT_TRUE(history.InitInFolder(testutil::ScratchDir().c_str()));
        MakeBackground(doc, 30, 30, kGreen);
        for (int i = 1; i <= 4; i++)
            doc.InsertLayer(MakeLayer(0, 0, 10 + i, 20 - i, kRed), doc.GetLayerCount() - 1);
        for (int i = 0; i < 2; i++) {
            ASSERT_TRUE(doc.AddMask());
            ASSERT_EQ(0, doc.GetMask(i)->Create(5 + i, 9 - i));
            FillChannel(*doc.GetMask(i), i);
        }
        ASSERT_EQ(1, history.AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"));
        c.change(doc);
        ASSERT_EQ(2, history.AddStep(&doc, c.type, c.param, "change"));
        for (int i = 0; i < doc.GetLayerCount() && i < (int)history.m_LayerCaches.size(); i++) {
            const CDiffCache& cache = history.m_LayerCaches[i];
            if (cache.m_bValid) {
                EXPECT_EQ((int)doc.GetLayer(i)->m_Image.m_nWidth, cache.m_nWidth) << "layer " << i;
                EXPECT_EQ((int)doc.GetLayer(i)->m_Image.m_nHeight, cache.m_nHeight) << "layer " << i;
            }
        }
        for (int i = 0; i < doc.GetMaskCount() && i < (int)history.m_MaskCaches.size(); i++) {
            const CDiffCache& cache = history.m_MaskCaches[i];
            if (cache.m_bValid && doc.GetMask(i)->m_pData) {
                EXPECT_EQ((int)doc.GetMask(i)->m_nWidth, cache.m_nWidth) << "mask " << i;
                EXPECT_EQ((int)doc.GetMask(i)->m_nHeight, cache.m_nHeight) << "mask " << i;
            } else {
                EXPECT_FALSE(cache.m_bValid) << "mask " << i << " has no pixels";
            }
        }
    }
}

// Layers 1 and 2 alike but for one pixel; after layer 1 is deleted, that pixel of the layer
// now at 1 is painted to layer 1's old value. A diff against the deleted layer's sums would
// see nothing.
TEST_F(LayerHistoryTest, EditAfterDeleteIsDiffedAgainstItsOwnLayer)
{
    Build(10, 10, {{10, 10}});
    CLayer* twin = MakeLayer(0, 0, 10, 10, 0, "twin");
    twin->m_Image.DuplicateFrom(&m_Doc.GetLayer(1)->m_Image);
    const CPixel old = twin->m_Image.GetPixel2(3, 4);
    twin->m_Image.PutPixel(3, 4, CPixel::FromValue(kBlue));
    m_Doc.InsertLayer(twin, 1);
    Record(HIS_FULL_SNAPSHOT, 0);
    m_Doc.DeleteLayer(1);
    Record(HIS_LAYER_DELETED, 1);
    m_Doc.GetLayer(1)->m_Image.PutPixel(3, 4, old);
    Record(HIS_LAYER_PIXELS, 1);
    ExpectEveryJump();
}

// After an undo the document is no longer what the caches saw last; an edit that brings back
// what was undone must still be recorded.
TEST_F(LayerHistoryTest, EditAfterUndoIsRecorded)
{
    Build(10, 10);
    Record(HIS_FULL_SNAPSHOT, 0);
    auto paintRed = [&] {
        for (int x = 2; x < 6; x++)
            m_Doc.GetLayer(0)->m_Image.PutPixel(x, 3, CPixel::FromValue(kRed));
    };
    paintRed();
    Record(HIS_LAYER_PIXELS, 0);
    ASSERT_TRUE(m_History.Undo());
    m_States.pop_back();
    paintRed();
    Record(HIS_LAYER_PIXELS, 0);
    ExpectEveryJump();
}

TEST_F(LayerHistoryTest, TextLayerAttributesReplayTextAndStyle)
{
    Build(8, 8);
    CTextLayer* text = static_cast<CTextLayer*>(m_Doc.InsertNewLayer(0, LAYER_KIND_TEXT));
    ASSERT_TRUE(text);
    strcpy(text->m_szText, "first");
    Record(HIS_FULL_SNAPSHOT, 0);
    strcpy(text->m_szText, "second, longer");
    text->m_Style.italic = 1;
    text->m_Style.color[2] = 200;
    strcpy(text->m_Style.face, "Courier");
    Record(HIS_LAYER_ATTRIB, 1);
    EXPECT_EQ(56u + 1100u, Payload(1).size());
    ExpectEveryJump();
}

// Payload bytes written by hand.
struct Bytes {
    std::vector<unsigned char> v;
    Bytes& I32(int32_t x)
    {
        for (int i = 0; i < 4; i++)
            v.push_back((unsigned char)((uint32_t)x >> (8 * i)));
        return *this;
    }
    Bytes& B(int x)
    {
        v.push_back((unsigned char)x);
        return *this;
    }
    Bytes& Fill(size_t n, int x = 0x55)
    {
        v.insert(v.end(), n, (unsigned char)x);
        return *this;
    }
    Bytes& Record(int32_t extraSize)
    {
        CLayer layer;
        LAYER_RECORD r;
        LayerToRecord(layer, (uint32_t)extraSize, &r);
        unsigned char b[LAYER_RECORD_BYTES];
        LayerRecordToBytes(r, b);
        v.insert(v.end(), b, b + LAYER_RECORD_BYTES);
        return *this;
    }
};

// Steps that do not fit the document are refused and change nothing; the rows are never
// read or written outside a raster (the sanitizer build runs this too).
TEST(LayerHistoryReplay, RefusesWhatDoesNotFit)
{
    const int kSel = -1;
    struct Case {
        const char* what;
        int type;
        int param;
        Bytes payload;
    } cases[] = {
        {"text layer given a 4-byte extra block", HIS_LAYER_ATTRIB, 1, Bytes().Record(4).I32(1)},
        {"extra block larger than any layer's", HIS_LAYER_ATTRIB, 0, Bytes().Record(5000).Fill(5000)},
        {"whole image of no columns", HIS_LAYER_PIXELS, 1, Bytes().I32(1).I32(0).I32(0).I32(0).I32(5).I32(1)},
        {"mask created without rows", HIS_MASK_PIXELS, 0,
         Bytes().B(0).B(MASKPIXELS_CREATED).B(0).B(0).I32(0).I32(0).I32(3).I32(0)},
        {"whole image longer than the payload", HIS_LAYER_PIXELS, 0,
         Bytes().I32(0).I32(0).I32(0).I32(100).I32(100).I32(1).Fill(16)},
        {"whole image not at the origin", HIS_LAYER_PIXELS, 0,
         Bytes().I32(0).I32(1).I32(0).I32(8).I32(6).I32(1).Fill(7 * 6 * 4)},
        {"rectangle past the right edge", HIS_LAYER_PIXELS, 0,
         Bytes().I32(0).I32(0).I32(0).I32(9).I32(6).I32(0).Fill(9 * 6 * 4)},
        {"rectangle past the bottom edge", HIS_LAYER_PIXELS, 1,
         Bytes().I32(1).I32(0).I32(5).I32(8).I32(7).I32(0).Fill(8 * 2 * 4)},
        {"rectangle inverted", HIS_LAYER_PIXELS, 0,
         Bytes().I32(0).I32(5).I32(0).I32(3).I32(2).I32(0).Fill(64)},
        {"rectangle left of the image", HIS_LAYER_PIXELS, 0,
         Bytes().I32(0).I32(-1).I32(0).I32(2).I32(2).I32(0).Fill(3 * 2 * 4)},
        {"pixel header of another layer", HIS_LAYER_PIXELS, 0,
         Bytes().I32(1).I32(0).I32(0).I32(1).I32(1).I32(0).Fill(4)},
        {"mask rectangle outside the channel", HIS_MASK_PIXELS, 0,
         Bytes().B(0).B(MASKPIXELS_UPDATE).B(0).B(0).I32(0).I32(0).I32(5).I32(4).Fill(20)},
        {"selection rectangle outside the canvas", HIS_MASK_PIXELS, kSel,
         Bytes().B(0xFF).B(MASKPIXELS_UPDATE).B(0).B(0).I32(4).I32(4).I32(9).I32(6).Fill(10)},
        {"mask created past the next index", HIS_MASK_PIXELS, 2,
         Bytes().B(2).B(MASKPIXELS_CREATED).B(0).B(0).I32(0).I32(0).I32(2).I32(2).Fill(4)},
        {"selection created larger than the payload", HIS_MASK_PIXELS, kSel,
         Bytes().B(0xFF).B(MASKPIXELS_CREATED).B(0).B(0).I32(0).I32(0).I32(0x40000000).I32(0x40000000)},
        {"mask created from a short payload", HIS_MASK_PIXELS, 0,
         Bytes().B(0).B(MASKPIXELS_CREATED).B(0).B(0).I32(0).I32(0).I32(50).I32(50).Fill(10)},
        {"mask header of another index", HIS_MASK_PIXELS, 0,
         Bytes().B(1).B(MASKPIXELS_UPDATE).B(0).B(0).I32(0).I32(0).I32(1).I32(1).Fill(1)},
        {"unknown mask operation", HIS_MASK_PIXELS, 0, Bytes().B(0).B(3).B(0).B(0).I32(0).I32(0).I32(0).I32(0)},
        {"missing mask removed", HIS_MASK_PIXELS, 3,
         Bytes().B(3).B(MASKPIXELS_REMOVED).B(0).B(0).I32(0).I32(0).I32(0).I32(0)},
        {"missing layer deleted", HIS_LAYER_DELETED, 5, Bytes()},
        {"new layer above a missing one", HIS_LAYER_NEW, 7, Bytes()},
        {"missing mask removed by index", HIS_MASK_REMOVED, 1, Bytes()},
        {"move to a missing place", HIS_LAYER_MOVED, Pair(1, 2), Bytes()},
        {"insert below the background", HIS_LAYER_INSERTED, Pair(0, 0), Bytes().I32(0).Record(4).I32(0)},
        {"attributes of a missing layer", HIS_LAYER_ATTRIB, 4, Bytes().Record(4).I32(0)},
        // both halves or none
        {"attributes, then the pixel header of another layer", HIS_LAYER_BOTH, 1,
         Bytes().Record(4).I32(0).I32(9).I32(0).I32(0).I32(1).I32(1).I32(0).Fill(4)},
        {"attributes, then rows cut short", HIS_LAYER_BOTH, 1,
         Bytes().Record(4).I32(0).I32(1).I32(0).I32(0).I32(2).I32(2).I32(0).Fill(12)},
        {"inserted layer whose pixels are refused", HIS_LAYER_INSERTED, Pair(1, LAYER_KIND_IMAGE),
         Bytes().I32(1).Record(4).I32(0).I32(9).I32(0).I32(0).I32(1).I32(1).I32(0).Fill(4)},
        {"inserted layer whose attributes are refused", HIS_LAYER_INSERTED, Pair(1, LAYER_KIND_IMAGE),
         Bytes().I32(1).Record(5000).Fill(5000)},
        {"unknown type", 7, 0, Bytes().Fill(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingDoc doc;
        MakeBackground(doc, 8, 6, kGreen);
        CTextLayer* text = static_cast<CTextLayer*>(doc.InsertNewLayer(0, LAYER_KIND_TEXT));
        ASSERT_TRUE(text);
        strcpy(text->m_szText, "keep");
        ASSERT_TRUE(doc.AddMask());
        ASSERT_EQ(0, doc.GetMask(0)->Create(4, 4));
        FillChannel(*doc.GetMask(0), 9);
        std::unique_ptr<CLayerDoc> before = CopyOf(doc);

        const std::string path = testutil::ScratchPath("crafted.bin");
        ASSERT_TRUE(testutil::WriteFileBytes(path, c.payload.v));
        CLayerHistory history;
        history.SetDocument(&doc);
        FILE* fp = fopen(path.c_str(), "rb");
        ASSERT_TRUE(fp);
        HISTORY_ENTRY entry = {};
        entry.nType = (uint32_t)c.type;
        entry.nParam = (uint32_t)c.param;
        EXPECT_FALSE(history.ApplyStep(entry, fp));
        fclose(fp);
        EXPECT_EQ(0, doc.m_nDepth);
        ExpectSameDocument(*before, doc);
    }
}

// A step that re-creates a layer or a channel larger than the program can hold is refused
// before allocating it, even where the file has the rows for it (a sparse file here).
TEST(LayerHistoryReplay, RasterLargerThanTheProgramCanHoldIsRefused)
{
    const struct {
        const char* what;
        int type;
        Bytes head;
        int64_t rows;
    } cases[] = {
        {"whole layer of 12000 x 12000", HIS_LAYER_PIXELS, Bytes().I32(0).I32(0).I32(0).I32(12000).I32(12000).I32(1),
         (int64_t)12000 * 12000 * 4},
        {"mask of 24000 x 24000", HIS_MASK_PIXELS,
         Bytes().B(0).B(MASKPIXELS_CREATED).B(0).B(0).I32(0).I32(0).I32(24000).I32(24000), (int64_t)24000 * 24000},
    };
    const std::string path = testutil::ScratchPath("sparse.bin");
    struct Remover {
        const std::string& path;
        ~Remover() { remove(path.c_str()); }
    } remover = {path};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        const bool written = fwrite(c.head.v.data(), 1, c.head.v.size(), f) == c.head.v.size() &&
                             Seek64(f, c.rows - 1, SEEK_CUR) == 0 && fputc(0, f) == 0;
        ASSERT_EQ(0, fclose(f));
        ASSERT_TRUE(written);

        CountingDoc doc;
        MakeBackground(doc, 8, 6, kGreen);
        ASSERT_TRUE(doc.AddMask());
        CLayerHistory history;
        history.SetDocument(&doc);
        FILE* fp = fopen(path.c_str(), "rb");
        ASSERT_TRUE(fp);
        HISTORY_ENTRY entry = {};
        entry.nType = (uint32_t)c.type;
        testutil::AllocWatch watch;
        EXPECT_FALSE(history.ApplyStep(entry, fp));
        fclose(fp);
        EXPECT_LT(watch.Largest(), 1u << 20);
        EXPECT_EQ(8u, doc.GetLayer(0)->m_Image.m_nWidth);
    }
}

}  // namespace
