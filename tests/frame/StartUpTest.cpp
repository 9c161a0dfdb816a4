// The program's start: the registry value for the plug-ins, the splash window with its hidden
// note, the main window's creation, and the editor itself started without its splash picture.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "DialogAnswerer.h"
#include "FrameTestUtil.h"
#include "foundation/TopDownDib.h"
#include "frame/SplashDlg.h"
#include "frame/StartUp.h"
#include "tests/common/TestUtil.h"
#include "tests/foundation/WindowPixels.h"

namespace {

const char APP_KEY[] = "SOFTWARE\\MORVANE\\Fennlight";
// RegSetValueA and RegQueryValueA work on the unnamed value of a subkey, so this is the name of a
// key below APP_KEY and not of a value in it.
const char APP_PATH_VALUE[] = "ApplicationPath";

// The stored path, or "<none>" when there is no value to read.
std::string StoredPath()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyA(HKEY_LOCAL_MACHINE, APP_KEY, &hKey) != ERROR_SUCCESS)
        return "<none>";
    std::vector<char> buf(4096, 0);
    // One byte less than the zero-filled buffer is offered, so the text is terminated whatever is
    // stored. The buffer also holds the 600-character case in full.
    LONG size = (LONG)buf.size() - 1;
    const LONG r = ::RegQueryValueA(hKey, APP_PATH_VALUE, buf.data(), &size);
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS ? std::string(buf.data()) : "<none>";
}

// The inverse of StoredPath: what that returned can be passed back here to restore the registry,
// including the case where nothing was stored.
void StorePath(const std::string& value)
{
    // The path is held by a subkey of its own, so taking it away means deleting that key.
    if (value == "<none>") {
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\MORVANE\\Fennlight\\ApplicationPath");
        return;
    }
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_LOCAL_MACHINE, APP_KEY, &hKey));
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegSetValueA(hKey, APP_PATH_VALUE, REG_SZ, value.c_str(), (DWORD)value.size() + 1));
    ::RegCloseKey(hKey);
}

// The code under test runs inside the test program, so this executable's path is the one it is
// expected to register.
std::string ThisProgram()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string InCase(std::string s, int (*change)(int))
{
    // toupper and tolower are undefined for negative values, and a plain char beyond ASCII can be
    // negative, hence the cast.
    for (char& c : s)
        c = (char)change((unsigned char)c);
    return s;
}

// Whatever the tests (and the editor they start) store is taken back afterwards.
class RegistryScope {
public:
    RegistryScope() : m_saved(StoredPath()) {}
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~RegistryScope() { StorePath(m_saved); }

private:
    std::string m_saved;
};

TEST(ApplicationPathTest, WrittenUnlessTheSamePathIsThere)
{
    RegistryScope keep;
    const std::string me = ThisProgram();
    ASSERT_NE(InCase(me, toupper), me) << "the path needs letters for the case check";
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        // the same path in another case is left as it is: had it been written, it would read
        // in this program's own spelling
        {"same path in capitals", InCase(me, toupper), InCase(me, toupper)},
        {"same path in small letters", InCase(me, tolower), InCase(me, tolower)},
        {"no value yet", "<none>", me},
        {"another program's folder", "C:\\Program Files\\Fennlight\\Fennlight.exe", me},
        {"this path and more", me + "x", me},
        {"longer than the reading buffer", std::string(600, 'a'), me},
        {"empty", "", me},
    };
    // The path is stored, registered and read back for each case. The row with an added "x" would
    // catch a comparison that looks only at the beginning of the stored path.
    for (const Case& c : cases) {
        StorePath(c.before);
        RegisterApplicationPath();
        EXPECT_EQ(c.after, StoredPath()) << c.what;
    }
}

// ---- the splash window ----

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frametest::EnsureContext();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        // The same picture file the splash uses, loaded separately, so that size and pixels can be
        // compared with something the dialog did not produce.
        ASSERT_EQ(0, m_File.LoadFromFile(g_AppContext.GetSkinPath("start.lgb")));
    }

    void TearDown() override
    {
        g_SplashDlg.DestroyWindow();
        PumpPending();
    }

    // The splash picture as its window should show it, with text drawn over it in the given
    // font as the hidden note is drawn (nothing when the text is empty).
    testutil::Pixels Expected(HFONT font, const CString& note) const
    {
        // Source and target have the same size, so the picture is drawn without scaling and can be
        // compared pixel by pixel.
        const int w = (int)m_File.m_nWidth, h = (int)m_File.m_nHeight;
        testutil::DibCanvas canvas(w, h);
        DrawTopDownDib(canvas.Hdc(), 0, 0, w, h, m_File.m_pData, w, h, HALFTONE);
        if (!note.IsEmpty()) {
            HGDIOBJ old = ::SelectObject(canvas.Hdc(), font);
            ::SetBkMode(canvas.Hdc(), TRANSPARENT);
            ::SetTextColor(canvas.Hdc(), RGB(0, 128, 0));
            ::TextOutA(canvas.Hdc(), 10, 180, note, note.GetLength());
            ::SelectObject(canvas.Hdc(), old);
        }
        ::GdiFlush();
        // The flush above has to come before this reading: GDI batches its drawing, and the
        // bitmap's memory could otherwise still lack the text.
        testutil::Pixels p;
        p.width = w;
        p.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.px.push_back(canvas.At(x, y));
        return p;
    }

    CLPImage m_File;
};

