/*
 * Checks that CDiffCache turns a change in an image or channel into one rectangle around
 * everything that changed. The tests let the cache take its sums with InitFromImage or
 * InitFromChannel, then alter pixels or the stored sums and compare the box that the diff returns.
 * A diff also renews the sums, so the order of calls matters: a second diff with no edit in
 * between gives the empty box. Resizing, failed initialising and moving caches are covered as
 * well.
 */
#include "core/DiffCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Right and bottom are exclusive: a change to pixel (3, 2) alone is expected as 3, 2, 4, 3. The
// text in what names the table case when a comparison fails.
void ExpectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b, const char* what)
{
    EXPECT_EQ(l, r.left) << what;
    EXPECT_EQ(t, r.top) << what;
    EXPECT_EQ(rt, r.right) << what;
    EXPECT_EQ(b, r.bottom) << what;
}

// Neighbouring pixels differ: (2, 3) gets blue 40, green 90 and red 5. A failed Create leaves only
// this helper, and the calling test goes on.
void FillImage(CLPImage& img, int w, int h)
{
    ASSERT_EQ(0, img.Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 20), (BYTE)(y * 30), (BYTE)(x + y), 255));
}

void FillChannel(CLPChannel& ch, int w, int h)
{
    ASSERT_EQ(0, ch.Create(w, h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            *ch.GetPixelPtr(x, y) = (BYTE)(x * 9 + y * 40);
}

// Edits that a plain sum of the four bytes of a pixel (or of the bytes of a row and a column)
// cannot see; every one must come back as the box it touched.
TEST(DiffCache, SeesEveryEditAsTheBoxItTouched)
{
    // before: the pixels as they were when the sums were taken; edit: the change
    struct ImageCase {
        const char* what;
        std::function<void(CLPImage&)> before, edit;
        RECT want;
        // The size comes last and has defaults, so only the large cases need to state theirs.
        int w = 8, h = 6;
    };
    const auto none = [](CLPImage&) {};
    // The returned function holds its own copy of v, so it stays usable from the table after this
    // call has ended.
    const auto fillImage = [](DWORD v) {
        return [v](CLPImage& im) {
            for (size_t i = 0; i < (size_t)im.m_nWidth * im.m_nHeight; i++)
                im.m_pData[i] = CPixel::FromValue(v);
        };
    };
    const ImageCase imageCases[] = {
        {"nothing", none, none, {0, 0, 0, 0}},
        {"one pixel", none, [](CLPImage& im) { im.GetBuffer(3, 2)->blue ^= 1; }, {3, 2, 4, 3}},
        {"green repainted red", [](CLPImage& im) { im.PutPixel(5, 4, CPixel::FromBGRA(0, 255, 0, 255)); },
         [](CLPImage& im) { im.PutPixel(5, 4, CPixel::FromBGRA(0, 0, 255, 255)); }, {5, 4, 6, 5}},
        {"blue 10 -> 255 with green 12 (sums 10 and 267 fold alike)",
         [](CLPImage& im) { im.PutPixel(6, 1, CPixel::FromBGRA(10, 0, 0, 0)); },
         [](CLPImage& im) { im.PutPixel(6, 1, CPixel::FromBGRA(255, 12, 0, 0)); }, {6, 1, 7, 2}},
        {"two pixels far apart", none,
         [](CLPImage& im) {
             // There is one box for both edits: columns 1 and 6 with rows 1 and 4 give {1, 1, 7,
             // 5}, unchanged pixels in between included.
             im.GetBuffer(1, 1)->red ^= 0x80;
             im.GetBuffer(6, 4)->alpha ^= 0x01;
         },
         {1, 1, 7, 5}},
        {"two pixels of a row swapped", none,
         [](CLPImage& im) {
             // Row 3 holds the same pixels in another order, so only sums that depend on position
             // can show that the row changed.
             const CPixel a = im.GetPixel2(2, 3);
             im.PutPixel(2, 3, im.GetPixel2(4, 3));
             im.PutPixel(4, 3, a);
         },
         {2, 3, 5, 4}},
        // A uniform fill of a power-of-two-sized area changes every sum by the same amount
        // times a power of two: position weights alone let it vanish modulo 2^32.
        {"256 x 256 white layer filled with 0xFF00A894", fillImage(0xFFFFFFFF), fillImage(0xFF00A894),
         {0, 0, 256, 256}, 256, 256},
    };
    for (const ImageCase& c : imageCases) {
        CLPImage img;
        FillImage(img, c.w, c.h);
        // This must come ahead of InitFromImage, so that what it writes belongs to the reference
        // and is not reported as a change.
        c.before(img);
        CDiffCache cache;
        ASSERT_TRUE(cache.InitFromImage(&img));
        c.edit(img);
        ExpectRect(cache.DiffImage(&img), c.want.left, c.want.top, c.want.right, c.want.bottom, c.what);
        // the new sums are the reference from now on
        ExpectRect(cache.DiffImage(&img), 0, 0, 0, 0, c.what);
    }

    struct ChannelCase {
        const char* what;
        std::function<void(CLPChannel&)> before, edit;
        RECT want;
        int w = 8, h = 6;
    };
    const auto keep = [](CLPChannel&) {};
    // x1 and y1 are exclusive. Going row by row leaves the bytes around a smaller box alone, as
    // the 512 x 512 case needs.
    const auto fillBox = [](BYTE v, int x0, int y0, int x1, int y1) {
        return [=](CLPChannel& ch) {
            for (int y = y0; y < y1; y++)
                memset(ch.GetPixelPtr(x0, y), v, (size_t)(x1 - x0));
        };
    };
    // In the square case row 1 gains 5 at column 2 and loses 5 at column 6, while row 4 does the
    // reverse. Columns 2 and 6 balance out in the same way, so no plain total moves.
    const ChannelCase channelCases[] = {
        {"one byte", keep, [](CLPChannel& ch) { *ch.GetPixelPtr(0, 5) += 1; }, {0, 5, 1, 6}},
        {"value moved around a square (rows and columns keep their plain sums)", keep,
         [](CLPChannel& ch) {
             *ch.GetPixelPtr(2, 1) += 5;
             *ch.GetPixelPtr(6, 1) -= 5;
             *ch.GetPixelPtr(2, 4) -= 5;
             *ch.GetPixelPtr(6, 4) += 5;
         },
         {2, 1, 7, 5}},
        {"a byte 10 -> 139 (the same folded value)", keep,
         [](CLPChannel& ch) {
             *ch.GetPixelPtr(7, 0) = 139;
         },
         {7, 0, 8, 1}},
        {"1024 x 1024 channel of 45s refilled with 144s", fillBox(45, 0, 0, 1024, 1024),
         fillBox(144, 0, 0, 1024, 1024), {0, 0, 1024, 1024}, 1024, 1024},
        {"512 x 512 box of 44s at (256, 256) refilled with 229s", fillBox(44, 0, 0, 1024, 1024),
         fillBox(229, 256, 256, 768, 768), {256, 256, 768, 768}, 1024, 1024},
    };
    for (const ChannelCase& c : channelCases) {
        CLPChannel ch;
        // The pattern puts 63 at (7, 0); the 10 written over it is the starting value for the 10
        // -> 139 case.
        FillChannel(ch, c.w, c.h);
        *ch.GetPixelPtr(7, 0) = 10;
        c.before(ch);
        CDiffCache cache;
        ASSERT_TRUE(cache.InitFromChannel(&ch));
        c.edit(ch);
        ExpectRect(cache.DiffChannel(&ch), c.want.left, c.want.top, c.want.right, c.want.bottom, c.what);
    }
}

// Changed rows alone give full-width bands, changed columns alone full-height ones.
TEST(DiffCache, RowsOrColumnsAloneGiveBands)
{
    CLPChannel ch;
    FillChannel(ch, 8, 6);
    CDiffCache cache;
    ASSERT_TRUE(cache.InitFromChannel(&ch));
    // Altering the stored sums instead of the channel makes rows differ while all columns still
    // match, which an edit of one byte would not do. Rows 2 and 4 give the band from 2 to 5, with
    // row 3 inside it.
    cache.m_pRows[2] ^= 1;
    cache.m_pRows[4] ^= 1;
    ExpectRect(cache.DiffChannel(&ch), 0, 2, 8, 5, "rows");
    // The diff above has renewed the row sums, so column 3 is now the only difference.
    cache.m_pCols[3] ^= 1;
    ExpectRect(cache.DiffChannel(&ch), 3, 0, 4, 6, "columns");
}

TEST(DiffCache, SizeChangeIsReportedAndTheCacheRebuilt)
{
    CLPImage img;
    FillImage(img, 8, 6);
    CDiffCache cache;
    ASSERT_TRUE(cache.InitFromImage(&img));
    FillImage(img, 5, 9);
    // A left edge of -1 marks a changed size and is not a box to use. The same call takes new
    // sums, as the checks below show.
    ExpectRect(cache.DiffImage(&img), -1, 0, 0, 0, "new size");
    EXPECT_TRUE(cache.m_bValid);
    EXPECT_EQ(5, cache.m_nWidth);
    EXPECT_EQ(9, cache.m_nHeight);
    ExpectRect(cache.DiffImage(&img), 0, 0, 0, 0, "after the rebuild");

    // A channel without a buffer is refused, and the sums held from the image are dropped too, so
    // no stale reference remains.
    CLPChannel none;
    EXPECT_FALSE(cache.InitFromChannel(&none));
    EXPECT_FALSE(cache.m_bValid);
    EXPECT_EQ(nullptr, cache.m_pRows);
}

// The layer history keeps caches in vectors and moves them with the layers.
TEST(DiffCache, CachesMoveWithTheirSums)
{
    CLPChannel a, b;
    FillChannel(a, 8, 6);
    FillChannel(b, 4, 3);
    std::vector<CDiffCache> caches(2);
    ASSERT_TRUE(caches[0].InitFromChannel(&a));
    ASSERT_TRUE(caches[1].InitFromChannel(&b));
    // After the insert the order is empty, a, b; the erase takes out a and shifts b's cache down
    // to index 1.
    caches.insert(caches.begin(), CDiffCache());
    caches.erase(caches.begin() + 1);
    ASSERT_EQ(2u, caches.size());
    EXPECT_FALSE(caches[0].m_bValid);
    *b.GetPixelPtr(1, 2) ^= 0x40;
    ExpectRect(caches[1].DiffChannel(&b), 1, 2, 2, 3, "moved cache");

    // The source must end up invalid with a null pointer, or two caches would hold the same sums.
    CDiffCache moved(std::move(caches[1]));
    EXPECT_FALSE(caches[1].m_bValid);
    EXPECT_EQ(nullptr, caches[1].m_pRows);
    EXPECT_TRUE(moved.m_bValid);
    // The diff made before the move already took in the edit of b, so the renewed sums must arrive
    // here and report nothing.
    ExpectRect(moved.DiffChannel(&b), 0, 0, 0, 0, "moved-from sums");
}

}  // namespace
