#include "canvas/ImageSource.h"

#include "imaging/Resize.h"
#include "lpimg/LPImageCodec.h"
#include "tests/common/FakeImageView.h"

#include <gtest/gtest.h>

using testutil::FakeImageView;

namespace {

// A picture whose every pixel differs from its neighbours, fully opaque, so that a shifted or
// wrongly scaled region shows.
void FillPattern(CLPImage* img, UINT w, UINT h)
{
    ASSERT_EQ(0, img->Create(w, h));
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            img->PutPixel((int)x, (int)y, CPixel::FromValue(0xFF000000u | ((x * 7u) & 0xFF) | (((y * 5u) & 0xFF) << 8) |
                                                            ((((x + y) * 3u) & 0xFF) << 16)));
}

void FillMarker(CLPImage* buf, UINT w, UINT h)
{
    ASSERT_EQ(0, buf->Create(w, h));
    for (UINT i = 0; i < w * h; ++i)
        buf->m_pData[i] = CPixel::FromValue(0x7F123456);
}

// The region x0, y0, w x h of src, on its own: scaling it cannot reach pixels outside it.
void Crop(const CLPImage& src, CLPImage* dst, int x0, int y0, int w, int h)
{
    ASSERT_EQ(0, dst->Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst->PutPixel(x, y, src.GetPixel2(x0 + x, y0 + y));
}

bool AllMarker(const CLPImage& buf)
{
    for (UINT i = 0; i < buf.m_nWidth * buf.m_nHeight; ++i)
        if (buf.m_pData[i].Value() != 0x7F123456)
            return false;
    return true;
}

struct SourceFixture : ::testing::Test {
    FakeImageView view;
    CImageSource source;
    CLPImage buffer;
    void SetUp() override { EXPECT_EQ(0, source.SetView(&view)); }
};

}  // namespace

// The visible region starts at the origin, spans the buffer's size divided by the zoom, is
// clipped to the picture and always fills the whole buffer; the ants' alpha is cleared.
TEST_F(SourceFixture, DrawResamplesTheVisibleRegionIntoTheWholeBuffer)
{
    FillPattern(&source.m_Image, 400, 400);
    struct Case {
        double zoom;
        int ox, oy, bw, bh;
        int x0, y0, rw, rh;  // the picture region expected in the buffer
    } cases[] = {
        {0.5, 200, 200, 100, 100, 200, 200, 200, 200},
        {0.5, 250, 250, 100, 100, 250, 250, 150, 150},  // clipped, still the whole buffer
        {1.0, 0, 0, 400, 400, 0, 0, 400, 400},
        {2.0, 10, 390, 60, 40, 10, 390, 30, 10},
        {3.0, 5, 7, 100, 50, 5, 7, 33, 16},  // trunc(100 / 3), trunc(50 / 3)
        // A zoom above the buffer's size: the pixel under the origin, not nothing.
        {8.0, 123, 45, 4, 4, 123, 45, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " origin " << c.ox << "," << c.oy);
        view.zoom = c.zoom;
        view.origin = {c.ox, c.oy};
        FillMarker(&buffer, (UINT)c.bw, (UINT)c.bh);
        ASSERT_TRUE(source.Draw(&buffer));
        ASSERT_EQ((UINT)c.bw, buffer.m_nWidth);
        ASSERT_EQ((UINT)c.bh, buffer.m_nHeight);

        CLPImage region, expected;
        Crop(source.m_Image, &region, c.x0, c.y0, c.rw, c.rh);
        ASSERT_TRUE(ResizeImageRect(&region, &expected, c.bw, c.bh, 0, 0, -1, -1));
        int wrong = 0, withAlpha = 0;
        for (int y = 0; y < c.bh; ++y)
            for (int x = 0; x < c.bw; ++x) {
                const CPixel got = buffer.GetPixel2(x, y);
                wrong += !(got == expected.GetPixel2(x, y));
                withAlpha += got.alpha != 0;
            }
        EXPECT_EQ(0, wrong);
        EXPECT_EQ(0, withAlpha);
    }
}

// Nothing in view: FALSE, and the canvas's buffer keeps what it held.
TEST_F(SourceFixture, DrawWithNothingInViewFailsAndLeavesTheBuffer)
{
    struct Case {
        UINT iw, ih;
        int ox, oy;
    } cases[] = {
        {0, 0, 0, 0},        // no picture
        {400, 300, 400, 0},  // origin on the right edge
        {400, 300, 0, 300},  // on the bottom edge
        {400, 300, 900, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih << " origin " << c.ox << "," << c.oy);
        source.m_Image.Free();
        if (c.iw)
            FillPattern(&source.m_Image, c.iw, c.ih);
        view.zoom = 1.0;
        view.origin = {c.ox, c.oy};
        FillMarker(&buffer, 50, 40);
        EXPECT_FALSE(source.Draw(&buffer));
        EXPECT_TRUE(AllMarker(buffer));
    }

    // and without a view to ask for the origin
    FillPattern(&source.m_Image, 10, 10);
    source.SetView(nullptr);
    FillMarker(&buffer, 5, 5);
    EXPECT_FALSE(source.Draw(&buffer));
    EXPECT_TRUE(AllMarker(buffer));
}

TEST_F(SourceFixture, SizeIsThePicturesOrZeroWithoutOne)
{
    SIZE s = source.GetSize();
    EXPECT_EQ(0, s.cx);
    EXPECT_EQ(0, s.cy);
    FillPattern(&source.m_Image, 40, 30);
    s = source.GetSize();
    EXPECT_EQ(40, s.cx);
    EXPECT_EQ(30, s.cy);
}

TEST_F(SourceFixture, DrawScaledIsTheCodecsFilteredResample)
{
    CLPImage thumb;
    EXPECT_FALSE(source.DrawScaled(&thumb, 20, 10));  // no picture

    FillPattern(&source.m_Image, 80, 40);
    ASSERT_TRUE(source.DrawScaled(&thumb, 20, 10));
    CLPImage expected;
    CLPImageCodec codec;
    ASSERT_TRUE(codec.Resample(&source.m_Image, &expected, 20, 10, 1));
    ASSERT_EQ(20u, thumb.m_nWidth);
    ASSERT_EQ(10u, thumb.m_nHeight);
    EXPECT_EQ(0, memcmp(expected.m_pData, thumb.m_pData, expected.m_nSize));
}
