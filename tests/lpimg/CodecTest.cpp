// Decoding every fixture, and telling file kinds apart.
#include "tests/lpimg/CodecTestUtil.h"

#include <cstring>

using namespace codectest;

namespace {

struct DecodeCase {
    const char* file;
    int width, height;
    Expect expect;
    int tolerance;
    int colourFromAlpha;  // colours of more transparent pixels are not compared
};

// Transparent pixels in GIF and palette PNG take whatever colour the palette slot holds.
const DecodeCase kDecodeCases[] = {
    {"png_rgba.png", 5, 4, Pattern, 0, 0},
    {"png_palette.png", 5, 4, PatternBinaryAlpha, 0, 1},
    {"png_grey16.png", 5, 4, Grey, 0, 0},
    {"gif_transparent.gif", 5, 4, PatternBinaryAlpha, 0, 1},
    {"gif_animated.gif", 5, 4, PatternOpaque, 0, 0},
    {"gif_interlaced.gif", 5, 9, Rows, 0, 0},
    {"tiff_rgb_lzw.tif", 5, 4, PatternOpaque, 0, 0},
    {"tiff_palette4.tif", 5, 4, PatternOpaque, 0, 0},
    // Premultiplied in the file: colours come back only as well as alpha lets them.
    {"tiff_rgba_assoc.tif", 5, 4, Pattern, 2, 64},
    {"bmp32_alpha.bmp", 5, 4, Pattern, 0, 0},
    {"bmp24_topdown.bmp", 5, 4, PatternOpaque, 0, 0},
    {"bmp16_565.bmp", 5, 4, Pattern565, 0, 0},
    {"bmp16_555.bmp", 5, 4, Pattern555, 0, 0},
    {"bmp8.bmp", 5, 9, Rows, 0, 0},
    {"bmp8_rle.bmp", 5, 9, Rows, 0, 0},
    {"bmp4.bmp", 5, 4, PatternOpaque, 0, 0},
    {"bmp4_os2.bmp", 5, 4, PatternOpaque, 0, 0},
    {"bmp1.bmp", 11, 3, Mono, 0, 0},
    {"tga_rle_bottomleft.tga", 5, 4, Pattern, 0, 0},
    {"tga_raw_topleft.tga", 5, 4, Pattern, 0, 0},
    {"tga_mapped_rle.tga", 5, 4, PatternOpaque, 0, 0},
    {"tga_grey.tga", 5, 4, Grey, 0, 0},
    {"pcx8.pcx", 5, 4, PatternOpaque, 0, 0},
    {"pcx24.pcx", 5, 4, PatternOpaque, 0, 0},
    {"pcx32.pcx", 5, 4, Pattern, 0, 0},
    // flat quadrants, each a whole 16x16 block: little is lost inside them even at 4:2:0
    {"jpeg_baseline.jpg", 32, 32, QuadrantsInside, 6, 0},
    {"jpeg_progressive.jpg", 32, 32, QuadrantsInside, 6, 0},
    {"jpeg_cmyk.jpg", 32, 32, QuadrantsInside, 8, 0},
};

TEST(Decode, EveryFixtureGivesTheKnownPixels)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.file);
        CLPImage img;
        ASSERT_TRUE(Load(testutil::FixturePath(c.file), &img));
        EXPECT_TRUE(PixelsMatch(img, c.width, c.height, c.expect, c.tolerance, c.colourFromAlpha));
    }
}

TEST(Decode, GreyJpegComesBackGreyWithEachQuadrantsLevel)
{
    CLPImage img;
    ASSERT_TRUE(Load(testutil::FixturePath("jpeg_grey.jpg"), &img));
    ASSERT_EQ(img.m_nWidth, 32u);
    ASSERT_EQ(img.m_nHeight, 32u);
    // Luma of red, green, blue and white as the file's writer weighed them.
    const int level[2][2] = {{54, 182}, {18, 255}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            CPixel p = img.GetPixel2(x, y);
            ASSERT_TRUE(p.red == p.green && p.green == p.blue) << x << "," << y;
            ASSERT_NEAR(p.red, level[y / 16][x / 16], 8) << x << "," << y;
            ASSERT_EQ(p.alpha, 255);
        }
    }
}

