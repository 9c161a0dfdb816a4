// The one interpreter of the short command strings ("Doc_NewLayer('2')", "UI_ZoomIn") that
// menus, keys, the selection bar and the side panes send to change the layered document.
//
// The class is declared here, with the parsed form of a string, because the application context
// holds it as a member; what it runs lives with the main frame and its commands
// (frame/CmdInterpreter.cpp), and only the program and the frame's tests link that part.
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/WinTypes.h"

enum {
    CMD_TEXT_MAX = 495,  // characters of a whole command string
    CMD_NAME_MAX = 63,   // characters of its name
    CMD_ARG_MAX = 31,    // characters of one argument
};

// Text put between the quotes of an argument: every quote doubled, which the interpreter reads
// back as one quote of the argument (a name the user typed, "it's", stays one argument). FALSE
// when out cannot hold the result and its terminating zero.
inline BOOL QuoteCmdText(const char* text, char* out, size_t size)
{
    size_t n = 0;
    for (const char* p = text; *p; p++) {
        const size_t need = *p == '\'' ? 2 : 1;
        if (n + need >= size)
            return FALSE;
        out[n++] = *p;
        if (need == 2)
            out[n++] = '\'';
    }
    if (size == 0)
        return FALSE;
    out[n] = 0;
    return TRUE;
}

// One argument's text, at most 31 characters and its terminating zero.
struct CmdArg {
    char text[CMD_ARG_MAX + 1];
};

// One command string parsed: the name, then the arguments in order. Lives on the stack for one
// call.
struct CmdCall {
    char name[CMD_NAME_MAX + 1];
    std::vector<CmdArg> args;
};

class CCmdInterpreter {
public:
    virtual ~CCmdInterpreter();

    // 0 when the command ran or its name matches no command; E_FAIL when it was refused or
    // failed; -1 when the string is malformed (then nothing runs). User-interface thread only.
    int Execute(const char* command);
    // FALSE for a malformed string.
    BOOL ParseCall(const char* text, CmdCall* call);

private:
    // The commands of the layered document ("DOC..."), and those of the interface ("UI...":
    // copy, history, zoom); the name is upper-case.
    int RunDocCommand(const CmdCall& call);
    int RunUiCommand(const CmdCall& call);
};
