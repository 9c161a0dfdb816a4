// The cut-out methods as a user runs them: the single-colour backdrop keyed out by one click of
// the background picker, a keying cancelled by Esc, the tolerance changed in the pane,
// cancel-return, the difference against a shot of the empty background, and a batch over a
// folder. The program's matte is read from the screen in the matte preview (the matte shown as
// grey) with the picture at 100 %, and compared with the engine's own result for the same input.
#include "Steps.h"
#include "Pictures.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace e2e;

TEST(E2e, KeysOutTheSingleColourBackdropByOneClick)
{
    Editor ed("cutout-one-click");
    RECT box;
    std::vector<int> matte;
    ASSERT_TRUE(KeyOnce(ed, &box, &matte));
    ed.Save(ShootWindow(ed.MainWindow(), false), "keyed");

    std::vector<int> want;
    ASSERT_TRUE(EngineMatteOfOneClick(&want));
    EXPECT_TRUE(SameMatte(matte, want, 2));
    // a real cut-out: the backdrop gone, the subject kept
    EXPECT_LT(matte[(size_t)kSmallPick.y * kSmallW + kSmallPick.x], 16);
    EXPECT_GT(matte[(size_t)(kSmallH * 9 / 10) * kSmallW + kSmallW / 2], 240);
}

TEST(E2e, EscCancelsTheKeyingAndLeavesThePhotograph)
{
    Editor ed("cutout-cancel");
    const std::string photo = ed.Folder() + "large.jpg";
    ASSERT_TRUE(CopyFileTo(Photo("2400x1800"), photo));
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    ASSERT_TRUE(ed.Start("\"" + photo + "\""));
    ASSERT_TRUE(ed.MainWindow());
    // larger than the canvas: at 100 % it fills the canvas (but for the zoom label)
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Shot shot = ed.ShootCanvas();
            return !shot.Empty() && FindColour(shot, kCanvasBack).count < 3000 && ToolBox(ed) &&
                   ::IsWindowVisible(ToolBox(ed));
        },
        10000));
    ASSERT_TRUE(StartSingleColour(ed));
    // the mouse away from the tool box, so that no tool tip lies over the canvas
    RECT canvasRect;
    ::GetWindowRect(ed.Canvas(), &canvasRect);
    ed.MoveMouse((canvasRect.left + canvasRect.right) / 2, (canvasRect.top + canvasRect.bottom) / 2);
    Editor::Settle(800);
    const Shot before = ed.ShootCanvas();
    ed.Save(before, "before");

    // a point of the backdrop: the chroma blue all around it
    POINT pick = {-1, -1};
    for (int y = 40; y < before.height - 40 && pick.x < 0; y += 10)
        for (int x = 40; x < before.width - 40 && pick.x < 0; x += 10) {
            bool blue = true;
            for (int dy = -8; dy <= 8 && blue; dy += 4)
                for (int dx = -8; dx <= 8 && blue; dx += 4) {
                    const DWORD v = before.At(x + dx, y + dy);
                    blue = (v & 0xFF) > 140 && ((v >> 16) & 0xFF) < 90;
                }
            if (blue)
                pick = {x, y};
        }
    ASSERT_GE(pick.x, 0) << "no backdrop on the canvas";
    ed.ClickAt(ed.Canvas(), pick);
    HWND progress = ed.WaitForMessageBox(kProgressText, 10000);
    ASSERT_TRUE(progress) << "no progress dialog";
    ed.Save(ShootWindow(progress, false), "progress");
    ed.Activate(progress);
    ed.Key(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return Gone(progress); }, 20000)) << "Esc left the progress dialog";
    // no result to check: no help page, and the canvas still shows the photograph
    EXPECT_FALSE(WaitForDialogWith(ed, IDC_HTMLTIP_NOMORE, 1500)) << "a cancelled keying asks to check its result";
    Editor::Settle(500);
    const Shot after = ed.ShootCanvas();
    ed.Save(after, "cancelled");
    EXPECT_TRUE(after.width == before.width && after.px == before.px) << "the cancelled keying changed the canvas";
    EXPECT_FALSE(Descendant(ToolBox(ed), kMatteButton)) << "the tool box shows a matte after the cancel";

    // the picker picks again, and this time the keying runs to its end
    ed.ClickAt(ed.Canvas(), pick);
    EXPECT_TRUE(KeyingEnds(ed, 120000));
    EXPECT_TRUE(WaitUntil([&] { return Descendant(ToolBox(ed), kMatteButton) != nullptr; }, 5000));
    ed.Save(ed.ShootCanvas(), "keyed-again");
}