// The frame sits at (1,1) on a 7x6 screen; the rest of the screen shows nothing.
TEST(Decode, GifFrameIsPlacedOnItsScreen)
{
    CLPImage img;
    ASSERT_TRUE(Load(testutil::FixturePath("gif_offset.gif"), &img));
    auto expect = [](int x, int y) -> Rgba {
        if (x >= 1 && x <= 5 && y >= 1 && y <= 4)
            return PatternOpaque(x - 1, y - 1);
        return {0, 0, 0, 0};
    };
    EXPECT_TRUE(PixelsMatch(img, 7, 6, +expect, 0, 1));
}

// Most 32-bit files leave the fourth byte zero; it only means alpha when some pixel sets it.
TEST(Decode, Bmp32FourthByteIsAlphaOnlyWhenUsed)
{
    auto make = [](unsigned char fourth) {
        Bytes b(54 + 3 * 2 * 4, 0);
        b[0] = 'B';
        b[1] = 'M';
        PutLe32(b, 2, (uint32_t)b.size());
        PutLe32(b, 10, 54);
        PutLe32(b, 14, 40);
        PutLe32(b, 18, 3);
        PutLe32(b, 22, 2);
        PutLe16(b, 26, 1);
        PutLe16(b, 28, 32);
        for (size_t i = 0; i < 6; ++i) {
            b[54 + 4 * i] = (unsigned char)(10 * i);  // blue
            b[54 + 4 * i + 2] = 200;                  // red
        }
        b[54 + 4 * 5 + 3] = fourth;  // last pixel of the top row, which the file holds last
        return b;
    };
    for (unsigned char fourth : {0, 77}) {
        SCOPED_TRACE((int)fourth);
        const std::string path = testutil::ScratchPath("fourth.bmp");
        ASSERT_TRUE(testutil::WriteFileBytes(path, make(fourth)));
        CLPImage img;
        ASSERT_TRUE(Load(path, &img));
        ASSERT_EQ(img.m_nWidth, 3u);
        EXPECT_EQ(img.GetPixel2(2, 0).alpha, fourth ? 77 : 255);
        EXPECT_EQ(img.GetPixel2(0, 1).alpha, fourth ? 0 : 255);
        EXPECT_EQ(img.GetPixel2(2, 0).blue, 50);
        EXPECT_EQ(img.GetPixel2(0, 1).red, 200);
    }
}

