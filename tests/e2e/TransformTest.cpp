// The free transform tool with the real mouse and keys: a layer turned by 30 degrees by a drag
// outside its frame and applied with the panel's button, the picture written checked against
// the turned rectangle, undo and redo; and the selection wizard's change of background handing
// the subject over to the tool, its frame nudged with the arrow keys and applied.
#include "Pictures.h"
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/ProjectFile.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {

const int kW = 200, kH = 160;
// The red rectangle of the layer, and its centre.
const RECT kRect = {70, 65, 130, 95};
const POINT kCentre = {100, 80};

DWORD SmoothRgb(int x, int y)
{
    return SmoothPixel(kW, kH, x, y).Value() & 0xFFFFFF;
}

// The editor started empty, the project opened through Ctrl+O and shown at 100 % in *pBox.
::testing::AssertionResult OpenProject(Editor& ed, const std::string& path, RECT* pBox)
{
    ::testing::AssertionResult opened = OpenThroughCtrlO(ed, path);
    if (!opened)
        return opened;
    return ShowsAtFullSize(ed, kW, kH, pBox);
}

void Chord(Editor& ed, WORD key)
{
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, key);
    Editor::Settle(500);
}

// The transform panel's apply button, which the property bar shows while the tool is current.
HWND ApplyButton(Editor& ed)
{
    HWND button = nullptr;
    WaitUntil([&] { return (button = Descendant(ed.MainWindow(), IDC_CROP_APPLY)) != nullptr; }, 10000);
    return button;
}

::testing::AssertionResult Apply(Editor& ed)
{
    HWND button = ApplyButton(ed);
    if (!button)
        return ::testing::AssertionFailure() << "no apply button shown";
    if (!ClickWindow(ed, button))
        return ::testing::AssertionFailure() << "cannot click the apply button";
    if (!WaitUntil([&] { return !Descendant(ed.MainWindow(), IDC_CROP_APPLY); }, 10000))
        return ::testing::AssertionFailure() << "the tool stays after applying";
    return ::testing::AssertionSuccess();
}

bool Same(const CLPImage& a, const CLPImage& b)
{
    return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight &&
           memcmp(a.m_pData, b.m_pData, (size_t)a.m_nWidth * a.m_nHeight * 4) == 0;
}

}  // namespace

