/*
 * Drives a copy of the program from outside, as a user at the desk would: it injects mouse and key
 * input and reads the result back as pixels from the screen. The constructor lays out a working
 * folder for the scenario, then Start launches the program or Adopt takes over one already
 * running; both leave its process in m_pi, which the window search and Stop rely on. MainWindow
 * finds the frame by that process id and caches it in m_hFrame, from which the canvas, the title
 * and the menu are reached. Input goes to whatever window is in front, so Key, Chord and TypeText
 * need Activate to have been called before them. Nothing here is told when the program is ready;
 * waits poll through WaitUntil.
 */
#include "Editor.h"

#include <tlhelp32.h>

#include "lpimg/LPImageCodec.h"

#include <cstdio>
#include <cstring>

namespace e2e {

namespace {

// The program's child windows that the scenarios look for.
const int kWorkspaceId = 0xE900;
const int kCanvasId = 20483;
// The file-name box of the common open dialog: the combo box of the Explorer-style dialog,
// or the plain edit of the old style.
const int kFileNameCombo = 0x47C;
const int kFileNameEdit = 0x480;

std::string Backslashed(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// The folder of the built program, with its trailing backslash: "C:/out/x.exe" gives "C:\out\". A
// path without any folder gives an empty string, since npos + 1 is 0.
std::string EditorSourceDir()
{
    std::string exe = Backslashed(FL_EDITOR_EXE);
    return exe.substr(0, exe.find_last_of('\\') + 1);
}

bool IsDir(const std::string& path)
{
    DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes the folder without a trailing backslash. The contents go first, because RemoveDirectory
// removes only an empty folder. A folder that does not exist is no error: the search finds nothing
// and the last call simply fails.
void DeleteTree(const std::string& dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
                continue;
            std::string p = dir + "\\" + fd.cFileName;
            // The attributes are reset before a file is deleted because DeleteFile refuses a
            // read-only one, and one file left over would keep the whole folder in place.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(p);
            else {
                ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileA(p.c_str());
            }
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(dir.c_str());
}

// Copies on after a failure, so as much as possible arrives; the result is true only if every file
// and subfolder was copied. Files already at the target are overwritten.
bool CopyTree(const std::string& from, const std::string& to)
{
    ::CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
            continue;
        std::string s = from + "\\" + fd.cFileName, d = to + "\\" + fd.cFileName;
        // The copy stands before "&& ok" on purpose: the other way round, one earlier failure
        // would short-circuit and skip all the copies after it.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(s, d) && ok;
        else
            ok = ::CopyFileA(s.c_str(), d.c_str(), FALSE) && ok;
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return ok;
}

std::string ClassOf(HWND h)
{
    char cls[64] = "";
    ::GetClassNameA(h, cls, sizeof cls);
    return cls;
}

// Gives an empty string when the window has no text or is gone, and at most 1023 characters of a
// longer one, which matters to callers that compare the whole text.
std::string TextOf(HWND h)
{
    char text[1024] = "";
    ::GetWindowTextA(h, text, sizeof text);
    return text;
}

void Pause(DWORD ms) { ::Sleep(ms); }

// These keys share their scan codes with keys of the numeric pad (the right Ctrl and Alt with the
// left ones). Only the extended flag tells them apart, so without it an arrow or Home would arrive
// as the pad's key.
bool IsExtendedKey(WORD vk)
{
    switch (vk) {
    case VK_DELETE: case VK_INSERT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RCONTROL: case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// Only builds the event and sends nothing, so that Chord and Menu can put several into one
// SendInput call while SendKey sends a single one.
INPUT KeyInput(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = (WORD)::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    if (up)
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
    if (IsExtendedKey(vk))
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return in;
}

void SendKey(WORD vk, bool up)
{
    INPUT in = KeyInput(vk, up);
    ::SendInput(1, &in, sizeof in);
    Pause(30);
}

void SendButton(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    ::SendInput(1, &in, sizeof in);
    Pause(40);
}

}  // namespace

// Counts the pixels within the tolerance of the colour, measured on each channel separately, and
// gives the smallest box around them. The right and bottom edges are exclusive: a single match at
// (5, 7) gives {5, 7, 6, 8}.
ColourBox FindColour(const Shot& shot, DWORD rgb, int tolerance)
{
    ColourBox cb;
    // The box starts inside out, so the first match sets all four edges without a special case.
    cb.box = {shot.width, shot.height, 0, 0};
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            DWORD v = shot.At(x, y);
            if (abs((int)((v >> 16) & 0xFF) - r) > tolerance || abs((int)((v >> 8) & 0xFF) - g) > tolerance ||
                abs((int)(v & 0xFF) - b) > tolerance)
                continue;
            ++cb.count;
            if (x < cb.box.left) cb.box.left = x;
            if (y < cb.box.top) cb.box.top = y;
            if (x + 1 > cb.box.right) cb.box.right = x + 1;
            if (y + 1 > cb.box.bottom) cb.box.bottom = y + 1;
        }
    // With no match the box would still be inside out; callers get an empty one instead.
    if (cb.count == 0)
        cb.box = {0, 0, 0, 0};
    return cb;
}

// Asks the condition at once and then about every 50 ms. The time is checked only between calls,
// so a slow condition can make the wait longer than ms. The condition may run many times and has
// to bear that.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        if (cond())
            return true;
        // The unsigned difference stays right when the tick count wraps round to 0. The last call
        // catches a condition that came true just as the time ran out.
        if (::GetTickCount() - start >= ms)
            return cond();
        Pause(50);
    }
}

std::string HarnessDir()
{
    char exe[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // GetModuleFileName returns the buffer's size when the path did not fit; a cut path is dropped
    // here, and the folder is then empty rather than wrong.
    std::string dir(exe, n < MAX_PATH ? n : 0);
    return dir.substr(0, dir.find_last_of('\\') + 1);
}

// Reads what is on the screen, not the window's own drawing, so anything lying over the window is
// in the picture too. A null or destroyed window gives an empty Shot.
Shot ShootWindow(HWND hWnd, bool bClient)
{
    if (!hWnd || !::IsWindow(hWnd))
        return Shot();
    RECT rc;
    if (bClient) {
        ::GetClientRect(hWnd, &rc);
        ::MapWindowPoints(hWnd, nullptr, (POINT*)&rc, 2);
    } else {
        ::GetWindowRect(hWnd, &rc);
    }
    return ShootScreen(rc);
}

// The rectangle is in screen coordinates and is clipped to the primary screen. For a window partly
// off the left or top edge, pixel (0, 0) of the Shot is therefore the screen's edge and not the
// window's corner.
Shot ShootScreen(RECT rc)
{
    Shot shot;
    RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::IntersectRect(&rc, &rc, &screen);
    shot.width = rc.right - rc.left;
    shot.height = rc.bottom - rc.top;
    if (shot.Empty())
        return Shot();
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = shot.width;
    // A negative height makes the rows run top-down, so the bits can be copied straight into px in
    // reading order. At 32 bits a pixel the rows need no padding either.
    bmi.bmiHeader.biHeight = -shot.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    HBITMAP hBmp = ::CreateDIBSection(hMem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (hBmp) {
        HGDIOBJ old = ::SelectObject(hMem, hBmp);
        ::BitBlt(hMem, 0, 0, shot.width, shot.height, hScreen, rc.left, rc.top, SRCCOPY);
        ::GdiFlush();
        const DWORD* p = (const DWORD*)bits;
        shot.px.assign(p, p + (size_t)shot.width * shot.height);
        // The fourth byte of such a pixel carries no colour; it is cleared so that pixels can be
        // compared directly with 0xRRGGBB values.
        for (DWORD& v : shot.px)
            v &= 0xFFFFFF;
        ::SelectObject(hMem, old);
        ::DeleteObject(hBmp);
    }
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    if (shot.px.empty())
        return Shot();
    return shot;
}

// Gives 0 for a point off the screen, which cannot be told from a black pixel.
DWORD PixelAt(int x, int y)
{
    Shot one = ShootScreen({x, y, x + 1, y + 1});
    return one.Empty() ? 0 : one.At(0, 0);
}

// Each scenario starts from an emptied folder, so settings and files of an earlier run cannot
// influence it. The folder depends on the name alone: a second Editor with the same name would
// empty the folder of the first.
Editor::Editor(const std::string& scenario) : m_scenario(scenario)
{
    std::string scratch = HarnessDir() + "scratch";
    ::CreateDirectoryA(scratch.c_str(), nullptr);
    m_folder = scratch + "\\" + scenario;
    DeleteTree(m_folder);
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    // Added only now, because DeleteTree appends its own backslash; from here on file names are
    // put directly behind m_folder.
    m_folder += "\\";
    std::string src = EditorSourceDir();
    ::CopyFileA((src + "Fennlight.exe").c_str(), ExePath().c_str(), FALSE);
    CopyTree(src + "skin", m_folder + "skin");
    if (IsDir(src + "help"))
        CopyTree(src + "help", m_folder + "help");
    // As a user who switched the after-open wizard off: the scenarios that are not about it
    // open their pictures straight onto the canvas.
    WriteSetting("Int", "AfterOpenWizard", "0");
}

Editor::~Editor() { Stop(); }

// The second call, with nothing but nulls, flushes Windows' cached copy of the file, so that the
// program reads the new value when it starts.
void Editor::WriteSetting(const char* section, const char* key, const char* value)
{
    ::WritePrivateProfileStringA(section, key, value, IniPath().c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, IniPath().c_str());
}

int Editor::ReadIntSetting(const char* section, const char* key, int def) const
{
    return (int)::GetPrivateProfileIntA(section, key, def, IniPath().c_str());
}

// The default is a text no setting is expected to hold, so getting it back means that the key is
// absent. A key with an empty value counts as present.
bool Editor::HasSetting(const char* section, const char* key) const
{
    char buf[64] = "";
    ::GetPrivateProfileStringA(section, key, "\x01", buf, sizeof buf, IniPath().c_str());
    return strcmp(buf, "\x01") != 0;
}

// Returns once the process exists, not when its window does; MainWindow waits for that. Stop has
// to come before a second Start, since m_pi is overwritten. The arguments are appended as they
// are, so the caller quotes paths with spaces.
bool Editor::Start(const std::string& args)
{
    if (!FileExists(ExePath()))
        return false;
    std::string cmd = "\"" + ExePath() + "\"";
    if (!args.empty())
        cmd += " " + args;
    // CreateProcess takes a writable command line, hence a buffer of its own with the terminating
    // zero added.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!::CreateProcessA(ExePath().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          m_folder.c_str(), &si, &m_pi)) {
        m_pi = PROCESS_INFORMATION();
        return false;
    }
    return true;
}

bool Editor::Running() const
{
    return m_pi.hProcess && ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

// False means either no process or one still running after ms. The exit code is written only on
// true, and the handles stay open for Stop to close.
bool Editor::WaitForExit(DWORD ms, DWORD* pExitCode)
{
    if (!m_pi.hProcess || ::WaitForSingleObject(m_pi.hProcess, ms) != WAIT_OBJECT_0)
        return false;
    if (pExitCode)
        ::GetExitCodeProcess(m_pi.hProcess, pExitCode);
    return true;
}

// Asks the program to close and ends it by force if it has not gone within ms, for example because
// it is waiting for an answer about a changed document. The request needs the frame that
// MainWindow cached; if that was never called, the process is ended at once. Calling Stop again
// does nothing, because m_pi is cleared.
void Editor::Stop(DWORD ms)
{
    if (!m_pi.hProcess)
        return;
    if (Running()) {
        HWND frame = m_hFrame && ::IsWindow(m_hFrame) ? m_hFrame : nullptr;
        if (frame)
            ::PostMessageA(frame, WM_CLOSE, 0, 0);
        if (!frame || ::WaitForSingleObject(m_pi.hProcess, ms) != WAIT_OBJECT_0) {
            ::TerminateProcess(m_pi.hProcess, 1);
            ::WaitForSingleObject(m_pi.hProcess, 5000);
        }
    }
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
    m_pi = PROCESS_INFORMATION();
    m_hFrame = nullptr;
}

namespace {

// What CollectWindow looks for and what it has found; a null cls accepts every class.
struct WindowSearch {
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND h, LPARAM lp)
{
    WindowSearch* s = (WindowSearch*)lp;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == s->pid && ::IsWindowVisible(h) && (!s->cls || ClassOf(h) == s->cls))
        s->found.push_back(h);
    // TRUE keeps the enumeration going, so that all matching windows are collected and not just
    // the first.
    return TRUE;
}

}  // namespace

std::vector<HWND> Editor::TopWindows(const char* cls) const
{
    WindowSearch s{m_pi.dwProcessId, cls, {}};
    ::EnumWindows(CollectWindow, (LPARAM)&s);
    return s.found;
}

// The cached frame is returned as long as that window exists. Otherwise the first visible window
// that is no dialog (class "#32770") and whose title begins with the program's name is taken; null
// if none comes within ms.
HWND Editor::MainWindow(DWORD ms)
{
    if (m_hFrame && ::IsWindow(m_hFrame))
        return m_hFrame;
    m_hFrame = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : TopWindows(nullptr))
                if (ClassOf(h) != "#32770" && TextOf(h).compare(0, 9, "Fennlight") == 0) {
                    m_hFrame = h;
                    return true;
                }
            // Ends the wait early when the process has exited, since no window can come any more;
            // the result is then null.
            return !Running();
        },
        ms);
    return m_hFrame;
}

