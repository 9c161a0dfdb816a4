#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"
#include "tests/common/AllocWatch.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using testutil::FileExists;
using testutil::OpenFileCount;
using testutil::ReadFileBytes;
using testutil::ScratchPath;
using testutil::WriteFileBytes;

namespace {

typedef std::vector<unsigned char> Bytes;

// A BMP file: both headers, the palette (0x00RRGGBB entries, written with a junk reserved
// byte that the reader must not turn into alpha) and the pixel bytes exactly as given,
// padding included, bottom row first.
Bytes MakeBmp(int32_t width, int32_t height, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
              const Bytes& pixels)
{
    Bytes b = {'B', 'M'};
    uint32_t offset = 54 + 4 * (uint32_t)palette.size();
    testutil::PutLE32(b, offset + (uint32_t)pixels.size());
    testutil::PutLE32(b, 0);
    testutil::PutLE32(b, offset);
    testutil::PutLE32(b, 40);
    testutil::PutLE32(b, (uint32_t)width);
    testutil::PutLE32(b, (uint32_t)height);
    testutil::PutLE16(b, 1);
    testutil::PutLE16(b, (uint32_t)bits);
    testutil::PutLE32(b, compression);
    testutil::PutLE32(b, (uint32_t)pixels.size());
    testutil::PutLE32(b, 2835);
    testutil::PutLE32(b, 2835);
    testutil::PutLE32(b, (uint32_t)palette.size());
    testutil::PutLE32(b, 0);
    for (uint32_t e : palette)
        testutil::PutLE32(b, e | 0x77000000u);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

DWORD Opaque(uint32_t rgb)
{
    return rgb | 0xFF000000u;
}

// Scratch file named after the running test, removed afterwards.
class BmpFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = ScratchPath(std::string(info->test_suite_name()) + "_" + info->name() + ".bmp");
        remove(path.c_str());
    }
    void TearDown() override { remove(path.c_str()); }

    long Load(const Bytes& file)
    {
        EXPECT_TRUE(WriteFileBytes(path, file));
        return img.LoadFromFile(path.c_str());
    }
    void ExpectSize(UINT w, UINT h)
    {
        EXPECT_EQ(w, img.m_nWidth);
        EXPECT_EQ(h, img.m_nHeight);
        EXPECT_EQ(w * h * 4, img.m_nSize);
    }

    std::string path;
    CLPImage img;
};

TEST_F(BmpFile, Reads1BitWidth33With8ByteRowsBottomUp)
{
    const Bytes pixels = {
        // file row 0 = image row 1: pixels 0, 7, 23 and 32 set; 5 data bytes + 3 padding
        0x81, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF,
        // file row 1 = image row 0: pixel 1 set
        0x40, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
    };
    ASSERT_EQ(0, Load(MakeBmp(33, 2, 1, 0, {0x302010, 0xC0B0A0}, pixels)));
    ExpectSize(33, 2);
    for (int x = 0; x < 33; ++x) {
        bool setBottom = x == 0 || x == 7 || x == 23 || x == 32;
        EXPECT_EQ(Opaque(setBottom ? 0xC0B0A0 : 0x302010), img.GetPixel(x, 1)) << x;
        EXPECT_EQ(Opaque(x == 1 ? 0xC0B0A0 : 0x302010), img.GetPixel(x, 0)) << x;
    }
}

TEST_F(BmpFile, Reads4BitHighNibbleFirst)
{
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i)
        palette.push_back(((255 - i) << 16) | ((16 * i) << 8) | i);
    const Bytes pixels = {
        // width 9: 5 data bytes (the last low nibble unused) + 3 padding
        0x01, 0x23, 0x45, 0x67, 0x8F, 0xEE, 0xEE, 0xEE,
        0xFE, 0xDC, 0xBA, 0x98, 0x7F, 0xEE, 0xEE, 0xEE,
    };
    ASSERT_EQ(0, Load(MakeBmp(9, 2, 4, 0, palette, pixels)));
    ExpectSize(9, 2);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(Opaque(palette[x]), img.GetPixel(x, 1)) << x;
        EXPECT_EQ(Opaque(palette[15 - x]), img.GetPixel(x, 0)) << x;
    }
}