// Run-length bitmaps as Windows programs write them, bottom row first: runs of one index (of
// two alternating ones with 4 bits), stored pixels padded to 16 bits, moves, ends of lines
// and of the bitmap. Pixels the file skips are transparent ('.'); runs stop at the row's end.
TEST(Decode, BmpRunLengthRows)
{
    struct Case {
        const char* what;
        int bits, w;
        Bytes data;
        std::vector<std::string> rows;  // top row first, palette indices in hex
    } cases[] = {
        {"8 bits",
         8,
         6,
         {3, 1, 0, 3, 2, 3, 4, 0, 0, 0,        // run, 3 stored and a pad byte, end of line
          2, 5, 0, 2, 1, 0, 2, 6, 0, 0,        // run, one to the right, run
          10, 7, 0, 0,                         // a run longer than the row
          1, 8, 0, 1},                         // end of bitmap
         {"8.....", "777777", "55.66.", "111234"}},
        {"8 bits, moves up and past the picture",
         8,
         4,
         {0, 2, 2, 1, 1, 9,                    // up a row and right, one pixel
          0, 2, 0, 1, 2, 10,                   // up a row, two pixels of which one fits
          0, 2, 255, 255, 1, 11, 0, 0, 0, 1},  // off the picture: nothing more to draw
         {"....", "...a", "..9.", "...."}},
        {"4 bits",
         4,
         5,
         {7, 0x12, 0, 0,                       // alternating 1 and 2, cut at the row's end
          0, 5, 0x34, 0x56, 0xF0, 0, 0, 0,     // 5 stored: 3 bytes and a pad byte
          2, 0x9A, 0, 0},                      // the last end of line, no end of bitmap
         {"9a...", "3456f", "12121"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int h = (int)c.rows.size();
        const std::string path = testutil::ScratchPath("rle.bmp");
        ASSERT_TRUE(testutil::WriteFileBytes(path, RleBmp(c.bits, c.w, h, c.data)));
        CLPImage img;
        ASSERT_TRUE(Load(path, &img));
        ASSERT_EQ(img.m_nWidth, (UINT)c.w);
        ASSERT_EQ(img.m_nHeight, (UINT)h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const char ch = c.rows[(size_t)y][(size_t)x];
                const Rgba e = ch == '.' ? Rgba{0, 0, 0, 0} : RlePaletteEntry(std::stoi(std::string(1, ch), nullptr, 16));
                const CPixel p = img.GetPixel2(x, y);
                EXPECT_TRUE(p.red == e.r && p.green == e.g && p.blue == e.b && p.alpha == e.a)
                    << x << "," << y << " want " << ch;
            }
        }
    }
}

// The same rows read under each of the four origins.
TEST(Decode, TgaOriginDecidesWhereRowsAndColumnsGo)
{
    const struct {
        unsigned char descriptor;
        bool flipRows, flipColumns;
    } origins[] = {{0x28, false, false}, {0x08, true, false}, {0x38, false, true}, {0x18, true, true}};
    for (const auto& o : origins) {
        Bytes b = Fixture("tga_raw_topleft.tga");
        ASSERT_EQ(b[17], 0x28);
        b[17] = o.descriptor;
        const std::string path = testutil::ScratchPath("origin.tga");
        ASSERT_TRUE(testutil::WriteFileBytes(path, b));
        CLPImage img;
        ASSERT_TRUE(Load(path, &img));
        ASSERT_EQ(img.m_nWidth, 5u);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Rgba e = Pattern(o.flipColumns ? 4 - x : x, o.flipRows ? 3 - y : y);
                const CPixel p = img.GetPixel2(x, y);
                EXPECT_TRUE(p.red == e.r && p.green == e.g && p.blue == e.b && p.alpha == e.a)
                    << "descriptor " << (int)o.descriptor << " at " << x << "," << y;
            }
        }
    }
}

// Packets may run across rows; one running past the last pixel is cut off there.
TEST(Decode, TgaRunPastTheEndStopsAtTheLastPixel)
{
    Bytes b = Fixture("tga_rle_bottomleft.tga");
    ASSERT_EQ(b[18], 0x84);  // the file opens with a run of 5: make it a run of 128
    b[18] = 0xFF;
    const std::string path = testutil::ScratchPath("longrun.tga");
    ASSERT_TRUE(testutil::WriteFileBytes(path, b));
    CLPImage img;
    ASSERT_TRUE(Load(path, &img));
    EXPECT_TRUE(PixelsMatch(img, 5, 4, [](int, int) { return Rgba{90, 30, 150, 160}; }, 0));
}

// A colour map shorter than the indices in use: those pixels come out black.
TEST(Decode, TgaIndexPastTheColourMapReadsBlack)
{
    Bytes b = Fixture("tga_mapped_rle.tga");
    ASSERT_EQ(Le16(b, 5), 16u);  // 16 entries of 3 bytes after the 18-byte header: keep 4
    PutLe16(b, 5, 4);
    b.erase(b.begin() + 18 + 4 * 3, b.begin() + 18 + 16 * 3);
    const std::string path = testutil::ScratchPath("shortmap.tga");
    ASSERT_TRUE(testutil::WriteFileBytes(path, b));
    CLPImage img;
    ASSERT_TRUE(Load(path, &img));
    ASSERT_EQ(img.m_nWidth, 5u);
    ASSERT_EQ(img.m_nHeight, 4u);
    int black = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Rgba e = PatternOpaque(x, y);
            const CPixel p = img.GetPixel2(x, y);
            const bool asBefore = p.red == e.r && p.green == e.g && p.blue == e.b;
            black += !asBefore;
            EXPECT_TRUE(asBefore || p.Value() == 0xFF000000u) << x << "," << y;
        }
    }
    EXPECT_GT(black, 0);
}

