// The end-to-end harness: drives the real Fennlight.exe as a user would.
//
// How it works
// - Each scenario makes an Editor: a fresh scratch folder "scratch\<scenario>" beside this test
//   program with a copy of Fennlight.exe, its skin\ folder and its help\ folder when there is
//   one. The settings file Fennlight.ini lives beside the program, so each scenario starts from
//   no settings but one: the after-open wizard is switched off, as a user who unticked it has it
//   (a scenario about the wizard takes the setting away with WriteSetting(..., nullptr)). A
//   scenario writes more with WriteSetting before Start; ReadIntSetting and HasSetting read the
//   file after the program wrote it.
// - Start(args) starts the copy with CreateProcess, args being the command line after the
//   program's path ("" for none). MainWindow() waits for its top-level window titled
//   "Fennlight...". The destructor ends the program: WM_CLOSE first, then TerminateProcess
//   after a timeout, so that no scenario leaves a process behind, even when it fails.
// - Everything goes through the window system, as a user's input would: SendInput mouse clicks
//   at the screen position of a real control (ClickControl, ClickAt, ClickScreen, Drag) and key
//   strokes (Key, Chord, TypeText); menus by the keyboard (Menu("FO") is Alt+F, then O; the
//   owner-drawn menus answer the letters themselves); the common file dialog answered by typing
//   a path and Enter (AnswerFileDialog); message boxes found by their text and answered by a
//   click on their button (WaitForMessageBox, ClickButton); a file dropped from outside
//   (DropFile, see Drop.cpp). Nothing calls into the program's objects.
// - What the program shows is read from the screen (ShootWindow, ShootCanvas, ShootMenuBar,
//   PixelAt: BitBlt from the screen's device context); Save(shot, state) writes a shot as
//   "screens\<scenario>-<state>.png" beside this test program, to be looked at by a person.
//   Pictures.h makes small pictures of four distinctive colours and finds them in a shot.
// - Every wait is bounded (WaitUntil with a time in milliseconds); a scenario takes a few
//   seconds.
//
// The whole test program runs on a Wine virtual desktop of 1280 x 1024 (see E2eMain.cpp): without
// a window manager, Xvfb gives top-level windows neither captions nor borders, and a frame
// can neither be resized by its corner nor be maximised to the screen's size.
//
// Steps.h holds the steps several scenario files share (dialogs found by caption or control,
// the sample photographs, keying one, the save dialog's files read back).
//
// Adding a scenario (a TEST in any of the scenario files, or a new file given its own test
// program by e2e_add in CMakeLists.txt; the programs run side by side):
//     TEST(E2e, Something) {
//         Editor ed("something");            // the scratch folder's and the screenshots' name
//         const std::string pic = ed.Folder() + "quarters.bmp";
//         ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(96, 64)));
//         ASSERT_TRUE(ed.Start(""));
//         ASSERT_TRUE(ed.MainWindow());
//         ed.Chord(VK_CONTROL, 'O');
//         ASSERT_TRUE(ed.AnswerFileDialog(pic));
//         std::string why;
//         EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
//         ed.Save(ShootWindow(ed.MainWindow(), false), "opened");
//     }
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace e2e {

// Pixels of a screen area, 0x00RRGGBB, rows top-down.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<DWORD> px;
    DWORD At(int x, int y) const { return px[(size_t)y * width + x]; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Where a colour lies in a shot: the bounding box of its pixels and their count.
struct ColourBox {
    int count = 0;
    RECT box = {0, 0, 0, 0};  // right and bottom exclusive
    int Width() const { return box.right - box.left; }
    int Height() const { return box.bottom - box.top; }
};
ColourBox FindColour(const Shot& shot, DWORD rgb, int tolerance = 0);

// Polls cond every 50 ms until it holds or ms have passed; answers the last result.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms);

// This test program's folder, with a trailing backslash.
std::string HarnessDir();

// Whole files written and looked for, as the other test programs do.
using testutil::FileExists;
using testutil::WriteFileBytes;

// The screen area of a window (with bClient, its client area) as it is shown now.
Shot ShootWindow(HWND hWnd, bool bClient);
// A screen rectangle as it is shown now (the part on the screen).
Shot ShootScreen(RECT rc);
// One screen pixel as it is shown now, 0x00RRGGBB.
DWORD PixelAt(int x, int y);

class Editor {
public:
    explicit Editor(const std::string& scenario);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    const std::string& Folder() const { return m_folder; }       // with a trailing backslash
    std::string ExePath() const { return m_folder + "Fennlight.exe"; }
    std::string IniPath() const { return m_folder + "Fennlight.ini"; }

    // Before Start: an [section] key=value line in the copy's settings file.
    void WriteSetting(const char* section, const char* key, const char* value);
    // After the program ended: an integer setting, or def when absent.
    int ReadIntSetting(const char* section, const char* key, int def) const;
    bool HasSetting(const char* section, const char* key) const;

    bool Start(const std::string& args);
    DWORD ProcessId() const { return m_pi.dwProcessId; }
    bool Running() const;
    // Waits for the program to end by itself; answers whether it did, with its exit code.
    bool WaitForExit(DWORD ms, DWORD* pExitCode = nullptr);
    // Ends the program: WM_CLOSE, then TerminateProcess after ms.
    void Stop(DWORD ms = 5000);

    // The program's main frame (visible, titled "Fennlight..."), waited for up to ms.
    HWND MainWindow(DWORD ms = 15000);
    // The visible top-level windows of the program's process of the given class ("#32770" for
    // dialogs and message boxes, "#32768" for menus), or all with nullptr.
    std::vector<HWND> TopWindows(const char* cls) const;
    std::string Title() const;

    // The frame's canvas window and its screen pixels.
    HWND Canvas();
    Shot ShootCanvas() { return ShootWindow(Canvas(), true); }
    // The frame's menu bar as it is drawn: the strip between its caption and its client area.
    Shot ShootMenuBar();

    // Input. Each brings the main frame (or the given window) to the front first.
    bool Activate(HWND hWnd);
    void MoveMouse(int x, int y);                     // screen coordinates
    void ClickScreen(int x, int y);
    void ClickAt(HWND hWnd, POINT client);            // a left click at a client point
    bool ClickControl(HWND hParent, int id);          // a left click in the middle of a child
    void Drag(POINT from, POINT to, int steps = 12);  // screen points, left button held
    void Key(WORD vk);
    void Chord(WORD modifier, WORD vk);               // e.g. Chord(VK_CONTROL, 'O')
    void TypeText(const std::string& text);           // ASCII characters, as typed
    // Menu navigation by the keyboard: Alt with the first letter, then the others.
    void Menu(const char* letters);

    // The file dropped at the screen point target by an X program (xdnd-drop.py, the XDND
    // protocol of Linux file managers; see Drop.cpp for why not OLE), with the mouse moved to
    // target first. Answers whether the window there took the drop and finished it.
    bool DropFile(const std::string& path, POINT target);

    // Waits for the program's file dialog, types the path into its file-name box, presses
    // Enter and waits for the dialog to go. Answers whether all of this happened.
    bool AnswerFileDialog(const std::string& path, DWORD ms = 10000);
    // The program's message box (a "#32770" of its process) whose text is text, or nullptr.
    HWND WaitForMessageBox(const char* text, DWORD ms = 10000);
    // A click on the box's button (IDYES, IDNO, IDOK...), then waits for the box to go.
    bool ClickButton(HWND hBox, int id, DWORD ms = 5000);

    // Saves the shot as "screens\<scenario>-<state>.png" beside this test program.
    bool Save(const Shot& shot, const char* state) const;

    // Lets the program draw what the last input made it draw.
    static void Settle(DWORD ms = 300) { ::Sleep(ms); }

    // The copy of the program in this scenario's folder that another program started (a filter
    // plug-in starts it), taken over as if Start had started it; waited for up to ms.
    bool Adopt(DWORD ms);

private:
    std::string m_scenario;
    std::string m_folder;
    PROCESS_INFORMATION m_pi = {};
    HWND m_hFrame = nullptr;
};

}  // namespace e2e
