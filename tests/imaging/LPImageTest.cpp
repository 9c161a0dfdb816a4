/*
 * Exercises a raster of four-byte BGRA pixels: allocation and size limits, duplication, clamped
 * reads, moving single channels in and out, grey and average sums, and an edge map written into
 * alpha. Many checks fill the image from a formula on the coordinates and compute the expected
 * pixel from that same formula. Fixtures prepare the images and the channel before each test body;
 * the edge fixture instead draws from text, runs the edge pass and compares alpha with a second
 * text picture. Create has to precede pixel writes, since a new image has no buffer.
 */
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Takes ints so that computed values need no casts at the call sites; each argument is cut to its
// low byte.
CPixel Bgra(int b, int g, int r, int a)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

// A distinct value in every byte, so a pixel read from the wrong place shows.
CPixel Pattern(int x, int y)
{
    // The blue byte alone is unique while both coordinates stay below 16: (15, 15) gives 255. At
    // (9, 9), the largest coordinate filled here, the bytes are 153, 109, 209 and 162, so none of
    // them wraps.
    return Bgra(x + 16 * y, 100 + x, 200 + y, 17 * x + y);
}

// The image must hold a buffer. Free keeps the dimensions this loop follows, so a freed image
// would still be written to.
void FillPattern(CLPImage& img)
{
    for (UINT y = 0; y < img.m_nHeight; ++y)
        for (UINT x = 0; x < img.m_nWidth; ++x)
            img.PutPixel((int)x, (int)y, Pattern((int)x, (int)y));
}

// The pixels must start at the first multiple of 16 above the block address, 1 to 16 bytes in.
// Even an aligned block is therefore shifted, by a full 16.
void ExpectAligned(const CLPImage& img)
{
    uintptr_t block = (uintptr_t)img.m_pBlock;
    uintptr_t data = (uintptr_t)img.m_pData;
    EXPECT_EQ(0u, data % 16);
    EXPECT_GE(data, block + 1);
    EXPECT_LE(data, block + 16);
}

TEST(LPImageCreate, SetsSizeAndAlignsDataInsideTheBlock)
{
    const UINT sizes[][2] = {{1, 1}, {3, 2}, {17, 5}, {640, 480}, {0, 0}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        CLPImage img;
        ASSERT_EQ(0, img.Create(s[0], s[1]));
        ASSERT_NE(nullptr, img.m_pData);
        ExpectAligned(img);
        UINT w = 0, h = 0;
        img.GetSize(w, h);
        EXPECT_EQ(s[0], w);
        EXPECT_EQ(s[1], h);
        // Rows have no padding, so 17x5 takes 17 * 5 * 4 = 340 bytes.
        EXPECT_EQ(s[0] * s[1] * 4, img.m_nSize);
        EXPECT_EQ(img.m_nSize, img.GetAreaByteSize());
        if (s[0] && s[1]) {
            // The last pixel lies inside the block.
            img.PutPixel((int)s[0] - 1, (int)s[1] - 1, Bgra(1, 2, 3, 4));
            // Blue is the lowest byte of the value and alpha the highest, so 1, 2, 3, 4 reads back
            // as 0x04030201.
            EXPECT_EQ(0x04030201u, img.GetPixel((int)s[0] - 1, (int)s[1] - 1));
        }
    }
}

TEST(LPImageCreate, SameSizeKeepsBufferAndPixelsOtherSizeReplaces)
{
    CLPImage img;
    ASSERT_EQ(0, img.Create(4, 3));
    FillPattern(img);
    CPixel* first = img.m_pData;

    // Asking for the current size keeps buffer and pixels, so callers cannot count on Create to
    // clear an image.
    ASSERT_EQ(0, img.Create(4, 3));
    EXPECT_EQ(first, img.m_pData);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pattern(x, y).Value(), img.GetPixel(x, y)) << x << "," << y;

    // Same pixel count, other shape: still a new raster.
    ASSERT_EQ(0, img.Create(3, 4));
    EXPECT_EQ(3u, img.m_nWidth);
    EXPECT_EQ(4u, img.m_nHeight);
    EXPECT_EQ(48u, img.m_nSize);
    ExpectAligned(img);
}

