// Leaving cut-out mode as a user does: the sample photograph keyed by one click, "确认返回", and
// the selection wizard applying the cut-out: the background deleted, replaced by a picture, or
// blurred through the lens blur dialog. Each checks the file the user writes afterwards against
// the engine's own result for the same click, and what one undo leaves. Then the after-open
// wizard, shown for a picture of one layer until the user switches it off, and the prompt
// settings that switch it on again, kept across a restart.
#include "Pictures.h"
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

namespace {

const char kWizardCaption[] = "对选区的操作向导";
const char kLensBlurCaption[] = "模糊背景";
const char kAfterOpenCaption[] = "新开了一个文档";
const char kSettingsCaption[] = "设置";
const char kBackgroundWarning[] =
    "由于此图层如果原本就是背景，此操作会造成背景不支持的透明状态，所以将按照复制选择到新图层处理";

// The engine's keying of the small sample photograph for one click at kSmallPick: the colours
// it leaves and the matte the program keeps (the alpha squared).
::testing::AssertionResult EngineOneClick(EngineRun* run)
{
    CLPImage probe;
    if (!CLPImageCodec().LoadFile(Photo("320x240").c_str(), &probe))
        return ::testing::AssertionFailure() << "cannot decode the sample photograph";
    const BlueMattingParams params = PaneDefaults(PickedKey(probe, kSmallPick), 50);
    return RunEngine(Photo("320x240"), &params, run);
}

// The box of the matte's pixels that are not 0: what a layer carrying the matte as alpha keeps
// once it is stored trimmed to what it shows.
RECT ContentBox(const std::vector<int>& matte, int w, int h)
{
    RECT r = {w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (matte[(size_t)y * w + x]) {
                r.left = std::min(r.left, (LONG)x);
                r.top = std::min(r.top, (LONG)y);
                r.right = std::max(r.right, (LONG)x + 1);
                r.bottom = std::max(r.bottom, (LONG)y + 1);
            }
    return r;
}

std::vector<int> Crop(const std::vector<int>& matte, int w, const RECT& r)
{
    std::vector<int> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(matte[(size_t)y * w + x]);
    return out;
}

// "选择状态", "确认返回": the selection wizard comes up.
HWND ConfirmCutout(Editor& ed)
{
    ed.Activate(ed.MainWindow());
    ed.Menu("S");
    Editor::Settle(200);
    ed.Key(VK_RETURN);
    return WaitForDialog(ed, kWizardCaption, 10000);
}

// The wizard and whatever it opened are gone, and the frame shows edit mode again.
::testing::AssertionResult BackInEditMode(Editor& ed, HWND wizard)
{
    if (!WaitUntil([&] { return Gone(wizard) && ed.TopWindows("#32770").empty(); }, 30000))
        return ::testing::AssertionFailure() << "the wizard or a dialog stays";
    if (!WaitUntil([&] { return !Descendant(ToolBox(ed), kMatteButton); }, 5000))
        return ::testing::AssertionFailure() << "the tool box still shows the matte";
    return ::testing::AssertionSuccess();
}

// The exported layer's alpha is the engine's matte, trimmed to what it shows.
void ExpectLayerIsTheCutout(const CLPImage& png, const EngineRun& run)
{
    const RECT content = ContentBox(run.matte, kSmallW, kSmallH);
    ASSERT_EQ((UINT)(content.right - content.left), png.m_nWidth);
    ASSERT_EQ((UINT)(content.bottom - content.top), png.m_nHeight);
    EXPECT_TRUE(SameMatte(Alphas(png), Crop(run.matte, kSmallW, content), 2));
}

// After one Ctrl+Z the document is the photograph alone again: its one layer, exported, is the
// photograph, opaque.
void ExpectUndoGivesThePhotographBack(Editor& ed, const std::string& photo)
{
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(500);
    const std::string out = ed.Folder() + "undone.png";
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
    EXPECT_EQ(0, differ) << "pixels differ from the photograph after undo";
}

}  // namespace

// Delete background on a photograph of one layer: the layer is the background, which cannot be
// transparent, so the user is told and the subject goes onto a layer of its own; exported, its
// alpha is the engine's matte for the same click, and undo gives the photograph back.
TEST(E2e, DeleteBackgroundLeavesTheSubjectWithTheMatteAsAlpha)
{
    Editor ed("leave-delete-bk");
    RECT box;
    std::vector<int> shown;
    ASSERT_TRUE(KeyOnce(ed, &box, &shown));
    EngineRun run;
    ASSERT_TRUE(EngineOneClick(&run));
    EXPECT_TRUE(SameMatte(shown, run.matte, 2)) << "the matte shown before confirming";

    HWND wizard = ConfirmCutout(ed);
    ASSERT_TRUE(wizard) << "no selection wizard after confirming";
    Editor::Settle(300);
    ed.Save(ShootWindow(wizard, false), "wizard");
    ASSERT_TRUE(ed.ClickControl(wizard, IDC_SELWIZ_DELETE_BK));
    HWND warning = ed.WaitForMessageBox(kBackgroundWarning);
    ASSERT_TRUE(warning) << "no warning for the background layer";
    ASSERT_TRUE(ed.ClickButton(warning, IDOK));
    ASSERT_TRUE(BackInEditMode(ed, wizard));
    ed.Save(ShootWindow(ed.MainWindow(), false), "deleted");

    const std::string out = ed.Folder() + "subject.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, out, kLayerExport));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(out, &png));
    ExpectLayerIsTheCutout(png, run);
    // the colours are the keyed photograph's where the subject is whole
    const RECT content = ContentBox(run.matte, kSmallW, kSmallH);
    int differ = 0, whole = 0;
    for (int y = content.top; y < content.bottom; ++y)
        for (int x = content.left; x < content.right; ++x)
            if (run.matte[(size_t)y * kSmallW + x] == 255) {
                ++whole;
                differ += !Near(Rgb(png, x - content.left, y - content.top), Rgb(run.result, x, y), 2);
            }
    EXPECT_GT(whole, 1000);
    EXPECT_EQ(0, differ);

    ExpectUndoGivesThePhotographBack(ed, ed.Folder() + "sample.jpg");
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Change background: the picture chosen becomes the background and the canvas takes its size,
// the old content centred, the subject on its own layer 10 pixels right and down. The flattened
// picture written shows the subject where the matte keeps it whole and the new picture wherever
// the backdrop was.
TEST(E2e, ChangeBackgroundPutsTheSubjectOnThePicture)
{
    Editor ed("leave-change-bk");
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
    ASSERT_TRUE(BackInEditMode(ed, wizard));
    RECT canvas;
    ASSERT_TRUE(ShowsAtFullSize(ed, bw, bh, &canvas));
    ed.Save(ShootWindow(ed.MainWindow(), false), "changed");
    // The free transform tool has taken the subject over; Esc leaves it as the wizard put it.
    ASSERT_TRUE(WaitUntil([&] { return Descendant(ed.MainWindow(), IDC_CROP_APPLY) != nullptr; }, 10000));
    ed.Activate(ed.MainWindow());
    ed.Key(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !Descendant(ed.MainWindow(), IDC_CROP_APPLY); }, 10000));

