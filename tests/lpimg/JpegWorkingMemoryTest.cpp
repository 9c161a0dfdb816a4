// A progressive JPEG is decoded through the library's whole-picture buffer of coefficients.
// The picture sizes the program takes must not be refused only because that buffer is
// larger than the raster the picture becomes.
#include "lpimg/Formats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// A flat grey picture, progressive, with every component at full resolution (4:4:4, as
// high-quality exports write it).
std::vector<unsigned char> ProgressiveFullChroma(JDIMENSION width, JDIMENSION height)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row((size_t)width * 3, 128);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> bytes(out, out + size);
    free(out);
    return bytes;
}

}  // namespace

// 9728 x 9728 is 94.6 million pixels, below MAX_RASTER_PIXELS (134.2 million): its raster is
// 378 MB, but three components of two-byte coefficients are 568 MB, past the 512 MB the
// decoder allows the library for its working copy.
TEST(JpegWorkingMemory, ProgressiveFullChromaWithinTheRasterLimitDecodes)
{
    const JDIMENSION side = 9728;
    ASSERT_LE((uint64_t)side * side, (uint64_t)MAX_RASTER_PIXELS);
    const std::vector<unsigned char> file = ProgressiveFullChroma(side, side);
    CLPImage image;
    ASSERT_TRUE(lpimg::DecodeJpeg(file.data(), file.size(), &image));
    EXPECT_EQ(side, image.m_nWidth);
    EXPECT_EQ(side, image.m_nHeight);
}
