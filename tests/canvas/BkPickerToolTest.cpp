// The background picker under Wine: what a click picks, keying on the real worker thread with
// the modal progress dialog and the completion on the user-interface thread, waiting for another
// job with the windows answering, restoring, the cursors, failed and cancelled jobs, the pane it
// opens and closes, and the pane's Apply, which keys the layer afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "FakeBlueMattingPane.h"
#include "TestApp.h"
#include "ToolHarness.h"
#include "canvas/BkPickerTool.h"
#include "canvas/ToolBox.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "foundation/ProcessThread.h"
#include "res/resource.h"
#include "tests/common/TestUtil.h"

using testutil::FakeBlueMattingPane;
using testutil::FakeToolPlatform;
using testutil::FakeToolView;

namespace {

CPixel Rgb(int r, int g, int b)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, 255);
}

bool SamePixel(CPixel a, CPixel b)
{
    return a.Value() == b.Value();
}

// ---- what a click picks ----

TEST(BkPickerSampling, TheMeanOfFourPixelsAroundThePointWithTheNearestEdgePixelsOutside)
{
    // A 10 x 10 picture whose four samples differ: blue 10x + y, green 3x, red 7y.
    CLPImage ramp;
    ASSERT_EQ(0, ramp.Create(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ramp.PutPixel(x, y, Rgb(7 * y, 3 * x, 10 * x + y));
    // A one-pixel checkerboard, and one colour all over.
    CLPImage checker, uniform;
    ASSERT_EQ(0, checker.Create(10, 10));
    ASSERT_EQ(0, uniform.Create(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            checker.PutPixel(x, y, (x + y) % 2 ? Rgb(250, 10, 30) : Rgb(20, 200, 60));
            uniform.PutPixel(x, y, Rgb(31, 77, 201));
        }

    const struct {
        const char* name;
        const CLPImage* image;
        POINT p;
        CPixel expected;
    } cases[] = {
        {"one colour: exactly it", &uniform, {4, 7}, Rgb(31, 77, 201)},
        {"checkerboard: the four samples lie on one colour", &checker, {5, 5}, Rgb(20, 200, 60)},
        {"checkerboard, the other colour", &checker, {6, 5}, Rgb(250, 10, 30)},
        // (5,5) (4,4) (6,6) (4,6): blue 55 44 66 46, green 15 12 18 12, red 35 28 42 42
        {"four different pixels: truncated mean", &ramp, {5, 5}, Rgb(36, 14, 52)},
        // (0,0) (0,0) (1,1) (0,1)
        {"top-left corner", &ramp, {0, 0}, Rgb(3, 0, 3)},
        // (9,9) (8,8) (9,9) (8,9)
        {"bottom-right corner", &ramp, {9, 9}, Rgb(61, 25, 93)},
        // every sample clamps to (0, 9)
        {"outside, left of the bottom", &ramp, {-5, 20}, Rgb(63, 0, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CPixel got = CBkPickerTool::SampleKey(c.image, c.p);
        EXPECT_EQ(c.expected.red, got.red);
        EXPECT_EQ(c.expected.green, got.green);
        EXPECT_EQ(c.expected.blue, got.blue);
        EXPECT_EQ(255, got.alpha);
    }
}

// The tool box draws icon 179 at 16 x 16; the canvas shows the two cursors, which point with
// the dropper's tip.
TEST(BkPickerResources, TheIconHasBothSizesAndTheCursorsPointWithTheTip)
{
    HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
    for (int n : {16, 32}) {
        HICON hIcon = (HICON)::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_BK_PICKER), IMAGE_ICON, n, n, LR_DEFAULTCOLOR);
        ASSERT_NE(nullptr, hIcon) << n;
        ICONINFO ii = {};
        ASSERT_TRUE(::GetIconInfo(hIcon, &ii));
        BITMAP bm = {};
        ::GetObjectA(ii.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(n, bm.bmWidth);
        EXPECT_EQ(n, bm.bmHeight);
        EXPECT_EQ(32, bm.bmBitsPixel) << "drawn with transparency";
        ::DeleteObject(ii.hbmColor);
        ::DeleteObject(ii.hbmMask);
        ::DestroyIcon(hIcon);
    }
    for (int id : {IDC_PICK_CURSOR, IDC_RESTORE_CURSOR}) {
        HCURSOR hCursor = ::LoadCursorA(hInstance, MAKEINTRESOURCEA(id));
        ASSERT_NE(nullptr, hCursor) << id;
        ICONINFO ii = {};
        ASSERT_TRUE(::GetIconInfo(hCursor, &ii));
        EXPECT_FALSE(ii.fIcon);
        EXPECT_EQ(2u, ii.xHotspot) << id;
        EXPECT_EQ(29u, ii.yHotspot) << id;
        if (ii.hbmColor)
            ::DeleteObject(ii.hbmColor);
        ::DeleteObject(ii.hbmMask);
    }
}

// ---- the editor around the tool ----

void EnsureContext()
{
    g_AppContext.InitWorkDir();
    g_AppContext.LoadDefaultTexts();
    testutil::EnsureCutoutHistoryAndWorker();
}

const CPixel kBackdrop = Rgb(20, 60, 200);
const CPixel kSubject = Rgb(210, 160, 120);

// The layer being cut out: a warm square on a blue backdrop, with a little noise.
void MakeLayer(int w, int h)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    CDocLockScope lock(&doc);
    doc.RemoveAll();
    ASSERT_TRUE(doc.CreateFilled(w, h, kBackdrop.Value()));
    CLPImage& image = doc.GetCurLayer()->m_Image;
    uint32_t seed = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= w / 3 && x < 2 * w / 3 && y >= h / 3 && y < 2 * h / 3;
            CPixel p = inside ? kSubject : kBackdrop;
            // noise away from the corner the tests click in
            if (x > 4 || y > 4) {
                seed = seed * 1664525u + 1013904223u;
                p.green = (BYTE)(p.green + (int)(seed >> 30));
            }
            image.PutPixel(x, y, p);
        }
}

// The canvas, noting the thread of every refresh the matte document asks for.
class ThreadView : public FakeToolView {
public:
    std::vector<DWORD> refreshThreads;
    int Refresh() override
    {
        refreshThreads.push_back(::GetCurrentThreadId());
        return FakeToolView::Refresh();
    }
};

// Stands in for the tool box's window: notes each WM_SHOW_CHECK_RESULT and whether the matte
// was there when it arrived.
struct CheckResultSink {
    static std::vector<bool>& Arrivals()
    {
        static std::vector<bool> v;
        return v;
    }
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_SHOW_CHECK_RESULT)
            Arrivals().push_back(g_AppContext.m_MatteDoc.m_Matte.m_pData != nullptr);
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
    HWND hWnd = nullptr;
    CheckResultSink()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "BkPickerTestSink";
        ::RegisterClassA(&wc);
        hWnd = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        Arrivals().clear();
    }
    ~CheckResultSink() { ::DestroyWindow(hWnd); }
};