// The EGA-era layouts, made here since no current tool writes them: indices packed 8, 4 or 2
// to a byte in one plane, or spread bit by bit over up to four planes, coloured from the
// header's 16-entry palette (one bit in one plane is black and white).
TEST(Decode, PcxPackedAndPlanarIndices)
{
    const int w = 11, h = 3;
    auto index = [](int x, int y, int colours) { return (x * 3 + y * 5) % colours; };
    auto entry = [](int i) { return Rgba{i * 16, 255 - i * 16, i * 7, 255}; };
    const struct {
        int bits, planes;
    } layouts[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {4, 1}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(::testing::Message() << l.bits << " bits, " << l.planes << " planes");
        const int colours = 1 << (l.bits * l.planes);
        const int bytesPerLine = ((w * l.bits + 7) / 8 + 1) & ~1;
        Bytes b(128, 0);
        b[0] = 0x0A;
        b[1] = 5;
        b[2] = 1;
        b[3] = (unsigned char)l.bits;
        PutLe16(b, 8, w - 1);
        PutLe16(b, 10, h - 1);
        for (int i = 0; i < 16; ++i) {
            const Rgba c = entry(i);
            b[16 + 3 * i] = (unsigned char)c.r;
            b[17 + 3 * i] = (unsigned char)c.g;
            b[18 + 3 * i] = (unsigned char)c.b;
        }
        b[65] = (unsigned char)l.planes;
        PutLe16(b, 66, (uint32_t)bytesPerLine);
        for (int y = 0; y < h; ++y) {
            for (int p = 0; p < l.planes; ++p) {
                Bytes line((size_t)bytesPerLine, 0);
                for (int x = 0; x < w; ++x) {
                    const int v = l.planes > 1 ? (index(x, y, colours) >> p) & 1 : index(x, y, colours);
                    const int perByte = 8 / l.bits;
                    line[(size_t)(x / perByte)] |= (unsigned char)(v << (8 - l.bits * (x % perByte + 1)));
                }
                for (unsigned char c : line) {  // run-length coded, one byte at a time
                    if (c >= 0xC0)
                        b.push_back(0xC1);
                    b.push_back(c);
                }
            }
        }
        const std::string path = testutil::ScratchPath("ega.pcx");
        ASSERT_TRUE(testutil::WriteFileBytes(path, b));
        CLPImage img;
        ASSERT_TRUE(Load(path, &img));
        ASSERT_EQ(img.m_nWidth, (UINT)w);
        ASSERT_EQ(img.m_nHeight, (UINT)h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = index(x, y, colours);
                const Rgba e = colours == 2 ? Rgba{255 * i, 255 * i, 255 * i, 255} : entry(i);
                const CPixel p = img.GetPixel2(x, y);
                EXPECT_TRUE(p.red == e.r && p.green == e.g && p.blue == e.b && p.alpha == 255)
                    << x << "," << y << " index " << i;
            }
        }
    }
}

