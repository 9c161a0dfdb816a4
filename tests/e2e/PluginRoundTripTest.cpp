// The round trip of the filter plug-in: our own filter host runs Fenn_blue.8bf on the sample
// photograph of a subject before a single-colour backdrop; the plug-in finds the Fennlight.exe
// that registered itself at its last start and starts it; the user keys the backdrop with one
// click of the background picker and confirms, saying Yes to handing the cut-out over; the host
// gets the cut-out back, its alpha the engine's matte for the same click.
#include "FilterHost.h"
#include "Steps.h"

#include <gtest/gtest.h>

#include <thread>

using namespace e2e;

namespace {

const char kPluginAsk[] = "已经产生了抠图数据，应用到Photoshop吗？";

// The photograph as a host holds a layer with transparency: R, G, B, A, opaque.
host::Picture LayerOf(const CLPImage& img)
{
    host::Picture pic;
    pic.w = (int)img.m_nWidth;
    pic.h = (int)img.m_nHeight;
    pic.planes = 4;
    pic.pixels.resize((size_t)pic.w * pic.h * 4);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const DWORD rgb = Rgb(img, x, y);
            uint8_t* p = pic.At(x, y);
            p[0] = (uint8_t)(rgb >> 16);
            p[1] = (uint8_t)(rgb >> 8);
            p[2] = (uint8_t)rgb;
            p[3] = 255;
        }
    return pic;
}

// The host's filter call runs on a thread of its own (the plug-in waits there for the editor
// as the host's thread would), while this thread plays the user.
class HostRun {
public:
    explicit HostRun(host::Picture* pic)
        : m_thread([this, pic, desk = ::GetThreadDesktop(::GetCurrentThreadId())] {
              // Wine starts a program on the desktop of the thread that starts it: the host's
              // thread is on the scenario's desktop, as a host's window thread would be.
              ::SetThreadDesktop(desk);
              host::FilterHost fh;
              m_result = fh.Load(FL_PLUGIN_BLUE) ? fh.Run(*pic) : kNotLoaded;
              m_error = fh.ErrorText();
          })
    {
    }
    ~HostRun() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    static const int kNotLoaded = 1;
    int m_result = -1;
    std::string m_error;

private:
    std::thread m_thread;
};

}  // namespace

TEST(E2e, PluginRoundTripGivesTheHostTheCutout)
{
    Editor ed("plugin-roundtrip");
    // Every start of the editor records where it lies; that is where the plug-in looks.
    ASSERT_TRUE(ed.Start(""));
    ASSERT_TRUE(ed.MainWindow());
    ed.Stop();

    CLPImage photo;
    ASSERT_TRUE(LoadPicture(Photo("320x240"), &photo));
    host::Picture pic = LayerOf(photo);
    {
        HostRun run(&pic);
        // Should a step below fail, the editor is ended first, so that the host's call returns.
        struct EndEditorFirst {
            Editor& ed;
            HostRun& run;
            ~EndEditorFirst()
            {
                ed.Stop();
                run.Join();
            }
        } guard{ed, run};

        ASSERT_TRUE(ed.Adopt(30000)) << "the plug-in started no Fennlight.exe of the scenario's folder";
        if (!ed.MainWindow()) {
            ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-frame");
            FAIL() << "the editor the plug-in started shows no frame";
        }
        RECT box;
        ASSERT_TRUE(ShowsAtFullSize(ed, kSmallW, kSmallH, &box));
        ed.Save(ShootWindow(ed.MainWindow(), false), "handed-over");

        // Straight in cut-out mode with the single-colour method: the picker, one click on the
        // backdrop.
        ed.ClickAt(ToolBox(ed), kPickerCell);
        Editor::Settle(300);
        MoveToEmptyToolBoxSpot(ed);
        ClickImagePoint(ed, box, kSmallPick);
        ASSERT_TRUE(KeyingEnds(ed, 30000));
        ed.Save(ShootWindow(ed.MainWindow(), false), "keyed");

        // "选择状态", "确认返回", and Yes to handing the cut-out over.
        ed.Activate(ed.MainWindow());
        ed.Menu("S");
        Editor::Settle(200);
        ed.Key(VK_RETURN);
        HWND ask = ed.WaitForMessageBox(kPluginAsk, 10000);
        if (!ask)
            ed.Save(ShootWindow(::GetDesktopWindow(), false), "no-question");
        ASSERT_TRUE(ask) << "no question whether to hand the cut-out over";
        ASSERT_TRUE(ed.ClickButton(ask, IDYES));
        DWORD code = 1;
        ASSERT_TRUE(ed.WaitForExit(30000, &code)) << "the editor stays after handing the cut-out over";
        EXPECT_EQ(0u, code);
        run.Join();
        ASSERT_EQ(0, run.m_result) << run.m_error;
    }

    // The host's layer: the engine's matte as its alpha, the colours premultiplied by it.
    EngineRun engine;
    const BlueMattingParams params = PaneDefaults(PickedKey(photo, kSmallPick), 50);
    ASSERT_TRUE(RunEngine(Photo("320x240"), &params, &engine));
    std::vector<int> alpha;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
            alpha.push_back(pic.At(x, y)[3]);
    EXPECT_TRUE(SameMatte(alpha, engine.matte, 2));
    int darker = 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const uint8_t* p = pic.At(x, y);
            // premultiplied: no colour above its alpha
            darker += p[0] > p[3] || p[1] > p[3] || p[2] > p[3];
        }
    EXPECT_EQ(0, darker) << "colours above their alpha";
    // Where the subject is whole, its colours are the engine's.
    int differ = 0, opaque = 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const uint8_t* p = pic.At(x, y);
            if (p[3] != 255 || engine.matte[(size_t)y * pic.w + x] != 255)
                continue;
            ++opaque;
            differ += !Near(((DWORD)p[0] << 16) | ((DWORD)p[1] << 8) | p[2], Rgb(engine.result, x, y), 3);
        }
    EXPECT_GT(opaque, pic.w * pic.h / 10);
    EXPECT_LE(differ, opaque / 100) << "of " << opaque << " opaque pixels";
    // The backdrop where the user clicked is gone; the subject in the middle stays.
    EXPECT_LT(pic.At(kSmallPick.x, kSmallPick.y)[3], 16);
    EXPECT_EQ(255, pic.At(kSmallW / 2, kSmallH / 2)[3]);
}