TEST_F(BmpFile, Reads8BitPalette)
{
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.push_back(((i / 2) << 16) | ((255 - i) << 8) | i);
    const Bytes pixels = {
        0, 1, 127, 254, 255, 0xAB, 0xAB, 0xAB,  // width 5: 3 padding bytes
        9, 8, 7, 6, 5, 0xAB, 0xAB, 0xAB,
    };
    ASSERT_EQ(0, Load(MakeBmp(5, 2, 8, 0, palette, pixels)));
    ExpectSize(5, 2);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(Opaque(palette[pixels[x]]), img.GetPixel(x, 1)) << x;
        EXPECT_EQ(Opaque(palette[pixels[8 + x]]), img.GetPixel(x, 0)) << x;
    }
}

TEST_F(BmpFile, Reads24BitWidth5With16ByteRowsAndMakesThemOpaque)
{
    const Bytes pixels = {
        // B, G, R per pixel; 15 data bytes + 1 padding
        0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0xEE,
        0x51, 0x52, 0x53, 0x61, 0x62, 0x63, 0x71, 0x72, 0x73, 0x81, 0x82, 0x83, 0x91, 0x92, 0x93, 0xEE,
    };
    // An image of the same size is kept by Create, alpha 0 included: the reader must set it.
    ASSERT_EQ(0, img.Create(5, 2));
    for (int i = 0; i < 10; ++i)
        img.m_pData[i] = CPixel::FromValue(0);
    ASSERT_EQ(0, Load(MakeBmp(5, 2, 24, 0, {}, pixels)));
    ExpectSize(5, 2);
    for (int x = 0; x < 5; ++x) {
        uint32_t bottom = 0x030201u + 0x101010u * (uint32_t)x;
        uint32_t top = 0x535251u + 0x101010u * (uint32_t)x;
        EXPECT_EQ(Opaque(bottom), img.GetPixel(x, 1)) << x;
        EXPECT_EQ(Opaque(top), img.GetPixel(x, 0)) << x;
    }
}

TEST_F(BmpFile, RefusesWhatItDoesNotReadAndClosesTheFile)
{
    const Bytes onePixel24 = {1, 2, 3, 0};
    Bytes notB = MakeBmp(1, 1, 24, 0, {}, onePixel24);
    notB[0] = 'X';
    Bytes lowerB = MakeBmp(1, 1, 24, 0, {}, onePixel24);
    lowerB[0] = 'b';
    Bytes shortHeader = MakeBmp(1, 1, 24, 0, {}, onePixel24);
    shortHeader.resize(30);
    Bytes shortPalette = MakeBmp(1, 1, 8, 0, std::vector<uint32_t>(256, 0), onePixel24);
    shortPalette.resize(54 + 100 * 4);
    Bytes shortRows = MakeBmp(5, 2, 24, 0, {}, Bytes(32, 0x55));
    shortRows.pop_back();

    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"first byte not B", notB},
        {"lower-case b", lowerB},
        {"empty file", {}},
        {"one byte", {'B'}},
        {"header cut short", shortHeader},
        {"palette cut short", shortPalette},
        {"rows cut short", shortRows},
        {"32 bits", MakeBmp(1, 1, 32, 0, {}, Bytes(64, 0))},
        {"16 bits", MakeBmp(1, 1, 16, 0, {}, Bytes(64, 0))},
        {"0 bits", MakeBmp(1, 1, 0, 0, {}, Bytes(64, 0))},
        {"RLE8", MakeBmp(1, 1, 8, 1, std::vector<uint32_t>(256, 0), Bytes(64, 0))},
        {"RLE4", MakeBmp(1, 1, 4, 2, std::vector<uint32_t>(16, 0), Bytes(64, 0))},
        {"bitfields", MakeBmp(1, 1, 24, 3, {}, Bytes(64, 0))},
        {"width 0", MakeBmp(0, 1, 24, 0, {}, Bytes(64, 0))},
        {"negative width", MakeBmp(-1, 1, 24, 0, {}, Bytes(64, 0))},
        {"height 0", MakeBmp(1, 0, 24, 0, {}, Bytes(64, 0))},
        {"top-down height", MakeBmp(1, -1, 24, 0, {}, Bytes(64, 0))},
    };
    const int openBefore = OpenFileCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLPImage fresh;
        ASSERT_TRUE(WriteFileBytes(path, c.file));
        EXPECT_EQ(9, fresh.LoadFromFile(path.c_str()));
        if (openBefore >= 0) {
            EXPECT_EQ(openBefore, OpenFileCount());
        }
        // On Windows an open file cannot be removed.
        EXPECT_EQ(0, remove(path.c_str()));
    }
}

