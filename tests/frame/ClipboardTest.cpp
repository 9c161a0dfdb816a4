#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "core/LayerHistory.h"
#include "frame/Clipboard.h"
#include "tests/common/TestUtil.h"

namespace {

using frametest::DocState;
using frametest::EnsureContext;
using frametest::FakeFrame;
using frametest::ResetDocument;

typedef std::vector<BYTE> Bytes;

// A 40-byte-header block as another program puts it on the clipboard; rows as given.
Bytes MakeDib(int32_t width, int32_t height, uint32_t bits, uint32_t compression, const Bytes& rows)
{
    Bytes b;
    testutil::PutLE32(b, 40);
    testutil::PutLE32(b, (uint32_t)width);
    testutil::PutLE32(b, (uint32_t)height);
    testutil::PutLE32(b, 1 | (bits << 16));
    testutil::PutLE32(b, compression);
    testutil::PutLE32(b, (uint32_t)rows.size());
    testutil::PutLE32(b, 2835);
    testutil::PutLE32(b, 2835);
    testutil::PutLE32(b, 0);
    testutil::PutLE32(b, 0);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// The picture every paste test hands over: 3 x 2, top row first, B, G, R, A.
const BYTE kPicture[2][3][4] = {
    {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}},
    {{11, 21, 31, 1}, {41, 51, 61, 200}, {71, 81, 91, 255}},
};

Bytes PictureRows(uint32_t bits, bool zeroFourth)
{
    Bytes rows;
    for (int y = 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < 3; ++x) {
            rows.insert(rows.end(), kPicture[y][x], kPicture[y][x] + 3);
            if (bits == 32)
                rows.push_back(zeroFourth ? 0 : kPicture[y][x][3]);
        }
        if (bits == 24)
            rows.insert(rows.end(), 3, 0);
    }
    return rows;
}

// Another program's window, which owns what the tests put on the clipboard.
HWND OtherProgram()
{
    static HWND wnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, GetModuleHandleA(NULL), NULL);
    return wnd;
}

// Replaces the clipboard's content by one block of the format (none when empty).
void PutOnClipboard(UINT format, const Bytes& block)
{
    ASSERT_TRUE(OpenClipboard(OtherProgram()));
    EmptyClipboard();
    if (!block.empty()) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block.size());
        ASSERT_NE(nullptr, h);
        memcpy(GlobalLock(h), block.data(), block.size());
        GlobalUnlock(h);
        EXPECT_NE(nullptr, SetClipboardData(format, h));
    }
    CloseClipboard();
}

// The clipboard's block of the format, empty when there is none.
Bytes ClipboardBlock(UINT format)
{
    Bytes out;
    if (!OpenClipboard(OtherProgram()))
        return out;
    if (HANDLE h = GetClipboardData(format)) {
        const BYTE* p = (const BYTE*)GlobalLock(h);
        if (p)
            out.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureContext();
        SetFrameCommands(&frame);
        // A background of 6 x 5 and one upper layer; the background is current, so a paste
        // goes in between.
        ResetDocument(6, 5, 0xFF808080);
        CLayer* upper = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, upper);
        doc.SetCurLayerIndex(0);
        ASSERT_GT(history().AddStep(&doc, HIS_LAYER_NEW, 0, "new"), 0);
    }
    void TearDown() override { SetFrameCommands(nullptr); }

    CLayerHistory& history() { return *g_AppContext.m_pLayerHistory; }

    void ExpectPicture(const CLPImage& img, bool keepAlpha)
    {
        ASSERT_EQ(3u, img.m_nWidth);
        ASSERT_EQ(2u, img.m_nHeight);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const BYTE* p = kPicture[y][x];
                EXPECT_EQ(CPixel::FromBGRA(p[0], p[1], p[2], keepAlpha ? p[3] : 255).Value(), img.GetPixel(x, y))
                    << x << "," << y;
            }
        }
    }

    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    FakeFrame frame;
};

