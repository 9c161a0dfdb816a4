// The files a Photoshop plug-in leaves for the editor: the handed-over picture, read only when
// the file holds every row its header names, and the installer's record of the plug-in folder.
#include "core/PluginExchange.h"

#include "core/LayerDoc.h"
#include "imaging/ByteOrder.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An exchange file as a plug-in writes it: the header, then bpp bytes a pixel R, G, B (A), each
// byte of each pixel different, and extra bytes after the rows.
std::vector<unsigned char> ExchangeFile(int w, int h, int bpp, size_t extra = 0)
{
    std::vector<unsigned char> bytes(8);
    PutLe32(bytes.data(), (uint32_t)w);
    PutLe32(bytes.data() + 4, (uint32_t)h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bytes.push_back((unsigned char)(10 + x));       // R
            bytes.push_back((unsigned char)(100 + y));      // G
            bytes.push_back((unsigned char)(200 + x + y));  // B
            if (bpp == 4)
                bytes.push_back((unsigned char)(7 * x));   // A, not taken
        }
    bytes.insert(bytes.end(), extra, 0x5A);
    return bytes;
}

TEST(PluginExchange, TheFileSizeTellsThreeOrFourBytesAPixel)
{
    struct Row {
        int64_t size;
        int w, h, bpp;
    } rows[] = {
        {8 + 4 * 3 * 3, 4, 3, 3},
        {8 + 4 * 3 * 3 + 1, 4, 3, 4},
        {8 + 4 * 3 * 4, 4, 3, 4},
        {8 + 4 * 3 * 3 - 1, 4, 3, 3},
        // no product of the header's values wraps
        {8 + 100, 0x7FFFFFFF, 0x7FFFFFFF, 3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.bpp, PluginBytesPerPixel(r.size, r.w, r.h)) << r.size;
}

TEST(PluginExchange, APictureOfEitherFormBecomesOneOpaqueLayer)
{
    for (int bpp : {3, 4}) {
        SCOPED_TRACE(bpp);
        const std::string path = testutil::ScratchPath("exchange-read.tmp");
        ASSERT_TRUE(testutil::WriteFileBytes(path, ExchangeFile(5, 3, bpp)));
        CLayerDoc doc;
        int got = 0;
        ASSERT_EQ(PLUGIN_READ_OK, ReadPluginExchange(path.c_str(), &doc, 0xFF123456, &got));
        EXPECT_EQ(bpp, got);
        ASSERT_EQ(1, doc.GetLayerCount());
        EXPECT_EQ(5, doc.m_nWidth);
        EXPECT_EQ(3, doc.m_nHeight);
        const CLPImage& image = doc.GetLayer(0)->m_Image;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const CPixel p = image.GetPixel2(x, y);
                EXPECT_EQ(10 + x, p.red) << x << "," << y;
                EXPECT_EQ(100 + y, p.green) << x << "," << y;
                EXPECT_EQ(200 + x + y, p.blue) << x << "," << y;
                EXPECT_EQ(255, p.alpha) << x << "," << y;
            }
        // the reader leaves the file to its caller
        EXPECT_TRUE(testutil::FileExists(path));
        remove(path.c_str());
    }
}

