// Hosting an ActiveX control: the web browser made in a window and in a dialog's placeholder,
// and the ways making one fails. The test prefix has no HTML engine, so the browser may be
// unavailable or show nothing; what must hold is that every path leaves a consistent window.
#include <gtest/gtest.h>

#include <process.h>

#include "TestApp.h"
#include "TestResource.h"

namespace {

const CLSID kNoSuchControl = {0x0badf00d, 0x1234, 0x5678, {0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78}};

int ChildCount(HWND hWnd)
{
    int n = 0;
    for (HWND h = ::GetTopWindow(hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT))
        ++n;
    return n;
}

struct NoContainerResult {
    BOOL made = TRUE;
    HWND hWnd = (HWND)1;
    int children = -1;
};

unsigned __stdcall TryBrowserWithoutContainer(void* p)
{
    NoContainerResult* r = static_cast<NoContainerResult*>(p);
    CWnd host;
    host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    CWebBrowser browser;
    r->made = browser.Create("browser", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &host, 1);
    r->hWnd = browser.m_hWnd;
    r->children = ChildCount(host.m_hWnd);
    return 0;
}

TEST(ControlContainer, WithoutTheContainerNoControlIsMade)
{
    // a thread of its own, on which the container was never enabled
    NoContainerResult result;
    HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, TryBrowserWithoutContainer, &result, 0, nullptr);
    ASSERT_NE(nullptr, h);
    ::WaitForSingleObject(h, INFINITE);
    ::CloseHandle(h);
    EXPECT_FALSE(result.made);
    EXPECT_EQ(nullptr, result.hWnd);
    EXPECT_EQ(0, result.children);
}

unsigned __stdcall EnableThenEnd(void* pResult)
{
    HRESULT* r = (HRESULT*)pResult;
    AfxEnableControlContainer();
    AfxEnableControlContainer();  // a second call adds nothing to end
    AfxTermControlContainer();
    // OLE is gone from the thread: initialising it anew is a first time again (S_OK, not S_FALSE)
    r[0] = AfxControlContainerEnabled() ? E_FAIL : S_OK;
    r[1] = ::OleInitialize(nullptr);
    if (SUCCEEDED(r[1]))
        ::OleUninitialize();
    return 0;
}

TEST(ControlContainer, EndingTheContainerEndsOleOnItsThread)
{
    HRESULT result[2] = {E_FAIL, E_FAIL};
    HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, EnableThenEnd, result, 0, nullptr);
    ASSERT_NE(nullptr, h);
    ::WaitForSingleObject(h, INFINITE);
    ::CloseHandle(h);
    EXPECT_EQ(S_OK, result[0]);
    EXPECT_EQ(S_OK, result[1]);
}

TEST(ControlContainer, AControlThatCannotBeMadeLeavesNoWindow)
{
    AfxEnableControlContainer();
    ASSERT_TRUE(AfxControlContainerEnabled());
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 200, 200, MainWnd().m_hWnd, nullptr));
    COleControlWnd control;
    EXPECT_FALSE(control.CreateControl(kNoSuchControl, "none", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &host, 9));
    EXPECT_EQ(nullptr, control.m_hWnd);
    EXPECT_FALSE(control.HasControl());
    EXPECT_EQ(0, ChildCount(host.m_hWnd));
}

TEST(ControlContainer, BrowserIsMadeNavigatesAndGoesWithItsWindow)
{
    AfxEnableControlContainer();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, MainWnd().m_hWnd, nullptr));
    CWebBrowser browser;
    if (!browser.Create("browser", WS_CHILD | WS_VISIBLE, RECT{5, 5, 295, 195}, &host, IDC_BROWSER)) {
        // no browser here: nothing is left behind and nothing can be loaded
        EXPECT_EQ(nullptr, browser.m_hWnd);
        EXPECT_EQ(0, ChildCount(host.m_hWnd));
        EXPECT_FALSE(browser.Navigate("about:blank"));
        EXPECT_FALSE(browser.Stop());
        return;
    }
    EXPECT_TRUE(browser.HasControl());
    EXPECT_EQ(IDC_BROWSER, browser.GetDlgCtrlID());
    // loading may fail without an HTML engine; it must not take the window with it
    browser.Navigate("about:blank");
    PumpPending();
    browser.Stop();
    browser.MoveWindow(0, 0, 150, 100);
    EXPECT_TRUE(browser.IsWindow());
    EXPECT_TRUE(browser.DestroyWindow());
    EXPECT_FALSE(browser.HasControl());
    EXPECT_FALSE(browser.Navigate("about:blank"));
}

class CBrowserDlg : public CDialog {
public:
    CBrowserDlg() : CDialog(IDD_BROWSERHOST) {}
    CWebBrowser m_browser;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_BROWSER, m_browser); }
};

TEST(ControlContainer, ADialogsPlaceholderBecomesTheBrowser)
{
    AfxEnableControlContainer();
    CBrowserDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_BROWSERHOST, &MainWnd()));
    ASSERT_NE(nullptr, dlg.m_browser.m_hWnd) << "bound to the placeholder";
    EXPECT_EQ(IDC_BROWSER, dlg.m_browser.GetDlgCtrlID());
    if (dlg.m_browser.HasControl()) {
        // the control sits inside the placeholder
        EXPECT_GT(ChildCount(dlg.m_browser.m_hWnd), 0);
        EXPECT_TRUE(dlg.m_browser.GetStyle() & WS_CLIPCHILDREN);
    } else {
        EXPECT_FALSE(dlg.m_browser.Navigate("about:blank"));
    }
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.m_browser.HasControl());
}

}  // namespace
