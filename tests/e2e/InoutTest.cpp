// The inside/outside cut-out as a user makes it: the method chosen in the chooser, an outer
// contour clicked around the subject of the sample photograph and closed on its first vertex,
// an inner contour clicked inside it (one vertex taken back with the right button) and closed
// by a double-click, the matte built on the worker, and the matte on the screen and the alpha
// of the exported cut-out compared with the engine's own matting of the same photograph with
// the same two polygons.
#include "Steps.h"

#include "engine/InoutMatting.h"
#include "engine/PolygonToMask.h"
#include "imaging/LPChannel.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace e2e {
namespace {

// The tool box's grid in the inside/outside method starts lower, under the build button: the
// outer and the inner contour polygon are its first two cells.
const POINT kOuterCell = {14, 104};
const POINT kInnerCell = {34, 104};
const int kBuildButton = 20482;

// Image points of the small sample photograph: around the head and the shoulders with some
// backdrop to spare, and well inside the hair and the jumper.
const std::vector<POINT> kOuter = {{98, 34}, {222, 34}, {226, 150}, {298, 166}, {304, 238},
                                   {18, 238}, {24, 166}, {94, 150}};
const std::vector<POINT> kInner = {{135, 72}, {185, 72}, {195, 180}, {262, 200}, {268, 234},
                                   {52, 234}, {60, 200}, {125, 180}};

void RightClickAt(Editor& ed, HWND hWnd, POINT client)
{
    ed.Activate(::GetAncestor(hWnd, GA_ROOT));
    ::ClientToScreen(hWnd, &client);
    ed.MoveMouse(client.x, client.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(2, in, sizeof(INPUT));
}

std::vector<int> Levels(const CLPChannel& ch)
{
    return std::vector<int>(ch.m_pData, ch.m_pData + ch.m_nSize);
}

// The engine's matte of the photograph for the two closed polygons, squared as the matte
// document keeps a keyed result's alpha.
::testing::AssertionResult EngineMatte(const std::string& path, std::vector<int>* matte)
{
    CLPImage photo;
    ::testing::AssertionResult loaded = LoadPicture(path, &photo);
    if (!loaded)
        return loaded;
    CLPChannel inner, outer;
    for (auto* mark : {&inner, &outer}) {
        if (mark->Create((int)photo.m_nWidth, (int)photo.m_nHeight) != 0)
            return ::testing::AssertionFailure() << "no memory for a mark";
        std::fill(mark->m_pData, mark->m_pData + mark->m_nSize, 0);
    }
    std::vector<POINT> in = kInner, out = kOuter;
    in.push_back(in.front());
    out.push_back(out.front());
    if (PolygonToMask(in, &inner) != 0 || PolygonToMask(out, &outer) != 0)
        return ::testing::AssertionFailure() << "the polygons cannot be filled";
    InoutParams params = {&inner, &outer, 0, 0};
    CInoutMatting job;
    CLPImage result;
    job.SetImages(&photo, &result);
    if (job.Process(&params) != 0)
        return ::testing::AssertionFailure() << "the engine's matting failed";
    CLPChannel alpha;
    if (!alpha.FromImageChannel(&result, 3))
        return ::testing::AssertionFailure() << "no alpha in the engine's result";
    alpha.Square();
    *matte = Levels(alpha);
    return ::testing::AssertionSuccess();
}

TEST(E2e, InsideOutsideContoursDrawnByClicksGiveTheEnginesMatte)
{
    Editor ed("inout");
    const std::string photo = Photo("320x240");
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, photo, kSmallW, kSmallH, &box));
    ASSERT_TRUE(ChooseMethod(ed, IDC_METHOD_INOUT));
    ASSERT_TRUE(AnswerHelpPage(ed, 10000)) << "no help page after the inside/outside method";
    ASSERT_TRUE(WaitUntil([&] { return ed.TopWindows("#32770").empty(); }, 5000));
    ASSERT_TRUE(ShowsAtFullSize(ed, kSmallW, kSmallH, &box));
    HWND canvas = ed.Canvas();
    // The build button shows, greyed until both contours are there.
    HWND build = Descendant(ToolBox(ed), kBuildButton);
    ASSERT_NE(nullptr, build);
    EXPECT_FALSE(::IsWindowEnabled(build));

    // The outer contour, closed by a click on its first vertex.
    ed.ClickAt(ToolBox(ed), kOuterCell);
    Editor::Settle(300);
    for (POINT p : kOuter)
        ClickImagePoint(ed, box, p);
    ClickImagePoint(ed, box, kOuter.front());
    Editor::Settle(500);
    ed.Save(ShootWindow(ed.MainWindow(), false), "outer");
    EXPECT_FALSE(::IsWindowEnabled(build)) << "one contour is not enough to build from";