// A declared alpha mask whose alpha is zero everywhere is padding, as the fourth byte is
// in plain 32-bit files; any alpha in use is kept.
TEST(Decode, BmpBitFieldAlphaMaskAllZeroIsOpaque)
{
    auto make = [](unsigned char alpha) {
        Bytes b(14 + 124 + 2 * 1 * 4, 0);
        b[0] = 'B';
        b[1] = 'M';
        PutLe32(b, 2, (uint32_t)b.size());
        PutLe32(b, 10, 14 + 124);
        PutLe32(b, 14, 124);
        PutLe32(b, 18, 2);
        PutLe32(b, 22, 1);
        PutLe16(b, 26, 1);
        PutLe16(b, 28, 32);
        PutLe32(b, 30, 3);  // bit fields
        PutLe32(b, 54, 0x00FF0000);
        PutLe32(b, 58, 0x0000FF00);
        PutLe32(b, 62, 0x000000FF);
        PutLe32(b, 66, 0xFF000000);
        PutLe32(b, 138, 0x00C08040);
        PutLe32(b, 142, 0x00102030 | (uint32_t)alpha << 24);
        return b;
    };
    for (unsigned char alpha : {0, 90}) {
        SCOPED_TRACE((int)alpha);
        const std::string path = testutil::ScratchPath("fields.bmp");
        ASSERT_TRUE(testutil::WriteFileBytes(path, make(alpha)));
        CLPImage img;
        ASSERT_TRUE(Load(path, &img));
        ASSERT_EQ(img.m_nWidth, 2u);
        EXPECT_EQ(img.GetPixel2(0, 0).Value() & 0xFFFFFF, 0xC08040u);
        EXPECT_EQ(img.GetPixel2(1, 0).Value() & 0xFFFFFF, 0x102030u);
        EXPECT_EQ(img.GetPixel2(0, 0).alpha, alpha ? 0 : 255);
        EXPECT_EQ(img.GetPixel2(1, 0).alpha, alpha ? 90 : 255);
    }
}

// An identification field running past the end of a header-only file must not send the
// reader past the data.
TEST(Decode, TgaIdFieldPastTheEndIsRefused)
{
    Bytes b(18, 0);
    b[0] = 255;  // identification field length
    b[2] = 2;
    PutLe16(b, 12, 64);
    PutLe16(b, 14, 64);
    b[16] = 32;
    b[17] = 0x28;
    const std::string path = testutil::ScratchPath("idpast.tga");
    ASSERT_TRUE(testutil::WriteFileBytes(path, b));
    EXPECT_EQ(CLPImageCodec::GetFileType(path.c_str()), (UINT)LPKIND_TGA);
    CLPImage img;
    EXPECT_FALSE(Load(path, &img));
    EXPECT_EQ(img.m_pData, nullptr);
}

