#include "foundation/AppContext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "imaging/ByteOrder.h"
#include "foundation/ProcessThread.h"
#include "foundation/ProgressStatusBar.h"

const char PhotoProgramFlagFile::ProgramName[] = "Lumenpad.exe";

namespace {

// The running executable's full path; empty when it cannot be had.
void GetExePath(char (&path)[512])
{
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    if (n == 0 || n >= sizeof(path))
        path[0] = 0;
    path[sizeof(path) - 1] = 0;
}

}  // namespace

CAppContext::CAppContext()
    : m_szWorkDir(), m_szProfile(), m_CompositeDoc(TRUE), m_szDocPath(), m_pProcessThread(nullptr),
      m_pLayerHistory(nullptr), m_pCutoutHistory(nullptr), m_szPhotoProgram(), m_bFramePending(0), m_ForeColor(0)
{
}

// The interpreter's commands are the frame's; the context only holds it.
CCmdInterpreter::~CCmdInterpreter()
{
}

CAppContext::~CAppContext()
{
    // The next start reads back only the colour, not the top byte.
    WriteInt("ForeColor", m_ForeColor & 0xFFFFFF);
    delete m_pLayerHistory;
    m_pLayerHistory = nullptr;
    delete m_pCutoutHistory;
    m_pCutoutHistory = nullptr;
}

int CAppContext::Init()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp) {
        free((void*)pApp->m_pszProfileName);
        pApp->m_pszProfileName = nullptr;
    }
    InitWorkDir();
    snprintf(m_szProfile, sizeof(m_szProfile), "%sFennlight.ini", m_szWorkDir);
    if (pApp)
        pApp->m_pszProfileName = _strdup(m_szProfile);

    LoadDefaultTexts();

    m_pProcessThread = &g_ProcessThread;
    g_ProcessThread.CreateThread(0, 0, nullptr);

    m_ForeColor = GetInt("ForeColor", 0);

    m_pLayerHistory = new (std::nothrow) CLayerHistory;
    if (!m_pLayerHistory || !m_pLayerHistory->Init())
        return 0;
    m_pCutoutHistory = new (std::nothrow) CCutoutHistory;
    if (!m_pCutoutHistory || !m_pCutoutHistory->Init())
        return 0;

    FindPhotoProgram();

    // The earlier product's key also names the running editor.
    char exe[512];
    GetExePath(exe);
    HKEY hKey = nullptr;
    LONG r = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trimwell", 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_SET_VALUE, nullptr, &hKey, nullptr);
    if (r == ERROR_SUCCESS) {
        r = ::RegSetValueExA(hKey, nullptr, 0, REG_SZ, (const BYTE*)exe, (DWORD)strlen(exe) + 1);
        ::RegCloseKey(hKey);
    }
    if (r != ERROR_SUCCESS)
        AfxMessageBox(GetTextBuf("Reg_error"), MB_OK);

    CString path;
    path.Format("%sskin\\btnst.bmp", (LPCSTR)GetText("Workdir"));
    if (g_ButtonSkin.LoadFromFile(path) != 0)
        return 0;
    g_pButtonSkin = &g_ButtonSkin;
    return 1;
}

void CAppContext::InitWorkDir()
{
    char exe[512];
    GetExePath(exe);
    InitWorkDirFrom(exe);
}

void CAppContext::InitWorkDirFrom(LPCSTR lpszExePath)
{
    // Drive and directory: everything up to the last separator. The walk goes by characters,
    // since the second byte of a double-byte character can be a backslash.
    const char* end = lpszExePath;
    for (const char* p = lpszExePath; *p; p = ::CharNextA(p)) {
        if (*p == '\\' || *p == '/')
            end = p + 1;
        else if (p == lpszExePath + 1 && *p == ':')
            end = p + 1;
    }
    size_t n = (size_t)(end - lpszExePath);
    if (n >= sizeof(m_szWorkDir))
        n = 0;
    memcpy(m_szWorkDir, lpszExePath, n);
    m_szWorkDir[n] = 0;
}

