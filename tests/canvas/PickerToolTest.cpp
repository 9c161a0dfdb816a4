// The eyedropper against the stand-in canvas: a click takes the mean of four pixels of the
// merged picture (every visible layer, not the current layer alone) as the colour well's
// current colour, the nearest edge pixels standing in for those beyond the picture.
#include <gtest/gtest.h>

#include "ToolHarness.h"
#include "canvas/PickerTool.h"
#include "core/CompositeDoc.h"
#include "core/LayerMerge.h"
#include "foundation/AppContext.h"
#include "foundation/ColorWell.h"
#include "res/resource.h"

#include <cstring>

using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

const DWORD kLeft = 0x00203040;   // the background layer, left half uncovered
const DWORD kRight = 0x00C08010;  // the layer on top, over the right half

// A 20 x 10 document of two layers, merged without the merge thread: the background in one
// colour, a second layer of another over its right half; the background layer is current. The
// canvas shows it at zoom 1 centred in a larger client area, with a grey margin around it.
class PickerToolTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    FakeToolView view;
    CCompositeDoc doc{FALSE};
    CColorWell well;
    CPickerTool tool;

    void SetUp() override
    {
        ASSERT_TRUE(doc.CreateFilled(20, 10, 0xFF000000 | kLeft));
        // Above the background, transparent but for its right half.
        CLayer* top = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, top);
        ASSERT_EQ(1, doc.FindLayer(top));
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x)
                top->m_Image.PutPixel(x, y, CPixel::FromValue(0xFF000000 | kRight));
        doc.SetCurLayerIndex(0);
        ASSERT_TRUE(MergeLayers(&doc, doc.GetComposite(), TRUE));
        view.SetLayout(RECT{1, 1, 199, 149}, RECT{90, 70, 110, 80});
        tool.SetDocument(&doc);
        tool.m_pColorWell = &well;
        view.SetTool(&tool);
        g_AppContext.m_ForeColor = 0x00FFFFFF;
    }

    // The client point that shows image point (x, y).
    POINT At(int x, int y) const { return POINT{90 + x, 70 + y}; }
    DWORD Current() const { return (DWORD)g_AppContext.m_ForeColor & 0xFFFFFF; }
};

DWORD Mean4(DWORD a, DWORD b, DWORD c, DWORD d)
{
    DWORD out = 0;
    for (int shift : {0, 8, 16})
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF)) / 4)
               << shift;
    return out;
}

TEST_F(PickerToolTest, AClickTakesTheMergedPicturesColourWithEdgePixelsForThoseBeyondIt)
{
    const struct {
        const char* where;
        POINT client;
        DWORD expected;
    } cases[] = {
        {"inside the background", At(4, 5), kLeft},
        {"on the upper layer, though the background is current", At(15, 5), kRight},
        // samples (10,5) (9,4) (11,6) (9,6)
        {"where the layers meet", At(10, 5), Mean4(kRight, kLeft, kRight, kLeft)},
        // (0,0) and the three neighbours: those left of and above the picture read column 0 and
        // row 0, not the far edge, which is the other colour
        {"the top-left corner", At(0, 0), kLeft},
        {"the bottom-left corner", At(0, 9), kLeft},
        {"the top-right corner", At(19, 0), Mean4(kRight, kRight, kRight, kRight)},
        {"the bottom-right corner", At(19, 9), kRight},
        {"in the margin left of and above the picture", POINT{20, 10}, kLeft},
        {"in the margin right of and below the picture", POINT{180, 140}, kRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        g_AppContext.m_ForeColor = 0x00FFFFFF;
        EXPECT_EQ(1, tool.OnLButtonDown(MK_LBUTTON, c.client.x, c.client.y));
        EXPECT_EQ(c.expected, Current());
    }
    // The fourth byte is the merged picture's own at the point.
    tool.OnLButtonDown(MK_LBUTTON, At(3, 3).x, At(3, 3).y);
    EXPECT_EQ(doc.GetComposite()->GetPixel2(3, 3).alpha, (BYTE)((DWORD)g_AppContext.m_ForeColor >> 24));
}

TEST_F(PickerToolTest, TheReplacedColourGoesToTheRecentOnesButTheSameColourAgainChangesNothing)
{
    tool.OnLButtonDown(MK_LBUTTON, At(4, 5).x, At(4, 5).y);
    EXPECT_EQ(kLeft, Current());
    EXPECT_EQ(0xFFFFFFu, (DWORD)well.m_RecentColors[0] & 0xFFFFFF) << "the colour before";
    int recent[6];
    memcpy(recent, well.m_RecentColors, sizeof recent);
    tool.OnLButtonDown(MK_LBUTTON, At(2, 2).x, At(2, 2).y);
    EXPECT_EQ(kLeft, Current());
    EXPECT_EQ(0, memcmp(recent, well.m_RecentColors, sizeof recent)) << "picking the current colour again";
}

TEST_F(PickerToolTest, WithoutAPictureOrAWellNothingIsPickedAndTheCursorIsTheDropper)
{
    tool.m_pColorWell = nullptr;
    EXPECT_EQ(1, tool.OnLButtonDown(MK_LBUTTON, At(4, 5).x, At(4, 5).y));
    EXPECT_EQ(0xFFFFFFu, Current());
    tool.m_pColorWell = &well;
    CCompositeDoc empty(FALSE);
    tool.SetDocument(&empty);
    EXPECT_EQ(1, tool.OnLButtonDown(MK_LBUTTON, At(4, 5).x, At(4, 5).y));
    EXPECT_EQ(0xFFFFFFu, Current());

    EXPECT_TRUE(tool.OnSetCursor(view.viewArea, 50, 50));
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_PICK_CURSOR), platform.cursor);
}

}  // namespace
