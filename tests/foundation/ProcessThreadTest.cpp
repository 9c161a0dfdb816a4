// The worker thread under Wine: jobs handed over from this (the user-interface) thread, their
// progress and completion as posted messages and notify calls, the modal progress dialog with
// Esc, and the thread's stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestApp.h"
#include "foundation/ProcessThread.h"
#include "foundation/ProgressStatusBar.h"

namespace {

typedef std::vector<std::pair<int, int>> Calls;

// ---- test processors ----

// No work of its own: reports 0, 25, 50, 75 and 100 percent when asked to, notes where and
// with what it ran, and answers the int its parameter block holds (0 without one).
class CEchoJob : public CImageProcessor {
public:
    bool bReport = true;
    std::atomic<int> nRuns{0};
    std::atomic<int> nLastRun{-1};  // 0 image run, 1 channel run
    std::atomic<DWORD> dwThread{0};
    std::atomic<const void*> pLastParams{nullptr};

    HRESULT Process(const void* params) override { return Run(0, params); }
    HRESULT ProcessChannel(const void* params) override { return Run(1, params); }

private:
    HRESULT Run(int kind, const void* params)
    {
        dwThread = ::GetCurrentThreadId();
        pLastParams = params;
        nLastRun = kind;
        if (bReport)
            for (int p = 0; p <= 100; p += 25)
                ReportProgress(p);
        ++nRuns;
        return params ? *static_cast<const int*>(params) : 0;
    }
};

// Looks at its abort flag every millisecond, nPolls times; E_FAIL when it was aborted.
class CPollingJob : public CImageProcessor {
public:
    explicit CPollingJob(int polls) : nPolls(polls) {}
    int nPolls;
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bFinished{false};

    HRESULT Process(const void*) override
    {
        bStarted = true;
        HRESULT hr = 0;
        for (int i = 0; i < nPolls; ++i) {
            if (TestAbort()) {
                hr = E_FAIL;
                break;
            }
            ::Sleep(1);
        }
        bFinished = true;
        return hr;
    }
};

// Runs for a while without ever looking at its abort flag. With a gate, that while begins only
// once the test opens the gate (or ten seconds have passed), however slowly the test gets there.
class CSlowJob : public CImageProcessor {
public:
    explicit CSlowJob(DWORD ms, HANDLE gate = nullptr) : dwMs(ms), hGate(gate) {}
    DWORD dwMs;
    HANDLE hGate;
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bFinished{false};
    std::atomic<const void*> pParams{nullptr};

    HRESULT Process(const void* params) override
    {
        pParams = params;
        bStarted = true;
        if (hGate)
            ::WaitForSingleObject(hGate, 10000);
        ::Sleep(dwMs);
        bFinished = true;
        return 0;
    }
};

// ---- receivers ----

// A notify object: records every call, on whichever thread, with the worker's result and busy
// flag at the time and whether the worker still names it as the notify object. Its owner marks
// it gone once it has moved on (and would have freed it); a completion call that comes, or is
// still going on, by then is counted.
class CNotifyRecorder : public IJobNotify {
public:
    CProcessThread* pWorker = nullptr;
    std::atomic<bool> bGone{false};
    std::atomic<int> nCallsWhenGone{0};
    struct Call {
        int kind, value, result;
        BOOL busy;
        bool named;  // GetJobNotify() was this object
    };

