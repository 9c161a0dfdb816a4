// The main frame's side of the Photoshop plug-ins: the picture a plug-in hands over, the
// installer, and the check of the installed plug-ins' versions.
#include "frame/MainFrame.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/PluginExchange.h"
#include "foundation/AppContext.h"
#include "frame/CmdInterpreter.h"

namespace {

// The name the plug-ins give the exchange file in the temporary folder.
const char kExchangeName[] = "fennlight.tmp";

BOOL FullPath(LPCSTR lpszPath, std::string* out)
{
    char buffer[1024];
    const DWORD n = ::GetFullPathNameA(lpszPath, sizeof buffer, buffer, nullptr);
    if (n == 0 || n >= sizeof buffer)
        return FALSE;
    out->assign(buffer, n);
    return TRUE;
}

}  // namespace

BOOL CMainFrame::IsPluginExchangeFile(LPCSTR lpszPath)
{
    char temp[512];
    const DWORD n = ::GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp)
        return FALSE;
    std::string own = temp;
    own += kExchangeName;
    std::string given, expected;
    return FullPath(lpszPath, &given) && FullPath(own.c_str(), &expected) &&
           ::lstrcmpiA(given.c_str(), expected.c_str()) == 0;
}

BOOL CMainFrame::ReadPluginImage(LPCSTR lpszPath)
{
    CLayerDoc read;
    int bpp = 3;
    if (ReadPluginExchange(lpszPath, &read, (DWORD)g_AppContext.m_ForeColor, &bpp) != PLUGIN_READ_OK)
        return FALSE;
    // The handed-over picture is the history's first step, as after every other open: the
    // first edit can then be undone.
    if (!AdoptDocument(&read))
        return FALSE;
    m_Cutout.m_nPluginBpp = bpp;
    // The plug-in finds its result at the same place; only the file a plug-in wrote goes, never
    // a file of the user's that was named by hand.
    if (IsPluginExchangeFile(lpszPath))
        remove(lpszPath);
    return TRUE;
}

void CMainFrame::InstallPsPlugins()
{
    std::string setup = (LPCSTR)g_AppContext.GetText("WorkDir");
    setup += "FennSetup.exe";
    // The shell takes the file as one name: no quoting is needed for blanks in the folder,
    // and the parameters are our own constant.
    s_pfnShellExecute(m_hWnd, "open", setup.c_str(), "FromTW", nullptr, SW_SHOW);
}

void CMainFrame::CheckOldPlugins()
{
    std::string ini = (LPCSTR)g_AppContext.GetText("WorkDir");
    ini += "RodiZavur.ini";
    char folder[512];
    if (!ReadInstalledPluginFolder(ini.c_str(), folder, sizeof folder))
        return;
    for (const char* name : {"Fenn_blue.8bf", "Fenn_inout.8bf"}) {
        std::string path = folder;
        path += "\\";
        path += name;
        DWORD handle = 0;
        const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (size == 0)
            continue;
        std::vector<char> info(size > 4096 ? size : 4096);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT len = 0;
        if (!::GetFileVersionInfoA(path.c_str(), 0, (DWORD)info.size(), info.data()) ||
            !::VerQueryValueA(info.data(), "\\", (void**)&fixed, &len) || !fixed || len < sizeof(VS_FIXEDFILEINFO))
            continue;
        if (IsPluginVersionCurrent(fixed->dwProductVersionMS))
            continue;
        if (m_Cutout.m_bPluginMode) {
            MessageBox(g_AppContext.GetText("oldplugin"), nullptr, MB_OK | MB_ICONEXCLAMATION);
            EndProcess(0);
            return;
        }
        MessageBox(g_AppContext.GetText("oldplugindetect"), nullptr, MB_OK | MB_ICONEXCLAMATION);
        InstallPsPlugins();
        return;
    }
}