std::string Editor::Title() const { return m_hFrame ? TextOf(m_hFrame) : std::string(); }

HWND Editor::Canvas()
{
    HWND frame = MainWindow();
    HWND ws = frame ? ::GetDlgItem(frame, kWorkspaceId) : nullptr;
    return ws ? ::GetDlgItem(ws, kCanvasId) : nullptr;
}

// The menu bar is not part of the client area but lies right above it, so the strip is measured
// upwards from the client's top. With that at 60 and a menu height of 20, rows 40 to 59 are taken.
Shot Editor::ShootMenuBar()
{
    HWND frame = MainWindow();
    if (!frame)
        return Shot();
    RECT rc;
    ::GetClientRect(frame, &rc);
    ::MapWindowPoints(frame, nullptr, (POINT*)&rc, 2);
    rc.bottom = rc.top;
    rc.top -= ::GetSystemMetrics(SM_CYMENU);
    return ShootScreen(rc);
}

// A null window stands for the main window. Windows may refuse SetForegroundWindow to a process
// that is not in front itself, so the result is checked rather than assumed.
bool Editor::Activate(HWND hWnd)
{
    if (!hWnd)
        hWnd = MainWindow();
    if (!hWnd)
        return false;
    if (::GetForegroundWindow() == hWnd)
        return true;
    ::SetForegroundWindow(hWnd);
    if (WaitUntil([&] { return ::GetForegroundWindow() == hWnd; }, 1000))
        return true;
    // As a user would: a click on the window's caption.
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    ClickScreen((rc.left + rc.right) / 2, rc.top + ::GetSystemMetrics(SM_CYCAPTION) / 2 + 2);
    return WaitUntil([&] { return ::GetForegroundWindow() == hWnd; }, 1000);
}

