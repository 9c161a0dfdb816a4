#include "core/CompositeDoc.h"
#include "core/LayerMerge.h"
#include "imaging/Resize.h"

#include "DocTestUtil.h"
#include "NotifySink.h"
#include "tests/common/FakeImageView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using doctest::Bgra;
using doctest::MakeLayer;
using testutil::FakeImageView;
using testutil::NotifySink;
using testutil::WaitFor;

namespace {

// 8 x 6 canvas: a blue background, a half-transparent red layer over its middle, a selection
// over the left half.
void BuildPicture(CCompositeDoc& doc)
{
    CDocLockScope lock(&doc);
    ASSERT_TRUE(doc.CreateFilled(8, 6, Bgra(200, 10, 10, 255)));
    doc.InsertLayer(MakeLayer(2, 1, 4, 3, Bgra(0, 0, 250, 128)), 0);
    ASSERT_EQ(0, doc.m_SelMask.Create(8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            *doc.m_SelMask.GetPixelPtr(x, y) = x < 4 ? 255 : 0;
}

// Copies the composite under the document lock, as the canvas would read it.
std::vector<DWORD> Snapshot(CCompositeDoc& doc)
{
    CDocLockScope lock(&doc);
    std::vector<DWORD> px;
    const CLPImage& c = *doc.GetComposite();
    for (UINT i = 0; c.m_pData && i < c.m_nWidth * c.m_nHeight; ++i)
        px.push_back(c.m_pData[i].Value());
    return px;
}

std::vector<DWORD> DirectMerge(CLayerDoc& doc)
{
    CLPImage img;
    EXPECT_TRUE(MergeLayers(&doc, &img, TRUE));
    std::vector<DWORD> px;
    for (UINT i = 0; i < img.m_nWidth * img.m_nHeight; ++i)
        px.push_back(img.m_pData[i].Value());
    return px;
}

}  // namespace

TEST(CompositeDoc, ChangeCounterCountsFromOneWithAndWithoutThread)
{
    for (BOOL thread : {FALSE, TRUE}) {
        CCompositeDoc doc(thread);
        EXPECT_EQ(1, doc.OnLayersChanged());
        EXPECT_EQ(2, doc.OnLayersChanged());
        EXPECT_EQ(3, doc.OnLayersChanged());
        EXPECT_EQ(3, doc.m_nChangeCount);
    }
}

TEST(CompositeDoc, MergesOnlyOnceAViewIsSetAndThenEqualsADirectMerge)
{
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    CCompositeDoc doc(TRUE);
    BuildPicture(doc);
    doc.OnLayersChanged();
    doc.OnLayersChanged();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(Snapshot(doc).empty()) << "merged before the canvas attached the document";
    EXPECT_EQ(0, sink.Count());

    doc.SetView(&view);
    ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
    const std::vector<DWORD> merged = Snapshot(doc);
    EXPECT_EQ(DirectMerge(doc), merged);
    // the alpha bytes are the selection
    ASSERT_EQ(48u, merged.size());
    EXPECT_EQ(255u, merged[1 * 8 + 3] >> 24);
    EXPECT_EQ(0u, merged[1 * 8 + 4] >> 24);

    // without a selection the alpha is 0 everywhere
    {
        CDocLockScope lock(&doc);
        doc.m_SelMask.Free();
    }
    doc.OnLayersChanged();
    ASSERT_TRUE(WaitFor([&] { return sink.Count() == 2; }));
    for (DWORD p : Snapshot(doc))
        EXPECT_EQ(0u, p >> 24);
}

// While the test holds the document lock the thread cannot finish a merge; requests raised
// meanwhile all fold into one more merge after it.
TEST(CompositeDoc, MergesHoldTheLockAndRequestsDuringAMergeGiveExactlyOneMore)
{
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    CCompositeDoc doc(TRUE);
    BuildPicture(doc);
    doc.SetView(&view);
    ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));

    doc.Lock(TRUE);
    doc.OnLayersChanged();
    // the thread has taken the request and now waits for the lock inside its merge
    ASSERT_TRUE(WaitFor([&] { return !doc.m_MergeThread.m_bMergeRequested; }));
    for (int i = 0; i < 5; ++i)
        doc.OnLayersChanged();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(1, sink.Count()) << "a merge finished while the document was locked";
    doc.Lock(FALSE);