TEST_F(Clipboard, PasteAddsTheOtherProgramsPictureAboveTheCurrentLayer)
{
    struct Case {
        const char* what;
        uint32_t bits;
        bool zeroFourth, keepAlpha;
    } cases[] = {
        {"24 bits", 24, false, false},
        {"32 bits with alpha", 32, false, true},
        {"32 bits, fourth bytes 0", 32, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PutOnClipboard(CF_DIB, MakeDib(3, 2, c.bits, 0, PictureRows(c.bits, c.zeroFourth)));
        const int steps = history().GetStepCount();
        const int changes = doc.m_nChangeCount;
        const DocState before = frametest::Capture(doc);

        EXPECT_TRUE(ClipboardPaste(&doc));

        ASSERT_EQ(3, doc.GetLayerCount());
        EXPECT_EQ(1, doc.GetCurLayerIndex());
        const CLayer* pasted = doc.GetLayer(1);
        EXPECT_EQ(0, pasted->m_x);
        EXPECT_EQ(0, pasted->m_y);
        ExpectPicture(pasted->m_Image, c.keepAlpha);
        // The layers around it are untouched.
        EXPECT_TRUE(before.layers[0] == frametest::Capture(doc).layers[0]);
        EXPECT_TRUE(before.layers[1] == frametest::Capture(doc).layers[2]);
        ASSERT_EQ(steps + 1, history().GetStepCount());
        const HISTORY_ENTRY& step = history().GetStep(steps);
        EXPECT_EQ((uint32_t)HIS_LAYER_INSERTED, step.nType);
        EXPECT_EQ(1u, step.nParam);
        EXPECT_STREQ("粘贴", step.szName);
        EXPECT_GT(doc.m_nChangeCount, changes);
        EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "the clipboard was left open";
        // The other program's picture is still there.
        EXPECT_EQ(MakeDib(3, 2, c.bits, 0, PictureRows(c.bits, c.zeroFourth)), ClipboardBlock(CF_DIB));
        TearDown();
    }
}

TEST_F(Clipboard, PasteWithoutADocumentMakesOne)
{
    // The current colour is the program's, shared by every test: it gets its value back.
    struct ForeColorKept {
        int old = g_AppContext.m_ForeColor;
        ~ForeColorKept() { g_AppContext.m_ForeColor = old; }
    } kept;
    // What the history holds before the document goes.
    const DocState recorded = frametest::Capture(doc);
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
    }
    strcpy(g_AppContext.m_szDocPath, "C:\\pictures\\old.png");
    g_AppContext.m_ForeColor = (int)0xFF0000FF;
    PutOnClipboard(CF_DIB, MakeDib(3, 2, 24, 0, PictureRows(24, false)));
    const int steps = history().GetStepCount();
    const int changes = doc.m_nChangeCount;

    EXPECT_TRUE(ClipboardPaste(&doc));

    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(0, doc.GetCurLayerIndex());
    EXPECT_EQ(3, doc.m_nWidth);
    EXPECT_EQ(2, doc.m_nHeight);
    ExpectPicture(doc.GetLayer(0)->m_Image, false);
    ASSERT_EQ(steps + 1, history().GetStepCount());
    EXPECT_EQ((uint32_t)HIS_FULL_SNAPSHOT, history().GetStep(steps).nType);
    EXPECT_EQ(1u, history().GetStep(steps).nParam);
    EXPECT_STREQ("粘贴", history().GetStep(steps).szName);
    EXPECT_EQ(std::vector<std::string>{"AfterOpen"}, frame.m_Calls);
    EXPECT_STREQ("", g_AppContext.m_szDocPath);
    EXPECT_GT(doc.m_nChangeCount, changes) << "the views were not told";
    EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "the clipboard was left open";

    // The paste is one step: undo goes back to what was recorded before, redo brings it again.
    const DocState pasted = frametest::Capture(doc);
    ASSERT_TRUE(history().Undo());
    EXPECT_TRUE(recorded == frametest::Capture(doc)) << frametest::Capture(doc).Describe();
    ASSERT_TRUE(history().Redo());
    EXPECT_TRUE(pasted == frametest::Capture(doc)) << frametest::Capture(doc).Describe();
}

