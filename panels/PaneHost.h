// What the layer and history panes ask of the window that holds them: to run a command string
// (the panes change documents only through the command interpreter) and whether cut-out mode
// is on. The workspace window answers; tests give a recorder.
#pragma once

#include "imaging/WinTypes.h"

class IPaneHost {
public:
    // The interpreter's answer: 0 when the command ran, E_FAIL when refused, -1 when malformed.
    virtual int RunCommand(const char* command) = 0;
    virtual BOOL IsCutoutMode() = 0;

protected:
    ~IPaneHost() = default;
};
