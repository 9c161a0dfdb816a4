// Shrinking a document's selection to the segments wholly inside it, without a window.
#include "engine/SegmentShrink.h"

#include "core/CompositeDoc.h"
#include "core/LayerMerge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

void SetSelection(CLayerDoc& doc, const std::function<BYTE(int, int)>& value)
{
    CLPChannel& sel = doc.m_SelMask;
    ASSERT_EQ(0, sel.Create(doc.m_nWidth, doc.m_nHeight));
    for (int y = 0; y < doc.m_nHeight; y++)
        for (int x = 0; x < doc.m_nWidth; x++)
            *sel.GetPixelPtr(x, y) = value(x, y);
}

std::vector<BYTE> Selection(const CLayerDoc& doc)
{
    const CLPChannel& sel = doc.m_SelMask;
    return sel.m_pData ? std::vector<BYTE>(sel.m_pData, sel.m_pData + sel.m_nSize) : std::vector<BYTE>();
}

// Two flat halves, dark left of x = 30 and light from there on: the segmentation gives one
// region for each half's inside and none (label 0) on the picture's border.
std::unique_ptr<CCompositeDoc> TwoHalves()
{
    std::unique_ptr<CCompositeDoc> doc(new CCompositeDoc(FALSE));
    EXPECT_TRUE(doc->CreateFilled(60, 40, 0xFF282828));
    CLPImage& img = doc->GetLayer(0)->m_Image;
    for (int y = 0; y < 40; y++)
        for (int x = 30; x < 60; x++)
            img.PutPixel(x, y, CPixel::FromValue(0xFFDCD2C8));
    return doc;
}

TEST(SegmentShrink, KeepsTheRegionsWhollyInside)
{
    struct Row {
        const char* what;
        int selFrom, selTo;  // selected columns [from, to), every row
        BYTE byte;
        bool leftKept;
    } rows[] = {
        {"a band across the edge touches both regions only in part", 20, 40, 255, false},
        {"the left half and a little more", 0, 33, 255, true},
        {"bytes from 128 count as inside", 0, 33, 128, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CCompositeDoc> doc = TwoHalves();
        SetSelection(*doc, [&](int x, int) { return (BYTE)(x >= row.selFrom && x < row.selTo ? row.byte : 0); });
        ASSERT_TRUE(ShrinkSelectionToSegments(doc.get()));
        const std::vector<BYTE> sel = Selection(*doc);
        ASSERT_EQ(2400u, sel.size());  // the buffer stays, also when nothing is left
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 60; x++) {
                const bool leftInside = x >= 1 && x < 30 && y >= 1 && y < 39;
                EXPECT_EQ(row.leftKept && leftInside ? 255 : 0, sel[(size_t)y * 60 + x]) << x << "," << y;
            }
    }
}

// TwoHalves with a hidden empty layer current above it, its composite made, and a selection of
// the left 33 columns: what the shrink sees is the composite.
std::unique_ptr<CCompositeDoc> TwoHalvesUnderAHiddenLayer()
{
    std::unique_ptr<CCompositeDoc> doc = TwoHalves();
    {
        CDocLockScope lock(doc.get());
        CLayer* hidden = doc->InsertNewLayer(0, LAYER_KIND_IMAGE);
        EXPECT_TRUE(hidden);
        hidden->m_bVisible = 0;
        doc->SetCurLayerIndex(1);
        EXPECT_TRUE(MergeLayers(doc.get(), doc->GetComposite(), TRUE));
    }
    SetSelection(*doc, [](int x, int) { return (BYTE)(x < 33 ? 255 : 0); });
    return doc;
}

TEST(SegmentShrink, AHiddenLayerLooksAtThePicture)
{
    std::unique_ptr<CCompositeDoc> doc = TwoHalvesUnderAHiddenLayer();
    ASSERT_TRUE(ShrinkSelectionToSegments(doc.get()));
    EXPECT_EQ(255, Selection(*doc)[10 * 60 + 10]);
    EXPECT_EQ(0, Selection(*doc)[10 * 60 + 31]);

    // A visible empty layer shows nothing to tell regions by: one flat picture, which the
    // selection touches only in part.
    doc = TwoHalves();
    ASSERT_TRUE(doc->InsertNewLayer(0, LAYER_KIND_IMAGE));
    doc->SetCurLayerIndex(1);
    SetSelection(*doc, [](int x, int) { return (BYTE)(x < 33 ? 255 : 0); });
    ASSERT_TRUE(ShrinkSelectionToSegments(doc.get()));
    EXPECT_EQ(std::vector<BYTE>(2400, 0), Selection(*doc));

    // Without a selection there is nothing to shrink.
    doc = TwoHalves();
    EXPECT_FALSE(ShrinkSelectionToSegments(doc.get()));
    EXPECT_TRUE(Selection(*doc).empty());
    EXPECT_FALSE(ShrinkSelectionToSegments(nullptr));
}

// The merge thread writes the composite while it holds the document lock: the copy is taken
// under the lock, so it is the picture the merge left, never one half written.
TEST(SegmentShrink, ReadsTheCompositeUnderTheLock)
{
    std::unique_ptr<CCompositeDoc> doc = TwoHalvesUnderAHiddenLayer();
    std::atomic<bool> held(false);
    // Another thread merging: it holds the lock, and by the time it lets go the composite is
    // one flat colour, which the selection covers only in part.
    std::thread merger([&] {
        CDocLockScope lock(doc.get());
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CLPImage* composite = doc->GetComposite();
        for (UINT i = 0; i < composite->m_nWidth * composite->m_nHeight; i++)
            composite->m_pData[i] = CPixel::FromValue(0xFF505050);
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_TRUE(ShrinkSelectionToSegments(doc.get()));
    merger.join();
    EXPECT_EQ(std::vector<BYTE>(2400, 0), Selection(*doc));
}

}  // namespace
