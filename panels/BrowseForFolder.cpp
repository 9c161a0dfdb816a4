#include "panels/BrowseForFolder.h"

#include <shlobj.h>

#include <string>

namespace {

// The folder the browser opens at: the callback reads it when the browser has come up. Only
// one browser runs at a time (it is modal), so one copy is enough.
std::string g_strInitialFolder;

// An item list of the shell, freed by the shell's allocator.
void FreeItem(LPITEMIDLIST pidl)
{
    if (pidl)
        ::CoTaskMemFree(pidl);
}

// The item of a folder path, parsed from the desktop; NULL when the shell does not know it.
LPITEMIDLIST ParseFolder(LPCSTR pszPath)
{
    IShellFolder* pDesktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&pDesktop)) || !pDesktop)
        return nullptr;
    LPITEMIDLIST pidl = nullptr;
    const int n = ::MultiByteToWideChar(CP_ACP, 0, pszPath, -1, nullptr, 0);
    if (n > 0) {
        std::wstring wide((size_t)n, L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, pszPath, -1, &wide[0], n);
        ULONG eaten = 0;
        if (FAILED(pDesktop->ParseDisplayName(nullptr, nullptr, &wide[0], &eaten, &pidl, nullptr)))
            pidl = nullptr;
    }
    pDesktop->Release();
    return pidl;
}

}  // namespace

BOOL BrowseForFolder(CString& strPath, LPCSTR pszTitle, HWND hOwner, LPCSTR pszRoot, LPCSTR pszInitial)
{
    // the shell's browser needs COM on this thread; a thread that has it already keeps it
    const HRESULT hrInit = ::OleInitialize(nullptr);

    char szDisplay[MAX_PATH] = "";
    BROWSEINFOA bi = {};
    bi.hwndOwner = hOwner;
    bi.pszDisplayName = szDisplay;
    bi.lpszTitle = pszTitle;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    bi.lpfn = BrowseCallbackProc;
    LPITEMIDLIST pidlRoot = (pszRoot && *pszRoot) ? ParseFolder(pszRoot) : nullptr;
    bi.pidlRoot = pidlRoot;
    if (pszInitial && *pszInitial) {
        g_strInitialFolder = pszInitial;
        bi.lParam = 1;  // the callback is told that an initial folder was given
    } else {
        g_strInitialFolder.clear();
        bi.lParam = 0;
    }

    BOOL bResult = FALSE;
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
    if (!pidl) {
        strPath.Empty();
    } else {
        char szPath[MAX_PATH] = "";
        if (::SHGetPathFromIDListA(pidl, szPath)) {
            strPath = szPath;
            bResult = TRUE;
        }
        FreeItem(pidl);
    }
    FreeItem(pidlRoot);
    if (SUCCEEDED(hrInit))
        ::OleUninitialize();
    return bResult;
}

int CALLBACK BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData)
{
    switch (uMsg) {
    case BFFM_INITIALIZED:
        if (lpData && !g_strInitialFolder.empty())
            ::SendMessageA(hWnd, BFFM_SETSELECTIONA, TRUE, (LPARAM)g_strInitialFolder.c_str());
        break;
    case BFFM_SELCHANGED: {
        char szPath[MAX_PATH] = "";
        if (lParam && ::SHGetPathFromIDListA((LPCITEMIDLIST)lParam, szPath))
            ::SendMessageA(hWnd, BFFM_SETSTATUSTEXTA, 0, (LPARAM)szPath);
        break;
    }
    default:
        break;
    }
    return 0;
}
