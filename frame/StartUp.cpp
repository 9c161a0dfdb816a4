#include "frame/StartUp.h"

#include <cstring>

#include "frame/SplashDlg.h"
#include "res/resource.h"

namespace {

const char APP_KEY[] = "SOFTWARE\\MORVANE\\Fennlight";
const char APP_PATH_VALUE[] = "ApplicationPath";
const DWORD PATH_BUFFER = 512;

}  // namespace

void RegisterApplicationPath()
{
    char path[PATH_BUFFER];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, PATH_BUFFER);
    // A path cut short by the buffer would send the plug-ins nowhere: better to leave the
    // stored value as it is.
    if (n == 0 || n >= PATH_BUFFER)
        return;

    HKEY hKey = nullptr;
    if (::RegOpenKeyA(HKEY_LOCAL_MACHINE, APP_KEY, &hKey) == ERROR_SUCCESS) {
        // One byte more than the size passed in, always zero: a stored value without its
        // terminating zero still ends inside the buffer.
        char stored[PATH_BUFFER + 1] = {};
        LONG size = (LONG)PATH_BUFFER;
        const LONG r = ::RegQueryValueA(hKey, APP_PATH_VALUE, stored, &size);
        ::RegCloseKey(hKey);
        // Windows paths are the same path whatever their letter case.
        if (r == ERROR_SUCCESS && _stricmp(stored, path) == 0)
            return;
    }

    if (::RegCreateKeyA(HKEY_LOCAL_MACHINE, APP_KEY, &hKey) != ERROR_SUCCESS)
        return;
    ::RegSetValueA(hKey, APP_PATH_VALUE, REG_SZ, path, (DWORD)strlen(path) + 1);
    ::RegCloseKey(hKey);
}

void StartSplash(CSplashDlg& splash, LPCSTR lpszCmdLine)
{
    if (!splash.Create(CSplashDlg::IDD))
        return;
    if (!lpszCmdLine || !*lpszCmdLine) {
        splash.ShowWindow(SW_SHOW);
        // drawn now, while the main window is being made
        splash.UpdateWindow();
    }
}

BOOL LoadMainFrame(CWinApp* pApp, CFrameWnd* pFrame)
{
    pApp->m_pMainWnd = pFrame;
    if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        // The frame is gone (it deletes itself with its window), and as the main window it
        // asked the message loop to end: that request would close our message box at once.
        pApp->m_pMainWnd = nullptr;
        MSG msg;
        ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        // The topmost splash would hide the message.
        if (g_SplashDlg.GetSafeHwnd())
            g_SplashDlg.ShowWindow(SW_HIDE);
        AfxMessageBox("无法创建 Fennlight 的主窗口，程序将退出。\n\n"
                      "程序文件夹中的 skin 文件夹可能不完整，请重新安装 Fennlight。",
                      MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    pFrame->UpdateWindow();
    return TRUE;
}