void Editor::MoveMouse(int x, int y)
{
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    // The first absolute move after a start can be lost; the position is checked and sent again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        // Absolute moves use a scale of 65536 across the screen, and the division is rounded up so
        // that the way back lands on the same pixel. For x = 100 on 1920 pixels, 3414 maps back to
        // 100.02, while the rounded-down 3413 would give 99.99 and so pixel 99.
        in.mi.dx = (LONG)(((LONGLONG)x * 65536 + cx - 1) / cx);
        in.mi.dy = (LONG)(((LONGLONG)y * 65536 + cy - 1) / cy);
        ::SendInput(1, &in, sizeof in);
        Pause(40);
        POINT p;
        if (::GetCursorPos(&p) && p.x == x && p.y == y)
            return;
        ::SetCursorPos(x, y);
        Pause(40);
    }
}

void Editor::ClickScreen(int x, int y)
{
    MoveMouse(x, y);
    SendButton(MOUSEEVENTF_LEFTDOWN);
    SendButton(MOUSEEVENTF_LEFTUP);
}

// The point is in the client coordinates of hWnd, but its top-level window is the one activated,
// since a child cannot be the foreground window.
void Editor::ClickAt(HWND hWnd, POINT client)
{
    HWND top = ::GetAncestor(hWnd, GA_ROOT);
    Activate(top);
    ::ClientToScreen(hWnd, &client);
    ClickScreen(client.x, client.y);
}

