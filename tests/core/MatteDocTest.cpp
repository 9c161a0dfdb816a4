#include "core/MatteDoc.h"

#include "imaging/Resize.h"

#include "DocTestUtil.h"
#include "tests/common/FakeImageView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using doctest::Bgra;
using testutil::FakeImageView;

namespace {

void FillMask(CLPChannel& ch, int w, int h, const std::vector<int>& v)
{
    ASSERT_EQ(0, ch.Create(w, h));
    for (int i = 0; i < w * h; ++i)
        ch.m_pData[i] = (BYTE)v[(size_t)i % v.size()];
}

// A matte document cutting out a w x h layer of one colour. Compose runs the three drawing
// steps the way Draw does for the bw x bh work-image region at the view's origin, before the
// final scaling into the view buffer (whose fixed-point bilinear arithmetic is tested with
// the resampler).
struct MatteFixture {
    CLayerDoc doc;
    CMatteDoc matte;
    FakeImageView view;

    MatteFixture(int w, int h, DWORD layerPixel)
    {
        EXPECT_TRUE(doc.CreateFilled(w, h, layerPixel));
        EXPECT_TRUE(matte.BeginLayer(&doc));
        matte.SetView(&view);
    }
    std::vector<DWORD> Draw(int bw, int bh)
    {
        CLPImage temp;
        const RECT r = {view.origin.x, view.origin.y, view.origin.x + bw, view.origin.y + bh};
        EXPECT_EQ(0, temp.Create((UINT)bw, (UINT)bh));
        matte.FillBackground(&temp, r);
        matte.CompositeWork(&temp, r);
        if (!matte.GetMatte()->m_pData)
            matte.MasksToAlpha(&temp, r);
        return std::vector<DWORD>(reinterpret_cast<DWORD*>(temp.m_pData), reinterpret_cast<DWORD*>(temp.m_pData) + bw * bh);
    }
};

}  // namespace

TEST(MatteDoc, FreshDocumentIsEmptyAndBeginLayerNeedsALayer)
{
    CMatteDoc matte;
    EXPECT_EQ(0, matte.GetSize().cx);
    EXPECT_EQ(0, matte.GetSize().cy);
    EXPECT_TRUE(matte.m_bShowInner && matte.m_bShowOuter);
    EXPECT_EQ(0, matte.SetModified());
    EXPECT_EQ(1, matte.m_nChangeCount);

    CLayerDoc empty;
    EXPECT_FALSE(matte.BeginLayer(&empty));
    EXPECT_EQ(nullptr, matte.GetSourceImage());

    CLayerDoc doc;
    ASSERT_TRUE(doc.CreateFilled(7, 3, Bgra(1, 2, 3, 255)));
    ASSERT_TRUE(matte.BeginLayer(&doc));
    EXPECT_EQ(7, matte.GetSize().cx);
    EXPECT_EQ(&doc.GetLayer(0)->m_Image, matte.GetSourceImage());
    EXPECT_NE(matte.GetWorkImage()->m_pData, doc.GetLayer(0)->m_Image.m_pData) << "the work image is a copy";

    ASSERT_EQ(0, matte.GetMatte()->Create(7, 3));
    matte.Reset();
    EXPECT_EQ(nullptr, matte.GetMatte()->m_pData);
    EXPECT_EQ(0, matte.GetSize().cx);
    EXPECT_EQ(&doc.GetLayer(0)->m_Image, matte.GetSourceImage()) << "Reset keeps the source";

    FakeImageView view;
    matte.SetView(&view);
    EXPECT_EQ(1, matte.SetModified());
    EXPECT_EQ(2, matte.m_nChangeCount);

    // a failed start forgets the old layer, which may be freed with its document
    EXPECT_FALSE(matte.BeginLayer(&empty));
    EXPECT_EQ(nullptr, matte.GetSourceImage());
}

