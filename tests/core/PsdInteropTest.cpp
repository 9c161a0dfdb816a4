// PSD files crossing to and from another program: layered files written by ImageMagick
// (tests/fixtures/make-psd-fixtures.sh says how they were made) open in our reader, and
// files from our writer open in ImageMagick's reader.
#include "tests/core/DocTestUtil.h"

#include "tests/common/TestUtil.h"
#include "core/LayerDoc.h"
#include "core/PsdWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace doctest;

namespace {

TEST(PsdInterop, OpensLayeredRgbFromImageMagick)
{
    // The same layers with PackBits channels, and with zlib channels in 8 and 16 bits.
    for (const char* file : {"psd_im_layers_rle.psd", "psd_im_layers_zip.psd", "psd_im_layers_zip16.psd"}) {
        SCOPED_TRACE(file);
        CountingDoc doc;
        ASSERT_TRUE(doc.OpenImageFile(testutil::FixturePath(file).c_str()));
        ASSERT_EQ(3, doc.GetLayerCount());
        EXPECT_EQ(6, doc.m_nWidth);
        EXPECT_EQ(4, doc.m_nHeight);
        EXPECT_EQ("Background", Name(doc.GetLayer(0)));
        EXPECT_EQ("Half red", Name(doc.GetLayer(1)));
        EXPECT_EQ("Green", Name(doc.GetLayer(2)));
        // The file counts its layers negative; the bottom one has an opaque transparency channel.
        EXPECT_EQ(Bgra(30, 20, 10, 255), doc.GetLayer(0)->m_Image.GetPixel(5, 3));
        CLayer* red = doc.GetLayer(1);
        EXPECT_EQ(2, red->m_x);
        EXPECT_EQ(1, red->m_y);
        EXPECT_EQ(3u, red->m_Image.m_nWidth);
        EXPECT_EQ(2u, red->m_Image.m_nHeight);
        EXPECT_EQ(Bgra(50, 100, 200, 128), red->m_Image.GetPixel(2, 1));
        EXPECT_EQ(1, red->m_bVisible);
        CLayer* green = doc.GetLayer(2);
        EXPECT_EQ(4, green->m_x);
        EXPECT_EQ(2, green->m_y);
        EXPECT_EQ(Bgra(0, 255, 0, 255), green->m_Image.GetPixel(1, 1));
    }
}

TEST(PsdInterop, OpensSixteenBitGreyFromImageMagick)
{
    CountingDoc doc;
    ASSERT_TRUE(doc.OpenImageFile(testutil::FixturePath("psd_im_grey16_raw.psd").c_str()));
    ASSERT_EQ(3, doc.GetLayerCount());
    // high bytes of 0x12AB, 0x761E (alpha 0x8080) and 0xB714
    EXPECT_EQ(Bgra(0x12, 0x12, 0x12, 255), doc.GetLayer(0)->m_Image.GetPixel(0, 0));
    EXPECT_EQ(Bgra(0x76, 0x76, 0x76, 0x80), doc.GetLayer(1)->m_Image.GetPixel(0, 0));
    EXPECT_EQ(Bgra(0xB7, 0xB7, 0xB7, 255), doc.GetLayer(2)->m_Image.GetPixel(1, 1));
}

#ifndef _WIN32
// Decodes one image of a file with ImageMagick into RGBA bytes.
bool DecodeWithImageMagick(const std::string& image, std::vector<unsigned char>* rgba)
{
    std::string cmd = "/usr/bin/convert '" + image + "' -depth 8 rgba:- 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        rgba->insert(rgba->end(), buf, buf + n);
    return pclose(p) == 0;
}
#endif

TEST(PsdInterop, ImageMagickOpensOurFiles)
{
#ifdef _WIN32
    GTEST_SKIP() << "ImageMagick runs on the build machine only";
#else
    ASSERT_TRUE(testutil::FileExists("/usr/bin/convert")) << "scripts/install-packages installs imagemagick";
    const int w = 7, h = 3;  // odd pixel count: padded layer channels
    CLPImage img;
    ASSERT_EQ(0, img.Create(w, h));
    for (int i = 0; i < w * h; i++)
        img.m_pData[i] = CPixel::FromBGRA((BYTE)(10 * i), (BYTE)(255 - 5 * i), (BYTE)(3 * i), (BYTE)(i % 3 ? 255 : 40 * i));
    std::string path = testutil::ScratchPath("ours.psd");
    CPsdWriter writer;
    ASSERT_TRUE(writer.Write(path.c_str(), &img));
    for (const char* index : {"[0]", "[1]"}) {  // the merged picture and the layer
        SCOPED_TRACE(index);
        std::vector<unsigned char> rgba;
        ASSERT_TRUE(DecodeWithImageMagick(path + index, &rgba));
        ASSERT_EQ((size_t)w * h * 4, rgba.size());
        for (int i = 0; i < w * h; i++) {
            const CPixel& p = img.m_pData[i];
            EXPECT_EQ(p.alpha, rgba[4 * i + 3]) << i;
            // ImageMagick takes the colours of the merged picture as laid over white and
            // takes the white out again where a pixel is translucent; the layer's are plain.
            if (index[1] == '0' && p.alpha != 255)
                continue;
            EXPECT_EQ(p.red, rgba[4 * i]) << i;
            EXPECT_EQ(p.green, rgba[4 * i + 1]) << i;
            EXPECT_EQ(p.blue, rgba[4 * i + 2]) << i;
        }
    }
#endif
}

}  // namespace