TEST(LPImageCreate, RefusesOversizeAndLeavesNoBuffer)
{
    // The first product, 0x10000 * 0x10000, is already 0 in 32 bits, so a size computed that
    // narrowly would look tiny and be accepted.
    struct Case {
        UINT w, h;
    } cases[] = {
        {0x10000, 0x10000},        // 16 GiB
        {0x80000000u, 0x80000000u},  // product times four wraps to 0 in 64 bits
        {0xFFFFFFFFu, 2},
        {0x1FFFFFFC, 1},           // one pixel past the allocator limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.w << "x" << c.h);
        CLPImage img;
        // Starting from a valid 2x2 image shows that a refused Create drops the old buffer as
        // well.
        ASSERT_EQ(0, img.Create(2, 2));
        EXPECT_EQ(E_FAIL, img.Create(c.w, c.h));
        EXPECT_EQ(nullptr, img.m_pData);
        EXPECT_EQ(nullptr, img.m_pBlock);
    }
    // Here 0 reports a refused size. 0x1FFFFFFC pixels need 0x7FFFFFF0 bytes and are refused,
    // while 0x1FFFFFF8 pixels need 0x7FFFFFE0 and pass, so the limit lies between the two.
    EXPECT_EQ(0u, RasterByteSize(0x1FFFFFFC, 1, 4));
    EXPECT_EQ(0x7FFFFFE0u, RasterByteSize(0x1FFFFFF8, 1, 4));
    EXPECT_EQ(0u, RasterByteSize(0x80000000u, 0x80000000u, 4));
    EXPECT_EQ(24u, RasterByteSize(3, 2, 4));
}

TEST(LPImageFree, DropsBufferKeepsDimensionsAndCanRepeat)
{
    CLPImage img;
    img.Free();  // nothing to free yet
    ASSERT_EQ(0, img.Create(5, 6));
    img.Free();
    EXPECT_EQ(nullptr, img.m_pData);
    // The dimensions outlive the buffer, so a null m_pData, not a zero size, tells that an image
    // has no pixels.
    EXPECT_EQ(5u, img.m_nWidth);
    EXPECT_EQ(6u, img.m_nHeight);
    img.Free();
    // A freed image with the old dimensions must allocate again, not treat the size as current.
    ASSERT_EQ(0, img.Create(5, 6));
    EXPECT_NE(nullptr, img.m_pData);
}

TEST(LPImageLayout, RowsAreContiguousTopDown)
{
    CLPImage img;
    ASSERT_EQ(0, img.Create(3, 2));
    FillPattern(img);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Pixel (x, y) sits at x + width * y, so (1, 1) in this three-wide image is index 4.
            EXPECT_EQ(img.m_pData + x + 3 * y, img.GetBuffer(x, y));
            EXPECT_EQ(Pattern(x, y).Value(), img.m_pData[x + 3 * y].Value());
            // GetPixel returns the packed value and GetPixel2 a CPixel. Alpha is compared by
            // itself because CPixel equality ignores it.
            CPixel p = img.GetPixel2(x, y);
            EXPECT_EQ(Pattern(x, y).alpha, p.alpha);
        }
    }
}

TEST(LPImageCreateNewInstance, GivesAnEmptyHeapImage)
{
    // The caller owns the new image; unique_ptr deletes it when the test ends.
    std::unique_ptr<CLPImage> img(CLPImage::CreateNewInstance());
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(nullptr, img->m_pData);
    EXPECT_EQ(0u, img->m_nWidth);
}

// A new fixture object is built for each test, so src is a fresh patterned 3x2 image even after
// another test has written to it.
class LPImageDuplicate : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can rely on
    // src having a buffer.
    void SetUp() override
    {
        ASSERT_EQ(0, src.Create(3, 2));
        FillPattern(src);
    }
    // Compares with the pattern formula and not with src, so the check still means something when
    // src is itself the destination.
    void ExpectCopyOfSource(const CLPImage& dst)
    {
        EXPECT_EQ(3u, dst.m_nWidth);
        EXPECT_EQ(2u, dst.m_nHeight);
        EXPECT_EQ(24u, dst.m_nSize);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Pattern(x, y).Value(), dst.GetPixel(x, y)) << x << "," << y;
    }
    CLPImage src;
};

