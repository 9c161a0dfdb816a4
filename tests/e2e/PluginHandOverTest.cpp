// The editor started by a Photoshop plug-in: the exchange file written as a plug-in writes it
// into the temporary folder, "-i0" and its path on the command line, one click of the
// background picker, and the cut-out handed back (the exchange file rewritten for a picture with
// transparency, a PSD beside it for one without) when the user confirms. Also a damaged exchange
// file, the run given up, and the tool box's question answered Cancel and No.
#include "Pictures.h"
#include "Steps.h"
#include "core/LayerDoc.h"
#include "core/PsdReader.h"
#include "imaging/ByteOrder.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const char kPluginAsk[] = "已经产生了抠图数据，应用到Photoshop吗？";
const char kCannotOpen[] = "不能打开文件";
const int kBuildButton = 20482;

// The plug-in's side: the temporary folder the editor is given (with a blank in its name, as
// on many machines), the exchange file in it, and the photograph handed over.
struct HandOver {
    std::string temp;
    std::string exchange;
    CLPImage photo;
};

std::vector<unsigned char> ExchangeBytes(const CLPImage& img, int bpp)
{
    std::vector<unsigned char> bytes(8);
    PutLe32(bytes.data(), img.m_nWidth);
    PutLe32(bytes.data() + 4, img.m_nHeight);
    for (UINT y = 0; y < img.m_nHeight; ++y)
        for (UINT x = 0; x < img.m_nWidth; ++x) {
            const CPixel p = img.GetPixel2((int)x, (int)y);
            bytes.push_back(p.red);
            bytes.push_back(p.green);
            bytes.push_back(p.blue);
            if (bpp == 4)
                bytes.push_back(255);
        }
    return bytes;
}

// The temporary folder of the editor (and of this program) becomes one of the scenario's own,
// so that no other program's exchange file meets this one.
::testing::AssertionResult PrepareHandOver(Editor& ed, int bpp, HandOver* h)
{
    h->temp = ed.Folder() + "temp dir\\";
    ::CreateDirectoryA(h->temp.c_str(), nullptr);
    ::SetEnvironmentVariableA("TMP", h->temp.c_str());
    ::SetEnvironmentVariableA("TEMP", h->temp.c_str());
    h->exchange = h->temp + "fennlight.tmp";
    if (!CLPImageCodec().LoadFile(Photo("320x240").c_str(), &h->photo))
        return ::testing::AssertionFailure() << "cannot decode the sample photograph";
    if (!WriteFileBytes(h->exchange, ExchangeBytes(h->photo, bpp)))
        return ::testing::AssertionFailure() << "cannot write " << h->exchange;
    return ::testing::AssertionSuccess();
}

// Started as the plug-in starts it; the picture shown at 100 % in cut-out mode, the tool bar
// gone.
::testing::AssertionResult StartHandOver(Editor& ed, const char* sw, const HandOver& h, RECT* pBox)
{
    if (!ed.Start(std::string(sw) + " \"" + h.exchange + "\""))
        return ::testing::AssertionFailure() << "cannot start the editor";
    if (!ed.MainWindow())
        return ::testing::AssertionFailure() << "no main window";
    ::testing::AssertionResult shown = ShowsAtFullSize(ed, kSmallW, kSmallH, pBox);
    if (!shown)
        return shown;
    if (Descendant(ed.MainWindow(), kModeButton) == nullptr)
        return ::testing::AssertionFailure() << "no tool box";
    // the tool bar's open button is gone with the tool bar
    if (Descendant(ed.MainWindow(), 1000))
        return ::testing::AssertionFailure() << "the tool bar is still shown";
    return ::testing::AssertionSuccess();
}

// The background picker taken and one click on the backdrop, up to the check-result page.
::testing::AssertionResult KeyHandedOver(Editor& ed, const RECT& box)
{
    ed.ClickAt(ToolBox(ed), kPickerCell);
    Editor::Settle(300);
    MoveToEmptyToolBoxSpot(ed);
    ClickImagePoint(ed, box, kSmallPick);
    return KeyingEnds(ed, 30000);
}

// The engine's result of the same click: the matte the picker keeps and the colours it leaves
// in the work image.
::testing::AssertionResult EngineOfOneClick(const HandOver& h, EngineRun* run)
{
    const BlueMattingParams params = PaneDefaults(PickedKey(h.photo, kSmallPick), 50);
    return RunEngine(Photo("320x240"), &params, run);
}