    const std::string out = ed.Folder() + "flat.bmp";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, out, kCtrlS));
    CLPImage flat;
    ASSERT_TRUE(LoadPicture(out, &flat));
    ASSERT_EQ((UINT)bw, flat.m_nWidth);
    ASSERT_EQ((UINT)bh, flat.m_nHeight);
    // the photograph centred ((400 - 320) / 2, (300 - 240) / 2), the subject 10 further
    const int ox = (bw - kSmallW) / 2 + 10, oy = (bh - kSmallH) / 2 + 10;
    int subject = 0, backdrop = 0, wrong = 0;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const int px = x - ox, py = y - oy;
            const bool inside = px >= 0 && px < kSmallW && py >= 0 && py < kSmallH;
            const int m = inside ? run.matte[(size_t)py * kSmallW + px] : 0;
            DWORD want;
            if (m == 255) {
                want = Rgb(run.result, px, py);
                ++subject;
            } else if (m == 0) {
                if (!QuarterAt(bw, bh, x, y, 2, &want))
                    continue;
                ++backdrop;
            } else {
                continue;
            }
            wrong += !Near(Rgb(flat, x, y), want, 2);
        }
    EXPECT_GT(subject, 1000);
    EXPECT_GT(backdrop, 50000);
    EXPECT_EQ(0, wrong) << "pixels neither the subject nor the new background";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Blur background: the lens blur dialog comes up over the wizard with its preview; confirmed,
