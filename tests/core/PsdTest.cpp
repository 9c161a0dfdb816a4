/*
 * Feeds the PSD reader with small files built in memory and checks the document it fills, then
 * checks the writer byte by byte and through the reader. A test describes a picture, usually
 * starting from one shared three-layer file, damages or varies a single field, has it turned into
 * bytes, and reads those bytes back through a scratch file. Sample values are ramps, so an
 * expected colour can be worked out from a pixel's position and a plane or row read out of step
 * shows up as a wrong number. Changing the shared file's sizes, channel order or ramps therefore
 * changes the numbers in many tests.
 */
#include "tests/core/DocTestUtil.h"
#include "tests/core/PsdBuilder.h"

#include "tests/common/AllocWatch.h"
#include "tests/common/TestUtil.h"
#include "core/LayerDoc.h"
#include "core/PsdReader.h"
#include "core/PsdWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace doctest;
using psdtest::Channel;
using psdtest::File;
using psdtest::Layer;
using psdtest::Ramp;

namespace {

// Reads bytes as a PSD file into doc; the reader's error code in *error.
BOOL ReadBytes(const std::vector<uint8_t>& bytes, CLayerDoc* doc, int* error = nullptr, const char* name = "t.psd")
{
    // Calls that keep the default name write to the same scratch path, so the file of one loop
    // pass replaces that of the pass before it.
    std::string path = testutil::ScratchPath(name);
    // EXPECT and not ASSERT: the fatal macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(testutil::WriteFileBytes(path, bytes));
    CPsdReader reader;
    BOOL ok = reader.Read(path.c_str(), doc);
    if (error)
        *error = reader.m_nError;
    return ok;
}

// Builds a layer whose planes can be predicted: sample i is base + 3i in red, base + 40 + 3i in
// green, base + 80 + 3i in blue and 200 + i in alpha. Alpha comes first when present, so
// channels[1] is red in a layer with alpha, but channels[0] is red in one without. Tests that
// damage a channel by index rely on this order.
Layer RgbLayer(int top, int left, int bottom, int right, int base, bool alpha = true, int compression = 0)
{
    Layer l;
    l.top = top;
    l.left = left;
    l.bottom = bottom;
    l.right = right;
    int w = right - left, h = bottom - top;
    if (alpha)
        l.channels.push_back({-1, Ramp(w, h, 200, 1), compression});
    for (int id = 0; id < 3; id++)
        l.channels.push_back({id, Ramp(w, h, base + 40 * id, 3), compression});
    return l;
}

// A 6x4 RGB file of three layers: the bottom one off the origin (and flagged hidden, which
// the bottom layer ignores), a hidden one hanging off the canvas with key "lum " and no
// alpha channel, and a one-pixel one with an unknown key, a long name and a user mask.
File ThreeLayers(int compression, int depth = 8)
{
    File f;
    f.width = 6;
    f.height = 4;
    f.depth = depth;
    // Three pixels wide and two high at (1, 1), so it leaves a border of the 6 x 4 canvas
    // uncovered on all four sides.
    Layer bottom = RgbLayer(1, 1, 3, 4, 10, true, compression);
    bottom.flags = 0x02;
    bottom.name = "Bottom";
    // Also 3 x 2, from x 4 to 7 and y -1 to 1: it sticks out at the right and at the top, which
    // tests a negative offset as well.
    Layer upper = RgbLayer(-1, 4, 1, 7, 50, false, compression);
    upper.key = "lum ";
    upper.opacity = 128;
    upper.flags = 0x02;
    upper.name = "Upper layer";
    Layer tiny = RgbLayer(0, 0, 1, 1, 90, true, compression);
    tiny.key = "zzzz";
    tiny.name = std::string(34, 'n');
    tiny.maskLength = 20;
    tiny.maskTop = 1;
    tiny.maskLeft = 2;
    tiny.maskBottom = 3;
    tiny.maskRight = 5;
    // The plane has to match the mask rectangle set above: 5 - 2 = 3 wide and 3 - 1 = 2 high.
    // Channel id -2 carries the user mask, and its samples run from 7 to 62.
    tiny.channels.push_back({-2, Ramp(3, 2, 7, 11), compression});
    f.layers = {bottom, upper, tiny};
    f.merged = {Ramp(6, 4, 0, 1), Ramp(6, 4, 0, 1), Ramp(6, 4, 0, 1)};
    return f;
}

// The basic reading test: the bottom layer is spread over the whole canvas, while the layers above
// it keep their own size and offset. Both compressions must give the same values, since they store
// the same planes.
TEST(PsdReader, ThreeRgbLayersRawAndPackBits)
{
    for (int compression : {0, 1}) {
        SCOPED_TRACE("compression " + std::to_string(compression));
        CountingDoc doc;
        ASSERT_TRUE(ReadBytes(psdtest::Build(ThreeLayers(compression)), &doc));
        EXPECT_EQ(6, doc.m_nWidth);
        EXPECT_EQ(4, doc.m_nHeight);
        ASSERT_EQ(3, doc.GetLayerCount());

        CLayer* bottom = doc.GetLayer(0);
        EXPECT_EQ("Bottom", Name(bottom));
        EXPECT_EQ(1, bottom->m_bVisible);
        EXPECT_EQ(0, bottom->m_x);
        EXPECT_EQ(0, bottom->m_y);
        ASSERT_EQ(6u, bottom->m_Image.m_nWidth);
        ASSERT_EQ(4u, bottom->m_Image.m_nHeight);
        EXPECT_EQ(0u, bottom->m_Image.GetPixel(0, 0));  // outside its rectangle: transparent
        // its first pixel (red 10, green 50, blue 90, alpha 200) now at (1, 1)
        EXPECT_EQ(Bgra(90, 50, 10, 200), bottom->m_Image.GetPixel(1, 1));
        // The last pixel of the 3 x 2 rectangle: canvas (3, 2) is (2, 1) inside it, so i = 1 * 3 +
        // 2 = 5. Colours have risen by 5 * 3 = 15 and alpha by 5.
        EXPECT_EQ(Bgra(90 + 15, 50 + 15, 10 + 15, 205), bottom->m_Image.GetPixel(3, 2));

        CLayer* upper = doc.GetLayer(1);
        EXPECT_EQ("Upper layer", Name(upper));
        EXPECT_EQ(4, upper->m_x);
        EXPECT_EQ(-1, upper->m_y);
        EXPECT_EQ(3u, upper->m_Image.m_nWidth);
        // The key "lum " maps to blend mode 4; the unknown key of the third layer falls back to
        // mode 0 instead of failing the read.
        EXPECT_EQ(4, upper->m_nBlendMode);
        EXPECT_EQ(128, upper->m_nOpacity);
        EXPECT_EQ(0, upper->m_bVisible);
        EXPECT_EQ(Bgra(130, 90, 50, 255), upper->m_Image.GetPixel(0, 0));  // no alpha channel: opaque

        CLayer* tiny = doc.GetLayer(2);
        EXPECT_EQ(std::string(30, 'n'), Name(tiny));
        EXPECT_EQ(0, tiny->m_nBlendMode);
        EXPECT_EQ(1, tiny->m_bVisible);
        ASSERT_EQ(1, doc.GetMaskCount());
        // The document's mask list and the layer must point to the same mask object, not to two
        // equal ones.
        ASSERT_EQ(doc.GetMask(0), tiny->m_pMask);
        EXPECT_EQ(3u, tiny->m_pMask->m_nWidth);
        EXPECT_EQ(2u, tiny->m_pMask->m_nHeight);
        EXPECT_EQ(7 + 11 * 5, tiny->m_pMask->m_pData[5]);
        EXPECT_EQ(nullptr, bottom->m_pMask);
    }
}

TEST(PsdReader, UnicodeNameBlockGivesTheNameInTheCodePage)
{
    // GBK: U+56FE is CD BC, U+5C42 is B2 E3. Names hold at most 31 bytes and never half a
    // character; a character GBK lacks becomes '?'.
    const std::string tu = "\xCD\xBC", ceng = "\xB2\xE3";
    auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; i++)
            r += s;
        return r;
    };
    // The limit counts bytes, not characters. Twenty two-byte characters are cut to 15, which is
    // 30 bytes, because a 31st byte would be half a character. With a one-byte "a" in front the
    // same 15 fit exactly: 1 + 30 = 31. The character above U+FFFF takes two UTF-16 units but must
    // yield a single '?'. With no Unicode characters the Pascal name is used.
    struct Case {
        std::u16string unicode;
        std::string pascalName;
        bool blockBefore;
        std::string want;
    } cases[] = {
        {u"\u56FE\u5C42 1", "Layer 1", false, tu + ceng + " 1"},
        {u"\u56FE\u5C42", "\xE5\x9B\xBE\xE5\xB1\x82", false, tu + ceng},  // a UTF-8 Pascal name
        {u"\u56FE", "x", true, tu},                                           // found past other blocks
        {std::u16string(20, u'\u56FE'), "x", false, repeat(tu, 15)},
        {u"a" + std::u16string(20, u'\u56FE'), "x", false, "a" + repeat(tu, 15)},
        {std::u16string(40, u'n'), "x", false, std::string(31, 'n')},
        {u"A\u0E01\U0001F600B", "x", false, "A??B"},
        {std::u16string(u"ab\0", 3), "x", false, "ab"},  // a count that takes in a closing zero
        {u"", "Pascal", false, "Pascal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        File f = ThreeLayers(0);
        f.layers[1].name = c.pascalName;
        // Copies UTF-16 units one for one, so a surrogate pair goes into the file as two entries
        // and a closing zero is counted like any other unit.
        f.layers[1].unicodeName.assign(c.unicode.begin(), c.unicode.end());
        f.layers[1].blockBeforeName = c.blockBefore;
        CountingDoc doc;
        ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
        ASSERT_EQ(3, doc.GetLayerCount());
        EXPECT_EQ(c.want, Name(doc.GetLayer(1)));
        EXPECT_EQ("Bottom", Name(doc.GetLayer(0)));
        EXPECT_EQ(Bgra(130, 90, 50, 255), doc.GetLayer(1)->m_Image.GetPixel(0, 0));  // still in step
    }
}