    // The inner contour: a stray vertex taken back with the right button, the last vertex
    // placed by a double-click, which closes the polygon.
    ed.ClickAt(ToolBox(ed), kInnerCell);
    Editor::Settle(300);
    for (size_t i = 0; i + 1 < kInner.size(); ++i)
        ClickImagePoint(ed, box, kInner[i]);
    ClickImagePoint(ed, box, POINT{10, 10});
    RightClickAt(ed, canvas, POINT{box.left + 12, box.top + 12});
    Editor::Settle(200);
    ClickImagePoint(ed, box, kInner.back());
    ClickImagePoint(ed, box, kInner.back());
    MoveToEmptyToolBoxSpot(ed);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(build) != FALSE; }, 5000))
        << "both contours drawn, the build button stays greyed";
    ed.Save(ShootWindow(ed.MainWindow(), false), "contours");
    // Each polygon is one step: Ctrl+Z takes the inner contour back, Ctrl+Y brings it again.
    ed.Chord(VK_CONTROL, 'Z');
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowEnabled(build); }, 5000)) << "the inner contour stays after Ctrl+Z";
    ed.Chord(VK_CONTROL, 'Y');
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(build) != FALSE; }, 5000)) << "Ctrl+Y brings no contour back";

    // The matte built on the worker; its end shows the check-result page.
    ASSERT_TRUE(ed.ClickControl(ToolBox(ed), kBuildButton));
    ASSERT_TRUE(KeyingEnds(ed, 60000));
    std::vector<int> matte;
    ASSERT_TRUE(ReadMatte(ed, box, &matte, "matte"));
    std::vector<int> want;
    ASSERT_TRUE(EngineMatte(photo, &want));
    EXPECT_TRUE(SameMatte(matte, want, 2));
    // Inside the inner contour the subject is kept whole, outside the outer one nothing is (the
    // preview shows the levels within 2).
    EXPECT_GE(matte[(size_t)120 * kSmallW + 160], 253);
    EXPECT_LE(matte[(size_t)10 * kSmallW + 10], 2);

    // What the user keeps: the cut-out written through the save dialog carries the matte.
    const std::string out = ed.Folder() + "cutout.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kToolBarSave));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(out, &png));
    ASSERT_EQ((UINT)kSmallW, png.m_nWidth);
    ASSERT_EQ((UINT)kSmallH, png.m_nHeight);
    EXPECT_TRUE(SameMatte(Alphas(png), want, 2)) << "the PNG's alpha against the engine's matte";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The polygon of edit mode (the first tool of its grid) selects a triangle of the photograph by
// three clicks and a click back near the first vertex; Delete clears what it selected to the
// background colour (black), and the layer exported shows it: black inside, untouched outside,
// blended along the edges as far as the engine fills the same triangle.
TEST(E2e, APolygonClickedInEditModeSelectsWhatDeleteClears)
{
    Editor ed("polygon-edit");
    const std::string photo = Photo("320x240");
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, photo, kSmallW, kSmallH, &box));
    const POINT triangle[] = {{40, 30}, {280, 60}, {120, 220}};
    ASSERT_TRUE(TakeTool(ed, "多边形选择工具"));
    for (POINT p : triangle)
        ClickImagePoint(ed, box, p);
    ClickImagePoint(ed, box, POINT{triangle[0].x + 2, triangle[0].y - 1});
    Editor::Settle(500);
    ed.Save(ShootWindow(ed.MainWindow(), false), "selected");
    ed.Key(VK_DELETE);
    Editor::Settle(500);
    ed.Save(ShootWindow(ed.MainWindow(), false), "deleted");
    const std::string out = ed.Folder() + "cleared.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kLayerExport));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(out, &png));
    ASSERT_EQ((UINT)kSmallW, png.m_nWidth);
    ASSERT_EQ((UINT)kSmallH, png.m_nHeight);

    CLPImage original;
    ASSERT_TRUE(LoadPicture(photo, &original));
    CLPChannel mask;
    ASSERT_EQ(0, mask.Create(kSmallW, kSmallH));
    std::fill(mask.m_pData, mask.m_pData + mask.m_nSize, 0);
    const std::vector<POINT> closed = {triangle[0], triangle[1], triangle[2], triangle[0]};
    ASSERT_EQ(0, PolygonToMask(closed, &mask));
    EXPECT_TRUE(PixelsAre(
        png,
        [&](int x, int y, DWORD* c) {
            const int keep = 255 - *mask.GetPixelPtr(x, y);
            const DWORD o = Rgb(original, x, y);
            *c = (DWORD)(((o >> 16 & 0xFF) * keep / 255) << 16 | ((o >> 8 & 0xFF) * keep / 255) << 8 |
                         (o & 0xFF) * keep / 255);
            return true;
        },
        2));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

}  // namespace
}  // namespace e2e
