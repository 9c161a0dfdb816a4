// FennSetup: writes the two filter plug-ins it carries into the host's plug-in folder, records
// the folder in "RodiZavur.ini" beside itself, and removes them again. "FromTW" shows the
// dialog, "un" removes, anything else ends at once.
#include <windows.h>
#include <shlobj.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "pssetup/SetupCore.h"
#include "pssetup/resource.h"

// Found and filled in by the packaging step after the link (pack-plugins.py looks for the
// marker); kept in written data, and read through a volatile copy so that the compiler cannot
// take the zeros it starts with for the values the program runs with.
__attribute__((used)) volatile setup::EmbeddedPlugins g_EmbeddedPlugins = {
    {'F', 'e', 'n', 'n', 'P', 'k', 'g', '1'}, 0, 0, 0};

namespace {

const char kInstallCaption[] = "安装为Photoshop插件";
const char kDamaged[] = "安装文件被损坏";
const char kCannotWrite[] = "不能写入目标文件";
const char kInstalled[] = "安装成功！";
const char kNotFound[] = "没有找到Photoshop，请手工指定";

// Gives an empty string when the call fails or the path does not fit. A full buffer makes
// GetModuleFileNameA return the size it was given, here MAX_PATH, so n < MAX_PATH also turns away
// a path that was cut short.
std::string ModulePath()
{
    char path[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n && n < MAX_PATH ? std::string(path) : std::string();
}

// The folder browser: returns the folder chosen, or empty.
std::string BrowseForFolder(HWND hOwner, const char* pszTitle)
{
    char name[MAX_PATH] = {};
    BROWSEINFOA bi = {};
    bi.hwndOwner = hOwner;
    bi.pszDisplayName = name;
    bi.lpszTitle = pszTitle;
    // Limits the choice to real file-system folders, since anything else has no path for
    // SHGetPathFromIDListA to return.
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
    // A null list means the user cancelled. Otherwise the list belongs to the caller and is freed
    // below, whether or not it converts to a path.
    if (!pidl)
        return std::string();
    char path[MAX_PATH] = {};
    const BOOL ok = ::SHGetPathFromIDListA(pidl, path);
    ::CoTaskMemFree(pidl);
    return ok ? std::string(path) : std::string();
}

// The dialog is also the search's ISearchUi, so FindPhotoshop asks its question and delivers its
// folder straight into this window. The edit field holds the current path. m_strPath is a copy
// that TakeField refreshes before it is used.
class CFennSetupDlg : public setup::ISearchUi {
public:
    std::string m_strPath;
    HICON m_hIcon = nullptr;

    explicit CFennSetupDlg(std::string profile) : m_strProfile(std::move(profile))
    {
        // LoadIconA returns a shared icon, which must not be destroyed, hence no destructor.
        m_hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    }

    INT_PTR DoModal()
    {
        // Passes this to DlgProc through WM_INITDIALOG. The call returns only after EndDialog, so
        // an object on the caller's stack lives long enough.
        return ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FENNSETUP_DIALOG), nullptr,
                                 DlgProc, (LPARAM)this);
    }

    bool AskInstallHere(const std::string& folder) override
    {
        std::string text = "找到一个Photoshop版本:" + folder + "\n安装到此Photoshop下吗?";
        return ::MessageBoxA(m_hWnd, text.c_str(), "Setup", MB_YESNO) == IDYES;
    }

    // Sets the field as well as the member, because OnOK reads the path back from the field.
    void SetPluginFolder(const std::string& folder) override
    {
        m_strPath = folder;
        ::SetDlgItemTextA(m_hWnd, IDC_PLUGIN_PATH, m_strPath.c_str());
    }

private:
    HWND m_hWnd = nullptr;
    std::string m_strProfile;

