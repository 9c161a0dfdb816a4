// The progress status bar: the gauge composed over the button face and greyed beyond the
// percentage, what the bar paints, and progress reported from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/AppContext.h"
#include "foundation/ProgressStatusBar.h"
#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"

using testutil::CaptureClient;
using testutil::DibCanvas;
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

// A bar whose own thread can be held while it composes one chosen value taken over from
// another thread, until that thread lets it go on.
class HeldBar : public CProgressStatusBar {
public:
    HeldBar()
        : m_hInside(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
          m_hGoOn(::CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~HeldBar() override
    {
        ::CloseHandle(m_hInside);
        ::CloseHandle(m_hGoOn);
    }
    void BuildImage(int nPercent) override
    {
        if (nPercent == m_nHoldAt.load()) {
            m_nHoldAt = -1;
            ::SetEvent(m_hInside);
            m_bReleased = ::WaitForSingleObject(m_hGoOn, 10000) == WAIT_OBJECT_0;
        }
        CProgressStatusBar::BuildImage(nPercent);
    }
    std::atomic<int> m_nHoldAt{-1};
    HANDLE m_hInside, m_hGoOn;
    bool m_bReleased = false;
};

// A bar along the bottom of the test's main window.
class BarTest : public ::testing::Test {
protected:
    HeldBar bar;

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

TEST_F(BarTest, AValueSetOnTheBarsThreadOutlastsAWorkerValueStillQueued)
{
    SetWorkDir(SkinRoot());
    // the job's last report, queued for the bar's thread, which waits for the worker
    // without pumping and then takes the gauge away
    std::thread worker([] { g_AppContext.SetProgress(45); });
    worker.join();
    g_AppContext.SetProgress(0);
    EXPECT_EQ(0, bar.GetPercent());
    PumpPending();
    EXPECT_EQ(0, bar.GetPercent());
    Pixels shown = CaptureClient(bar, false);
    EXPECT_EQ(PixelOf(::GetSysColor(COLOR_BTNFACE)), GaugeAt(shown, 5));
}

TEST_F(BarTest, TheWorkersLastValueWinsWhileTheBarTakesOverAnEarlierOne)
{
    SetWorkDir(SkinRoot());
    std::atomic<bool> done(false);
    bool inside = false;
    std::thread worker([this, &done, &inside] {
        // a job reporting as fast as it can while the bar paints (never 30)
        for (int i = 0; i < 5000; ++i)
            g_AppContext.SetProgress(i % 30);
        // then 30, and the job's last value while the bar's thread is composing the 30
        bar.m_nHoldAt = 30;
        g_AppContext.SetProgress(30);
        inside = ::WaitForSingleObject(bar.m_hInside, 10000) == WAIT_OBJECT_0;
        g_AppContext.SetProgress(63);
        ::SetEvent(bar.m_hGoOn);
        done = true;
    });
    while (!done) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        PumpPending();
        bar.RedrawWindow();
    }
    worker.join();
    ASSERT_TRUE(inside);
    ASSERT_TRUE(bar.m_bReleased);
    PumpPending();
    EXPECT_EQ(63, bar.GetPercent());
    ExpectGauge(bar.m_DrawImage, 126, "after the job");
    Pixels shown = CaptureClient(bar, false);
    EXPECT_EQ(Rgb(Composed(60, false)), GaugeAt(shown, 60));
    EXPECT_EQ(Rgb(Composed(140, true)), GaugeAt(shown, 140));
}

TEST_F(BarTest, ThePercentageReadsTheNumberASpaceAndAPercentSign)
{
    SetWorkDir(SkinRoot());
    bar.SetProgress(50);
    PumpPending();
    Pixels shown = CaptureClient(bar, false);
    ASSERT_GT(shown.height, 0);

    // the same gauge and text, drawn here: every row of the gauge picture is alike, so each
    // column of the stretched gauge is one colour
    DibCanvas canvas(kW, shown.height);
    for (int x = 0; x < kW; ++x) {
        CPixel p = Composed(x, x >= 100);
        HBRUSH column = ::CreateSolidBrush(RGB(p.red, p.green, p.blue));
        RECT rcColumn = {x, 0, x + 1, shown.height};
        ::FillRect(canvas.Hdc(), &rcColumn, column);
        ::DeleteObject(column);
    }
    HGDIOBJ oldFont = ::SelectObject(canvas.Hdc(), (HFONT)bar.SendMessage(WM_GETFONT));
    ::SetBkMode(canvas.Hdc(), TRANSPARENT);
    RECT rc = {0, 0, kW, shown.height};
    ::DrawTextA(canvas.Hdc(), "50 %", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(canvas.Hdc(), oldFont);
    ::GdiFlush();

    ASSERT_TRUE(HasDarkPixel(shown, shown.width - 201, 0, shown.width - 1, shown.height));
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(canvas.At(x, y), shown.At(shown.width - 201 + x, y)) << "gauge column " << x << " row " << y;
}

// The bar's object made on another thread than its window: the window's thread is the bar's.
TEST(ProgressBarThreads, TheBarsThreadIsTheOneItsWindowBelongsTo)
{
    std::unique_ptr<CProgressStatusBar> bar;
    std::thread maker([&bar] { bar.reset(new CProgressStatusBar); });
    maker.join();
    ASSERT_TRUE(bar->Create(&MainWnd()));
    bar->SetProgress(40);
    EXPECT_EQ(40, bar->GetPercent()) << "taken at once on the window's thread";
    std::thread other([&bar] { bar->SetProgress(70); });
    other.join();
    EXPECT_EQ(40, bar->GetPercent()) << "the thread that made the object hands its value over";
    PumpPending();
    EXPECT_EQ(70, bar->GetPercent());
    bar.reset();
    PumpPending();
}

TEST(ProgressBarThreads, AWorkerValueFromBeforeTheWindowIsShownOnceItExists)
{
    SetWorkDir(SkinRoot());
    CProgressStatusBar bar;
    std::thread worker([] { g_AppContext.SetProgress(45); });
    worker.join();
    PumpPending();
    EXPECT_EQ(0, bar.GetPercent());
    EXPECT_EQ(0, bar.m_bShown);
    ASSERT_TRUE(bar.Create(&MainWnd()));
    PumpPending();
    EXPECT_EQ(45, bar.GetPercent());
    EXPECT_EQ(1, bar.m_bShown);
    ExpectGauge(bar.m_DrawImage, 90, "after the window");
    bar.DestroyWindow();
    PumpPending();
}

// The frame may destroy its bar while a job reports progress: a report and the bar's
// destruction take turns. Bars here live in storage that is filled with a pattern once the
// bar is gone, so that a report that reached a bar already destroyed leaves a mark in it.
alignas(CProgressStatusBar) unsigned char g_barStorage[sizeof(CProgressStatusBar)];
const unsigned char kGone = 0xA5;

void MarkGone()
{
    memset(g_barStorage, kGone, sizeof(g_barStorage));
}

bool StillGone()
{
    for (unsigned char b : g_barStorage)
        if (b != kGone)
            return false;
    return true;
}

TEST(ProgressBarLifetime, AReportWhileTheBarIsBeingDestroyedWaitsAndThenFindsNoBar)
{
    CProgressStatusBar* bar = new (g_barStorage) CProgressStatusBar;
    std::atomic<int> stage(0);
    g_StatusBarLock.Lock();  // as the bar's destructor holds it
    std::thread worker([&stage] {
        stage = 1;
        g_AppContext.SetProgress(45);
        stage = 2;
    });
    while (stage == 0)
        std::this_thread::yield();
    // room for a report that does not wait to go through
    for (int i = 0; i < 200 && stage != 2; ++i)
        ::Sleep(1);
    EXPECT_EQ(1, stage.load()) << "a report went on while the bar was being destroyed";
    bar->~CProgressStatusBar();
    MarkGone();
    g_StatusBarLock.Unlock();
    worker.join();
    EXPECT_TRUE(StillGone()) << "the waiting report reached the destroyed bar";
    EXPECT_EQ(nullptr, g_pStatusBar);
}

TEST(ProgressBarLifetime, TheBarGoesOnlyOnceAReportUnderWayHasEnded)
{
    CProgressStatusBar* bar = new (g_barStorage) CProgressStatusBar;
    g_StatusBarLock.Lock();  // as a report from the worker holds it
    std::atomic<bool> gone(false);
    // a bar without a window may go on any thread
    std::thread frame([bar, &gone] {
        bar->~CProgressStatusBar();
        gone = true;
    });
    for (int i = 0; i < 200 && !gone; ++i)
        ::Sleep(1);
    EXPECT_FALSE(gone) << "the bar was destroyed under a report";
    EXPECT_EQ(bar, g_pStatusBar);
    g_StatusBarLock.Unlock();
    frame.join();
    EXPECT_TRUE(gone);
    EXPECT_EQ(nullptr, g_pStatusBar);
}

}  // namespace