TEST_F(BmpFile, ShortFileIsRefusedBeforeTheImageIsTouched)
{
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        // 1.6 GB of pixels promised, none present: refused without trying to allocate them.
        {"20000x20000 24 bits", MakeBmp(20000, 20000, 24, 0, {}, Bytes(16, 0))},
        {"largest 1-bit", MakeBmp(0x7FFFFFFF, 0x7FFFFFFF, 1, 0, {0, 0xFFFFFF}, Bytes(16, 0))},
        {"one row missing", MakeBmp(5, 3, 24, 0, {}, Bytes(32, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLPImage kept;
        ASSERT_EQ(0, kept.Create(2, 2));
        kept.PutPixel(1, 1, CPixel::FromValue(0x12345678));
        CPixel* buffer = kept.m_pData;
        ASSERT_TRUE(WriteFileBytes(path, c.file));
        EXPECT_EQ(9, kept.LoadFromFile(path.c_str()));
        ASSERT_EQ(buffer, kept.m_pData);
        EXPECT_EQ(2u, kept.m_nWidth);
        EXPECT_EQ(0x12345678u, kept.GetPixel(1, 1));
    }
}

// A 1-bit picture of 12000 x 12000 has all its rows in 18 MB of file, but would take 576 MB as
// an image: more than the program can hold, answered as no memory for it, before allocating.
TEST_F(BmpFile, PictureLargerThanTheProgramCanHoldGivesNoMemory)
{
    const Bytes head = MakeBmp(12000, 12000, 1, 0, {0, 0xFFFFFF}, Bytes());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // the rows themselves left as a hole: 1500 bytes each
    const bool written = fwrite(head.data(), 1, head.size(), f) == head.size() &&
                         fseek(f, 1500L * 12000 - 1, SEEK_CUR) == 0 && fputc(0, f) == 0;
    ASSERT_EQ(0, fclose(f));
    ASSERT_TRUE(written);
    testutil::AllocWatch watch;
    EXPECT_EQ(E_FAIL, img.LoadFromFile(path.c_str()));
    EXPECT_LT(watch.Largest(), 1u << 20);
    EXPECT_FALSE(img.m_pData);
}

TEST_F(BmpFile, MissingFileGives2)
{
    EXPECT_EQ(2, img.LoadFromFile(ScratchPath("no_such_file.bmp").c_str()));
    EXPECT_EQ(nullptr, img.m_pData);
}

TEST_F(BmpFile, SuccessfulLoadClosesTheFile)
{
    const int openBefore = OpenFileCount();
    ASSERT_EQ(0, Load(MakeBmp(1, 1, 24, 0, {}, {1, 2, 3, 0})));
    if (openBefore >= 0) {
        EXPECT_EQ(openBefore, OpenFileCount());
    }
    EXPECT_EQ(0, remove(path.c_str()));
}

TEST_F(BmpFile, Writes3x2ImageAsExactBytes)
{
    ASSERT_EQ(0, img.Create(3, 2));
    // Top row, then bottom row; alpha must not reach the file.
    img.PutPixel(0, 0, CPixel::FromBGRA(0x01, 0x02, 0x03, 0xA0));
    img.PutPixel(1, 0, CPixel::FromBGRA(0x04, 0x05, 0x06, 0xA1));
    img.PutPixel(2, 0, CPixel::FromBGRA(0x07, 0x08, 0x09, 0xA2));
    img.PutPixel(0, 1, CPixel::FromBGRA(0x11, 0x12, 0x13, 0xA3));
    img.PutPixel(1, 1, CPixel::FromBGRA(0x14, 0x15, 0x16, 0xA4));
    img.PutPixel(2, 1, CPixel::FromBGRA(0x17, 0x18, 0x19, 0xA5));
    // A longer file already there must be replaced, not overwritten in place.
    ASSERT_TRUE(WriteFileBytes(path, Bytes(200, 0xCC)));

    ASSERT_EQ(0, img.SaveToFile(path.c_str()));
    const Bytes golden = {
        0x42, 0x4D,              // "BM"
        0x4E, 0x00, 0x00, 0x00,  // file size 78
        0x00, 0x00, 0x00, 0x00,  // reserved
        0x36, 0x00, 0x00, 0x00,  // pixel offset 54
        0x28, 0x00, 0x00, 0x00,  // header size 40
        0x03, 0x00, 0x00, 0x00,  // width
        0x02, 0x00, 0x00, 0x00,  // height, positive: bottom-up
        0x01, 0x00,              // planes
        0x18, 0x00,              // 24 bits
        0x00, 0x00, 0x00, 0x00,  // no compression
        0x18, 0x00, 0x00, 0x00,  // image size 24
        0x7A, 0x12, 0x00, 0x00,  // x resolution 4730
        0x00, 0x00, 0x00, 0x00,  // y resolution 0
        0x00, 0x00, 0x00, 0x00,  // colours used
        0x00, 0x00, 0x00, 0x00,  // important colours
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x00, 0x00, 0x00,  // bottom row
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x00, 0x00, 0x00,  // top row
    };
    Bytes written;
    ASSERT_TRUE(ReadFileBytes(path, &written));
    ASSERT_EQ(78u, written.size());
    EXPECT_EQ(golden, written);
}

TEST_F(BmpFile, WriterAndReaderRoundTripEveryRowPadding)
{
    for (UINT width = 1; width <= 5; ++width) {
        SCOPED_TRACE(::testing::Message() << "width " << width);
        CLPImage out;
        ASSERT_EQ(0, out.Create(width, 3));
        for (UINT i = 0; i < width * 3; ++i)
            out.m_pData[i] = CPixel::FromBGRA((BYTE)(7 * i), (BYTE)(100 + i), (BYTE)(250 - i), (BYTE)i);
        ASSERT_EQ(0, out.SaveToFile(path.c_str()));

        Bytes written;
        ASSERT_TRUE(ReadFileBytes(path, &written));
        EXPECT_EQ(54u + 3u * ((3u * width + 3u) / 4u * 4u), written.size());

        CLPImage in;
        ASSERT_EQ(0, in.LoadFromFile(path.c_str()));
        ASSERT_EQ(width, in.m_nWidth);
        ASSERT_EQ(3u, in.m_nHeight);
        for (UINT i = 0; i < width * 3; ++i) {
            EXPECT_EQ(out.m_pData[i], in.m_pData[i]) << i;
            EXPECT_EQ(255, in.m_pData[i].alpha) << i;
        }
    }
}

TEST_F(BmpFile, WriterFailsWithoutImageOrFolder)
{
    EXPECT_EQ(2, img.SaveToFile(path.c_str()));
    EXPECT_FALSE(FileExists(path));

    ASSERT_EQ(0, img.Create(2, 2));
    EXPECT_EQ(2, img.SaveToFile(ScratchPath("no_such_folder/out.bmp").c_str()));
}

#ifndef _WIN32
TEST_F(BmpFile, WriterReportsFullDiskAndRemovesTheFile)
{
    // Go through a link: the writer removes what it could not finish, and that must not be
    // the device itself. A tiny picture fails only when the stream is flushed at close; a
    // large one fails while writing rows.
    for (UINT side : {1u, 64u}) {
        SCOPED_TRACE(::testing::Message() << side << "x" << side);
        remove(path.c_str());
        if (symlink("/dev/full", path.c_str()) != 0)
            GTEST_SKIP() << "cannot link to /dev/full";
        ASSERT_EQ(0, img.Create(side, side));
        for (UINT i = 0; i < side * side; ++i)
            img.m_pData[i] = CPixel::FromValue(i);
        EXPECT_EQ(2, img.SaveToFile(path.c_str()));
        EXPECT_NE(0, access(path.c_str(), F_OK)) << "the failed file is still there";
        EXPECT_TRUE(FileExists("/dev/full"));
    }
}
#endif

TEST_F(BmpFile, ChannelSavesAsGreyPicture)
{
    CLPChannel c;
    ASSERT_EQ(0, c.Create(2, 2));
    c.m_pData[0] = 0x00;  // top row
    c.m_pData[1] = 0x80;
    c.m_pData[2] = 0xFF;  // bottom row
    c.m_pData[3] = 0x10;
    ASSERT_EQ(0, c.SaveToBmpFile(path.c_str()));

    Bytes written;
    ASSERT_TRUE(ReadFileBytes(path, &written));
    ASSERT_EQ(54u + 2u * 8u, written.size());
    EXPECT_EQ(2, written[18]);
    EXPECT_EQ(2, written[22]);
    EXPECT_EQ(24, written[28]);
    const Bytes rows(written.begin() + 54, written.end());
    const Bytes expected = {
        0xFF, 0xFF, 0xFF, 0x10, 0x10, 0x10, 0, 0,  // bottom row
        0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0, 0,  // top row
    };
    EXPECT_EQ(expected, rows);

    CLPChannel none;
    remove(path.c_str());
    EXPECT_EQ(2, none.SaveToBmpFile(path.c_str()));
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