    static INT_PTR CALLBACK DlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_INITDIALOG)
            ::SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
        CFennSetupDlg* self = (CFennSetupDlg*)::GetWindowLongPtrA(hWnd, DWLP_USER);
        // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG has stored the
        // pointer. They get the default handling.
        if (!self)
            return FALSE;
        switch (msg) {
        case WM_INITDIALOG:
            self->m_hWnd = hWnd;
            return self->OnInitDialog();
        case WM_PAINT:
            return self->OnPaint();
        // A dialog procedure cannot return the icon directly: the value goes into DWLP_MSGRESULT,
        // and TRUE says that it is there.
        case WM_QUERYDRAGICON:
            ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, (LONG_PTR)self->m_hIcon);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                self->OnOK();
                return TRUE;
            case IDCANCEL:
                ::EndDialog(hWnd, IDCANCEL);
                return TRUE;
            case IDC_BROWSE:
                self->OnBrowse();
                return TRUE;
            case IDC_AUTO_SEARCH:
                self->OnAutoSearch();
                return TRUE;
            }
            break;
        }
        return FALSE;
    }

    BOOL OnInitDialog()
    {
        ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, (LPARAM)m_hIcon);
        ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, (LPARAM)m_hIcon);
        ::SetDlgItemTextA(m_hWnd, IDC_PLUGIN_PATH, m_strPath.c_str());
        // TRUE lets the dialog manager give the focus to the first control.
        return TRUE;
    }

    BOOL OnPaint()
    {
        // Only the minimised window is drawn here. FALSE leaves normal painting, including
        // BeginPaint, to the dialog manager.
        if (!::IsIconic(m_hWnd))
            return FALSE;
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        // Centres the icon: a client width of 36 and an icon of 32 give (36 - 32 + 1) / 2 = 2.
        const int x = (rc.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rc.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(hdc, x, y, m_hIcon);
        ::EndPaint(m_hWnd, &ps);
        return TRUE;
    }

    void TakeField()
    {
        char text[MAX_PATH + 1] = {};
        ::GetDlgItemTextA(m_hWnd, IDC_PLUGIN_PATH, text, sizeof text);
        m_strPath = text;
    }

    void Message(const char* text) { ::MessageBoxA(m_hWnd, text, kInstallCaption, MB_OK); }

    // Closes the dialog only after both the files and the record are written. Each failure shows
    // its message and leaves the dialog open for another folder.
    void OnOK()
    {
        TakeField();
        // InstallPlugins appends a backslash to the folder, so an empty one would mean the root of
        // the current drive.
        if (m_strPath.empty())
            return;
        // The fields are copied one by one because the volatile source has no implicit struct
        // copy. The marker stays unset, as InstallPlugins does not read it.
        setup::EmbeddedPlugins table;
        table.offset = g_EmbeddedPlugins.offset;
        table.blueLength = g_EmbeddedPlugins.blueLength;
        table.inoutLength = g_EmbeddedPlugins.inoutLength;
        const std::string exe = ModulePath();
        switch (setup::InstallPlugins(exe.c_str(), table, m_strPath.c_str())) {
        case setup::kInstalled:
            break;
        case setup::kNothingEmbedded:  // an installer without plug-ins installs nothing
        case setup::kDamaged:
            Message(kDamaged);
            return;
        case setup::kCannotWrite:
            Message(kCannotWrite);
            return;
        }
        // Without the record neither the removal nor the editor's version check finds the
        // plug-ins: the install has not succeeded.
        if (!::WritePrivateProfileStringA("Install", "Path", m_strPath.c_str(), m_strProfile.c_str())) {
            Message(kCannotWrite);
            return;
        }
        Message(kInstalled);
        ::EndDialog(m_hWnd, IDOK);
    }

    void OnBrowse()
    {
        TakeField();
        const std::string folder = BrowseForFolder(m_hWnd, "Locate Photoshop plugin path");
        if (!folder.empty())
            SetPluginFolder(folder);
    }

    void OnAutoSearch()
    {
        // Tries fixed drives from C to Y and stops at the first one where a plug-in folder was
        // chosen. Starting at depth 0, the search reaches two levels below Program Files, as in
        // C:\Program Files\A\B\Photoshop.exe. Answering No lets it go on, so the "not found"
        // message can also follow a refusal.
        for (char drive = 'C'; drive <= 'Y'; ++drive) {
            char root[4] = {drive, ':', '\\', 0};
            if (::GetDriveTypeA(root) != DRIVE_FIXED)
                continue;
            if (setup::FindPhotoshop(std::string(root) + "Program Files", 0, *this))
                return;
        }
        Message(kNotFound);
    }
};

class CFennSetupApp {
public:
    explicit CFennSetupApp(const char* cmdLine) : m_lpCmdLine(cmdLine ? cmdLine : "") {}

    BOOL InitInstance()
    {
        // Must come first: both the removal and the dialog use the profile path set here.
        SetProfileToIni();
        // The whole command line must match exactly, so "UN" or "un" with a trailing blank does
        // nothing.
        if (strcmp(m_lpCmdLine, "un") == 0) {
            // Stays empty when no install was recorded, and RemovePlugins then deletes nothing.
            char folder[MAX_PATH + 1] = {};
            ::GetPrivateProfileStringA("Install", "Path", "", folder, sizeof folder, m_strProfile.c_str());
            setup::RemovePlugins(folder);
        } else if (strcmp(m_lpCmdLine, "FromTW") == 0) {
            CFennSetupDlg dlg(m_strProfile);
            dlg.DoModal();
        }
        return FALSE;
    }

private:
    const char* m_lpCmdLine;
    std::string m_strProfile;

    void SetProfileToIni() { m_strProfile = setup::ProfilePath(ModulePath().c_str()); }
};

}  // namespace

// The exit code is 0 whatever happened, so a caller cannot tell from it whether anything was
// installed or removed.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int)
{
    CFennSetupApp app(lpCmdLine);
    app.InitInstance();
    return 0;
}