class BkPickerTest : public ::testing::Test {
protected:
    FakeToolPlatform platform;
    ThreadView view;
    FakeBlueMattingPane pane;
    CheckResultSink sink;
    CBkPickerTool picker;
    CLPImage layerCopy;

    void SetUp() override
    {
        EnsureContext();
        UseLayer(60, 45);
        CMatteDoc& doc = g_AppContext.m_MatteDoc;
        doc.m_pView = &view;
        picker.SetPane(&pane);
        picker.SetToolBoxWnd(sink.hWnd);
        view.SetTool(&picker);
        ASSERT_TRUE(g_AppContext.m_pCutoutHistory->Reset());
        ASSERT_EQ(1, g_AppContext.m_pCutoutHistory->AddStep(&doc, HISTORY_SNAPSHOT, 0, "start"));
    }
    void TearDown() override
    {
        Settle();
        CMatteDoc& doc = g_AppContext.m_MatteDoc;
        doc.m_pView = nullptr;
        doc.Reset();
        doc.SetSourceImage(nullptr);
        CCompositeDoc& composite = g_AppContext.m_CompositeDoc;
        CDocLockScope lock(&composite);
        composite.RemoveAll();
    }

    // Until the job has run and the picker has taken its end.
    void Settle()
    {
        EXPECT_TRUE(PumpUntil([&] { return !g_ProcessThread.IsBusy() && !picker.IsKeying(); }));
        PumpPending();
    }