// Whatever the header says, nothing is allocated or written beyond what the file holds, and the
// document keeps what it had.
TEST(PluginExchange, AHeaderTheFileDoesNotBearOutIsRefused)
{
    auto header = [](uint32_t w, uint32_t h, size_t data) {
        std::vector<unsigned char> bytes(8 + data, 0x33);
        PutLe32(bytes.data(), w);
        PutLe32(bytes.data() + 4, h);
        return bytes;
    };
    struct Row {
        const char* what;
        std::vector<unsigned char> bytes;
    } rows[] = {
        {"empty", {}},
        {"short header", {4, 0, 0, 0, 4}},
        {"negative width", header(0xFFFFFFFF, 1, 64)},
        {"zero height", header(4, 0, 64)},
        {"both negative", header(0x80000000, 0x80000000, 64)},
        // W x H x 4 wraps to 0 in 32 bits
        {"wrapping size", header(0x10000, 0x4000, 64)},
        {"rows missing", header(4, 4, 4 * 3 * 4 - 1 - 4 * 3)},
        {"one row short of three bytes a pixel", header(4, 4, 4 * 3 * 3)},
        // one byte more than three bytes a pixel makes four, whose rows are not all there
        {"four bytes a pixel short", ExchangeFile(4, 4, 3, 1)},
    };
    const std::string path = testutil::ScratchPath("exchange-damaged.tmp");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(testutil::WriteFileBytes(path, r.bytes));
        CLayerDoc doc;
        ASSERT_TRUE(doc.CreateFilled(2, 2, 0xFF00FF00));
        int bpp = -1;
        EXPECT_EQ(PLUGIN_READ_DAMAGED, ReadPluginExchange(path.c_str(), &doc, 0xFF123456, &bpp));
        EXPECT_EQ(-1, bpp);
        ASSERT_EQ(1, doc.GetLayerCount());
        EXPECT_EQ(2, doc.m_nWidth);
        EXPECT_EQ(0xFF00FF00u, doc.GetLayer(0)->m_Image.GetPixel(1, 1));
    }
    remove(path.c_str());
    CLayerDoc doc;
    EXPECT_EQ(PLUGIN_READ_CANNOT_OPEN, ReadPluginExchange(testutil::ScratchPath("no-such.tmp").c_str(), &doc, 0, nullptr));
}

TEST(PluginExchange, TheInstallersRecordNamesThePluginFolder)
{
    const std::string longLine = std::string(600, 'x') + "Path=C:\\wrong\n";
    struct Row {
        const char* what;
        std::string text;
        bool found;
        const char* folder;
    } rows[] = {
        {"CR LF", "[Install]\r\nPath=C:\\PS\\Plug-ins\r\n", true, "C:\\PS\\Plug-ins"},
        {"any case, first line only", "[Install]\npATH=D:\\a b\nPath=E:\\later\n", true, "D:\\a b"},
        {"last line without its end", "[Install]\nPath=F:\\x", true, "F:\\x"},
        {"no such line", "[Install]\nFolder=C:\\x\n", false, ""},
        {"empty folder", "[Install]\nPath=\r\n", false, ""},
        {"not at the line's start", "[Install]\n Path=C:\\x\nXPath=C:\\y\n", false, ""},
        // the rest of an over-long line is no line of its own
        {"over-long line", "[Install]\n" + longLine + "Path=C:\\right\n", true, "C:\\right"},
    };
    const std::string path = testutil::ScratchPath("RodiZavur.ini");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(testutil::WriteFileBytes(path, std::vector<unsigned char>(r.text.begin(), r.text.end())));
        char folder[64] = "stale";
        EXPECT_EQ(r.found, ReadInstalledPluginFolder(path.c_str(), folder, sizeof folder) != FALSE);
        EXPECT_STREQ(r.folder, folder);
    }
    // a folder that does not fit the buffer is refused, not cut
    const std::string text = "Path=" + std::string(64, 'f') + "\n";
    ASSERT_TRUE(testutil::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end())));
    char folder[64];
    EXPECT_FALSE(ReadInstalledPluginFolder(path.c_str(), folder, sizeof folder));
    remove(path.c_str());
    EXPECT_FALSE(ReadInstalledPluginFolder(path.c_str(), folder, sizeof folder));
}

TEST(PluginExchange, PluginsFromVersionOnePointSixAreCurrent)
{
    EXPECT_FALSE(IsPluginVersionCurrent(0x00010005));
    EXPECT_FALSE(IsPluginVersionCurrent(0x00000009));
    EXPECT_TRUE(IsPluginVersionCurrent(0x00010006));
    EXPECT_TRUE(IsPluginVersionCurrent(0x00020000));
}

}  // namespace