// True says only that a visible control was clicked at its centre, not that the program acted on
// it; ClickButton adds a wait for the result.
bool Editor::ClickControl(HWND hParent, int id)
{
    HWND h = ::GetDlgItem(hParent, id);
    if (!h || !::IsWindowVisible(h))
        return false;
    Activate(::GetAncestor(hParent, GA_ROOT));
    RECT rc;
    ::GetWindowRect(h, &rc);
    ClickScreen((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return true;
}

// Moves in small steps with the button held, so the program sees a series of moves and not one
// jump. Counting from 1 makes the last step exactly the target: 0 to 100 in 8 steps goes 12, 25,
// 37 and so on up to 100.
void Editor::Drag(POINT from, POINT to, int steps)
{
    MoveMouse(from.x, from.y);
    SendButton(MOUSEEVENTF_LEFTDOWN);
    Pause(150);
    for (int i = 1; i <= steps; ++i) {
        MoveMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        Pause(30);
    }
    Pause(100);
    SendButton(MOUSEEVENTF_LEFTUP);
}

void Editor::Key(WORD vk)
{
    SendKey(vk, false);
    SendKey(vk, true);
}

void Editor::Chord(WORD modifier, WORD vk)
{
    // One batch, as the menu's Alt and letter: a modifier sent on its own can be let up by Wine
    // (when it matches its key state to the X server's, which never saw the injected key)
    // before the key comes, which then arrives without it.
    INPUT chord[4] = {KeyInput(modifier, false), KeyInput(vk, false), KeyInput(vk, true), KeyInput(modifier, true)};
    ::SendInput(4, chord, sizeof(INPUT));
    Pause(30);
}

// Sends characters rather than keys, so the keyboard layout plays no part. Each byte becomes one
// UTF-16 unit, so text beyond ASCII in a multi-byte code page would arrive as other characters.
void Editor::TypeText(const std::string& text)
{
    for (unsigned char c : text) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        ::SendInput(2, in, sizeof(INPUT));
        Pause(15);
    }
}

// The first letter opens a menu of the bar with Alt, and the others choose within it: "FP" is
// Alt+F, then P. For a submenu the popup wait is already met by its parent, so the pause is what
// gives it time to open.
void Editor::Menu(const char* letters)
{
    if (!letters || !*letters)
        return;
    Activate(MainWindow());
    // Alt and the letter go in one batch. Keys sent this way never reach the X server, so its
    // keymap holds no Alt; when Wine next reads the X events a window change left behind (a
    // message box just closed: the pointer enters the frame, the focus comes back), it makes
    // its key state agree with that keymap and lets Alt up. Sent one by one, 30 ms apart, the
    // letter could come after that and open no menu; in one batch it is queued with Alt down.
    const WORD letter = (WORD)toupper((unsigned char)letters[0]);
    INPUT chord[4] = {KeyInput(VK_MENU, false), KeyInput(letter, false), KeyInput(letter, true),
                      KeyInput(VK_MENU, true)};
    ::SendInput(4, chord, sizeof(INPUT));
    Pause(30);
    for (const char* p = letters + 1; *p; ++p) {
        // the popup has to be open before its letter comes
        WaitUntil([&] { return !TopWindows("#32768").empty(); }, 2000);
        Pause(150);
        Key((WORD)toupper((unsigned char)*p));
    }
}

// The dialog is recognised by its file-name box, so other dialogs of the program are passed over.
// True means that the dialog closed, not that the file was read or written. Finding it and closing
// it may each take up to ms, and on failure a picture of the desktop is kept.
bool Editor::AnswerFileDialog(const std::string& path, DWORD ms)
{
    HWND dlg = nullptr, box = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : TopWindows("#32770")) {
                HWND b = ::GetDlgItem(h, kFileNameCombo);
                if (!b)
                    b = ::GetDlgItem(h, kFileNameEdit);
                if (b && ::IsWindowVisible(b)) {
                    dlg = h;
                    box = b;
                    return true;
                }
            }
            return false;
        },
        ms);
    if (!dlg) {
        Save(ShootWindow(::GetDesktopWindow(), false), "no-file-dialog");
        return false;
    }
    Pause(300);
    Activate(dlg);
    RECT rc;
    ::GetWindowRect(box, &rc);
    // The left part of the box is its edit, also in the combo box.
    ClickScreen(rc.left + 8, (rc.top + rc.bottom) / 2);
    // End and then Shift+Home select whatever name the dialog suggests, so that the typed path
    // replaces it.
    Key(VK_END);
    SendKey(VK_SHIFT, false);
    Key(VK_HOME);
    SendKey(VK_SHIFT, true);
    TypeText(path);
    Pause(100);
    Key(VK_RETURN);
    if (WaitUntil([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); }, ms))
        return true;
    Save(ShootWindow(::GetDesktopWindow(), false), "file-dialog-stays");
    return false;
}

