// The window answers while a batch of camera-sized photographs (12 megapixels) is cancelled in
// the middle of a keying, by the Cancel button and by Esc: every message sent to it while the
// running keying ends is answered within 200 ms.
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kBigSize[] = "4000x3000";
// Enough of them that the batch is still keying when the cancel comes, however fast the machine.
const int kPhotos = 8;
const DWORD kAnswerMs = 200;

// Whether the window's thread answers a message within kAnswerMs.
bool Answers(HWND h)
{
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutA(h, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
}

// The batch dialog running without review over 12-megapixel photographs b2..b8 (the one opened
// from the command line, b1, has no path and is not listed), the first of them being keyed.
::testing::AssertionResult StartBigBatch(Editor& ed, HWND* pBatch)
{
    const std::string photos = ed.Folder() + "photos\\", out = ed.Folder() + "out\\";
    ::CreateDirectoryA(photos.c_str(), nullptr);
    ::CreateDirectoryA(out.c_str(), nullptr);
    std::vector<std::string> listed;
    for (int i = 1; i <= kPhotos; ++i) {
        const std::string name = "b" + std::to_string(i) + ".jpg";
        if (!CopyFileTo(Photo(kBigSize), photos + name))
            return ::testing::AssertionFailure() << "no " << kBigSize << " photograph";
        if (i > 1)
            listed.push_back(name);
    }
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    if (!ed.Start("\"" + photos + "b1.jpg\"") || !ed.MainWindow())
        return ::testing::AssertionFailure() << "the editor does not start";
    // the photograph laid out (the tool box beside the canvas) before cut-out mode
    if (!WaitUntil([&] { return ToolBox(ed) && ::IsWindowVisible(ToolBox(ed)); }, 30000))
        return ::testing::AssertionFailure() << "the photograph is not opened";
    ::testing::AssertionResult chosen = ChooseMethod(ed, IDC_METHOD_BATCH);
    if (!chosen)
        return chosen;
    HWND batch = WaitForDialogWith(ed, IDC_BATCH_ADD, 10000);
    if (!batch)
        return ::testing::AssertionFailure() << "no batch dialog";
    ClickWindow(ed, Descendant(batch, IDC_BATCH_ADD));
    if (!AnswerMultiFileDialog(ed, photos, listed))
        return ::testing::AssertionFailure() << "no file dialog from Add";
    HWND review = Descendant(batch, IDC_BATCH_REVIEW);
    if (review && ::SendMessageA(review, BM_GETCHECK, 0, 0) == BST_CHECKED)
        ClickWindow(ed, review);
    ClickWindow(ed, Descendant(batch, IDC_BATCH_OUT_DIR));
    ed.Key(VK_END);
    ed.Chord(VK_SHIFT, VK_HOME);
    ed.TypeText(out);
    HWND ok = Descendant(batch, IDOK);
    ClickWindow(ed, ok);
    // running: the settings are locked, the first photograph read and its keying started (the
    // dialog answers again once it has handed the keying over)
    if (!WaitUntil([&] { return !::IsWindowEnabled(ok) && Answers(batch); }, 30000))
        return ::testing::AssertionFailure() << "the batch does not start";
    *pBatch = batch;
    return ::testing::AssertionSuccess();
}

// After the cancel was given: every probe answered until the batch has told its end; the end
// message answered.
::testing::AssertionResult AnswersUntilTheBatchEnds(Editor& ed, HWND batch)
{
    HWND frame = ed.MainWindow();
    int probes = 0, unanswered = 0;
    HWND over = nullptr;
    const bool ended = WaitUntil(
        [&] {
            ++probes;
            if (!Answers(batch) || !Answers(frame))
                ++unanswered;
            // the batch's end message: a dialog other than the batch, the chooser and a
            // progress dialog
            for (HWND h : ed.TopWindows("#32770"))
                if (h != batch && !Descendant(h, IDC_METHOD_MONOCOLOR) &&
                    DialogTexts(h).find(kProgressText) == std::string::npos)
                    over = h;
            return over != nullptr || Gone(batch);
        },
        120000);
    if (over) {
        WaitUntil([&] { return ::IsWindowVisible(::GetDlgItem(over, IDOK)) != FALSE; }, 3000);
        ed.Save(ShootWindow(over, false), "cancelled");
        ed.ClickButton(over, IDOK);
    }
    if (!ended)
        return ::testing::AssertionFailure() << "the batch did not end within two minutes of the cancel";
    const std::string last = ed.Folder() + "out\\b" + std::to_string(kPhotos) + ".png";
    if (FileExists(last))
        return ::testing::AssertionFailure() << "the batch ran to its end: the cancel came too late to be tried";
    if (unanswered)
        return ::testing::AssertionFailure() << unanswered << " of " << probes
                                             << " messages sent while the cancel waited for the keying went "
                                                "unanswered for "
                                             << kAnswerMs << " ms";
    return ::testing::AssertionSuccess();
}

// The chooser, which a cancelled batch leaves open, closed by its Cancel as a user would before
// closing the program (the frame does not close under it).
bool CloseTheChooser(Editor& ed)
{
    return WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (Descendant(h, IDC_METHOD_MONOCOLOR)) {
                    ed.ClickButton(h, IDCANCEL);
                    return false;
                }
            return true;
        },
        10000);
}

}  // namespace

TEST(E2e, TheWindowAnswersWhileCancelStopsABatchOfBigPhotographs)
{
    Editor ed("responsive-cancel");
    HWND batch = nullptr;
    ASSERT_TRUE(StartBigBatch(ed, &batch));
    // at once: the keying of one photograph takes about a second
    ASSERT_TRUE(ClickWindow(ed, Descendant(batch, IDCANCEL)));
    EXPECT_TRUE(AnswersUntilTheBatchEnds(ed, batch));
    EXPECT_TRUE(CloseTheChooser(ed));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

TEST(E2e, TheWindowAnswersWhileEscStopsABatchOfBigPhotographs)
{
    Editor ed("responsive-esc");
    HWND batch = nullptr;
    ASSERT_TRUE(StartBigBatch(ed, &batch));
    ed.Activate(batch);
    ed.Key(VK_ESCAPE);
    EXPECT_TRUE(AnswersUntilTheBatchEnds(ed, batch));
    EXPECT_TRUE(CloseTheChooser(ed));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
