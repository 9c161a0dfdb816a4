// What a cut-out leaves the user: the cut-out exported through the save dialog, the keying
// taken back and done again by undo and redo, confirm-return, and a batch reviewed photograph
// by photograph. Each checks the file written or the matte kept, against the engine's own
// result for the same photograph and key.
#include "Pictures.h"
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

// The tool bar's save button in cut-out mode, the save dialog's PNG button and the file dialog:
// the PNG's alpha is the matte shown in the preview, which is the engine's for the same click.
TEST(E2e, TheCutOutExportedAsPngCarriesTheMatteAsAlpha)
{
    Editor ed("cutout-export-png");
    RECT box;
    std::vector<int> shown;
    ASSERT_TRUE(KeyOnce(ed, &box, &shown));
    const std::string out = ed.Folder() + "cutout.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kToolBarSave));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(out, &png));
    ASSERT_EQ((UINT)kSmallW, png.m_nWidth);
    ASSERT_EQ((UINT)kSmallH, png.m_nHeight);
    const std::vector<int> alpha = Alphas(png);
    EXPECT_TRUE(SameMatte(alpha, shown, 2)) << "the PNG's alpha against the matte shown";
    std::vector<int> engine;
    ASSERT_TRUE(EngineMatteOfOneClick(&engine));
    EXPECT_TRUE(SameMatte(alpha, engine, 2)) << "the PNG's alpha against the engine's matte";
    // the backdrop transparent, the subject opaque
    EXPECT_LT(alpha[(size_t)kSmallPick.y * kSmallW + kSmallPick.x], 16);
    EXPECT_GT(alpha[(size_t)(kSmallH * 9 / 10) * kSmallW + kSmallW / 2], 240);
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Ctrl+Z takes the keying back: the canvas shows the photograph as before the click; Ctrl+Y
// brings the same matte back, and that matte is what is exported.
TEST(E2e, UndoAndRedoInCutOutModeTakeTheKeyingBackAndForth)
{
    Editor ed("cutout-undo-redo");
    const std::string photo = ed.Folder() + "sample.jpg";
    ASSERT_TRUE(CopyFileTo(Photo("320x240"), photo));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, photo, kSmallW, kSmallH, &box));
    ASSERT_TRUE(StartSingleColour(ed));
    const Shot before = ed.ShootCanvas();
    ClickImagePoint(ed, box, kSmallPick);
    ASSERT_TRUE(KeyingEnds(ed, 30000));
    std::vector<int> keyed;
    ASSERT_TRUE(ReadMatte(ed, box, &keyed, "matte"));

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Shot shot;
    const bool undone = WaitUntil(
        [&] {
            shot = ed.ShootCanvas();
            return shot.width == before.width && shot.px == before.px;
        },
        5000);
    ed.Save(shot, "undone");
    EXPECT_TRUE(undone) << "after Ctrl+Z the canvas does not show the photograph as before the keying";

    ed.Chord(VK_CONTROL, 'Y');
    // the preview is still chosen: it shows the matte again
    std::vector<int> again;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shot = ed.ShootCanvas();
            RECT now = PictureBox(shot);
            if (!::EqualRect(&now, &box) || !IsGrey(shot, box))
                return false;
            again = GreyLevels(shot, box);
            return (bool)SameMatte(again, keyed, 2);
        },
        5000))
        << "after Ctrl+Y the matte is not the keyed one";
    ed.Save(shot, "redone");

    // and what is kept is the redone matte: the export's alpha
    const std::string out = ed.Folder() + "redone.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kToolBarSave));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(out, &png));
    EXPECT_TRUE(SameMatte(Alphas(png), keyed, 2));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// "选择状态", "确认返回": cut-out mode ends, the menu of edit mode comes back and the document is
// there to go on with (the photograph, whole: the cut-out is not applied to it).
TEST(E2e, ConfirmReturnGoesBackToEditMode)
{
    Editor ed("cutout-confirm-return");
    const std::string photo = ed.Folder() + "sample.jpg";
    ASSERT_TRUE(CopyFileTo(Photo("320x240"), photo));
    RECT box;
    ASSERT_TRUE(StartWithPhoto(ed, photo, kSmallW, kSmallH, &box));
    Editor::Settle(500);
    const Shot editMenu = ed.ShootMenuBar();
    ASSERT_TRUE(StartSingleColour(ed));
    ClickImagePoint(ed, box, kSmallPick);
    ASSERT_TRUE(KeyingEnds(ed, 30000));
    const Shot cutoutMenu = ed.ShootMenuBar();

    ed.Activate(ed.MainWindow());
    ed.Menu("S");
    Editor::Settle(200);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "menu");
    ed.Key(VK_RETURN);
    // whatever it asks on the way (whether to keep the cut-out) is answered Yes
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (::GetDlgItem(h, IDYES))
                    ed.ClickButton(h, IDYES);
            return ed.ShootMenuBar().px == editMenu.px;
        },
        10000))
        << "the menu of edit mode does not come back"
        << (ed.ShootMenuBar().px == cutoutMenu.px ? " (the cut-out menu stays)" : "");
    ed.Save(ShootWindow(ed.MainWindow(), false), "returned");
    EXPECT_TRUE(WaitUntil([&] { return ed.TopWindows("#32770").empty(); }, 5000)) << "a dialog stays";
    EXPECT_FALSE(Descendant(ToolBox(ed), kMatteButton)) << "the tool box still shows the matte";

    // the document goes on in edit mode: its layer exported is the photograph, opaque
    const std::string out = ed.Folder() + "after.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kLayerExport));
    CLPImage png, original;
    ASSERT_TRUE(LoadPicture(out, &png));
    ASSERT_TRUE(LoadPicture(photo, &original));
    ASSERT_EQ(original.m_nWidth, png.m_nWidth);
    ASSERT_EQ(original.m_nHeight, png.m_nHeight);
    const std::vector<int> alpha = Alphas(png);
    EXPECT_EQ(255, *std::min_element(alpha.begin(), alpha.end()));
    int differ = 0;
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x)
            differ += !Near(Rgb(png, x, y), Rgb(original, x, y), 2);
    EXPECT_EQ(0, differ) << "pixels differ from the photograph";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The batch with review on, as the dialog starts: each photograph is keyed and shown, Next