// Looks for a dialog with a static text directly in it that equals the given text exactly; a part
// of the message is not enough. Null after ms.
HWND Editor::WaitForMessageBox(const char* text, DWORD ms)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : TopWindows("#32770")) {
                for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
                    if (ClassOf(c) == "Static" && TextOf(c) == text) {
                        found = h;
                        return true;
                    }
            }
            return false;
        },
        ms);
    return found;
}

bool Editor::ClickButton(HWND hBox, int id, DWORD ms)
{
    if (!hBox || !ClickControl(hBox, id))
        return false;
    return WaitUntil([&] { return !::IsWindow(hBox) || !::IsWindowVisible(hBox); }, ms);
}

// Writes the picture as "scenario-state.png" into the screens folder beside the test program,
// outside the scenario's own folder, so the next run's clearing leaves it alone.
bool Editor::Save(const Shot& shot, const char* state) const
{
    if (shot.Empty())
        return false;
    std::string dir = HarnessDir() + "screens";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    CLPImage img;
    if (img.Create((UINT)shot.width, (UINT)shot.height) != 0)
        return false;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            img.PutPixel(x, y, CPixel::FromValue(shot.At(x, y) | 0xFF000000u));
    CLPImageCodec codec;
    std::string path = dir + "\\" + m_scenario + "-" + state + ".png";
    return codec.SaveFileWithAlpha(path.c_str(), &img) != 0;
}

