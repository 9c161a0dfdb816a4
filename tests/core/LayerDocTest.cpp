/*
 * Exercises a layer document through its public calls: building a stack, inserting, duplicating,
 * deleting, masking, resizing, trimming, saving text data, and opening or importing pictures. The
 * document tests build a CountingDoc, usually put a background at index 0, run an operation, then
 * read back counts, indices, pixels and positions. Two counters on that document, m_nTakes and
 * m_nDepth, show whether an operation took the lock and released it again. Refused operations are
 * tested as closely as successful ones, because a refusal must leave layers, size and selection as
 * they were. Pictures to load are first written to scratch files by the tests that need them.
 */
#include "tests/core/DocTestUtil.h"

#include "tests/common/TestUtil.h"
#include "core/Layer.h"
#include "core/LayerDoc.h"
#include "lpimg/LPImageCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace doctest;

namespace {

// Names are compared as raw bytes, so the escapes keep the expected value independent of the
// encoding this source is saved or compiled in.
const std::string kBackground = "\xB1\xB3\xBE\xB0";  // 背景
std::string LayerN(int n)                            // 图层n
{
    // The number is appended as a separate string: a digit written directly after \xE3 would be
    // read as part of the hex escape.
    return "\xCD\xBC\xB2\xE3" + std::to_string(n);
}

// The number in a new layer's name is the layer count before the insertion. With only the
// background the count is 1 and the name ends in 1; the next insertion finds 2 layers and ends in
// 2.
TEST(LayerDocNames, BackgroundThenNumberedByCount)
{
    CountingDoc doc;
    MakeBackground(doc, 4, 4, Bgra(1, 2, 3, 255));
    EXPECT_EQ(kBackground, Name(doc.GetLayer(0)));
    CLayer* first = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
    CLayer* second = doc.InsertNewLayer(1, LAYER_KIND_IMAGE);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(LayerN(1), Name(first));
    EXPECT_EQ(LayerN(2), Name(second));
}

// The index names the layer to insert above, so a new layer lands at index + 1: index 1 of two
// layers gives position 2. An index of -1 is accepted only while the document is empty, where the
// layer lands at 0. An index equal to the count is refused, and so is kind 2.
TEST(LayerDocInsert, IndexAndKindRules)
{
    struct Case {
        int layersBefore;  // 0: empty document
        int index;
        int kind;
        bool made;
        // Checked only in rows where a layer is made; elsewhere the 0 is filler.
        int position;
    } cases[] = {
        {0, -1, LAYER_KIND_IMAGE, true, 0},  {0, 0, LAYER_KIND_IMAGE, false, 0},
        {2, -1, LAYER_KIND_IMAGE, false, 0}, {2, 2, LAYER_KIND_IMAGE, false, 0},
        {2, 1, LAYER_KIND_TEXT, true, 2},    {2, 0, LAYER_KIND_IMAGE, true, 1},
        {2, 0, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("before " + std::to_string(c.layersBefore) + " index " + std::to_string(c.index) + " kind " +
                     std::to_string(c.kind));
        CountingDoc doc;
        // A nonzero value builds exactly two layers, so rows may use only 0 or 2; another number
        // would fail the count check below.
        if (c.layersBefore) {
            MakeBackground(doc, 3, 2, Bgra(9, 9, 9, 255));
            doc.InsertLayer(MakeLayer(0, 0, 1, 1, 0), 0);
        }
        // Inserting must not select the new layer, even when it goes directly above the current
        // one, so the index has to be 0 still afterwards.
        doc.SetCurLayerIndex(0);
        CLayer* layer = doc.InsertNewLayer(c.index, c.kind);
        EXPECT_EQ(c.made, layer != nullptr);
        EXPECT_EQ(c.layersBefore + (c.made ? 1 : 0), doc.GetLayerCount());
        EXPECT_EQ(0, doc.GetCurLayerIndex());
        if (layer) {
            EXPECT_EQ(c.position, doc.FindLayer(layer));
            EXPECT_EQ(c.kind, layer->m_nKind);
            // canvas-sized and transparent
            EXPECT_EQ((UINT)doc.m_nWidth, layer->m_Image.m_nWidth);
            EXPECT_EQ((UINT)doc.m_nHeight, layer->m_Image.m_nHeight);
            // The raster must be cleared to zero, alpha included, or a new layer would hide or
            // tint what lies below it.
            for (UINT i = 0; i < layer->m_Image.m_nWidth * layer->m_Image.m_nHeight; i++)
                EXPECT_EQ(0u, layer->m_Image.m_pData[i].Value());
        }
    }
}

// Deleting keeps the current index on the same layer where that layer survives. With layers 0 to 3
// and current 2, deleting 1 shifts the current layer down, so its index becomes 1.
TEST(LayerDocDelete, CurrentLayerFollows)
{
    struct Case {
        int current, deleted, expectCurrent, expectCount;
    } cases[] = {
        {2, 2, 1, 3},   // the current layer: the one below becomes current
        {2, 1, 1, 3},   // below the current: the same layer stays current
        {1, 2, 1, 3},   // above: unchanged
        {1, 4, 1, 4},   // out of range: nothing
        {1, -1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("current " + std::to_string(c.current) + " deleted " + std::to_string(c.deleted));
        CountingDoc doc;
        MakeBackground(doc, 2, 2, 0);
        // Each pass inserts above the layer that is topmost at that moment, giving four layers
        // with indices 0 to 3.
        for (int i = 0; i < 3; i++)
            doc.InsertNewLayer(i, LAYER_KIND_IMAGE);
        CLayer* wasCurrent = doc.GetLayer(c.current);
        doc.SetCurLayerIndex(c.current);
        doc.DeleteLayer(c.deleted);
        EXPECT_EQ(c.expectCount, doc.GetLayerCount());
        EXPECT_EQ(c.expectCurrent, doc.GetCurLayerIndex());
        // The pointer can be compared only if its layer still exists, so the row that deletes the
        // current layer is left out. The 4 is the layer count before the deletion.
        if (c.deleted != c.current && c.deleted >= 0 && c.deleted < 4) {
            EXPECT_EQ(wasCurrent, doc.GetCurLayer());
        }
    }
}

TEST(LayerDocEdits, TakeTheLock)
{
    // Static storage lets the lambdas below name the path without capturing it; a lambda with a
    // capture would not convert to the plain function pointer in Op.
    static std::string picture = testutil::ScratchPath("lock.bmp");
    {
        CLPImage img;
        ASSERT_EQ(0, img.Create(2, 2));
        // 2 x 2 pixels of 4 bytes each make the 16 bytes.
        memset(img.m_pData, 0xFF, 16);
        ASSERT_EQ(0, img.SaveToFile(picture.c_str()));
    }
    CountingDoc doc;
    MakeBackground(doc, 4, 4, Bgra(0, 0, 0, 255));
    // The operations share one document and run in order, each relying on the layers left by those
    // before it. The insertion makes 2 layers, the copy of layer 1 makes 3, and DeleteLayer(2)
    // then removes that copy. Reordering rows can turn a valid index into a refused one.
    struct Op {
        const char* name;
        void (*run)(CLayerDoc&);
    } ops[] = {
        {"InsertNewLayer", [](CLayerDoc& d) { d.InsertNewLayer(0, LAYER_KIND_IMAGE); }},
        {"DuplicateLayer", [](CLayerDoc& d) { d.DuplicateLayer(1); }},
        {"DeleteLayer", [](CLayerDoc& d) { d.DeleteLayer(2); }},
        {"RemoveMask", [](CLayerDoc& d) { d.RemoveMask(d.AddMask()); }},
        {"UpdateSizeFromBackground", [](CLayerDoc& d) { d.UpdateSizeFromBackground(); }},
        {"TrimLayers", [](CLayerDoc& d) { d.TrimLayers(); }},
        {"ResizeCanvas", [](CLayerDoc& d) { d.ResizeCanvas(5, 5, 0, 0, 0); }},
        {"MergeDown", [](CLayerDoc& d) { d.MergeDown(1); }},
        {"Flatten", [](CLayerDoc& d) { d.Flatten(); }},
        {"ImportImageAsLayer into an empty layer",
         [](CLayerDoc& d) {
             d.InsertNewLayer(0, LAYER_KIND_IMAGE);
             d.ImportImageAsLayer(picture.c_str(), 1);
         }},
        {"ImportImageAsLayer as a new layer", [](CLayerDoc& d) { d.ImportImageAsLayer(picture.c_str(), 1); }},
        {"OpenImageFile", [](CLayerDoc& d) { d.OpenImageFile(picture.c_str()); }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        int before = doc.m_nTakes;
        op.run(doc);
        // Only growth is required, since one operation may take the lock several times through the
        // calls it makes. A depth of 0 afterwards shows that each take was matched by a release.
        EXPECT_GT(doc.m_nTakes, before);
        EXPECT_EQ(0, doc.m_nDepth);
    }
    // The last operation opened a picture, which replaces the whole stack with a single
    // background.
    EXPECT_EQ(1, doc.GetLayerCount());

    // These leave locking to their caller, who holds it around a whole replacement.
    int before = doc.m_nTakes;
    doc.RemoveAll();
    doc.AddMask();
    doc.CreateFilled(3, 3, 0);
    EXPECT_EQ(before, doc.m_nTakes);
}

// A copy takes over pixels, position, opacity and blend mode, but not the text, the mask link, the
// name or the hidden state: the source is invisible here and the copy must be visible.
TEST(LayerDocDuplicate, TextLayerBecomesImageLayerWithSamePixels)
{
    CountingDoc doc;
    MakeBackground(doc, 3, 3, Bgra(0, 0, 0, 255));
    CTextLayer* text = (CTextLayer*)doc.InsertNewLayer(0, LAYER_KIND_TEXT);
    ASSERT_NE(nullptr, text);
    strcpy(text->m_szText, "abc");
    text->m_x = -2;
    text->m_y = 5;
    text->m_nOpacity = 77;
    text->m_nBlendMode = 6;
    text->m_bVisible = 0;
    // Index 4 is the centre of the 3 x 3 raster. Without a nonzero pixel the comparison below
    // would also pass for a copy that was merely cleared.
    text->m_Image.m_pData[4] = CPixel::FromBGRA(1, 2, 3, 4);
    CLPChannel* mask = doc.AddMask();
    text->m_pMask = mask;
    ASSERT_TRUE(doc.DuplicateLayer(1));
    ASSERT_EQ(3, doc.GetLayerCount());
    CLayer* copy = doc.GetLayer(2);
    EXPECT_EQ(LAYER_KIND_IMAGE, copy->m_nKind);
    // The kind field alone would not prove the class of the object, so the dynamic type is checked
    // as well.
    EXPECT_EQ(nullptr, dynamic_cast<CTextLayer*>(copy));
    // Separate buffers are needed so that painting on one layer does not alter the other.
    EXPECT_NE(text->m_Image.m_pData, copy->m_Image.m_pData);
    EXPECT_EQ(0, memcmp(text->m_Image.m_pData, copy->m_Image.m_pData, 9 * 4));
    EXPECT_EQ(-2, copy->m_x);
    EXPECT_EQ(5, copy->m_y);
    EXPECT_EQ(77, copy->m_nOpacity);
    EXPECT_EQ(6, copy->m_nBlendMode);
    EXPECT_EQ(1, copy->m_bVisible);
    EXPECT_EQ(nullptr, copy->m_pMask);
    EXPECT_EQ(LayerN(2), Name(copy));
    // There are three layers by now, so index 3 is one past the end.
    EXPECT_FALSE(doc.DuplicateLayer(3));
}

// Layers refer to masks by plain pointer. Removing a mask must clear those links, or a layer would
// go on pointing at a channel the document no longer holds. The remaining mask moves down to index
// 0.
TEST(LayerDocMasks, RemoveMaskUnlinksLayersAndIgnoresStrangers)
{
    CountingDoc doc;
    MakeBackground(doc, 2, 2, 0);
    CLPChannel* a = doc.AddMask();
    CLPChannel* b = doc.AddMask();
    doc.GetLayer(0)->m_pMask = a;
    // This channel lives on the stack and was never added, so RemoveMask has to recognise it as
    // foreign and leave the list alone.
    CLPChannel stranger;
    doc.RemoveMask(&stranger);
    EXPECT_EQ(2, doc.GetMaskCount());
    doc.RemoveMask(a);
    EXPECT_EQ(1, doc.GetMaskCount());
    EXPECT_EQ(b, doc.GetMask(0));
    EXPECT_EQ(nullptr, doc.GetLayer(0)->m_pMask);
}

// Anchor 1 centres on its axis. The old picture moves by (300 - 100) / 2 = 100 across and (200 -
// 100) / 2 = 50 down, so the layer at (7, -3) ends at (107, 47). The background layer itself stays
// at x 0; its raster is enlarged instead.
TEST(LayerDocResize, AnchoredCentreMovesBackgroundAndLayers)
{
    CountingDoc doc;
    MakeBackground(doc, 100, 100, Bgra(10, 20, 30, 255));
    doc.InsertLayer(MakeLayer(7, -3, 2, 2, Bgra(1, 1, 1, 255)), 0);
    ASSERT_EQ(0, doc.m_SelMask.Create(100, 100));
    ASSERT_TRUE(doc.ResizeCanvasAnchored(300, 200, Bgra(200, 201, 202, 255), 1, 1));
    EXPECT_EQ(300, doc.m_nWidth);
    EXPECT_EQ(200, doc.m_nHeight);
    const CLPImage& bg = doc.GetLayer(0)->m_Image;
    ASSERT_EQ(300u, bg.m_nWidth);
    ASSERT_EQ(200u, bg.m_nHeight);
    // The old picture now covers x 100 to 199 and y 50 to 149. The samples sit just inside and
    // just outside those edges, where an offset wrong by one would show.
    EXPECT_EQ(Bgra(200, 201, 202, 255), bg.GetPixel(99, 50));
    EXPECT_EQ(Bgra(10, 20, 30, 255), bg.GetPixel(100, 50));
    EXPECT_EQ(Bgra(10, 20, 30, 255), bg.GetPixel(199, 149));
    EXPECT_EQ(Bgra(200, 201, 202, 255), bg.GetPixel(200, 149));
    EXPECT_EQ(Bgra(200, 201, 202, 255), bg.GetPixel(100, 150));
    EXPECT_EQ(0, doc.GetLayer(0)->m_x);
    EXPECT_EQ(107, doc.GetLayer(1)->m_x);
    EXPECT_EQ(47, doc.GetLayer(1)->m_y);
    EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
}

// Arguments have to be checked before anything is touched: a refusal found halfway could leave a
// resized background with unmoved layers or a lost selection.
TEST(LayerDocResize, BadSizesAndAnchorsChangeNothing)
{
    CountingDoc doc;
    MakeBackground(doc, 10, 10, Bgra(5, 5, 5, 255));
    doc.InsertLayer(MakeLayer(1, 1, 2, 2, 0), 0);
    ASSERT_EQ(0, doc.m_SelMask.Create(10, 10));
    struct Case {
        UINT w, h;
        int ha, va;
    } cases[] = {{0, 10, 0, 0}, {20001, 10, 0, 0}, {10, 0, 0, 0}, {10, 20001, 0, 0}, {12, 12, 3, 0}, {12, 12, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FALSE(doc.ResizeCanvasAnchored(c.w, c.h, 0, c.ha, c.va));
        EXPECT_EQ(10, doc.m_nWidth);
        EXPECT_EQ(10u, doc.GetLayer(0)->m_Image.m_nWidth);
        EXPECT_EQ(1, doc.GetLayer(1)->m_x);
        EXPECT_NE(nullptr, doc.m_SelMask.m_pData);
    }
    EXPECT_FALSE(doc.ResizeCanvas(0, 10, 0, 0, 0));
    // Without a background there is nothing to resize, so even a valid size is refused.
    CountingDoc empty;
    EXPECT_FALSE(empty.ResizeCanvas(5, 5, 0, 0, 0));
}

// The canvas follows its background; a selection of the old size no longer fits and goes, one
// of the same size stays.
TEST(LayerDocResize, CanvasFollowsTheBackgroundAndDropsASelectionThatNoLongerFits)
{
    CountingDoc doc;
    MakeBackground(doc, 10, 8, Bgra(5, 5, 5, 255));
    ASSERT_EQ(0, doc.m_SelMask.Create(10, 8));
    doc.UpdateSizeFromBackground();
    EXPECT_NE(nullptr, doc.m_SelMask.m_pData);
    // Both sizes hold 80 pixels, so the selection must be compared by width and height; a
    // comparison by pixel count would keep it. The document still reports 10 x 8 until the next
    // call.
    ASSERT_EQ(0, doc.GetLayer(0)->m_Image.Create(8, 10));  // turned a quarter
    doc.UpdateSizeFromBackground();
    EXPECT_EQ(8, doc.m_nWidth);
    EXPECT_EQ(10, doc.m_nHeight);
    EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
}

TEST(LayerTrim, SingleOpaquePixelAndFullyTransparent)
{
    CLayer layer;
    ASSERT_EQ(0, layer.m_Image.Create(10, 12));
    memset(layer.m_Image.m_pData, 0, 10 * 12 * 4);
    layer.m_x = 3;
    layer.m_y = -4;
    EXPECT_TRUE(layer.TrimToContent());  // fully transparent: unchanged
    EXPECT_EQ(10u, layer.m_Image.m_nWidth);
    EXPECT_EQ(3, layer.m_x);
    // With no content the rectangle comes back inverted, left and top at the image size and right
    // and bottom at 0. Its width would be -10, so callers must test for this before using it.
    RECT none = layer.GetContentRect();
    EXPECT_EQ(10, none.left);
    EXPECT_EQ(12, none.top);
    EXPECT_EQ(0, none.right);
    EXPECT_EQ(0, none.bottom);

    // An alpha of 1 already counts as content. Right and bottom are exclusive, so a single pixel
    // at (5, 7) gives 5, 7, 6, 8.
    layer.m_Image.PutPixel(5, 7, CPixel::FromBGRA(9, 8, 7, 1));
    RECT c = layer.GetContentRect();
    EXPECT_EQ(5, c.left);
    EXPECT_EQ(7, c.top);
    EXPECT_EQ(6, c.right);
    EXPECT_EQ(8, c.bottom);
    EXPECT_TRUE(layer.TrimToContent());
    EXPECT_EQ(1u, layer.m_Image.m_nWidth);
    EXPECT_EQ(1u, layer.m_Image.m_nHeight);
    // Trimming moves the origin by the content's offset so the pixel stays put on the canvas: 3 +
    // 5 = 8 and -4 + 7 = 3.
    EXPECT_EQ(8, layer.m_x);
    EXPECT_EQ(3, layer.m_y);
    EXPECT_EQ(CPixel::FromBGRA(9, 8, 7, 1).Value(), layer.m_Image.GetPixel(0, 0));
    // GetRect is in canvas coordinates, unlike GetContentRect, which counts from the layer's own
    // corner.
    RECT r = layer.GetRect();
    EXPECT_EQ(8, r.left);
    EXPECT_EQ(9, r.right);
}

// The block has a fixed layout of 1100 bytes: 4 for the kind, 72 for the style and 1024 for the
// text, which therefore starts at 76. Changing an offset would make stored layers unreadable.
TEST(TextLayerExtra, BlockLayoutAndRoundTrip)
{
    CTextLayer layer;
    EXPECT_EQ(LAYER_KIND_TEXT, layer.m_nKind);
    EXPECT_EQ(-1, layer.m_Style.align);
    EXPECT_STREQ("Arial", layer.m_Style.face);
    EXPECT_EQ(16, layer.m_Style.size);
    EXPECT_EQ(layer.m_szText, layer.m_Style.text);
    layer.m_Style.bold = 1;
    layer.m_Style.color[2] = 0xEE;
    layer.m_Style.charset = 134;
    strcpy(layer.m_szText, "\xCE\xC4\xD7\xD6 text");

    int size = 0;
    // A null block pointer asks for the size alone.
    EXPECT_TRUE(layer.GetExtraData(&size, nullptr));
    EXPECT_EQ(1100, size);
    void* block = nullptr;
    ASSERT_TRUE(layer.GetExtraData(&size, &block));
    const BYTE* b = (const BYTE*)block;
    EXPECT_EQ(1, b[0]);                                  // kind
    EXPECT_EQ(0xFF, b[4]);                               // align -1, little-endian
    EXPECT_EQ(1, b[4 + 12]);                             // bold
    EXPECT_EQ(0xEE, b[4 + 26]);                          // red
    EXPECT_EQ(0, memcmp(b + 4 + 28, "Arial", 6));        // face
    EXPECT_EQ(134, b[4 + 60]);                           // charset
    EXPECT_EQ(16, b[4 + 64]);                            // size
    // The style's text pointer has no meaning outside this process, so its slot is written as
    // zeros, 4 bytes wide whatever the pointer size of the build.
    EXPECT_EQ(0, memcmp(b + 4 + 68, "\0\0\0\0", 4));     // pointer slot
    EXPECT_EQ(0, memcmp(b + 76, layer.m_szText, 9));
    // The text is 9 bytes long, 4 escaped and 5 plain, so everything from byte 85 on must be zero
    // rather than leftover memory.
    for (int i = 76 + 9; i < 1100; i++)
        ASSERT_EQ(0, b[i]) << i;

    CTextLayer back;
    back.SetExtraData(block);
    EXPECT_STREQ(layer.m_szText, back.m_szText);
    EXPECT_EQ(back.m_szText, back.m_Style.text);  // not the stored pointer
    EXPECT_EQ(1, back.m_Style.bold);
    EXPECT_EQ(134, back.m_Style.charset);
    EXPECT_EQ(0xEE, back.m_Style.color[2]);
    // GetExtraData hands the block over to the caller, who releases it with free.
    free(block);

    int imageSize = 0;
    void* small = nullptr;
    CLayer plain;
    ASSERT_TRUE(plain.GetExtraData(&imageSize, &small));
    EXPECT_EQ(4, imageSize);
    EXPECT_EQ(0, memcmp(small, "\0\0\0\0", 4));
    free(small);
}

TEST(TextLayerExtra, UnterminatedTextKeeps1023Bytes)
{
    BYTE block[1100];
    memset(block, 0, sizeof block);
    block[0] = 1;
    // Fills the whole text field and leaves no terminator. SetExtraData has to give up the last
    // byte for one, or the strlen below would run past the array.
    memset(block + 76, 'x', 1024);
    CTextLayer layer;
    layer.SetExtraData(block);
    EXPECT_EQ(1023u, strlen(layer.m_szText));
    EXPECT_EQ(0, layer.m_szText[1023]);
}

TEST(LayerDocOpen, PictureReplacesDocumentAndBadFileKeepsIt)
{
    std::string bmp = testutil::ScratchPath("open.bmp");
    {
        CLPImage img;
        ASSERT_EQ(0, img.Create(3, 2));
        // Blue carries the pixel's index, so pixel (2, 1) must read 1 * 3 + 2 = 5 after loading.
        // Rows loaded upside down would give 2.
        for (int i = 0; i < 6; i++)
            img.m_pData[i] = CPixel::FromBGRA((BYTE)i, 2, 3, 255);
        ASSERT_EQ(0, img.SaveToFile(bmp.c_str()));
    }
    std::string bad = testutil::ScratchPath("bad.psd");
    // Starts like a PSD file but ends inside the header, so the file opens and then fails to
    // decode; the missing file covers failure at opening.
    ASSERT_TRUE(testutil::WriteFileBytes(bad, {'8', 'B', 'P', 'S', 0, 1, 0, 0}));

    CountingDoc doc;
    MakeBackground(doc, 5, 5, Bgra(1, 1, 1, 255));
    doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
    ASSERT_EQ(0, doc.m_SelMask.Create(5, 5));
    for (const std::string& path : {bad, testutil::ScratchPath("missing.png")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(doc.OpenImageFile(path.c_str()));
        EXPECT_EQ(2, doc.GetLayerCount());
        EXPECT_EQ(5, doc.m_nWidth);
        EXPECT_NE(nullptr, doc.m_SelMask.m_pData);
    }
    // Index 1 would lie past the end of the new one-layer stack, so opening has to reset it to 0.
    doc.SetCurLayerIndex(1);
    int takes = doc.m_nTakes;
    ASSERT_TRUE(doc.OpenImageFile(bmp.c_str()));
    EXPECT_GT(doc.m_nTakes, takes);
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(kBackground, Name(doc.GetLayer(0)));
    EXPECT_EQ(3, doc.m_nWidth);
    EXPECT_EQ(2, doc.m_nHeight);
    EXPECT_EQ(0, doc.GetCurLayerIndex());
    EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
    EXPECT_EQ(Bgra(5, 2, 3, 255), doc.GetLayer(0)->m_Image.GetPixel(2, 1));
}

TEST(LayerDocImport, EmptyLayerTakesPictureOtherwiseNewLayerAbove)
{
    std::string bmp = testutil::ScratchPath("import.bmp");
    {
        CLPImage img;
        ASSERT_EQ(0, img.Create(2, 2));
        for (int i = 0; i < 4; i++)
            img.m_pData[i] = CPixel::FromBGRA(40, 50, 60, 255);
        ASSERT_EQ(0, img.SaveToFile(bmp.c_str()));
    }
    CountingDoc doc;
    MakeBackground(doc, 4, 4, Bgra(0, 0, 0, 255));
    CLayer* empty = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
    // The offset and name mark this layer, to show that importing into it replaces only the
    // picture.
    empty->m_x = 3;
    empty->SetName("keep");

    ASSERT_TRUE(doc.ImportImageAsLayer(bmp.c_str(), 1));  // into the empty layer
    EXPECT_EQ(2, doc.GetLayerCount());
    EXPECT_EQ(2u, empty->m_Image.m_nWidth);
    EXPECT_EQ(3, empty->m_x);
    EXPECT_EQ("keep", Name(empty));

    ASSERT_TRUE(doc.ImportImageAsLayer(bmp.c_str(), 1));  // now it has content: a new layer
    ASSERT_EQ(3, doc.GetLayerCount());
    CLayer* added = doc.GetLayer(2);
    // A new layer starts at the canvas origin and does not inherit the 3 of the layer it was
    // placed above.
    EXPECT_EQ(0, added->m_x);
    EXPECT_EQ(LayerN(2), Name(added));
    EXPECT_EQ(Bgra(40, 50, 60, 255), added->m_Image.GetPixel(1, 1));

    ASSERT_TRUE(doc.ImportImageAsLayer(bmp.c_str(), 0));  // the background always gets a new layer
    EXPECT_EQ(4, doc.GetLayerCount());

    EXPECT_FALSE(doc.ImportImageAsLayer(bmp.c_str(), 4));
    EXPECT_FALSE(doc.ImportImageAsLayer(bmp.c_str(), -1));
    // Lands at index 4, which was refused just before. The import below therefore fails because of
    // the missing file and not because of its index.
    CLayer* fresh = doc.InsertNewLayer(3, LAYER_KIND_IMAGE);
    EXPECT_FALSE(doc.ImportImageAsLayer(testutil::ScratchPath("nothing.bmp").c_str(), 4));
    EXPECT_EQ(5, doc.GetLayerCount());
    EXPECT_EQ(fresh, doc.GetLayer(4));
    EXPECT_EQ(4u, fresh->m_Image.m_nWidth);  // a failed decode leaves the empty layer as it was
}

}  // namespace