// writes its cut-out and goes on, and the last Next ends the batch. Each file's alpha is the
// engine's matte for the key the photograph's border gives.
TEST(E2e, ABatchWithReviewWritesEachPhotographOnNext)
{
    Editor ed("cutout-batch-review");
    const std::string photos = ed.Folder() + "photos\\", out = ed.Folder() + "out\\";
    ::CreateDirectoryA(photos.c_str(), nullptr);
    ::CreateDirectoryA(out.c_str(), nullptr);
    struct Source {
        const char* name;
        const char* size;
    } sources[] = {{"p1", "320x240"}, {"p2", "200x150"}, {"p3", "240x180"}};
    for (const Source& s : sources)
        ASSERT_TRUE(CopyFileTo(Photo(s.size), photos + s.name + ".jpg"));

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
    ASSERT_TRUE(AnswerMultiFileDialog(ed, photos, {"p2.jpg", "p3.jpg"}));
    HWND list = Descendant(batch, IDC_BATCH_LIST);
    ASSERT_TRUE(list);
    EXPECT_TRUE(WaitUntil([&] { return ::SendMessageA(list, LB_GETCOUNT, 0, 0) == 3; }, 5000))
        << ::SendMessageA(list, LB_GETCOUNT, 0, 0) << " photographs listed";
    HWND review = Descendant(batch, IDC_BATCH_REVIEW);
    ASSERT_TRUE(review);
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(review, BM_GETCHECK, 0, 0)) << "review is not on by default";
    ASSERT_TRUE(ClickWindow(ed, Descendant(batch, IDC_BATCH_OUT_DIR)));
    ed.Key(VK_END);
    ed.Chord(VK_SHIFT, VK_HOME);
    ed.TypeText(out);
    ed.Save(ShootWindow(batch, false), "settings");
    ASSERT_TRUE(ClickWindow(ed, Descendant(batch, IDOK)));

    // Next, once it is enabled (the photograph keyed and shown), for each photograph in turn;
    // a help page that comes on the way is answered
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sources[i].name);
        HWND next = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (HWND page = WaitForDialogWith(ed, IDC_HTMLTIP_NOMORE, 0))
                    ed.ClickButton(page, IDOK);
                next = Descendant(Workspace(ed), IDC_BLUE_NEXT);
                return next && ::IsWindowEnabled(next) && ed.TopWindows("#32770").empty();
            },
            30000))
            << "no enabled Next button";
        char text[128] = "";
        ::GetWindowTextA(next, text, sizeof text);
        ed.Save(ShootWindow(ed.MainWindow(), false), (std::string("review-") + sources[i].name).c_str());
        // the mouse comes to the button from elsewhere, as a user's does
        MoveToEmptyToolBoxSpot(ed);
        ASSERT_TRUE(ClickWindow(ed, next)) << text;
        EXPECT_TRUE(WaitUntil([&] { return FileExists(out + sources[i].name + ".png"); }, 10000))
            << "Next (\"" << text << "\") wrote no cut-out";
    }
    // the end of the batch is told, and edit mode comes back
    HWND over = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (::GetDlgItem(h, IDOK) && !Descendant(h, IDC_METHOD_MONOCOLOR))
                    over = h;
            return over != nullptr;
        },
        10000))
        << "the end of the batch is not told";
    if (over) {
        ed.Save(ShootWindow(over, false), "over");
        ed.ClickButton(over, IDOK);
    }

    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        CLPImage got;
        ASSERT_TRUE(LoadPicture(out + s.name + ".png", &got));
        EngineRun want;
        const BlueMattingParams params = PaneDefaults(CPixel(), 50);
        ASSERT_TRUE(RunEngine(photos + s.name + ".jpg", &params, &want, true));
        ASSERT_EQ(want.result.m_nWidth, got.m_nWidth);
        ASSERT_EQ(want.result.m_nHeight, got.m_nHeight);
        EXPECT_TRUE(SameMatte(Alphas(got), want.matte, 2));
    }
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
