// Damaged files: cut short, corrupted, or declaring a picture far larger than the data. Each
// must be refused with no image left behind, and file type detection must survive them.
// Under the sanitizer build any read past the file's buffer fails these tests too.
#include "tests/common/AllocWatch.h"
#include "tests/lpimg/CodecTestUtil.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace codectest;

namespace {

enum class Fmt { Bmp, Png, Gif, Tiff, Tga, Pcx, Jpeg };

struct Sample {
    const char* file;
    Fmt fmt;
};

const Sample kSamples[] = {
    {"bmp32_alpha.bmp", Fmt::Bmp},
    {"bmp24_topdown.bmp", Fmt::Bmp},
    {"bmp16_555.bmp", Fmt::Bmp},
    {"bmp8.bmp", Fmt::Bmp},
    {"bmp1.bmp", Fmt::Bmp},
    {"bmp4_os2.bmp", Fmt::Bmp},
    {"png_rgba.png", Fmt::Png},
    {"png_palette.png", Fmt::Png},
    {"png_grey16.png", Fmt::Png},
    {"gif_transparent.gif", Fmt::Gif},
    {"gif_animated.gif", Fmt::Gif},
    {"gif_interlaced.gif", Fmt::Gif},
    {"gif_offset.gif", Fmt::Gif},
    {"tiff_rgb_lzw.tif", Fmt::Tiff},
    {"tiff_palette4.tif", Fmt::Tiff},
    {"tiff_rgba_assoc.tif", Fmt::Tiff},
    {"tga_rle_bottomleft.tga", Fmt::Tga},
    {"tga_raw_topleft.tga", Fmt::Tga},
    {"tga_mapped_rle.tga", Fmt::Tga},
    {"tga_grey.tga", Fmt::Tga},
    {"pcx8.pcx", Fmt::Pcx},
    {"pcx24.pcx", Fmt::Pcx},
    {"pcx32.pcx", Fmt::Pcx},
    {"jpeg_baseline.jpg", Fmt::Jpeg},
    {"jpeg_progressive.jpg", Fmt::Jpeg},
    {"jpeg_cmyk.jpg", Fmt::Jpeg},
    {"jpeg_grey.jpg", Fmt::Jpeg},
};

// ---- a little knowledge of each layout, enough to find and patch fields ----

uint32_t Crc32(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Offset of a PNG chunk's length field.
size_t PngChunk(const Bytes& b, const char* type)
{
    for (size_t p = 8; p + 12 <= b.size(); p += 12 + ((size_t)Be16(b, p) << 16 | Be16(b, p + 2)))
        if (memcmp(&b[p + 4], type, 4) == 0)
            return p;
    ADD_FAILURE() << "no " << type << " chunk";
    return 8;
}

size_t PngChunkLength(const Bytes& b, size_t chunk) { return (size_t)Be16(b, chunk) << 16 | Be16(b, chunk + 2); }

void FixPngCrc(Bytes& b, size_t chunk)
{
    const size_t len = PngChunkLength(b, chunk);
    PutBe32(b, chunk + 8 + len, Crc32(&b[chunk + 4], len + 4));
}

struct GifFrame {
    size_t descriptor;  // the 0x2C byte
    size_t codeSize;    // the LZW minimum code size byte
    size_t end;         // just past the block terminator
};

GifFrame FirstGifFrame(const Bytes& b)
{
    size_t p = 13;
    if (b[10] & 0x80)
        p += 3u << ((b[10] & 7) + 1);
    auto skipBlocks = [&](size_t q) {
        while (q < b.size() && b[q])
            q += 1 + b[q];
        return q + 1;
    };
    while (p < b.size() && b[p] == 0x21)
        p = skipBlocks(p + 2);
    if (p >= b.size() || b[p] != 0x2C) {
        ADD_FAILURE() << "no image descriptor";
        return {13, 13, b.size()};
    }
    size_t q = p + 10;
    if (b[p + 9] & 0x80)
        q += 3u << ((b[p + 9] & 7) + 1);
    return {p, q, skipBlocks(q + 1)};
}

// Offset of a TIFF directory entry (little-endian files, as ours are).
size_t TiffEntry(const Bytes& b, int tag)
{
    const size_t ifd = Le32(b, 4);
    const size_t n = Le16(b, ifd);
    for (size_t i = 0; i < n; ++i)
        if ((int)Le16(b, ifd + 2 + 12 * i) == tag)
            return ifd + 2 + 12 * i;
    ADD_FAILURE() << "no tag " << tag;
    return ifd + 2;
}

void SetTiffValue(Bytes& b, int tag, uint32_t v)
{
    const size_t e = TiffEntry(b, tag);
    if (Le16(b, e + 2) == 3)
        PutLe16(b, e + 8, v & 0xFFFF);
    else
        PutLe32(b, e + 8, v);
}

// End of the directory, the strips and every value the picture depends on; whatever lies
// beyond (resolution, colorimetry) can go without losing a pixel.
size_t TiffPixelEnd(const Bytes& b)
{
    static const int kNeeded[] = {256, 257, 258, 259, 262, 273, 277, 278, 279, 284, 317, 320, 338};
    static const size_t kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    const size_t ifd = Le32(b, 4), n = Le16(b, ifd);
    size_t end = ifd + 2 + 12 * n + 4;
    for (size_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const int tag = (int)Le16(b, e), type = (int)Le16(b, e + 2);
        const size_t bytes = Le32(b, e + 4) * (type < 13 ? kTypeSize[type] : 1);
        if (bytes > 4 && std::find(std::begin(kNeeded), std::end(kNeeded), tag) != std::end(kNeeded))
            end = std::max(end, (size_t)Le32(b, e + 8) + bytes);
    }
    // the strips themselves; a value at index k of a LONG or SHORT entry
    auto value = [&](size_t e, size_t k) -> size_t {
        const bool shortType = Le16(b, e + 2) == 3;
        const size_t count = Le32(b, e + 4);
        const size_t at = count * (shortType ? 2 : 4) <= 4 ? e + 8 : Le32(b, e + 8);
        return shortType ? Le16(b, at + 2 * k) : Le32(b, at + 4 * k);
    };
    const size_t offsets = TiffEntry(b, 273), counts = TiffEntry(b, 279);
    for (size_t k = 0; k < Le32(b, offsets + 4); ++k)
        end = std::max(end, value(offsets, k) + value(counts, k));
    return end;
}

size_t JpegSof(const Bytes& b)
{
    for (int code : {0xC0, 0xC1, 0xC2})
        if (size_t p = FindJpegMarker(b, code))
            return p;
    ADD_FAILURE() << "no SOF marker";
    return 2;
}

// Where the last byte that carries pixels ends: cutting the file anywhere before it must
// be refused. Past it a reader may still make the whole picture.
size_t PixelDataEnd(const Bytes& b, Fmt fmt)
{
    switch (fmt) {
    case Fmt::Png:
        return PngChunk(b, "IEND");
    case Fmt::Gif:
        return FirstGifFrame(b).end;
    case Fmt::Tiff:
        return TiffPixelEnd(b);
    default:
        return b.size();
    }
}

const uint32_t kKeep = 0xFFFFFFFE;

// Writes the declared size; kKeep leaves a side as it is.
void SetSize(Bytes& b, Fmt fmt, uint32_t w, uint32_t h)
{
    auto pick = [](uint32_t v, uint32_t old) { return v == kKeep ? old : v; };
    switch (fmt) {
    case Fmt::Bmp:
        if (Le32(b, 14) == 12) {  // the old header's sides are 16 bits
            PutLe16(b, 18, pick(w, Le16(b, 18)) & 0xFFFF);
            PutLe16(b, 20, pick(h, Le16(b, 20)) & 0xFFFF);
        } else {
            PutLe32(b, 18, pick(w, Le32(b, 18)));
            PutLe32(b, 22, pick(h, Le32(b, 22)));
        }
        break;
    case Fmt::Png:
        PutBe32(b, 16, pick(w, (uint32_t)Be16(b, 16) << 16 | Be16(b, 18)));
        PutBe32(b, 20, pick(h, (uint32_t)Be16(b, 20) << 16 | Be16(b, 22)));
        FixPngCrc(b, 8);
        break;
    case Fmt::Gif: {
        const GifFrame f = FirstGifFrame(b);
        PutLe16(b, 6, pick(w, Le16(b, 6)));
        PutLe16(b, 8, pick(h, Le16(b, 8)));
        PutLe16(b, f.descriptor + 5, pick(w, Le16(b, f.descriptor + 5)));
        PutLe16(b, f.descriptor + 7, pick(h, Le16(b, f.descriptor + 7)));
        break;
    }
    case Fmt::Tiff:
        if (w != kKeep)
            SetTiffValue(b, 256, w);
        if (h != kKeep)
            SetTiffValue(b, 257, h);
        break;
    case Fmt::Tga:
        PutLe16(b, 12, pick(w, Le16(b, 12)));
        PutLe16(b, 14, pick(h, Le16(b, 14)));
        break;
    case Fmt::Pcx:  // the window's far corner, from its near corner
        if (w != kKeep)
            PutLe16(b, 8, (Le16(b, 4) + w - 1) & 0xFFFF);
        if (h != kKeep)
            PutLe16(b, 10, (Le16(b, 6) + h - 1) & 0xFFFF);
        break;
    case Fmt::Jpeg: {
        const size_t sof = JpegSof(b);
        PutBe16(b, sof + 5, pick(h, Be16(b, sof + 5)) & 0xFFFF);
        PutBe16(b, sof + 7, pick(w, Be16(b, sof + 7)) & 0xFFFF);
        break;
    }
    }
}

// ---- the checks ----

const std::string& Scratch()
{
    static const std::string path = testutil::ScratchPath("damaged.bin");
    return path;
}

// Refused, nothing left in the image, and the type probe copes. The image starts out holding
// a picture so that a reader forgetting to release it is seen.
::testing::AssertionResult Refused(const Bytes& bytes)
{
    if (!testutil::WriteFileBytes(Scratch(), bytes))
        return ::testing::AssertionFailure() << "cannot write the scratch file";
    (void)CLPImageCodec::GetFileType(Scratch().c_str());
    CLPImage img;
    if (img.Create(2, 2) != 0)
        return ::testing::AssertionFailure() << "cannot create";
    CLPImageCodec codec;
    const int rc = codec.LoadFile(Scratch().c_str(), &img);
    if (rc != 0 || img.m_pData)
        return ::testing::AssertionFailure() << "accepted as " << img.m_nWidth << "x" << img.m_nHeight;
    return ::testing::AssertionSuccess();
}

// Every length of a small file; of a larger one a spread, plus every length near the start,
// near the end of the pixels and near the end of the file.
std::vector<size_t> CutPoints(size_t size, size_t pixelEnd)
{
    std::vector<size_t> cuts;
    const size_t step = size > 600 ? size / 200 : 1;
    for (size_t cut = 1; cut < size; ++cut) {
        const bool closeToEdge = cut < 40 || (cut + 8 > pixelEnd && cut < pixelEnd + 8) || cut + 8 > size;
        if (closeToEdge || cut % step == 0)
            cuts.push_back(cut);
    }
    return cuts;
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override { openFiles_ = testutil::OpenFileCount(); }
    void TearDown() override
    {
        if (openFiles_ >= 0) {
            EXPECT_EQ(testutil::OpenFileCount(), openFiles_) << "a file handle was left open";
        }
    }
    int openFiles_ = -1;
};

TEST_F(BadInput, EveryCutThroughThePixelsIsRefused)
{
    for (const Sample& s : kSamples) {
        const Bytes whole = Fixture(s.file);
        const size_t end = PixelDataEnd(whole, s.fmt);
        for (size_t cut : CutPoints(whole.size(), end)) {
            Bytes b(whole.begin(), whole.begin() + (ptrdiff_t)cut);
            if (cut < end) {
                ASSERT_TRUE(Refused(b)) << s.file << " cut to " << cut << " of " << whole.size();
                continue;
            }
            // Past the pixels: any answer will do but a wrong-sized picture.
            ASSERT_TRUE(testutil::WriteFileBytes(Scratch(), b));
            CLPImage img;
            CLPImageCodec codec;
            if (codec.LoadFile(Scratch().c_str(), &img)) {
                CLPImage full;
                ASSERT_TRUE(Load(testutil::FixturePath(s.file), &full));
                EXPECT_EQ(img.m_nWidth, full.m_nWidth) << s.file << " cut to " << cut;
                EXPECT_EQ(img.m_nHeight, full.m_nHeight) << s.file << " cut to " << cut;
            } else {
                EXPECT_EQ(img.m_pData, nullptr);
            }
        }
    }
}

struct Corruption {
    const char* file;
    const char* what;
    std::function<void(Bytes&)> apply;
};

void Flip(Bytes& b, size_t from, size_t count)
{
    for (size_t i = from; i < from + count && i < b.size(); ++i)
        b[i] ^= 0x5A;
}

const Corruption kCorruptions[] = {
    {"png_rgba.png", "IDAT bytes flipped, CRC now wrong",
     [](Bytes& b) {
         const size_t c = PngChunk(b, "IDAT");
         Flip(b, c + 8 + PngChunkLength(b, c) / 2, 3);
     }},
    {"png_rgba.png", "IDAT bytes flipped, CRC made right: only the deflate stream can tell",
     [](Bytes& b) {
         const size_t c = PngChunk(b, "IDAT");
         Flip(b, c + 8 + PngChunkLength(b, c) / 2, 3);
         FixPngCrc(b, c);
     }},
    {"png_palette.png", "palette chunk missing",
     [](Bytes& b) {
         const size_t c = PngChunk(b, "PLTE");
         b.erase(b.begin() + (ptrdiff_t)c, b.begin() + (ptrdiff_t)(c + 12 + PngChunkLength(b, c)));
     }},
    {"png_grey16.png", "impossible depth for grey",
     [](Bytes& b) {
         b[24] = 5;
         FixPngCrc(b, 8);
     }},
    {"gif_transparent.gif", "LZW code size beyond 8 bits", [](Bytes& b) { b[FirstGifFrame(b).codeSize] = 12; }},
    // LZW has no check value: only codes the table cannot hold yet give damage away
    {"gif_interlaced.gif", "LZW codes beyond the table mid-stream",
     [](Bytes& b) {
         const GifFrame f = FirstGifFrame(b);
         for (size_t i = 0; i < 4; ++i)
             b[(f.codeSize + f.end) / 2 + i] = 0xFF;
     }},
    {"gif_offset.gif", "no colour table anywhere",
     [](Bytes& b) {
         // drop the global table and say so; the frame has none of its own
         const size_t table = 3u << ((b[10] & 7) + 1);
         b.erase(b.begin() + 13, b.begin() + 13 + (ptrdiff_t)table);
         b[10] &= 0x7F;
     }},
    {"tiff_rgb_lzw.tif", "LZW strip flipped mid-stream",
     [](Bytes& b) {
         const size_t e = TiffEntry(b, 273);
         Flip(b, Le32(b, e + 8) + Le32(b, TiffEntry(b, 279) + 8) / 2, 4);
     }},
    // libtiff inflates only as far as the rows need, so the stream's own check value is
    // not always reached: damage its header instead
    {"tiff_rgba_assoc.tif", "deflate stream header flipped",
     [](Bytes& b) { Flip(b, Le32(b, TiffEntry(b, 273) + 8), 2); }},
    {"tiff_palette4.tif", "strip beyond the end of the file", [](Bytes& b) { SetTiffValue(b, 273, 0x7FFFFF00); }},
    {"tiff_palette4.tif", "3-bit samples", [](Bytes& b) { SetTiffValue(b, 258, 3); }},
    {"tiff_rgb_lzw.tif", "directory beyond the end of the file", [](Bytes& b) { PutLe32(b, 4, 0x7FFFFF00); }},
    {"bmp24_topdown.bmp", "7 bits a pixel", [](Bytes& b) { PutLe16(b, 28, 7); }},
    {"bmp24_topdown.bmp", "run-length compression of 24 bits", [](Bytes& b) { PutLe32(b, 30, 1); }},
    {"bmp4.bmp", "8-bit run-length compression of 4 bits", [](Bytes& b) { PutLe32(b, 30, 1); }},
    {"bmp8_rle.bmp", "4-bit run-length compression of 8 bits", [](Bytes& b) { PutLe32(b, 30, 2); }},
    {"bmp8_rle.bmp", "run-length rows top-down", [](Bytes& b) { PutLe32(b, 22, (uint32_t)-9); }},
    {"bmp32_alpha.bmp", "header size larger than the file", [](Bytes& b) { PutLe32(b, 14, 1000); }},
    {"bmp16_555.bmp", "bit fields on a 24-bit file", [](Bytes& b) {
         PutLe16(b, 28, 24);
         PutLe32(b, 30, 3);
     }},
    {"tga_rle_bottomleft.tga", "first packet a raw one of 128 pixels", [](Bytes& b) { b[18] = 0x7F; }},
    {"tga_mapped_rle.tga", "colour map longer than the file", [](Bytes& b) { PutLe16(b, 5, 0x4000); }},
    {"tga_mapped_rle.tga", "colour-mapped with no map", [](Bytes& b) { b[1] = 0; }},
    {"tga_raw_topleft.tga", "unknown image type", [](Bytes& b) { b[2] = 4; }},
    {"pcx24.pcx", "rows shorter than the width", [](Bytes& b) { PutLe16(b, 66, 1); }},
    {"pcx24.pcx", "8 bits in two planes", [](Bytes& b) { b[65] = 2; }},
    {"pcx8.pcx", "palette block cut off", [](Bytes& b) { b.resize(b.size() - 769); }},
    {"pcx8.pcx", "palette block without its marker", [](Bytes& b) { b[b.size() - 769] = 0; }},
    {"pcx8.pcx", "window corners swapped", [](Bytes& b) {
         PutLe16(b, 4, 4);
         PutLe16(b, 8, 0);
     }},
    {"jpeg_baseline.jpg", "entropy-coded data flipped mid-stream",
     [](Bytes& b) {
         const size_t sos = FindJpegMarker(b, 0xDA);
         const size_t data = sos + 2 + Be16(b, sos + 2);
         Flip(b, (data + b.size() - 2) / 2, 4);
     }},
    {"jpeg_baseline.jpg", "Huffman table with more codes than a table holds",
     [](Bytes& b) {
         const size_t dht = FindJpegMarker(b, 0xC4);
         for (int i = 0; i < 16; ++i)
             b[dht + 5 + i] = 0xFF;
     }},
    {"jpeg_progressive.jpg", "five components declared in the frame", [](Bytes& b) { b[JpegSof(b) + 9] = 5; }},
    {"jpeg_cmyk.jpg", "quantisation table that does not exist", [](Bytes& b) {
         const size_t sof = JpegSof(b);
         b[sof + 10 + 2] = 3;
     }},
};

TEST_F(BadInput, CorruptFilesAreRefused)
{
    for (const Corruption& c : kCorruptions) {
        Bytes b = Fixture(c.file);
        c.apply(b);
        EXPECT_TRUE(Refused(b)) << c.file << ": " << c.what;
    }
}

// Run-length data that ends before the picture does, in a run, in stored pixels or in a move.
// A file may leave out only its closing end of bitmap once every row has ended.
TEST_F(BadInput, RunLengthBmpCutShortIsRefused)
{
    const Bytes built = RleBmp(8, 4, 3, {4, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 1, 5, 0, 0, 0, 1});
    for (const Bytes& whole : {Fixture("bmp8_rle.bmp"), built}) {
        const size_t pixels = Le32(whole, 10);
        for (size_t cut = pixels; cut < whole.size(); ++cut) {
            Bytes b(whole.begin(), whole.begin() + (ptrdiff_t)cut);
            if (cut < whole.size() - 2) {
                EXPECT_TRUE(Refused(b)) << "cut to " << cut << " of " << whole.size();
            } else {
                CLPImage img;
                ASSERT_TRUE(testutil::WriteFileBytes(Scratch(), b));
                EXPECT_TRUE(Load(Scratch(), &img)) << "cut to " << cut;
            }
        }
    }
}

// Run-length data may skip pixels, but a few bytes must not make the reader hold a large
// picture that they leave empty.
TEST_F(BadInput, RunLengthBmpThatDrawsNextToNothingIsRefused)
{
    EXPECT_TRUE(Refused(RleBmp(8, 4000, 2000, {1, 5, 0, 1})));
    EXPECT_TRUE(Refused(RleBmp(4, 60000, 100, {0, 0, 0, 0, 2, 0x12, 0, 1})));
}

TEST_F(BadInput, HugeOrEmptyDeclaredSizesAreRefused)
{
    struct Size {
        uint32_t w, h;
    };
    const Size common[] = {{60000, kKeep}, {kKeep, 60000}, {60000, 60000}, {0xFFFF, 0xFFFF}, {0, kKeep}, {kKeep, 0}};
    // 32-bit fields: sizes that overflow a sum or a sign
    const Size wide[] = {{0x7FFFFFFF, 0x7FFFFFFF}, {0x80000000, kKeep}, {kKeep, 0x80000000}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Sample& s : kSamples) {
        std::vector<Size> sizes(std::begin(common), std::end(common));
        if (s.fmt == Fmt::Bmp || s.fmt == Fmt::Png)
            sizes.insert(sizes.end(), std::begin(wide), std::end(wide));
        for (const Size& z : sizes) {
            Bytes b = Fixture(s.file);
            SetSize(b, s.fmt, z.w, z.h);
            EXPECT_TRUE(Refused(b)) << s.file << " as " << z.w << "x" << z.h;
        }
    }
}

// What a reader may allocate for a refused file: the file itself and small buffers, never a
// raster of the size the file declares.
const size_t kSmallAllocation = 16u << 20;

// Sizes the program could hold (256 MiB as BGRA), declared by files whose few bytes cannot
// fill them: refused before a raster of that size is asked for.
TEST_F(BadInput, SizesTheDataCannotFillAreRefusedBeforeAllocating)
{
    for (const Sample& s : kSamples) {
        Bytes b = Fixture(s.file);
        SetSize(b, s.fmt, 8000, 8000);
        testutil::AllocWatch watch;
        EXPECT_TRUE(Refused(b)) << s.file;
        EXPECT_LT(watch.Largest(), kSmallAllocation) << s.file;
    }
}

// A GIF of one 1 x 1 frame on a logical screen of the given size, with a comment of `pad`
// bytes after the frame's data.
Bytes GifOnScreen(uint32_t width, uint32_t height, size_t pad)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0};
    PutLe16(b, 6, width);
    PutLe16(b, 8, height);
    // the frame at (0, 0), 1 x 1; LZW codes clear, 0, end in 3 bits each
    const Bytes frame = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    b.insert(b.end(), frame.begin(), frame.end());
    b.push_back(0x21);
    b.push_back(0xFE);
    while (pad) {
        const size_t n = pad < 255 ? pad : 255;
        b.push_back((unsigned char)n);
        b.insert(b.end(), n, 'x');
        pad -= n;
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// The logical screen is the picture; the frames fill it. A screen larger than the program can
// hold is refused whatever the file holds, and so is one larger than its data could fill; a
// screen a little larger than its frame still opens.
TEST_F(BadInput, GifScreenIsBoundedByItsDataAndTheProgramsLimit)
{
    struct Case {
        uint32_t width, height;
        size_t pad;
        bool opens;
    } const cases[] = {
        {23170, 23170, 50000, false},  // 2 GiB as BGRA: more than a 32-bit program can hold
        {12000, 12000, 64000, false},  // over the program's limit, though the data could fill it
        {5000, 5000, 4000, false},     // within the limit, but 4 KB of LZW cannot fill it
        {1000, 1000, 4000, true},
        {40, 30, 0, true},
    };
    for (const Case& c : cases) {
        const Bytes b = GifOnScreen(c.width, c.height, c.pad);
        testutil::AllocWatch watch;
        if (c.opens) {
            ASSERT_TRUE(testutil::WriteFileBytes(Scratch(), b));
            CLPImage img;
            CLPImageCodec codec;
            ASSERT_EQ(codec.LoadFile(Scratch().c_str(), &img), 1) << c.width << "x" << c.height;
            EXPECT_EQ(img.m_nWidth, c.width);
            EXPECT_EQ(img.m_nHeight, c.height);
            EXPECT_EQ(img.GetPixel2(0, 0).red, 255);
            EXPECT_EQ(img.GetPixel2((int)c.width - 1, (int)c.height - 1).alpha, 0);
        } else {
            EXPECT_TRUE(Refused(b)) << c.width << "x" << c.height;
            EXPECT_LT(watch.Largest(), kSmallAllocation) << c.width << "x" << c.height;
        }
    }
}

// The bounds on what data can fill are the formats' best compression: a 24-megapixel picture
// of one flat colour, the most compressible there is, still opens from each kind of file.
TEST_F(BadInput, FlatPhotographSizedPicturesStillOpen)
{
    CLPImage flat;
    ASSERT_EQ(flat.Create(6000, 4000), 0);
    std::fill(flat.m_pData, flat.m_pData + (size_t)6000 * 4000, CPixel::FromBGRA(40, 90, 200, 255));
    const char* const names[] = {"flat24mp.jpg", "flat24mp.png", "flat24mp.tif"};
    for (const char* name : names) {
        const std::string path = testutil::ScratchPath(name);
        CLPImageCodec codec;
        const std::string ext = path.substr(path.size() - 3);
        const int saved = ext == "jpg" ? codec.SaveJpegFile(path.c_str(), &flat, 90, 72)
                          : ext == "png" ? codec.SaveFileWithAlpha(path.c_str(), &flat)
                                         : codec.SaveFile(path.c_str(), &flat);
        ASSERT_EQ(saved, 1) << name;
        CLPImage back;
        EXPECT_EQ(codec.LoadFile(path.c_str(), &back), 1) << name;
        EXPECT_EQ(back.m_nWidth, 6000u) << name;
        EXPECT_EQ(back.m_nHeight, 4000u) << name;
        remove(path.c_str());
    }
}

}  // namespace
