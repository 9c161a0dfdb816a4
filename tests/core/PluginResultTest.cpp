// The cut-out result handed back to a Photoshop plug-in: the raw exchange file read back byte by
// byte, the PSD beside it for pictures that came without alpha, and the refusals that must leave
// no file the plug-in could take for a result.
#include "core/PluginResult.h"

#include "imaging/ByteOrder.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <string>
#include <vector>

namespace {

// Every byte of every pixel differs, so a swapped channel or row shows.
void MakeResult(CLPImage* image, UINT w, UINT h)
{
    ASSERT_EQ(0, image->Create(w, h));
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            image->PutPixel((int)x, (int)y, CPixel::FromBGRA((BYTE)(10 + x), (BYTE)(50 + y), (BYTE)(90 + x + y), (BYTE)(200 - 7 * x - y)));
}

TEST(PluginResult, RawResultIsWidthHeightThenTopDownBgraRowsAndReplacesTheExchangeFile)
{
    CLPImage image;
    MakeResult(&image, 3, 2);
    const std::string path = testutil::ScratchPath("plugin-raw.tmp");
    ASSERT_TRUE(testutil::WriteFileBytes(path, std::vector<unsigned char>(100, 0xEE)));

    ASSERT_TRUE(WritePluginResult(path.c_str(), 4, &image));

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &bytes));
    ASSERT_EQ(8u + 3 * 2 * 4, bytes.size());
    EXPECT_EQ(3u, GetLe32(bytes.data()));
    EXPECT_EQ(2u, GetLe32(bytes.data() + 4));
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x) {
            const unsigned char* p = bytes.data() + 8 + (y * 3 + x) * 4;
            const CPixel want = image.GetPixel2((int)x, (int)y);
            EXPECT_EQ(want.blue, p[0]) << x << "," << y;
            EXPECT_EQ(want.green, p[1]) << x << "," << y;
            EXPECT_EQ(want.red, p[2]) << x << "," << y;
            EXPECT_EQ(want.alpha, p[3]) << x << "," << y;
        }
    EXPECT_FALSE(testutil::FileExists(path + ".24bit.psd"));
    remove(path.c_str());
}

TEST(PluginResult, ThreeBytesAPixelGetAPsdBesideTheExchangePath)
{
    CLPImage image;
    MakeResult(&image, 5, 4);
    const std::string path = testutil::ScratchPath("plugin-psd.tmp");
    remove(path.c_str());

    ASSERT_TRUE(WritePluginResult(path.c_str(), 3, &image));

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(path + ".24bit.psd", &bytes));
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(std::string("8BPS"), std::string(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(4u, GetBe32(bytes.data() + 14)) << "height";
    EXPECT_EQ(5u, GetBe32(bytes.data() + 18)) << "width";
    EXPECT_FALSE(testutil::FileExists(path)) << "no raw exchange file for a picture without alpha";
    remove((path + ".24bit.psd").c_str());
}

TEST(PluginResult, RefusalsLeaveNoFile)
{
    CLPImage image;
    MakeResult(&image, 2, 2);

    // ".24bit.psd" and the terminating zero must fit the 512-byte path buffer with the path.
    // Natively the folders are made, so that the path one byte too long could be written if it
    // were not refused, and the longest one that fits is.
    std::string folder = testutil::ScratchDir();
#ifndef _WIN32
    while (folder.size() < PLUGIN_PATH_BUFFER - 120) {
        folder += std::string(80, 'd') + "/";
        mkdir(folder.c_str(), 0700);
    }
#endif
    const size_t longest = PLUGIN_PATH_BUFFER - sizeof(".24bit.psd");
    const std::string tooLong = folder + std::string(longest + 1 - folder.size(), 'p');
    EXPECT_FALSE(WritePluginResult(tooLong.c_str(), 3, &image));
    EXPECT_FALSE(testutil::FileExists(tooLong + ".24bit.psd"));
#ifndef _WIN32
    const std::string fits = folder + std::string(longest - folder.size(), 'p');
    EXPECT_TRUE(WritePluginResult(fits.c_str(), 3, &image));
    EXPECT_TRUE(testutil::FileExists(fits + ".24bit.psd"));
    remove((fits + ".24bit.psd").c_str());
#endif

    // A folder that does not exist: neither form can be written.
    const std::string missing = testutil::ScratchPath("no-such-folder/plugin.tmp");
    EXPECT_FALSE(WritePluginResult(missing.c_str(), 4, &image));
    EXPECT_FALSE(WritePluginResult(missing.c_str(), 3, &image));
    EXPECT_FALSE(testutil::FileExists(missing));

    CLPImage empty;
    const std::string path = testutil::ScratchPath("plugin-empty.tmp");
    remove(path.c_str());
    EXPECT_FALSE(WritePluginResult(path.c_str(), 4, &empty));
    EXPECT_FALSE(testutil::FileExists(path));
}

}  // namespace