    void OnJobNotify(int kind, int value) override
    {
        if (bGone)
            ++nCallsWhenGone;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back({kind, value, pWorker->GetResult(), pWorker->IsBusy(), pWorker->GetJobNotify() == this});
        }
        if (kind == 1) {
            // a while inside the call, in which an owner that does not wait for it moves on
            ::Sleep(1);
            if (bGone)
                ++nCallsWhenGone;
        }
    }
    std::vector<Call> GetCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int Finished()
    {
        int n = 0;
        for (const Call& c : GetCalls())
            n += c.kind == 1;
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// The job's window: records each WM_JOB_NOTIFY with the worker's result and busy flag at the
// time it is handled.
class CJobSink : public CWnd {
public:
    struct Msg {
        int kind, value, result;
        BOOL busy;
    };
    CProcessThread* pWorker = nullptr;
    std::vector<Msg> msgs;

    BOOL Create(CProcessThread* worker)
    {
        pWorker = worker;
        return CreateEx(0, nullptr, "job sink", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
    }
    int Finished() const
    {
        int n = 0;
        for (const Msg& m : msgs)
            n += m.kind == 1;
        return n;
    }

protected:
    LRESULT OnJobNotify(WPARAM wParam, LPARAM lParam)
    {
        msgs.push_back({(int)wParam, (int)lParam, pWorker->GetResult(), pWorker->IsBusy()});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CJobSink, CWnd)
    ON_MESSAGE(WM_JOB_NOTIFY, OnJobNotify)
END_MESSAGE_MAP()

// The status bar as the worker's progress finds it through the context (g_pStatusBar), without
// a window: notes every value with the thread it came on, and then takes it as any bar does.
class CRecordingStatusBar : public CProgressStatusBar {
public:
    void SetProgress(int nPercent) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_values.push_back({nPercent, ::GetCurrentThreadId()});
        }
        CProgressStatusBar::SetProgress(nPercent);
    }
    std::vector<std::pair<int, DWORD>> Values()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, DWORD>> m_values;
};

// A wait that does not end means that a thread hangs, and a hung thread cannot be got back: the
// run is failed and ended at once, instead of blocking until the test runner gives up on it.
void EndRunUnless(bool ok, const char* what)
{
    if (ok)
        return;
    ADD_FAILURE() << what << ": still not done after ten seconds; ending the run";
    fflush(stdout);
    fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
}

// A crash, on whichever thread, would leave the run waiting for a debugger under Wine: it fails
// the run and ends it instead.
LONG WINAPI EndRunOnCrash(EXCEPTION_POINTERS* info)
{
    printf("crashed: exception 0x%08lx at %p\n", (unsigned long)info->ExceptionRecord->ExceptionCode,
           info->ExceptionRecord->ExceptionAddress);
    fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Runs fn on a thread of its own and waits ten seconds at most for it.
void WithinTenSeconds(std::function<void()> fn, const char* what)
{
    std::future<void> done = std::async(std::launch::async, std::move(fn));
    EndRunUnless(done.wait_for(std::chrono::seconds(10)) == std::future_status::ready, what);
}

// Spins, pumping nothing, until the worker is idle: as soon after the job's end as can be.
void SpinUntilIdle(const CProcessThread& worker)
{
    const DWORD start = ::GetTickCount();
    while (worker.IsBusy())
        EndRunUnless(::GetTickCount() - start <= 10000, "waiting for the worker to be idle");
}

// Handles this thread's messages until pred holds; false after ten seconds.
bool PumpUntil(const std::function<bool()>& pred)
{
    const DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > 10000)
            return false;
        PumpPending();
        ::Sleep(1);
    }
    PumpPending();
    return true;
}

// ---- the modal dialog's clock ----

// While a test's progress dialog runs modally, this thread does nothing but the dialog's
// loop: a thread timer calls the test's tick in that loop. The tick gets the milliseconds
// since the start.
std::function<void(DWORD)> g_tick;
DWORD g_tickStart;
void CALLBACK TickProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_tick)
        g_tick(::GetTickCount() - g_tickStart);
}

class ModalClock {
public:
    explicit ModalClock(std::function<void(DWORD)> tick)
    {
        g_tick = std::move(tick);
        g_tickStart = ::GetTickCount();
        m_id = ::SetTimer(nullptr, 0, 10, TickProc);
    }
    ~ModalClock()
    {
        ::KillTimer(nullptr, m_id);
        g_tick = nullptr;
    }

private:
    UINT_PTR m_id;
};