// The rectangle's frame turned by a drag outside it, from 60 pixels right of its centre to (52,
// 30) from it: 30 degrees clockwise on the screen. Applied, the picture written shows the
// rectangle turned about its centre (its pixels two away from the turned edges looked at);
// undo gives the rectangle back exactly, redo the turned one.
TEST(Transform, ALayerTurnedBy30DegreesByDraggingOutsideItsFrame)
{
    Editor ed("transform-turn");
    const std::string project = ed.Folder() + "rect.flpd";
    ASSERT_TRUE(WriteSmoothProject(project, kW, kH, &kRect));
    RECT box;
    ASSERT_TRUE(OpenProject(ed, project, &box));
    ASSERT_TRUE(TakeTool(ed, "自由变形工具"));
    ASSERT_TRUE(ApplyButton(ed)) << "the tool's panel shows";

    ed.Drag(ScreenPoint(ed, box, POINT{kCentre.x + 60, kCentre.y}), ScreenPoint(ed, box, POINT{kCentre.x + 52, kCentre.y + 30}),
            20);
    Editor::Settle(500);
    ed.Save(ShootWindow(ed.MainWindow(), false), "turning");
    ASSERT_TRUE(Apply(ed));
    Editor::Settle(300);
    ed.Save(ShootWindow(ed.MainWindow(), false), "turned");

    CLPImage turned;
    ASSERT_TRUE(WrittenBmp(ed, "turned", &turned));
    const double a = std::atan2(30.0, 52.0);
    const double hw = (kRect.right - kRect.left) / 2.0, hh = (kRect.bottom - kRect.top) / 2.0;
    int inside = 0;
    EXPECT_TRUE(PixelsAre(
        turned,
        [&](int x, int y, DWORD* want) {
            // the point in the rectangle's own axes
            const double dx = x + 0.5 - kCentre.x, dy = y + 0.5 - kCentre.y;
            const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            if (std::fabs(u) < hw - 2 && std::fabs(v) < hh - 2) {
                ++inside;
                *want = kRed;
                return true;
            }
            if (std::fabs(u) > hw + 2 || std::fabs(v) > hh + 2) {
                *want = SmoothRgb(x, y);
                return true;
            }
            return false;
        },
        0));
    EXPECT_GT(inside, 1200);

    Chord(ed, 'Z');
    CLPImage undone;
    ASSERT_TRUE(WrittenBmp(ed, "undone", &undone));
    EXPECT_TRUE(PixelsAre(
        undone,
        [&](int x, int y, DWORD* want) {
            *want = x >= kRect.left && x < kRect.right && y >= kRect.top && y < kRect.bottom ? kRed : SmoothRgb(x, y);
            return true;
        },
        0));
    Chord(ed, 'Y');
    CLPImage redone;
    ASSERT_TRUE(WrittenBmp(ed, "redone", &redone));
    EXPECT_TRUE(Same(turned, redone));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

namespace {

const char kWizardCaption[] = "对选区的操作向导";

// "选择状态", "确认返回": the selection wizard comes up.
HWND ConfirmCutout(Editor& ed)
{
    ed.Activate(ed.MainWindow());
    ed.Menu("S");
    Editor::Settle(200);
    ed.Key(VK_RETURN);
    return WaitForDialog(ed, kWizardCaption, 10000);
}

// The engine's keying of the small sample photograph for one click at kSmallPick.
::testing::AssertionResult EngineOneClick(EngineRun* run)
{
    CLPImage probe;
    if (!CLPImageCodec().LoadFile(Photo("320x240").c_str(), &probe))
        return ::testing::AssertionFailure() << "cannot decode the sample photograph";
    const BlueMattingParams params = PaneDefaults(PickedKey(probe, kSmallPick), 50);
    return RunEngine(Photo("320x240"), &params, run);
}

// Whether the picture written shows the keyed subject with its top left at (ox, oy) wherever
// the matte keeps it whole, on the quarters picture wherever the backdrop was.
::testing::AssertionResult SubjectAt(const CLPImage& flat, const EngineRun& run, int ox, int oy)
{
    const int bw = (int)flat.m_nWidth, bh = (int)flat.m_nHeight;
    int subject = 0;
    ::testing::AssertionResult r = PixelsAre(
        flat,
        [&](int x, int y, DWORD* want) {
            const int px = x - ox, py = y - oy;
            const bool in = px >= 0 && px < kSmallW && py >= 0 && py < kSmallH;
            const int m = in ? run.matte[(size_t)py * kSmallW + px] : 0;
            if (m == 255) {
                ++subject;
                *want = Rgb(run.result, px, py);
                return true;
            }
            return m == 0 && QuarterAt(bw, bh, x, y, 2, want);
        },
        2);
    if (r && subject < 1000)
        return ::testing::AssertionFailure() << "only " << subject << " pixels of the subject";
    return r;
}

}  // namespace

// After a cut-out the selection wizard's change of background puts the subject on a layer of
// its own over the new picture, and the free transform tool takes over with its frame on the
// subject. Five presses of the right arrow move the frame five pixels; applied, the subject
// lies five pixels further right in the picture written, and one undo puts it back where the
// wizard left it.
TEST(Transform, TheChangedBackgroundHandsTheSubjectToTheTransformTool)
{
    Editor ed("transform-handover");
    const int bw = 400, bh = 300;
    const std::string back = ed.Folder() + "back.bmp";
    ASSERT_TRUE(WriteFileBytes(back, QuartersBmp(bw, bh)));
    RECT box;
    std::vector<int> shown;
    ASSERT_TRUE(KeyOnce(ed, &box, &shown));
    EngineRun run;
    ASSERT_TRUE(EngineOneClick(&run));

    HWND wizard = ConfirmCutout(ed);
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(ed.ClickControl(wizard, IDC_SELWIZ_CHANGE_BK));
    ASSERT_TRUE(ed.AnswerFileDialog(back));
    ASSERT_TRUE(WaitUntil([&] { return Gone(wizard) && ed.TopWindows("#32770").empty(); }, 30000));
    ASSERT_TRUE(ApplyButton(ed)) << "the free transform tool is current";
    RECT canvas;
    ASSERT_TRUE(ShowsAtFullSize(ed, bw, bh, &canvas));
    ed.Save(ShootWindow(ed.MainWindow(), false), "handed-over");

    const POINT over = ScreenPoint(ed, canvas, POINT{bw - 5, bh - 5});
    ed.MoveMouse(over.x, over.y);
    for (int i = 0; i < 5; i++)
        ed.Key(VK_RIGHT);
    Editor::Settle(300);
    ASSERT_TRUE(Apply(ed));

    // the photograph centred on the new picture, the subject 10 further, then 5 to the right
    const int ox = (bw - kSmallW) / 2 + 10, oy = (bh - kSmallH) / 2 + 10;
    CLPImage flat;
    ASSERT_TRUE(WrittenBmp(ed, "moved", &flat));
    ASSERT_EQ((UINT)bw, flat.m_nWidth);
    EXPECT_TRUE(SubjectAt(flat, run, ox + 5, oy));
    Chord(ed, 'Z');
    ASSERT_TRUE(WrittenBmp(ed, "undone", &flat));
    EXPECT_TRUE(SubjectAt(flat, run, ox, oy));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
