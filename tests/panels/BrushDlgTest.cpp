// The brush settings dialog: the size slider's mapping both ways, the preset thumbnails, and the
// dialog itself driven as a user would (typing, the sliders, a preset picked with the mouse,
// OK and Cancel), and where it opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DialogScript.h"
#include "TestApp.h"
#include "panels/BrushDlg.h"
#include "res/resource.h"
#include "tests/foundation/WindowPixels.h"

using namespace dlgscript;

namespace {

// The size slider has 101 positions for 255 sizes, so the mapping cannot be one to one. The tables
// pin both directions at the points where the slope changes, and the loop then checks the whole
// range of positions.
TEST(BrushDlgMapping, SizesAndSliderPositionsBothWays)
{
    // Up to size 10 each size takes two positions (10 gives 18), up to 50 one position (50 gives
    // 58). Above that 42 positions cover 205 sizes, so 51 to 54 all stay at 58 and 55 is the first
    // to reach 59.
    const struct {
        int size, pos;
    } toPos[] = {{1, 0}, {2, 2}, {10, 18}, {11, 19}, {50, 58}, {51, 58}, {54, 58}, {55, 59}, {255, 100}};
    for (const auto& c : toPos)
        EXPECT_EQ(c.pos, CBrushDlg::SizeToSliderPos(c.size)) << "size " << c.size;
    // Position 1 lies between size 1 (at 0) and size 2 (at 2) and gives the lower one.
    const struct {
        int pos, size;
    } toSize[] = {{0, 1}, {1, 1}, {18, 10}, {19, 11}, {58, 50}, {59, 54}, {100, 255}};
    for (const auto& c : toSize)
        EXPECT_EQ(c.size, CBrushDlg::SliderPosToSize(c.pos)) << "position " << c.pos;
    // Every position reads back as a size that maps to that position again.
    for (int p = 0; p <= 100; ++p) {
        const int s = CBrushDlg::SliderPosToSize(p);
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 255);
        // The position may come back lower but never higher: 59 reads as size 54, which maps to
        // 58.
        EXPECT_LE(CBrushDlg::SizeToSliderPos(s), p) << "position " << p;
    }
}