int CAppContext::GetInt(LPCSTR lpszKey, int nDefault)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? (int)pApp->GetProfileInt("Int", lpszKey, nDefault) : nDefault;
}

BOOL CAppContext::WriteInt(LPCSTR lpszKey, int nValue)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->WriteProfileInt("Int", lpszKey, nValue) : FALSE;
}

BOOL CAppContext::WriteString(LPCSTR lpszKey, LPCSTR lpszValue)
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->WriteProfileString("Str", lpszKey, lpszValue) : FALSE;
}

CString CAppContext::GetSkinPath(LPCSTR lpszFile)
{
    CString path;
    path.Format("%sskin\\%s", m_szWorkDir, lpszFile);
    return path;
}

void CAppContext::SetProgress(int nPercent)
{
    // Called by the worker too, while the frame may be destroying the bar: the pointer is read
    // and called through under the lock that the bar's constructor and destructor take. From
    // another thread the call only stores the value and posts, so the lock is held briefly.
    g_StatusBarLock.Lock();
    if (g_pStatusBar)
        g_pStatusBar->SetProgress(nPercent);
    g_StatusBarLock.Unlock();
}

int CAppContext::ShowProgress(int kind, int value)
{
    if (kind == 1)
        g_AppContext.SetProgress(value);
    return 0;
}

BOOL PhotoProgramFlagFile::GetProgramPath(const BYTE* data, size_t size, char* path)
{
    path[0] = 0;
    // A shorter file holds no version, or no whole folder: nothing to start.
    if (size < (size_t)Size)
        return FALSE;
    const BYTE* v = data + VersionOffset;
    const int32_t version = (int32_t)GetLe32(v);
    if (version < MinVersion)
        return FALSE;
    const char* folder = (const char*)data + FolderOffset;
    const char* zero = (const char*)memchr(folder, 0, FolderSize);
    if (!zero)
        return FALSE;
    const size_t n = (size_t)(zero - folder);
    if (n + sizeof(ProgramName) > 512)
        return FALSE;
    // The program is started later, from whatever folder is current then: only a folder from
    // a drive's root or on a network share names the same file both times.
    const char d = folder[0];
    const bool driveRoot = n >= 3 && ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) && folder[1] == ':' &&
                           folder[2] == '\\';
    const bool share = n >= 2 && folder[0] == '\\' && folder[1] == '\\';
    if (!driveRoot && !share)
        return FALSE;
    memcpy(path, folder, n);
    memcpy(path + n, ProgramName, sizeof(ProgramName));
    return TRUE;
}

CProcessThread* CAppContext::Worker()
{
    return m_pProcessThread ? m_pProcessThread : &g_ProcessThread;
}

void CAppContext::FindPhotoProgram()
{
    char dir[MAX_PATH];
    UINT n = ::GetSystemDirectoryA(dir, sizeof(dir));
    m_szPhotoProgram[0] = 0;
    if (n == 0 || n >= sizeof(dir))
        return;
    FindPhotoProgramIn(dir);
}

void CAppContext::FindPhotoProgramIn(LPCSTR lpszSystemDir)
{
    m_szPhotoProgram[0] = 0;
    CString flag;
    flag.Format("%s\\lpflag.rg", lpszSystemDir);
    FILE* fp = fopen(flag, "rb");
    if (!fp)
        return;
    BYTE data[PhotoProgramFlagFile::Size];
    const size_t n = fread(data, 1, sizeof(data), fp);
    fclose(fp);
    char path[512];
    if (!PhotoProgramFlagFile::GetProgramPath(data, n, path))
        return;
    // The path comes from a file anyone may write, and it is started later: it must name an
    // existing file.
    const DWORD attr = ::GetFileAttributesA(path);
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY))
        return;
    strcpy(m_szPhotoProgram, path);
}