// One channel of the engine's result (0 blue, 1 green, 2 red), row by row.
std::vector<int> Channel(const CLPImage& img, int c)
{
    std::vector<int> out;
    for (UINT y = 0; y < img.m_nHeight; ++y)
        for (UINT x = 0; x < img.m_nWidth; ++x) {
            const CPixel p = img.GetPixel2((int)x, (int)y);
            out.push_back(c == 0 ? p.blue : c == 1 ? p.green : p.red);
        }
    return out;
}

bool Ended(Editor& ed, DWORD* code)
{
    return ed.WaitForExit(15000, code);
}

}  // namespace

// A picture with transparency (4 bytes a pixel): confirmed by the tool box's mode button and
// Yes, the exchange file holds the cut-out as width, height and rows of B, G, R and the matte.
TEST(E2e, AHandedOverPictureGoesBackCutOutInTheExchangeFile)
{
    Editor ed("plugin-handover-raw");
    HandOver h;
    ASSERT_TRUE(PrepareHandOver(ed, 4, &h));
    RECT box;
    ASSERT_TRUE(StartHandOver(ed, "-i0", h, &box));
    EXPECT_EQ(nullptr, Descendant(ToolBox(ed), kBuildButton)) << "not in the single-colour method";
    // the editor took the file: what lies there later is its answer
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(h.exchange); }, 5000)) << "the exchange file is not taken";
    ed.Save(ShootWindow(ed.MainWindow(), false), "handed-over");
    ASSERT_TRUE(KeyHandedOver(ed, box));
    ed.Save(ShootWindow(ed.MainWindow(), false), "keyed");

    ASSERT_TRUE(ed.ClickControl(ToolBox(ed), kModeButton));
    HWND ask = ed.WaitForMessageBox(kPluginAsk);
    ASSERT_TRUE(ask) << "no question whether to hand the cut-out back";
    ed.Save(ShootWindow(ask, false), "ask");
    ASSERT_TRUE(ed.ClickButton(ask, IDYES));
    DWORD code = 1;
    ASSERT_TRUE(Ended(ed, &code)) << "the editor does not end after the cut-out was handed back";
    EXPECT_EQ(0u, code);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(testutil::ReadFileBytes(h.exchange, &bytes)) << "no result in the exchange file";
    ASSERT_EQ(8u + (size_t)kSmallW * kSmallH * 4, bytes.size());
    EXPECT_EQ((uint32_t)kSmallW, GetLe32(bytes.data()));
    EXPECT_EQ((uint32_t)kSmallH, GetLe32(bytes.data() + 4));
    std::vector<int> channels[4];
    for (size_t i = 0; i < (size_t)kSmallW * kSmallH; ++i)
        for (int c = 0; c < 4; ++c)
            channels[c].push_back(bytes[8 + i * 4 + c]);
    EngineRun run;
    ASSERT_TRUE(EngineOfOneClick(h, &run));
    EXPECT_TRUE(SameMatte(channels[3], run.matte, 2)) << "the alpha handed back against the engine's matte";
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(SameMatte(channels[c], Channel(run.result, c), 2)) << "colour channel " << c;
    // the backdrop transparent, the subject opaque
    EXPECT_LT(channels[3][(size_t)kSmallPick.y * kSmallW + kSmallPick.x], 16);
    EXPECT_GT(channels[3][(size_t)(kSmallH * 9 / 10) * kSmallW + kSmallW / 2], 240);
    EXPECT_FALSE(FileExists(h.exchange + ".24bit.psd"));
}

// A picture without transparency (3 bytes a pixel), confirmed through the cut-out menu: the
// cut-out comes back as a PSD beside the exchange file, its transparency the matte.
TEST(E2e, AHandedOverFlatPictureGoesBackAsAPsd)
{
    Editor ed("plugin-handover-psd");
    HandOver h;
    ASSERT_TRUE(PrepareHandOver(ed, 3, &h));
    RECT box;
    ASSERT_TRUE(StartHandOver(ed, "-i0", h, &box));
    ASSERT_TRUE(KeyHandedOver(ed, box));
    ed.Activate(ed.MainWindow());
    ed.Menu("S");
    Editor::Settle(200);
    ed.Key(VK_RETURN);
    HWND ask = ed.WaitForMessageBox(kPluginAsk);
    ASSERT_TRUE(ask);
    ASSERT_TRUE(ed.ClickButton(ask, IDYES));
    DWORD code = 1;
    ASSERT_TRUE(Ended(ed, &code));
    EXPECT_EQ(0u, code);

    const std::string psd = h.exchange + ".24bit.psd";
    CLayerDoc doc;
    CPsdReader reader;
    ASSERT_TRUE(reader.Read(psd.c_str(), &doc)) << "no PSD beside the exchange file";
    ASSERT_GE(doc.GetLayerCount(), 1);
    const CLPImage& img = doc.GetLayer(doc.GetLayerCount() - 1)->m_Image;
    ASSERT_EQ((UINT)kSmallW, img.m_nWidth);
    ASSERT_EQ((UINT)kSmallH, img.m_nHeight);
    EngineRun run;
    ASSERT_TRUE(EngineOfOneClick(h, &run));
    EXPECT_TRUE(SameMatte(Alphas(img), run.matte, 2)) << "the PSD's transparency against the engine's matte";
    EXPECT_FALSE(FileExists(h.exchange)) << "a flat picture gets no raw result";
}

