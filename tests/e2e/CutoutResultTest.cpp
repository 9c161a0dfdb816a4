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

// "选择状态", "确认返回": the selection wizard offers what to do with the cut-out; given up there
// ("放弃抠图结果"), cut-out mode ends, the menu of edit mode comes back and the document is there
// to go on with (the photograph, whole: the cut-out is not applied to it).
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
    // whatever it asks on the way (whether to keep the cut-out) is answered Yes; the wizard is
    // answered by giving the cut-out up
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (::GetDlgItem(h, IDYES))
                    ed.ClickButton(h, IDYES);
                else if (::GetDlgItem(h, IDC_SELWIZ_DELETE_BK))
                    ed.ClickButton(h, IDCANCEL);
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
namespace {

struct Source {
    const char* name;
    const char* size;
};
const Source kReviewed[] = {{"p1", "320x240"}, {"p2", "200x150"}, {"p3", "240x180"}};

// The batch dialog over the three photographs with review on, as it starts, confirmed: the first
// photograph is being keyed in cut-out mode. Cut-outs go to *pOut.
::testing::AssertionResult StartReviewedBatch(Editor& ed, std::string* pPhotos, std::string* pOut)
{
    const std::string photos = ed.Folder() + "photos\\", out = ed.Folder() + "out\\";
    ::CreateDirectoryA(photos.c_str(), nullptr);
    ::CreateDirectoryA(out.c_str(), nullptr);
    for (const Source& s : kReviewed)
        if (!CopyFileTo(Photo(s.size), photos + s.name + ".jpg"))
            return ::testing::AssertionFailure() << "no sample photograph " << s.size;
    *pPhotos = photos;
    *pOut = out;
    // opened by the file dialog, so that the document has its path: the batch starts with it
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start("") || !ed.MainWindow())
        return ::testing::AssertionFailure() << "the editor does not start";
    Editor::Settle(1500);
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'O');
    if (!ed.AnswerFileDialog(photos + "p1.jpg"))
        return ::testing::AssertionFailure() << "no file dialog from Ctrl+O";
    RECT box;
    ::testing::AssertionResult r = ShowsAtFullSize(ed, kSmallW, kSmallH, &box);
    if (r)
        r = ChooseMethod(ed, IDC_METHOD_BATCH);
    if (!r)
        return r;
    HWND batch = WaitForDialogWith(ed, IDC_BATCH_ADD, 10000);
    if (!batch)
        return ::testing::AssertionFailure() << "no batch dialog";
    ClickWindow(ed, Descendant(batch, IDC_BATCH_ADD));
    if (!AnswerMultiFileDialog(ed, photos, {"p2.jpg", "p3.jpg"}))
        return ::testing::AssertionFailure() << "no file dialog from Add";
    HWND list = Descendant(batch, IDC_BATCH_LIST);
    if (!list || !WaitUntil([&] { return ::SendMessageA(list, LB_GETCOUNT, 0, 0) == 3; }, 5000))
        return ::testing::AssertionFailure() << "the batch does not list the three photographs";
    HWND review = Descendant(batch, IDC_BATCH_REVIEW);
    if (!review || ::SendMessageA(review, BM_GETCHECK, 0, 0) != BST_CHECKED)
        return ::testing::AssertionFailure() << "review is not on by default";
    ClickWindow(ed, Descendant(batch, IDC_BATCH_OUT_DIR));
    ed.Key(VK_END);
    ed.Chord(VK_SHIFT, VK_HOME);
    ed.TypeText(out);
    ed.Save(ShootWindow(batch, false), "settings");
    ClickWindow(ed, Descendant(batch, IDOK));
    return ::testing::AssertionSuccess();
}

// The Next button once it is enabled (the photograph keyed and shown); a help page that comes
// on the way is answered.
HWND WaitForNext(Editor& ed)
{
    HWND next = nullptr;
    WaitUntil(
        [&] {
            if (HWND page = WaitForDialogWith(ed, IDC_HTMLTIP_NOMORE, 0))
                ed.ClickButton(page, IDOK);
            next = Descendant(Workspace(ed), IDC_BLUE_NEXT);
            return next && ::IsWindowEnabled(next) && ed.TopWindows("#32770").empty();
        },
        30000);
    return next && ::IsWindowEnabled(next) ? next : nullptr;
}

}  // namespace

TEST(E2e, ABatchWithReviewWritesEachPhotographOnNext)
{
    Editor ed("cutout-batch-review");
    std::string photos, out;
    ASSERT_TRUE(StartReviewedBatch(ed, &photos, &out));
    // Next for each photograph in turn
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kReviewed[i].name);
        HWND next = WaitForNext(ed);
        ASSERT_TRUE(next) << "no enabled Next button";
        char text[128] = "";
        ::GetWindowTextA(next, text, sizeof text);
        ed.Save(ShootWindow(ed.MainWindow(), false), (std::string("review-") + kReviewed[i].name).c_str());
        // the mouse comes to the button from elsewhere, as a user's does
        MoveToEmptyToolBoxSpot(ed);
        ASSERT_TRUE(ClickWindow(ed, next)) << text;
        EXPECT_TRUE(WaitUntil([&] { return FileExists(out + kReviewed[i].name + ".png"); }, 10000))
            << "Next (\"" << text << "\") wrote no cut-out";
    }
    // the end of the batch is told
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

    for (const Source& s : kReviewed) {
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

// Next clicked again where the mouse rests, once the next photograph is keyed: a user who
// keeps the mouse on the button through the review clicks it there each time.
TEST(E2e, NextTakesAClickWhereTheMouseRests)
{
    Editor ed("cutout-batch-next-rest");
    std::string photos, out;
    ASSERT_TRUE(StartReviewedBatch(ed, &photos, &out));
    HWND next = WaitForNext(ed);
    ASSERT_TRUE(next) << "no enabled Next button";
    MoveToEmptyToolBoxSpot(ed);
    ASSERT_TRUE(ClickWindow(ed, next));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(out + "p1.png"); }, 10000)) << "the first Next wrote nothing";
    next = WaitForNext(ed);
    ASSERT_TRUE(next) << "no enabled Next button for the second photograph";
    ed.Save(ShootWindow(ed.MainWindow(), false), "second");
    // which window holds the mouse before the click, to tell where a lost click went
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(next, nullptr), &gui);
    char cls[64] = "none";
    if (gui.hwndCapture)
        ::GetClassNameA(gui.hwndCapture, cls, sizeof cls);
    // the same spot: the mouse has not moved since the first click
    ASSERT_TRUE(ClickWindow(ed, next));
    const bool written = WaitUntil([&] { return FileExists(out + "p2.png"); }, 10000);
    char text[128] = "";
    ::GetWindowTextA(next, text, sizeof text);
    POINT at;
    ::GetCursorPos(&at);
    HWND under = ::WindowFromPoint(at);
    EXPECT_TRUE(written) << "the click on Next, with the mouse resting on it since the first, wrote nothing (the mouse "
                            "captured by "
                         << cls << "; under the mouse id " << ::GetDlgCtrlID(under) << (under == next ? " Next" : "")
                         << "; Next says \"" << text << "\", " << (::IsWindowEnabled(next) ? "enabled" : "disabled")
                         << ")";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