// Without a layer history (it could not be made at start) a paste still works; it only records
// nothing.
TEST_F(Clipboard, PasteWithoutAHistory)
{
    for (bool withDocument : {true, false}) {
        SCOPED_TRACE(withDocument ? "into the document" : "as a new document");
        SetUp();
        if (!withDocument) {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
        }
        const int layers = doc.GetLayerCount();
        PutOnClipboard(CF_DIB, MakeDib(3, 2, 24, 0, PictureRows(24, false)));
        CLayerHistory* kept = g_AppContext.m_pLayerHistory;
        g_AppContext.m_pLayerHistory = nullptr;
        const BOOL ok = ClipboardPaste(&doc);
        g_AppContext.m_pLayerHistory = kept;

        EXPECT_TRUE(ok);
        ASSERT_EQ(layers + 1, doc.GetLayerCount());
        ExpectPicture(doc.GetCurLayer()->m_Image, false);
        TearDown();
    }
}

TEST_F(Clipboard, PasteOfNothingReadableChangesNothing)
{
    Bytes truncated = MakeDib(3, 2, 24, 0, PictureRows(24, false));
    truncated.resize(truncated.size() - 1);
    Bytes hugeTable = MakeDib(3, 2, 8, 0, Bytes(8, 0));
    hugeTable[32] = 0xFF;  // colour count far beyond the block
    hugeTable[33] = 0xFF;
    struct Case {
        const char* what;
        UINT format;
        Bytes block;
    } cases[] = {
        {"empty clipboard", CF_DIB, Bytes()},
        {"text only", CF_TEXT, Bytes{'h', 'i', 0}},
        {"16 bits", CF_DIB, MakeDib(3, 2, 16, 0, Bytes(16, 0))},
        {"bit fields", CF_DIB, MakeDib(3, 2, 32, 3, Bytes(36, 0))},
        {"wider than 20000", CF_DIB, MakeDib(20001, 1, 8, 0, Bytes(1024 + 20004, 0))},
        {"rows cut short", CF_DIB, truncated},
        {"colour count beyond the block", CF_DIB, hugeTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOnClipboard(c.format, c.block);
        const DocState before = frametest::Capture(doc);
        const int steps = history().GetStepCount();
        const int changes = doc.m_nChangeCount;

        EXPECT_TRUE(ClipboardPaste(&doc));

        EXPECT_TRUE(before == frametest::Capture(doc));
        EXPECT_EQ(steps, history().GetStepCount());
        EXPECT_EQ(changes, doc.m_nChangeCount);
        EXPECT_TRUE(frame.m_Calls.empty());
        EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "the clipboard was left open";
    }
}

// A paste that cannot make its layer is refused and leaves the document and its history as they
// were: no empty layer stays behind.
TEST_F(Clipboard, RefusedPasteLeavesNoLayerBehind)
{
    PutOnClipboard(CF_DIB, MakeDib(3, 2, 24, 0, PictureRows(24, false)));
    // A canvas too large for any new layer's raster.
    doc.m_nWidth = 70000;
    doc.m_nHeight = 70000;
    const DocState before = frametest::Capture(doc);
    const int steps = history().GetStepCount();

    EXPECT_FALSE(ClipboardPaste(&doc));

    EXPECT_TRUE(before == frametest::Capture(doc));
    EXPECT_EQ(steps, history().GetStepCount());
    doc.m_nWidth = 6;
    doc.m_nHeight = 5;
}

TEST_F(Clipboard, UndoAndRedoOfAPaste)
{
    PutOnClipboard(CF_DIB, MakeDib(3, 2, 32, 0, PictureRows(32, false)));
    const DocState before = frametest::Capture(doc);
    ASSERT_TRUE(ClipboardPaste(&doc));
    const DocState after = frametest::Capture(doc);
    ASSERT_FALSE(before == after);

    ASSERT_TRUE(history().Undo());
    EXPECT_TRUE(before == frametest::Capture(doc));
    ASSERT_TRUE(history().Redo());
    EXPECT_TRUE(after == frametest::Capture(doc));
}

// The selection of SetUp's canvas (6 x 5): columns 0..5 of each row hold these values.
const BYTE kSelection[5][6] = {
    {255, 255, 255, 255, 255, 255},
    {255, 0, 128, 255, 255, 255},
    {51, 255, 255, 0, 255, 255},
    {0, 255, 102, 255, 255, 255},
    {255, 255, 255, 255, 255, 255},
};

class ClipboardCopyTest : public Clipboard {
protected:
    void SetUp() override
    {
        Clipboard::SetUp();
        // Layer 1: 4 x 5 at (-2, 1), so canvas columns 0..1, rows 1..4 of it lie on the canvas.
        CLayer* layer = doc.GetLayer(1);
        ASSERT_EQ(0, layer->m_Image.Create(4, 5));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x)
                layer->m_Image.PutPixel(x, y, CPixel::FromBGRA((BYTE)(10 * x), (BYTE)(10 * y), 99, 200));
        layer->m_x = -2;
        layer->m_y = 1;
        doc.SetCurLayerIndex(1);
        ASSERT_EQ(0, doc.m_SelMask.Create(6, 5));
        for (int y = 0; y < 5; ++y)
            memcpy(doc.m_SelMask.GetPixelPtr(0, y), kSelection[y], 6);
        PutOnClipboard(CF_TEXT, Bytes{'o', 'l', 'd', 0});
        // the history starts from this document, so that an undo comes back to it
        frametest::RecordFirstStep();
    }

    // The block the copy must write: the layer's part on canvas columns 0..1, rows 1..4.
    Bytes ExpectedBlock()
    {
        Bytes rows;
        for (int cy = 4; cy >= 1; --cy) {  // bottom-up
            for (int cx = 0; cx < 2; ++cx) {
                const int lx = cx + 2, ly = cy - 1;
                rows.push_back((BYTE)(10 * lx));
                rows.push_back((BYTE)(10 * ly));
                rows.push_back(99);
                rows.push_back((BYTE)(200 * kSelection[cy][cx] / 255));
            }
        }
        Bytes b = MakeDib(2, 4, 32, 0, rows);
        memset(&b[24], 0, 8);  // no resolution
        return b;
    }
};