TEST(MatteDoc, CheckerboardSquaresOfSixteenInBothStyles)
{
    // a transparent work image leaves the background as it is
    MatteFixture f(40, 40, Bgra(0, 0, 0, 0));
    f.matte.m_nBkMode = MATTE_BK_CHECKER;
    ASSERT_EQ(0, f.matte.GetMatte()->Create(40, 40));
    std::fill(f.matte.GetMatte()->m_pData, f.matte.GetMatte()->m_pData + 1600, 0);
    struct Case {
        BOOL grey;
        DWORD light, dark;
    } styles[] = {{TRUE, 0xC0C0C0, 0x606060}, {FALSE, 0xFFFFFF, 0x000000}};
    for (const Case& s : styles) {
        f.matte.m_bCheckerGrey = s.grey;
        const std::vector<DWORD> px = f.Draw(40, 40);
        EXPECT_EQ(s.light, px[0 * 40 + 15] & 0xFFFFFF);
        EXPECT_EQ(s.dark, px[0 * 40 + 16] & 0xFFFFFF);
        EXPECT_EQ(s.light, px[16 * 40 + 16] & 0xFFFFFF);
        EXPECT_EQ(s.dark, px[16 * 40 + 0] & 0xFFFFFF);
        // the squares follow work-image positions, not the buffer's
        f.view.origin = {16, 0};
        EXPECT_EQ(s.dark, f.Draw(8, 8)[0] & 0xFFFFFF);
        f.view.origin = {0, 0};
    }
}

TEST(MatteDoc, MatteMixesTheWorkImageOverTheBackground)
{
    MatteFixture f(2, 1, Bgra(200, 100, 0, 255));
    f.matte.m_nBkMode = MATTE_BK_COLOR;
    const BYTE bk[4] = {0, 50, 250, 255};
    std::copy(bk, bk + 4, f.matte.m_BkColor);
    FillMask(*f.matte.GetMatte(), 2, 1, {128, 0});
    const std::vector<DWORD> px = f.Draw(2, 1);
    // (W * 128 + t * 127) / 255 per colour; the alpha is 0 once a matte exists
    EXPECT_EQ(Bgra((200 * 128 + 0 * 127) / 255, (100 * 128 + 50 * 127) / 255, (0 * 128 + 250 * 127) / 255, 0), px[0]);
    EXPECT_EQ(Bgra(0, 50, 250, 0), px[1]);

    // the work pixel's own alpha limits the matte
    f.matte.GetWorkImage()->m_pData[0].alpha = 64;
    EXPECT_EQ(Bgra((200 * 64 + 0 * 191) / 255, (100 * 64 + 50 * 191) / 255, (250 * 191) / 255, 0), f.Draw(2, 1)[0]);
}

TEST(MatteDoc, MatteModeShowsTheMatteAsGreyOnBlackAndWithoutAMatteTheWorkByItsAlpha)
{
    MatteFixture f(3, 1, Bgra(90, 60, 30, 255));
    f.matte.m_nBkMode = MATTE_BK_MATTE;
    FillMask(*f.matte.GetMatte(), 3, 1, {0, 77, 255});
    std::vector<DWORD> px = f.Draw(3, 1);
    EXPECT_EQ(Bgra(0, 0, 0, 0), px[0]);
    EXPECT_EQ(Bgra(77, 77, 77, 0), px[1]);
    EXPECT_EQ(Bgra(255, 255, 255, 0), px[2]);

    f.matte.GetMatte()->Free();
    f.matte.GetWorkImage()->m_pData[1].alpha = 0;
    f.matte.GetWorkImage()->m_pData[2].alpha = 51;
    px = f.Draw(3, 1);
    EXPECT_EQ(Bgra(90, 60, 30, 0), px[0]);
    EXPECT_EQ(Bgra(0, 0, 0, 0), px[1]);
    EXPECT_EQ(Bgra(90 * 51 / 255, 60 * 51 / 255, 30 * 51 / 255, 0), px[2]);
}