TEST(E2e, AHigherToleranceInThePaneKeysOutMore)
{
    Editor ed("cutout-tolerance");
    RECT box;
    std::vector<int> first;
    ASSERT_TRUE(KeyOnce(ed, &box, &first));

    // "力度" is the pane's first page: its slider from the middle to the right end, then "应用"
    HWND slider = Descendant(Workspace(ed), IDC_BLUE_TOLERANCE);
    ASSERT_TRUE(slider) << "no tolerance slider in the pane";
    ed.Save(ShootWindow(ed.MainWindow(), false), "pane");
    RECT rc;
    ::GetWindowRect(slider, &rc);
    ed.Activate(ed.MainWindow());
    const int mid = (rc.top + rc.bottom) / 2;
    ed.Drag(POINT{(rc.left + rc.right) / 2, mid}, POINT{rc.right + 20, mid});
    Editor::Settle(300);
    HWND apply = Descendant(Workspace(ed), IDC_BLUE_APPLY);
    ASSERT_TRUE(apply) << "no apply button in the pane";
    ASSERT_TRUE(::IsWindowEnabled(apply)) << "apply stays greyed after the slider moved";
    ClickWindow(ed, apply);
    ASSERT_TRUE(KeyingEnds(ed, 30000));
    std::vector<int> second;
    ASSERT_TRUE(ReadMatte(ed, box, &second, "matte-higher-tolerance"));

    // more of the photograph keyed out, nothing brought back
    size_t lower = 0, higher = 0;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        lower += second[i] < first[i] - 2;
        higher += second[i] > first[i] + 2;
    }
    EXPECT_GT(lower, first.size() / 200) << "the higher tolerance keyed out nearly nothing more";
    EXPECT_LT(higher * 20, lower + 1) << higher << " pixels became more opaque, " << lower << " less";
}

TEST(E2e, CancelReturnGivesBackTheUntouchedDocument)
{
    Editor ed("cutout-cancel-return");
    const std::string photo = ed.Folder() + "sample.jpg";
    ASSERT_TRUE(CopyFileTo(Photo("320x240"), photo));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, photo, kSmallW, kSmallH, &box));
    Editor::Settle(500);
    const Shot editCanvas = ed.ShootCanvas();
    const Shot editMenu = ed.ShootMenuBar();
    ASSERT_TRUE(StartSingleColour(ed));
    ClickImagePoint(ed, box, kSmallPick);
    ASSERT_TRUE(KeyingEnds(ed, 30000));
    ed.Save(ShootWindow(ed.MainWindow(), false), "keyed");

    // "选择状态" and its second item, "取消返回"
    ed.Menu("S");
    ed.Key(VK_DOWN);
    Editor::Settle(200);
    ed.Save(ShootWindow(ed.MainWindow(), false), "menu");
    ed.Key(VK_RETURN);
    EXPECT_TRUE(WaitUntil(
        [&] {
            Shot menu = ed.ShootMenuBar();
            return menu.px == editMenu.px;
        },
        5000))
        << "the menu of edit mode does not come back";
    Shot canvas;
    EXPECT_TRUE(WaitUntil(
        [&] {
            canvas = ed.ShootCanvas();
            return canvas.width == editCanvas.width && canvas.px == editCanvas.px;
        },
        5000))
        << "the canvas does not show the document as it was";
    EXPECT_TRUE(ed.TopWindows("#32770").empty()) << "cancel-return asked something";
    ed.Save(ShootWindow(ed.MainWindow(), false), "returned");
    // nothing to save: closing asks nothing
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'W');
    EXPECT_FALSE(ed.WaitForMessageBox("此操作将放弃现在的编辑结果，继续吗？", 1000)) << "closing asks";
    EXPECT_TRUE(WaitUntil([&] { return ed.Title() == "Fennlight"; }, 5000)) << ed.Title();
}

