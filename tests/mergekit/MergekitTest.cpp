// The library's reduction of a document and its reader, linked in directly so that the
// reduced document itself can be looked at.
#include "tests/mergekit/MergeModel.h"

#include "tests/common/AllocWatch.h"

#include "core/DocStream.h"
#include "imaging/FileOffset.h"
#include "mergekit/ComplexImageUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace mergemodel;
using doctest::Bgra;
using doctest::MakeLayer;
using doctest::StreamBuilder;
using Bytes = std::vector<unsigned char>;

namespace {

// Shows the document and composite that the library keeps.
class Probe : public CComplexImageUtils {
public:
    CLayerDoc* Doc() const { return m_pDoc; }
    const unsigned char* Composite() const { return m_pComposite; }
    int Open(const std::string& path) { return FromFile(const_cast<char*>(path.c_str())); }
};

void ExpectLayer(const Layer& expected, const CLayer& got, const std::string& what)
{
    EXPECT_EQ(expected.x, got.m_x) << what;
    EXPECT_EQ(expected.y, got.m_y) << what;
    EXPECT_EQ(expected.opacity, got.m_nOpacity) << what;
    EXPECT_EQ(expected.mode, got.m_nBlendMode) << what;
    EXPECT_EQ(expected.visible, got.m_bVisible != 0) << what;
    ASSERT_EQ(expected.w, (int)got.m_Image.m_nWidth) << what;
    ASSERT_EQ(expected.h, (int)got.m_Image.m_nHeight) << what;
    for (size_t i = 0; i < expected.px.size(); i++) {
        const CPixel& p = got.m_Image.m_pData[i];
        const Px g = {p.blue, p.green, p.red, p.alpha};
        ASSERT_EQ(expected.px[i], g) << what << ": pixel " << i;
    }
}

// The layers and the composite that the library holds against the formulas applied to source.
void ExpectReducedFrom(const Probe& kit, const CLayerDoc& source)
{
    const std::vector<Layer> expected = Reduce(FromDoc(source), source.m_nCurLayer, source.m_nWidth, source.m_nHeight);
    ASSERT_TRUE(kit.Doc());
    const CLayerDoc& doc = *kit.Doc();
    ASSERT_EQ((int)expected.size(), doc.GetLayerCount());
    EXPECT_EQ(source.m_nCurLayer == 0 ? 0 : 1, doc.m_nCurLayer);
    for (size_t i = 0; i < expected.size(); i++)
        ExpectLayer(expected[i], *doc.GetLayer((int)i), "layer " + std::to_string(i));
    ExpectColours(Composite(expected), kit.Composite(), "composite");
}

// Opens the document and checks the reduced layers and the composite against the formulas.
void ExpectReduced(CLayerDoc& source, const std::string& name)
{
    Probe kit;
    ASSERT_EQ(1, kit.Open(WriteStream(source, name)));
    ExpectReducedFrom(kit, source);
}

// Byte offset of the n-th chunk of a stream (n counted from 0 after the header).
size_t ChunkAt(const Bytes& stream, int n)
{
    size_t at = 20;
    for (int i = 0; i < n; i++)
        at += 8 + (stream[at + 4] | stream[at + 5] << 8 | stream[at + 6] << 16 | (size_t)stream[at + 7] << 24);
    return at;
}

// The document of mergekit_layers.stream, one of the streams the fuzz target starts from: six
// layers with the fourth current, one of them hidden, a mask linked to the current layer and a
// selection.
void BuildFixtureDoc(CLayerDoc& doc)
{
    BuildDoc(doc, 6, 3);
    doc.GetLayer(4)->m_bVisible = 0;
    CLPChannel* mask = doc.AddMask();
    ASSERT_TRUE(mask);
    ASSERT_EQ(0, mask->Create(2, 2));
    memset(mask->m_pData, 0x40, 4);
    doc.GetLayer(3)->m_pMask = mask;
    ASSERT_EQ(0, doc.m_SelMask.Create(5, 4));
    for (int i = 0; i < 20; i++)
        doc.m_SelMask.m_pData[i] = (BYTE)(i * 13);
}

}  // namespace

