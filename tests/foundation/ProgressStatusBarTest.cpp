// The progress status bar: the gauge composed over the button face and greyed beyond the
// percentage, what the bar paints, and progress reported from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/AppContext.h"
#include "foundation/ProgressStatusBar.h"
#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"

using testutil::CaptureClient;
using testutil::HasDarkPixel;
using testutil::Pixels;
using testutil::PixelOf;

namespace {

const int kW = 200, kH = 6;

// Every column one colour (never grey), with alphas from opaque to clear.
CPixel GaugePixel(int x)
{
    static const BYTE alphas[] = {255, 128, 1, 0, 200};
    return CPixel::FromBGRA((BYTE)(x * 7 % 256), (BYTE)(255 - x), 180, alphas[x % 5]);
}

void MakeGauge(CLPImage* img)
{
    ASSERT_EQ(0, img->Create(kW, kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img->PutPixel(x, y, GaugePixel(x));
}

// Column x of the gauge composed over the button face, greyed or not.
CPixel Composed(int x, bool grey)
{
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    CPixel s = GaugePixel(x);
    int a = s.alpha;
    CPixel p;
    p.blue = (BYTE)((s.blue * a + GetBValue(face) * (256 - a)) / 256);
    p.green = (BYTE)((s.green * a + GetGValue(face) * (256 - a)) / 256);
    p.red = (BYTE)((s.red * a + GetRValue(face) * (256 - a)) / 256);
    p.alpha = (BYTE)a;
    if (grey)
        p.blue = p.green = p.red = (BYTE)((6 * p.green + 3 * p.red + p.blue) / 10);
    return p;
}

DWORD Rgb(CPixel p)
{
    return (DWORD)p.red << 16 | (DWORD)p.green << 8 | p.blue;
}

// Expects every row of the composed gauge to be coloured left of column greyFrom and grey from
// it on.
void ExpectGauge(const CLPImage& img, int greyFrom, const char* what)
{
    ASSERT_EQ((UINT)kW, img.m_nWidth) << what;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            CPixel want = Composed(x, x >= greyFrom);
            CPixel got = img.GetPixel2(x, y);
            ASSERT_TRUE(want == got) << what << ": column " << x << " row " << y << " got 0x" << std::hex
                                     << got.Value() << " want 0x" << want.Value();
        }
}

// A skin folder with the gauge picture, and one without.
const std::string& SkinRoot()
{
    static std::string root = [] {
        std::string dir = testutil::ScratchPath("withskin\\");
        ::CreateDirectoryA(dir.c_str(), nullptr);
        ::CreateDirectoryA((dir + "skin").c_str(), nullptr);
        CLPImage img;
        MakeGauge(&img);
        CLPImageCodec codec;
        EXPECT_EQ(1, codec.SaveFileWithAlpha((dir + "skin\\progress.png").c_str(), &img));
        return dir;
    }();
    return root;
}

const std::string& EmptyRoot()
{
    static std::string root = [] {
        std::string dir = testutil::ScratchPath("noskin\\");
        ::CreateDirectoryA(dir.c_str(), nullptr);
        return dir;
    }();
    return root;
}

void SetWorkDir(const std::string& dir)
{
    ASSERT_LT(dir.size(), sizeof(g_AppContext.m_szWorkDir));
    strcpy(g_AppContext.m_szWorkDir, dir.c_str());
}

// A bar along the bottom of the test's main window.
class BarTest : public ::testing::Test {
protected:
    CProgressStatusBar bar;

    void SetUp() override
    {
        ASSERT_TRUE(bar.Create(&MainWnd()));
        static const UINT indicators[] = {ID_SEPARATOR};
        ASSERT_TRUE(bar.SetIndicators(indicators, 1));
        bar.SendMessage(WM_SIZE, 0, 0);  // the control places itself along its parent's bottom
        PumpPending();
        CRect rc;
        bar.GetClientRect(&rc);
        ASSERT_GT(rc.Width(), kW + 20);
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        PumpPending();
    }
    // The shown bar's pixel at gauge column x (the gauge is 200 pixels wide: one per column).
    static DWORD GaugeAt(const Pixels& shown, int x) { return shown.At(shown.width - 201 + x, shown.height / 2); }
};

TEST(ProgressGauge, ColouredUpToThePercentageAndGreyBeyond)
{
    CProgressStatusBar bar;
    MakeGauge(&bar.m_Image);
    ASSERT_EQ(1, bar.m_DrawImage.DuplicateFrom(&bar.m_Image));
    bar.BuildImage(50);
    // columns 0..99 coloured, 100..199 grey
    EXPECT_EQ(Rgb(Composed(99, false)), Rgb(bar.m_DrawImage.GetPixel2(99, 0)));
    EXPECT_EQ(Rgb(Composed(100, true)), Rgb(bar.m_DrawImage.GetPixel2(100, 0)));
    ExpectGauge(bar.m_DrawImage, 100, "50");
}

TEST(ProgressGauge, OutOfRangeCountsAsAHundred)
{
    struct Case {
        int in, percent, greyFrom;
    } cases[] = {
        {-5, 100, kW}, {150, 100, kW}, {101, 100, kW}, {100, 100, kW}, {0, 0, 0}, {1, 1, 2}, {50, 50, 100},
    };
    for (const Case& c : cases) {
        CProgressStatusBar bar;
        EXPECT_EQ(&bar, g_pStatusBar);
        MakeGauge(&bar.m_Image);
        ASSERT_EQ(1, bar.m_DrawImage.DuplicateFrom(&bar.m_Image));
        ASSERT_EQ(0, bar.m_bShown);
        bar.SetProgress(c.in);
        EXPECT_EQ(c.percent, bar.GetPercent()) << c.in;
        EXPECT_EQ(1, bar.m_bShown);
        ExpectGauge(bar.m_DrawImage, c.greyFrom, std::to_string(c.in).c_str());
    }
    EXPECT_EQ(nullptr, g_pStatusBar);
}

TEST_F(BarTest, PaintsTheGaugeAndThePercentage)
{
    struct Case {
        const char* what;
        const std::string* root;
        int percent;
        bool gauge, text;
    } cases[] = {
        {"50 with the picture", &SkinRoot(), 50, true, true},
        {"0 removes the gauge", &SkinRoot(), 0, false, false},
        {"50 without the picture", &EmptyRoot(), 50, false, true},
    };
    const DWORD face = PixelOf(::GetSysColor(COLOR_BTNFACE));
    for (const Case& c : cases) {
        SetWorkDir(*c.root);
        // the picture is loaded on first use: start each case without it
        bar.m_Image.Free();
        bar.m_DrawImage.Free();
        bar.SetProgress(50);
        PumpPending();
        bar.SetProgress(c.percent);
        PumpPending();
        Pixels shown = CaptureClient(bar, false);
        if (c.gauge) {
            EXPECT_EQ(Rgb(Composed(5, false)), GaugeAt(shown, 5)) << c.what;
            EXPECT_EQ(Rgb(Composed(60, false)), GaugeAt(shown, 60)) << c.what;
            EXPECT_EQ(Rgb(Composed(140, true)), GaugeAt(shown, 140)) << c.what;
            EXPECT_EQ(Rgb(Composed(195, true)), GaugeAt(shown, 195)) << c.what;
        } else {
            EXPECT_EQ(face, GaugeAt(shown, 5)) << c.what;
            EXPECT_EQ(face, GaugeAt(shown, 195)) << c.what;
        }
        // the percentage in the middle of the gauge (over columns 70..130), nothing dark at its ends
        const int left = shown.width - 201;
        EXPECT_EQ(c.text, HasDarkPixel(shown, left + 70, 0, left + 130, shown.height)) << c.what;
        EXPECT_FALSE(HasDarkPixel(shown, left + 2, 0, left + 40, shown.height)) << c.what;
    }
}

TEST_F(BarTest, ProgressFromAnotherThreadIsTakenOnTheBarsThread)
{
    SetWorkDir(SkinRoot());
    bar.SetProgress(20);
    PumpPending();

    std::thread worker([this] { bar.SetProgress(37); });
    worker.join();
    // nothing composed on the worker: the value waits for the bar's thread
    EXPECT_EQ(20, bar.GetPercent());
    ExpectGauge(bar.m_DrawImage, 40, "before pumping");
    PumpPending();
    EXPECT_EQ(37, bar.GetPercent());
    ExpectGauge(bar.m_DrawImage, 74, "after pumping");
}

TEST_F(BarTest, AWorkerReportingInALoopWhileTheBarPaints)
{
    SetWorkDir(SkinRoot());
    std::atomic<bool> done(false);
    std::thread worker([this, &done] {
        for (int i = 0; i < 20000; ++i)
            bar.SetProgress(i % 101);
        bar.SetProgress(63);
        done = true;
    });
    while (!done) {
        PumpPending();
        bar.RedrawWindow();
    }
    worker.join();
    PumpPending();
    EXPECT_EQ(63, bar.GetPercent());
    ExpectGauge(bar.m_DrawImage, 126, "after the loop");
    Pixels shown = CaptureClient(bar, false);
    EXPECT_EQ(Rgb(Composed(60, false)), GaugeAt(shown, 60));
    EXPECT_EQ(Rgb(Composed(140, true)), GaugeAt(shown, 140));
}

}  // namespace