    // The layer being cut out becomes a new one of w x h. A test that cancels a keying uses a
    // large one, so that the keying is still running when the cancel comes.
    void UseLayer(int w, int h)
    {
        MakeLayer(w, h);
        CMatteDoc& doc = g_AppContext.m_MatteDoc;
        ASSERT_TRUE(doc.BeginLayer(&g_AppContext.m_CompositeDoc));
        ASSERT_TRUE(layerCopy.DuplicateFrom(doc.GetWorkImage()));
    }

    POINT ClientOf(int x, int y) { return view.ImageToClient(x, y); }

    HCURSOR Cursor()
    {
        const RECT rc = view.viewArea;
        EXPECT_TRUE(picker.OnSetCursor(rc, 10, 10));
        return platform.cursor;
    }

    int Steps() { return g_AppContext.m_pCutoutHistory->GetStepCount(); }

    // The layer keyed with these parameters, on this thread.
    void KeyLayer(BlueMattingParams params, CLPImage* keyed) { Key(&layerCopy, params, keyed); }
    static void Key(CLPImage* picture, BlueMattingParams params, CLPImage* keyed)
    {
        CBlueMatting matting;
        matting.SetImages(picture, keyed);
        EXPECT_EQ(0, matting.Process(&params));
    }

    // The matte document holds this keying: the work image is it, the matte its alpha squared.
    void ExpectKeyed(const CLPImage& keyed)
    {
        CMatteDoc& doc = g_AppContext.m_MatteDoc;
        ASSERT_NE(nullptr, keyed.m_pData);
        ASSERT_NE(nullptr, doc.m_Matte.m_pData);
        ASSERT_EQ(keyed.m_nWidth, doc.m_Matte.m_nWidth);
        ASSERT_EQ(keyed.m_nHeight, doc.m_Matte.m_nHeight);
        for (UINT i = 0; i < doc.m_Matte.m_nSize; ++i) {
            const int a = keyed.m_pData[i].alpha;
            ASSERT_EQ(a * a / 255, doc.m_Matte.m_pData[i]) << "pixel " << i;
        }
        ASSERT_EQ(keyed.m_nSize, doc.m_WorkImage.m_nSize);
        EXPECT_EQ(0, memcmp(keyed.m_pData, doc.m_WorkImage.m_pData, doc.m_WorkImage.m_nSize));
    }

    bool WorkIsLayer()
    {
        const CLPImage& work = g_AppContext.m_MatteDoc.m_WorkImage;
        return work.m_pData && work.m_nSize == layerCopy.m_nSize &&
               memcmp(work.m_pData, layerCopy.m_pData, work.m_nSize) == 0;
    }
};