// Calls atEnd once, at the moment the dialog goes: when it is hidden, or when it is destroyed
// should it never have been shown. Hiding a window takes seconds on a display without a window
// manager, so what a test finds after the dialog's run has returned says little about the
// moment the dialog ended.
class DialogEndWatch {
public:
    DialogEndWatch(const CDialog& dlg, std::function<void()> atEnd)
    {
        s_pDlg = &dlg;
        s_atEnd = std::move(atEnd);
        m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~DialogEndWatch()
    {
        ::UnhookWindowsHookEx(m_hHook);
        s_atEnd = nullptr;
        s_pDlg = nullptr;
    }

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const CWPSTRUCT* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (nCode == HC_ACTION && s_atEnd && s_pDlg && s_pDlg->m_hWnd && cwp->hwnd == s_pDlg->m_hWnd) {
            const bool hidden = cwp->message == WM_WINDOWPOSCHANGING &&
                                (reinterpret_cast<const WINDOWPOS*>(cwp->lParam)->flags & SWP_HIDEWINDOW);
            if (hidden || cwp->message == WM_DESTROY) {
                std::function<void()> atEnd = std::move(s_atEnd);
                s_atEnd = nullptr;
                atEnd();
            }
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static const CDialog* s_pDlg;
    static std::function<void()> s_atEnd;
    HHOOK m_hHook;
};
const CDialog* DialogEndWatch::s_pDlg = nullptr;
std::function<void()> DialogEndWatch::s_atEnd;

// Holds up the creation of every window of this thread while it lives: a dialog then comes
// only after a short job has long ended.
class SlowWindowCreation {
public:
    SlowWindowCreation() { m_hHook = ::SetWindowsHookExA(WH_CBT, Hook, nullptr, ::GetCurrentThreadId()); }
    ~SlowWindowCreation() { ::UnhookWindowsHookEx(m_hHook); }

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode == HCBT_CREATEWND)
            ::Sleep(150);
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    HHOOK m_hHook;
};

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SetUnhandledExceptionFilter(EndRunOnCrash);
        gate = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        NewWorker();
        ASSERT_TRUE(sink.Create(worker.get()));
    }
    void TearDown() override
    {
        ::SetEvent(gate);
        WithinTenSeconds([this] { worker.reset(); }, "destroying the thread object");
        ::CloseHandle(gate);
        sink.DestroyWindow();
        PumpPending();
    }

    // Replaces the worker by a newly started one.
    void NewWorker()
    {
        WithinTenSeconds([this] { worker.reset(); }, "destroying the thread object");
        worker.reset(new CProcessThread);
        ASSERT_TRUE(worker->CreateThread(0, 0, nullptr));
        sink.pWorker = worker.get();
    }

    // Runs the progress dialog through start under a clock: tick runs in the dialog's loop; after
    // ten seconds the dialog is ended with 99, so that a dialog that never closes fails the test
    // instead of hanging it. atEnd runs at the moment the dialog goes.
    int Modal(const std::function<int()>& start, std::function<void(HWND)> tick, std::function<void()> atEnd)
    {
        CProcessProgressDlg& dlg = worker->m_dlgProgress;
        ModalClock clock([&](DWORD ms) {
            if (!dlg.m_hWnd)
                return;
            if (ms > 10000)
                dlg.EndDialog(99);
            else if (tick)
                tick(dlg.m_hWnd);
        });
        DialogEndWatch watch(dlg, std::move(atEnd));
        return start();
    }
    int RunModal(HWND notifyWnd, CImageProcessor* job, const void* params, std::function<void(HWND)> tick = nullptr,
                 std::function<void()> atEnd = nullptr)
    {
        return Modal([&] { return worker->StartJob(notifyWnd, job, params, 0, 0, 100, 0); }, std::move(tick),
                     std::move(atEnd));
    }

    std::unique_ptr<CProcessThread> worker;
    CJobSink sink;
    // Opened at the end of every test, so that no gated job outlives it.
    HANDLE gate = nullptr;
};

