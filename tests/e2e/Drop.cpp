// A file dropped on the editor as a file manager drops it.
//
// Under Wine, OLE's DoDragDrop from this program (a CF_HDROP data object, the mouse moved with
// its button held by SendInput) ends in a drop with no effect when the window under the mouse
// only accepts WM_DROPFILES (DragAcceptFiles) and registered no OLE drop target: Wine's OLE
// looks for drop targets alone. What Wine turns into WM_DROPFILES is a drop from an X program
// through the XDND protocol, which is how files come from a Linux file manager; the scenarios
// therefore drop through xdnd-drop.py, started as a Unix program.
#include "Editor.h"

#include <cstdio>
#include <cstring>

namespace e2e {

namespace {

// Z:\x\y -> /x/y: Wine's drive Z: is the Unix root.
std::string UnixPath(const std::string& dos)
{
    std::string s = dos.size() > 2 && (dos[0] == 'Z' || dos[0] == 'z') && dos[1] == ':' ? dos.substr(2) : dos;
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

}  // namespace

bool Editor::DropFile(const std::string& path, POINT target)
{
    MoveMouse(target.x, target.y);
    const std::string result = m_folder + "xdnd-result.txt";
    ::DeleteFileA(result.c_str());
    // Wine starts a Unix program given by its Unix path.
    std::string cmd = "/usr/bin/python3 \"" FL_E2E_XDND_SCRIPT "\" \"" + UnixPath(path) + "\" " +
                      std::to_string(target.x) + " " + std::to_string(target.y) + " \"" + UnixPath(result) + "\"";
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // The exit of a Unix process is not seen from here: the script writes its outcome.
    if (!WaitUntil([&] { return FileExists(result); }, 15000))
        return false;
    Settle(100);
    char text[64] = "";
    FILE* f = fopen(result.c_str(), "r");
    if (f) {
        if (!fgets(text, sizeof text, f))
            text[0] = 0;
        fclose(f);
    }
    return strncmp(text, "accepted=1 finished=1", 21) == 0;
}

}  // namespace e2e
