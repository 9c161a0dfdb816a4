// The photo program's round trip (the Image menu's "Lumenpad") with a stand-in photo program of
// our own (StandInPhotoProgram.cpp) set up as the photo program: the document goes out, comes
// back with the current layer retouched as one step of the history, and Ctrl+Z takes it back.
// A picture of another size is refused with a message; without a photo program the user is
// asked about the download.
#include "Pictures.h"
#include "Steps.h"
#include "imaging/ByteOrder.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;

namespace {

const char kSizeWarning[] = "在外部处理过程中，图像尺寸发生变化，无法对应原图，处理结果被舍弃。";
const char kNotFoundStart[] = "没有在您的系统中发现安装Lumenpad";
const int kW = 96, kH = 64;

std::string SystemFlagFile()
{
    char dir[MAX_PATH];
    ::GetSystemDirectoryA(dir, sizeof dir);
    return std::string(dir) + "\\lpflag.rg";
}

// The stand-in copied into a folder with a blank in its name and named in the flag file the
// editor reads at its start (a folder and a version, 4.6, as the photo program's setup writes
// them); the flag file goes again when the scenario ends. The temporary folder of the editor
// gets a blank in its name too, as on many machines.
struct PhotoProgram {
    std::string folder;
    std::string temp;
    ~PhotoProgram() { remove(SystemFlagFile().c_str()); }

    ::testing::AssertionResult SetUp(Editor& ed, const char* mode)
    {
        folder = ed.Folder() + "photo program\\";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        if (!CopyFileTo(FL_E2E_STANDIN_PHOTO_PROGRAM, folder + "Lumenpad.exe"))
            return ::testing::AssertionFailure() << "cannot copy the stand-in photo program";
        if (!WriteFileBytes(folder + "mode.txt", std::vector<unsigned char>(mode, mode + strlen(mode))))
            return ::testing::AssertionFailure() << "cannot write its mode";
        std::vector<unsigned char> flag(612, 0);
        memcpy(flag.data() + 96, folder.c_str(), folder.size());
        PutLe32(flag.data() + 608, 46);
        if (!WriteFileBytes(SystemFlagFile(), flag))
            return ::testing::AssertionFailure() << "cannot write " << SystemFlagFile();
        temp = ed.Folder() + "temp dir\\";
        ::CreateDirectoryA(temp.c_str(), nullptr);
        ::SetEnvironmentVariableA("TMP", temp.c_str());
        ::SetEnvironmentVariableA("TEMP", temp.c_str());
        return ::testing::AssertionSuccess();
    }

    // The stand-in's command line, one argument a line, once it has run.
    std::vector<std::string> Args() const
    {
        std::vector<std::string> args;
        std::ifstream in(folder + "args.txt");
        for (std::string line; std::getline(in, line);)
            args.push_back(line);
        return args;
    }
};

auto Quarters = [](int x, int y, DWORD* c) { return QuarterAt(kW, kH, x, y, 0, c); };
auto Inverted = [](int x, int y, DWORD* c) {
    if (!QuarterAt(kW, kH, x, y, 0, c))
        return false;
    *c ^= 0xFFFFFF;
    return true;
};

// Whether the canvas shows the stand-in's work: the quarters' colours inverted, none as it was
// (within the screen's tolerance of the quarters' own check).
bool ShowsInverted(const Shot& shot)
{
    for (DWORD c : {kRed, kGreen, kBlue, kYellow})
        if (FindColour(shot, c ^ 0xFFFFFF, 6).count < 16 || FindColour(shot, c, 6).count != 0)
            return false;
    return true;
}

// The Image menu's "Lumenpad".
void RunPhotoProgram(Editor& ed)
{
    ed.Activate(ed.MainWindow());
    ed.Menu("IL");
}

}  // namespace