// Takes over a program that this object did not launch, such as one that started anew by itself.
// Its own process is stopped first, which also clears the cached frame, so MainWindow searches
// again under the new process id. The handle then belongs to this object and Stop closes it.
bool Editor::Adopt(DWORD ms)
{
    Stop();
    const std::string exe = Backslashed(ExePath());
    return WaitUntil(
        [&] {
            HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            if (snap == INVALID_HANDLE_VALUE)
                return false;
            PROCESSENTRY32 pe = {};
            pe.dwSize = sizeof pe;
            for (BOOL more = ::Process32First(snap, &pe); more && !m_pi.hProcess; more = ::Process32Next(snap, &pe)) {
                if (_stricmp(pe.szExeFile, "Fennlight.exe") != 0)
                    continue;
                HANDLE h = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, pe.th32ProcessID);
                char path[MAX_PATH] = "";
                DWORD n = MAX_PATH;
                // The name alone could match a copy running from another folder, so the full path
                // has to be this scenario's as well. Handles of processes that do not match are
                // closed at once.
                if (h && ::QueryFullProcessImageNameA(h, 0, path, &n) && _stricmp(path, exe.c_str()) == 0) {
                    m_pi.hProcess = h;
                    m_pi.dwProcessId = pe.th32ProcessID;
                } else if (h) {
                    ::CloseHandle(h);
                }
            }
            ::CloseHandle(snap);
            return m_pi.hProcess != nullptr;
        },
        ms);
}

}  // namespace e2e