// the subject is on a layer of its own with the matte as alpha and the photograph below it is
// blurred around it. One undo gives the photograph back.
TEST(E2e, BlurBackgroundBlursThePhotographBehindTheSubject)
{
    Editor ed("leave-blur-bk");
    RECT box;
    std::vector<int> shown;
    ASSERT_TRUE(KeyOnce(ed, &box, &shown));
    EngineRun run;
    ASSERT_TRUE(EngineOneClick(&run));

    HWND wizard = ConfirmCutout(ed);
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(ed.ClickControl(wizard, IDC_SELWIZ_BLUR_BK));
    HWND blur = WaitForDialog(ed, kLensBlurCaption, 10000);
    ASSERT_TRUE(blur) << "no lens blur dialog";
    // its first preview has run once no progress dialog is up and the dialog takes input
    ASSERT_TRUE(WaitUntil([&] { return !ed.WaitForMessageBox(kProgressText, 1) && ::IsWindowEnabled(blur); }, 20000));
    Editor::Settle(500);
    ed.Save(ShootWindow(blur, false), "lens-blur");
    ASSERT_TRUE(ed.ClickControl(blur, IDOK));
    ASSERT_TRUE(BackInEditMode(ed, wizard));
    Editor::Settle(1500);
    ed.Save(ShootWindow(ed.MainWindow(), false), "blurred");

    // the current layer is the subject's
    const std::string layerOut = ed.Folder() + "subject.png";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_PNG, layerOut, kLayerExport));
    CLPImage png;
    ASSERT_TRUE(LoadPicture(layerOut, &png));
    ExpectLayerIsTheCutout(png, run);

    // flattened: the subject as keyed where it is whole; the backdrop no longer the photograph's
    const std::string flatOut = ed.Folder() + "flat.bmp";
    ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, flatOut, kCtrlS));
    CLPImage flat;
    ASSERT_TRUE(LoadPicture(flatOut, &flat));
    ASSERT_EQ((UINT)kSmallW, flat.m_nWidth);
    int subjectWrong = 0, backdropChanged = 0;
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x) {
            const int m = run.matte[(size_t)y * kSmallW + x];
            if (m == 255)
                subjectWrong += !Near(Rgb(flat, x, y), Rgb(run.result, x, y), 2);
            else if (m == 0)
                backdropChanged += !Near(Rgb(flat, x, y), Rgb(run.photo, x, y), 3);
        }
    EXPECT_EQ(0, subjectWrong);
    EXPECT_GT(backdropChanged, 100) << "the backdrop was not blurred";

    // one step back: the wizard's, the blur included (exporting records nothing)
    ExpectUndoGivesThePhotographBack(ed, ed.Folder() + "sample.jpg");
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// The after-open wizard greets a picture of one layer until the user ticks "下次不要再询问我";
// after that no open shows it, also after a restart, until the prompt settings switch it on.
TEST(E2e, TheAfterOpenWizardShowsUntilSwitchedOffAndTheSettingsBringItBack)
{
    Editor ed("leave-after-open");
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(96, 64)));
    // a first start: no setting at all
    ed.WriteSetting("Int", "AfterOpenWizard", nullptr);
    ASSERT_TRUE(ed.Start("\"" + pic + "\""));
    ASSERT_TRUE(ed.MainWindow());
    HWND wizard = WaitForDialog(ed, kAfterOpenCaption, 15000);
    ASSERT_TRUE(wizard) << "no after-open wizard on the first open";
    Editor::Settle(300);
    ed.Save(ShootWindow(wizard, false), "after-open");
    ASSERT_TRUE(ed.ClickControl(wizard, IDC_AFTEROPEN_DONT_ASK));
    ASSERT_TRUE(ed.ClickControl(wizard, IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return Gone(wizard); }, 5000));
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;

    // the same picture opened again: no wizard
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'O');
    ASSERT_TRUE(ed.AnswerFileDialog(pic));
    EXPECT_FALSE(WaitForDialog(ed, kAfterOpenCaption, 2000)) << "the wizard after it was switched off";
    EXPECT_TRUE(CloseAnsweringYes(ed));
    EXPECT_EQ(0, ed.ReadIntSetting("Int", "AfterOpenWizard", -1));
    ed.Stop();

    // a restart keeps it off; the prompt settings show it off and switch it on
    ASSERT_TRUE(ed.Start("\"" + pic + "\""));
    ASSERT_TRUE(ed.MainWindow());
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    EXPECT_FALSE(WaitForDialog(ed, kAfterOpenCaption, 1500)) << "the wizard after a restart";
    ed.Activate(ed.MainWindow());
    ed.Menu("V");
    Editor::Settle(200);
    ed.Key(VK_UP);  // the last item, "设置..."
    ed.Key(VK_RETURN);
    HWND settings = WaitForDialog(ed, kSettingsCaption, 10000);
    ASSERT_TRUE(settings) << "no prompt settings";
    Editor::Settle(300);
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(Descendant(settings, IDC_PROMPT_AFTER_OPEN), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(Descendant(settings, IDC_PROMPT_PURE_BK), BM_GETCHECK, 0, 0));
    ed.Save(ShootWindow(settings, false), "settings");
    ASSERT_TRUE(ed.ClickControl(settings, IDC_PROMPT_AFTER_OPEN));
    ASSERT_TRUE(ed.ClickControl(settings, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return Gone(settings); }, 5000));
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'O');
    ASSERT_TRUE(ed.AnswerFileDialog(pic));
    wizard = WaitForDialog(ed, kAfterOpenCaption, 10000);
    EXPECT_TRUE(wizard) << "no wizard after the settings switched it on";
    if (wizard)
        ed.ClickControl(wizard, IDCANCEL);
    EXPECT_TRUE(CloseAnsweringYes(ed));
    for (const char* key : {"AfterOpenWizard", "PureBk", "DbSel", "Check Result"})
        EXPECT_EQ(1, ed.ReadIntSetting("Int", key, -1)) << key;
}