TEST(BrushDlgPresets, FortyTwoTipsDarkInTheMiddleOnWhite)
{
    // The presets are built directly, without the dialog being shown.
    CBrushDlg dlg;
    dlg.BuildPresets();
    // Fourteen sizes in three hardnesses give the 42 presets. Preset k takes size k / 3 and
    // hardness column k % 3: k = 13 is size 9, hardness 50. A larger PRESET_COUNT would read past
    // this array.
    const int sizes[] = {1, 2, 3, 5, 9, 12, 15, 20, 25, 32, 40, 64, 80, 100};
    for (int k = 0; k < CBrushDlg::PRESET_COUNT; ++k) {
        const BrushPreset& p = dlg.m_Presets[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(sizes[k / 3], p.nSize);
        EXPECT_EQ(k % 3 == 0 ? 100 : k % 3 == 1 ? 50 : 0, p.nHardness);
        EXPECT_EQ(100, p.nOpacity);
        // These assertions end the test early, since the pixel reads below need a bitmap of this
        // size.
        ASSERT_NE(nullptr, p.Thumb.m_pData);
        ASSERT_EQ(31u, p.Thumb.m_nWidth);
        ASSERT_EQ(31u, p.Thumb.m_nHeight);
        // With an odd side of 31, (15, 15) is the exact middle, 15 pixels from each edge.
        const CPixel centre = p.Thumb.GetPixel2(15, 15), corner = p.Thumb.GetPixel2(0, 0);
        EXPECT_LT(centre.green, 10) << "the tip's middle is dark";
        EXPECT_EQ(centre.red, centre.green);
        EXPECT_GE(corner.red, 250) << "white around the tip";
        EXPECT_GE(corner.blue, 250);
    }
    // A hard size-1 tip is one dark pixel; sizes above 20 are drawn as 20.
    EXPECT_EQ(255, dlg.m_Presets[0].Thumb.GetPixel2(14, 15).green);
    // Index 7 is size 20 and index 13 is size 100. The comparison covers the whole bitmap at 4
    // bytes a pixel, alpha included.
    for (int h = 0; h < 3; ++h)
        EXPECT_EQ(0, memcmp(dlg.m_Presets[3 * 7 + h].Thumb.m_pData, dlg.m_Presets[3 * 13 + h].Thumb.m_pData,
                            31 * 31 * 4))
            << "hardness column " << h;
    // Harder tips have a sharper edge: a softer one is lighter near its rim.
    EXPECT_LT(dlg.m_Presets[3 * 4].Thumb.GetPixel2(15, 22).green, dlg.m_Presets[3 * 4 + 2].Thumb.GetPixel2(15, 22).green);
}

// The dialog opened for a brush of size 9, hardness 50, opacity 70 at an anchor.
struct DialogRun {
    RECT anchor = {100, 100, 132, 132};
    int size = 9, hardness = 50, opacity = 70;
    BOOL ok = FALSE;
    // The dialog is modal, so the DialogScript that drives and closes it must be set up before
    // this call. The three values go in by address and hold the results after OK.
    void Go()
    {
        ok = RunBrushDialog(&MainWnd(), anchor, &size, &hardness, &opacity);
    }
};

// What a slider's release tells the dialog once its thumb was moved to pos.
void ReleaseSlider(CDialog* d, int id, int pos)
{
    HWND h = Item(d, id);
    ::SendMessageA(h, TBM_SETPOS, TRUE, pos);
    // TBM_SETPOS moves the thumb without telling the parent, so the release notice is sent by
    // hand. It is sent synchronously, so the local structure outlives its use.
    NMHDR nm = {h, (UINT_PTR)id, (UINT)NM_RELEASEDCAPTURE};
    ::SendMessageA(d->m_hWnd, WM_NOTIFY, (WPARAM)id, (LPARAM)&nm);
}

int SliderPos(CDialog* d, int id)
{
    return (int)::SendMessageA(Item(d, id), TBM_GETPOS, 0, 0);
}

TEST(BrushDlg, OpensAtTheAnchorWithTheValuesOnEditsAndSliders)
{
    DialogRun run;
    RECT placed = {0, 0, 0, 0};
    std::string size, hardness, opacity;
    int sizePos = -1, hardPos = -1, opacityPos = -1;
    // A first step of its own paints the dialog and its controls at once, ahead of the capture in
    // the next step.
    DialogScript script({[&](CDialog* d) { d->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW); },
                         [&](CDialog* d) {
        ::GetWindowRect(d->m_hWnd, &placed);
        size = TextOf(Item(d, IDC_BRUSH_SIZE));
        hardness = TextOf(Item(d, IDC_BRUSH_HARDNESS));
        opacity = TextOf(Item(d, IDC_BRUSH_OPACITY));
        sizePos = SliderPos(d, IDC_BRUSH_SIZE_SLIDER);
        hardPos = SliderPos(d, IDC_BRUSH_HARDNESS_SLIDER);
        opacityPos = SliderPos(d, IDC_BRUSH_OPACITY_SLIDER);
        testutil::SaveGallery(testutil::CaptureClient(d->m_hWnd, false), "brush-dialog");
        Click(d, IDCANCEL);
    }});
    run.Go();
    EXPECT_FALSE(run.ok);
    // The dialog's top left corner sits on the anchor's bottom right corner.
    EXPECT_EQ(132, placed.left);
    EXPECT_EQ(132, placed.top);
    EXPECT_EQ("9", size);
    EXPECT_EQ("50", hardness);
    EXPECT_EQ("70", opacity);
    // Size 9 is in the two-positions-a-size range: (9 - 1) * 2 = 16.
    EXPECT_EQ(16, sizePos);
    EXPECT_EQ(50, hardPos);
    EXPECT_EQ(70, opacityPos);
    EXPECT_EQ(9, run.size) << "Cancel changes nothing";
}

