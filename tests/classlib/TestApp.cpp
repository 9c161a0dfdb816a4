#include "TestApp.h"

#include <gtest/gtest.h>

// Constructed before every other static object, whichever library the linker puts first: the
// foundation's global objects use the application's profile file name up to their own
// destruction at exit, which therefore has to come before the application object's.
CTestApp theApp __attribute__((init_priority(200)));

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_TEST_APP_COMMAND, OnTestCommand)
END_MESSAGE_MAP()

BOOL CTestApp::OnIdle(LONG lCount)
{
    BOOL more = CWinApp::OnIdle(lCount);
    if (onIdle)
        onIdle(lCount);
    return more;
}

void CTestApp::OnTestCommand()
{
    ++m_nTestCommands;
}

BOOL CTestMainWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN)
        preTranslated.push_back("main");
    return FALSE;
}

CTestMainWnd& MainWnd()
{
    static CTestMainWnd* p = [] {
        auto* w = new CTestMainWnd;
        w->CreateEx(0, nullptr, "Fennlight test main window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                    nullptr, nullptr);
        theApp.m_pMainWnd = w;
        return w;
    }();
    return *p;
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        theApp.PumpMessage();
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    const DWORD end = ::GetTickCount() + ms;
    while (!done()) {
        if ((int)(end - ::GetTickCount()) <= 0)
            return false;
        PumpPending();
        ::Sleep(10);
    }
    return true;
}

namespace {
thread_local MessageBoxAnswerer* t_pAnswerer = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char cmdLine[] = "";
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleA(nullptr), nullptr, cmdLine, SW_SHOWNORMAL));
        ASSERT_TRUE(MainWnd().m_hWnd != nullptr);
        PumpPending();
    }
};

const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);
}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer()
{
    t_pAnswerer = this;
    m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    ::UnhookWindowsHookEx(m_hHook);
    t_pAnswerer = nullptr;
}

// Watches for a dialog that has just been initialised (so its text is there) and is not one of
// the tests' own dialogs: a message box. Answers it by a posted click, which its own loop takes.
LRESULT CALLBACK MessageBoxAnswerer::Hook(int nCode, WPARAM wParam, LPARAM lParam)
{
    MessageBoxAnswerer* self = t_pAnswerer;
    const CWPRETSTRUCT* p = (const CWPRETSTRUCT*)lParam;
    if (self && nCode == HC_ACTION && p->message == WM_INITDIALOG && !CWnd::FromHandlePermanent(p->hwnd)) {
        HWND h = p->hwnd;
        char cls[32] = "";
        ::GetClassNameA(h, cls, sizeof(cls));
        if (strcmp(cls, "#32770") == 0) {
            Box box;
            char buf[512] = "";
            ::GetWindowTextA(h, buf, sizeof(buf));
            box.caption = buf;
            buf[0] = 0;
            ::GetDlgItemTextA(h, 0xFFFF, buf, sizeof(buf));
            box.text = buf;
            box.hOwner = ::GetWindow(h, GW_OWNER);
            box.bOwnerEnabled = box.hOwner && ::IsWindowEnabled(box.hOwner);
            self->boxes.push_back(box);
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
        }
    }
    return ::CallNextHookEx(self ? self->m_hHook : nullptr, nCode, wParam, lParam);
}
