#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "core/LayerMerge.h"
#include "frame/SelectionCommands.h"

using namespace frametest;

namespace {

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

std::string Text(const char* key)
{
    return (LPCSTR)g_AppContext.GetText(key);
}

void SetSelection(int w, int h, const std::function<BYTE(int, int)>& value)
{
    CLPChannel& sel = Doc().m_SelMask;
    ASSERT_EQ(0, sel.Create(w, h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            *sel.GetPixelPtr(x, y) = value(x, y);
}

// The selection's bytes, or none.
std::vector<BYTE> Selection()
{
    const CLPChannel& sel = Doc().m_SelMask;
    return sel.m_pData ? std::vector<BYTE>(sel.m_pData, sel.m_pData + sel.m_nSize) : std::vector<BYTE>();
}

// The step the last command added (the document starts with one).
std::string LastStep()
{
    const std::vector<std::string> steps = Steps();
    return steps.size() == 2 ? steps[1] : "steps: " + std::to_string(steps.size());
}

TEST(SelectionCommands, SelectAllNoneAndInverse)
{
    ResetDocument(5, 4, 0xFF808080);
    EXPECT_EQ(1, SelectAll(&Doc()));
    EXPECT_EQ(std::vector<BYTE>(20, 255), Selection());
    EXPECT_EQ(StepText(5, -1, Text("His_select").c_str()), LastStep());

    ResetDocument(5, 4, 0xFF808080);
    EXPECT_EQ(0, SelectNone(&Doc()));  // nothing to drop
    EXPECT_EQ(1u, Steps().size());
    SetSelection(5, 4, [](int x, int) { return (BYTE)(x * 60); });
    RecordFirstStep();
    EXPECT_EQ(1, SelectNone(&Doc()));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(StepText(5, -1, Text("His_selectnone").c_str()), LastStep());

    // Without a selection the inverse is everything.
    ResetDocument(5, 4, 0xFF808080);
    EXPECT_EQ(1, InvertSelection(&Doc()));
    EXPECT_EQ(std::vector<BYTE>(20, 255), Selection());
    EXPECT_EQ(StepText(5, -1, Text("His_select").c_str()), LastStep());
    // The inverse of everything is no selection at all.
    RecordFirstStep();
    EXPECT_EQ(1, InvertSelection(&Doc()));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(StepText(5, -1, Text("His_select").c_str()), LastStep());
    // Partial bytes turn over.
    SetSelection(5, 4, [](int x, int) { return (BYTE)(x * 60); });
    EXPECT_EQ(1, InvertSelection(&Doc()));
    EXPECT_EQ(255 - 120, Selection()[2]);

    // Without a layer there is nothing to select.
    {
        CDocLockScope lock(&Doc());
        Doc().RemoveAll();
    }
    RecordFirstStep();
    EXPECT_EQ(0, SelectAll(&Doc()));
    EXPECT_EQ(0, InvertSelection(&Doc()));
    EXPECT_EQ(0, SelectNone(&Doc()));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(1u, Steps().size());
}

TEST(SelectionCommands, DeleteOnTheBackgroundMixesTowardsTheColour)
{
    const DWORD colour = 0x00FF4000;  // red 255, green 64, blue 0
    ResetDocument(4, 3, 0xFF2060A0);  // red 32, green 96, blue 160
    SetSelection(4, 3, [](int, int) { return (BYTE)128; });
    RecordFirstStep();
    EXPECT_EQ(1, DeleteSelection(&Doc(), colour));
    // ((255 - 128) * c + 128 * k) / 255 in each channel: half-way; alpha stays
    const DWORD half = 0xFF000000u | (DWORD)((127 * 32 + 128 * 255) / 255) << 16 |
                       (DWORD)((127 * 96 + 128 * 64) / 255) << 8 | (DWORD)((127 * 160 + 128 * 0) / 255);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(half, Doc().GetLayer(0)->m_Image.GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(StepText(3, 0, Text("His_delete").c_str()), LastStep());

    // Outside: selected pixels keep theirs, the rest takes the colour.
    ResetDocument(4, 3, 0xFF2060A0);
    SetSelection(4, 3, [](int x, int) { return (BYTE)(x == 0 ? 255 : x == 1 ? 0 : 128); });
    RecordFirstStep();
    EXPECT_EQ(1, DeleteOutsideSelection(&Doc(), colour));
    const CLPImage& img = Doc().GetLayer(0)->m_Image;
    EXPECT_EQ(0xFF2060A0u, img.GetPixel(0, 1));
    EXPECT_EQ(0xFFFF4000u, img.GetPixel(1, 1));
    EXPECT_EQ(0xFF000000u | (DWORD)((127 * 255 + 128 * 32) / 255) << 16 | (DWORD)((127 * 64 + 128 * 96) / 255) << 8 |
                  (DWORD)((128 * 160) / 255),
              img.GetPixel(2, 1));
    EXPECT_EQ(StepText(3, 0, Text("His_deleteinv").c_str()), LastStep());
}

// An upper layer of 4 x 2 at (-1, 2) on a 4 x 3 canvas: its left column and its lower row lie
// off the canvas.
void UpperLayerOffTheCanvas()
{
    ResetDocument(4, 3, 0xFF000000);
    CDocLockScope lock(&Doc());
    CLayer* layer = Doc().InsertNewLayer(0, LAYER_KIND_IMAGE);
    ASSERT_TRUE(layer);
    ASSERT_EQ(0, layer->m_Image.Create(4, 2));
    for (int i = 0; i < 8; i++)
        layer->m_Image.m_pData[i] = CPixel::FromValue(0xC8112233);  // alpha 200
    layer->m_x = -1;
    layer->m_y = 2;
    Doc().SetCurLayerIndex(1);
}

TEST(SelectionCommands, DeleteOnAnUpperLayerWorksThroughItsAlpha)
{
    const auto alphas = [] {
        std::vector<int> a;
        for (int i = 0; i < 8; i++)
            a.push_back(Doc().GetLayer(1)->m_Image.m_pData[i].alpha);
        return a;
    };
    // canvas row 2 selected 255, 128, 0, 64 from the left
    const auto select = [] {
        SetSelection(4, 3, [](int x, int y) { return (BYTE)(y < 2 ? 255 : x == 0 ? 255 : x == 1 ? 128 : x == 2 ? 0 : 64); });
    };

    UpperLayerOffTheCanvas();
    select();
    RecordFirstStep();
    EXPECT_EQ(1, DeleteSelection(&Doc(), 0x00FFFFFF));
    // layer column x is canvas column x - 1; off the canvas nothing is selected, nothing goes
    const std::vector<int> inside = {200, 0, 200 * 127 / 255, 200, 200, 200, 200, 200};
    EXPECT_EQ(inside, alphas());
    EXPECT_EQ(0x112233u, Doc().GetLayer(1)->m_Image.GetPixel(1, 0) & 0xFFFFFF);  // colours stay
    EXPECT_EQ(StepText(3, 1, Text("His_delete").c_str()), LastStep());

    UpperLayerOffTheCanvas();
    select();
    RecordFirstStep();
    EXPECT_EQ(1, DeleteOutsideSelection(&Doc(), 0x00FFFFFF));
    // whatever lies past the canvas goes
    const std::vector<int> outside = {0, 200, 200 * 128 / 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(outside, alphas());
    EXPECT_EQ(StepText(3, 1, Text("His_deleteinv").c_str()), LastStep());
}

TEST(SelectionCommands, DeleteWithoutASelectionDoesNothing)
{
    UpperLayerOffTheCanvas();
    RecordFirstStep();
    const DocState before = Capture(Doc());
    EXPECT_EQ(1, DeleteSelection(&Doc(), 0x00FFFFFF));
    EXPECT_EQ(1, DeleteOutsideSelection(&Doc(), 0x00FFFFFF));
    EXPECT_TRUE(before == Capture(Doc()));
    EXPECT_EQ(1u, Steps().size());
}

// Two flat halves, dark left of x = 30 and light from there on: the segmentation gives one
// region for each half's inside and none (label 0) on the picture's border.
void TwoHalves()
{
    ResetDocument(60, 40, 0xFF282828);
    CLPImage& img = Doc().GetLayer(0)->m_Image;
    for (int y = 0; y < 40; y++)
        for (int x = 30; x < 60; x++)
            img.PutPixel(x, y, CPixel::FromValue(0xFFDCD2C8));
}

TEST(SelectionCommands, SmartShrinkKeepsTheRegionsWhollyInside)
{
    struct Row {
        const char* what;
        int selFrom, selTo;  // selected columns [from, to), every row
        bool leftKept;
    } rows[] = {
        {"a band across the edge touches both regions only in part", 20, 40, false},
        {"the left half and a little more", 0, 33, true},
        {"bytes from 128 count as inside", 0, 33, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TwoHalves();
        const bool soft = strncmp(row.what, "bytes", 5) == 0;
        SetSelection(60, 40, [&](int x, int) { return (BYTE)(x >= row.selFrom && x < row.selTo ? (soft ? 128 : 255) : 0); });
        RecordFirstStep();
        ASSERT_EQ(1, SmartShrinkSelection(&Doc()));
        const std::vector<BYTE> sel = Selection();
        ASSERT_EQ(2400u, sel.size());  // the buffer stays, also when nothing is left
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 60; x++) {
                const bool leftInside = x >= 1 && x < 30 && y >= 1 && y < 39;
                EXPECT_EQ(row.leftKept && leftInside ? 255 : 0, sel[(size_t)y * 60 + x]) << x << "," << y;
            }
        // "smartin" is no text of the table: the step has no name
        EXPECT_EQ(StepText(5, -1, Text("smartin").c_str()), LastStep());
    }
}

// TwoHalves with a hidden empty layer current above it, its composite made, and a selection of
// the left 33 columns: what the shrink sees is the composite.
void TwoHalvesUnderAHiddenLayer()
{
    TwoHalves();
    {
        CDocLockScope lock(&Doc());
        CLayer* hidden = Doc().InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_TRUE(hidden);
        hidden->m_bVisible = 0;
        Doc().SetCurLayerIndex(1);
        ASSERT_TRUE(MergeLayers(&Doc(), Doc().GetComposite(), TRUE));
    }
    SetSelection(60, 40, [](int x, int) { return (BYTE)(x < 33 ? 255 : 0); });
    RecordFirstStep();
}

TEST(SelectionCommands, SmartShrinkOfAHiddenLayerLooksAtThePicture)
{
    TwoHalvesUnderAHiddenLayer();
    ASSERT_EQ(1, SmartShrinkSelection(&Doc()));
    EXPECT_EQ(255, Selection()[10 * 60 + 10]);
    EXPECT_EQ(0, Selection()[10 * 60 + 31]);

    // A visible empty layer shows nothing to tell regions by: one flat picture, which the
    // selection touches only in part.
    TwoHalves();
    {
        CDocLockScope lock(&Doc());
        ASSERT_TRUE(Doc().InsertNewLayer(0, LAYER_KIND_IMAGE));
        Doc().SetCurLayerIndex(1);
    }
    SetSelection(60, 40, [](int x, int) { return (BYTE)(x < 33 ? 255 : 0); });
    RecordFirstStep();
    ASSERT_EQ(1, SmartShrinkSelection(&Doc()));
    EXPECT_EQ(std::vector<BYTE>(2400, 0), Selection());

    // Without a selection there is nothing to shrink.
    TwoHalves();
    EXPECT_EQ(0, SmartShrinkSelection(&Doc()));
    EXPECT_EQ(1u, Steps().size());
}

// The merge thread writes the composite while it holds the document lock: the copy is taken
// under the lock, so it is the picture the merge left, never one half written.
TEST(SelectionCommands, SmartShrinkReadsTheCompositeUnderTheLock)
{
    TwoHalvesUnderAHiddenLayer();
    std::atomic<bool> held(false);
    // Another thread merging: it holds the lock, and by the time it lets go the composite is
    // one flat colour, which the selection covers only in part.
    std::thread merger([&] {
        CDocLockScope lock(&Doc());
        held = true;
        ::Sleep(300);
        CLPImage* composite = Doc().GetComposite();
        for (UINT i = 0; i < composite->m_nWidth * composite->m_nHeight; i++)
            composite->m_pData[i] = CPixel::FromValue(0xFF505050);
    });
    while (!held)
        ::Sleep(1);
    EXPECT_EQ(1, SmartShrinkSelection(&Doc()));
    merger.join();
    EXPECT_EQ(std::vector<BYTE>(2400, 0), Selection());
}

}  // namespace