// Worked by hand: background (100,100,100); below the current one a multiply layer at opacity
// 128, (200,50,0) opaque: a = 128, blend (78,20,0), colour (88,59,49). Above: (10,20,30) at
// alpha 128 onto nothing gives itself with alpha 128; then screen at opacity 200 of (100,100,100)
// over it: blend (106,112,118), a = 200, A = 227, w = 224, colour (94,101,107). Over the black
// current layer that shows as g = 227: (84,90,95).
TEST(MergekitMerge, FoldAndCombineWorkedByHand)
{
    CLayerDoc doc;
    doctest::MakeBackground(doc, 1, 1, Bgra(100, 100, 100, 255));
    CLayer* mul = MakeLayer(0, 0, 1, 1, Bgra(200, 50, 0, 255));
    mul->m_nBlendMode = 5;
    mul->m_nOpacity = 128;
    doc.InsertLayer(mul, 0);
    doc.InsertLayer(MakeLayer(0, 0, 1, 1, Bgra(0, 0, 0, 255)), 1);
    doc.InsertLayer(MakeLayer(0, 0, 1, 1, Bgra(10, 20, 30, 128)), 2);
    CLayer* scr = MakeLayer(0, 0, 1, 1, Bgra(100, 100, 100, 255));
    scr->m_nBlendMode = 6;
    scr->m_nOpacity = 200;
    doc.InsertLayer(scr, 3);
    doc.SetCurLayerIndex(2);

    // The test host built with Microsoft's compiler reads this document from the fixtures and
    // checks the same numbers.
    const std::string out = WriteStream(doc, "mergekit_byhand.stream");
    Bytes written, fixture;
    ASSERT_TRUE(testutil::ReadFileBytes(out, &written));
    ASSERT_TRUE(testutil::ReadFileBytes(testutil::FixturePath("mergekit_byhand.stream"), &fixture));
    EXPECT_TRUE(written == fixture) << "the fixture differs from the document it holds; the writer's bytes are in " << out;

    Probe kit;
    ASSERT_EQ(1, kit.Open(out));
    ASSERT_EQ(3, kit.Doc()->GetLayerCount());
    EXPECT_EQ(Bgra(88, 59, 49, 255), kit.Doc()->GetLayer(0)->m_Image.GetPixel(0, 0));
    EXPECT_EQ(Bgra(94, 101, 107, 227), kit.Doc()->GetLayer(2)->m_Image.GetPixel(0, 0));
    EXPECT_EQ(0, memcmp(kit.Composite(), "\x54\x5A\x5F", 3));
}

