// The magic wand in the running editor: taken from the tool box, one click on a flat quarter of
// a picture selects exactly that quarter, which the project the user saves holds as its
// selection; Ctrl+Z takes the selection back.
#include "Pictures.h"
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "res/resource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace e2e;

namespace {

// The wand taken from the tool box by the name the status bar gives it (the edit list is in
// the tool box's order, which this scenario leaves to the tool box), the pointer then moved off.
::testing::AssertionResult TakeWand(Editor& ed)
{
    ::testing::AssertionResult taken = TakeTool(ed, "相似选择工具");
    if (taken)
        MoveToEmptyToolBoxSpot(ed);
    return taken;
}

TEST(MagicWand, AClickSelectsAFlatQuarterAndUndoTakesItBack)
{
    Editor ed("magic-wand");
    const int w = 200, h = 150;
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(w, h)));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, pic, w, h, &box));
    ASSERT_TRUE(TakeWand(ed));

    // the green quarter, top right, at the panel's tolerance of 10
    ClickImagePoint(ed, box, POINT{150, 30});
    Editor::Settle(500);
    ed.Save(ShootWindow(ed.MainWindow(), false), "selected");
    CLPChannel sel;
    ASSERT_TRUE(SavedSelection(ed, "selected", &sel));
    ASSERT_TRUE(sel.m_pData) << "no selection after the click";
    ASSERT_EQ((UINT)w, sel.m_nWidth);
    ASSERT_EQ((UINT)h, sel.m_nHeight);
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const BYTE want = x >= w / 2 && y < h / 2 ? 255 : 0;
            if (*sel.GetPixelPtr(x, y) != want && wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    EXPECT_EQ(0, wrong) << "pixels selected wrongly, the first at " << firstX << "," << firstY;

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(500);
    CLPChannel undone;
    ASSERT_TRUE(SavedSelection(ed, "undone", &undone));
    EXPECT_EQ(nullptr, undone.m_pData) << "the selection is taken back";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

}  // namespace