TEST(MatteDoc, ContourRegionsGoToTheAlphaWhileThereIsNoMatte)
{
    MatteFixture f(4, 1, Bgra(0, 0, 0, 0));
    const std::vector<int> outer = {255, 255, 255, 0};
    const std::vector<int> inner = {0, 255, 128, 255};
    struct Case {
        bool hasOuter, hasInner;
        BOOL showOuter, showInner;
        std::vector<DWORD> alpha;
    } cases[] = {
        {true, true, TRUE, TRUE, {255, 0, 255 ^ 128, 255}},  // the ring: outer XOR inner
        {true, true, TRUE, FALSE, {255, 255, 255, 0}},
        {true, true, FALSE, TRUE, {0, 255, 128, 255}},
        {true, true, FALSE, FALSE, {0, 0, 0, 0}},
        {true, false, TRUE, TRUE, {255, 255, 255, 0}},
        {false, true, TRUE, TRUE, {0, 255, 128, 255}},
        {false, false, TRUE, TRUE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        f.matte.GetOuterMask()->Free();
        f.matte.GetInnerMask()->Free();
        if (c.hasOuter)
            FillMask(*f.matte.GetOuterMask(), 4, 1, outer);
        if (c.hasInner)
            FillMask(*f.matte.GetInnerMask(), 4, 1, inner);
        f.matte.m_bShowOuter = c.showOuter;
        f.matte.m_bShowInner = c.showInner;
        const std::vector<DWORD> px = f.Draw(4, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.alpha[(size_t)i], px[(size_t)i] >> 24) << i << " outer " << c.hasOuter << c.showOuter
                                                              << " inner " << c.hasInner << c.showInner;
    }
    // a matte ends the contour display
    FillMask(*f.matte.GetOuterMask(), 4, 1, outer);
    FillMask(*f.matte.GetMatte(), 4, 1, {0});
    for (DWORD p : f.Draw(4, 1))
        EXPECT_EQ(0u, p >> 24);
}

// Draw scales the composed region at the view's origin into the whole buffer; the source
// mode shows the layer itself, whatever happened to the work image and the matte.
TEST(MatteDoc, DrawScalesTheVisibleRegionAndSourceModeShowsTheUntouchedLayer)
{
    MatteFixture f(40, 30, Bgra(10, 20, 30, 255));
    std::fill(f.matte.GetWorkImage()->m_pData, f.matte.GetWorkImage()->m_pData + 1200, CPixel::FromValue(Bgra(99, 99, 99, 128)));
    FillMask(*f.matte.GetMatte(), 40, 30, {0, 200, 255});
    f.matte.m_nBkMode = MATTE_BK_CHECKER;
    f.view.origin = {9, 5};
    f.view.zoom = 2.0;

    // a 50 x 30 buffer at zoom 2 shows 25 x 15 work pixels from (9, 5)
    CLPImage buffer, composed, expected;
    ASSERT_EQ(0, buffer.Create(50, 30));
    ASSERT_TRUE(f.matte.Draw(&buffer));
    const std::vector<DWORD> region = f.Draw(25, 15);
    ASSERT_EQ(0, composed.Create(25, 15));
    std::copy(region.begin(), region.end(), reinterpret_cast<DWORD*>(composed.m_pData));
    ASSERT_TRUE(ResizeImageRect(&composed, &expected, 50, 30, 0, 0, -1, -1));
    EXPECT_EQ(0, std::memcmp(expected.m_pData, buffer.m_pData, 50 * 30 * 4));

    f.matte.m_nBkMode = MATTE_BK_SOURCE;
    ASSERT_TRUE(f.matte.Draw(&buffer));
    ASSERT_TRUE(ResizeImageRect(f.matte.GetSourceImage(), &expected, 50, 30, 9, 5, 25, 15));
    EXPECT_EQ(0, std::memcmp(expected.m_pData, buffer.m_pData, 50 * 30 * 4));

    // the source mode shows the work image's region even when the source has grown since
    ASSERT_EQ(0, f.doc.GetLayer(0)->m_Image.Create(60, 50));
    std::fill(f.doc.GetLayer(0)->m_Image.m_pData, f.doc.GetLayer(0)->m_Image.m_pData + 3000, CPixel::FromValue(0xFF102030));
    f.view.origin = {30, 20};
    f.view.zoom = 1.0;
    ASSERT_TRUE(f.matte.Draw(&buffer));
    ASSERT_TRUE(ResizeImageRect(f.matte.GetSourceImage(), &expected, 50, 30, 30, 20, 10, 10));
    EXPECT_EQ(0, std::memcmp(expected.m_pData, buffer.m_pData, 50 * 30 * 4));

    // an origin outside the work image draws nothing but leaves no stale pixels either
    f.matte.m_nBkMode = MATTE_BK_CHECKER;
    f.view.origin = {40, 0};
    EXPECT_FALSE(f.matte.Draw(&buffer));
    for (int i = 0; i < 50 * 30; ++i)
        ASSERT_EQ(0x00FFFFFFu, buffer.m_pData[i].Value()) << i;
}

TEST(MatteDoc, PictureBackgroundCoversOrIsCentred)
{
    // transparent 8 x 4 work image over a picture whose pixel value is its own position
    MatteFixture f(8, 4, Bgra(0, 0, 0, 0));
    f.matte.m_nBkMode = MATTE_BK_PICTURE;
    ASSERT_EQ(0, f.matte.GetMatte()->Create(8, 4));
    std::fill(f.matte.GetMatte()->m_pData, f.matte.GetMatte()->m_pData + 32, 0);

    // without a picture: the checkerboard
    EXPECT_EQ(0xC0C0C0u, f.Draw(8, 4)[0] & 0xFFFFFF);

    // larger than the work image: 1:1, centred ((12 - 8) / 2 = 2, (10 - 4) / 2 = 3)
    CLPImage& pic = f.matte.m_BkPicture;
    ASSERT_EQ(0, pic.Create(12, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            pic.PutPixel(x, y, CPixel::FromBGRA((BYTE)x, (BYTE)y, 0, 255));
    std::vector<DWORD> px = f.Draw(8, 4);
    EXPECT_EQ(Bgra(2, 3, 0, 0), px[0]);
    EXPECT_EQ(Bgra(9, 6, 0, 0), px[3 * 8 + 7]);
    f.view.origin = {5, 1};
    EXPECT_EQ(Bgra(7, 4, 0, 0), f.Draw(3, 3)[0]);
    f.view.origin = {0, 0};

    // smaller: scaled up by e = max(8 / 4, 4 / 4) = 2 to cover; the corners of the region it
    // shows land on the work image's corners (to the resampler's rounding)
    ASSERT_EQ(0, pic.Create(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pic.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 60), (BYTE)(y * 60), 0, 255));
    px = f.Draw(8, 4);
    // the centred band is rows (4 - 4 / 2) / 2 = 1 and 2 of the picture
    auto closeTo = [](DWORD got, int b, int g) {
        const CPixel p = CPixel::FromValue(got);
        return std::abs(p.blue - b) <= 3 && std::abs(p.green - g) <= 3;
    };
    EXPECT_TRUE(closeTo(px[0], 0, 60)) << std::hex << px[0];
    EXPECT_TRUE(closeTo(px[3 * 8 + 7], 180, 120)) << std::hex << px[3 * 8 + 7];
    EXPECT_TRUE(closeTo(px[3 * 8 + 0], 0, 120)) << std::hex << px[3 * 8];
}

TEST(MatteDoc, DrawScaledResamplesTheWorkImage)
{
    MatteFixture f(8, 6, Bgra(5, 6, 7, 255));
    CLPImage thumb;
    ASSERT_TRUE(f.matte.DrawScaled(&thumb, 4, 3));
    EXPECT_EQ(4u, thumb.m_nWidth);
    EXPECT_EQ(Bgra(5, 6, 7, 255), thumb.GetPixel(2, 1));
    CMatteDoc empty;
    EXPECT_FALSE(empty.DrawScaled(&thumb, 4, 3));
}

TEST(MatteDoc, TakeKeyedResultMovesThePictureInAndSquaresItsAlpha)
{
    CMatteDoc doc;
    CLPImage keyed;
    ASSERT_EQ(0, keyed.Create(3, 1));
    const BYTE alphas[3] = {0, 128, 255};
    for (int x = 0; x < 3; ++x)
        keyed.PutPixel(x, 0, CPixel::FromBGRA(10, 20, 30, alphas[x]));
    const CPixel* buffer = keyed.m_pData;

    ASSERT_TRUE(doc.TakeKeyedResult(&keyed));
    EXPECT_EQ(buffer, doc.GetWorkImage()->m_pData) << "the keyed picture itself, not a copy";
    EXPECT_EQ(nullptr, keyed.m_pData);
    ASSERT_NE(nullptr, doc.GetMatte()->m_pData);
    EXPECT_EQ(0, doc.GetMatte()->m_pData[0]);
    EXPECT_EQ(128 * 128 / 255, doc.GetMatte()->m_pData[1]);
    EXPECT_EQ(255, doc.GetMatte()->m_pData[2]);

    // Nothing to take leaves the document as it was.
    CLPImage empty;
    EXPECT_FALSE(doc.TakeKeyedResult(&empty));
    EXPECT_FALSE(doc.TakeKeyedResult(nullptr));
    EXPECT_EQ(buffer, doc.GetWorkImage()->m_pData);
}