namespace {

// A textured scene of w x h (a shot of the empty background), with the subject (a lit disc of
// its own texture) when bSubject; alpha 255.
void DrawScene(CLPImage* img, int w, int h, bool bSubject)
{
    img->Create((UINT)w, (UINT)h);
    const int cx = w / 2, cy = h / 2, r = h / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned hash = (unsigned)(x / 6) * 73856093u ^ (unsigned)(y / 6) * 19349663u;
            hash = (hash ^ (hash >> 13)) * 0x5bd1e995u;
            const int n = (int)((hash >> 8) & 63);
            int red = 60 + n + (x * 80) / w, green = 90 + ((x / 16 + y / 16) % 2) * 40 + n / 2, blue = 50 + (y * 90) / h;
            if (bSubject && (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) {
                red = 240;
                green = 200 - ((x + y) / 4 % 2) * 40;
                blue = 40;
            }
            CPixel p;
            p.red = (BYTE)std::min(red, 255);
            p.green = (BYTE)std::min(green, 255);
            p.blue = (BYTE)std::min(blue, 255);
            p.alpha = 255;
            img->PutPixel(x, y, p);
        }
}

// Mean grey of a rectangle of the shot.
int MeanGrey(const Shot& s, RECT rc)
{
    long sum = 0, n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x, ++n)
            sum += (long)(s.At(x, y) & 0xFF);
    return n ? (int)(sum / n) : -1;
}

}  // namespace

TEST(E2e, TheDifferenceMethodStartsWithTheSubjectsMatte)
{
    Editor ed("cutout-difference");
    const int w = 512, h = 384;
    CLPImage empty, subject;
    DrawScene(&empty, w, h, false);
    DrawScene(&subject, w, h, true);
    CLPImageCodec codec;
    const std::string emptyPath = ed.Folder() + "empty.png", subjectPath = ed.Folder() + "subject.png";
    ASSERT_TRUE(codec.SaveFileWithAlpha(emptyPath.c_str(), &empty));
    ASSERT_TRUE(codec.SaveFileWithAlpha(subjectPath.c_str(), &subject));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, subjectPath, w, h, &box));

    ASSERT_TRUE(ChooseMethod(ed, IDC_METHOD_DIFFERENCE));
    ASSERT_TRUE(ed.AnswerFileDialog(emptyPath)) << "no file dialog for the shot of the empty background";
    // the alignment runs behind the progress dialog; then cut-out mode starts with a matte
    EXPECT_TRUE(WaitUntil([&] { return Descendant(ToolBox(ed), kMatteButton) != nullptr; }, 60000))
        << "cut-out mode shows no matte";
    EXPECT_TRUE(WaitUntil([&] { return ed.TopWindows("#32770").empty(); }, 10000)) << "a dialog stays";
    ed.Save(ShootWindow(ed.MainWindow(), false), "cutout");
    ed.ClickControl(ToolBox(ed), kMatteButton);
    MoveToEmptyToolBoxSpot(ed);
    Shot shot;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shot = ed.ShootCanvas();
            return IsGrey(shot, box);
        },
        5000));
    ed.Save(shot, "matte");
    const int sx = box.left + w / 2, sy = box.top + h / 2, r = h / 8;
    const int inside = MeanGrey(shot, RECT{sx - r, sy - r, sx + r, sy + r});
    const int outside = MeanGrey(shot, RECT{box.left + 4, box.top + 4, box.left + w / 6, box.top + h / 6});
    EXPECT_GT(inside, 160) << "the subject is not bright in the matte";
    EXPECT_LT(outside, 60) << "the background is not dark in the matte";
}