    ASSERT_TRUE(WaitFor([&] { return sink.Count() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(3, sink.Count());
}

TEST(CompositeDoc, EditsWhileTheThreadMergesEndInTheRightPicture)
{
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    CCompositeDoc doc(TRUE);
    BuildPicture(doc);
    doc.SetView(&view);
    for (int i = 0; i < 40; ++i) {
        {
            CDocLockScope lock(&doc);
            doc.GetLayer(1)->m_x = i % 7;
            doc.GetLayer(1)->m_nOpacity = (BYTE)(i * 5);
        }
        doc.OnLayersChanged();
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 * 10));
    }
    // The last merge may already have been told before this count is read: one more request
    // after it, so that a notification is still to come.
    const int before = sink.Count();
    doc.OnLayersChanged();
    ASSERT_TRUE(WaitFor([&] { return !doc.m_MergeThread.m_bMergeRequested && sink.Count() > before; }));
    // one poll and one merge after the last change, the composite shows it
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(DirectMerge(doc), Snapshot(doc));
}

TEST(CompositeDoc, DestroyingTheDocumentStopsAndJoinsTheThread)
{
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    for (int round = 0; round < 5; ++round) {
        {
            CCompositeDoc doc(TRUE);
            BuildPicture(doc);
            doc.SetView(&view);
            for (int i = 0; i < round; ++i)
                doc.OnLayersChanged();
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 15));
            // a request still waiting as the document goes
            doc.OnLayersChanged();
        }
        // A thread left running would take that request at its next poll, merge a document
        // that is gone and tell the view.
        const int told = sink.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(told, sink.Count()) << "round " << round;
    }
}

TEST(CompositeDoc, DrawingADocumentWithoutLayersGivesWhite)
{
    FakeImageView view;
    for (BOOL thread : {FALSE, TRUE}) {
        CCompositeDoc doc(thread);
        doc.SetView(&view);
        CLPImage buffer;
        ASSERT_EQ(0, buffer.Create(5, 3));
        std::fill(buffer.m_pData, buffer.m_pData + 15, CPixel::FromValue(0x12345678));
        EXPECT_EQ(0, doc.Draw(&buffer));
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(0xFFFFFFFFu, buffer.m_pData[i].Value()) << i;
    }
}

TEST(CompositeDoc, DrawShowsTheRegionAtTheViewsOriginAndZoom)
{
    FakeImageView view;
    CCompositeDoc doc(FALSE);
    BuildPicture(doc);
    doc.SetView(&view);
    ASSERT_TRUE(MergeLayers(&doc, doc.GetComposite(), TRUE));
    const CLPImage& c = *doc.GetComposite();

    // Each view shows the region from its origin spanning the buffer's size over the zoom,
    // clipped to the canvas, scaled over the whole buffer.
    struct Case {
        POINT origin;
        double zoom;
        int bw, bh;
        RECT region;
    } cases[] = {
        {{3, 2}, 1.0, 7, 2, {3, 2, 8, 4}},  // wider than what is left of the canvas: clipped
        {{5, 1}, 2.0, 4, 4, {5, 1, 7, 3}},  // 4 x 4 client pixels show 2 x 2 canvas pixels
        {{0, 0}, 0.5, 16, 12, {0, 0, 8, 6}},
    };
    for (const Case& k : cases) {
        view.origin = k.origin;
        view.zoom = k.zoom;
        CLPImage buffer, expected;
        ASSERT_EQ(0, buffer.Create((UINT)k.bw, (UINT)k.bh));
        doc.Draw(&buffer);
        ASSERT_TRUE(ResizeImageRect(&c, &expected, k.bw, k.bh, k.region.left, k.region.top,
                                    k.region.right - k.region.left, k.region.bottom - k.region.top));
        EXPECT_EQ(0, std::memcmp(expected.m_pData, buffer.m_pData, (size_t)k.bw * k.bh * 4)) << k.zoom;
    }

    // an origin past the composite (which may lag behind a canvas that grew) gives white
    view.origin = {8, 0};
    view.zoom = 1.0;
    CLPImage zoomed;
    ASSERT_EQ(0, zoomed.Create(4, 4));
    doc.Draw(&zoomed);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0x00FFFFFFu, zoomed.m_pData[i].Value()) << i;

    CLPImage thumb;
    ASSERT_TRUE(doc.DrawScaled(&thumb, 4, 3));
    EXPECT_EQ(4u, thumb.m_nWidth);
    EXPECT_EQ(3u, thumb.m_nHeight);
}