TEST_F(WorkerTest, JobReportsMappedProgressAndFinishesOnceWithItsResultAndTag)
{
    struct Case {
        bool channel;
        int lo, hi;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {false, 0, 100, {0, 25, 50, 75, 100}},
        {true, 20, 80, {20, 35, 50, 65, 80}},
        {false, 100, 0, {100, 75, 50, 25, 0}},
    };
    CRecordingStatusBar bar;
    ASSERT_EQ(&bar, g_pStatusBar);
    int tag = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        sink.msgs.clear();
        bar.Clear();
        CEchoJob job;
        CNotifyRecorder notify;
        notify.pWorker = worker.get();
        const int result = 7 + tag;
        ++tag;
        worker->SetJobNotify(&notify);
        int ret = c.channel ? worker->StartChannelJob(sink.m_hWnd, &job, &result, tag, c.lo, c.hi, 1)
                            : worker->StartJob(sink.m_hWnd, &job, &result, tag, c.lo, c.hi, 1);
        EXPECT_EQ(1, ret);
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() >= 1 && notify.Finished() >= 1; }));
        ::Sleep(50);
        PumpPending();

        EXPECT_EQ(c.channel ? 1 : 0, job.nLastRun.load());
        EXPECT_EQ(worker->m_nThreadID, job.dwThread.load()) << "the job ran on the worker";
        EXPECT_EQ(&result, job.pLastParams.load());
        EXPECT_EQ(nullptr, worker->GetJobNotify()) << "the notify object is forgotten after its job";

        // the window: the progress in order, then one completion with the tag, the result already there
        ASSERT_EQ(c.progress.size() + 1, sink.msgs.size());
        for (size_t i = 0; i < c.progress.size(); ++i) {
            EXPECT_EQ(0, sink.msgs[i].kind);
            EXPECT_EQ(c.progress[i], sink.msgs[i].value);
        }
        EXPECT_EQ(1, sink.msgs.back().kind);
        EXPECT_EQ(tag, sink.msgs.back().value);
        EXPECT_EQ(result, sink.msgs.back().result);
        EXPECT_FALSE(sink.msgs.back().busy);

        // the notify object: the same, called on the worker
        std::vector<CNotifyRecorder::Call> calls = notify.GetCalls();
        ASSERT_EQ(c.progress.size() + 1, calls.size());
        for (size_t i = 0; i < c.progress.size(); ++i)
            EXPECT_EQ(std::make_pair(0, c.progress[i]), std::make_pair(calls[i].kind, calls[i].value));
        EXPECT_EQ(std::make_pair(1, tag), std::make_pair(calls.back().kind, calls.back().value));
        EXPECT_EQ(result, calls.back().result);
        EXPECT_TRUE(calls.back().named) << "the notify object was forgotten before its completion call";

        // the status bar: the same values, from the worker
        const std::vector<std::pair<int, DWORD>> status = bar.Values();
        ASSERT_EQ(c.progress.size(), status.size());
        for (size_t i = 0; i < c.progress.size(); ++i) {
            EXPECT_EQ(c.progress[i], status[i].first);
            EXPECT_EQ(worker->m_nThreadID, status[i].second);
        }
    }
}

TEST_F(WorkerTest, ProgressDialogClosesByItselfWhenTheJobEnds)
{
    struct Case {
        const char* name;
        DWORD workMs;      // 0: a job with no work at all
        bool slowDialog;   // the dialog's window comes only after the job has ended
        bool afterJobWithoutDialog;  // the end of that job must not close this one's dialog
    };
    const Case cases[] = {
        {"zero-work job", 0, false, false},
        {"job ended before the dialog existed", 0, true, false},
        {"job of a third of a second", 300, false, false},
        {"job of a third of a second after a job without dialog", 300, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.afterJobWithoutDialog) {
            CEchoJob before;
            worker->StartJob(sink.m_hWnd, &before, nullptr, 0, 0, 100, 1);
            ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 1; }));
            sink.msgs.clear();
        }
        // A job with work waits until the dialog has been looked at once, so that a loaded
        // machine cannot end it before the test sees the dialog up.
        ::ResetEvent(gate);
        CSlowJob job(c.workMs, c.workMs ? gate : nullptr);
        HWND hOwner = nullptr;
        BOOL bMainEnabled = TRUE;
        bool ended = false, finishedAtEnd = false;
        BOOL busyAtEnd = TRUE;
        int ret;
        {
            std::unique_ptr<SlowWindowCreation> slow(c.slowDialog ? new SlowWindowCreation : nullptr);
            ret = RunModal(
                sink.m_hWnd, &job, nullptr,
                [&](HWND hDlg) {
                    if (::WaitForSingleObject(gate, 0) == WAIT_OBJECT_0)
                        return;
                    hOwner = ::GetWindow(hDlg, GW_OWNER);
                    bMainEnabled = MainWnd().IsWindowEnabled();
                    ::SetEvent(gate);
                },
                [&] {
                    ended = true;
                    busyAtEnd = worker->IsBusy();
                    finishedAtEnd = job.bFinished;
                });
        }
        EXPECT_EQ(IDCANCEL, ret) << "99: the dialog did not close within ten seconds";
        EXPECT_TRUE(ended);
        EXPECT_TRUE(finishedAtEnd) << "the dialog ended before the job";
        EXPECT_FALSE(busyAtEnd) << "the dialog ended while the worker was busy";
        EXPECT_EQ(0, worker->GetResult());
        if (c.workMs) {
            EXPECT_EQ(MainWnd().m_hWnd, hOwner);
            EXPECT_FALSE(bMainEnabled) << "the main window is disabled while the dialog is up";
        }
        EXPECT_TRUE(MainWnd().IsWindowEnabled());
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() >= 1; }));
        sink.msgs.clear();
    }
}