TEST_F(ClipboardCopyTest, CopiesThePartInsideTheSelectionWithItAsAlpha)
{
    CLPImage part;
    ASSERT_TRUE(GetMaskedLayerPart(&doc.GetLayer(1)->m_Image, -2, 1, &part, &doc));
    ClipboardCopy(&doc);
    EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "the clipboard was left open";
    EXPECT_EQ(ExpectedBlock(), ClipboardBlock(CF_DIB));
    // Cut copies the same before it deletes.
    PutOnClipboard(CF_TEXT, Bytes{'o', 'l', 'd', 0});
    ClipboardCut(&doc, 0);
    EXPECT_EQ(ExpectedBlock(), ClipboardBlock(CF_DIB));

    // What we copy pastes back as the same picture.
    const int layers = doc.GetLayerCount();
    ASSERT_TRUE(ClipboardPaste(&doc));
    ASSERT_EQ(layers + 1, doc.GetLayerCount());
    const CLPImage& pasted = doc.GetCurLayer()->m_Image;
    ASSERT_EQ(2u, pasted.m_nWidth);
    ASSERT_EQ(4u, pasted.m_nHeight);
    EXPECT_EQ(0, memcmp(part.m_pData, pasted.m_pData, part.m_nSize));
    EXPECT_EQ(0u, pasted.GetPixel(1, 0) >> 24);  // selection 0 there
}