TEST_F(LPImageDuplicate, IntoEmptyImageMakesOwnCopy)
{
    CLPImage dst;
    ASSERT_EQ(1, dst.DuplicateFrom(&src));
    EXPECT_NE(src.m_pData, dst.m_pData);
    ExpectAligned(dst);
    ExpectCopyOfSource(dst);
    // Changing the source after the copy shows that the two images do not share pixels.
    src.PutPixel(0, 0, Bgra(0, 0, 0, 0));
    EXPECT_EQ(Pattern(0, 0).Value(), dst.GetPixel(0, 0));
}

TEST_F(LPImageDuplicate, ReusesLargerBufferAndTakesOverDimensions)
{
    CLPImage dst;
    ASSERT_EQ(0, dst.Create(8, 8));
    CPixel* buffer = dst.m_pData;
    void* block = dst.m_pBlock;
    ASSERT_EQ(1, dst.DuplicateFrom(&src));
    // The 256-byte buffer stays although only 24 bytes are now in use. m_nSize therefore tells the
    // bytes of the current picture, not the capacity of the block.
    EXPECT_EQ(buffer, dst.m_pData);
    EXPECT_EQ(block, dst.m_pBlock);
    ExpectCopyOfSource(dst);
}

TEST_F(LPImageDuplicate, ReallocatesSmallerBuffer)
{
    CLPImage dst;
    ASSERT_EQ(0, dst.Create(2, 2));  // 16 bytes, source needs 24
    ASSERT_EQ(1, dst.DuplicateFrom(&src));
    ExpectAligned(dst);
    ExpectCopyOfSource(dst);
}

TEST_F(LPImageDuplicate, EmptyOrNullSourceLeavesDestinationAlone)
{
    CLPImage dst;
    ASSERT_EQ(0, dst.Create(4, 4));
    dst.PutPixel(1, 1, Bgra(9, 8, 7, 6));
    CPixel* buffer = dst.m_pData;

    CLPImage empty;
    EXPECT_EQ(0, dst.DuplicateFrom(&empty));
    EXPECT_EQ(0, dst.DuplicateFrom(nullptr));
    // A freed image still reports 2x2, so checking the source's dimensions is not enough; its
    // buffer has to be checked too.
    CLPImage freed;
    ASSERT_EQ(0, freed.Create(2, 2));
    freed.Free();
    EXPECT_EQ(0, dst.DuplicateFrom(&freed));

    EXPECT_EQ(buffer, dst.m_pData);
    EXPECT_EQ(4u, dst.m_nWidth);
    EXPECT_EQ(4u, dst.m_nHeight);
    EXPECT_EQ(64u, dst.m_nSize);
    EXPECT_EQ(0x06070809u, dst.GetPixel(1, 1));
}

TEST_F(LPImageDuplicate, FromItselfChangesNothing)
{
    // The pointer must survive, because giving up the buffer before copying would lose the only
    // source of the pixels.
    CPixel* buffer = src.m_pData;
    EXPECT_EQ(1, src.DuplicateFrom(&src));
    EXPECT_EQ(buffer, src.m_pData);
    ExpectCopyOfSource(src);
}

TEST(LPImageSafePixel, ClampsEachCoordinateToTheNearestEdge)
{
    CLPImage img;
    ASSERT_EQ(0, img.Create(10, 10));
    FillPattern(img);
    // Valid coordinates run from 0 to 9, and each axis is clamped without regard to the other:
    // (12, 3) reads (9, 3), and (-1, 10) reads (0, 9). The INT32 extremes must clamp as well,
    // without overflowing on the way.
    struct Case {
        int x, y, ex, ey;
    } cases[] = {
        {-1, 0, 0, 0},     {12, 3, 9, 3},  {4, 5, 4, 5},     {9, 9, 9, 9},    {10, 0, 9, 0},
        {0, -1, 0, 0},     {3, 100, 3, 9}, {-5, -7, 0, 0},   {-1, 10, 0, 9},  {INT32_MIN, INT32_MAX, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << "," << c.y << ")");
        CPixel p = img.GetSafePixel(c.x, c.y);
        EXPECT_EQ(Pattern(c.ex, c.ey).Value(), p.Value());
    }
}