// Enter does nothing; Esc cancels a job that looks at its abort flag, and waits for one that
// does not.
TEST_F(WorkerTest, EscCancelsAPollingJobAndWaitsForOneThatDoesNotPoll)
{
    struct Case {
        const char* name;
        bool polling;
        HRESULT result;
    };
    const Case cases[] = {
        {"polling job", true, E_FAIL},
        {"non-polling job", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::ResetEvent(gate);
        CPollingJob polling(20000);
        // its 300 ms begin only as Esc is pressed
        CSlowJob slow(300, gate);
        CImageProcessor* job = c.polling ? static_cast<CImageProcessor*>(&polling) : &slow;
        std::atomic<bool>& started = c.polling ? polling.bStarted : slow.bStarted;
        std::atomic<bool>& finished = c.polling ? polling.bFinished : slow.bFinished;
        int step = 0;
        bool bUpAfterEnter = false, ended = false, finishedAtEnd = false;
        BOOL busyAtEnd = TRUE;
        int ret = RunModal(
            sink.m_hWnd, job, nullptr,
            [&](HWND hDlg) {
                if (step == 0 && started) {
                    ::PostMessageA(hDlg, WM_KEYDOWN, VK_RETURN, 0x001C0001);
                    step = 1;
                } else if (step >= 1 && step < 5) {
                    ++step;
                } else if (step == 5) {
                    bUpAfterEnter = ::IsWindowVisible(hDlg) != 0;
                    ::SetEvent(gate);
                    ::PostMessageA(hDlg, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                    step = 6;
                }
            },
            [&] {
                ended = true;
                busyAtEnd = worker->IsBusy();
                finishedAtEnd = finished;
            });
        EXPECT_EQ(IDCANCEL, ret);
        EXPECT_TRUE(bUpAfterEnter) << "Enter closed the dialog";
        EXPECT_TRUE(ended);
        EXPECT_FALSE(busyAtEnd) << "Esc ended the dialog before the job had ended";
        EXPECT_TRUE(finishedAtEnd);
        EXPECT_EQ(c.result, worker->GetResult());
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() >= 1; }));
        sink.msgs.clear();
    }
}

// A cancel that came after the processor last looked at its abort flag (a late Esc) is left
// set in the processor; its next job must still run.
TEST_F(WorkerTest, ALateCancelDoesNotStopTheProcessorsNextJob)
{
    CPollingJob job(20);
    job.Abort();
    worker->StartJob(sink.m_hWnd, &job, nullptr, 5, 0, 100, 1);
    ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 1; }));
    EXPECT_EQ(0, worker->GetResult());
}

TEST_F(WorkerTest, SecondJobWaitsForTheFirstAndGetsOnlyItsOwnCompletion)
{
    CSlowJob first(200);
    CEchoJob second;
    CNotifyRecorder firstNotify, secondNotify;
    firstNotify.pWorker = secondNotify.pWorker = worker.get();
    const int firstParams = 0, secondParams = 3;

    worker->SetJobNotify(&firstNotify);
    EXPECT_EQ(1, worker->StartJob(sink.m_hWnd, &first, &firstParams, 1, 0, 100, 1));
    worker->SetJobNotify(&secondNotify);
    EXPECT_EQ(1, worker->StartJob(sink.m_hWnd, &second, &secondParams, 2, 0, 100, 1));
    EXPECT_TRUE(first.bFinished) << "the second job was handed over while the first still ran";
    EXPECT_EQ(&firstParams, first.pParams.load());

    ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 2 && secondNotify.Finished() == 1; }));
    std::vector<std::pair<int, int>> done;
    for (const CJobSink::Msg& m : sink.msgs)
        if (m.kind == 1)
            done.push_back({m.value, m.result});
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 3}}), done);
    ASSERT_EQ(1u, firstNotify.GetCalls().size());
    EXPECT_EQ(1, firstNotify.GetCalls()[0].value);
    EXPECT_EQ(2, secondNotify.GetCalls().back().value);
}

