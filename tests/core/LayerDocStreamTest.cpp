#include "tests/core/DocTestUtil.h"

#include "tests/common/TestUtil.h"
#include "core/DocStream.h"
#include "core/LayerDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace doctest;
using Bytes = std::vector<unsigned char>;

namespace {

// Written once by this test's writer and checked byte by byte against the layouts; when the
// format changes on purpose, the test leaves the new bytes in its scratch folder to copy over it.
const char kGoldenFixture[] = "docstream_golden.stream";

Bytes WriteDoc(CLayerDoc& doc)
{
    std::string path = testutil::ScratchPath("out.stream");
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_TRUE(f != nullptr);
    if (!f)
        return {};
    EXPECT_TRUE(doc.Write(f));
    fclose(f);
    Bytes bytes;
    EXPECT_TRUE(testutil::ReadFileBytes(path, &bytes));
    return bytes;
}

// Reads the bytes as one stream; *stop receives where the reader left the file.
BOOL ReadBytes(CLayerDoc& doc, const Bytes& bytes, long* stop = nullptr)
{
    std::string path = testutil::ScratchPath("in.stream");
    EXPECT_TRUE(testutil::WriteFileBytes(path, bytes));
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_TRUE(f != nullptr);
    if (!f)
        return FALSE;
    BOOL ok = doc.Read(f);
    if (stop)
        *stop = ftell(f);
    fclose(f);
    return ok;
}

uint32_t U32At(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

uint32_t U16At(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

void PutU16At(Bytes& b, size_t at, uint16_t v)
{
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}

void PutU32At(Bytes& b, size_t at, uint32_t v)
{
    PutU16At(b, at, (uint16_t)v);
    PutU16At(b, at + 2, (uint16_t)(v >> 16));
}

CTextLayer* AsText(CLayer* layer)
{
    return dynamic_cast<CTextLayer*>(layer);
}

// The fixture's document: every chunk type, a text layer, two links, a hidden layer at a
// negative offset, and a current layer that is not the top one.
void BuildGoldenDoc(CLayerDoc& doc)
{
    MakeBackground(doc, 3, 2, 0);
    CLayer* bg = doc.GetLayer(0);
    for (int i = 0; i < 6; i++)
        bg->m_Image.m_pData[i] = CPixel::FromBGRA((BYTE)i, (BYTE)(0x10 + i), (BYTE)(0x20 + i), 255);

    CTextLayer* text = new CTextLayer;
    text->SetName("Text");
    ASSERT_EQ(0, text->m_Image.Create(2, 1));
    text->m_Image.m_pData[0] = CPixel::FromValue(0x11223344);
    text->m_Image.m_pData[1] = CPixel::FromValue(0x55667788);
    text->m_x = 1;
    text->m_Style.align = 1;
    text->m_Style.bold = 1;
    memcpy(text->m_Style.color, "\x01\x02\x03\x04", 4);
    strcpy(text->m_Style.face, "Courier");
    text->m_Style.charset = 134;
    text->m_Style.size = 24;
    strcpy(text->m_szText, "Hi");
    doc.InsertLayer(text, 0);

    CLayer* top = MakeLayer(-1, 1, 1, 2, Bgra(5, 6, 7, 128), "Top");
    top->m_bVisible = 0;
    top->m_nOpacity = 200;
    top->m_nBlendMode = 5;
    doc.InsertLayer(top, 1);

    CLPChannel* m0 = doc.AddMask();
    CLPChannel* m1 = doc.AddMask();
    ASSERT_EQ(0, m0->Create(2, 2));
    memcpy(m0->m_pData, "\x00\x40\x80\xFF", 4);
    ASSERT_EQ(0, m1->Create(3, 1));
    memcpy(m1->m_pData, "\x01\x02\x03", 3);
    text->m_pMask = m0;
    top->m_pMask = m1;
    ASSERT_EQ(0, doc.m_SelMask.Create(3, 2));
    memcpy(doc.m_SelMask.m_pData, "\x00\xFF\x00\xFF\x80\x00", 6);
    doc.SetCurLayerIndex(2);
}

// Offsets in the golden stream, worked out from the layouts (header 20, chunk header 8,
// record 56, extra 4 or 1100, 4 bytes a pixel, masks 8 + w*h, links 2 a layer).
const size_t kTextKindAt = 176, kMasksAt = 1360, kLinksAt = 1421, kGoldenSize = 1435;

TEST(DocStreamGolden, WritesTheFixtureBytesAndReadsThemBack)
{
    CLayerDoc doc;
    BuildGoldenDoc(doc);
    Bytes written = WriteDoc(doc);
    Bytes fixture;
    ASSERT_TRUE(testutil::ReadFileBytes(testutil::FixturePath(kGoldenFixture), &fixture));
    EXPECT_TRUE(written == fixture) << "the writer's bytes differ from the fixture; they are in "
                                    << testutil::ScratchPath("out.stream");

    // Landmarks of the layout in the fixture itself: {offset, bytes, value}.
    const struct { size_t at; int width; uint32_t value; } marks[] = {
        {0, 4, 20}, {4, 1, 10}, {5, 1, 3}, {6, 1, 2}, {7, 1, 2}, {8, 1, 1}, {12, 4, 3}, {16, 4, 2},
        {20, 1, 1}, {24, 4, 56 + 4 + 24}, {72, 4, 3}, {76, 4, 2}, {80, 4, 4}, {84, 4, 0},
        {112, 1, 1}, {116, 4, 56 + 1100 + 8}, {120, 4, 1}, {164, 4, 2}, {168, 4, 1}, {172, 4, 1100},
        {kTextKindAt, 4, 1}, {180, 4, 1}, {192, 4, 1}, {204, 4, 0x04030201}, {240, 4, 134}, {244, 4, 24},
        {248, 4, 0}, {252, 1, 'H'}, {253, 1, 'i'}, {254, 1, 0}, {1276, 4, 0x11223344},
        {1284, 1, 1}, {1288, 4, 56 + 4 + 8}, {1292, 4, 0xFFFFFFFF}, {1296, 4, 1}, {1300, 1, 0},
        {1333, 1, 200}, {1334, 1, 5}, {1352, 4, Bgra(5, 6, 7, 128)},
        {kMasksAt, 1, 2}, {1364, 4, 12}, {1368, 4, 2}, {1372, 4, 2}, {1379, 1, 0xFF},
        {1380, 1, 2}, {1384, 4, 11}, {1388, 4, 3}, {1392, 4, 1},
        {1399, 1, 3}, {1403, 4, 14}, {1407, 4, 3}, {1411, 4, 2}, {1419, 1, 0x80},
        {kLinksAt, 1, 4}, {1425, 4, 6}, {1429, 4, 0x0000FFFF}, {1433, 2, 1},
    };
    ASSERT_EQ(kGoldenSize, fixture.size());
    for (const auto& m : marks) {
        uint32_t v = m.width == 4 ? U32At(fixture, m.at) : m.width == 2 ? U16At(fixture, m.at) : fixture[m.at];
        EXPECT_EQ(m.value, v) << "at offset " << m.at;
    }

    CLayerDoc back;
    long stop = 0;
    ASSERT_TRUE(ReadBytes(back, fixture, &stop));
    EXPECT_EQ((long)kGoldenSize, stop);
    ExpectSameDocument(doc, back);
    CTextLayer* text = AsText(back.GetLayer(1));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->m_szText, text->m_Style.text) << "the style refers to the layer's own text";
}

TEST(DocStreamSizes, EmptyDocumentAndOneSmallLayer)
{
    CLayerDoc empty;
    empty.m_nWidth = 7;
    empty.m_nHeight = 5;
    const Bytes expected = {20, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(WriteDoc(empty) == expected);

    CLayerDoc back;  // holds a picture before: reading replaces it
    BuildGoldenDoc(back);
    EXPECT_TRUE(ReadBytes(back, expected));
    EXPECT_EQ(0, back.GetLayerCount());
    EXPECT_EQ(0, back.GetMaskCount());
    EXPECT_FALSE(back.m_SelMask.m_pData);
    EXPECT_EQ(7, back.m_nWidth);
    EXPECT_EQ(5, back.m_nHeight);
    EXPECT_EQ(0, back.m_nCurLayer);

    CLayerDoc one;
    MakeBackground(one, 2, 1, Bgra(1, 2, 3, 4));
    Bytes bytes = WriteDoc(one);
    EXPECT_EQ(106u, bytes.size());
    CLayerDoc oneBack;
    ASSERT_TRUE(ReadBytes(oneBack, bytes));
    ExpectSameDocument(one, oneBack);
}

TEST(DocStreamRead, StreamCutShortKeepsWhatWasRead)
{
    CLayerDoc doc;
    BuildGoldenDoc(doc);
    Bytes full = WriteDoc(doc);
    const struct { size_t cut; int layers; int masks; bool selection; } cases[] = {
        {kLinksAt, 3, 2, true},  // everything but the link chunk
        {kLinksAt + 10, 3, 2, true},
        {kMasksAt + 3, 3, 0, false},
        {1200, 1, 0, false},  // inside the text layer
        {10, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cut at " << c.cut);
        CLayerDoc back;
        EXPECT_FALSE(ReadBytes(back, Bytes(full.begin(), full.begin() + c.cut)));
        EXPECT_EQ(c.layers, back.GetLayerCount());
        EXPECT_EQ(c.masks, back.GetMaskCount());
        EXPECT_EQ(c.selection, back.m_SelMask.m_pData != nullptr);
        for (int i = 0; i < back.GetLayerCount(); i++)
            EXPECT_FALSE(back.GetLayer(i)->m_pMask) << "links come only with the link chunk";
    }
}

TEST(DocStreamRead, UnknownLayerKindAndChunkTypeAreSkipped)
{
    CLayerDoc doc;
    BuildGoldenDoc(doc);
    Bytes bytes = WriteDoc(doc);
    bytes[kTextKindAt] = 7;
    const Bytes unknown = {9, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    bytes.insert(bytes.begin() + kMasksAt, unknown.begin(), unknown.end());

    CLayerDoc back;
    ASSERT_TRUE(ReadBytes(back, bytes));
    ASSERT_EQ(2, back.GetLayerCount());
    EXPECT_EQ("Top", Name(back.GetLayer(1)));
    EXPECT_EQ(2, back.GetMaskCount());
    EXPECT_TRUE(back.m_SelMask.m_pData);
    // Only two layer chunks made layers, so the stored current index 2 names none of them.
    EXPECT_EQ(0, back.m_nCurLayer);
}

TEST(DocStreamLinks, OnlyChannelsInTheListAreLinked)
{
    CLPChannel foreign;
    CLayerDoc doc;
    BuildGoldenDoc(doc);
    doc.GetLayer(1)->m_pMask = &foreign;  // not one of the document's channels
    Bytes bytes = WriteDoc(doc);
    EXPECT_EQ(0xFFFFu, U16At(bytes, 1431));

    for (uint16_t bad : {(uint16_t)2, (uint16_t)3, (uint16_t)0xFFFE, (uint16_t)0x8000}) {
        SCOPED_TRACE(bad);
        PutU16At(bytes, 1433, bad);
        CLayerDoc back;
        ASSERT_TRUE(ReadBytes(back, bytes));
        EXPECT_FALSE(back.GetLayer(2)->m_pMask);
        EXPECT_FALSE(back.GetLayer(1)->m_pMask);
    }
}

TEST(DocStreamLimits, BeyondTheCountByteLayersAreKeptAndTheStreamEndsWhereWritten)
{
    CLayerDoc doc;
    MakeBackground(doc, 1, 1, Bgra(1, 1, 1, 255));
    for (int i = 1; i < 257; i++)
        doc.InsertLayer(MakeLayer(i, 0, 1, 1, Bgra(i & 0xFF, 0, 0, 255)), i - 1);
    CLPChannel* mask = doc.AddMask();
    ASSERT_EQ(0, mask->Create(1, 1));
    doc.GetLayer(0)->m_pMask = mask;
    doc.GetLayer(1)->m_pMask = mask;
    doc.SetCurLayerIndex(256);
    Bytes bytes = WriteDoc(doc);
    const size_t streamEnd = bytes.size();
    bytes.push_back(0x5A);  // what a project file keeps after the stream

    CLayerDoc back;
    long stop = 0;
    ASSERT_TRUE(ReadBytes(back, bytes, &stop));
    EXPECT_EQ((long)streamEnd, stop);
    ASSERT_EQ(257, back.GetLayerCount());
    EXPECT_EQ(256, back.GetLayer(256)->m_x);
    // The count byte holds 257 as 1 and the current index 256 as 0.
    EXPECT_EQ(0, back.m_nCurLayer);
    EXPECT_TRUE(back.GetLayer(0)->m_pMask);
    EXPECT_FALSE(back.GetLayer(1)->m_pMask);
}

TEST(DocStreamRead, MalformedStreamsAreRefused)
{
    const struct { const char* name; Bytes bytes; BOOL result; int layers; } cases[] = {
        {"longer header is skipped", StreamBuilder().Header(2, 1, 1, 24).Layer(2, 1).Chunk(4, 2).U16(-1).b, TRUE, 1},
        {"header size 0", StreamBuilder().Header(0, 0, 0, 0).Chunk(4, 0).b, FALSE, 0},
        {"header size 19", StreamBuilder().Header(0, 0, 0, 19).Chunk(4, 0).b, FALSE, 0},
        {"header size 4096, the largest", StreamBuilder().Header(0, 0, 0, 4096).Chunk(4, 0).b, TRUE, 0},
        {"header size 4097", StreamBuilder().Header(0, 0, 0, 4097).Chunk(4, 0).b, FALSE, 0},
        {"header size 2^32-1", StreamBuilder().U32(0xFFFFFFFFu).Zeros(16).Chunk(4, 0).b, FALSE, 0},
        // Pixel byte counts of 2^32 and 2^34, which a 32-bit product would take for 0.
        {"2^32 pixel bytes against none", StreamBuilder().Header(1, 1).Layer(60, 0x40000000, 1, 4, 0).Chunk(4, 0).b, FALSE, 0},
        {"2^34 pixel bytes against 16", StreamBuilder().Header(1, 1).Layer(76, 65536, 65536, 4, 0).Chunk(4, 0).b, FALSE, 0},
        // a layer with a side of 0 is made without pixels, and the layers after it are read
        {"layer 0xFFFFFFFF x 0", StreamBuilder().Header(1, 1, 2).Layer(60, 0xFFFFFFFFu, 0, 4, 0).Layer(1, 1).Chunk(4, 4).U16(-1).U16(-1).b, TRUE, 2},
        {"layer 0 x 1", StreamBuilder().Header(1, 1, 2).Layer(60, 0, 1, 4, 0).Layer(1, 1).Chunk(4, 4).U16(-1).U16(-1).b, TRUE, 2},
        {"text layer 5 x 0", StreamBuilder().Header(1, 1, 2).Layer(1, 1).Layer(56 + 1100, 5, 0, 1100, 1).Chunk(4, 4).U16(-1).U16(-1).b, TRUE, 2},
        {"pixels short of width x height", StreamBuilder().Header(2, 2).Layer(56 + 4 + 12, 2, 2, 4, 0).Chunk(4, 0).b, FALSE, 0},
        {"pixels beyond width x height", StreamBuilder().Header(1, 1).Layer(56 + 4 + 8, 1, 1, 4, 0).Chunk(4, 0).b, TRUE, 1},
        {"extra size larger than payload", StreamBuilder().Header(1, 1).Layer(64, 1, 1, 0xFFFFFFF0u, 0).Chunk(4, 0).b, FALSE, 0},
        {"extra size below the kind", StreamBuilder().Header(1, 1).Layer(64, 1, 1, 0, 0).Chunk(4, 0).b, FALSE, 0},
        {"text layer with extra size 4", StreamBuilder().Header(1, 1).Layer(64, 1, 1, 4, 1).Chunk(4, 0).b, FALSE, 0},
        {"text layer with extra size 1104", StreamBuilder().Header(1, 1).Layer(56 + 1104 + 4, 1, 1, 1104, 1).Chunk(4, 0).b, FALSE, 0},
        {"selection smaller than the canvas", StreamBuilder().Header(2, 1).Layer(2, 1).Channel(3, 1, 1).Chunk(4, 0).b, FALSE, 1},
        {"selection larger than the canvas", StreamBuilder().Header(1, 1).Layer(1, 1).Channel(3, 2, 1).Chunk(4, 0).b, FALSE, 1},
        {"mask bytes short of width x height", StreamBuilder().Header(1, 1).Chunk(2, 8 + 3).U32(2).U32(2).Zeros(3).Chunk(4, 0).b, FALSE, 0},
        {"mask of 2^32 bytes", StreamBuilder().Header(1, 1).Chunk(2, 8).U32(0x10000).U32(0x10000).Chunk(4, 0).b, FALSE, 0},
        {"links short of the layer count", StreamBuilder().Header(1, 1, 2).Layer(1, 1).Layer(1, 1).Chunk(4, 2).U16(-1).b, FALSE, 2},
        {"no link chunk", StreamBuilder().Header(1, 1, 1).Layer(1, 1).b, FALSE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerDoc doc;
        EXPECT_EQ(c.result, ReadBytes(doc, c.bytes));
        EXPECT_EQ(c.layers, doc.GetLayerCount());
        for (int i = 0; i < doc.GetLayerCount(); i++)
            if (doc.GetLayer(i)->m_Image.m_pData) {
                EXPECT_NE(0u, doc.GetLayer(i)->m_Image.m_nWidth * doc.GetLayer(i)->m_Image.m_nHeight) << i;
            }
        if (doc.m_SelMask.m_pData) {
            EXPECT_EQ((UINT)doc.m_nWidth, doc.m_SelMask.m_nWidth);
            EXPECT_EQ((UINT)doc.m_nHeight, doc.m_SelMask.m_nHeight);
        }
    }
}

// The canvas is the picture's size: the background covers it in every document the editor
// writes. A header claiming a canvas its layers, masks and selection do not fill, or one larger
// than the program can hold, is refused, so that nothing is later made at that size (a new
// layer replayed from the history, the layer-document library's merge).
TEST(DocStreamRead, CanvasMustBeOneItsRastersFill)
{
    const struct {
        const char* what;
        Bytes bytes;
        bool read;
    } cases[] = {
        {"2 GiB canvas over a 1 x 1 layer", StreamBuilder().Header(23170, 23170, 1).Layer(1, 1).Chunk(4, 2).U16(-1).b,
         false},
        {"100 x 100 canvas over a 1 x 1 layer", StreamBuilder().Header(100, 100, 1).Layer(1, 1).Chunk(4, 2).U16(-1).b,
         false},
        {"2 GiB canvas without layers", StreamBuilder().Header(23170, 23170).Chunk(4, 0).b, false},
        {"canvas 0 x 5", StreamBuilder().Header(0, 5).Chunk(4, 0).b, false},
        {"canvas of the background",
         StreamBuilder().Header(3, 2, 2).Layer(3, 2).Layer(1, 1).Chunk(4, 4).U16(-1).U16(-1).b, true},
        {"canvas of the selection", StreamBuilder().Header(2, 2, 1).Layer(1, 1).Channel(3, 2, 2).Chunk(4, 2).U16(-1).b,
         true},
        {"canvas of a mask", StreamBuilder().Header(2, 2, 1).Layer(1, 1).Channel(2, 4, 1).Chunk(4, 2).U16(0).b, true},
        {"canvas without layers", StreamBuilder().Header(300, 200).Chunk(4, 0).b, true},
    };
    for (const auto& c : cases) {
        CLayerDoc doc;
        EXPECT_EQ(c.read, ReadBytes(doc, c.bytes) != FALSE) << c.what;
    }
}

TEST(DocStreamRead, PayloadLongerThanItsContentIsReadAndTheRestSkipped)
{
    CLayerDoc doc;
    BuildGoldenDoc(doc);
    const Bytes golden = WriteDoc(doc);
    // Chunks of the golden stream: where each starts and where its content ends.
    const struct { const char* name; size_t at; size_t end; size_t more; } cases[] = {
        {"background layer", 20, 112, 5},
        {"text layer", 112, 1284, 8},
        {"first mask", kMasksAt, 1380, 1},
        {"selection", 1399, kLinksAt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = golden;
        bytes.insert(bytes.begin() + c.end, c.more, 0xA5);
        PutU32At(bytes, c.at + 4, U32At(bytes, c.at + 4) + (uint32_t)c.more);
        CLayerDoc back;
        long stop = 0;
        ASSERT_TRUE(ReadBytes(back, bytes, &stop));
        EXPECT_EQ((long)bytes.size(), stop);
        ExpectSameDocument(doc, back);
    }
}

TEST(DocStreamRead, PayloadPastTheEndIsRefusedBeforeItIsRead)
{
    // Each leaves the file just past its chunk header: nothing of the payload was read and
    // nothing allocated for it (the first would otherwise ask for 1 GiB of pixels).
    const struct { const char* name; Bytes bytes; } cases[] = {
        {"1 GiB layer", StreamBuilder().Header(1, 1).Chunk(1, 60 + (1u << 30)).Record(16384, 16384, 4, 0).Zeros(64).b},
        {"layer one byte short", StreamBuilder().Header(1, 1).Chunk(1, 56 + 4 + 4 + 1).Record(1, 1, 4, 0).Zeros(4).b},
        {"unknown chunk", StreamBuilder().Header(1, 1).Chunk(9, 1000).Zeros(10).b},
        {"beyond any chunk", StreamBuilder().Header(1, 1).Chunk(9, 0xFFFFFFFFu).Zeros(10).b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerDoc doc;
        long stop = 0;
        EXPECT_FALSE(ReadBytes(doc, c.bytes, &stop));
        EXPECT_EQ(20L + 8, stop);
        EXPECT_EQ(0, doc.GetLayerCount());
    }
}

// A pipe cannot tell where it ends, so only the cap on a chunk's length keeps the reader from
// consuming (or allocating) what a broken length claims.
TEST(DocStreamRead, OverlongPayloadFromAPipeIsRefusedBeforeItIsRead)
{
    // One byte over a text layer's record and extra block with the largest raster.
    const uint32_t overCap = 56 + 1100 + (0x7FFFFFF0u - 16) + 1;
    const Bytes after = {0x5A, 0x5B, 0x5C, 0x5D};
    StreamBuilder s;
    s.Header(1, 1).Chunk(9, overCap).b.insert(s.b.end(), after.begin(), after.end());

    int fds[2];
#ifdef _WIN32
    ASSERT_EQ(0, _pipe(fds, 4096, _O_BINARY));
    ASSERT_EQ((int)s.b.size(), _write(fds[1], s.b.data(), (unsigned)s.b.size()));
    _close(fds[1]);
    FILE* f = _fdopen(fds[0], "rb");
#else
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ((ssize_t)s.b.size(), write(fds[1], s.b.data(), s.b.size()));
    close(fds[1]);
    FILE* f = fdopen(fds[0], "rb");
#endif
    ASSERT_TRUE(f);
    CLayerDoc doc;
    EXPECT_FALSE(doc.Read(f));
    Bytes rest(16);
    rest.resize(fread(rest.data(), 1, rest.size(), f));
    fclose(f);
    EXPECT_TRUE(rest == after) << "the payload was consumed";
}

TEST(DocStreamRoundTrip, LayersAndMasksWithoutPixelsComeBackWithout)
{
    CLayerDoc doc;
    MakeBackground(doc, 2, 2, Bgra(1, 2, 3, 255));
    CLayer* empty = new CLayer;
    empty->SetName("Empty");
    doc.InsertLayer(empty, 0);
    CTextLayer* text = new CTextLayer;
    strcpy(text->m_szText, "not drawn yet");
    doc.InsertLayer(text, 1);
    empty->m_pMask = doc.AddMask();  // a channel without a buffer
    doc.SetCurLayerIndex(1);

    CLayerDoc back;
    ASSERT_TRUE(ReadBytes(back, WriteDoc(doc)));
    ExpectSameDocument(doc, back);
}

// The reader takes back only a selection of the canvas's size. The writer writes one of any
// other size as the merging reads it (its bytes where it overlaps the canvas from the top
// left, nothing selected elsewhere), and none for a canvas without pixels: whatever it writes
// reads back.
TEST(DocStreamRoundTrip, SelectionOfAnotherSizeIsWrittenAtTheCanvasSize)
{
    const struct { const char* what; int w, h; } cases[] = {
        {"the canvas's", 4, 3}, {"smaller", 2, 2}, {"larger", 6, 5}, {"wider and lower", 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerDoc doc;
        MakeBackground(doc, 4, 3, Bgra(1, 2, 3, 255));
        ASSERT_EQ(0, doc.m_SelMask.Create(c.w, c.h));
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                *doc.m_SelMask.GetPixelPtr(x, y) = (BYTE)(1 + x + 10 * y);
        const Bytes bytes = WriteDoc(doc);
        EXPECT_EQ(1, bytes[8]) << "the header announces the selection";
        CLayerDoc back;
        ASSERT_TRUE(ReadBytes(back, bytes));
        ASSERT_TRUE(back.m_SelMask.m_pData != nullptr);
        ASSERT_EQ(4u, back.m_SelMask.m_nWidth);
        ASSERT_EQ(3u, back.m_SelMask.m_nHeight);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(x < c.w && y < c.h ? 1 + x + 10 * y : 0, *back.m_SelMask.GetPixelPtr(x, y)) << x << "," << y;
    }
    CLayerDoc empty;
    ASSERT_EQ(0, empty.m_SelMask.Create(2, 2));
    memset(empty.m_SelMask.m_pData, 255, 4);
    const Bytes bytes = WriteDoc(empty);
    EXPECT_EQ(28u, bytes.size());
    EXPECT_EQ(0, bytes[8]);
    CLayerDoc back;
    EXPECT_TRUE(ReadBytes(back, bytes));
    EXPECT_FALSE(back.m_SelMask.m_pData);
}

TEST(DocStreamRead, TextFieldsAreCutToTheirBuffers)
{
    // Name, face and text filled to the last byte without a terminating zero.
    StreamBuilder s;
    s.Header(1, 1, 1).Chunk(1, 56 + 1100 + 4).U32(0).U32(0).U8(1);
    s.b.insert(s.b.end(), 32, 'n');
    s.U8(255).U8(0).U8(0).U32(1).U32(1).U32(1100).U32(1).Zeros(24).Zeros(4);
    s.b.insert(s.b.end(), 32, 'f');
    s.Zeros(12);
    s.b.insert(s.b.end(), 1024, 't');
    s.Zeros(4).Chunk(4, 2).U16(-1);
    CLayerDoc doc;
    ASSERT_TRUE(ReadBytes(doc, s.b));
    CTextLayer* text = AsText(doc.GetLayer(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(31, 'n'), text->m_szName);
    EXPECT_EQ(std::string(31, 'f'), text->m_Style.face);
    EXPECT_EQ(std::string(1023, 't'), text->m_szText);
}

// Notes the layer count whenever the lock is taken or released: a read made under the lock
// shows the old document at the take and the new one at the release.
class LockWatchDoc : public CountingDoc {
public:
    std::vector<int> m_Seen;
    void Lock(BOOL bLock) override
    {
        m_Seen.push_back(GetLayerCount());
        CountingDoc::Lock(bLock);
    }
};

TEST(DocStreamFile, LoadFromFileReadsUnderTheLockOnEveryPath)
{
    CLayerDoc golden;
    BuildGoldenDoc(golden);
    Bytes bytes = WriteDoc(golden);
    std::string good = testutil::ScratchPath("good.stream"), cut = testutil::ScratchPath("cut.stream");
    ASSERT_TRUE(testutil::WriteFileBytes(good, bytes));
    ASSERT_TRUE(testutil::WriteFileBytes(cut, Bytes(bytes.begin(), bytes.begin() + 1200)));  // in the text layer

    LockWatchDoc doc;
    MakeBackground(doc, 2, 2, 0);
    // Layer counts at the take and the release.
    const struct { std::string path; BOOL result; std::vector<int> seen; } cases[] = {
        {testutil::ScratchPath("missing.stream"), FALSE, {1, 1}},  // a file that cannot be opened leaves the document
        {good, TRUE, {1, 3}},
        {cut, FALSE, {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        doc.m_Seen.clear();
        EXPECT_EQ(c.result, doc.LoadFromFile(c.path.c_str()));
        EXPECT_EQ(c.seen, doc.m_Seen);
        EXPECT_EQ(0, doc.m_nDepth);
        if (c.result)
            ExpectSameDocument(golden, doc);
    }
}

TEST(DocStreamFile, SerializeDispatches)
{
    CLayerDoc doc;
    BuildGoldenDoc(doc);
    EXPECT_FALSE(doc.Serialize(nullptr, FALSE));
    EXPECT_FALSE(doc.Serialize(nullptr, TRUE));
    EXPECT_EQ(3, doc.GetLayerCount()) << "no stream, nothing replaced";

    std::string path = testutil::ScratchPath("serialize.stream");
    FILE* f = fopen(path.c_str(), "w+b");
    ASSERT_TRUE(f);
    EXPECT_TRUE(doc.GetLayer(0)->Serialize(f, TRUE));
    EXPECT_EQ(0L, ftell(f)) << "a layer does not read itself";
    EXPECT_TRUE(doc.Serialize(f, FALSE));
    rewind(f);
    CLayerDoc back;
    EXPECT_TRUE(back.Serialize(f, TRUE));
    fclose(f);
    ExpectSameDocument(doc, back);
}

TEST(DocStreamWrite, FailedWritesAreReported)
{
    CLayerDoc small, large;
    BuildGoldenDoc(small);
    MakeBackground(large, 64, 64, Bgra(1, 2, 3, 255));

    std::string path = testutil::ScratchPath("readonly.stream");
    ASSERT_TRUE(testutil::WriteFileBytes(path, {1, 2, 3}));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_FALSE(small.Write(f));
    fclose(f);

#ifndef _WIN32
    // A full disk, through a link so that nothing can remove the device itself. The small
    // document fails only when the stream's buffer is flushed, the large one while writing
    // pixels.
    std::string full = testutil::ScratchPath("full.stream");
    remove(full.c_str());
    ASSERT_EQ(0, symlink("/dev/full", full.c_str()));
    for (CLayerDoc* doc : {&small, &large}) {
        FILE* out = fopen(full.c_str(), "wb");
        ASSERT_TRUE(out);
        EXPECT_FALSE(doc->Write(out));
        fclose(out);
    }
    EXPECT_TRUE(testutil::FileExists("/dev/full"));
#endif
}

}  // namespace

// The pieces both stream readers are built from: a chunk's reader never reads past the chunk's
// stated length, and a chunk longer than the file is refused at its header.
TEST(DocStreamHelpers, ChunkReaderStaysInsideItsPayload)
{
    StreamBuilder s;
    s.Chunk(2, 6).U32(7).U16(8).U32(0xA5A5A5A5u).Chunk(9, 11).Zeros(10);
    std::string path = testutil::ScratchPath("chunks.bin");
    ASSERT_TRUE(testutil::WriteFileBytes(path, s.b));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    DOCCHUNK_HEADER chunk;
    ASSERT_TRUE(ReadDocChunkHeader(f, &chunk));
    EXPECT_EQ(2, chunk.type);
    EXPECT_EQ(6u, chunk.length);
    DocChunkReader in(f, chunk.length);
    BYTE buf[8];
    EXPECT_FALSE(in.Read(buf, 8));
    EXPECT_EQ(6u, in.Left());
    uint32_t v = 0;
    EXPECT_TRUE(in.ReadU32(&v));
    EXPECT_EQ(7u, v);
    EXPECT_FALSE(in.ReadU32(&v));
    EXPECT_TRUE(in.SkipRest());
    EXPECT_EQ(14L, ftell(f));
    // The bytes after the payload were not consumed; the next header claims one byte too many.
    EXPECT_TRUE(in.SkipRest());
    BYTE after[4];
    ASSERT_EQ(4u, fread(after, 1, 4, f));
    EXPECT_EQ(0xA5, after[0]);
    EXPECT_FALSE(ReadDocChunkHeader(f, &chunk));
    fclose(f);

    const struct { uint32_t w, h; uint64_t left; BOOL fits; } sizes[] = {
        {2, 2, 16, TRUE}, {2, 2, 15, FALSE}, {0, 0, 0, TRUE}, {0, 1, 100, FALSE}, {1, 0, 100, FALSE},
        {65536, 65536, 1ull << 34, TRUE}, {65536, 65536, (1ull << 34) - 1, FALSE},
        {0xFFFFFFFFu, 0xFFFFFFFFu, UINT64_MAX, FALSE},
    };
    for (const auto& c : sizes) {
        LAYER_RECORD rec = {};
        rec.width = c.w;
        rec.height = c.h;
        uint64_t pixels;
        EXPECT_EQ(c.fits, LayerPixelsFit(rec, c.left, &pixels)) << c.w << " x " << c.h << " in " << c.left;
    }
}