TEST(E2e, ABatchCutsOutAFolderAndReportsWhatItCouldNotDo)
{
    Editor ed("cutout-batch");
    const std::string photos = ed.Folder() + "photos\\", out = ed.Folder() + "out\\";
    ::CreateDirectoryA(photos.c_str(), nullptr);
    ::CreateDirectoryA(out.c_str(), nullptr);
    struct Source {
        const char* name;
        const char* size;
    } good[] = {{"p1", "320x240"}, {"p2", "200x150"}, {"p3", "240x180"}, {"p4", "280x210"}};
    for (const Source& s : good)
        ASSERT_TRUE(CopyFileTo(Photo(s.size), photos + s.name + ".jpg"));
    ASSERT_TRUE(WriteFileBytes(photos + "bad.jpg", BrokenPicture()));
    // p4's cut-out exists already and may not be written
    const std::vector<unsigned char> oldOutput = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteFileBytes(out + "p4.png", oldOutput));
    ASSERT_TRUE(::SetFileAttributesA((out + "p4.png").c_str(), FILE_ATTRIBUTE_READONLY));
    std::vector<std::vector<unsigned char>> sourceBytes;
    for (const Source& s : good)
        sourceBytes.push_back(Bytes(photos + s.name + ".jpg"));
    const std::vector<unsigned char> badBytes = Bytes(photos + "bad.jpg");

    // opened by the file dialog, so that the document has its path: the batch starts with it
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    ASSERT_TRUE(ed.Start(""));
    ASSERT_TRUE(ed.MainWindow());
    Editor::Settle(1500);
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'O');
    ASSERT_TRUE(ed.AnswerFileDialog(photos + "p1.jpg"));
    RECT box;
    ASSERT_TRUE(ShowsAtFullSize(ed, kSmallW, kSmallH, &box));
    ASSERT_TRUE(ChooseMethod(ed, IDC_METHOD_BATCH));
    HWND batch = WaitForDialogWith(ed, IDC_BATCH_ADD, 10000);
    ASSERT_TRUE(batch) << "no batch dialog";
    ASSERT_TRUE(ClickWindow(ed, Descendant(batch, IDC_BATCH_ADD)));
    ASSERT_TRUE(AnswerMultiFileDialog(ed, photos, {"p2.jpg", "p3.jpg", "bad.jpg", "p4.jpg"}));
    HWND list = Descendant(batch, IDC_BATCH_LIST);
    ASSERT_TRUE(list);
    EXPECT_TRUE(WaitUntil([&] { return ::SendMessageA(list, LB_GETCOUNT, 0, 0) == 5; }, 5000))
        << ::SendMessageA(list, LB_GETCOUNT, 0, 0) << " photographs listed";
    // review off, the output folder typed
    HWND review = Descendant(batch, IDC_BATCH_REVIEW);
    ASSERT_TRUE(review);
    if (::SendMessageA(review, BM_GETCHECK, 0, 0) == BST_CHECKED)
        ClickWindow(ed, review);
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(review, BM_GETCHECK, 0, 0));
    ASSERT_TRUE(ClickWindow(ed, Descendant(batch, IDC_BATCH_OUT_DIR)));
    ed.Key(VK_END);
    ed.Chord(VK_SHIFT, VK_HOME);
    ed.TypeText(out);
    ed.Save(ShootWindow(batch, false), "settings");
    ASSERT_TRUE(ClickWindow(ed, Descendant(batch, IDOK)));

    // the report names the photograph it could not read and the cut-out it could not write
    HWND report = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770")) {
                const std::string text = DialogTexts(h);
                if (text.find("bad.jpg") != std::string::npos && text.find("p4") != std::string::npos) {
                    report = h;
                    return true;
                }
            }
            return false;
        },
        60000))
        << "no report naming bad.jpg and p4";
    if (report) {
        ed.Save(ShootWindow(report, false), "report");
        ed.ClickButton(report, IDOK);
    }
    // whatever else it says at the end is answered; the chooser stays open after a batch and is
    // closed
    for (int i = 0; i < 3; ++i) {
        Editor::Settle(500);
        for (HWND h : ed.TopWindows("#32770"))
            if (!Descendant(h, IDC_METHOD_MONOCOLOR) && !Descendant(h, IDC_BATCH_ADD) && ::GetDlgItem(h, IDOK))
                ed.ClickButton(h, IDOK);
    }
    HWND chooser = WaitForDialogWith(ed, IDC_METHOD_MONOCOLOR, 5000);
    if (chooser) {
        ed.Activate(chooser);
        ed.Key(VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([&] { return Gone(chooser); }, 5000));
    }

    // three cut-outs, each the engine's for the key estimated from the photograph's border
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(good[i].name);
        const std::string made = out + good[i].name + ".png";
        ASSERT_TRUE(FileExists(made));
        CLPImage got;
        CLPImageCodec codec;
        ASSERT_TRUE(codec.LoadFile(made.c_str(), &got));
        EngineRun want;
        const BlueMattingParams params = {CPixel(), 32, 32, 255, TRUE, TRUE, TRUE, FALSE};
        ASSERT_TRUE(RunEngine(photos + good[i].name + ".jpg", &params, &want, true));
        ASSERT_EQ(want.result.m_nWidth, got.m_nWidth);
        ASSERT_EQ(want.result.m_nHeight, got.m_nHeight);
        std::vector<int> gotAlpha, wantAlpha;
        for (UINT y = 0; y < got.m_nHeight; ++y)
            for (UINT x = 0; x < got.m_nWidth; ++x) {
                gotAlpha.push_back(got.GetPixel2((int)x, (int)y).alpha);
                wantAlpha.push_back(want.result.GetPixel2((int)x, (int)y).alpha);
            }
        EXPECT_TRUE(SameMatte(gotAlpha, wantAlpha, 1));
    }
    EXPECT_FALSE(FileExists(out + "bad.png"));
    EXPECT_EQ(oldOutput, Bytes(out + "p4.png")) << "the read-only cut-out was overwritten";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sourceBytes[i], Bytes(photos + good[i].name + ".jpg")) << good[i].name << " changed";
    EXPECT_EQ(badBytes, Bytes(photos + "bad.jpg"));
}