// A start made while another job runs waits for it with the thread's windows answering: a
// message sent from elsewhere during the wait is answered at once, and the first job's notice is
// handled during the wait, with that job's own result stored in its processor.
TEST_F(WorkerTest, AStartWaitingForABusyWorkerKeepsTheWindowsAnswering)
{
    CSlowJob first(0, gate);
    CEchoJob second;
    const int secondParams = 7;
    ASSERT_EQ(1, worker->StartJob(sink.m_hWnd, &first, nullptr, 1, 0, 100, 1));
    ASSERT_TRUE(PumpUntil([&] { return first.bStarted.load(); }));

    // Another thread asks the sink window while this thread waits in the second start; once it
    // has its answer it lets the first job end.
    std::atomic<int> answered{-1};
    std::thread asker([&] {
        DWORD_PTR result = 0;
        answered = ::SendMessageTimeoutA(sink.m_hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 200, &result) ? 1 : 0;
        ::SetEvent(gate);
    });
    EXPECT_EQ(1, worker->StartJob(sink.m_hWnd, &second, &secondParams, 2, 0, 100, 1));
    asker.join();
    EXPECT_EQ(1, answered.load()) << "the window did not answer within 200 ms while the start waited";
    EXPECT_TRUE(first.bFinished);
    ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 2; }));
    EXPECT_EQ(0, first.m_nRunResult.load());
    EXPECT_EQ(7, second.m_nRunResult.load());
}

// Each processor keeps its own run's answer: a notice handled after another job has run reads
// the right one from its processor, whatever the worker's last result is.
TEST_F(WorkerTest, EachProcessorKeepsItsOwnRunsResult)
{
    CEchoJob a, b;
    const int failing = 5, fine = 0;
    worker->StartJob(sink.m_hWnd, &a, &failing, 1, 0, 100, 1);
    worker->StartJob(sink.m_hWnd, &b, &fine, 2, 0, 100, 1);
    ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 2; }));
    EXPECT_EQ(5, a.m_nRunResult.load());
    EXPECT_EQ(0, b.m_nRunResult.load());
    EXPECT_EQ(0, worker->GetResult()) << "the worker's slot answers only the last job";
}

// A caller that runs its jobs one after the other with itself as their notify object sets it
// again while its first job still runs: the first job's end must not take it from the second.
TEST_F(WorkerTest, NotifyObjectSetAgainForTheNextJobIsKeptForIt)
{
    CSlowJob first(200);
    CEchoJob second;
    CNotifyRecorder notify;
    notify.pWorker = worker.get();
    const int secondParams = 9;
    worker->SetJobNotify(&notify);
    worker->StartJob(nullptr, &first, nullptr, 1, 0, 100, 1);
    worker->SetJobNotify(&notify);
    worker->StartJob(nullptr, &second, &secondParams, 2, 0, 100, 1);
    ASSERT_TRUE(PumpUntil([&] { return notify.Finished() == 2 && !worker->IsBusy(); }));
    EXPECT_EQ(1, second.nRuns.load());
    EXPECT_EQ(9, notify.GetCalls().back().result);
    EXPECT_EQ(2, notify.GetCalls().back().value);
    EXPECT_EQ(nullptr, worker->GetJobNotify());
}

// Many short jobs, each with its own tag, result and notify object, whose owner waits for the
// worker to be idle and then moves on (and would free its notify object), while the next job
// is handed over at once: every completion must be its own job's, and none may come late.
TEST_F(WorkerTest, BackToBackShortJobsEachGetTheirOwnCompletionBeforeTheWorkerIsIdle)
{
    const int kJobs = 300;
    CEchoJob job;
    job.bReport = false;
    std::vector<int> params(kJobs);
    std::vector<std::unique_ptr<CNotifyRecorder>> notifies;
    for (int i = 0; i < kJobs; ++i) {
        params[i] = 1000 + i;
        notifies.emplace_back(new CNotifyRecorder);
        notifies.back()->pWorker = worker.get();
    }
    for (int i = 0; i < kJobs; ++i) {
        worker->SetJobNotify(notifies[i].get());
        worker->StartJob(sink.m_hWnd, &job, &params[i], i, 0, 100, 1);
        SpinUntilIdle(*worker);
        notifies[i]->bGone = true;
    }
    ASSERT_TRUE(PumpUntil([&] { return !worker->IsBusy() && sink.Finished() == kJobs; }))
        << sink.Finished() << " completions arrived";
    EXPECT_EQ(kJobs, job.nRuns.load());
    int late = 0, unnamed = 0;
    for (int i = 0; i < kJobs; ++i) {
        SCOPED_TRACE(i);
        late += notifies[i]->nCallsWhenGone;
        std::vector<CNotifyRecorder::Call> calls = notifies[i]->GetCalls();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(1, calls[0].kind);
        EXPECT_EQ(i, calls[0].value);
        EXPECT_EQ(params[i], calls[0].result);
        unnamed += !calls[0].named;
        // handled only after the loop: the result they saw is the last job's
        EXPECT_EQ(1, sink.msgs[i].kind);
        EXPECT_EQ(i, sink.msgs[i].value);
    }
    EXPECT_EQ(0, late) << "completion calls that came, or were still going on, after the worker was idle";
    EXPECT_EQ(0, unnamed) << "completion calls after the notify object had been forgotten";
}