// The fast path for plain RGB files must honour the row order the file declares.
TEST(Decode, TiffBottomUpRowsArriveUpright)
{
    CLPImage src;
    MakeNoise(&src, 7, 5, 3);
    const std::string path = testutil::ScratchPath("botleft.tif");
    CLPImageCodec codec;
    ASSERT_EQ(codec.SaveFile(path.c_str(), &src), 1);
    Bytes b;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &b));
    ASSERT_EQ(b[0], 'I');  // little-endian: patch the orientation entry of the first directory
    const size_t ifd = Le32(b, 4);
    bool patched = false;
    for (uint32_t i = 0, n = Le16(b, ifd); i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        if (Le16(b, e) == 274) {
            ASSERT_EQ(Le16(b, e + 8), 1u);
            PutLe16(b, e + 8, 4);  // bottom-left
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    ASSERT_TRUE(testutil::WriteFileBytes(path, b));
    CLPImage img;
    ASSERT_TRUE(Load(path, &img));
    ASSERT_EQ(img.m_nWidth, 7u);
    ASSERT_EQ(img.m_nHeight, 5u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const CPixel want = src.GetPixel2(x, 4 - y), got = img.GetPixel2(x, y);
            // the upright path goes through premultiplied pixels: colours of faint pixels blur
            EXPECT_EQ(got.alpha, want.alpha) << x << "," << y;
            if (want.alpha >= 64) {
                EXPECT_LE(want - got, 6) << x << "," << y;
            }
        }
}

TEST(Decode, LoadingReplacesAnEarlierPicture)
{
    CLPImage img;
    ASSERT_EQ(img.Create(40, 30), 0);
    ASSERT_TRUE(Load(testutil::FixturePath("bmp4.bmp"), &img));
    EXPECT_TRUE(PixelsMatch(img, 5, 4, PatternOpaque, 0));
}

TEST(Decode, RefusesWhatIsNotAPicture)
{
    const std::string empty = testutil::ScratchPath("empty.bin"), text = testutil::ScratchPath("text.bin"),
                      project = testutil::ScratchPath("doc.flpd"), psd = testutil::ScratchPath("doc.psd");
    ASSERT_TRUE(testutil::WriteFileBytes(empty, {}));
    const char hello[] = "Hello, this is plain text and not a picture at all.";
    ASSERT_TRUE(testutil::WriteFileBytes(text, Bytes(hello, hello + sizeof(hello) - 1)));
    Bytes doc(64, 0);
    memcpy(doc.data(), "FLPD", 4);
    ASSERT_TRUE(testutil::WriteFileBytes(project, doc));
    memcpy(doc.data(), "8BPS", 4);
    ASSERT_TRUE(testutil::WriteFileBytes(psd, doc));

    for (const std::string& path : {empty, text, project, psd, testutil::ScratchPath("missing.png")}) {
        SCOPED_TRACE(path);
        CLPImage img;
        ASSERT_EQ(img.Create(3, 3), 0);
        CLPImageCodec codec;
        EXPECT_EQ(codec.LoadFile(path.c_str(), &img), 0);
        EXPECT_EQ(img.m_pData, nullptr);
    }
    CLPImageCodec codec;
    CLPImage img;
    EXPECT_EQ(codec.LoadFile(nullptr, &img), 0);
    EXPECT_EQ(codec.LoadFile(testutil::FixturePath("bmp4.bmp").c_str(), nullptr), 0);
}

TEST(FileType, EachFixtureIsKnownByItsContent)
{
    struct Kind {
        const char* ext;
        UINT kind;
    };
    static const Kind kinds[] = {{".bmp", LPKIND_BMP}, {".jpg", LPKIND_JPEG}, {".png", LPKIND_PNG}, {".gif", LPKIND_GIF},
                                 {".tif", LPKIND_TIFF}, {".tga", LPKIND_TGA}, {".pcx", LPKIND_PCX}};
    std::vector<std::string> files;
    for (const DecodeCase& c : kDecodeCases)
        files.push_back(c.file);
    files.push_back("jpeg_grey.jpg");
    files.push_back("gif_offset.gif");
    for (const std::string& f : files) {
        UINT want = LPKIND_UNKNOWN;
        for (const Kind& k : kinds)
            if (f.size() > 4 && f.compare(f.size() - 4, 4, k.ext) == 0)
                want = k.kind;
        // copied without its extension: the content decides, not the name
        Bytes b = Fixture(f);
        const std::string bare = testutil::ScratchPath("bare");
        ASSERT_TRUE(testutil::WriteFileBytes(bare, b));
        EXPECT_EQ(CLPImageCodec::GetFileType(bare.c_str()), want) << f;
    }
}

TEST(FileType, MagicEmptyUnknownAndMissing)
{
    struct Case {
        const char* name;
        std::string content;
        UINT kind;
    };
    const Case cases[] = {
        {"a.flpd", std::string("FLPD\x01\0\0\0", 8), LPKIND_PROJECT},
        {"b.psd", std::string("8BPS\0\x01", 6), LPKIND_PSD},
        {"c.flpd", "FLPD", LPKIND_PROJECT},  // nothing but the magic
        {"d.bin", "", LPKIND_UNKNOWN},
        {"e.bin", "Hello, this is plain text and not a picture at all.", LPKIND_UNKNOWN},
        {"f.bin", std::string(200, '\0'), LPKIND_UNKNOWN},
        {"g.bin", "FLP", LPKIND_UNKNOWN},
    };
    for (const Case& c : cases) {
        const std::string path = testutil::ScratchPath(c.name);
        ASSERT_TRUE(testutil::WriteFileBytes(path, Bytes(c.content.begin(), c.content.end())));
        EXPECT_EQ(CLPImageCodec::GetFileType(path.c_str()), c.kind) << c.name;
    }
    EXPECT_EQ(CLPImageCodec::GetFileType(testutil::ScratchPath("no-such-file.png").c_str()), LPKIND_CANNOT_OPEN);
    EXPECT_EQ(CLPImageCodec::GetFileType(nullptr), LPKIND_CANNOT_OPEN);
}

}  // namespace
