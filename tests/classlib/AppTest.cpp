// The application's profile settings and worker threads with their own message loops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TestApp.h"
#include "tests/common/TestUtil.h"

namespace {

TEST(Profile, SettingsRoundTripThroughTheIniFile)
{
    std::string path = testutil::ScratchPath("profile.ini");
    LPCSTR saved = theApp.m_pszProfileName;
    // a program replaces the name with its own heap copy, as the application context does
    theApp.m_pszProfileName = _strdup(path.c_str());

    EXPECT_TRUE(theApp.WriteProfileInt("Int", "ForeColor", (int)0xFF123456));
    EXPECT_EQ(0xFF123456u, theApp.GetProfileInt("Int", "ForeColor", 0));
    EXPECT_EQ(9u, theApp.GetProfileInt("Int", "Missing", 9));
    std::string longValue(6000, 'x');  // longer than a first read buffer
    EXPECT_TRUE(theApp.WriteProfileString("Str", "Long", longValue.c_str()));
    EXPECT_STREQ(longValue.c_str(), theApp.GetProfileString("Str", "Long"));
    EXPECT_STREQ("dflt", theApp.GetProfileString("Str", "Missing", "dflt"));

    free((void*)theApp.m_pszProfileName);
    theApp.m_pszProfileName = saved;
}

const UINT WM_WORK = WM_USER + 70;

class CWorkerThread : public CWinThread {
public:
    CWorkerThread() { m_bAutoDelete = FALSE; }
    WPARAM m_received = 0;
    DWORD m_nRanOn = 0;

    BOOL InitInstance() override { return TRUE; }  // run the message loop

protected:
    void OnWork(WPARAM wParam, LPARAM)
    {
        m_received = wParam;
        m_nRanOn = ::GetCurrentThreadId();
        ::PostQuitMessage(9);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkerThread, CWinThread)
    ON_THREAD_MESSAGE(WM_WORK, OnWork)
END_MESSAGE_MAP()

TEST(WorkerThread, ThreadMessagesReachItsMapAndQuitEndsIt)
{
    CWorkerThread worker;
    ASSERT_TRUE(worker.CreateThread());
    // the thread makes its queue as it starts; until then a post is refused
    while (!worker.PostThreadMessage(WM_WORK, 42, 0))
        ::Sleep(1);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(worker.m_hThread, INFINITE));
    DWORD code = 0;
    ::GetExitCodeThread(worker.m_hThread, &code);
    EXPECT_EQ(9u, code);
    EXPECT_EQ(42u, worker.m_received);
    EXPECT_EQ(worker.m_nThreadID, worker.m_nRanOn);
    EXPECT_NE(::GetCurrentThreadId(), worker.m_nRanOn);
}

}  // namespace