// The 16-bit file holds the 8-bit samples in its high bytes and changing values in its low bytes.
// Equal pictures therefore show that the low bytes neither leak into the result nor round it.
TEST(PsdReader, SixteenBitsGiveTheHighBytes)
{
    for (int compression : {0, 1}) {
        CountingDoc eight, sixteen;
        ASSERT_TRUE(ReadBytes(psdtest::Build(ThreeLayers(compression, 8)), &eight));
        ASSERT_TRUE(ReadBytes(psdtest::Build(ThreeLayers(compression, 16)), &sixteen));
        ASSERT_EQ(3, sixteen.GetLayerCount());
        for (int i = 0; i < 3; i++) {
            const CLPImage &a = eight.GetLayer(i)->m_Image, &b = sixteen.GetLayer(i)->m_Image;
            ASSERT_EQ(a.m_nWidth, b.m_nWidth);
            EXPECT_EQ(0, memcmp(a.m_pData, b.m_pData, a.m_nWidth * a.m_nHeight * 4)) << i;
        }
        // Six bytes are the whole 3 x 2 mask, one byte a pixel.
        EXPECT_EQ(0, memcmp(eight.GetMask(0)->m_pData, sixteen.GetMask(0)->m_pData, 6));
    }
}

TEST(PsdReader, ZlibChannelsGiveTheSamePicturesAsRaw)
{
    // 2 is zlib, 3 zlib of the differences along each row (16-bit ones borrow across bytes)
    for (int depth : {8, 16}) {
        // The raw file of the same depth is the reference, so a mismatch points to the
        // decompression and not to the handling of 16-bit samples.
        CountingDoc raw;
        ASSERT_TRUE(ReadBytes(psdtest::Build(ThreeLayers(0, depth)), &raw));
        for (int compression : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " compression " << compression);
            CountingDoc doc;
            ASSERT_TRUE(ReadBytes(psdtest::Build(ThreeLayers(compression, depth)), &doc));
            ASSERT_EQ(3, doc.GetLayerCount());
            for (int i = 0; i < 3; i++) {
                const CLPImage &a = raw.GetLayer(i)->m_Image, &b = doc.GetLayer(i)->m_Image;
                ASSERT_EQ(a.m_nWidth, b.m_nWidth);
                ASSERT_EQ(a.m_nHeight, b.m_nHeight);
                EXPECT_EQ(0, memcmp(a.m_pData, b.m_pData, a.m_nWidth * a.m_nHeight * 4)) << i;
            }
            ASSERT_EQ(1, doc.GetMaskCount());
            EXPECT_EQ(0, memcmp(raw.GetMask(0)->m_pData, doc.GetMask(0)->m_pData, 6));
        }
    }
}