// Fixture: a 3x2 image and a matching channel whose bytes differ from every image byte.
class LPImageChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, img.Create(3, 2));
        FillPattern(img);
        ASSERT_EQ(0, chan.Create(3, 2));
        // The channel holds 240 to 245, while the largest byte in a 3x2 pattern is 201, so a
        // written byte cannot be mistaken for an old one.
        for (UINT i = 0; i < chan.m_nSize; ++i)
            chan.m_pData[i] = (BYTE)(240 + i);
    }
    CLPImage img;
    CLPChannel chan;
};

TEST_F(LPImageChannels, ChannelFromWritesOnlyTheChosenByte)
{
    // Index 0 is blue and 3 is alpha. Values outside that range are clamped, not refused, so -100
    // writes blue and 99 writes alpha.
    struct Case {
        int index;
        int byte;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, 0}, {-100, 0}, {4, 3}, {99, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index);
        // The previous case overwrote one byte of each pixel, so the pattern has to be restored
        // first.
        FillPattern(img);
        ASSERT_EQ(1, img.ChannelFrom(&chan, c.index));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                DWORD expected = Pattern(x, y).Value();
                expected &= ~(0xFFu << (8 * c.byte));
                // At (1, 1) with byte 2 this puts 240 + 1 + 3 = 244 into red. The cast comes
                // before the shift because 240 << 24 does not fit in a signed int.
                expected |= (DWORD)(240 + x + 3 * y) << (8 * c.byte);
                EXPECT_EQ(expected, img.GetPixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(LPImageChannels, ChannelFromRefusesMissingOrMismatchedChannel)
{
    CLPChannel empty;
    CLPChannel transposed;  // same byte count, other shape
    ASSERT_EQ(0, transposed.Create(2, 3));
    CLPImage noImage;

    EXPECT_EQ(0, img.ChannelFrom(nullptr, 0));
    EXPECT_EQ(0, img.ChannelFrom(&empty, 0));
    EXPECT_EQ(0, img.ChannelFrom(&transposed, 0));
    EXPECT_EQ(0, noImage.ChannelFrom(&chan, 0));
    // Checked once after all four refusals: a mismatch on any of them must leave every pixel as it
    // was, not partly written.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pattern(x, y).Value(), img.GetPixel(x, y));
}

TEST_F(LPImageChannels, FromImageChannelAndBackRoundTripsEveryIndex)
{
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(::testing::Message() << "index " << index);
        CLPChannel extracted;
        ASSERT_EQ(0, extracted.Create(7, 7));  // resized to the image
        ASSERT_EQ(1, extracted.FromImageChannel(&img, index));
        ASSERT_EQ(3u, extracted.m_nWidth);
        ASSERT_EQ(2u, extracted.m_nHeight);
        ASSERT_EQ(6u, extracted.m_nSize);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                BYTE bytes[4];
                // Splitting the packed value by shifts gives the expected bytes in index order,
                // independently of FromImageChannel.
                DWORD v = Pattern(x, y).Value();
                for (int b = 0; b < 4; ++b)
                    bytes[b] = (BYTE)(v >> (8 * b));
                EXPECT_EQ(bytes[index], *extracted.GetPixelPtr(x, y)) << x << "," << y;
            }
        }

        CLPImage copy;
        ASSERT_EQ(1, copy.DuplicateFrom(&img));
        // Clearing the chosen byte first means that ChannelFrom, not the duplication, has to bring
        // the original value back.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ((BYTE*)copy.GetBuffer(x, y))[index] = 0;
        ASSERT_EQ(1, copy.ChannelFrom(&extracted, index));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(img.GetPixel(x, y), copy.GetPixel(x, y));
    }
}