// The Image menu's "镜头模糊..." on a picture of one layer: the blur is applied to the layer
// where the quarters meet and leaves their insides; one undo takes it back.
TEST(E2e, TheLensBlurOfTheImageMenuBlursTheLayerAsOneStep)
{
    Editor ed("leave-lens-blur-menu");
    const int w = 96, h = 64;
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(w, h)));
    ASSERT_TRUE(ed.Start("\"" + pic + "\""));
    ASSERT_TRUE(ed.MainWindow());
    std::string why;
    ASSERT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
    ed.Activate(ed.MainWindow());
    ed.Menu("I");
    Editor::Settle(200);
    for (int i = 0; i < 3; ++i)
        ed.Key(VK_DOWN);
    ed.Key(VK_RETURN);
    HWND blur = WaitForDialog(ed, kLensBlurCaption, 10000);
    ASSERT_TRUE(blur) << "no lens blur dialog from the Image menu";
    ASSERT_TRUE(WaitUntil([&] { return !ed.WaitForMessageBox(kProgressText, 1) && ::IsWindowEnabled(blur); }, 20000));
    ASSERT_TRUE(ed.ClickControl(blur, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return Gone(blur) && ed.TopWindows("#32770").empty(); }, 20000));

    auto written = [&](const char* name, CLPImage* img) {
        const std::string out = ed.Folder() + name;
        ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, out, kCtrlS));
        ASSERT_TRUE(LoadPicture(out, img));
    };
    CLPImage blurred;
    written("blurred.bmp", &blurred);
    int inside = 0, insideSame = 0, seam = 0, seamBlended = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            DWORD want;
            if (QuarterAt(w, h, x, y, 6, &want)) {
                ++inside;
                insideSame += Near(Rgb(blurred, x, y), want, 2);
            } else if (!QuarterAt(w, h, x, y, 1, &want)) {
                // next to where two quarters meet: a blend of both
                ++seam;
                seamBlended += !Near(Rgb(blurred, x, y), kRed, 8) && !Near(Rgb(blurred, x, y), kGreen, 8) &&
                               !Near(Rgb(blurred, x, y), kBlue, 8) && !Near(Rgb(blurred, x, y), kYellow, 8);
            }
        }
    EXPECT_EQ(inside, insideSame) << "the quarters' insides changed";
    EXPECT_GT(seamBlended, seam / 2) << "the seams were not blurred";

    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(500);
    CLPImage undone;
    written("undone.bmp", &undone);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            DWORD want;
            if (QuarterAt(w, h, x, y, 0, &want))
                wrong += !Near(Rgb(undone, x, y), want, 2);
        }
    EXPECT_EQ(0, wrong) << "undo did not give the quarters back";
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