TEST_F(BkPickerTest, AClickKeysOnTheWorkerAndTheNextPutsTheLayerBack)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    const DWORD uiThread = ::GetCurrentThreadId();
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_PICK_CURSOR), Cursor());

    const POINT at = ClientOf(2, 2);
    EXPECT_EQ(1, picker.OnLButtonDown(MK_LBUTTON, at.x, at.y));
    Settle();

    ASSERT_EQ(1u, picker.m_Colors.size());
    EXPECT_TRUE(SamePixel(kBackdrop, picker.m_Colors[0])) << "a uniform backdrop gives exactly its colour";
    EXPECT_TRUE(SamePixel(kBackdrop, pane.params.crKey)) << "the key goes into the pane's block";

    // matte = the result's alpha squared; work image = the result: the same keying of the
    // layer, run here
    CLPImage expected;
    KeyLayer(pane.params, &expected);
    ExpectKeyed(expected);
    bool anyTransparent = false, anyOpaque = false;
    for (UINT i = 0; i < expected.m_nWidth * expected.m_nHeight; ++i) {
        anyTransparent |= expected.m_pData[i].alpha == 0;
        anyOpaque |= expected.m_pData[i].alpha == 255;
    }
    EXPECT_TRUE(anyTransparent && anyOpaque) << "the backdrop keyed out, the subject kept";

    // one "自动去背" step; the tool box told after the matte was written
    ASSERT_EQ(2, Steps());
    EXPECT_STREQ("自动去背", g_AppContext.m_pCutoutHistory->GetStep(1).szName);
    EXPECT_EQ(std::vector<bool>{true}, CheckResultSink::Arrivals());

    // the pane: the hue strip after the click, the next button after the step (the completion
    // may come while the progress dialog still runs, before the click's own call)
    std::vector<std::string> calls = pane.calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ((std::vector<std::string>{"UpdateNextButton", "UpdatePreview"}), calls);
    // every completion step ran on the user-interface thread
    for (DWORD t : pane.threads)
        EXPECT_EQ(uiThread, t);
    ASSERT_FALSE(view.refreshThreads.empty());
    for (DWORD t : view.refreshThreads)
        EXPECT_EQ(uiThread, t) << "the canvas was redrawn from another thread";
    EXPECT_EQ(nullptr, g_ProcessThread.GetJobNotify());

    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_RESTORE_CURSOR), Cursor());

    // The second click restores the untouched layer and empties the colour list.
    pane.Clear();
    EXPECT_EQ(1, picker.OnLButtonDown(MK_LBUTTON, at.x, at.y));
    Settle();
    EXPECT_TRUE(picker.m_Colors.empty());
    EXPECT_EQ(nullptr, doc.m_Matte.m_pData);
    EXPECT_TRUE(WorkIsLayer());
    EXPECT_EQ(2, Steps()) << "restoring records no step";
    EXPECT_TRUE(pane.calls.empty()) << "no batch: the next button is left alone";
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_PICK_CURSOR), Cursor());
}

TEST_F(BkPickerTest, AFailedOrCancelledJobChangesNothingAndRecordsNoStep)
{
    UseLayer(1600, 1200);
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    const POINT at = ClientOf(2, 2);

    // Esc in the progress dialog: the worker's job is cancelled as soon as it is handed over.
    {
        std::atomic<bool> stop{false};
        std::thread esc([&] {
            while (!stop && !g_ProcessThread.IsBusy())
                std::this_thread::yield();
            g_ProcessThread.CancelJob();
        });
        picker.OnLButtonDown(MK_LBUTTON, at.x, at.y);
        Settle();
        stop = true;
        esc.join();
    }
    EXPECT_NE(0, g_ProcessThread.GetResult()) << "the cancelled run reports a failure";
    EXPECT_EQ(nullptr, doc.m_Matte.m_pData);
    EXPECT_TRUE(WorkIsLayer());
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(CheckResultSink::Arrivals().empty());
    EXPECT_TRUE(picker.m_Colors.empty()) << "the click's colour is dropped again";
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_PICK_CURSOR), Cursor()) << "the next click picks";
    EXPECT_EQ(std::vector<std::string>{"UpdatePreview"}, pane.calls);

    // A keying that works, then a run that fails (nothing to key): the result of the earlier
    // run is still in m_Result, and must not come back as this one's.
    picker.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    Settle();
    ASSERT_EQ(2, Steps());
    ASSERT_NE(nullptr, doc.m_Matte.m_pData);
    CLPChannel matte;
    ASSERT_TRUE(matte.CopyFrom(&doc.m_Matte));
    doc.m_WorkImage.Free();
    CheckResultSink::Arrivals().clear();
    picker.RunColorKey();
    Settle();
    EXPECT_NE(0, g_ProcessThread.GetResult());
    EXPECT_EQ(nullptr, doc.m_WorkImage.m_pData) << "the work image is left as it was";
    ASSERT_NE(nullptr, doc.m_Matte.m_pData);
    EXPECT_EQ(0, memcmp(matte.m_pData, doc.m_Matte.m_pData, matte.m_nSize));
    EXPECT_EQ(2, Steps());
    EXPECT_TRUE(CheckResultSink::Arrivals().empty());
    EXPECT_EQ(1u, picker.m_Colors.size()) << "a run that no click started keeps the colours";
}