TEST(BrushDlg, NearTheRightEdgeItMovesLeftIntoTheDesktop)
{
    RECT desk;
    ::GetClientRect(::GetDesktopWindow(), &desk);
    DialogRun run;
    // The anchor ends 8 pixels short of the desktop's right edge, so a dialog opened at its corner
    // would run off the screen.
    run.anchor = {desk.right - 40, 50, desk.right - 8, 82};
    RECT placed = {0, 0, 0, 0};
    DialogScript script({[&](CDialog* d) {
        ::GetWindowRect(d->m_hWnd, &placed);
        Click(d, IDCANCEL);
    }});
    run.Go();
    EXPECT_EQ(desk.right, placed.right);
    // Only the horizontal place is adjusted; the top still follows the anchor's bottom.
    EXPECT_EQ(82, placed.top);
}

TEST(BrushDlg, TypedValuesAboveTheirLargestShowTheLargest)
{
    DialogRun run;
    std::string size, hardness;
    int sizePos = -1, hardPos = -1;
    // Size and hardness are typed past their limits of 255 and 100, while the opacity of 35 is
    // within range and must come through unchanged.
    DialogScript script({[&](CDialog* d) {
                             Type(d, IDC_BRUSH_SIZE, "300");
                             Type(d, IDC_BRUSH_HARDNESS, "150");
                             Type(d, IDC_BRUSH_OPACITY, "35");
                         },
                         [&](CDialog* d) {
                             size = TextOf(Item(d, IDC_BRUSH_SIZE));
                             hardness = TextOf(Item(d, IDC_BRUSH_HARDNESS));
                             sizePos = SliderPos(d, IDC_BRUSH_SIZE_SLIDER);
                             hardPos = SliderPos(d, IDC_BRUSH_HARDNESS_SLIDER);
                             Click(d, IDOK);
                         }});
    run.Go();
    EXPECT_EQ("255", size);
    EXPECT_EQ("100", hardness);
    EXPECT_EQ(100, sizePos);
    EXPECT_EQ(100, hardPos);
    // Without OK the values would still be the ones the run started with, so the checks below
    // would mean nothing.
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(255, run.size);
    EXPECT_EQ(100, run.hardness);
    EXPECT_EQ(35, run.opacity);
}

TEST(BrushDlg, SlidersSetTheValuesWhenReleased)
{
    DialogRun run;
    std::string size;
    DialogScript script({[&](CDialog* d) {
                             // Position 59 stands for size 54; the hardness and opacity sliders
                             // use the value itself as the position.
                             ReleaseSlider(d, IDC_BRUSH_SIZE_SLIDER, 59);
                             ReleaseSlider(d, IDC_BRUSH_HARDNESS_SLIDER, 20);
                             ReleaseSlider(d, IDC_BRUSH_OPACITY_SLIDER, 45);
                         },
                         [&](CDialog* d) {
                             size = TextOf(Item(d, IDC_BRUSH_SIZE));
                             Click(d, IDOK);
                         }});
    run.Go();
    EXPECT_EQ("54", size);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(54, run.size);
    EXPECT_EQ(20, run.hardness);
    EXPECT_EQ(45, run.opacity);
}

TEST(BrushDlg, APresetSetsSizeAndHardnessAndLeavesTheOpacity)
{
    DialogRun run;
    // The starting size and hardness differ from the preset's, so the checks can tell that the
    // click changed them.
    run.size = 100;
    run.hardness = 0;
    int sizePos = -1;
    DialogScript script({[&](CDialog* d) {
                             // The fourteenth preset (size 9, hardness 50): row 2, column 3 of
                             // the list's five columns.
                             HWND list = Item(d, CBrushDlg::LIST_ID);
                             // The middle of a 31-pixel cell, counting rows and columns from zero:
                             // 2 * 5 + 3 = 13, the index of the fourteenth preset.
                             const int x = 3 * 31 + 15, y = 2 * 31 + 15;
                             ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                             ::SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
                         },
                         [&](CDialog* d) {
                             sizePos = SliderPos(d, IDC_BRUSH_SIZE_SLIDER);
                             Click(d, IDOK);
                         }});
    run.Go();
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(9, run.size);
    EXPECT_EQ(50, run.hardness);
    // The preset itself carries an opacity of 100, yet the brush keeps its 70.
    EXPECT_EQ(70, run.opacity);
    EXPECT_EQ(16, sizePos);
}

}  // namespace