TEST_F(LPImageChannels, FromImageChannelRefusesBadIndexOrEmptyImage)
{
    CLPImage empty;
    // Extraction refuses an index outside 0 to 3, whereas ChannelFrom clamps it. The channel must
    // keep its size and bytes, such as 240 + 1 at (1, 0).
    for (int index : {-1, 4}) {
        EXPECT_EQ(0, chan.FromImageChannel(&img, index));
        EXPECT_EQ(3u, chan.m_nWidth);
        EXPECT_EQ(241, *chan.GetPixelPtr(1, 0));
    }
    EXPECT_EQ(0, chan.FromImageChannel(&empty, 0));
    EXPECT_EQ(0, chan.FromImageChannel(nullptr, 0));
    EXPECT_EQ(245, *chan.GetPixelPtr(2, 1));
}

TEST(LPImageGray, BuildGrayChannelStoresGreyInAlphaAndReturnsTheSum)
{
    CLPImage img;
    ASSERT_EQ(0, img.Create(2, 2));
    // Grey is (6 * green + 3 * red + blue) / 10, here (120 + 90 + 10) / 10 = 22.
    img.PutPixel(0, 0, Bgra(10, 20, 30, 0));  // 22
    img.PutPixel(1, 0, Bgra(0, 10, 0, 0));    // 6
    img.PutPixel(0, 1, Bgra(0, 0, 10, 0));    // 3
    img.PutPixel(1, 1, Bgra(10, 0, 0, 200));  // 1
    // The sum adds the truncated greys, 22 + 6 + 3 + 1, and the old alpha of 200 takes no part in
    // it.
    EXPECT_EQ(32u, img.BuildGrayChannel());
    EXPECT_EQ(Bgra(10, 20, 30, 22).Value(), img.GetPixel(0, 0));
    EXPECT_EQ(Bgra(0, 10, 0, 6).Value(), img.GetPixel(1, 0));
    EXPECT_EQ(Bgra(0, 0, 10, 3).Value(), img.GetPixel(0, 1));
    EXPECT_EQ(Bgra(10, 0, 0, 1).Value(), img.GetPixel(1, 1));

    // The sum outgrows 16 bits long before a photograph does.
    CLPImage white;
    ASSERT_EQ(0, white.Create(256, 256));
    for (UINT i = 0; i < 256 * 256; ++i)
        white.m_pData[i] = Bgra(255, 255, 255, 0);
    EXPECT_EQ(255u * 65536u, white.BuildGrayChannel());
}

// With four pixels the divisor is 5, so even a colour that is 255 everywhere averages to 204.
TEST(LPImageAverage, DividesSumsByPixelCountPlusOne)
{
    CLPImage img;
    ASSERT_EQ(0, img.Create(2, 2));
    img.PutPixel(0, 0, Bgra(10, 255, 0, 0));
    img.PutPixel(1, 0, Bgra(20, 255, 0, 0));
    img.PutPixel(0, 1, Bgra(30, 255, 4, 0));
    img.PutPixel(1, 1, Bgra(40, 255, 5, 0));
    CPixel avg = img.GetAveragePixel();
    EXPECT_EQ(20, avg.blue);    // 100 / 5
    EXPECT_EQ(204, avg.green);  // 1020 / 5
    EXPECT_EQ(1, avg.red);      // 9 / 5
    // The result is opaque although all four source pixels have alpha 0.
    EXPECT_EQ(255, avg.alpha);
}

TEST(LPImageWithoutBuffer, OperationsAreHarmless)
{
    CLPImage img;
    EXPECT_EQ(0u, img.BuildGrayChannel());
    CPixel avg = img.GetAveragePixel();
    // Averaging no pixels gives opaque black and must not divide by zero.
    EXPECT_EQ(Bgra(0, 0, 0, 255).Value(), avg.Value());
    img.ComputeLaplasToAlpha();
    EXPECT_EQ(nullptr, img.m_pData);
}