TEST_F(SplashTest, ShownOnlyWithAnEmptyCommandLine)
{
    const char* lines[] = {"", "x.jpg", "-i0 C:\\temp\\fennlight.tmp", "\"C:\\a b\\c.png\""};
    for (const char* line : lines) {
        // The window is created for every command line; only its visibility depends on the line
        // being empty.
        StartSplash(g_SplashDlg, line);
        ASSERT_TRUE(g_SplashDlg.GetSafeHwnd()) << line;
        EXPECT_EQ(*line == 0, g_SplashDlg.IsWindowVisible() != FALSE) << "command line: " << line;
        g_SplashDlg.DestroyWindow();
    }
}

TEST_F(SplashTest, ThePictureTopmostAndCentredUntilAClick)
{
    StartSplash(g_SplashDlg, "");
    ASSERT_TRUE(g_SplashDlg.IsWindowVisible());
    PumpPending();

    ASSERT_EQ(m_File.m_nWidth, g_SplashDlg.m_Picture.m_nWidth);
    ASSERT_EQ(m_File.m_nHeight, g_SplashDlg.m_Picture.m_nHeight);
    RECT rc;
    g_SplashDlg.GetWindowRect(&rc);
    const int w = (int)m_File.m_nWidth, h = (int)m_File.m_nHeight;
    EXPECT_EQ(w, rc.right - rc.left);
    EXPECT_EQ(h, rc.bottom - rc.top);
    // Half of the space left over goes to each side: a picture 400 wide on a screen of 1920 starts
    // at (1920 - 400) / 2 = 760.
    EXPECT_EQ((::GetSystemMetrics(SM_CXSCREEN) - w) / 2, rc.left);
    EXPECT_EQ((::GetSystemMetrics(SM_CYSCREEN) - h) / 2, rc.top);
    EXPECT_TRUE(::GetWindowLongPtrA(g_SplashDlg.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    const testutil::Pixels shown = testutil::CaptureClient(g_SplashDlg.m_hWnd, true);
    testutil::SaveGallery(shown, "splash");
    // With an empty note Expected never touches the font, so null will do.
    EXPECT_TRUE(shown == Expected(nullptr, CString())) << "the picture, and no note";

    ::SendMessageA(g_SplashDlg.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_FALSE(g_SplashDlg.IsWindowVisible());
    EXPECT_TRUE(g_SplashDlg.GetSafeHwnd()) << "hidden, kept for the About command";
}

// The hidden note's run: what it shows, then a click, from inside its modal loop.
struct NoteRun {
    CSplashDlg* dlg = nullptr;
    testutil::Pixels shown;
    // A copy made by LookAndClick; the test deletes it after comparing.
    HFONT font = nullptr;
    bool seen = false;
};
// A timer procedure receives no user data, so the current run reaches it through this pointer. It
// is set before the timer starts and cleared once DoModal has returned.
NoteRun* g_pNoteRun = nullptr;

// Called every 50 ms by the dialog's own modal loop, as the test itself is blocked in DoModal. The
// click is posted and not sent, so this function returns before the dialog handles it and closes.
void CALLBACK LookAndClick(HWND, UINT, UINT_PTR id, DWORD)
{
    NoteRun* run = g_pNoteRun;
    // Early ticks may find no window yet, or a hidden one; the timer is left running and the next
    // tick tries again.
    if (!run || !run->dlg->GetSafeHwnd() || !run->dlg->IsWindowVisible())
        return;
    ::KillTimer(nullptr, id);
    run->seen = true;
    run->shown = testutil::CaptureClient(run->dlg->m_hWnd, true);
    // a copy: the dialog's own font goes with the dialog
    LOGFONTA lf;
    HFONT font = (HFONT)::SendMessageA(run->dlg->m_hWnd, WM_GETFONT, 0, 0);
    if (font && ::GetObjectA(font, sizeof(lf), &lf))
        run->font = ::CreateFontIndirectA(&lf);
    ::PostMessageA(run->dlg->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
}

TEST_F(SplashTest, HiddenNoteInGreenFromTheTextsSecondCharacter)
{
    const int row = g_AppContext.FindText("hidestr");
    ASSERT_GE(row, 0);
    // Points into the program's own text table, which the cases overwrite in place. No case is
    // longer than the original, so each fits where that stood.
    char* text = g_AppContext.m_Texts[(size_t)row].text;
    // A separate copy, needed both for the first case and to put the table right at the end.
    const std::string original = text;
    ASSERT_EQ('*', original[0]);
    struct Case {
        const char* text;
        CString note;
        const char* gallery;
    } cases[] = {
        {original.c_str(), CString(original.c_str() + 1), "splash-hidden-note"},
        // nothing past the first character, or no text at all: no note, nothing read past it
        {"*", CString(), nullptr},
        {"", CString(), nullptr},
    };
    for (const Case& c : cases) {
        strcpy(text, c.text);
        CSplashDlg dlg;
        // Has to be set before DoModal, since the window is created and shown inside that call.
        dlg.m_bHiddenNote = TRUE;
        NoteRun run;
        run.dlg = &dlg;
        g_pNoteRun = &run;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, LookAndClick);
        const INT_PTR result = dlg.DoModal();
        ::KillTimer(nullptr, timer);
        g_pNoteRun = nullptr;
        // Tells a dialog that was looked at from one that ended before the timer saw it, in which
        // case there would be no pixels to compare.
        ASSERT_TRUE(run.seen) << c.text;
        EXPECT_EQ(IDCANCEL, result) << "a click ends the note's run";
        ASSERT_TRUE(run.font != nullptr);
        // the note, less its first character, at (10, 180) in the window's own font
        EXPECT_TRUE(run.shown == Expected(run.font, c.note)) << "hidestr \"" << c.text << "\"";
        if (!c.note.IsEmpty()) {
            // Counts pure text pixels, so the comparison above cannot pass merely because the note
            // is absent from both pictures. Green is the middle byte, so the value is 0x008000
            // whichever end red is stored at.
            int green = 0;
            for (DWORD v : run.shown.px)
                green += v == 0x008000;
            EXPECT_GT(green, 20) << "green text";
        }
        if (c.gallery)
            testutil::SaveGallery(run.shown, c.gallery);
        ::DeleteObject(run.font);
    }
    strcpy(text, original.c_str());
}

// ---- the main window ----

class CFailingFrame : public CFrameWnd {
public:
    // Answering WM_CREATE with -1 makes Windows destroy the window and the creation fail. The
    // frame object then deletes itself, as MFC frames do, so the test has nothing to free.
    int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
// OnCreate is not virtual in MFC: without this map entry the override would never be called and
// the frame would be created normally.
BEGIN_MESSAGE_MAP(CFailingFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class BoxText : public DialogAnswerer {
public:
    BoxText() : DialogAnswerer(IDOK) {}
    std::string m_text;

protected:
    void Fill(HWND hDlg) override
    {
        // 0xFFFF is the id of the static control that holds the text in a standard message box. It
        // is read while the box is still up.
        char buf[512] = "";
        ::GetDlgItemTextA(hDlg, 0xFFFF, buf, sizeof(buf));
        m_text = buf;
    }
};

TEST(MainFrameStartTest, AFrameThatCannotBeMadeIsReportedAndEndsTheStart)
{
    // The answerer must be in place before the call below, which does not return until its message
    // box has been answered.
    BoxText box;
    const BOOL made = LoadMainFrame(&theApp, new CFailingFrame);
    CWnd* left = theApp.m_pMainWnd;
    // The shared main window goes back before any check, so the other tests find it whatever the
    // outcome here.
    theApp.m_pMainWnd = &MainWnd();
    EXPECT_FALSE(made);
    EXPECT_EQ(nullptr, left) << "no main window left behind";
    EXPECT_EQ(1, box.m_nDialogs);
    // the box stayed up until answered (its answer comes from a timer in its own loop)
    EXPECT_NE(std::string::npos, box.m_text.find("无法创建 Fennlight 的主窗口")) << box.m_text;
}

TEST(MainFrameStartTest, TheFrameIsShownMaximised)
{
    CFrameWnd* frame = new CFrameWnd;
    const BOOL made = LoadMainFrame(&theApp, frame);
    EXPECT_TRUE(made);
    ASSERT_EQ(frame, theApp.m_pMainWnd);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    // The order matters: MFC posts WM_QUIT when the window in m_pMainWnd is destroyed, and that
    // would end the message loops of the tests that follow.
    theApp.m_pMainWnd = &MainWnd();
    frame->DestroyWindow();
    PumpPending();
}

// ---- the editor without its splash picture ----

std::string EditorCopyIn(const std::string& folder, bool withSplash)
{
    const std::string dir = testutil::ScratchPath(folder);
    ::CreateDirectoryA(dir.c_str(), nullptr);
    ::CreateDirectoryA((dir + "\\skin").c_str(), nullptr);
    const std::string exe = dir + "\\Fennlight.exe";
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(::CopyFileA(FL_EDITOR_EXE, exe.c_str(), FALSE)) << FL_EDITOR_EXE;
    if (!g_AppContext.m_szWorkDir[0])
        g_AppContext.InitWorkDir();
    const std::string skin = (LPCSTR)g_AppContext.GetSkinPath("");
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((skin + "*").c_str(), &fd);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // Passes over "." and ".." as well as real subfolders; only the files directly in the
            // skin folder are copied.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            if (!withSplash && _stricmp(fd.cFileName, "start.lgb") == 0)
                continue;
            ::CopyFileA((skin + fd.cFileName).c_str(), (dir + "\\skin\\" + fd.cFileName).c_str(), FALSE);
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    return exe;
}

struct Child {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::string& exe)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        // The quotes keep a path with spaces together as the program's first argument.
        std::string cmd = "\"" + exe + "\"";
        return ::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
    }
    // The exit code, or STILL_ACTIVE when it had not ended within ms (it is then ended).
    DWORD Wait(DWORD ms)
    {
        // This value stands on a timeout, as the 99 given to the terminated process is not read
        // back. Both handles are closed below, so Wait comes last and only once for each Start.
        DWORD code = STILL_ACTIVE;
        if (::WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(pi.hProcess, &code);
        else
            ::TerminateProcess(pi.hProcess, 99);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        return code;
    }
};

HWND g_hFound = nullptr;
BOOL CALLBACK FindVisibleOf(HWND h, LPARAM pid)
{
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    // WS_CAPTION consists of two style bits, one of them WS_BORDER, so the whole mask is compared;
    // a window with just a border would pass a test for non-zero.
    if (owner == (DWORD)pid && ::IsWindowVisible(h) && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
        g_hFound = h;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

TEST(EditorStartTest, WithoutTheSplashPictureItEndsWithMinusOne)
{
    RegistryScope keep;
    Child child;
    ASSERT_TRUE(child.Start(EditorCopyIn("nosplash", false)));
    EXPECT_EQ((DWORD)-1, child.Wait(60000));
}

// Lists the history files in the temporary folder, which the test compares before and after an
// editor's run. No match gives an empty list.
std::vector<std::string> HistoryFilesInTemp()
{
    char tmp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, tmp);
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((std::string(tmp) + "*.twh").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            names.push_back(fd.cFileName);
        while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    return names;
}

TEST(EditorStartTest, WithItsSkinItRunsUntilItsWindowIsClosedAndEndsInOrder)
{
    RegistryScope keep;
    // Taken before the editor starts, so files that were there already do not count against it.
    const std::vector<std::string> before = HistoryFilesInTemp();
    const std::string exe = EditorCopyIn("withsplash", true);
    // The settings file beside the copied program. It is deleted first so that a colour from an
    // earlier run cannot satisfy the check at the end.
    const std::string ini = exe.substr(0, exe.find_last_of('\\') + 1) + "Fennlight.ini";
    ::DeleteFileA(ini.c_str());
    Child child;
    ASSERT_TRUE(child.Start(exe));
    g_hFound = nullptr;
    const DWORD end = ::GetTickCount() + 60000;
    // The signed difference stays right when the tick count wraps: an end of 100 and a count of
    // 0xFFFFFF00 give 356 ms left. The wait is both the pause between looks and the exit from the
    // loop if the editor ends early.
    while (!g_hFound && (int)(end - ::GetTickCount()) > 0 &&
           ::WaitForSingleObject(child.pi.hProcess, 100) == WAIT_TIMEOUT)
        ::EnumWindows(FindVisibleOf, (LPARAM)child.pi.dwProcessId);
    ASSERT_TRUE(g_hFound != nullptr) << "the main window showed";
    ::PostMessageA(g_hFound, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, child.Wait(60000));
    // At the end the context, destroyed before the application object, still wrote the colour
    // into the settings file that the application object names, and took its histories along.
    EXPECT_NE(-7, (int)::GetPrivateProfileIntA("Int", "ForeColor", -7, ini.c_str())) << ini;
    // The same names as before means that the run left no history file behind.
    EXPECT_EQ(before, HistoryFilesInTemp());
}

}  // namespace
