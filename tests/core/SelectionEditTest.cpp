// The selection edits of a document, without a window: what each does to the selection and to
// the current layer's pixels, and when it refuses. The document's lock must be balanced.
#include "core/SelectionEdit.h"

#include "DocTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using doctest::CountingDoc;

namespace {

void SetSelection(CLayerDoc& doc, int w, int h, const std::function<BYTE(int, int)>& value)
{
    CLPChannel& sel = doc.m_SelMask;
    ASSERT_EQ(0, sel.Create(w, h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            *sel.GetPixelPtr(x, y) = value(x, y);
}

std::vector<BYTE> Selection(const CLayerDoc& doc)
{
    const CLPChannel& sel = doc.m_SelMask;
    return sel.m_pData ? std::vector<BYTE>(sel.m_pData, sel.m_pData + sel.m_nSize) : std::vector<BYTE>();
}

TEST(SelectionEdit, SelectAllNoneAndInverse)
{
    CountingDoc doc;
    ASSERT_TRUE(doc.CreateFilled(5, 4, 0xFF808080));
    EXPECT_TRUE(SelectWholeCanvas(&doc));
    EXPECT_EQ(std::vector<BYTE>(20, 255), Selection(doc));

    EXPECT_TRUE(DropSelection(&doc));
    EXPECT_TRUE(Selection(doc).empty());
    EXPECT_FALSE(DropSelection(&doc)) << "nothing to drop";

    // Without a selection the inverse is everything; the inverse of everything is none.
    EXPECT_TRUE(InvertSelectionMask(&doc));
    EXPECT_EQ(std::vector<BYTE>(20, 255), Selection(doc));
    EXPECT_TRUE(InvertSelectionMask(&doc));
    EXPECT_TRUE(Selection(doc).empty());
    // Partial bytes turn over.
    SetSelection(doc, 5, 4, [](int x, int) { return (BYTE)(x * 60); });
    EXPECT_TRUE(InvertSelectionMask(&doc));
    EXPECT_EQ(255 - 120, Selection(doc)[2]);
    // A selection of another size is made the canvas's.
    SetSelection(doc, 2, 2, [](int, int) { return (BYTE)7; });
    EXPECT_TRUE(SelectWholeCanvas(&doc));
    EXPECT_EQ(std::vector<BYTE>(20, 255), Selection(doc));

    // Without a layer there is nothing to select.
    doc.RemoveAll();
    doc.m_SelMask.Free();
    EXPECT_FALSE(SelectWholeCanvas(&doc));
    EXPECT_FALSE(InvertSelectionMask(&doc));
    EXPECT_FALSE(DropSelection(&doc));
    EXPECT_TRUE(Selection(doc).empty());
    EXPECT_FALSE(SelectWholeCanvas(nullptr));
}

TEST(SelectionEdit, DeleteOnTheBackgroundMixesTowardsTheColour)
{
    const DWORD colour = 0x00FF4000;  // red 255, green 64, blue 0
    {
        CountingDoc doc;
        ASSERT_TRUE(doc.CreateFilled(4, 3, 0xFF2060A0));  // red 32, green 96, blue 160
        SetSelection(doc, 4, 3, [](int, int) { return (BYTE)128; });
        EXPECT_TRUE(DeleteBySelection(&doc, colour, TRUE));
        // ((255 - 128) * c + 128 * k) / 255 in each channel: half-way; alpha stays
        const DWORD half = 0xFF000000u | (DWORD)((127 * 32 + 128 * 255) / 255) << 16 |
                           (DWORD)((127 * 96 + 128 * 64) / 255) << 8 | (DWORD)((127 * 160 + 128 * 0) / 255);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(half, doc.GetLayer(0)->m_Image.GetPixel(x, y)) << x << "," << y;
    }
    // Outside: selected pixels keep theirs, the rest takes the colour.
    CountingDoc doc;
    ASSERT_TRUE(doc.CreateFilled(4, 3, 0xFF2060A0));
    SetSelection(doc, 4, 3, [](int x, int) { return (BYTE)(x == 0 ? 255 : x == 1 ? 0 : 128); });
    EXPECT_TRUE(DeleteBySelection(&doc, colour, FALSE));
    const CLPImage& img = doc.GetLayer(0)->m_Image;
    EXPECT_EQ(0xFF2060A0u, img.GetPixel(0, 1));
    EXPECT_EQ(0xFFFF4000u, img.GetPixel(1, 1));
    EXPECT_EQ(0xFF000000u | (DWORD)((127 * 255 + 128 * 32) / 255) << 16 | (DWORD)((127 * 64 + 128 * 96) / 255) << 8 |
                  (DWORD)((128 * 160) / 255),
              img.GetPixel(2, 1));
}

// An upper layer of 4 x 2 at (-1, 2) on a 4 x 3 canvas: its left column and its lower row lie
// off the canvas. Canvas row 2 is selected 255, 128, 0, 64 from the left, the rows above fully.
struct UpperLayerOffTheCanvas {
    CountingDoc doc;
    UpperLayerOffTheCanvas()
    {
        EXPECT_TRUE(doc.CreateFilled(4, 3, 0xFF000000));
        CLayer* layer = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        EXPECT_TRUE(layer);
        EXPECT_EQ(0, layer->m_Image.Create(4, 2));
        for (int i = 0; i < 8; i++)
            layer->m_Image.m_pData[i] = CPixel::FromValue(0xC8112233);  // alpha 200
        layer->m_x = -1;
        layer->m_y = 2;
        doc.SetCurLayerIndex(1);
    }
    void Select()
    {
        SetSelection(doc, 4, 3,
                     [](int x, int y) { return (BYTE)(y < 2 ? 255 : x == 0 ? 255 : x == 1 ? 128 : x == 2 ? 0 : 64); });
    }
    std::vector<int> Alphas()
    {
        std::vector<int> a;
        for (int i = 0; i < 8; i++)
            a.push_back(doc.GetLayer(1)->m_Image.m_pData[i].alpha);
        return a;
    }
};

TEST(SelectionEdit, DeleteOnAnUpperLayerWorksThroughItsAlpha)
{
    {
        UpperLayerOffTheCanvas f;
        f.Select();
        EXPECT_TRUE(DeleteBySelection(&f.doc, 0x00FFFFFF, TRUE));
        // layer column x is canvas column x - 1; off the canvas nothing is selected, nothing goes
        EXPECT_EQ((std::vector<int>{200, 0, 200 * 127 / 255, 200, 200, 200, 200, 200}), f.Alphas());
        EXPECT_EQ(0x112233u, f.doc.GetLayer(1)->m_Image.GetPixel(1, 0) & 0xFFFFFF);  // colours stay
    }
    UpperLayerOffTheCanvas f;
    f.Select();
    EXPECT_TRUE(DeleteBySelection(&f.doc, 0x00FFFFFF, FALSE));
    // whatever lies past the canvas goes
    EXPECT_EQ((std::vector<int>{0, 200, 200 * 128 / 255, 0, 0, 0, 0, 0}), f.Alphas());
}

TEST(SelectionEdit, DeleteWithoutASelectionOrALayerDoesNothing)
{
    UpperLayerOffTheCanvas f;
    EXPECT_FALSE(DeleteBySelection(&f.doc, 0x00FFFFFF, TRUE));
    EXPECT_FALSE(DeleteBySelection(&f.doc, 0x00FFFFFF, FALSE));
    EXPECT_EQ(std::vector<int>(8, 200), f.Alphas());
    f.Select();
    f.doc.SetCurLayerIndex(5);
    EXPECT_FALSE(DeleteBySelection(&f.doc, 0x00FFFFFF, TRUE));
    EXPECT_FALSE(DeleteBySelection(nullptr, 0, TRUE));
}

}  // namespace