TEST(PsdReader, ZlibChannelOfTheWrongSizeIsRefused)
{
    // The first two cases are sound zlib streams that inflate to 7 or 5 bytes where the 3 x 2
    // layer needs 6, so a reader that looks just at the zlib status would accept them. The other
    // two break the stream itself: one loses its last byte, the other holds plain samples under
    // the zlib label.
    struct Case {
        const char* what;
        std::function<void(Channel&)> damage;
    } cases[] = {
        {"one byte too many", [](Channel& c) { c.plane.push_back(1); }},
        {"one byte too few", [](Channel& c) { c.plane.pop_back(); }},
        {"stream cut short", [](Channel& c) { c.lengthDelta = -1; }},
        {"raw data labelled zlib",
         [](Channel& c) {
             c.compression = 0;
             c.label = 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File f = ThreeLayers(2);
        c.damage(f.layers[0].channels[1]);
        CountingDoc doc;
        int error = 0;
        EXPECT_FALSE(ReadBytes(psdtest::Build(f), &doc, &error));
        EXPECT_EQ(PSD_ERR_READ, error);
    }
}

TEST(PsdReader, GreyLayersFillAllThreeColours)
{
    File f;
    f.mode = 1;
    f.channels = 1;
    Layer l;
    l.bottom = 3;
    l.right = 4;
    // Channel 1 is all zeros and would show as a missing green if the reader took it for a colour
    // here. The expected pixel is grey, so a grey file draws its three colours from channel 0
    // alone. Pixel (1, 0) is i = 1: 30 + 2 = 32, alpha 100 + 1 = 101.
    l.channels = {{0, Ramp(4, 3, 30, 2)}, {-1, Ramp(4, 3, 100, 1)}, {1, Ramp(4, 3, 0, 0)}};
    // Two layers, because a file with a positive count of one takes its picture from the merged
    // planes and would not exercise the layer channels.
    f.layers = {l, l};
    f.merged = {Ramp(4, 3, 0, 0)};
    CountingDoc doc;
    ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
    ASSERT_EQ(2, doc.GetLayerCount());
    EXPECT_EQ(Bgra(32, 32, 32, 101), doc.GetLayer(1)->m_Image.GetPixel(1, 0));
}

TEST(PsdReader, FlatFileGivesOneBackgroundLayerFromMergedPicture)
{
    struct Case {
        int mode, channels, depth, compression;
        bool noSection;
    } cases[] = {
        {3, 3, 8, 0, true}, {3, 3, 8, 1, true}, {3, 4, 8, 1, false},  // an extra alpha plane after the colours
        {3, 3, 16, 1, true}, {1, 1, 8, 0, true}, {1, 2, 16, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " channels " << c.channels << " depth " << c.depth
                                        << " compression " << c.compression);
        File f;
        f.mode = c.mode;
        f.channels = c.channels;
        f.depth = c.depth;
        f.width = 5;
        f.height = 2;
        f.noLayerSection = c.noSection;  // otherwise: a layer section with no layers in it
        f.mergedCompression = c.compression;
        for (int p = 0; p < c.channels; p++)
            f.merged.push_back(Ramp(5, 2, 20 + 60 * p, 1));
        CountingDoc doc;
        ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
        ASSERT_EQ(1, doc.GetLayerCount());
        CLayer* layer = doc.GetLayer(0);
        EXPECT_EQ("BackGround ", Name(layer));
        ASSERT_EQ(5u, layer->m_Image.m_nWidth);
        // Pixel (4, 1) of a picture 5 wide is i = 9, so plane p holds 20 + 60p + 9: 29, 89 and 149
        // for red, green and blue. In the cases with an extra plane, its value there (209 for RGB,
        // 89 for grey) must not turn up as alpha; the layer is opaque.
        DWORD want = c.mode == 3 ? Bgra(20 + 120 + 9, 20 + 60 + 9, 20 + 9, 255) : Bgra(29, 29, 29, 255);
        EXPECT_EQ(want, layer->m_Image.GetPixel(4, 1));
    }
}

TEST(PsdReader, NegativeCountKeepsTheBottomLayersTransparency)
{
    // With a transparency channel the bottom layer keeps it, and is transparent outside its
    // rectangle; without one it is laid over white, opaque.
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "transparency channel" : "none");
        File f = ThreeLayers(0);
        f.negativeCount = true;
        // The first channel is the alpha one, so erasing it leaves red, green and blue; the
        // assertion below guards that assumption about the order.
        if (!alpha)
            f.layers[0].channels.erase(f.layers[0].channels.begin());
        ASSERT_EQ(alpha ? -1 : 0, f.layers[0].channels[0].id);
        CountingDoc doc;
        ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
        ASSERT_EQ(3, doc.GetLayerCount());
        CLayer* bottom = doc.GetLayer(0);
        EXPECT_EQ("Bottom", Name(bottom));
        ASSERT_EQ(6u, bottom->m_Image.m_nWidth);
        EXPECT_EQ(alpha ? 0u : Bgra(255, 255, 255, 255), bottom->m_Image.GetPixel(0, 0));
        EXPECT_EQ(Bgra(90, 50, 10, alpha ? 200 : 255), bottom->m_Image.GetPixel(1, 1));
        EXPECT_EQ(Bgra(90 + 15, 50 + 15, 10 + 15, alpha ? 205 : 255), bottom->m_Image.GetPixel(3, 2));
    }
}

