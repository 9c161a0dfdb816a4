// The test program's entry. Under Wine it first moves itself onto a virtual desktop of its own
// ("e2e", 1280 x 1024) and runs there, handing back the exit code: on the bare X screen that the
// tests get (Xvfb, no window manager) Wine leaves captions and borders undrawn, a frame cannot be
// resized by its corner and "maximised" does not fill the screen, while on a Wine virtual desktop
// Wine itself draws and drives them as Windows does. The editor started by the scenarios inherits
// the desktop.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kDesktop[] = "e2e";
const char kDesktopSize[] = "1280x1024";

bool UnderWine()
{
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

bool OnOwnDesktop()
{
    char name[256] = "";
    DWORD n = 0;
    HDESK desk = ::GetThreadDesktop(::GetCurrentThreadId());
    return desk && ::GetUserObjectInformationA(desk, UOI_NAME, name, sizeof name, &n) && !_stricmp(name, kDesktop);
}

// Runs this same command line again on the virtual desktop and answers its exit code.
int RunOnOwnDesktop()
{
    // Wine sizes a named desktop by this value when it first makes it.
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExA(key, kDesktop, 0, REG_SZ, (const BYTE*)kDesktopSize, sizeof kDesktopSize);
        ::RegCloseKey(key);
    }
    std::string cmd = ::GetCommandLineA();
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.lpDesktop = (LPSTR)kDesktop;
    PROCESS_INFORMATION pi;
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "e2e: cannot start on the virtual desktop (error %lu)\n", ::GetLastError());
        return 1;
    }
    // Each scenario bounds its own waits; the whole run is bounded here too, below ctest's
    // timeout, so that a run ended from outside leaves no scenarios (and their editors) behind.
    DWORD code = 1;
    if (::WaitForSingleObject(pi.hProcess, 840 * 1000) == WAIT_TIMEOUT) {
        fprintf(stderr, "e2e: the scenarios ran past 14 minutes\n");
        ::TerminateProcess(pi.hProcess, 1);
        ::WaitForSingleObject(pi.hProcess, 10000);
    }
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return (int)code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (UnderWine() && !OnOwnDesktop())
        return RunOnOwnDesktop();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