TEST_F(ClipboardCopyTest, CopyOfNothingLeavesTheClipboard)
{
    struct Case {
        const char* what;
        void (*prepare)(CCompositeDoc&);
    } cases[] = {
        {"no selection", [](CCompositeDoc& d) { d.m_SelMask.Free(); }},
        {"hidden layer", [](CCompositeDoc& d) { d.GetLayer(1)->m_bVisible = 0; }},
        {"layer outside the selection", [](CCompositeDoc& d) { d.GetLayer(1)->m_x = 6; }},
        {"no current layer", [](CCompositeDoc& d) { d.SetCurLayerIndex(5); }},
        // Nothing visible is left of the part: its block would read back as an opaque picture.
        {"select all on an empty layer",
         [](CCompositeDoc& d) {
             memset(d.m_SelMask.m_pData, 255, d.m_SelMask.m_nSize);
             memset(d.GetLayer(1)->m_Image.m_pData, 0, d.GetLayer(1)->m_Image.m_nSize);
         }},
        {"selection 0 over the whole part",
         [](CCompositeDoc& d) {
             for (int y = 1; y < 5; ++y)
                 memset(d.m_SelMask.GetPixelPtr(0, y), 0, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare(doc);
        ClipboardCopy(&doc);
        EXPECT_EQ(nullptr, GetOpenClipboardWindow()) << "the clipboard was left open";
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_EQ((Bytes{'o', 'l', 'd', 0}), ClipboardBlock(CF_TEXT));
        TearDown();
    }
}

TEST_F(ClipboardCopyTest, CutThroughTheInterpreterCopiesThenDeletesAsOneStep)
{
    const DocState before = frametest::Capture(doc);
    const size_t steps = frametest::Steps().size();
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_Cut"));
    EXPECT_EQ(ExpectedBlock(), ClipboardBlock(CF_DIB));
    const std::vector<std::string> after = frametest::Steps();
    ASSERT_EQ(steps + 1, after.size()) << "one step for the copy and the delete together";
    EXPECT_EQ(frametest::StepText(3, 1, g_AppContext.GetText("His_delete")), after.back());
    // the layer lost what the selection covered, as far as it did; its part off the canvas is whole
    const CLPImage& img = doc.GetLayer(1)->m_Image;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int cx = x - 2, cy = y + 1;
            const int m = (cx >= 0 && cy < 5) ? kSelection[cy][cx] : 0;
            EXPECT_EQ((DWORD)(200 * (255 - m) / 255), img.GetPixel(x, y) >> 24) << x << "," << y;
        }
    }
    ASSERT_TRUE(history().Undo());
    EXPECT_TRUE(before == frametest::Capture(doc));
}

// Ctrl+X deletes only what reached the clipboard: with nothing to copy, or with the clipboard
// held by another program, the document, its history and the clipboard stay as they were.
TEST_F(ClipboardCopyTest, CutDeletesNothingThatDidNotReachTheClipboard)
{
    struct Case {
        const char* what;
        bool hidden, held;
    } cases[] = {{"hidden layer", true, false}, {"clipboard held by another program", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        doc.GetLayer(1)->m_bVisible = c.hidden ? 0 : 1;
        const DocState before = frametest::Capture(doc);
        const size_t steps = frametest::Steps().size();
        if (c.held) {
            ASSERT_TRUE(OpenClipboard(OtherProgram()));
        }
        EXPECT_NE(0, g_AppContext.m_CmdInterpreter.Execute("Doc_Cut"));
        if (c.held)
            CloseClipboard();
        EXPECT_TRUE(before == frametest::Capture(doc)) << frametest::Capture(doc).Describe();
        EXPECT_EQ(steps, frametest::Steps().size());
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_EQ((Bytes{'o', 'l', 'd', 0}), ClipboardBlock(CF_TEXT));
        TearDown();
    }
}

TEST_F(ClipboardCopyTest, CopyAndPasteThroughTheInterpreter)
{
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("UI_Copy"));
    EXPECT_EQ(ExpectedBlock(), ClipboardBlock(CF_DIB));
    const size_t steps = frametest::Steps().size();
    ASSERT_EQ(0, g_AppContext.m_CmdInterpreter.Execute("Doc_Paste"));
    EXPECT_EQ(2, doc.GetCurLayerIndex());
    const std::vector<std::string> after = frametest::Steps();
    ASSERT_EQ(steps + 1, after.size());
    EXPECT_EQ(frametest::StepText(104, 2, g_AppContext.GetText("Paste")), after.back());
}

}  // namespace