TEST(MergekitMerge, ReducesToBelowCurrentAndAbove)
{
    const struct { const char* name; int layers; int current; } cases[] = {
        {"current is the background: nothing folded, the rest one layer", 4, 0},
        {"current 3 of 6: 0-2 folded, 4 and 5 combined", 6, 3},
        {"current 1: nothing to fold", 5, 1},
        {"current on top: nothing above", 5, 4},
        {"current 7 of 8", 8, 7},
        {"background alone", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerDoc doc;
        BuildDoc(doc, c.layers, c.current);
        ExpectReduced(doc, "reduce.stream");
    }
}

// Hidden layers are not in the picture the user sees: below the current one they are not baked
// into the background, above it they do not appear, and a hidden layer right above the current
// one does not take the visible layers over it out of the picture.
TEST(MergekitMerge, HiddenLayersTakeNoPart)
{
    const struct { const char* name; std::vector<int> hidden; int current; } cases[] = {
        {"hidden below", {1, 2}, 3},
        {"hidden above", {5}, 3},
        {"hidden right above the current one", {4}, 3},
        {"all above hidden", {4, 5}, 3},
        {"hidden above the background as current", {1, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerDoc doc;
        BuildDoc(doc, 6, c.current);
        for (int i : c.hidden)
            doc.GetLayer(i)->m_bVisible = 0;
        ExpectReduced(doc, "hidden.stream");

        // The same picture as the document without those layers.
        CLayerDoc without;
        BuildDoc(without, 6, c.current);
        for (auto it = c.hidden.rbegin(); it != c.hidden.rend(); ++it)
            without.DeleteLayer(*it);
        Probe a, b;
        ASSERT_EQ(1, a.Open(WriteStream(doc, "with.stream")));
        ASSERT_EQ(1, b.Open(WriteStream(without, "without.stream")));
        EXPECT_EQ(0, memcmp(a.Composite(), b.Composite(), 5 * 4 * 4));
    }
}

// A second file replaces the first: no layer, mask or composite of the first is left, and the
// links of the second name its own masks. A file that is not taken, missing or cut short before
// its link chunk, leaves the picture held and its composite as they were.
TEST(MergekitFile, SecondFileReplacesTheFirstOnlyWhenRead)
{
    CLayerDoc first;
    BuildDoc(first, 4, 2);
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(0, first.AddMask()->Create(1, 1));
    CLayerDoc second;
    BuildDoc(second, 3, 1);
    second.GetLayer(0)->m_Image.m_pData[0] = CPixel::FromValue(Bgra(1, 2, 3, 255));
    CLPChannel* mask = second.AddMask();
    ASSERT_EQ(0, mask->Create(2, 1));
    second.GetLayer(1)->m_pMask = mask;

    Probe fresh, reused;
    ASSERT_EQ(1, fresh.Open(WriteStream(second, "second.stream")));
    ASSERT_EQ(1, reused.Open(WriteStream(first, "first.stream")));
    ASSERT_EQ(1, reused.Open(WriteStream(second, "second.stream")));
    const CLayerDoc* doc = reused.Doc();
    ASSERT_EQ(3, doc->GetLayerCount());
    EXPECT_EQ(1, doc->m_nCurLayer);
    ASSERT_EQ(1, doc->GetMaskCount());
    EXPECT_EQ(2u, doc->GetMask(0)->m_nWidth);
    EXPECT_EQ(doc->GetMask(0), doc->GetLayer(1)->m_pMask);
    EXPECT_EQ(0, memcmp(fresh.Composite(), reused.Composite(), 5 * 4 * 4));

    Bytes cut;
    ASSERT_TRUE(testutil::ReadFileBytes(WriteStream(first, "first.stream"), &cut));
    cut.resize(ChunkAt(cut, first.GetLayerCount()));
    const std::string notTaken[] = {testutil::ScratchPath("missing.stream"), WriteBytes(cut, "cut.stream")};
    const unsigned char* composite = reused.Composite();
    const INTERNAL_IMAGE layer = reused.GetImageForEdit();
    for (const std::string& path : notTaken) {
        SCOPED_TRACE(path);
        EXPECT_EQ(0, reused.Open(path));
        EXPECT_EQ(doc, reused.Doc());
        EXPECT_EQ(composite, reused.Composite());
        ExpectReducedFrom(reused, second);
        const INTERNAL_IMAGE still = reused.GetImageForEdit();
        EXPECT_EQ(layer.width, still.width);
        EXPECT_EQ(layer.height, still.height);
        ASSERT_EQ(layer.pixels, still.pixels);
        // The edit still goes into the picture held.
        std::vector<unsigned char> copy(still.pixels, still.pixels + (size_t)still.width * still.height * 4);
        copy[0] ^= 0xFF;
        const INTERNAL_IMAGE edited = {still.width, still.height, copy.data()};
        EXPECT_EQ(composite, reused.MaybeChanged(edited).pixels);
        copy[0] ^= 0xFF;
        EXPECT_EQ(composite, reused.MaybeChanged(edited).pixels);
    }
}

// A layer whose image cannot be made is left out, as a big one is in a 32-bit host; here its
// stated size is past what any image may take, its pixels a hole in a sparse file. The header's
// current byte counts it all the same: a later layer never becomes current in its place, and
// when the current layer is the one left out nothing is taken.
TEST(MergekitFile, CurrentLayerCountsTheLayersLeftOut)
{
    CLayerDoc kept;
    BuildDoc(kept, 5, 0);
    Bytes bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(WriteStream(kept, "kept.stream"), &bytes));
    // 2^31 pixel bytes: over the largest image, within the largest payload.
    const uint32_t hugeWidth = 0x08000000, hugeHeight = 4;
    const uint64_t hole = (uint64_t)hugeWidth * hugeHeight * 4;
    const Bytes huge = StreamBuilder().Chunk(1, (uint32_t)(56 + 4 + hole)).Record(hugeWidth, hugeHeight, 4, 0).b;
    // Left out: the second layer chunk. The link chunk gets one entry more, for it.
    const size_t at = ChunkAt(bytes, 1), links = ChunkAt(bytes, kept.GetLayerCount());
    Bytes before(bytes.begin(), bytes.begin() + (long)at), after(bytes.begin() + (long)at, bytes.end());
    before[5] = (unsigned char)(kept.GetLayerCount() + 1);
    after[links - at + 4] += 2;
    after.push_back(0xFF);
    after.push_back(0xFF);

    const std::string path = testutil::ScratchPath("dropped.stream");
    // Sparse or not, two gigabytes are not left behind, whatever check stops the test.
    struct Remover {
        const std::string& path;
        ~Remover() { remove(path.c_str()); }
    } remover = {path};
    const struct { const char* name; int currentByte; int current; } cases[] = {
        {"current above the layer left out", 3, 2},
        {"current is the layer left out", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        before[7] = (unsigned char)c.currentByte;
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        const bool written = fwrite(before.data(), 1, before.size(), f) == before.size() &&
                             fwrite(huge.data(), 1, huge.size(), f) == huge.size() &&
                             Seek64(f, (int64_t)hole, SEEK_CUR) == 0 &&
                             fwrite(after.data(), 1, after.size(), f) == after.size();
        ASSERT_EQ(0, fclose(f));
        ASSERT_TRUE(written);

        Probe kit;
        if (c.current < 0) {
            EXPECT_EQ(0, kit.Open(path));
            EXPECT_FALSE(kit.Doc());
            EXPECT_FALSE(kit.Composite());
            continue;
        }
        ASSERT_EQ(1, kit.Open(path));
        kept.SetCurLayerIndex(c.current);
        ExpectReducedFrom(kit, kept);
    }
}

// The reader is the library's own: every layer becomes an image layer, unknown chunks and extra
// payload bytes are passed over, and links only name masks that exist.
TEST(MergekitFile, ReadsWhatTheEditorReaderWouldSkipOrRefuse)
{
    CLayerDoc doc;
    doctest::MakeBackground(doc, 2, 1, Bgra(9, 8, 7, 255));
    CTextLayer* text = new CTextLayer;
    ASSERT_EQ(0, text->m_Image.Create(2, 1));
    text->m_Image.m_pData[0] = CPixel::FromValue(Bgra(40, 50, 60, 255));
    text->m_Image.m_pData[1] = CPixel::FromValue(Bgra(70, 80, 90, 0));
    strcpy(text->m_szText, "rendered");
    doc.InsertLayer(text, 0);
    doc.SetCurLayerIndex(1);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(WriteStream(doc, "text.stream"), &bytes));
    // Offsets: header 20, background chunk 8 + 56 + 4 + 8, text chunk 8 + 56, its kind.
    const size_t textChunk = 20 + 76, textKind = textChunk + 8 + 56, links = bytes.size() - 12;

    Probe kit;
    ASSERT_EQ(1, kit.Open(WriteBytes(bytes, "text.stream")));
    CLayer* current = kit.Doc()->GetCurLayer();
    ASSERT_TRUE(current);
    EXPECT_FALSE(dynamic_cast<CTextLayer*>(current)) << "a text layer comes in as its pixels";
    EXPECT_EQ(Bgra(40, 50, 60, 255), current->m_Image.GetPixel(0, 0));

    Bytes kind7 = bytes;
    kind7[textKind] = 7;
    const Bytes unknown = {9, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    kind7.insert(kind7.begin() + (long)links, unknown.begin(), unknown.end());
    Probe k7;
    ASSERT_EQ(1, k7.Open(WriteBytes(kind7, "kind7.stream")));
    EXPECT_EQ(2, k7.Doc()->GetLayerCount());
    EXPECT_EQ(1, k7.Doc()->m_nCurLayer);

    const struct { const char* name; Bytes bytes; int layers; bool linked; } cases[] = {
        {"layer payload longer than its content",
         StreamBuilder().Header(1, 1, 1).Layer(56 + 4 + 4 + 3, 1, 1, 4, 0).Chunk(2, 9).U32(1).U32(1).U8(5).Chunk(4, 2).U16(0).b, 1, true},
        {"link to a mask that does not exist",
         StreamBuilder().Header(1, 1, 1).Layer(1, 1).Chunk(2, 9).U32(1).U32(1).U8(5).Chunk(4, 2).U16(1).b, 1, false},
        {"extra block of another size is passed over",
         StreamBuilder().Header(1, 1, 1).Layer(56 + 10 + 4, 1, 1, 10, 3).Chunk(4, 2).U16(-1).b, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        ASSERT_EQ(1, p.Open(WriteBytes(c.bytes, "odd.stream")));
        ASSERT_EQ(c.layers, p.Doc()->GetLayerCount());
        EXPECT_EQ(c.linked, p.Doc()->GetLayer(0)->m_pMask != nullptr);
    }
}

// Broken files answer 0 without reading or writing outside any buffer (the sanitizer build
// checks the second part).
// A stream of two hundred bytes whose header claims a canvas of 2 GiB over two layers of one
// pixel: refused before the merge makes the layers above the current one into one of the
// canvas's size.
TEST(MergekitFile, CanvasItsLayersDoNotFillIsRefusedBeforeMerging)
{
    const Bytes bytes =
        StreamBuilder().Header(23170, 23170, 2).Layer(1, 1).Layer(1, 1).Chunk(4, 4).U16(-1).U16(-1).b;
    const std::string path = WriteBytes(bytes, "huge-canvas.stream");
    Probe kit;
    testutil::AllocWatch watch;
    EXPECT_EQ(0, kit.Open(path));
    EXPECT_LT(watch.Largest(), 1u << 20);
}

TEST(MergekitFile, BrokenStreamsAnswerZero)
{
    CLayerDoc doc;
    BuildDoc(doc, 3, 1);
    ASSERT_EQ(0, doc.m_SelMask.Create(5, 4));
    memset(doc.m_SelMask.m_pData, 0x80, 20);
    Bytes good;
    ASSERT_TRUE(testutil::ReadFileBytes(WriteStream(doc, "good.stream"), &good));
    const size_t linksAt = good.size() - 8 - 6;
    Bytes longChunk = good;
    longChunk[20 + 7] = 0x7F;  // the background's length, far past the file's end
    Bytes hugeChunk = good;
    memset(&hugeChunk[20 + 4], 0xFF, 4);

    const struct { const char* name; Bytes bytes; } cases[] = {
        {"empty file", {}},
        {"short header", Bytes(good.begin(), good.begin() + 12)},
        {"header size 19", StreamBuilder().Header(1, 1, 0, 19).Chunk(4, 0).b},
        {"header size 2^32-1", StreamBuilder().U32(0xFFFFFFFFu).Zeros(16).Chunk(4, 0).b},
        {"cut before the link chunk", Bytes(good.begin(), good.begin() + (long)linksAt)},
        {"cut inside the link chunk", Bytes(good.begin(), good.end() - 1)},
        {"chunk length past the file's end", longChunk},
        {"chunk length 2^32-1", hugeChunk},
        {"payload shorter than the record", StreamBuilder().Header(1, 1).Chunk(1, 20).Zeros(20).Chunk(4, 0).b},
        {"2^32 pixel bytes against none", StreamBuilder().Header(1, 1).Layer(60, 0x40000000, 1, 4, 0).Chunk(4, 0).b},
        {"2^34 pixel bytes against 16", StreamBuilder().Header(1, 1).Layer(76, 65536, 65536, 4, 0).Chunk(4, 0).b},
        {"layer 0 x 1", StreamBuilder().Header(1, 1).Layer(60, 0, 1, 4, 0).Chunk(4, 0).b},
        {"pixels short of width x height", StreamBuilder().Header(2, 2).Layer(56 + 4 + 12, 2, 2, 4, 0).Chunk(4, 0).b},
        {"extra size past the payload", StreamBuilder().Header(1, 1).Layer(64, 1, 1, 0xFFFFFFF0u, 0).Chunk(4, 0).b},
        {"mask bytes short of width x height", StreamBuilder().Header(1, 1).Layer(1, 1).Chunk(2, 8 + 3).U32(2).U32(2).Zeros(3).Chunk(4, 0).b},
        {"mask of 2^32 bytes", StreamBuilder().Header(1, 1).Layer(1, 1).Chunk(2, 8).U32(0x10000).U32(0x10000).Chunk(4, 0).b},
        {"selection smaller than the canvas", StreamBuilder().Header(2, 1).Layer(2, 1).Channel(3, 1, 1).Chunk(4, 0).b},
        {"selection larger than the canvas", StreamBuilder().Header(1, 1).Layer(1, 1).Channel(3, 2, 1).Chunk(4, 0).b},
        {"links short of the layer count", StreamBuilder().Header(1, 1, 2).Layer(1, 1).Layer(1, 1).Chunk(4, 2).U16(-1).b},
        {"no layers", StreamBuilder().Header(1, 1).Chunk(4, 0).b},
        {"canvas its layers do not fill", StreamBuilder().Header(3, 1, 1).Layer(2, 1).Chunk(4, 2).U16(-1).b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe kit;
        EXPECT_EQ(0, kit.Open(WriteBytes(c.bytes, "broken.stream")));
        EXPECT_FALSE(kit.Doc()) << "nothing of a file not taken is kept";
        EXPECT_FALSE(kit.Composite());
        INTERNAL_IMAGE in = {1, 1, good.data()};
        INTERNAL_IMAGE out = kit.MaybeChanged(in);
        EXPECT_EQ(in.pixels, out.pixels);
    }
    Probe kit;
    EXPECT_EQ(0, kit.Open(testutil::ScratchPath("no such file.stream")));
}

// The streams the fuzz target starts from are whole documents the library takes. The
// mergekit fixture is made here, by the core's writer: after a deliberate change of the stream's
// layout it is renewed from the file that the failing check names.
TEST(MergekitFile, FixtureStreamsOpen)
{
    CLayerDoc doc;
    BuildFixtureDoc(doc);
    const std::string out = WriteStream(doc, "mergekit_layers.stream");
    Bytes written, fixture;
    ASSERT_TRUE(testutil::ReadFileBytes(out, &written));
    ASSERT_TRUE(testutil::ReadFileBytes(testutil::FixturePath("mergekit_layers.stream"), &fixture));
    EXPECT_TRUE(written == fixture) << "the fixture differs from the document it holds; the writer's bytes are in " << out;
    Probe fromWriter;
    ASSERT_EQ(1, fromWriter.Open(out));
    ExpectReducedFrom(fromWriter, doc);

    // The golden stream's current layer is its top one: nothing is left above it.
    const struct { const char* name; int layers; } cases[] = {{"docstream_golden.stream", 2}, {"mergekit_layers.stream", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe kit;
        ASSERT_EQ(1, kit.Open(testutil::FixturePath(c.name)));
        EXPECT_EQ(c.layers, kit.Doc()->GetLayerCount());
    }
}
