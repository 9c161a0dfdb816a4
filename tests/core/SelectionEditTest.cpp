// The selection edits of a document, without a window: what each does to the selection and to
// the current layer's pixels, and when it refuses. The document's lock must be balanced.
#include "core/SelectionEdit.h"

#include "DocTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using doctest::Bgra;
using doctest::CountingDoc;
using doctest::MakeBackground;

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

// The pixel of layer at canvas point (x, y).
CPixel LayerPixelAt(const CLayer* layer, int x, int y)
{
    return *layer->m_Image.GetBuffer(x - layer->m_x, y - layer->m_y);
}

// A 20 x 12 grey background with an empty upper layer current and a 4 x 3 selection at (5, 4):
// fully selected on its left half, 128 on its right half.
struct PaintFixture {
    CountingDoc doc;
    PaintFixture()
    {
        MakeBackground(doc, 20, 12, Bgra(100, 100, 100, 255));
        doc.InsertLayer(doctest::MakeLayer(0, 0, 20, 12, 0, "upper"), 0);
        doc.SetCurLayerIndex(1);
        SetSelection(doc, 20, 12, [](int x, int y) {
            return (BYTE)(x >= 5 && x < 9 && y >= 4 && y < 7 ? (x < 7 ? 255 : 128) : 0);
        });
    }
};

TEST(SelectionEdit, FillPutsTheColourAtTheOpacityOfEachSelectionByte)
{
    PaintFixture f;
    const CPixel red = CPixel::FromBGRA(0, 0, 255, 255);
    ASSERT_TRUE(FillSelectionOnLayer(&f.doc, red, 50));
    ASSERT_EQ(2, f.doc.GetLayerCount()) << "the fill is merged into the current layer";
    const CLayer* layer = f.doc.GetLayer(1);
    EXPECT_STREQ("upper", layer->m_szName);
    // cut to what was painted
    EXPECT_EQ(5, layer->m_x);
    EXPECT_EQ(4, layer->m_y);
    EXPECT_EQ(4u, layer->m_Image.m_nWidth);
    EXPECT_EQ(3u, layer->m_Image.m_nHeight);
    EXPECT_EQ(Bgra(0, 0, 255, 255 * 50 / 100), LayerPixelAt(layer, 5, 4).Value());
    EXPECT_EQ(Bgra(0, 0, 255, 128 * 50 / 100), LayerPixelAt(layer, 8, 6).Value());

    // On the background the colour is mixed into the opaque picture.
    f.doc.SetCurLayerIndex(0);
    ASSERT_TRUE(FillSelectionOnLayer(&f.doc, red, 100));
    const CLayer* bk = f.doc.GetLayer(0);
    EXPECT_EQ(Bgra(0, 0, 255, 255), LayerPixelAt(bk, 6, 5).Value());
    EXPECT_EQ(Bgra(100, 100, 100, 255), LayerPixelAt(bk, 4, 5).Value()) << "outside the selection";
    EXPECT_EQ(20u, bk->m_Image.m_nWidth) << "the background keeps the canvas";
}

TEST(SelectionEdit, FillWithoutASelectionPaintsNothing)
{
    PaintFixture f;
    f.doc.SetCurLayerIndex(0);
    f.doc.m_SelMask.Free();
    ASSERT_TRUE(FillSelectionOnLayer(&f.doc, CPixel::FromBGRA(0, 0, 255, 255), 100));
    EXPECT_EQ(2, f.doc.GetLayerCount());
    for (int i = 0; i < 20 * 12; i++)
        ASSERT_EQ(Bgra(100, 100, 100, 255), f.doc.GetLayer(0)->m_Image.m_pData[i].Value());
}

// A hidden layer is merged as if it showed: otherwise only the paint would be left of it.
TEST(SelectionEdit, PaintingAHiddenLayerKeepsItsPixelsAndHidesItAgain)
{
    PaintFixture f;
    CLayer* upper = f.doc.GetLayer(1);
    for (int i = 0; i < 20 * 12; i++)
        upper->m_Image.m_pData[i] = CPixel::FromValue(Bgra(0, 200, 0, 255));
    upper->m_bVisible = 0;
    ASSERT_TRUE(FillSelectionOnLayer(&f.doc, CPixel::FromBGRA(0, 0, 255, 255), 100));
    const CLayer* layer = f.doc.GetLayer(1);
    EXPECT_EQ(0, layer->m_bVisible);
    EXPECT_EQ(Bgra(0, 200, 0, 255), LayerPixelAt(layer, 0, 0).Value());
    EXPECT_EQ(Bgra(0, 0, 255, 255), LayerPixelAt(layer, 5, 4).Value());
}

// A stroke of width 3 around a hard 8 x 8 selection: the grown selection minus the selection,
// a full-strength band just outside the edge, nothing inside.
TEST(SelectionEdit, StrokePaintsTheBandOutsideTheEdge)
{
    CountingDoc doc;
    MakeBackground(doc, 20, 20, Bgra(255, 255, 255, 255));
    auto inside = [](int x, int y, int grow) {
        return x >= 6 - grow && x < 14 + grow && y >= 6 - grow && y < 14 + grow;
    };
    SetSelection(doc, 20, 20, [&](int x, int y) { return (BYTE)(inside(x, y, 0) ? 255 : 0); });
    CLPChannel grown;
    ASSERT_EQ(0, grown.Create(20, 20));
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            *grown.GetPixelPtr(x, y) = inside(x, y, 3) ? 255 : 0;
    ASSERT_TRUE(StrokeSelectionOnLayer(&doc, grown, CPixel::FromBGRA(0, 0, 255, 255), 100));
    ASSERT_EQ(1, doc.GetLayerCount());
    const CLayer* bk = doc.GetLayer(0);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            const DWORD want = inside(x, y, 3) && !inside(x, y, 0) ? Bgra(0, 0, 255, 255) : Bgra(255, 255, 255, 255);
            ASSERT_EQ(want, LayerPixelAt(bk, x, y).Value()) << x << "," << y;
        }
    CLPChannel small;
    ASSERT_EQ(0, small.Create(5, 5));
    EXPECT_FALSE(StrokeSelectionOnLayer(&doc, small, CPixel::FromBGRA(0, 0, 255, 255), 100)) << "not the canvas's size";
}

// When the paint cannot be merged (here the merged layer would be wider than any picture), the
// layer put in for it goes again and the document is as it was.
TEST(SelectionEdit, AFailedMergeLeavesNoLayerBehind)
{
    PaintFixture f;
    CLayer* upper = f.doc.GetLayer(1);
    upper->m_x = -2147483000;
    upper->m_Image.m_pData[0] = CPixel::FromValue(Bgra(1, 2, 3, 255));
    EXPECT_FALSE(FillSelectionOnLayer(&f.doc, CPixel::FromBGRA(0, 0, 255, 255), 100));
    ASSERT_EQ(2, f.doc.GetLayerCount());
    EXPECT_EQ(upper, f.doc.GetLayer(1));
    EXPECT_EQ(1, f.doc.GetCurLayerIndex());
    EXPECT_EQ(Bgra(1, 2, 3, 255), upper->m_Image.m_pData[0].Value());
}

}  // namespace
