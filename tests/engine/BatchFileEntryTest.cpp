// The rules of a batch of single-colour cut-outs: where each photograph's cut-out is written,
// double-byte names read by whole characters, and which key colour each photograph gets.
#include <gtest/gtest.h>

#include <string>

#include "engine/BatchFileEntry.h"
#include "engine/BlueMatting.h"

namespace {

TEST(BatchFileEntryTest, OutputPathFollowsTheNamingRuleWithinTheBuffers)
{
    const std::string f506 = "D:\\" + std::string(502, 'f') + "\\";  // 506 bytes with its backslash
    const std::string f507 = "D:\\" + std::string(503, 'f') + "\\";
    const std::string f511 = "D:\\" + std::string(508, 'f');         // a backslash more makes 512
    struct Case {
        std::string folder, rename;
        BOOL prefix;
        std::string photo;
        BOOL ok;
        std::string out;
    } cases[] = {
        {"D:\\out", "_cut", FALSE, "C:\\photos\\a.jpg", TRUE, "D:\\out\\a_cut.png"},
        {"D:\\out", "_cut", TRUE, "C:\\photos\\a.jpg", TRUE, "D:\\out\\_cuta.png"},
        {"D:\\out", "", FALSE, "C:\\photos\\a.jpg", TRUE, "D:\\out\\a.png"},
        {"D:\\out\\", "_cut", FALSE, "C:\\photos\\a.jpg", TRUE, "D:\\out\\a_cut.png"},
        {"D:\\out", "", FALSE, "C:\\photos\\a.b.jpg", TRUE, "D:\\out\\a.b.png"},
        {"D:\\out", "", FALSE, "C:\\photos\\noext", TRUE, "D:\\out\\noext.png"},
        // a GBK character whose second byte is a backslash belongs to the name (code page 936)
        {"D:\\out", "", FALSE, "C:\\photos\\a\x81\x5C" "b.jpg", TRUE, "D:\\out\\a\x81\x5C" "b.png"},
        // ... and to the folder, which still needs its own separator after it
        {"D:\\\xB1\x5C", "", FALSE, "C:\\a.jpg", TRUE, "D:\\\xB1\x5C\\a.png"},
        {"D:\\\xB1\x5C\\", "", FALSE, "C:\\a.jpg", TRUE, "D:\\\xB1\x5C\\a.png"},
        // 0x80 stands alone: the backslash after it parts folder and name
        {"D:\\out", "", FALSE, "C:\\x\x80\\a.jpg", TRUE, "D:\\out\\a.png"},
        {"D:\\out\x80\\", "", FALSE, "C:\\a.jpg", TRUE, "D:\\out\x80\\a.png"},
        // the whole path fills its 512-byte buffer exactly, then one byte too many
        {f506, "", FALSE, "C:\\a.jpg", TRUE, f506 + "a.png"},
        {f507, "", FALSE, "C:\\a.jpg", FALSE, ""},
        {f511, "", FALSE, "C:\\a.jpg", FALSE, ""},
        {"D:\\out", "", FALSE, "C:\\" + std::string(255, 'n') + ".jpg", TRUE, "D:\\out\\" + std::string(255, 'n') + ".png"},
        {"D:\\out", "", FALSE, "C:\\" + std::string(256, 'n') + ".jpg", FALSE, ""},
        {"D:\\out", std::string(256, 'r'), TRUE, "C:\\a.jpg", FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.substr(0, 12) + "|" + c.rename.substr(0, 8) + "|" + c.photo.substr(0, 20));
        std::string out("stale");
        EXPECT_EQ(c.ok, MakeBatchOutputPath(c.folder.c_str(), c.rename.c_str(), c.prefix, c.photo.c_str(), out));
        EXPECT_EQ(c.out, out);
    }
}

TEST(BatchFileEntryTest, KeyColourBySource)
{
    // 3 x 3, every pixel its own colour
    CLPImage photo;
    ASSERT_EQ(0, photo.Create(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            photo.PutPixel(x, y, CPixel::FromBGRA((BYTE)(10 + 40 * x), (BYTE)(20 + 60 * y), (BYTE)(4 * (x + y)), 77));
    const CPixel fixed = CPixel::FromBGRA(1, 2, 3, 4);

    const CPixel estimated = BatchKeyColor(&photo, BATCH_KEY_ESTIMATED, 50, 50, fixed);
    EXPECT_EQ(EstimateBorderColor(&photo).Value(), estimated.Value());

    // at 0 %, 0 % the reads left of and above the corner fall back on the corner itself
    const CPixel corner = BatchKeyColor(&photo, BATCH_KEY_PICK_POINT, 0, 0, fixed);
    const CPixel p00 = photo.GetPixel2(0, 0), p10 = photo.GetPixel2(1, 0), p01 = photo.GetPixel2(0, 1);
    EXPECT_EQ((2 * p00.blue + p10.blue + p01.blue) / 4, corner.blue);
    EXPECT_EQ((2 * p00.green + p10.green + p01.green) / 4, corner.green);
    EXPECT_EQ((2 * p00.red + p10.red + p01.red) / 4, corner.red);
    EXPECT_EQ(255, corner.alpha);

    // 50 % of 3 is pixel 1: its four neighbours, all inside
    const CPixel centre = BatchKeyColor(&photo, BATCH_KEY_PICK_POINT, 50, 50, fixed);
    EXPECT_EQ((10 + 90 + 50 + 50) / 4, centre.blue);

    EXPECT_EQ(fixed.Value(), BatchKeyColor(&photo, BATCH_KEY_FIXED, 0, 0, fixed).Value());

    // no picture: black, without reading anything
    CLPImage none;
    EXPECT_EQ(CPixel::FromBGRA(0, 0, 0, 255).Value(), BatchKeyColor(&none, BATCH_KEY_PICK_POINT, 10, 10, fixed).Value());
    EXPECT_EQ(CPixel::FromBGRA(0, 0, 0, 255).Value(), FourNeighbourMean(nullptr, 0, 0).Value());
}

TEST(BatchFileEntryTest, FileNameIsWhatFollowsTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\photos\\a.jpg", "a.jpg"},
        {"C:a.jpg", "a.jpg"},
        {"photos/a.jpg", "a.jpg"},
        {"C:\\photos\\", ""},
        // 0x5C as the second byte of a character is no separator
        {"C:\\x\\\xB1\x5C" "a.jpg", "\xB1\x5C" "a.jpg"},
        // 0x80 is a character of its own, and the backslash after it a separator
        {"C:\\x\x80\\a.jpg", "a.jpg"},
        // a lead byte at the very end stands alone
        {"C:\\x\\\xB1", "\xB1"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, BatchFileName(c.path)) << c.path;
    EXPECT_STREQ("", BatchFileName(nullptr));
}

}  // namespace