TEST(PsdReader, SingleLayerTakesTheMergedPicture)
{
    File f;
    f.width = 4;
    f.height = 3;
    Layer l = RgbLayer(0, 1, 2, 3, 10);  // 2x2 at (1, 0), alpha 200 + i
    l.name = "Only";
    l.opacity = 100;
    l.key = "mul ";
    f.layers = {l};
    f.merged = {Ramp(4, 3, 100, 1), Ramp(4, 3, 150, 1), Ramp(4, 3, 200, 1)};
    CountingDoc doc;
    ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
    ASSERT_EQ(1, doc.GetLayerCount());
    CLayer* layer = doc.GetLayer(0);
    EXPECT_EQ("BackGround ", Name(layer));
    ASSERT_EQ(4u, layer->m_Image.m_nWidth);
    // colours from the merged picture, and opaque as it is, also outside the layer's rectangle
    EXPECT_EQ(Bgra(200, 150, 100, 255), layer->m_Image.GetPixel(0, 0));
    // Here i = 5, so the merged red is 105. The layer's own red at this spot would be 10 + 3 * 2 =
    // 16 and its alpha 202, which makes the source of the pixel unmistakable.
    EXPECT_EQ(Bgra(205, 155, 105, 255), layer->m_Image.GetPixel(1, 1));
    EXPECT_EQ(Bgra(206, 156, 106, 255), layer->m_Image.GetPixel(2, 1));
    EXPECT_EQ(Bgra(211, 161, 111, 255), layer->m_Image.GetPixel(3, 2));
    // the picture already shows the layer's opacity and blending: not applied twice
    EXPECT_EQ(255, layer->m_nOpacity);
    EXPECT_EQ(0, layer->m_nBlendMode);
}

TEST(PsdReader, EmptyLayerBecomesOneInvisiblePixel)
{
    File f = ThreeLayers(1);
    Layer empty;
    // Equal edges give a rectangle without area. That is valid, unlike an inverted one, which the
    // reader refuses.
    empty.top = empty.bottom = 2;
    empty.left = empty.right = 3;
    empty.name = "Empty";
    empty.opacity = 200;
    for (int id = -1; id < 3; id++)
        empty.channels.push_back({id, {}});
    // Placed between two real layers, since its channels still have entries and data of their own;
    // if the reader skipped them, the layers that follow would decode from the wrong place.
    f.layers.insert(f.layers.begin() + 1, empty);
    CountingDoc doc;
    ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
    ASSERT_EQ(4, doc.GetLayerCount());
    CLayer* layer = doc.GetLayer(1);
    EXPECT_EQ("Empty", Name(layer));
    EXPECT_EQ(1u, layer->m_Image.m_nWidth);
    EXPECT_EQ(1u, layer->m_Image.m_nHeight);
    EXPECT_EQ(0u, layer->m_Image.GetPixel(0, 0));
    // The stored opacity was 200. It is dropped to 0, so the pixel standing in for the empty layer
    // cannot show.
    EXPECT_EQ(0, layer->m_nOpacity);
    EXPECT_EQ("Upper layer", Name(doc.GetLayer(2)));  // the layers after it still line up
    EXPECT_EQ(Bgra(130, 90, 50, 255), doc.GetLayer(2)->m_Image.GetPixel(0, 0));
}