// Edge map tests draw pictures as text: '#' in the bright colour (white unless given), anything
// else black.
class LPImageEdges : public ::testing::Test {
protected:
    // Needs at least one row, and rows of equal length, since the width comes from the first.
    // Black pixels start with alpha 9, so a border pixel the edge pass failed to clear would show.
    void Draw(const std::vector<std::string>& rows, CPixel bright = Bgra(255, 255, 255, 9))
    {
        this->bright = bright;
        ASSERT_EQ(0, img.Create((UINT)rows[0].size(), (UINT)rows.size()));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                img.PutPixel((int)x, (int)y, rows[y][x] == '#' ? bright : Bgra(0, 0, 0, 9));
    }
    // '#' expects alpha `strength`, '.' alpha 0; the colours must come through unchanged.
    void ExpectAlpha(const std::vector<std::string>& picture, const std::vector<std::string>& alpha, int strength = 255)
    {
        for (size_t y = 0; y < alpha.size(); ++y) {
            for (size_t x = 0; x < alpha[y].size(); ++x) {
                CPixel p = img.GetPixel2((int)x, (int)y);
                EXPECT_EQ(alpha[y][x] == '#' ? strength : 0, p.alpha) << x << "," << y;
                // This comparison ignores alpha, so it checks the colours alone; the 0 in the
                // expected black does not matter.
                EXPECT_EQ(picture[y][x] == '#' ? bright : Bgra(0, 0, 0, 0), p) << x << "," << y;
            }
        }
    }
    CLPImage img;
    // Set by Draw and read by ExpectAlpha, so Draw must run first.
    CPixel bright;
};

TEST_F(LPImageEdges, VerticalEdgeGivesBandAwayFromBorderWithCornersSuppressed)
{
    const std::vector<std::string> picture = {
        "........########", "........########", "........########", "........########",
        "........########", "........########", "........########", "........########",
        "........########", "........########",
    };
    // Columns 5..10 see the edge 3 pixels away; rows and columns within 3 of the border stay 0;
    // the band's corners have only 3 set neighbours and are dropped.
    const std::vector<std::string> band = {
        "................", "................", "................", "......####......",
        ".....######.....", ".....######.....", "......####......", "................",
        "................", "................",
    };
    // Across the edge the grey steps by the bright colour's grey; below 32 it is noise.
    struct Case {
        CPixel bright;
        int strength;
    } cases[] = {
        {Bgra(255, 255, 255, 0), 255},
        {Bgra(10, 42, 20, 0), 32},  // grey (6*42 + 3*20 + 10) / 10 = 32
        {Bgra(10, 40, 20, 0), 0},   // grey 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "strength " << c.strength);
        // Neighbours are counted on the map before anything is removed. (5, 4) stays because it
        // has five set neighbours, one of them the corner (5, 3), which is itself dropped;
        // removing pixels during the count would leave it four and eat further into the band.
        Draw(picture, c.bright);
        img.ComputeLaplasToAlpha();
        ExpectAlpha(picture, band, c.strength);
    }
}

TEST_F(LPImageEdges, IsolatedPointIsSuppressed)
{
    // In 13x13 the point's whole response lies inside the border: the point itself and the pixels
    // 3 away along its row and column. None of these touch each other, so all are dropped.
    std::vector<std::string> picture(13, std::string(13, '.'));
    picture[6][6] = '#';
    Draw(picture);
    img.ComputeLaplasToAlpha();
    ExpectAlpha(picture, std::vector<std::string>(13, std::string(13, '.')));
}

TEST_F(LPImageEdges, DiamondKeepsFullStrengthPixelsWithFiveSetNeighbours)
{
    const std::vector<std::string> picture = {
        "...............", "...............", "...............", "...............", "...............",
        ".......#.......", "......###......", ".....#####.....", "......###......", ".......#.......",
        "...............", "...............", "...............", "...............", "...............",
    };
    // The centre sees 4 * 255 and must saturate, not wrap. The edge map around the diamond is a
    // larger diamond; its rim pixels have 3 or 4 set neighbours and go, those with 5 stay.
    const std::vector<std::string> alpha = {
        "...............", "...............", "...............", ".......#.......", "......###......",
        "......###......", "....#######....", "...#########...", "....#######....", "......###......",
        "......###......", ".......#.......", "...............", "...............", "...............",
    };
    // (7, 3) has two set neighbours beside it and three below, five in all, and stays. (6, 3) has
    // only four and goes, which leaves a single pixel at the tip.
    Draw(picture);
    img.ComputeLaplasToAlpha();
    ExpectAlpha(picture, alpha);
}

}  // namespace