// A job that nobody would hear of does not run, and says so; its dialog closes.
TEST_F(WorkerTest, RefusedJobReportsMinusOneAndClosesItsDialog)
{
    for (int noModal : {1, 0}) {
        SCOPED_TRACE(noModal);
        CEchoJob ok, refused;
        worker->StartJob(sink.m_hWnd, &ok, nullptr, 0, 0, 100, 1);
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 1; }));
        ASSERT_EQ(0, worker->GetResult());

        int ret = noModal ? worker->StartJob(nullptr, &refused, nullptr, 1, 0, 100, 1)
                          : RunModal(nullptr, &refused, nullptr);
        EXPECT_EQ(noModal ? 1 : IDCANCEL, ret);
        ASSERT_TRUE(PumpUntil([&] { return !worker->IsBusy(); }));
        EXPECT_EQ(-1, worker->GetResult());
        EXPECT_EQ(0, refused.nRuns.load());
        sink.msgs.clear();
    }
}

// A job without a processor is refused at once: no dialog, the result -1, the worker idle.
TEST_F(WorkerTest, StartJobRefusesANullJob)
{
    for (int noModal : {1, 0}) {
        SCOPED_TRACE(noModal ? "no processor given, without dialog" : "no processor given, with dialog");
        CEchoJob ok;
        worker->StartJob(sink.m_hWnd, &ok, nullptr, 0, 0, 100, 1);
        SpinUntilIdle(*worker);
        ASSERT_EQ(0, worker->GetResult());
        CNotifyRecorder notify;
        notify.pWorker = worker.get();
        worker->SetJobNotify(&notify);
        int ret = noModal ? worker->StartJob(sink.m_hWnd, nullptr, nullptr, 1, 0, 100, 1)
                          : RunModal(sink.m_hWnd, nullptr, nullptr);
        EXPECT_EQ(-1, ret) << "no dialog for a job that cannot run";
        EXPECT_FALSE(worker->IsBusy());
        EXPECT_EQ(-1, worker->GetResult());
        EXPECT_EQ(nullptr, worker->GetJobNotify()) << "the refused job's notify object is kept for the next job";
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 1; }));
        sink.msgs.clear();
    }
}