TEST(PsdReader, KeepsTheBottom32Of40Layers)
{
    File f;
    for (int i = 0; i < 40; i++) {
        // One-pixel layers that alternate between raw and PackBits, with the layer's number as the
        // base colour, so a picture can be matched to its name. The last one kept, number 31, is
        // red 31, green 71 and blue 111.
        Layer l = RgbLayer(0, i % 4, 1, i % 4 + 1, i, true, i % 2);
        l.name = "n" + std::to_string(i);
        f.layers.push_back(l);
    }
    f.merged = {Ramp(4, 3, 0, 0), Ramp(4, 3, 0, 0), Ramp(4, 3, 0, 0)};
    CountingDoc doc;
    ASSERT_TRUE(ReadBytes(psdtest::Build(f), &doc));
    ASSERT_EQ(32, doc.GetLayerCount());
    EXPECT_EQ("n31", Name(doc.GetLayer(31)));
    EXPECT_EQ(Bgra(31 + 80, 31 + 40, 31, 200), doc.GetLayer(31)->m_Image.GetPixel(0, 0));
}

TEST(PsdReader, RefusesOtherColourModesAndMissingFiles)
{
    for (int mode : {0, 2, 4, 7, 9}) {
        File f = ThreeLayers(0);
        f.mode = mode;
        CountingDoc doc;
        int error = 0;
        EXPECT_FALSE(ReadBytes(psdtest::Build(f), &doc, &error)) << mode;
        EXPECT_EQ(PSD_ERR_READ, error);
    }
    CPsdReader reader;
    CountingDoc doc;
    // A file that cannot be opened has its own error code, apart from the one for contents that
    // were refused.
    EXPECT_FALSE(reader.Read(testutil::ScratchPath("none.psd").c_str(), &doc));
    EXPECT_EQ(PSD_ERR_OPEN, reader.m_nError);
}