TEST(E2e, ThePhotoProgramRetouchesTheLayerAsOneStep)
{
    Editor ed("photo-exchange");
    PhotoProgram program;
    ASSERT_TRUE(program.SetUp(ed, "invert"));
    ASSERT_TRUE(StartWithQuarters(ed, kW, kH));
    RunPhotoProgram(ed);
    // the frame hidden while the photo program runs, then shown with the retouched picture
    const bool shown = WaitUntil(
        [&] {
            HWND frame = ed.MainWindow(0);
            if (!frame || !::IsWindowVisible(frame))
                return false;
            return ShowsInverted(ed.ShootCanvas());
        },
        15000);
    ed.Save(ShootWindow(::GetDesktopWindow(), false), "retouched");
    ASSERT_TRUE(shown) << "the canvas does not show the retouched picture";

    // started as the photo program is: its name, "-i" and the document's path as one argument
    const std::vector<std::string> args = program.Args();
    ASSERT_EQ(3u, args.size());
    EXPECT_EQ("Lumenpad.exe", args[0]);
    EXPECT_EQ("-i", args[1]);
    EXPECT_EQ(0u, args[2].find(program.temp + "E")) << args[2];
    EXPECT_EQ(".twh", args[2].substr(args[2].size() - 4));
    // both temporary files are gone
    EXPECT_FALSE(FileExists(args[2]));
    EXPECT_FALSE(FileExists(args[2] + ".bmp"));

    // the document the user keeps holds the retouched layer, although the photo program left
    // the document file damaged
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "retouched", &img));
    ASSERT_EQ((UINT)kW, img.m_nWidth);
    ASSERT_EQ((UINT)kH, img.m_nHeight);
    EXPECT_TRUE(PixelsAre(img, Inverted, 0));

    // one step: Ctrl+Z gives the picture back, and a second Ctrl+Z changes nothing more
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Z');
    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 5000)) << "after Ctrl+Z: " << why;
    ed.Chord(VK_CONTROL, 'Z');
    Editor::Settle(300);
    ASSERT_TRUE(WrittenBmp(ed, "undone", &img));
    EXPECT_TRUE(PixelsAre(img, Quarters, 0));
    ed.Activate(ed.MainWindow());
    ed.Chord(VK_CONTROL, 'Y');
    EXPECT_TRUE(WaitUntil([&] { return ShowsInverted(ed.ShootCanvas()); }, 5000)) << "Ctrl+Y brings nothing back";
    ASSERT_TRUE(WrittenBmp(ed, "redone", &img));
    EXPECT_TRUE(PixelsAre(img, Inverted, 0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// A picture of another size than the layer's: the warning, and the document as it was.
TEST(E2e, APhotoProgramPictureOfAnotherSizeIsRefused)
{
    Editor ed("photo-exchange-size");
    PhotoProgram program;
    ASSERT_TRUE(program.SetUp(ed, "resize"));
    ASSERT_TRUE(StartWithQuarters(ed, kW, kH));
    RunPhotoProgram(ed);
    HWND box = ed.WaitForMessageBox(kSizeWarning, 15000);
    ASSERT_TRUE(box) << "no warning";
    ed.Save(ShootWindow(box, false), "warning");
    ASSERT_TRUE(ed.ClickButton(box, IDOK));
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "kept", &img));
    EXPECT_TRUE(PixelsAre(img, Quarters, 0));
    const std::vector<std::string> args = program.Args();
    ASSERT_EQ(3u, args.size());
    EXPECT_FALSE(FileExists(args[2]));
    EXPECT_FALSE(FileExists(args[2] + ".bmp"));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}

// Without a photo program the user is asked whether to download it; No changes nothing.
TEST(E2e, WithoutAPhotoProgramTheUserIsAskedAboutTheDownload)
{
    Editor ed("photo-exchange-missing");
    remove(SystemFlagFile().c_str());
    ASSERT_TRUE(StartWithQuarters(ed, kW, kH));
    RunPhotoProgram(ed);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND h : ed.TopWindows("#32770"))
                if (::GetDlgItem(h, IDNO) && DialogTexts(h).find(kNotFoundStart) != std::string::npos)
                    box = h;
            return box != nullptr;
        },
        10000))
        << "no question about the download";
    ed.Save(ShootWindow(box, false), "question");
    ASSERT_TRUE(ed.ClickButton(box, IDNO));
    CLPImage img;
    ASSERT_TRUE(WrittenBmp(ed, "kept", &img));
    EXPECT_TRUE(PixelsAre(img, Quarters, 0));
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