TEST(CompositeDoc, LayersAtPointSkipsHiddenLayersAndExcludesRightAndBottomEdges)
{
    CCompositeDoc doc(FALSE);
    ASSERT_TRUE(doc.CreateFilled(10, 10, Bgra(0, 0, 0, 255)));
    doc.InsertLayer(MakeLayer(2, 2, 4, 4, Bgra(1, 1, 1, 255)), 0);
    doc.InsertLayer(MakeLayer(3, 3, 5, 5, Bgra(2, 2, 2, 255)), 1);
    doc.GetLayer(1)->m_bVisible = 0;
    struct Case {
        int x, y;
        DWORD bits;
    } cases[] = {
        {4, 4, 1 | 4},   // hidden layer 1 and visible layer 2 cover it
        {2, 2, 1},       // only the hidden layer
        {7, 7, 1 | 4},   // last pixel of layer 2
        {8, 8, 1},       // right and bottom edges are outside
        {8, 7, 1},
        {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bits, doc.GetLayersAtPoint(c.x, c.y)) << c.x << "," << c.y;
}

TEST(CompositeDoc, PreviewRectWritesTheCoarseMergeIntoTheColoursOnly)
{
    FakeImageView view;
    CCompositeDoc doc(FALSE);
    BuildPicture(doc);
    doc.SetView(&view);
    ASSERT_TRUE(MergeLayers(&doc, doc.GetComposite(), TRUE));
    const std::vector<DWORD> before = Snapshot(doc);

    // the layer turns green; a preview of a rectangle given back to front, reaching past the
    // canvas, at step 2
    std::fill(doc.GetLayer(1)->m_Image.m_pData, doc.GetLayer(1)->m_Image.m_pData + 12,
              CPixel::FromValue(Bgra(0, 255, 0, 255)));
    RECT r = {9, 5, 1, 0};
    ASSERT_TRUE(doc.UpdatePreviewRect(r, 2));
    EXPECT_EQ(1, view.refreshes);

    CLPImage coarse;
    RECT grid = {1, 0, 8, 5};
    ASSERT_TRUE(MergeRect(&doc, &coarse, &grid, 2));
    ASSERT_EQ(3u, coarse.m_nWidth);
    ASSERT_EQ(3u, coarse.m_nHeight);
    const CLPImage& c = *doc.GetComposite();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const CPixel got = c.GetPixel2(x, y);
            if (x >= 1 && y < 5) {
                // sample ((x - 1) / 2, y / 2) of the coarse merge; column 7 lies past the
                // last full step of the grid and takes the last sample
                const int sx = std::min((x - 1) / 2, 2), sy = std::min(y / 2, 2);
                EXPECT_EQ(coarse.GetPixel(sx, sy) & 0xFFFFFF, got.Value() & 0xFFFFFF) << x << "," << y;
            } else {
                EXPECT_EQ(before[y * 8 + x] & 0xFFFFFF, got.Value() & 0xFFFFFF) << x << "," << y;
            }
            // the selection in the alpha bytes stays
            EXPECT_EQ(before[y * 8 + x] >> 24, (DWORD)got.alpha) << x << "," << y;
        }

    RECT bad = {0, 0, 4, 4};
    EXPECT_FALSE(doc.UpdatePreviewRect(bad, 0));

    // the canvas grew but no merge has caught up yet: only the part the composite has is
    // written
    {
        CDocLockScope lock(&doc);
        ASSERT_TRUE(doc.ResizeCanvas(20, 16, 0, 0, Bgra(0, 0, 0, 255)));
    }
    RECT all = {0, 0, 20, 16};
    EXPECT_TRUE(doc.UpdatePreviewRect(all, 3));
    EXPECT_EQ(8u, doc.GetComposite()->m_nWidth);
}

// The canvas draws on the user-interface thread while the merge thread rewrites the
// composite at a new size; under the thread checker a read outside the lock shows.
TEST(CompositeDoc, DrawingWhileTheThreadMergesAtChangingSizes)
{
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    CCompositeDoc doc(TRUE);
    BuildPicture(doc);
    doc.SetView(&view);
    CLPImage buffer;
    ASSERT_EQ(0, buffer.Create(16, 12));
    for (int i = 0; i < 30; ++i) {
        {
            CDocLockScope lock(&doc);
            ASSERT_TRUE(doc.CreateFilled(8 + i % 5, 6 + i % 3, Bgra(i, 2 * i, 3 * i, 255)));
        }
        doc.OnLayersChanged();
        for (int k = 0; k < 5; ++k) {
            doc.Draw(&buffer);
            RECT r = {0, 0, 10, 10};
            doc.UpdatePreviewRect(r, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    ASSERT_TRUE(WaitFor([&] { return !doc.m_MergeThread.m_bMergeRequested; }));
}
