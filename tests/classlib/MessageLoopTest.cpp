// The application's message loop: the pre-translate walk, idle processing with the temporary
// objects it frees, and timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestApp.h"

namespace {

typedef std::vector<std::string> Log;

class CWalkWnd : public CWnd {
public:
    CWalkWnd(Log* pLog, const char* name) : m_pLog(pLog), m_name(name) {}
    BOOL m_bConsume = FALSE;
    int m_nKeyDowns = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != WM_KEYDOWN)
            return FALSE;
        m_pLog->push_back(m_name);
        return m_bConsume;
    }

protected:
    void OnKeyDown(UINT, UINT, UINT) { ++m_nKeyDowns; }
    DECLARE_MESSAGE_MAP()

private:
    Log* m_pLog;
    std::string m_name;
};

BEGIN_MESSAGE_MAP(CWalkWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class PreTranslateWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        PumpPending();
        HWND hMain = MainWnd().m_hWnd;
        ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, hMain, (HMENU)1));
        ASSERT_TRUE(grandchild.CreateEx(0, nullptr, "grandchild", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, child.m_hWnd,
                                        (HMENU)1));
        ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, 0, 0, 50, 50, hMain, nullptr));
        ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
        MainWnd().preTranslated.clear();
    }

    // Posts a key to the window and lets the application's loop take it; answers the walk,
    // with the main window's part of it.
    Log Walk(CWnd& target)
    {
        log.clear();
        MainWnd().preTranslated.clear();
        target.PostMessage(WM_KEYDOWN, 'A', 0);
        PumpPending();
        Log all = log;
        all.insert(all.end(), MainWnd().preTranslated.begin(), MainWnd().preTranslated.end());
        return all;
    }

    Log log;
    CWalkWnd child{&log, "child"};
    CWalkWnd grandchild{&log, "grandchild"};
    CWalkWnd popup{&log, "popup"};
    CWalkWnd other{&log, "other"};
};

TEST_F(PreTranslateWalk, GoesFromTheTargetUpToTheMainWindow)
{
    EXPECT_EQ((Log{"grandchild", "child", "main"}), Walk(grandchild));
    EXPECT_EQ(1, grandchild.m_nKeyDowns);
}

TEST_F(PreTranslateWalk, StopsWhereAWindowConsumesTheMessage)
{
    child.m_bConsume = TRUE;
    EXPECT_EQ((Log{"grandchild", "child"}), Walk(grandchild));
    EXPECT_EQ(0, grandchild.m_nKeyDowns);
}

TEST_F(PreTranslateWalk, PopupsGoOnToTheirOwnerOutsidersGiveTheMainWindowALastChance)
{
    EXPECT_EQ((Log{"popup", "main"}), Walk(popup));
    EXPECT_EQ((Log{"other", "main"}), Walk(other));
}

class CQuitWnd : public CWnd {
public:
    Log* pLog = nullptr;

protected:
    LRESULT OnPing(WPARAM, LPARAM)
    {
        pLog->push_back("message");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

const UINT WM_PING = WM_USER + 40;

BEGIN_MESSAGE_MAP(CQuitWnd, CWnd)
    ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

TEST(MessageLoop, IdleRunsWhenTheQueueIsEmptyAndQuitEndsTheLoop)
{
    PumpPending();
    Log log;
    CQuitWnd wnd;
    wnd.pLog = &log;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "q", WS_CHILD, 0, 0, 10, 10, MainWnd().m_hWnd, (HMENU)1));
    wnd.PostMessage(WM_PING);
    theApp.onIdle = [&](LONG lCount) {
        log.push_back("idle " + std::to_string(lCount));
        if (lCount == 1)
            ::PostQuitMessage(3);
    };
    int code = theApp.Run();
    theApp.onIdle = nullptr;
    EXPECT_EQ(3, code);
    // idle work comes after the message; a stray system message may restart the count
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ("message", log.front());
    EXPECT_EQ((Log{"idle 0", "idle 1"}), Log(log.end() - 2, log.end()));
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(0u, log[i].compare(0, 5, "idle ")) << log[i];
}

// ---- temporary objects live until idle processing ----

TEST(MessageLoop, ATemporaryObjectLastsUntilIdleProcessing)
{
    PumpPending();
    // a window nobody made an object for
    HWND h = ::CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, h);
    ASSERT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    CWnd* p = CWnd::FromHandle(h);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(h, p->m_hWnd);
    EXPECT_EQ(p, CWnd::FromHandle(h));
    // an owner stored in the object tells this object from a fresh one for the same window
    p->SetOwner(&MainWnd());
    ::PostMessageA(h, WM_NULL, 0, 0);
    PumpPending();
    EXPECT_EQ(&MainWnd(), CWnd::FromHandle(h)->GetOwner()) << "gone before idle processing";

    Log log;
    bool bQuitPosted = false;
    theApp.onIdle = [&](LONG lCount) {
        if (bQuitPosted || lCount > 1)
            return;
        bool kept = CWnd::FromHandle(h)->GetOwner() == &MainWnd();
        log.push_back(std::to_string(lCount) + (kept ? " kept" : " fresh"));
        if (lCount == 1) {
            ::PostQuitMessage(0);
            bQuitPosted = true;
        }
    };
    theApp.Run();
    theApp.onIdle = nullptr;
    // the first round of idle work keeps them; the second frees them before the callback runs
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ("0 kept", log.front());
    EXPECT_EQ("1 fresh", log.back());
    ::DestroyWindow(h);
    AfxDeleteTempMaps();
}

// ---- timers ----

class CTimerWnd : public CWnd {
public:
    std::vector<UINT_PTR> fired;

protected:
    void OnTimer(UINT_PTR nIDEvent) { fired.push_back(nIDEvent); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Runs the loop until done() holds; false when it still does not after a generous while.
bool PumpUntil(const std::function<bool()>& done)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > 20000)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}

TEST(Timers, FireWithTheirIdUntilKilled)
{
    CTimerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "timers", WS_CHILD, 0, 0, 10, 10, MainWnd().m_hWnd, (HMENU)1));
    const UINT_PTR kStopped = 7, kRunning = 8;
    EXPECT_EQ(kStopped, wnd.SetTimer(kStopped, 10));
    EXPECT_EQ(kRunning, wnd.SetTimer(kRunning, 10));
    auto count = [&](UINT_PTR id) { return std::count(wnd.fired.begin(), wnd.fired.end(), id); };
    ASSERT_TRUE(PumpUntil([&] { return count(kStopped) >= 1 && count(kRunning) >= 1; }));
    for (UINT_PTR id : wnd.fired)
        EXPECT_TRUE(id == kStopped || id == kRunning) << id;

    EXPECT_TRUE(wnd.KillTimer(kStopped));
    const auto stoppedAt = count(kStopped), runningAt = count(kRunning);
    // The other timer, at the same rate, fires a few more times meanwhile. A WM_TIMER already
    // in the queue when the timer was killed may still come.
    ASSERT_TRUE(PumpUntil([&] { return count(kRunning) >= runningAt + 5; }));
    EXPECT_LE(count(kStopped), stoppedAt + 1);
    EXPECT_TRUE(wnd.KillTimer(kRunning));
    EXPECT_FALSE(wnd.KillTimer(kStopped));
}

}  // namespace
