// The photo program's round trip (the Image menu's "Lumenpad"): the document goes out as a
// layer-document file, the photo program retouches it, and its picture comes back into the
// current layer as one step of the history.
#include "frame/MainFrame.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/LayerHistory.h"
#include "core/PhotoProgramResult.h"
#include "foundation/AppContext.h"
#include "lpimg/LPImageCodec.h"

namespace {

// The thread's other windows that the user could reach (the floating selection bar among them)
// are disabled while the photo program has the document, and enabled again afterwards.
struct ThreadWindowsDisabled {
    std::vector<HWND> windows;
    explicit ThreadWindowsDisabled(HWND hExcept)
    {
        ::EnumThreadWindows(::GetCurrentThreadId(), Collect, (LPARAM)this);
        windows.erase(std::remove(windows.begin(), windows.end(), hExcept), windows.end());
        for (HWND h : windows)
            ::EnableWindow(h, FALSE);
    }
    ~ThreadWindowsDisabled()
    {
        for (HWND h : windows)
            if (::IsWindow(h))
                ::EnableWindow(h, TRUE);
    }
    static BOOL CALLBACK Collect(HWND h, LPARAM lParam)
    {
        if (::IsWindowVisible(h) && ::IsWindowEnabled(h))
            ((ThreadWindowsDisabled*)lParam)->windows.push_back(h);
        return TRUE;
    }
};

// Deletes the file when the scope ends, on every path.
struct FileRemover {
    std::string path;
    ~FileRemover()
    {
        if (!path.empty())
            remove(path.c_str());
    }
};

}  // namespace

std::string CMainFrame::PhotoExchangePath()
{
    char temp[512];
    const DWORD n = ::GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp)
        return std::string();
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char path[600];
    snprintf(path, sizeof path, "%s%s%04d%02d%02d%02d%02d%02d.twh", temp, "E", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond);
    return path;
}

BOOL CMainFrame::RunPhotoProgram(LPCSTR lpszDocument)
{
    // Each argument in double quotes: the temporary folder often has blanks in its name, and
    // the photo program must get the path as one argument. (A Windows path holds no quote.)
    std::string line = "\"Lumenpad.exe\" -i \"";
    line += lpszDocument;
    line += "\"";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(g_AppContext.m_szPhotoProgram, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi))
        return FALSE;
    ::CloseHandle(pi.hThread);
    // The thread answers its messages while the photo program runs (its windows are hidden or
    // disabled meanwhile, so nothing the user does reaches the document); a request to quit is
    // kept for the loop that follows.
    BOOL quit = FALSE;
    int quitCode = 0;
    for (;;) {
        const DWORD r = ::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = TRUE;
                quitCode = (int)msg.wParam;
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    ::CloseHandle(pi.hProcess);
    if (quit)
        ::PostQuitMessage(quitCode);
    return TRUE;
}

void CMainFrame::OnEditInPhotoProgram()
{
    if (!g_AppContext.m_szPhotoProgram[0]) {
        if (MessageBox(g_AppContext.GetText("lpnotfound"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        s_pfnShellExecute(m_hWnd, "open", g_AppContext.GetText("lpdwonload"), nullptr, nullptr, SW_SHOW);
        return;
    }
    CCompositeDoc* doc = &g_AppContext.m_CompositeDoc;
    if (!doc->GetCurLayer())
        return;
    // The photo program gets the document with the tool's work in it, recorded before its own.
    FinishToolWork();
    const std::string document = PhotoExchangePath();
    if (document.empty())
        return;
    FileRemover documentFile{document};
    FileRemover resultFile{document + ".bmp"};
    {
        FILE* fp = fopen(document.c_str(), "wb");
        if (!fp)
            return;
        BOOL written;
        {
            CDocLockScope lock(doc);
            written = doc->Write(fp);
        }
        if (fclose(fp) != 0 || !written)
            return;
    }
    // The document stays in memory while the photo program runs: what that program leaves in
    // the temporary file is never taken for the user's document, and the document cannot be
    // lost to a file that did not come back whole. Only the retouched picture is taken.
    ShowWindow(SW_HIDE);
    EnableWindow(FALSE);
    {
        ThreadWindowsDisabled others(m_hWnd);
        RunPhotoProgram(document.c_str());
    }
    EnableWindow(TRUE);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();

    CLPImage result;
    if (!CLPImageCodec().LoadFile(resultFile.path.c_str(), &result))
        return;
    BOOL applied;
    {
        CDocLockScope lock(doc);
        applied = ApplyPhotoProgramResult(doc->GetCurLayer(), &result, &doc->m_SelMask);
    }
    if (!applied) {
        MessageBox(g_AppContext.GetText("lpwarning"), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    doc->OnLayersChanged();
    if (g_AppContext.m_pLayerHistory)
        g_AppContext.m_pLayerHistory->AddStep(doc, HIS_LAYER_PIXELS, doc->GetCurLayerIndex(), "Lumenpad");
}