TEST(PsdReader, RefusesDamagedFiles)
{
    // Every case damages a fresh copy of the same sound file, so one fault at a time is tested. A
    // raw channel of the 3 x 2 bottom layer is stored with length 8, two bytes of compression
    // field and six samples; taking off 7 leaves 1, too short even for the field, and taking off 1
    // leaves a sample missing.
    struct Case {
        const char* what;
        std::function<void(File&)> damage;
    } cases[] = {
        {"version 2", [](File& f) { f.version = 2; }},
        {"width 0", [](File& f) { f.width = 0; }},
        {"width 30001", [](File& f) { f.width = 30001; }},
        {"depth 32", [](File& f) { f.depth = 32; }},
        {"depth 1", [](File& f) { f.depth = 1; }},
        {"no channels", [](File& f) { f.channels = 0; }},
        {"inverted layer", [](File& f) { std::swap(f.layers[1].left, f.layers[1].right); }},
        {"huge layer, little data",
         [](File& f) {
             // With the top at -1 and the left at 4 the layer becomes 29995 x 30000. Neither side
             // is over 30000, so the refusal has to come from comparing the size with the data and
             // not from a limit on the sides.
             f.layers[1].bottom = 29999;
             f.layers[1].right = 29999;
         }},
        {"channel length 1", [](File& f) { f.layers[0].channels[1].lengthDelta = -7; }},
        {"channel length 0", [](File& f) { f.layers[0].channels[1].lengthDelta = -100; }},
        {"channel past the end", [](File& f) { f.layers[2].channels[0].lengthDelta = 5000; }},
        {"raw channel short", [](File& f) { f.layers[0].channels[2].lengthDelta = -1; }},
        {"mask data 36", [](File& f) { f.layers[2].maskLength = 36; }},
        {"user mask without mask data", [](File& f) { f.layers[2].maskLength = 0; }},
        {"inverted mask", [](File& f) { std::swap(f.layers[2].maskTop, f.layers[2].maskBottom); }},
        {"more layers counted than stored", [](File& f) { f.countOverride = 5; }},
        {"layer info longer than its section", [](File& f) { f.layerInfoDelta = 1000; }},
        {"layer info cut short", [](File& f) { f.layerInfoDelta = -30; }},
        {"pixels without channels", [](File& f) { f.layers[1].channels.clear(); }},
        {"offset past any canvas",
         [](File& f) {
             // The width stays 3, so the planes still fit the rectangle and the position alone is
             // out of bounds.
             f.layers[1].left = 0x7FFFFFF0;
             f.layers[1].right = 0x7FFFFFF3;
         }},
        {"too many channels",
         [](File& f) {
             // The layer already has four channels, so this makes 64 in total.
             for (int i = 0; i < 60; i++)
                 f.layers[0].channels.push_back({5, Ramp(3, 2, 0, 0)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File f = ThreeLayers(0);
        c.damage(f);
        CountingDoc doc;
        int error = 0;
        EXPECT_FALSE(ReadBytes(psdtest::Build(f), &doc, &error));
        EXPECT_EQ(PSD_ERR_READ, error);
    }
}

TEST(PsdReader, RefusesCanvasLargerThanItsMergedPicture)
{
    // A few hundred bytes must not make the reader build a picture of hundreds of megabytes.
    for (bool flat : {true, false}) {
        File f = ThreeLayers(0);
        f.noLayerSection = flat;
        // The header alone grows; the merged planes keep their 24 samples each, while the declared
        // canvas would need 400 million per plane.
        f.width = 20000;
        f.height = 20000;
        CountingDoc doc;
        EXPECT_FALSE(ReadBytes(psdtest::Build(f), &doc)) << flat;
    }
    File cut = ThreeLayers(0);
    std::vector<uint8_t> bytes = psdtest::Build(cut);
    bytes.resize(bytes.size() - 1);  // merged picture one byte short
    CountingDoc doc;
    EXPECT_FALSE(ReadBytes(bytes, &doc));
}

TEST(PsdReader, RefusesShortPackBitsData)
{
    File f = ThreeLayers(1);
    // This layer has no alpha, so channel 0 is red. The shortened length takes the last byte from
    // its final row.
    f.layers[1].channels[0].lengthDelta = -1;  // the last row decodes one byte short
    CountingDoc doc;
    EXPECT_FALSE(ReadBytes(psdtest::Build(f), &doc));

    File flat;
    flat.noLayerSection = true;
    flat.mergedCompression = 1;
    flat.merged = {Ramp(4, 3, 0, 1), Ramp(4, 3, 0, 1), Ramp(4, 3, 0, 1)};
    std::vector<uint8_t> bytes = psdtest::Build(flat);
    bytes.pop_back();
    CountingDoc flatDoc;
    EXPECT_FALSE(ReadBytes(bytes, &flatDoc));
}

// Files whose data cannot fill what they declare, or that declare more than the program can
// hold, are refused before anything of that size is allocated.
TEST(PsdReader, RefusesBeforeAllocatingWhatItsDataCannotFill)
{
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    } const cases[] = {
        {"row byte counts of 64 KB for rows of one byte",
         [] {
             // A flat 1-pixel-wide picture, PackBits: every row count says 0xFFFF, almost 2 GB
             // in all, in a file of 130 KB.
             File f;
             f.noLayerSection = true;
             f.width = 1;
             f.height = 10922;
             f.mergedCompression = 1;
             f.merged = {Ramp(1, 10922, 0, 0), Ramp(1, 10922, 0, 0), Ramp(1, 10922, 0, 0)};
             std::vector<uint8_t> b = psdtest::Build(f);
             // Offset of the first row count, 46: the 26-byte header, an empty colour table's
             // length, the resources' length and their 6 bytes, the zero length of the layer
             // section, and the compression field.
             const size_t counts = 26 + 4 + 4 + 6 + 4 + 2;  // the builder's 6 bytes of resources
             // Two bytes for each of 3 * 10922 = 32766 rows. Their sum, 32766 * 65535 =
             // 2147319810, still fits a signed 32-bit integer; with one more row per plane it
             // would not, so the total looks plausible and has to be checked against the file's
             // size.
             std::fill(b.begin() + counts, b.begin() + counts + 2 * 10922 * 3, 0xFF);
             return b;
         }},
        {"a layer of 8000 x 8000 whose channels are not in the file",
         [] {
             // Each channel claims 1.1 MB, enough for 8000 rows of PackBits; the file holds 6 bytes.
             File f = ThreeLayers(0);
             // From top -1 and left 4 these edges give 8000 x 8000. A PackBits row of 8000 equal
             // bytes takes 63 runs, 126 bytes, and 8000 such rows with their counts come to
             // 1024000 bytes, which is below the claimed length.
             f.layers[1].bottom = 7999;
             f.layers[1].right = 8004;
             for (Channel& c : f.layers[1].channels)
                 c.lengthDelta = 1100000;
             return psdtest::Build(f);
         }},
        {"a canvas larger than the program can hold, with the data to fill it",
         [] {
             // 4480 x 30000 PackBits rows of 35 runs each: 6.3 MB of file for 537 MB of picture.
             File f;
             f.noLayerSection = true;
             f.mergedCompression = 1;
             std::vector<uint8_t> b = psdtest::Build(f);
             const uint32_t w = 4480, h = 30000;
             for (int i = 0; i < 4; i++) {
                 // Height and width are written straight into the header, at offsets 14 and 18,
                 // highest byte first, so the file can be built without making planes of that
                 // size.
                 b[14 + i] = (uint8_t)(h >> (24 - 8 * i));
                 b[18 + i] = (uint8_t)(w >> (24 - 8 * i));
             }
             // A run covers at most 128 bytes, so a row of 4480 needs 35 runs of two bytes. With
             // two bytes of count per row, the size is 46 + 180000 + 6300000 = 6480046. The added
             // bytes are zeros; the length is what counts here.
             b.resize(26 + 4 + 4 + 6 + 4 + 2 + 2 * h * 3 + 3 * h * 2 * 35);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.make();
        CountingDoc doc;
        int error = 0;
        // Created after the file's bytes, so that making them is not measured along with the read.
        testutil::AllocWatch watch;
        EXPECT_FALSE(ReadBytes(bytes, &doc, &error));
        EXPECT_EQ(PSD_ERR_READ, error);
        // The limit leaves room for a copy of the whole file plus 16 MB. The pictures declared
        // above would need far more: 8000 x 8000 at four bytes a pixel is 256 MB.
        EXPECT_LT(watch.Largest(), bytes.size() + (16u << 20));
    }
}

TEST(PsdReader, EveryTruncationIsRefusedCleanly)
{
    for (const std::vector<uint8_t>& whole : {psdtest::Build(ThreeLayers(1)), psdtest::Build(ThreeLayers(0, 16))}) {
        // Starts with the empty file and stops one byte before the whole one, so the cuts fall
        // inside every field of the header, the layer records, the channel data and the merged
        // planes.
        for (size_t n = 0; n < whole.size(); n++) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
            CountingDoc doc;
            // A file may lose its tail of merged planes and still be whole as far as a
            // layered read goes; anything shorter must be refused.
            BOOL ok = ReadBytes(cut, &doc);
            if (ok) {
                // 144 bytes are three planes of 6 x 4 two-byte samples, exactly the merged picture
                // of the 16-bit file. For the 8-bit file, whose merged picture takes 72 bytes, the
                // bound is looser.
                EXPECT_GE(n, whole.size() - 3 * 6 * 4 * 2) << n;
            }
        }
    }
}

TEST(PsdUnpackBits, RunsLiteralsAndLimits)
{
    // A header below 128 is followed by that many plus one literal bytes, one above 128 by a byte
    // to repeat 257 minus header times, and 128 does nothing. So 3 announces four literals and
    // 0x81, which is 129, gives 128 repeats. The result is the number of bytes produced, also when
    // the input or the output ends early.
    struct Case {
        std::vector<uint8_t> in;
        int outSize;
        std::vector<uint8_t> out;
    } cases[] = {
        {{128}, 8, {}},                        // no-op header
        {{128, 1, 5, 6, 128}, 8, {5, 6}},
        {{0xFE, 9}, 8, {9, 9, 9}},             // 257 - 254 = 3 repeats
        {{0x81, 4}, 200, std::vector<uint8_t>(128, 4)},
        {{0xFE, 9}, 2, {9, 9}},                // a run stops at the end of the output
        {{3, 1, 2, 3, 4}, 2, {1, 2}},          // so does a literal
        {{3, 1, 2}, 8, {1, 2}},                // a literal cut by the end of the input
        {{0xFE}, 8, {}},                       // a run without its byte
    };
    for (const Case& c : cases) {
        // Four bytes beyond the stated output size are filled with a marker, so that a write past
        // the end is caught by the loop below and does not corrupt memory.
        std::vector<uint8_t> out((size_t)c.outSize + 4, 0xEE);
        int n = CPsdReader::UnpackBits(out.data(), c.outSize, c.in.data(), (int)c.in.size());
        ASSERT_EQ((int)c.out.size(), n);
        EXPECT_TRUE(std::equal(c.out.begin(), c.out.end(), out.begin()));
        for (size_t i = (size_t)c.outSize; i < out.size(); i++)
            EXPECT_EQ(0xEE, out[i]) << "written past the output";
    }
}

// --- writer ---

std::vector<uint8_t> WriteImage(const std::vector<DWORD>& pixels, int w, int h)
{
    // Expects exactly w * h pixels: fewer would leave part of the image unset and more would run
    // past it.
    CLPImage img;
    EXPECT_EQ(0, img.Create((UINT)w, (UINT)h));
    for (size_t i = 0; i < pixels.size(); i++)
        img.m_pData[i] = CPixel::FromValue(pixels[i]);
    std::string path = testutil::ScratchPath("w.psd");
    CPsdWriter writer;
    EXPECT_TRUE(writer.Write(path.c_str(), &img));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(testutil::ReadFileBytes(path, &bytes));
    return bytes;
}

// The expected file, spelled out from the layout table.
std::vector<uint8_t> ExpectedFile(const std::vector<DWORD>& px, uint32_t w, uint32_t h)
{
    // Lays the file out on its own, without calling the writer, so that a mistake in the writer
    // cannot also change the expectation. Statements follow the order of the file.
    std::vector<uint8_t> e;
    auto u8 = [&](int v) { e.push_back((uint8_t)v); };
    auto u16 = [&](int v) { u8(v >> 8); u8(v); };
    auto u32 = [&](uint32_t v) { u16((int)(v >> 16)); u16((int)(v & 0xFFFF)); };
    auto str = [&](const char* s) {
        for (; *s; s++)
            e.push_back((uint8_t)*s);
    };
    // c is the stored length of one channel: two bytes of compression field plus n samples,
    // rounded up to an even number. Three pixels give 6 and two pixels give 4.
    uint32_t n = w * h, c = (n + 2 + 1) & ~1u;
    // Pixels are DWORDs with blue in the lowest byte, so k is 0 for blue, 1 for green, 2 for red
    // and 3 for alpha.
    auto byteOf = [&](size_t i, int k) { return (int)((px[i] >> (8 * k)) & 0xFF); };
    str("8BPS"); u16(1); for (int i = 0; i < 6; i++) u8(0); u16(4); u32(h); u32(w); u16(8); u16(3);
    u32(0); u32(0);
    // The layer info holds 2 bytes of count, a 118-byte record and four channels of c bytes, hence
    // 4c + 120. The section adds that length field and the closing mask length, 8 bytes more. The
    // count 0xFFFF is -1: one layer, with the sign telling that the merged picture has
    // transparency.
    u32(4 * c + 128); u32(4 * c + 120); u16(0xFFFF);
    u32(0); u32(0); u32(h); u32(w); u16(4);
    u16(0xFFFF); u32(c); u16(0); u32(c); u16(1); u32(c); u16(2); u32(c);
    // The 60 bytes of extra data are a zero mask length (4), the length of the blending ranges
    // (4), the ranges (40) and the name padded to 12: its length byte, nine letters and two zeros.
    str("8BIMnorm"); u8(255); u8(0); u8(0x20); u8(0); u32(60); u32(0); u32(40);
    for (int i = 0; i < 10; i++) { u16(0); u16(0xFFFF); }
    u8(9); str("Fennlight"); u8(0); u8(0);
    // Must follow the order of the channel ids in the record above, -1, 0, 1, 2, because the data
    // carries no ids of its own.
    for (int k : {3, 2, 1, 0}) {  // alpha, red, green, blue
        u16(0);
        for (size_t i = 0; i < n; i++) u8(byteOf(i, k));
        // The padding byte is part of c, so leaving it out would shift the channels that follow.
        if (n % 2) u8(0);
    }
    u32(0); u16(0);
    // The merged picture puts alpha last, not first, and its planes are not padded.
    for (int k : {2, 1, 0, 3})  // red, green, blue, alpha
        for (size_t i = 0; i < n; i++) u8(byteOf(i, k));
    return e;
}

TEST(PsdWriter, ByteExactLayouts)
{
    const std::vector<DWORD> three = {Bgra(1, 2, 3, 4), Bgra(5, 6, 7, 8), Bgra(9, 10, 11, 12)};
    std::vector<uint8_t> got = WriteImage(three, 3, 1);
    // For three pixels c is 6: 34 bytes up to the layer section, 8 of lengths, 120 of count and
    // record, 24 of channels, 6 of closing fields and 12 merged samples make 204.
    ASSERT_EQ(204u, got.size());
    EXPECT_EQ(ExpectedFile(three, 3, 1), got);
    EXPECT_EQ(144, (got[38] << 24 | got[39] << 16 | got[40] << 8 | got[41]));  // layer info length
    EXPECT_EQ(3, got[204 - 12]);  // the red plane starts with byte 2 of the first pixel

    // An even pixel count, where the channels need no padding byte.
    const std::vector<DWORD> two = {Bgra(1, 2, 3, 4), Bgra(5, 6, 7, 8)};
    got = WriteImage(two, 2, 1);
    EXPECT_EQ(ExpectedFile(two, 2, 1), got);
    EXPECT_EQ(26u + 8 + 4 + 4 + 2 + 118 + 16 + 4 + 2 + 8, got.size());
}

TEST(PsdWriter, RefusesWhatItCannotWriteAndLeavesNoFile)
{
    CPsdWriter writer;
    CLPImage img;
    ASSERT_EQ(0, img.Create(2, 2));
    memset(img.m_pData, 0, 16);
    std::string inMissingFolder = testutil::ScratchPath("no-such-folder/x.psd");
    EXPECT_FALSE(writer.Write(inMissingFolder.c_str(), &img));
    CLPImage empty;
    std::string path = testutil::ScratchPath("empty.psd");
    EXPECT_FALSE(writer.Write(path.c_str(), &empty));
    EXPECT_FALSE(testutil::FileExists(path));
#ifndef _WIN32
    // A full disk must not look like a saved picture. Through a link: the writer removes
    // what it could not finish, and that must not be the device itself.
    std::string link = testutil::ScratchPath("full.psd");
    // Clears a link left by an earlier run, since symlink fails if the name exists. Removing a
    // link does not touch its target.
    remove(link.c_str());
    ASSERT_EQ(0, symlink("/dev/full", link.c_str()));
    EXPECT_FALSE(writer.Write(link.c_str(), &img));
    EXPECT_FALSE(testutil::FileExists(link));
    EXPECT_TRUE(testutil::FileExists("/dev/full"));
#endif
}

TEST(PsdRoundTrip, WriterOutputReadsBack)
{
    // A cut-out: transparent, partly and fully opaque pixels, each keeping its colour.
    CLPImage img;
    ASSERT_EQ(0, img.Create(5, 3));
    // The cast keeps the low byte of 40 * i, so every third pixel has alpha 0, 120, 240, 104 and
    // 224 in turn. Pixel 0 is fully transparent yet has the colours 0, 100 and 250, which must
    // survive as well.
    for (int i = 0; i < 15; i++)
        img.m_pData[i] = CPixel::FromBGRA((BYTE)(i * 3), (BYTE)(100 + i), (BYTE)(250 - i), (BYTE)(i % 3 ? 255 : 40 * i));
    std::string path = testutil::ScratchPath("round.psd");
    CPsdWriter writer;
    ASSERT_TRUE(writer.Write(path.c_str(), &img));
    CountingDoc doc;
    // Gives the document a 2 x 2 picture first, so the size and layer count checked below show
    // that opening replaced it and did not add to it.
    MakeBackground(doc, 2, 2, 0);
    ASSERT_TRUE(doc.OpenImageFile(path.c_str()));
    ASSERT_EQ(1, doc.GetLayerCount());
    // The layer's own name and transparency come back, because the writer stores its count as -1.
    // A lone layer with a positive count would become an opaque background made from the merged
    // picture.
    EXPECT_EQ("Fennlight", Name(doc.GetLayer(0)));
    EXPECT_EQ(5, doc.m_nWidth);
    EXPECT_EQ(3, doc.m_nHeight);
    EXPECT_EQ(0, memcmp(img.m_pData, doc.GetLayer(0)->m_Image.m_pData, 15 * 4));
}

TEST(PsdOpen, DamagedPsdKeepsTheDocument)
{
    File f = ThreeLayers(1);
    // Blue of the topmost layer, after alpha, red and green. The two layers below it are intact,
    // so a reader that filled the open document as it went would already have changed it by the
    // time the fault shows.
    f.layers[2].channels[3].lengthDelta = 9000;
    std::string path = testutil::ScratchPath("damaged.psd");
    ASSERT_TRUE(testutil::WriteFileBytes(path, psdtest::Build(f)));
    CountingDoc doc;
    MakeBackground(doc, 3, 3, Bgra(1, 2, 3, 255));
    EXPECT_FALSE(doc.OpenImageFile(path.c_str()));
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(3, doc.m_nWidth);
    EXPECT_EQ(0, doc.GetMaskCount());
}

}  // namespace