// Another window's job that runs until a message of the user-interface thread opens it (or, so
// that a wait that serves no message still ends, for at most ten seconds).
class GateJob : public CImageProcessor {
public:
    std::atomic<bool> open{false};
    std::atomic<bool> timedOut{false};
    HRESULT Process(const void*) override
    {
        const DWORD end = ::GetTickCount() + 10000;
        while (!open) {
            if ((int)(end - ::GetTickCount()) < 0) {
                timedOut = true;
                break;
            }
            ::Sleep(1);
        }
        return 0;
    }
    // The window whose posted WM_APP opens the gate.
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP)
            ((GateJob*)lParam)->open = true;
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    }
};

TEST_F(BkPickerTest, WhileAnotherJobRunsTheKeyingWaitsWithTheWindowsAnswering)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = GateJob::Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "BkPickerTestGate";
    ::RegisterClassA(&wc);
    HWND hGate = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hGate);
    GateJob gate;
    ASSERT_EQ(1, g_ProcessThread.StartJob(hGate, &gate, nullptr, 0, 0, 100, 1));
    ASSERT_TRUE(g_ProcessThread.IsBusy());
    ::PostMessageA(hGate, WM_APP, 0, (LPARAM)&gate);

    const POINT at = ClientOf(2, 2);
    picker.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    EXPECT_TRUE(gate.open) << "the message was served during the wait";
    EXPECT_FALSE(gate.timedOut);
    Settle();
    EXPECT_NE(nullptr, g_AppContext.m_MatteDoc.m_Matte.m_pData) << "the keying ran after the other job";
    EXPECT_EQ(2, Steps());
    ::DestroyWindow(hGate);
}

TEST_F(BkPickerTest, LeavingCollapsesThePaneExceptInBatchMode)
{
    const struct {
        BOOL batch;
        std::vector<std::string> calls;
    } cases[] = {{FALSE, {"Expand", "Collapse"}}, {TRUE, {"Expand"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch ? "batch" : "one picture");
        pane.Clear();
        pane.bBatch = c.batch;
        EXPECT_TRUE(picker.Activate());
        EXPECT_TRUE(picker.Deactivate());
        EXPECT_EQ(c.calls, pane.calls);
    }
}

TEST_F(BkPickerTest, InBatchModeAClickOnAKeyedPhotoPutsThePhotoBack)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    pane.bBatch = TRUE;
    ASSERT_EQ(0, pane.batchPhoto.Create(8, 6));
    for (UINT i = 0; i < pane.batchPhoto.m_nWidth * pane.batchPhoto.m_nHeight; ++i)
        pane.batchPhoto.m_pData[i] = Rgb(i, 2 * i, 3 * i);
    // The batch flow keyed the photo itself: a matte, and no colour of this tool.
    ASSERT_EQ(0, doc.m_Matte.Create(60, 45));
    memset(doc.m_Matte.m_pData, 90, doc.m_Matte.m_nSize);
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_RESTORE_CURSOR), Cursor());

    picker.OnLButtonDown(MK_LBUTTON, 5, 5);
    EXPECT_EQ(nullptr, doc.m_Matte.m_pData);
    ASSERT_EQ(pane.batchPhoto.m_nSize, doc.m_WorkImage.m_nSize);
    EXPECT_EQ(0, memcmp(pane.batchPhoto.m_pData, doc.m_WorkImage.m_pData, doc.m_WorkImage.m_nSize));
    EXPECT_NE(pane.batchPhoto.m_pData, doc.m_WorkImage.m_pData) << "a copy: the pane keeps its own";
    EXPECT_EQ(std::vector<std::string>{"UpdateNextButton"}, pane.calls);
    EXPECT_EQ(FakeToolPlatform::ResourceCursor(IDC_PICK_CURSOR), Cursor());
    EXPECT_EQ(1, Steps());
}

// ---- the pane's Apply ----