// An exchange file whose rows are not all there: "can't open", the run ends with -1 (the plug-in
// then leaves its picture as it was), and the file stays as it was.
TEST(E2e, ADamagedExchangeFileIsRefusedAndLeft)
{
    Editor ed("plugin-handover-damaged");
    HandOver h;
    ASSERT_TRUE(PrepareHandOver(ed, 4, &h));
    std::vector<unsigned char> damaged = Bytes(h.exchange);
    damaged.resize(damaged.size() / 2);
    ASSERT_TRUE(WriteFileBytes(h.exchange, damaged));
    ASSERT_TRUE(ed.Start("-i0 \"" + h.exchange + "\""));
    HWND box = ed.WaitForMessageBox(kCannotOpen, 20000);
    ASSERT_TRUE(box) << "no message for the damaged file";
    ed.Save(ShootWindow(box, false), "message");
    ASSERT_TRUE(ed.ClickButton(box, IDOK));
    DWORD code = 0;
    ASSERT_TRUE(Ended(ed, &code));
    EXPECT_EQ((DWORD)-1, code);
    EXPECT_EQ(damaged, Bytes(h.exchange));
    EXPECT_FALSE(FileExists(h.exchange + ".24bit.psd"));
}

// The tool box's way out in a plug-in run: Cancel to the question stays in cut-out mode with
// the cut-out; No ends the run without a result, so the plug-in leaves its picture unchanged.
TEST(E2e, ThePluginRunEndsWithoutAResultWhenTheUserSaysNo)
{
    Editor ed("plugin-handover-no");
    HandOver h;
    ASSERT_TRUE(PrepareHandOver(ed, 4, &h));
    RECT box;
    ASSERT_TRUE(StartHandOver(ed, "-i0", h, &box));
    ASSERT_TRUE(KeyHandedOver(ed, box));
    ASSERT_TRUE(ed.ClickControl(ToolBox(ed), kModeButton));
    HWND ask = ed.WaitForMessageBox(kPluginAsk);
    ASSERT_TRUE(ask);
    ASSERT_TRUE(ed.ClickButton(ask, IDCANCEL));
    Editor::Settle(500);
    EXPECT_TRUE(ed.Running());
    std::vector<int> matte;
    EXPECT_TRUE(ReadMatte(ed, box, &matte, "after-cancel")) << "the cut-out is not kept after Cancel";

    ASSERT_TRUE(ed.ClickControl(ToolBox(ed), kModeButton));
    ask = ed.WaitForMessageBox(kPluginAsk);
    ASSERT_TRUE(ask);
    ASSERT_TRUE(ed.ClickButton(ask, IDNO));
    DWORD code = 1;
    ASSERT_TRUE(Ended(ed, &code));
    EXPECT_EQ(0u, code);
    EXPECT_FALSE(FileExists(h.exchange));
    EXPECT_FALSE(FileExists(h.exchange + ".24bit.psd"));
}

// Closing the editor's window in the middle of a plug-in run hands nothing back; with "-i1" the
// run is in the inside/outside method.
TEST(E2e, APluginRunClosedUnconfirmedHandsNothingBack)
{
    Editor ed("plugin-handover-closed");
    HandOver h;
    ASSERT_TRUE(PrepareHandOver(ed, 4, &h));
    RECT box;
    ASSERT_TRUE(StartHandOver(ed, "-i1", h, &box));
    ed.Save(ShootWindow(ed.MainWindow(), false), "inout");
    // the inside/outside method's tool box has the button that builds the cut-out from the contours
    EXPECT_NE(nullptr, Descendant(ToolBox(ed), kBuildButton)) << "not in the inside/outside method";
    EXPECT_TRUE(CloseAnsweringYes(ed));
    EXPECT_FALSE(FileExists(h.exchange));
    EXPECT_FALSE(FileExists(h.exchange + ".24bit.psd"));
}