// The worker told to run a job whose processor it does not have, or a job of another kind than
// image or channel, refuses it: the result is -1, the worker is idle again and the job's
// dialog closes.
TEST_F(WorkerTest, AJobWithoutItsProcessorIsRefusedAndItsDialogCloses)
{
    struct Case {
        const char* name;
        WPARAM kind;
        bool imageJob, channelJob;
    };
    const Case cases[] = {
        {"image run without image job", 0, false, true},
        {"channel run without channel job", 1, true, false},
        {"run of another kind", 2, true, true},
    };
    // outlives the test, and so every worker that points at it
    static CEchoJob job;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorker();
        // the fields as StartJob leaves them, but for the processor
        worker->m_hNotifyWnd = sink.m_hWnd;
        worker->m_pImageJob = c.imageJob ? &job : nullptr;
        worker->m_pChannelJob = c.channelJob ? &job : nullptr;
        worker->m_bBusy = 1;
        bool ended = false;
        BOOL busyAtEnd = TRUE;
        const int ret = Modal(
            [&] {
                const DWORD start = ::GetTickCount();
                while (!worker->PostThreadMessage(WM_JOB_RUN, c.kind, 0))
                    EndRunUnless(::GetTickCount() - start <= 10000, "posting to the worker");
                return (int)worker->m_dlgProgress.DoModal();
            },
            nullptr,
            [&] {
                ended = true;
                busyAtEnd = worker->IsBusy();
            });
        EXPECT_EQ(IDCANCEL, ret) << "99: the dialog did not close within ten seconds";
        EXPECT_TRUE(ended);
        EXPECT_FALSE(busyAtEnd);
        ASSERT_TRUE(PumpUntil([&] { return !worker->IsBusy(); }));
        EXPECT_EQ(-1, worker->GetResult());
        EXPECT_EQ(0, job.nRuns.load());
        // a job that did not run has no completion; the worker takes the next one
        CEchoJob next;
        const int nextParams = 4;
        worker->StartJob(sink.m_hWnd, &next, &nextParams, 7, 0, 100, 1);
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 1; }));
        EXPECT_EQ(4, worker->GetResult());
        EXPECT_EQ(7, sink.msgs.back().value);
        sink.msgs.clear();
    }
}

// Job progress reaches the status bar's gauge through the context, and the gauge takes it on
// the bar's own thread.
TEST_F(WorkerTest, ProgressReachesTheStatusBarsGaugeOnTheBarsThread)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "status bar frame"));
    {
        CProgressStatusBar bar;
        ASSERT_EQ(&bar, g_pStatusBar);
        ASSERT_TRUE(bar.Create(frame));
        static const UINT indicators[] = {ID_SEPARATOR};
        ASSERT_TRUE(bar.SetIndicators(indicators, 1));
        PumpPending();
        ASSERT_EQ(0, bar.GetPercent());

        CEchoJob job;
        worker->StartJob(sink.m_hWnd, &job, nullptr, 1, 10, 70, 1);
        SpinUntilIdle(*worker);
        EXPECT_EQ(0, bar.GetPercent()) << "the gauge was set on the worker's thread";
        ASSERT_TRUE(PumpUntil([&] { return sink.Finished() == 1; }));
        EXPECT_EQ(70, g_pStatusBar->GetPercent()) << "the job's last progress, mapped onto 10..70";
        bar.DestroyWindow();
    }
    frame->DestroyWindow();
    PumpPending();
}

// Destroying the thread object stops the thread: a job still running is asked to abort (a
// polling one then ends at once) or waited for.
TEST_F(WorkerTest, DestroyingTheThreadObjectEndsTheJobAndTheThread)
{
    for (bool polling : {true, false}) {
        SCOPED_TRACE(polling ? "polling job" : "non-polling job");
        if (!worker)
            NewWorker();
        CPollingJob pollingJob(20000);
        CSlowJob slowJob(300);
        CImageProcessor* job = polling ? static_cast<CImageProcessor*>(&pollingJob) : &slowJob;
        worker->StartJob(sink.m_hWnd, job, nullptr, 0, 0, 100, 1);
        ASSERT_TRUE(PumpUntil([&] { return polling ? pollingJob.bStarted.load() : slowJob.bStarted.load(); }));

        HANDLE hThread = nullptr;
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), worker->m_hThread, ::GetCurrentProcess(), &hThread,
                                      SYNCHRONIZE, FALSE, 0));
        // on a thread of its own, so that a stop that hangs fails here instead
        WithinTenSeconds([&] { worker.reset(); }, "destroying the thread object");
        EXPECT_EQ((DWORD)WAIT_OBJECT_0, ::WaitForSingleObject(hThread, 0)) << "the thread still runs";
        ::CloseHandle(hThread);
        EXPECT_TRUE(polling ? pollingJob.bFinished.load() : slowJob.bFinished.load());
        PumpPending();
        sink.msgs.clear();
    }
}

TEST(Worker, AThreadNeverStartedStopsAtOnceAndRefusesJobs)
{
    CProcessThread worker;
    CEchoJob job;
    CJobSink sink;
    ASSERT_TRUE(sink.Create(&worker));
    EXPECT_EQ(1, worker.StartJob(sink.m_hWnd, &job, nullptr, 0, 0, 100, 1));
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_EQ(-1, worker.GetResult());
    worker.Stop();
    worker.Stop();
    sink.DestroyWindow();
}

}  // namespace