bool Shown(CWnd& w)
{
    return (::GetWindowLongPtrA(w.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Apply keys the layer afresh with the pane's parameters, under a tool box whose buttons follow
// the matte.
class BkPickerApplyTest : public BkPickerTest {
protected:
    CToolBox box;

    void SetUp() override
    {
        BkPickerTest::SetUp();
        ASSERT_TRUE(box.CreateEx(0, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, 20, 20, 70, 420, nullptr, nullptr));
        box.SetMode(TRUE, 1, FALSE);
        picker.SetToolBox(&box);
        pane.pPicker = &picker;
    }
    void TearDown() override
    {
        Settle();
        picker.SetToolBox(nullptr);
        box.DestroyWindow();
        BkPickerTest::TearDown();
    }

    bool PaneWasCalled(const char* call)
    {
        return std::find(pane.calls.begin(), pane.calls.end(), call) != pane.calls.end();
    }
};

TEST_F(BkPickerApplyTest, ACancelledKeyingKeepsTheMatteAndOneThatWorksReplacesIt)
{
    UseLayer(1600, 1200);
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    const POINT at = ClientOf(2, 2);
    picker.OnLButtonDown(MK_LBUTTON, at.x, at.y);
    Settle();
    ASSERT_EQ(2, Steps());
    ASSERT_TRUE(Shown(box.BkModeButton(0)));
    CLPChannel matte;
    CLPImage work;
    ASSERT_TRUE(matte.CopyFrom(&doc.m_Matte));
    ASSERT_TRUE(work.DuplicateFrom(&doc.m_WorkImage));

    // Other parameters, and Esc in the progress dialog: the worker's job is cancelled as soon
    // as it is handed over.
    pane.params.nTolerance = 20;
    pane.params.bFeather = TRUE;
    pane.Clear();
    {
        std::atomic<bool> stop{false};
        std::thread esc([&] {
            while (!stop && !g_ProcessThread.IsBusy())
                std::this_thread::yield();
            g_ProcessThread.CancelJob();
        });
        pane.Apply();
        Settle();
        stop = true;
        esc.join();
    }
    ASSERT_NE(nullptr, doc.m_Matte.m_pData) << "the matte survives the cancel";
    ASSERT_EQ(matte.m_nSize, doc.m_Matte.m_nSize);
    EXPECT_EQ(0, memcmp(matte.m_pData, doc.m_Matte.m_pData, matte.m_nSize));
    ASSERT_EQ(work.m_nSize, doc.m_WorkImage.m_nSize);
    EXPECT_EQ(0, memcmp(work.m_pData, doc.m_WorkImage.m_pData, work.m_nSize));
    EXPECT_EQ(2, Steps());
    EXPECT_TRUE(Shown(box.BkModeButton(0))) << "the buttons still follow the matte";
    EXPECT_TRUE(PaneWasCalled("EnableApply"));
    EXPECT_TRUE(pane.bApplyEnabled) << "Apply can be pressed again";
    EXPECT_EQ(1u, picker.m_Colors.size()) << "the picked colour stays";

    // The same Apply, not cancelled: the layer keyed with the new parameters replaces both.
    pane.Clear();
    pane.Apply();
    Settle();
    CLPImage expected;
    KeyLayer(pane.params, &expected);
    ExpectKeyed(expected);
    EXPECT_NE(0, memcmp(matte.m_pData, doc.m_Matte.m_pData, matte.m_nSize)) << "the new parameters keyed";
    EXPECT_EQ(3, Steps());
    EXPECT_TRUE(Shown(box.BkModeButton(0)));
    EXPECT_FALSE(PaneWasCalled("EnableApply"));
    EXPECT_FALSE(pane.bApplyEnabled);
}

TEST_F(BkPickerApplyTest, InBatchModeApplyKeysThePhotographAfresh)
{
    // The photograph: the layer upside down; its key colour was picked for the batch.
    pane.bBatch = TRUE;
    const int w = (int)layerCopy.m_nWidth, h = (int)layerCopy.m_nHeight;
    ASSERT_EQ(0, pane.batchPhoto.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pane.batchPhoto.PutPixel(x, y, layerCopy.GetSafePixel(x, h - 1 - y));
    picker.m_Colors.push_back(kBackdrop);

    pane.Apply();
    Settle();
    CLPImage expected;
    Key(&pane.batchPhoto, pane.params, &expected);
    ExpectKeyed(expected);
    EXPECT_EQ(2, Steps());
    EXPECT_EQ(std::vector<std::string>{"UpdateNextButton"}, pane.calls);
    EXPECT_FALSE(pane.bApplyEnabled);
}

}  // namespace
